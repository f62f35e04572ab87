#pragma once
// Where the bars of a 3D bar chart land on the screen: the chart model's bar series are
// stood in a box (categories along its width, values up its height, one series per row
// of its depth), the box is turned by the view's rotation and elevation, seen in
// perspective or straight, and fitted into a frame at the view's zoom. The intervals
// window paints what this computes; tests ask it where a bar's faces are.
//
// Angles follow the chart's convention: 360 degrees looks straight at the front; a
// rotation below 360 swings the camera to the right (the bars show their right sides and
// the box's depth runs up to the right), an elevation below 360 lifts it (the tops show).
// The first series stands in the front row.
#include <array>
#include <string>
#include <vector>

#include "core/chartmodel.h"

namespace pelm {

struct Point3 {
    double x = 0.0;
    double y = 0.0;  // up
    double z = 0.0;  // into the depth, 0 at the front
};

struct Point2 {
    double x = 0.0;
    double y = 0.0;  // down, as on the screen
};

struct FrameRect {
    double left = 0.0;
    double top = 0.0;
    double width = 0.0;
    double height = 0.0;
};

// One drawn bar: its box in model space and its colour.
struct BarBox {
    int series = 0;
    int point = 0;
    Point3 low;   // left, bottom, front corner
    Point3 high;  // right, top, back corner
    TColor color = clBlack;
};

enum class BarFace : std::uint8_t { Front, Back, Left, Right, Bottom, Top };

// A face as drawn: its corners on the screen and how much its colour is darkened
// (1 = the bar's own colour).
struct DrawnFace {
    std::array<Point2, 4> corners;
    BarFace face = BarFace::Front;
    double shade = 1.0;
};

class IntervalBarsGeometry {
public:
    // The box's height and width take the frame's; its depth the view's depth percent
    // of the smaller of the two. The whole box, turned, fits the frame at zoom 100.
    IntervalBarsGeometry(const ChartModel& model, const FrameRect& frame);

    double BoxWidth() const { return width_; }
    double BoxHeight() const { return height_; }
    double BoxDepth() const { return depth_; }
    int Categories() const { return categories_; }
    int Rows() const { return rows_; }

    // The value axis: its limits and the values of its labelled ticks.
    double Minimum() const { return min_; }
    double Maximum() const { return max_; }
    const std::vector<double>& Ticks() const { return ticks_; }
    // Height in the box of a value (clamped to the axis).
    double ValueHeight(double value) const;

    const std::vector<BarBox>& Bars() const { return bars_; }
    // The bar of a series' point; nullptr when there is none.
    const BarBox* Bar(int series, int point) const;
    // Depth range of a series' row and the box's x of a category's centre.
    double RowFront(int series) const;
    double RowBack(int series) const;
    double CategoryCentre(double x) const;

    // A model point on the screen.
    Point2 Project(const Point3& p) const;
    // Where the camera stands in model space.
    Point3 Camera() const;
    // Whether a plane's side whose outward normal is given faces the camera at point p.
    bool Faces(const Point3& p, const Point3& normal) const;

    // The centre of one face of a bar, on the screen.
    Point2 FaceCentre(const BarBox& bar, BarFace face) const;
    // The faces of a bar that the camera sees.
    std::vector<DrawnFace> VisibleFaces(const BarBox& bar) const;
    // Indexes into Bars() from the furthest to the nearest: the painting order.
    std::vector<std::size_t> PaintOrder() const;

    // The three walls: their corners in model space, and whether their inner side shows.
    std::array<Point3, 4> BackWall() const;
    std::array<Point3, 4> LeftWall() const;
    std::array<Point3, 4> BottomWall() const;
    bool BackWallShows() const;
    bool LeftWallShows() const;
    bool BottomWallShows() const;

private:
    Point3 Turned(const Point3& p) const;  // camera space, before perspective
    Point2 Flat(const Point3& turned) const;
    void ScaleValues(const ChartModel& model);
    void PlaceBars(const ChartModel& model);
    void Fit(const FrameRect& frame, int zoomPercent);

    double width_ = 1.0;
    double height_ = 1.0;
    double depth_ = 1.0;
    int categories_ = 1;
    int rows_ = 1;
    double min_ = 0.0;
    double max_ = 1.0;
    std::vector<double> ticks_;
    std::vector<BarBox> bars_;
    double cosYaw_ = 1.0, sinYaw_ = 0.0, cosPitch_ = 1.0, sinPitch_ = 0.0;
    bool perspective_ = true;
    double camera_ = 1.0;  // distance of the camera from the box's centre
    double scale_ = 1.0;
    Point2 shift_;
};

// Labelled values of an axis from min to max: a step of about a tenth of the range,
// rounded to 1, 2 or 5 times a power of ten (or to whole seconds and minutes for times,
// which are day fractions), unless increment gives a usable one.
std::vector<double> AxisTicks(double min, double max, double increment, bool dateTime);

}  // namespace pelm
