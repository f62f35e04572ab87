#include "windows/charts/race_paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ui/chartrenderer.h"
#include "ui/untColors.h"

namespace pelm {

namespace {

constexpr int kBankTop = 10;     // the upper bank's height
constexpr int kBankBottom = 30;  // the lower bank's height, which holds the labels

// One view's geometry: where a distance lies across, and the boat's size.
struct ViewGeometry {
    std::function<int(int)> x;
    int boatLength = 0;
    int boatHalfHeight = 0;
    bool zoom = false;
};

// Centred on x; a label whose place is in view is kept inside it, so that "Start" and
// "Finish" are read whole.
void DrawCentredLabel(QPainter& p, int x, int y, int width, const QString& text) {
    const QFontMetrics fm(p.font());
    const int w = fm.horizontalAdvance(text);
    const int left = x < 0 || x > width ? x - w / 2 : std::max(0, std::min(x - w / 2, width - w - 1));
    p.setBackgroundMode(Qt::TransparentMode);
    p.drawText(QRect(left, y - fm.height() / 2, w + 1, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PaintView(QPainter& p, const QSize& size, const RaceScene& scene, const ViewGeometry& g) {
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
    // Split lines and their distances.
    p.setPen(scene.text);
    if (S > 0) {
        for (int m = S; m < D; m += S) {
            const int x = g.x(m);
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.drawLine(x, kBankTop, x, H - kBankBottom);
            p.drawLine(x + 1, kBankTop, x + 1, H - kBankBottom);
            p.setPen(scene.text);
            DrawCentredLabel(p, x, H - 15, W, QStringLiteral(" %1 ").arg(m));
        }
    }
    DrawCentredLabel(p, x0, H - 15, W, QStringLiteral("Start"));
    DrawCentredLabel(p, xD, H - 15, W, QStringLiteral("Finish"));
    // Boats, one lane each.
    const int n = static_cast<int>(scene.boats.size());
    if (n == 0) {
        p.restore();
        return;
    }
    const int h = (H - 40) / n;
    const QFontMetrics fm(p.font());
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
            const QString text = QString::fromStdString(FormatSplitTime(boat.split));
            const int tw = fm.horizontalAdvance(text);
            const int left = xb - L / 2 - tw / 2;
            const int top = g.zoom ? y - e : y + L / 7 + 2;
            const QRect box(left, top, tw, fm.height());
            p.setPen(QPen(Qt::yellow, 1));
            p.drawRect(box.adjusted(-5, -5, 4, 4));
            p.setPen(scene.text);
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        const QString caption = QString::fromStdString(boat.caption);
        const int cw = fm.horizontalAdvance(caption);
        // Ending 4 pixels before the stern; a boat near the start keeps its name in view.
        const QRect captionBox(std::max(2, xb - L - cw - 4), y - fm.height() / 2, cw, fm.height());
        p.fillRect(captionBox, QColor(0, 0, 255));
        p.setPen(scene.text);
        p.drawText(captionBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
    }
    p.restore();
}

}  // namespace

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
