#pragma once
// Draws a chart model (core/chartmodel.h) on a QCustomPlot: the bottom axis, the left and
// right value axes, line, point and bar series, boxed marks and the current-stroke
// marker. Every Render makes the plot show the model's content; a model drawn alike but
// for its points (a live chart after one more stroke) refills the graphs it already has
// instead of making new ones, and draws the same.
//
// Colours stay TColor values in the model and become QColors only here, system colours
// through the application palette.
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/chartmodel.h"
#include "ui/untColors.h"

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QMouseEvent;
class QRect;

namespace pelm {

// The colours every chart is drawn in: its ground, one text colour for the axis lines,
// ticks, tick labels and titles, and a grid between the two. Made in one place from a
// window's text and ground colours, so no part of a chart disappears on its ground,
// whatever palette the desktop or the user's appearance settings give.
struct ChartColors {
    QColor ground;
    QColor text;
    QColor grid;
    bool operator==(const ChartColors&) const = default;
};

// The set for text on a ground. A text colour that does not stand out from the ground
// (white on a white plot, black on black) gives way to black or white, whichever reads.
ChartColors MakeChartColors(const QColor& text, const QColor& ground);
// The same from colour settings, system colours through the application palette.
ChartColors MakeChartColors(TColor text, TColor ground);
// The text of a value mark on its box: black, or white on a dark box (a system colour
// such as the tooltip ground of a dark palette).
QColor MarkTextColor(const QColor& background);
// The set of the application palette: window text on the window colour.
ChartColors PaletteChartColors();

// Gives a horizontal axis the most ticks, up to `most`, whose labels (the ticker's own)
// keep a blank between them at the axis' present width in its tick label font. Called
// before every drawing, so a larger font or a narrower chart thins the ticks out.
void KeepTickLabelsApart(QCPAxis* axis, int most);
// Keeps the axis' labels apart before every drawing of its plot, for as long as context
// lives. A plot that changed size lays its axis out only after the ticks were chosen, at
// the old width: it is then drawn once more, at the width it really has.
void KeepTickLabelsApartOn(QCPAxis* axis, int most, QObject* context);

class QtChartRenderer : public QObject {
    Q_OBJECT
public:
    // plot: not owned; must outlive the renderer. Sets the plot's fixed look (margins 5,
    // no legend, top axis hidden, axis titles in Arial 13 px, the palette's chart colours,
    // rubber-band zoom; a double click undoes the zoom).
    explicit QtChartRenderer(QCustomPlot* plot, QObject* parent = nullptr);

    // A left-button drag over the plot area zooms into the dragged rectangle when the
    // pointer moved at least this many pixels across and up or down; a shorter one (a
    // click that moved a little) leaves the axes as they are.
    static constexpr int MinZoomPixels = 16;
    // Rubber-band zoom on or off; a chart with fixed axes turns it off, and then a drag
    // or a double click changes nothing.
    void SetZoomable(bool on);

    QCustomPlot* plot() const { return plot_; }
    const ChartModel& model() const { return model_; }

    // Takes a copy of the model and draws it.
    void Render(const ChartModel& model);
    // The same, taking the model over.
    void Render(ChartModel&& model);
    // Lets change edit the model shown (a live chart extending its series, see
    // StrokeChartUpdater) and draws the result as Render would, without copying it.
    void Update(const std::function<void(ChartModel&)>& change);
    // The limits the model asks for (or fits to the data), as at the last Render.
    void ResetZoom();

    // The chart's colours from a text colour on a ground (MakeChartColors); a plot starts
    // with the application palette's.
    void SetColors(const QColor& text, const QColor& ground);
    // A ground of the chart's own, keeping the text colour last asked for.
    void SetBackground(const QColor& ground);
    const ChartColors& Colors() const { return colors_; }
    QColor Background() const { return colors_.ground; }
    // The font of tick labels and axis titles.
    void SetAxisFont(const QFont& font);

    // Plot pixel of a model coordinate on the bottom axis and a vertical axis, as drawn
    // at the plot's current size.
    QPointF PixelOf(double x, double y, ChartVerticalAxis axis = ChartVerticalAxis::Left) const;

    // The plot drawn into an image of the given size (the plot's size when empty).
    QImage ToImage(QSize size = {}) const;
    // The plot drawn into an existing image at its size, reusing its memory (a live
    // chart drawn again and again).
    void RenderInto(QImage& image) const;

    QCPAxis* AxisOf(ChartVerticalAxis axis) const;

private:
    using Graphs = std::vector<std::pair<TColor, QCPGraph*>>;
    bool CanRefreshInPlace(const std::vector<ChartSeries>& drawn, const ChartModel& next) const;
    void Draw();
    void Refresh();
    void ApplyAxes();
    void ApplyAxis(QCPAxis* axis, const ChartAxis& model);
    void ApplyRanges();
    void AddSeries(const ChartSeries& series, int sideIndex, int sideCount, double barSlot, Graphs& graphs);
    void AddLineOrPoints(const ChartSeries& series, Graphs& graphs);
    void AddBars(const ChartSeries& series, int sideIndex, int sideCount, double barSlot);
    void AddMarks(const ChartSeries& series);
    void AddMarker(const ChartSeries& series);
    // A line's or mark's colour as drawn: its own where it reads on the chart's ground.
    QColor InkColor(TColor color) const;
    void ApplyCategoryLabels();
    void ZoomTo(const QRect& rect, const QMouseEvent* release);

    QCustomPlot* plot_ = nullptr;
    bool zoomable_ = true;
    ChartModel model_;
    // Per model series, the graphs drawing it by colour (none for bars and markers): a
    // model alike but for its points refills them instead of making new ones.
    std::vector<Graphs> graphs_;
    void ApplyColors();
    ChartColors colors_;
    QColor askedText_;  // the text colour asked for, before it gave way to the ground
    QMargins plotMargins_;  // the plot area's least margins without marks
};

// A TColor as painted: system colours from the application palette; clNone and
// clDefault give black.
QColor PaintColor(TColor color);

// The pen style a stored line style draws with.
Qt::PenStyle QtPenStyle(ChartPenStyle style);

// Distance between neighbouring bar positions of a chart's bar series (1 when there is
// one position or none): the space one bar position has.
double BarSlot(const ChartModel& model);

// The image in 16 colours (the standard Windows palette, nearest colour, no dither):
// saved as BMP it is written with 4 bits per pixel.
QImage ToSixteenColors(const QImage& image);
// Writes the image as a BMP file through a temporary file, so a failed write never
// replaces a good file. False with error set on failure.
bool SaveBmp(const QImage& image, const QString& fileName, QString* error = nullptr);

}  // namespace pelm
