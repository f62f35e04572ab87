#include "ui/chartrenderer.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QSaveFile>
#include <algorithm>
#include <memory>
#include <cmath>
#include <limits>
#include <map>
#include <qcustomplot.h>
#include <vector>

#include "platform/format.h"
#include "ui/untColors.h"

namespace pelm {

namespace {

// More labelled ticks than this on one axis are never asked of the plot: a tiny
// increment over a wide range would otherwise make it generate millions of ticks.
constexpr double kMaxTicks = 1000.0;
constexpr double kSecondsPerDay = 86400.0;

// Ticks of an axis whose values are TDateTime days, labelled with a date-time pattern.
class DayTicker : public QCPAxisTicker {
public:
    DayTicker(std::string pattern, double step) : pattern_(std::move(pattern)), step_(step) {}

protected:
    double getTickStep(const QCPRange& range) override {
        if (step_ > 0 && range.size() / step_ <= kMaxTicks) return step_;
        // Whole seconds, minutes and hours read better than decimal fractions of a day.
        static constexpr double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800,
                                            3600, 7200, 10800, 21600, 43200, 86400};
        const double target = range.size() * kSecondsPerDay / std::max(1, tickCount());
        for (double s : kSteps)
            if (s >= target) return s / kSecondsPerDay;
        return QCPAxisTicker::getTickStep(range);
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        // Ticks come out of repeated additions: a millisecond off would show as 59 seconds.
        const double rounded = std::round(tick * kSecondsPerDay * 1000.0) / (kSecondsPerDay * 1000.0);
        return QString::fromStdString(FormatDateTime(pattern_, rounded));
    }

private:
    std::string pattern_;
    double step_ = 0;
};

// Ticks of a counted quantity: whole numbers at steps of 1, 2 or 5 times a power of ten,
// never a tick between two counts however short the range.
class WholeTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override {
        const double wanted = range.size() / std::max(1, tickCount());
        if (!(wanted > 1.0)) return 1.0;
        if (wanted > 1e15) return QCPAxisTicker::getTickStep(range);
        double power = 1.0;
        while (power * 10.0 <= wanted) power *= 10.0;
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * power >= wanted) return m * power;
        return 10.0 * power;
    }
    int getSubTickCount(double tickStep) override {
        // Sub-ticks only where they too fall on whole numbers.
        const double mantissa = tickStep / std::pow(10.0, std::floor(std::log10(tickStep) + 1e-9));
        if (tickStep < 2.0) return 0;
        if (std::abs(mantissa - 2.0) < 1e-9) return 1;
        if (tickStep < 10.0) return static_cast<int>(tickStep) - 1;
        return 4;
    }
};

struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool Valid() const { return lo <= hi; }
};

bool IsBar(const ChartSeries& s) { return s.kind == ChartSeriesKind::Bar; }

int SideBySideCount(const ChartModel& model) {
    return static_cast<int>(std::count_if(model.series.begin(), model.series.end(),
                                          [](const ChartSeries& s) { return IsBar(s) && s.barsSideBySide; }));
}

// The width of one bar of a series, in x units: side-by-side series share the width
// of one bar position.
double BarWidth(const ChartSeries& s, double slot, int sideCount) {
    const double share = s.barsSideBySide && sideCount > 0 ? 1.0 / sideCount : 1.0;
    return slot * std::clamp(s.barWidthPercent, 1, 100) / 100.0 * share;
}

// How far the bars of the sideIndex-th side-by-side series sit from their x.
double BarOffset(const ChartSeries& s, int sideIndex, int sideCount, double slot) {
    if (!s.barsSideBySide || sideCount < 2) return 0.0;
    return (sideIndex - (sideCount - 1) / 2.0) * BarWidth(s, slot, sideCount);
}

struct Extents {
    Extent bottom;
    Extent left;
    Extent right;
};

// The data's limits on every axis, in one pass; bars reach down (or up) to zero and span
// their width.
Extents DataExtents(const ChartModel& model) {
    Extents e;
    const double slot = BarSlot(model);
    const int sideCount = SideBySideCount(model);
    int sideIndex = 0;
    for (const ChartSeries& s : model.series) {
        const bool bar = IsBar(s);
        const double offset = bar ? BarOffset(s, sideIndex, sideCount, slot) : 0.0;
        const double half = bar ? BarWidth(s, slot, sideCount) / 2.0 : 0.0;
        if (bar && s.barsSideBySide) ++sideIndex;
        if (s.kind == ChartSeriesKind::Polylines) {
            Extent& lineValue = s.verticalAxis == ChartVerticalAxis::Left ? e.left : e.right;
            if (s.lineY.empty()) continue;
            for (double x : s.lineX) e.bottom.Add(x);
            for (float y : s.lineY) lineValue.Add(y);
            continue;
        }
        if (s.role == ChartSeriesRole::Marker || s.points.empty()) continue;
        Extent& value = s.verticalAxis == ChartVerticalAxis::Left ? e.left : e.right;
        if (bar) value.Add(0.0);
        for (const ChartPoint& p : s.points) {
            e.bottom.Add(p.x + offset - half);
            if (half != 0.0) e.bottom.Add(p.x + offset + half);
            value.Add(p.y);
        }
    }
    return e;
}

// Two series drawn alike but for their points.
bool SameLook(const ChartSeries& a, const ChartSeries& b) {
    return a.kind == b.kind && a.role == b.role && a.verticalAxis == b.verticalAxis && a.color == b.color &&
           a.penStyle == b.penStyle && a.penWidth == b.penWidth && a.pointShape == b.pointShape &&
           a.pointWidth == b.pointWidth && a.pointHeight == b.pointHeight && a.marksVisible == b.marksVisible &&
           a.marksBackground == b.marksBackground && a.showInLegend == b.showInLegend &&
           a.barWidthPercent == b.barWidthPercent && a.barsSideBySide == b.barsSideBySide &&
           a.xDateTime == b.xDateTime && a.yDateTime == b.yDateTime;
}

// A line is one graph in the series' colour; points are drawn in their own colours, one
// graph per colour.
std::map<TColor, QVector<QCPGraphData>> GraphData(const ChartSeries& series) {
    const bool points = series.kind == ChartSeriesKind::Point;
    std::map<TColor, QVector<QCPGraphData>> groups;
    if (!points) groups[series.color].reserve(static_cast<int>(series.points.size()));
    for (const ChartPoint& p : series.points) groups[points ? p.color : series.color].push_back({p.x, p.y});
    return groups;
}

void SetGraphData(QCPGraph* graph, const QVector<QCPGraphData>& data) {
    const bool sorted = std::is_sorted(data.begin(), data.end(), qcpLessThanSortKey<QCPGraphData>);
    graph->data()->set(data, sorted);
}

QCPRange RangeFor(const ChartAxis& axis, const Extent& data) {
    double lo = axis.automaticMinimum ? (data.Valid() ? data.lo : 0.0) : axis.minimum;
    double hi = axis.automaticMaximum ? (data.Valid() ? data.hi : 1.0) : axis.maximum;
    if (!std::isfinite(lo)) lo = 0.0;
    if (!std::isfinite(hi)) hi = lo + 1.0;
    if (hi < lo) {
        // One automatic limit beyond the fixed other: keep the fixed one.
        if (axis.automaticMinimum) lo = hi - 1.0; else hi = lo + 1.0;
    }
    if (hi == lo) {
        lo -= 1.0;
        hi += 1.0;
    }
    return {lo, hi};
}

QString ModelText(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

// Padding of a mark's box, and the room above the plot the boxes may reach into: a mark
// stands on top of its point, so the tallest value's mark would otherwise be cut off at
// the plot's top edge (the axis keeps the limits the chart asks for).
const QMargins kMarkPadding(2, 1, 2, 1);
// A box stands this far above its point, so that its frame never covers the point.
constexpr int kMarkLift = 2;

int MarkHeadroom(const QFont& font) {
    return QFontMetrics(font).height() + kMarkPadding.top() + kMarkPadding.bottom() + 2 + kMarkLift;
}

// A boxed mark drawn only while its point lies inside the plot, its box allowed into the
// room above the plot.
class MarkText : public QCPItemText {
public:
    explicit MarkText(QCustomPlot* plot) : QCPItemText(plot) {}

protected:
    QRect clipRect() const override {
        return QCPItemText::clipRect().adjusted(0, -MarkHeadroom(font()), 0, 0);
    }
    void draw(QCPPainter* painter) override {
        const QPointF at = position->pixelPosition();
        const QRectF plot = QCPItemText::clipRect();
        // The axis' top value lies one pixel above the plot area's top row: a point on an
        // edge keeps its mark.
        constexpr double kSlack = 1.5;
        if (at.x() < plot.left() - kSlack || at.x() > plot.right() + kSlack || at.y() < plot.top() - kSlack ||
            at.y() > plot.bottom() + kSlack)
            return;
        painter->save();
        painter->translate(0, -kMarkLift);
        QCPItemText::draw(painter);
        painter->restore();
    }
};

// Many lines of one pen in one plottable (a Polylines series): thousands of force
// curves would otherwise be thousands of graphs. Drawn as one batch of pixel segments;
// segments that land on the same pixels (curves of one session lie close together) are
// drawn once.
class PolylinePlottable : public QCPAbstractPlottable {
public:
    PolylinePlottable(QCPAxis* keyAxis, QCPAxis* valueAxis, const ChartSeries& series)
        : QCPAbstractPlottable(keyAxis, valueAxis), xs_(series.lineX), ys_(series.lineY) {
        setSelectable(QCP::stNone);
    }

    double selectTest(const QPointF&, bool, QVariant*) const override { return -1; }

    QCPRange getKeyRange(bool& found, QCP::SignDomain) const override {
        Extent e;
        for (double x : xs_) e.Add(x);
        found = e.Valid();
        return found ? QCPRange(e.lo, e.hi) : QCPRange();
    }

    QCPRange getValueRange(bool& found, QCP::SignDomain, const QCPRange&) const override {
        Extent e;
        for (float y : ys_) e.Add(y);
        found = e.Valid();
        return found ? QCPRange(e.lo, e.hi) : QCPRange();
    }

protected:
    void draw(QCPPainter* painter) override {
        QCPAxis* keyAxis = mKeyAxis.data();
        QCPAxis* valueAxis = mValueAxis.data();
        const std::size_t n = xs_.size();
        if (keyAxis == nullptr || valueAxis == nullptr || n < 2 || keyAxis->orientation() != Qt::Horizontal) return;
        const std::size_t lines = ys_.size() / n;
        std::vector<int> px(n);
        for (std::size_t k = 0; k < n; ++k) px[k] = Pixel(keyAxis->coordToPixel(xs_[k]));
        const bool linear = valueAxis->scaleType() == QCPAxis::stLinear;
        const double origin = valueAxis->coordToPixel(0.0);
        const double scale = valueAxis->coordToPixel(1.0) - origin;
        auto toPixel = [&](float v) {
            return Pixel(linear ? origin + scale * static_cast<double>(v) : valueAxis->coordToPixel(v));
        };
        // Segments inside the plot's rows are marked in a bitmap of (start row, end row)
        // per sample step; those beyond are drawn as they come.
        const QRect area = clipRect();
        const int top = area.top() - 1;
        const int rows = std::max(1, area.height() + 2);
        std::vector<std::uint64_t> seen((static_cast<std::size_t>(rows) * static_cast<std::size_t>(rows) + 63) / 64);
        QVector<QLine> batch;
        // Most segments of a session's curves coincide: room for some, grown as needed.
        batch.reserve(static_cast<qsizetype>(std::min<std::size_t>(lines * (n - 1), 1u << 14)));
        for (std::size_t k = 0; k + 1 < n; ++k) {
            std::fill(seen.begin(), seen.end(), 0);
            for (std::size_t line = 0; line < lines; ++line) {
                const float* y = ys_.data() + line * n + k;
                const int y0 = toPixel(y[0]);
                const int y1 = toPixel(y[1]);
                const int r0 = y0 - top;
                const int r1 = y1 - top;
                if (r0 >= 0 && r0 < rows && r1 >= 0 && r1 < rows) {
                    const std::size_t bit = static_cast<std::size_t>(r0) * static_cast<std::size_t>(rows) +
                                            static_cast<std::size_t>(r1);
                    std::uint64_t& word = seen[bit / 64];
                    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
                    if ((word & mask) != 0) continue;
                    word |= mask;
                }
                batch.push_back(QLine(px[k], y0, px[k + 1], y1));
            }
        }
        applyDefaultAntialiasingHint(painter);
        painter->setPen(mPen);
        painter->setBrush(Qt::NoBrush);
        painter->drawLines(batch);
    }

    void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
        painter->setPen(mPen);
        painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
    }

private:
    // A pixel coordinate kept far inside int, for values far outside the plot.
    static int Pixel(double v) {
        if (!(v > -1e6)) return -1000000;  // NaN too
        if (v > 1e6) return 1000000;
        // Halves away from zero, as lround, without its library call per value.
        return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
    }

    std::vector<double> xs_;
    std::vector<float> ys_;
};

}  // namespace

Qt::PenStyle QtPenStyle(ChartPenStyle style) {
    switch (style) {
        case ChartPenStyle::Dash: return Qt::DashLine;
        case ChartPenStyle::Dot: return Qt::DotLine;
        case ChartPenStyle::DashDot: return Qt::DashDotLine;
        case ChartPenStyle::DashDotDot: return Qt::DashDotDotLine;
        case ChartPenStyle::Solid: break;
    }
    return Qt::SolidLine;
}

QColor PaintColor(TColor color) {
    const QColor c = ColorToQColor(color);
    return c.isValid() ? c : QColor(Qt::black);
}

namespace {

// How far the grid lies from the ground towards the text: seen, never in the way.
constexpr double kGridShare = 0.3;

QColor Mix(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

}  // namespace

ChartColors MakeChartColors(const QColor& text, const QColor& ground) {
    ChartColors colors;
    colors.ground = ground.isValid() ? ground.toRgb() : QColor(Qt::white);
    colors.ground.setAlpha(255);
    colors.text = text.isValid() ? text.toRgb() : QColor(Qt::black);
    colors.text.setAlpha(255);
    colors.text = ReadableText({colors.text}, colors.ground);
    colors.grid = Mix(colors.ground, colors.text, kGridShare);
    return colors;
}

QColor MarkTextColor(const QColor& background) { return MakeChartColors(QColor(Qt::black), background).text; }

ChartColors MakeChartColors(TColor text, TColor ground) {
    return MakeChartColors(ColorToQColor(text), ColorToQColor(ground));
}

ChartColors PaletteChartColors() {
    const QPalette palette = QGuiApplication::palette();
    return MakeChartColors(palette.color(QPalette::Active, QPalette::WindowText),
                           palette.color(QPalette::Active, QPalette::Window));
}

double BarSlot(const ChartModel& model) {
    std::vector<double> xs;
    for (const ChartSeries& s : model.series)
        if (IsBar(s))
            for (const ChartPoint& p : s.points)
                if (std::isfinite(p.x)) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    double slot = 0.0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        const double d = xs[i] - xs[i - 1];
        if (d > 0 && (slot == 0.0 || d < slot)) slot = d;
    }
    return slot > 0 ? slot : 1.0;
}

QtChartRenderer::QtChartRenderer(QCustomPlot* plot, QObject* parent) : QObject(parent), plot_(plot) {
    plot_->plotLayout()->setMargins(QMargins(5, 5, 5, 5));
    plotMargins_ = plot_->axisRect()->minimumMargins();
    plot_->legend->setVisible(false);
    plot_->xAxis2->setVisible(false);
    plot_->yAxis2->setVisible(false);
    // The zoom is ours: QCustomPlot's own zooms into any rectangle a press and a release
    // make, a few pixels after a click that moved a little, and with any button.
    plot_->setSelectionRectMode(QCP::srmCustom);
    connect(plot_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent* release) { ZoomTo(rect, release); });
    // Told before the plot starts a band: only the left button starts one, so a right
    // press that opens a menu leaves none behind to follow the pointer afterwards.
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* press) {
        plot_->setSelectionRectMode(zoomable_ && press->button() == Qt::LeftButton ? QCP::srmCustom : QCP::srmNone);
    });
    plot_->setNoAntialiasingOnDrag(true);
    plot_->setNotAntialiasedElements(QCP::aeAll);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(13);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2}) {
        axis->setLabelFont(title);
        axis->grid()->setVisible(axis != plot_->yAxis2);
    }
    colors_ = PaletteChartColors();
    askedText_ = colors_.text;
    ApplyColors();
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent*) {
        if (zoomable_) ResetZoom();
    });
}

void QtChartRenderer::SetZoomable(bool on) {
    zoomable_ = on;
    plot_->setSelectionRectMode(on ? QCP::srmCustom : QCP::srmNone);
}

void QtChartRenderer::ZoomTo(const QRect& rect, const QMouseEvent* release) {
    // The band runs from the press to the release point, both included.
    const int moved = std::min(std::abs(rect.right() - rect.left()), std::abs(rect.bottom() - rect.top()));
    QCPAxisRect* area = plot_->axisRectAt(rect.topLeft());
    if (zoomable_ && area != nullptr && release != nullptr && release->button() == Qt::LeftButton &&
        moved >= MinZoomPixels) {
        QList<QCPAxis*> axes = area->rangeZoomAxes(Qt::Horizontal) + area->rangeZoomAxes(Qt::Vertical);
        axes.removeAll(nullptr);
        area->zoom(QRectF(rect.normalized()), axes);
    }
    // Drawn again in any case: the band disappears.
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

QCPAxis* QtChartRenderer::AxisOf(ChartVerticalAxis axis) const {
    return axis == ChartVerticalAxis::Left ? plot_->yAxis : plot_->yAxis2;
}

void QtChartRenderer::Render(const ChartModel& model) {
    const bool inPlace = CanRefreshInPlace(model_.series, model);
    model_ = model;
    inPlace ? Refresh() : Draw();
}

void QtChartRenderer::Render(ChartModel&& model) {
    const bool inPlace = CanRefreshInPlace(model_.series, model);
    model_ = std::move(model);
    inPlace ? Refresh() : Draw();
}

void QtChartRenderer::Update(const std::function<void(ChartModel&)>& change) {
    // The series as drawn, without their points: all that decides whether to refill.
    std::vector<ChartSeries> drawn;
    drawn.reserve(model_.series.size());
    for (ChartSeries& s : model_.series) {
        std::vector<ChartPoint> points;
        points.swap(s.points);
        drawn.push_back(s);
        points.swap(s.points);
    }
    change(model_);
    CanRefreshInPlace(drawn, model_) ? Refresh() : Draw();
}

bool QtChartRenderer::CanRefreshInPlace(const std::vector<ChartSeries>& drawn, const ChartModel& next) const {
    if (next.series.size() != drawn.size() || graphs_.size() != next.series.size()) return false;
    bool markerSeen = false;
    for (std::size_t k = 0; k < next.series.size(); ++k) {
        const ChartSeries& s = next.series[k];
        // Marks and bars are drawn as they come; only lines and points are refilled. The
        // markers are made again after the graphs, so none may come before a graph.
        if (!SameLook(s, drawn[k]) || IsBar(s) || s.marksVisible || s.kind == ChartSeriesKind::Polylines)
            return false;
        if (s.role == ChartSeriesRole::Marker) {
            markerSeen = true;
            continue;
        }
        if (markerSeen) return false;
        if (s.kind != ChartSeriesKind::Point) continue;
        const Graphs& graphs = graphs_[k];
        for (const ChartPoint& p : s.points) {
            const bool hasGraph = std::any_of(graphs.begin(), graphs.end(),
                                              [&p](const auto& g) { return g.first == p.color; });
            if (!hasGraph) return false;  // a colour without its graph yet
        }
    }
    return true;
}

void QtChartRenderer::Draw() {
    plot_->clearItems();
    plot_->clearPlottables();
    graphs_.assign(model_.series.size(), {});
    const double slot = BarSlot(model_);
    const int sideCount = SideBySideCount(model_);
    int sideIndex = 0;
    for (std::size_t k = 0; k < model_.series.size(); ++k) {
        const ChartSeries& s = model_.series[k];
        AddSeries(s, sideIndex, sideCount, slot, graphs_[k]);
        if (IsBar(s) && s.barsSideBySide) ++sideIndex;
    }
    ApplyAxes();
}

// The same plot as Draw gives, keeping the graphs and refilling their data containers.
void QtChartRenderer::Refresh() {
    plot_->clearItems();
    for (std::size_t k = 0; k < model_.series.size(); ++k) {
        const ChartSeries& s = model_.series[k];
        if (s.role == ChartSeriesRole::Marker) {
            AddMarker(s);
            continue;
        }
        auto groups = GraphData(s);
        for (auto& [color, graph] : graphs_[k]) {
            const auto found = groups.find(color);
            SetGraphData(graph, found == groups.end() ? QVector<QCPGraphData>() : found->second);
        }
    }
    ApplyAxes();
}

void QtChartRenderer::ApplyAxes() {
    bool anyRight = false;
    for (const ChartSeries& s : model_.series)
        anyRight = anyRight || (s.verticalAxis == ChartVerticalAxis::Right && s.role != ChartSeriesRole::Marker);
    ApplyAxis(plot_->xAxis, model_.bottom);
    ApplyAxis(plot_->yAxis, model_.left);
    ApplyAxis(plot_->yAxis2, model_.right);
    plot_->yAxis->setVisible(model_.left.visible);
    plot_->yAxis2->setVisible(model_.right.visible && anyRight);
    plot_->xAxis->setVisible(model_.bottom.visible);
    ApplyCategoryLabels();
    ApplyRanges();
    // Room above the plot for the boxes of marks on its top values.
    const bool marks = std::any_of(model_.series.begin(), model_.series.end(), [](const ChartSeries& s) {
        return s.marksVisible && std::any_of(s.points.begin(), s.points.end(),
                                             [](const ChartPoint& p) { return !p.markText.empty(); });
    });
    QMargins margins = plotMargins_;
    if (marks) margins.setTop(std::max(margins.top(), MarkHeadroom(plot_->font())));
    if (plot_->axisRect()->minimumMargins() != margins) {
        plot_->axisRect()->setMinimumMargins(margins);
        // Pixel positions follow the new plot area at once, not at the next repaint.
        for (auto phase : {QCPLayoutElement::upPreparation, QCPLayoutElement::upMargins, QCPLayoutElement::upLayout})
            plot_->plotLayout()->update(phase);
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtChartRenderer::ApplyAxis(QCPAxis* axis, const ChartAxis& model) {
    if (model.dateTime) {
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new DayTicker(model.dateTimeFormat, model.increment)));
    } else if (model.increment > 0) {
        auto fixed = QSharedPointer<QCPAxisTickerFixed>::create();
        fixed->setTickStep(model.increment);
        fixed->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        axis->setTicker(fixed);
    } else if (model.wholeNumbers) {
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new WholeTicker));
    } else {
        axis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    axis->setLabel(ModelText(model.title));
}

void QtChartRenderer::ApplyRanges() {
    // The data's limits only where an axis fits itself to them: a chart of every stroke's
    // force curve holds close to a million values on two manual axes.
    const bool allManual = !(model_.bottom.automaticMinimum || model_.bottom.automaticMaximum ||
                          model_.left.automaticMinimum || model_.left.automaticMaximum ||
                          model_.right.automaticMinimum || model_.right.automaticMaximum);
    const Extents data = allManual ? Extents{} : DataExtents(model_);
    plot_->xAxis->setRange(RangeFor(model_.bottom, data.bottom));
    plot_->yAxis->setRange(RangeFor(model_.left, data.left));
    plot_->yAxis2->setRange(RangeFor(model_.right, data.right));
    // A fixed increment too fine for the range falls back to the plot's own steps.
    for (auto [axis, model] : {std::pair{plot_->xAxis, &model_.bottom}, std::pair{plot_->yAxis, &model_.left},
                               std::pair{plot_->yAxis2, &model_.right}}) {
        auto fixed = axis->ticker().dynamicCast<QCPAxisTickerFixed>();
        if (fixed && axis->range().size() / fixed->tickStep() > kMaxTicks)
            axis->setTicker(model->wholeNumbers ? QSharedPointer<QCPAxisTicker>(new WholeTicker)
                                                : QSharedPointer<QCPAxisTicker>::create());
    }
}

void QtChartRenderer::ResetZoom() {
    ApplyRanges();
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtChartRenderer::ApplyCategoryLabels() {
    if (model_.bottom.dateTime) return;
    for (const ChartSeries& s : model_.series) {
        const bool labelled = std::any_of(s.points.begin(), s.points.end(),
                                          [](const ChartPoint& p) { return !p.label.empty(); });
        if (!labelled) continue;
        auto text = QSharedPointer<QCPAxisTickerText>::create();
        for (const ChartPoint& p : s.points) text->addTick(p.x, ModelText(p.label));
        plot_->xAxis->setTicker(text);
        return;
    }
}

void QtChartRenderer::AddSeries(const ChartSeries& series, int sideIndex, int sideCount, double barSlot,
                                std::vector<std::pair<TColor, QCPGraph*>>& graphs) {
    if (series.role == ChartSeriesRole::Marker) {
        AddMarker(series);
        return;
    }
    if (series.kind == ChartSeriesKind::Polylines) {
        auto* lines = new PolylinePlottable(plot_->xAxis, AxisOf(series.verticalAxis), series);
        lines->setPen(QPen(InkColor(series.color), std::max(0, series.penWidth), QtPenStyle(series.penStyle)));
        return;
    }
    if (IsBar(series))
        AddBars(series, sideIndex, sideCount, barSlot);
    else
        AddLineOrPoints(series, graphs);
    if (series.marksVisible) AddMarks(series);
}

void QtChartRenderer::AddLineOrPoints(const ChartSeries& series, std::vector<std::pair<TColor, QCPGraph*>>& graphs) {
    QCPAxis* valueAxis = AxisOf(series.verticalAxis);
    const bool points = series.kind == ChartSeriesKind::Point;
    for (auto& [color, data] : GraphData(series)) {
        QCPGraph* graph = plot_->addGraph(plot_->xAxis, valueAxis);
        const QColor c = InkColor(color);
        QPen pen(c, std::max(0, series.penWidth), QtPenStyle(series.penStyle));
        graph->setPen(pen);
        if (points) graph->setLineStyle(QCPGraph::lsNone);
        if (points || series.pointShape != ChartPointShape::None) {
            const auto shape = series.pointShape == ChartPointShape::Circle ? QCPScatterStyle::ssDisc
                                                                            : QCPScatterStyle::ssSquare;
            graph->setScatterStyle(QCPScatterStyle(shape, c, c, std::max(series.pointWidth, series.pointHeight)));
        }
        SetGraphData(graph, data);
        graphs.emplace_back(color, graph);
    }
}

void QtChartRenderer::AddBars(const ChartSeries& series, int sideIndex, int sideCount, double barSlot) {
    QCPAxis* valueAxis = AxisOf(series.verticalAxis);
    const double width = BarWidth(series, barSlot, sideCount);
    const double offset = BarOffset(series, sideIndex, sideCount, barSlot);
    // Each bar has its own colour: one bar plottable per colour.
    std::map<TColor, std::pair<QVector<double>, QVector<double>>> groups;
    for (const ChartPoint& p : series.points) {
        auto& g = groups[p.color];
        g.first.push_back(p.x + offset);
        g.second.push_back(p.y);
    }
    for (auto& [color, data] : groups) {
        auto* bars = new QCPBars(plot_->xAxis, valueAxis);
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(width);
        bars->setPen(QPen(Qt::black));
        bars->setBrush(PaintColor(color));
        bars->setData(data.first, data.second);
    }
}

void QtChartRenderer::AddMarks(const ChartSeries& series) {
    QCPAxis* valueAxis = AxisOf(series.verticalAxis);
    const QBrush box(PaintColor(series.marksBackground));
    for (const ChartPoint& p : series.points) {
        if (p.markText.empty()) continue;
        auto* text = new MarkText(plot_);
        text->setClipToAxisRect(true);
        text->position->setAxes(plot_->xAxis, valueAxis);
        text->position->setCoords(p.x, p.y);
        text->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        text->setText(ModelText(p.markText));
        text->setBrush(box);
        text->setPen(QPen(Qt::black));
        text->setColor(MarkTextColor(box.color()));
        text->setPadding(kMarkPadding);
        text->setFont(plot_->font());
    }
}

void QtChartRenderer::AddMarker(const ChartSeries& series) {
    if (series.points.empty() || !std::isfinite(series.points[0].x)) return;
    auto* line = new QCPItemStraightLine(plot_);
    line->setClipToAxisRect(true);
    QCPAxis* valueAxis = AxisOf(series.verticalAxis);
    line->point1->setAxes(plot_->xAxis, valueAxis);
    line->point2->setAxes(plot_->xAxis, valueAxis);
    line->point1->setCoords(series.points[0].x, 0.0);
    line->point2->setCoords(series.points[0].x, 1.0);
    line->setPen(QPen(InkColor(series.color), std::max(1, series.penWidth), QtPenStyle(series.penStyle)));
}

QColor QtChartRenderer::InkColor(TColor color) const {
    // Black is what a series without a colour of its own is drawn in, like the texts: it
    // takes the texts' colour, which reads on the ground.
    if (color == clBlack) return colors_.text;
    return ReadableInk(PaintColor(color), colors_.ground);
}

void QtChartRenderer::SetColors(const QColor& text, const QColor& ground) {
    askedText_ = text;
    colors_ = MakeChartColors(text, ground);
    ApplyColors();
}

void QtChartRenderer::SetBackground(const QColor& ground) { SetColors(askedText_, ground); }

// Ground, axis lines, ticks, labels, titles and grid all from the one set.
void QtChartRenderer::ApplyColors() {
    plot_->setBackground(QBrush(colors_.ground));
    const QPen line(colors_.text);
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2, plot_->xAxis2}) {
        axis->setBasePen(line);
        axis->setTickPen(line);
        axis->setSubTickPen(line);
        axis->setTickLabelColor(colors_.text);
        axis->setLabelColor(colors_.text);
        QPen grid(colors_.grid, 0, Qt::DotLine);
        axis->grid()->setPen(grid);
        axis->grid()->setZeroLinePen(QPen(colors_.grid));
    }
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

void QtChartRenderer::SetAxisFont(const QFont& font) {
    for (QCPAxis* axis : {plot_->xAxis, plot_->yAxis, plot_->yAxis2, plot_->xAxis2}) {
        axis->setTickLabelFont(font);
        axis->setLabelFont(font);
    }
}

QPointF QtChartRenderer::PixelOf(double x, double y, ChartVerticalAxis axis) const {
    // A plot never shown has had no resize event: its viewport is not its size yet.
    plot_->setViewport(plot_->rect());
    plot_->replot(QCustomPlot::rpImmediateRefresh);
    return {plot_->xAxis->coordToPixel(x), AxisOf(axis)->coordToPixel(y)};
}

QImage QtChartRenderer::ToImage(QSize size) const {
    if (size.isEmpty()) size = plot_->size();
    return plot_->toPixmap(size.width(), size.height(), 1.0).toImage();
}

void QtChartRenderer::RenderInto(QImage& image) const {
    image.fill(colors_.ground);
    QCPPainter painter(&image);
    plot_->toPainter(&painter, image.width(), image.height());
}

QImage ToSixteenColors(const QImage& image) {
    static const QVector<QRgb> kTable = {
        qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(128, 128, 128),
        qRgb(192, 192, 192), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return image.convertToFormat(QImage::Format_RGB32)
        .convertToFormat(QImage::Format_Indexed8, kTable, Qt::ThresholdDither | Qt::AvoidDither);
}

bool SaveBmp(const QImage& image, const QString& fileName, QString* error) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    if (!image.save(&file, "BMP")) {
        file.cancelWriting();
        if (error != nullptr) *error = QStringLiteral("The image could not be written.");
        return false;
    }
    if (!file.commit()) {
        if (error != nullptr) *error = file.errorString();
        return false;
    }
    return true;
}

void KeepTickLabelsApart(QCPAxis* axis, int most) {
    if (axis == nullptr || axis->axisRect() == nullptr) return;
    const QSharedPointer<QCPAxisTicker> ticker = axis->ticker();
    const QCPRange range = axis->range();
    const int width = axis->axisRect()->width();
    if (ticker.isNull() || width <= 0 || !(range.size() > 0)) return;
    const QFontMetrics metrics(axis->tickLabelFont());
    const int gap = metrics.horizontalAdvance(QLatin1Char(' '));
    const QChar format = axis->numberFormat().isEmpty() ? QLatin1Char('g') : axis->numberFormat().at(0);
    for (int count = std::max(1, most); count >= 1; --count) {
        ticker->setTickCount(count);
        QVector<double> ticks;
        QVector<QString> labels;
        ticker->generate(range, axis->parentPlot()->locale(), format, axis->numberPrecision(), ticks, nullptr,
                         &labels);
        bool apart = true;
        for (qsizetype k = 0; apart && k + 1 < ticks.size() && k + 1 < labels.size(); ++k) {
            const double distance = (ticks[k + 1] - ticks[k]) / range.size() * width;
            const double half = (metrics.horizontalAdvance(labels[k]) + metrics.horizontalAdvance(labels[k + 1])) / 2.0;
            apart = distance >= half + gap;
        }
        if (apart) return;
    }
}

void KeepTickLabelsApartOn(QCPAxis* axis, int most, QObject* context) {
    QCustomPlot* plot = axis->parentPlot();
    struct Pass {
        int width = -1;     // the axis width the ticks were chosen at
        QSize redrawnAt;    // the plot size of the last extra drawing
    };
    auto pass = std::make_shared<Pass>();
    QObject::connect(plot, &QCustomPlot::beforeReplot, context, [axis, most, pass] {
        KeepTickLabelsApart(axis, most);
        pass->width = axis->axisRect() != nullptr ? axis->axisRect()->width() : -1;
    });
    QObject::connect(plot, &QCustomPlot::afterReplot, context, [plot, axis, pass] {
        if (axis->axisRect() == nullptr || axis->axisRect()->width() == pass->width) return;
        // Once per size: labels that change the margins must not start an endless round.
        if (plot->viewport().size() == pass->redrawnAt) return;
        pass->redrawnAt = plot->viewport().size();
        plot->replot(QCustomPlot::rpQueuedReplot);
    });
}

}  // namespace pelm
