/*
 * Paints the 3D interval bar chart with QPainter over an IntervalBarsGeometry. IntervalBarsFrame
 * reserves margins in the area for value labels, category labels, row numbers, titles and marks,
 * measuring them on a probe geometry. PaintIntervalBars then fills the ground, builds the geometry
 * for the remaining frame and paints walls, bars, axes and marks in that order, so each layer
 * covers the ones before it. IntervalBarsView keeps a model and a text colour and repaints when
 * either changes. It paints the same way to the widget or to an image, and Geometry rebuilds the
 * geometry the painting used.
 */
#include "windows/charts/interval_bars_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "platform/format.h"
#include "ui/chartrenderer.h"

namespace pelm {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr int kGap = 6;  // between an axis and its labels, and around the titles

QFont TitleFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

// Date-time axes use the axis format, or "nn:ss" when it is empty. Other axes show up to three
// decimals.
QString ValueLabel(const ChartAxis& axis, double value) {
    if (axis.dateTime) {
        // Ticks come out of repeated additions: a millisecond off would show as 59 seconds.
        const double rounded = std::round(value * kSecondsPerDay * 1000.0) / (kSecondsPerDay * 1000.0);
        return QString::fromStdString(
            FormatDateTime(axis.dateTimeFormat.empty() ? "nn:ss" : axis.dateTimeFormat, rounded));
    }
    return QString::fromStdString(FormatFloat("0.###", value));
}

// Filters in the same order as IntervalBarsGeometry::PlaceBars, so a BarBox's series value indexes
// this list. PaintMarks depends on that.
std::vector<const ChartSeries*> BarSeries(const ChartModel& model) {
    std::vector<const ChartSeries*> bars;
    for (const ChartSeries& s : model.series)
        if (s.kind == ChartSeriesKind::Bar) bars.push_back(&s);
    return bars;
}

// The text under category k (from 0): the first label a series gives it, else its x.
QString CategoryLabel(const std::vector<const ChartSeries*>& bars, int k) {
    // Carriage returns become line feeds so multi-line labels break when drawn, and
    // IntervalBarsFrame counts the lines by '\n'. With no label, the x of the first series holding
    // the point is used. With no series holding it, the label is k + 1.
    for (const ChartSeries* s : bars) {
        if (k >= static_cast<int>(s->points.size())) continue;
        const ChartPoint& p = s->points[static_cast<std::size_t>(k)];
        if (!p.label.empty()) return QString::fromStdString(p.label).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    for (const ChartSeries* s : bars)
        if (k < static_cast<int>(s->points.size()))
            return QString::fromStdString(FormatFloat("0.###", s->points[static_cast<std::size_t>(k)].x));
    return QString::number(k + 1);
}

QPointF At(const Point2& p) { return {p.x, p.y}; }

QPolygonF Polygon(const IntervalBarsGeometry& g, const std::array<Point3, 4>& corners) {
    QPolygonF polygon;
    for (const Point3& c : corners) polygon << At(g.Project(c));
    return polygon;
}

// Each channel is scaled by the face's shade. The result is opaque.
QColor Shaded(const QColor& color, double shade) {
    return QColor(static_cast<int>(color.red() * shade), static_cast<int>(color.green() * shade),
                  static_cast<int>(color.blue() * shade));
}

// Only decides whether IntervalBarsFrame reserves the top margin for mark boxes.
bool AnyMarks(const ChartModel& model) {
    return std::any_of(model.series.begin(), model.series.end(), [](const ChartSeries& s) {
        return s.marksVisible && std::any_of(s.points.begin(), s.points.end(),
                                             [](const ChartPoint& p) { return !p.markText.empty(); });
    });
}

// Width-0 pens are cosmetic one-pixel lines. Only the back wall is filled, and the brush is
// cleared before the left and bottom walls so they are outlined only. Dotted grid lines at each
// tick run across the back wall and along the depth of the left wall.
void PaintWalls(QPainter& painter, const IntervalBarsGeometry& g, const ChartModel& model) {
    const QPen frame(Qt::black, 0);
    const QPen grid(QColor(128, 128, 128), 0, Qt::DotLine);
    if (g.BackWallShows()) {
        painter.setPen(frame);
        painter.setBrush(PaintColor(model.view3D.backWallColor));
        painter.drawPolygon(Polygon(g, g.BackWall()));
        painter.setPen(grid);
        for (double v : g.Ticks()) {
            const double y = g.ValueHeight(v);
            painter.drawLine(At(g.Project({0, y, g.BoxDepth()})), At(g.Project({g.BoxWidth(), y, g.BoxDepth()})));
        }
    }
    painter.setBrush(Qt::NoBrush);
    if (g.LeftWallShows()) {
        painter.setPen(frame);
        painter.drawPolygon(Polygon(g, g.LeftWall()));
        painter.setPen(grid);
        for (double v : g.Ticks()) {
            const double y = g.ValueHeight(v);
            painter.drawLine(At(g.Project({0, y, 0})), At(g.Project({0, y, g.BoxDepth()})));
        }
    }
    if (g.BottomWallShows()) {
        painter.setPen(frame);
        painter.drawPolygon(Polygon(g, g.BottomWall()));
    }
}

// Bars go from the farthest to the nearest so near faces overdraw far ones. Each visible face is
// filled with the bar's colour darkened by its shade.
void PaintBars(QPainter& painter, const IntervalBarsGeometry& g) {
    painter.setPen(QPen(Qt::black, 0));
    for (std::size_t index : g.PaintOrder()) {
        const BarBox& bar = g.Bars()[index];
        const QColor color = PaintColor(bar.color);
        for (const DrawnFace& face : g.VisibleFaces(bar)) {
            painter.setBrush(Shaded(color, face.shade));
            QPolygonF polygon;
            for (const Point2& c : face.corners) polygon << At(c);
            painter.drawPolygon(polygon);
        }
    }
}

void PaintAxes(QPainter& painter, const IntervalBarsGeometry& g, const ChartModel& model, const QRect& area,
               const QFont& font, const QColor& text) {
    const QFontMetrics fm(font);
    painter.setFont(font);
    painter.setPen(text);
    // A label that would cover the one drawn before it is left out, as when the axis is
    // seen nearly end-on.
    QRectF last;
    // Value ticks sit on the box's front left upright edge (x = 0, z = 0), with a short stroke to
    // the left and the label right-aligned before it. Overlap is checked against the last drawn
    // label only.
    for (double v : g.Ticks()) {
        const QPointF p = At(g.Project({0, g.ValueHeight(v), 0}));
        painter.drawLine(p, p - QPointF(kGap / 2.0, 0));
        const QString label = ValueLabel(model.left, v);
        const int w = fm.horizontalAdvance(label);
        const QRectF box(p.x() - kGap - w, p.y() - fm.height() / 2.0, w, fm.height());
        if (!last.isNull() && box.intersects(last)) continue;
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
        last = box;
    }
    const std::vector<const ChartSeries*> bars = BarSeries(model);
    last = QRectF();
    for (int k = 0; k < g.Categories(); ++k) {
        // Categories are 1-based for CategoryCentre, so category k is centred at k + 1 on the
        // front bottom edge. Text is measured in a 1000-pixel box so multi-line labels get their
        // full height.
        const QPointF p = At(g.Project({g.CategoryCentre(k + 1), 0, 0}));
        const QString label = CategoryLabel(bars, k);
        const QRect size = fm.boundingRect(QRect(0, 0, 1000, 1000), Qt::AlignHCenter | Qt::AlignTop, label);
        const QRectF box(p.x() - size.width() / 2.0, p.y() + kGap / 2.0, size.width(), size.height());
        if (!last.isNull() && box.intersects(last)) continue;
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, label);
        last = box;
    }
    for (int s = 0; s < g.Rows(); ++s) {
        // Row numbers stand right of the box's front bottom-right edge at each row's middle depth.
        // The baseline drops by half the ascent to centre the digits on that point.
        const QPointF p = At(g.Project({g.BoxWidth(), 0, (g.RowFront(s) + g.RowBack(s)) / 2.0}));
        painter.drawText(QPointF(p.x() + kGap, p.y() + fm.ascent() / 2.0), QString::number(s + 1));
    }
    const QFont titleFont = TitleFont();
    const QFontMetrics tm(titleFont);
    painter.setFont(titleFont);
    painter.setPen(text);
    if (!model.left.title.empty()) {
        painter.save();
        // After moving to the left edge's middle and turning -90°, the text rectangle runs along
        // the area's height, centred on it.
        painter.translate(area.left() + 2, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRect(-area.height() / 2, 0, area.height(), tm.height()), Qt::AlignHCenter | Qt::AlignTop,
                         QString::fromStdString(model.left.title));
        painter.restore();
    }
    if (!model.bottom.title.empty()) {
        painter.drawText(QRect(area.left(), area.bottom() - tm.height() - 1, area.width(), tm.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::fromStdString(model.bottom.title));
    }
}

// Marks follow the bars' paint order and are painted after every bar, so no bar covers a mark.
// Each mark is anchored at the middle of its bar's top front edge. A stroke rises from the anchor
// to a filled box drawn kGap above it, and the text takes a colour that contrasts with that box.
void PaintMarks(QPainter& painter, const IntervalBarsGeometry& g, const ChartModel& model, const QFont& font) {
    const std::vector<const ChartSeries*> bars = BarSeries(model);
    const QFontMetrics fm(font);
    painter.setFont(font);
    for (std::size_t index : g.PaintOrder()) {
        const BarBox& bar = g.Bars()[index];
        const ChartSeries* s = bars[static_cast<std::size_t>(bar.series)];
        if (!s->marksVisible) continue;
        const std::string& text = s->points[static_cast<std::size_t>(bar.point)].markText;
        if (text.empty()) continue;
        const QString label = QString::fromStdString(text);
        const QPointF anchor = At(g.Project({(bar.low.x + bar.high.x) / 2.0, bar.high.y, bar.low.z}));
        const QRectF box(anchor.x() - fm.horizontalAdvance(label) / 2.0 - 2, anchor.y() - kGap - fm.height() - 2,
                         fm.horizontalAdvance(label) + 4, fm.height() + 2);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(anchor, QPointF(anchor.x(), box.bottom()));
        const QColor background = PaintColor(s->marksBackground);
        painter.setBrush(background);
        painter.drawRect(box);
        painter.setPen(MarkTextColor(background));
        painter.drawText(box, Qt::AlignCenter, label);
    }
}

}  // namespace

// The ticks, categories and rows come from the model alone, so a 100×100 probe measures them.
// Margins: left is the widest value label plus two gaps (plus the title). Bottom is the most
// category lines (plus the title). Right is the widest row number. Top leaves room for marks. The
// frame is at least 10 pixels each way.
FrameRect IntervalBarsFrame(const QRect& area, const ChartModel& model, const QFont& font) {
    const QFontMetrics fm(font);
    const QFontMetrics tm(TitleFont());
    // The ticks do not depend on the frame: any frame gives them.
    const IntervalBarsGeometry probe(model, FrameRect{0, 0, 100, 100});
    int valueWidth = 0;
    for (double v : probe.Ticks()) valueWidth = std::max(valueWidth, fm.horizontalAdvance(ValueLabel(model.left, v)));
    int lines = 1;
    const std::vector<const ChartSeries*> bars = BarSeries(model);
    for (int k = 0; k < probe.Categories(); ++k)
        lines = std::max<int>(lines, static_cast<int>(CategoryLabel(bars, k).count(QLatin1Char('\n'))) + 1);
    const int left = valueWidth + kGap * 2 + (model.left.title.empty() ? 0 : tm.height() + kGap);
    const int bottom = lines * fm.height() + kGap * 2 + (model.bottom.title.empty() ? 0 : tm.height() + kGap);
    const int right = fm.horizontalAdvance(QString::number(probe.Rows())) + kGap * 2;
    const int top = AnyMarks(model) ? fm.height() + kGap * 3 : kGap * 2;
    return {static_cast<double>(area.left() + left), static_cast<double>(area.top() + top),
            static_cast<double>(std::max(10, area.width() - left - right)),
            static_cast<double>(std::max(10, area.height() - top - bottom))};
}

IntervalBarsGeometry PaintIntervalBars(QPainter& painter, const QRect& area, const ChartModel& model,
                                       const QFont& font, const QColor& textColor) {
    // The painter state is saved and restored so the caller's pen, brush, clip and hints are left
    // as they were. Everything is clipped to the area.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(area);
    // The texts stand on the chart's own ground in the colours every chart takes.
    const ChartColors colors = MakeChartColors(textColor, PaintColor(model.view3D.backColor));
    // The whole area is filled first, which is why the widget can declare its paint opaque and the
    // image needs no clearing.
    painter.fillRect(area, colors.ground);
    // The returned geometry is built for the frame actually painted, so callers can ask it where
    // faces and bars landed.
    IntervalBarsGeometry g(model, IntervalBarsFrame(area, model, font));
    PaintWalls(painter, g, model);
    PaintBars(painter, g);
    PaintAxes(painter, g, model, area, font, colors.text);
    PaintMarks(painter, g, model, font);
    painter.restore();
    return g;
}

IntervalBarsView::IntervalBarsView(QWidget* parent) : QWidget(parent) {
    // paintEvent fills its whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The model is kept by copy, and update only schedules a repaint.
void IntervalBarsView::SetModel(const ChartModel& model) {
    model_ = model;
    update();
}

void IntervalBarsView::SetTextColor(const QColor& color) {
    textColor_ = color;
    update();
}

// Uses the same frame computation as paintEvent. For the current size, font and model, it places
// things where the last paint drew them.
IntervalBarsGeometry IntervalBarsView::Geometry() const {
    return IntervalBarsGeometry(model_, IntervalBarsFrame(rect(), model_, font()));
}

// Paints exactly as paintEvent does, into an opaque image the size of the widget.
QImage IntervalBarsView::ToImage() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintIntervalBars(painter, rect(), model_, font(), textColor_);
    return image;
}

void IntervalBarsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintIntervalBars(painter, rect(), model_, font(), textColor_);
}

}  // namespace pelm
