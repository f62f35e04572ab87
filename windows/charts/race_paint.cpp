#include "windows/charts/race_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "ui/chartrenderer.h"
#include "ui/untColors.h"

namespace pelm {

namespace {

constexpr int kBankTop = 10;     // the upper bank's height
constexpr int kBankBottom = 30;  // the lower bank's height, which holds the labels
constexpr int kMinSplitGap = 4;  // pixels between two split lines drawn

// One view's geometry: where a distance lies across, and the boat's size.
struct ViewGeometry {
    std::function<int(int)> x;
    int boatLength = 0;
    int boatHalfHeight = 0;
    bool zoom = false;
};

// A text's width as the painter draws it: a text laid out once may have been measured
// for another device than the one painted on.
int TextWidth(QPainter& p, const QStaticText& laidOut, const QString& text) {
    return std::max(static_cast<int>(std::ceil(laidOut.size().width())), p.fontMetrics().horizontalAdvance(text));
}

// Centred on x; a label whose place is in view is kept inside it, so that "Start" and
// "Finish" are read whole. Left out when it would run into the label drawn before it
// (afterRight, updated); returns whether it was drawn.
bool DrawCentredLabel(QPainter& p, RaceTextCache& texts, int x, int y, int width, const QString& text,
                      int* afterRight = nullptr) {
    const QStaticText& t = texts.Text(text, p.font());
    const int w = TextWidth(p, t, text);
    const int left = x < 0 || x > width ? x - w / 2 : std::max(0, std::min(x - w / 2, width - w - 1));
    if (afterRight != nullptr) {
        if (left <= *afterRight) return false;
        *afterRight = left + w;
    }
    p.drawStaticText(QPoint(left, y - static_cast<int>(t.size().height()) / 2), t);
    return true;
}

void PaintView(QPainter& p, const QSize& size, const RaceScene& scene, const ViewGeometry& g) {
    RaceTextCache ownTexts;
    RaceTextCache& texts = scene.texts != nullptr ? *scene.texts : ownTexts;
    const int W = size.width();
    const int H = size.height();
    const int D = scene.distance;
    const int S = scene.split;
    p.save();
    p.setFont(scene.font);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The panel's blue shows around the water.
    p.fillRect(QRect(0, 0, W, H), QColor(0, 0, 255));
    // Banks.
    p.fillRect(QRect(0, 0, W, kBankTop), QColor(kRaceBank));
    p.fillRect(QRect(0, H - kBankBottom, W, kBankBottom), QColor(kRaceBank));
    // Water.
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(0, 0, 255));
    p.drawLine(0, kBankTop, W, kBankTop);
    p.drawLine(0, H - kBankBottom, W, H - kBankBottom);
    const int x0 = g.x(0);
    const int xD = g.x(D);
    p.drawRect(QRect(QPoint(x0, kBankTop), QPoint(xD - 1, H - kBankBottom - 1)));
    // Split lines and their distances; the labels stand on the lower bank, the names on
    // the water and the split times on the boats' colours, each in a text that reads there.
    const QColor onBank = ReadableText({scene.text}, QColor(kRaceBank));
    const QColor onWater = ReadableText({scene.text}, QColor(0, 0, 255));
    p.setPen(onBank);
    if (S > 0) {
        // A long race with short splits has more lines than the view has room for: a line
        // within a few pixels of the last one, and a label running into the last one, are
        // left out, and so is whatever lies outside the view.
        const QPen dotted(Qt::black, 1, Qt::DotLine);
        int lastLine = std::numeric_limits<int>::min() / 2;
        int labelsRight = x0 + static_cast<int>(texts.Text(QStringLiteral("Start"), p.font()).size().width()) / 2;
        const int finishLeft = xD - static_cast<int>(texts.Text(QStringLiteral("Finish"), p.font()).size().width()) / 2;
        for (std::int64_t m = S; m < D; m += S) {
            const int x = g.x(static_cast<int>(m));
            if (x < 0 || x > W || x - lastLine < kMinSplitGap) continue;
            lastLine = x;
            p.setPen(dotted);
            p.drawLine(x, kBankTop, x, H - kBankBottom);
            p.drawLine(x + 1, kBankTop, x + 1, H - kBankBottom);
            p.setPen(onBank);
            const QString label = QStringLiteral(" %1 ").arg(m);
            if (x + static_cast<int>(texts.Text(label, p.font()).size().width()) / 2 < finishLeft)
                DrawCentredLabel(p, texts, x, H - 15, W, label, &labelsRight);
        }
    }
    DrawCentredLabel(p, texts, x0, H - 15, W, QStringLiteral("Start"));
    DrawCentredLabel(p, texts, xD, H - 15, W, QStringLiteral("Finish"));
    // Boats, one lane each.
    const int n = static_cast<int>(scene.boats.size());
    if (n == 0) {
        p.restore();
        return;
    }
    const int h = (H - 40) / n;
    for (int k = 1; k <= n; ++k) {
        const RaceBoatView& boat = scene.boats[static_cast<std::size_t>(k - 1)];
        const int y = static_cast<int>(kBankTop + k * h - h / 2.0);
        const int xb = g.x(boat.distance);
        if (k > 1) {
            const int ys = kBankTop + (k - 1) * h;
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawLine(x0, ys, xD, ys);
            p.drawLine(x0, ys + 1, xD, ys + 1);
        }
        const int L = g.boatLength;
        const int e = g.boatHalfHeight;
        const QColor colour = PaintColor(boat.color);
        p.setPen(QPen(Qt::yellow, 1));
        p.setBrush(colour);
        p.drawEllipse(QRect(QPoint(xb - L, y - e), QPoint(xb - 1, y + e - 1)));
        if (boat.split > 0) {
            const QStaticText& t = texts.Text(QString::fromStdString(FormatSplitTime(boat.split)), p.font());
            const int tw = static_cast<int>(t.size().width());
            const int th = static_cast<int>(t.size().height());
            const int left = xb - L / 2 - tw / 2;
            const int top = g.zoom ? y - e : y + L / 7 + 2;
            p.setPen(QPen(Qt::yellow, 1));
            p.drawRect(QRect(left, top, tw, th).adjusted(-5, -5, 4, 4));
            p.setPen(ReadableText({scene.text}, colour));
            p.drawStaticText(QPoint(left, top), t);
        }
    }
    // The names last, so that no boat or split time covers one: ending 4 pixels before the
    // stern (or its split time); where that leaves no room (near the start) beginning 4 pixels ahead of the bow.
    for (int k = 1; k <= n; ++k) {
        const RaceBoatView& boat = scene.boats[static_cast<std::size_t>(k - 1)];
        const int y = static_cast<int>(kBankTop + k * h - h / 2.0);
        const int xb = g.x(boat.distance);
        const QString caption = QString::fromStdString(boat.caption);
        if (caption.isEmpty()) continue;
        const QStaticText& t = texts.Text(caption, p.font());
        const int cw = TextWidth(p, t, caption);
        const int ch = std::max(static_cast<int>(std::ceil(t.size().height())), p.fontMetrics().height());
        // The split time stands on the boat and may reach further back than its stern.
        int stern = xb - g.boatLength;
        if (boat.split > 0) {
            const QStaticText& st = texts.Text(QString::fromStdString(FormatSplitTime(boat.split)), p.font());
            stern = std::min(stern, xb - g.boatLength / 2 - static_cast<int>(st.size().width()) / 2 - 5);
        }
        int left = stern - cw - 4;
        if (left < 2) left = xb + 4 + cw <= W - 2 ? xb + 4 : 2;
        const QRect captionBox(left, y - ch / 2, cw, ch);
        p.fillRect(captionBox, QColor(0, 0, 255));
        p.setPen(onWater);
        p.drawStaticText(captionBox.topLeft(), t);
    }
    p.restore();
}

}  // namespace

const QStaticText& RaceTextCache::Text(const QString& text, const QFont& font) {
    if (font != font_ || texts_.size() > 256) {
        texts_.clear();
        font_ = font;
    }
    auto it = texts_.find(text);
    if (it == texts_.end()) {
        QStaticText laidOut(text);
        laidOut.setTextFormat(Qt::PlainText);
        laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
        laidOut.prepare(QTransform(), font);
        it = texts_.insert(text, laidOut);
    }
    return *it;
}

int CourseX(int distance, int width, int raceDistance) {
    const int start = width / 6;
    if (raceDistance == 0) return start;
    return start + static_cast<int>(static_cast<std::int64_t>(distance) * (width - start - 10) / raceDistance);
}

int ZoomWidthMetres(int split) { return static_cast<int>(split * 1.25); }

int ZoomCentre(const RaceScene& scene) {
    if (scene.boats.empty()) return 0;
    std::int64_t sum = 0;
    for (const RaceBoatView& boat : scene.boats) sum += std::max(0, boat.distance);
    return static_cast<int>(sum / static_cast<std::int64_t>(scene.boats.size()));
}

int ZoomX(int distance, int width, int metres, int centre) {
    if (metres == 0) return 1;
    const std::int64_t x = static_cast<std::int64_t>(width) * (distance + metres / 2 - centre) / metres;
    if (x < 0) return -100;
    if (x > width) return width + 100;
    return static_cast<int>(x);
}

std::string FormatSplitTime(double seconds) {
    const long long tenths = std::max(0LL, std::llround(seconds * 1000.0)) / 100;
    char text[32];
    std::snprintf(text, sizeof text, "%2.2lld:%2.2lld.%1.1lld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

std::string FormatRaceClock(std::int64_t ms) {
    const long long tenths = std::max<std::int64_t>(0, ms) / 100;
    char text[48];
    std::snprintf(text, sizeof text, "Time : %1.1lld:%2.2lld:%2.2lld.%1.1lld", tenths / 36000, tenths / 600 % 60,
                  tenths / 10 % 60, tenths % 10);
    return text;
}

void PaintRaceCourse(QPainter& painter, const QSize& size, const RaceScene& scene) {
    ViewGeometry g;
    const int W = size.width();
    const int D = scene.distance;
    g.x = [W, D](int d) { return CourseX(d, W, D); };
    g.boatLength = W / 8;
    g.boatHalfHeight = (g.boatLength / 7) / 2;
    PaintView(painter, size, scene, g);
}

void PaintRaceZoom(QPainter& painter, const QSize& size, const RaceScene& scene) {
    ViewGeometry g;
    const int W = size.width();
    const int V = ZoomWidthMetres(scene.split);
    const int c = ZoomCentre(scene);
    g.x = [W, V, c](int d) { return ZoomX(d, W, V, c); };
    g.boatLength = std::max(30, V > 0 ? W * 10 / V : 30);
    g.boatHalfHeight = (g.boatLength / 8) / 2;
    g.zoom = true;
    PaintView(painter, size, scene, g);
}

}  // namespace pelm
