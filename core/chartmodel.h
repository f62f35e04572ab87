#pragma once
// What a chart shows, as plain data: three axes, the series with their points, and the
// look of a 3D bar view. The chart builders (core/untCharts.h) fill it; the display layer
// draws it, and tests read it without drawing anything.
//
// Colours are TColor values (0x00BBGGRR, or a system colour, see core/colornames.h);
// the display layer converts them where it paints. Axis limits and point values are
// plain numbers; an axis or a series coordinate flagged as date-time holds TDateTime
// day numbers (for a duration: a fraction of a day).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/colornames.h"
#include "core/untTypes.h"

namespace pelm {

struct ChartAxis {
    // The limits "widening" sets before the real ones, so a new minimum above the old
    // maximum (or a maximum below the old minimum) never meets a crossed pair.
    static constexpr double WideLimit = 2147483647.0;

    bool visible = true;
    bool automaticMinimum = true;   // the display layer fits the limit to the data
    bool automaticMaximum = true;
    double minimum = 0.0;           // used where the automatic flag is off
    double maximum = 0.0;
    double increment = 0.0;         // distance between labelled ticks; 0 lets the display choose
    bool dateTime = false;          // labels as date-times in dateTimeFormat
    bool wholeNumbers = false;      // counts (stroke numbers): labelled ticks on whole numbers only
    std::string dateTimeFormat;     // for example "nn:ss" or "dd/mm"
    TColor lineColor = clBlack;     // the axis line; the current-stroke marker takes it too
    std::string title;
    int titleAngle = 0;             // degrees, counter-clockwise

    bool IsAutomatic() const { return automaticMinimum && automaticMaximum; }
    void SetAutomatic() { automaticMinimum = automaticMaximum = true; }
    // Automatic limits off, limits at +-WideLimit; the caller then sets the real ones.
    void Widen();
    // Widen, then the given limits and increment.
    void SetManual(double min, double max, double step);

    bool operator==(const ChartAxis&) const = default;
};

// Polylines: many lines of one look (every stroke's force curve behind the shown one),
// kept compactly and drawn in one pass; see ChartSeries::lineX.
enum class ChartSeriesKind : std::uint8_t { Line, Point, Bar, Polylines };

// Line pen styles by their stored numbers 0..4.
enum class ChartPenStyle : std::uint8_t { Solid, Dash, Dot, DashDot, DashDotDot };
// A stored pen style outside 0..4 draws solid.
ChartPenStyle PenStyleFromByte(std::uint8_t style);

enum class ChartPointShape : std::uint8_t { None, Rectangle, Circle };

// Which vertical axis a series is drawn against.
enum class ChartVerticalAxis : std::uint8_t { Left, Right };

// What a series stands for. A Marker is a vertical line at its first point's x across
// the whole height of its axis; its two points hold that axis' limits when it was built.
enum class ChartSeriesRole : std::uint8_t { Data, Average, Marker };

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    TColor color = clBlack;
    std::string label;      // category text on the bottom axis ("\r" breaks lines); may be empty
    std::string markText;   // the text of this point's mark, when the series shows marks

    bool operator==(const ChartPoint&) const = default;
};

struct ChartSeries {
    ChartSeriesKind kind = ChartSeriesKind::Line;
    ChartSeriesRole role = ChartSeriesRole::Data;
    ChartVerticalAxis verticalAxis = ChartVerticalAxis::Left;
    TColor color = clBlack;                 // the series' own colour (legend, pen)
    ChartPenStyle penStyle = ChartPenStyle::Solid;
    int penWidth = 1;
    ChartPointShape pointShape = ChartPointShape::None;
    int pointWidth = 3;                     // pixels, point series
    int pointHeight = 3;
    bool marksVisible = false;
    TColor marksBackground = clInfoBk;      // the box behind each mark's text
    bool showInLegend = true;
    int barWidthPercent = 70;               // of the space one bar position has
    bool barsSideBySide = false;            // several bar series at one x: beside or behind each other
    bool xDateTime = false;                 // x values are date-times
    bool yDateTime = false;                 // y values are date-times
    std::vector<ChartPoint> points;         // each drawn in its own colour
    // Polylines only: every line has one value per x of lineX; lineY holds the lines one
    // after another (lineY.size() is a multiple of lineX.size()). A series of thousands of
    // lines stays one series of plain numbers.
    std::vector<double> lineX;
    std::vector<float> lineY;

    bool operator==(const ChartSeries&) const = default;
};

// The 3D look of bar charts (the intervals window). Angles in degrees, percentages of the
// chart's size.
struct ChartView3D {
    bool enabled = false;
    int depthPercent = 50;
    bool perspective = true;
    int rotation = 345;
    int elevation = 345;
    int zoomPercent = 100;
    TColor backWallColor = clSilver;
    TColor backColor = clSilver;
    double depthAxisIncrement = 1.0;

    bool operator==(const ChartView3D&) const = default;
};

struct ChartModel {
    ChartAxis left;
    ChartAxis right;
    ChartAxis bottom;
    std::vector<ChartSeries> series;
    ChartView3D view3D;
    bool legendVisible = false;

    // Removes every series; axes and view stay.
    void ClearSeries() { series.clear(); }
    // A new series at the end, with room reserved for `capacity` points.
    ChartSeries& AddSeries(ChartSeriesKind kind, std::size_t capacity = 0);
    ChartAxis& Axis(ChartVerticalAxis which) { return which == ChartVerticalAxis::Left ? left : right; }
    const ChartAxis& Axis(ChartVerticalAxis which) const {
        return which == ChartVerticalAxis::Left ? left : right;
    }

    bool operator==(const ChartModel&) const = default;
};

}  // namespace pelm
