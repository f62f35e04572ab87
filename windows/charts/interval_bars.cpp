/*
 * Turns a chart model into the screen positions of a 3D bar chart's box, bars, faces and walls.
 * The constructor sizes the box from the frame, fixes the value axis (ScaleValues), stands one
 * BarBox per bar point (PlaceBars) and fits the turned box into the frame (Fit). This order
 * matters: PlaceBars needs min_ and max_ through ValueHeight, and Fit needs the angles, camera
 * distance and box sizes. Every later query goes through Turned (shift to the box's centre, then
 * swing and tilt), Flat (perspective) and the scale and shift from Fit. Faces decides visibility
 * for bar faces and walls, and Camera drives PaintOrder.
 */
#include "windows/charts/interval_bars.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace pelm {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSecondsPerDay = 86400.0;
// No more labelled ticks than this, whatever increment the axis asks for.
constexpr double kMaxTicks = 50.0;
// Bars fill this share of their category's width and of their row's depth.
constexpr double kBarShare = 0.7;
// The camera stands this many box sizes from the box's centre when seeing in perspective.
constexpr double kCameraDistance = 3.0;

double Radians(int degrees) { return degrees * kPi / 180.0; }

// Picks the smallest candidate step no smaller than a tenth of the range. Example: range 37 gives
// target 3.7, power 1, and 5 is the first of 1, 2, 5 to reach 3.7, so the step is 5. A range that
// is zero, negative, NaN or infinite gives 1. The 1e-9 slack lets a target that equals a
// candidate, give or take rounding, take that candidate.
double NiceStep(double range, bool dateTime) {
    if (!(range > 0.0) || !std::isfinite(range)) return 1.0;
    const double target = range / 10.0;
    // Date-time values are day fractions, so each step is listed in seconds and divided by 86400.
    // Example: a range of 0.01 day (864 s) has a target of 86.4 s, and 120 s is the first step to
    // reach it. Targets above two hours fall through to the decimal rounding below.
    if (dateTime) {
        static constexpr double kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200};
        for (double s : kSteps)
            if (s / kSecondsPerDay >= target * (1.0 - 1e-9)) return s / kSecondsPerDay;
    }
    const double power = std::pow(10.0, std::floor(std::log10(target)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= target * (1.0 - 1e-9)) return m * power;
    return 10.0 * power;
}

// Corners 0 and 2 are opposite corners of the rectangle that FaceCorners and the wall methods list
// in order around the edge. Their midpoint is therefore the face's centre.
Point3 Centre(const std::array<Point3, 4>& c) {
    return {(c[0].x + c[2].x) / 2.0, (c[0].y + c[2].y) / 2.0, (c[0].z + c[2].z) / 2.0};
}

}  // namespace

// Empty when max is not above min or either limit is not finite. A given increment is kept only if
// it is positive and gives at most kMaxTicks steps over the range. Example: min -3, max 12,
// increment 2 gives 7.5 steps, so step 2 is kept. The first tick is then ceil(-1.5) × 2 = -2, and
// the ticks run -2, 0, …, 12.
std::vector<double> AxisTicks(double min, double max, double increment, bool dateTime) {
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max)) return ticks;
    double step = increment;
    if (!(step > 0.0) || (max - min) / step > kMaxTicks) step = NiceStep(max - min, dateTime);
    const double first = std::ceil(min / step - 1e-9) * step;
    for (int k = 0;; ++k) {
        const double v = first + k * step;
        if (v > max + step * 1e-9) break;
        // A tick within a billionth of a step of zero is stored as exactly 0, so repeated
        // additions never leave a tiny residue or a negative zero to label.
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

IntervalBarsGeometry::IntervalBarsGeometry(const ChartModel& model, const FrameRect& frame) {
    width_ = std::max(1.0, frame.width);
    height_ = std::max(1.0, frame.height);
    // Depth percent is clamped to 0..1000 and taken of the smaller side, with at least 1. Example:
    // 15 % of min(400, 200) gives 30.
    depth_ = std::max(1.0, std::clamp(model.view3D.depthPercent, 0, 1000) / 100.0 * std::min(width_, height_));
    // The view's angles are subtracted from 360, so 360 means no turn and smaller values turn the
    // camera by their difference.
    const double yaw = Radians(360 - model.view3D.rotation);
    const double pitch = Radians(360 - model.view3D.elevation);
    cosYaw_ = std::cos(yaw);
    sinYaw_ = std::sin(yaw);
    cosPitch_ = std::cos(pitch);
    sinPitch_ = std::sin(pitch);
    perspective_ = model.view3D.perspective;
    // The box's corners lie at most about 0.87 of its largest side from its centre. At three
    // largest sides away, the camera stays in front of every corner, so camera_ + z in Flat stays
    // positive.
    camera_ = kCameraDistance * std::max({width_, height_, depth_});
    ScaleValues(model);
    PlaceBars(model);
    Fit(frame, model.view3D.zoomPercent);
}

// Once a finite value is seen, the range always holds zero, because bars grow from 0. With no
// finite value, both limits stay 0. Non-finite values are ignored. A fixed limit counts only when
// it is not automatic and its magnitude is below ChartAxis::WideLimit.
void IntervalBarsGeometry::ScaleValues(const ChartModel& model) {
    double lo = 0.0;
    double hi = 0.0;
    bool any = false;
    for (const ChartSeries& s : model.series)
        for (const ChartPoint& p : s.points) {
            if (!std::isfinite(p.y)) continue;
            lo = any ? std::min(lo, p.y) : std::min(0.0, p.y);
            hi = any ? std::max(hi, p.y) : std::max(0.0, p.y);
            any = true;
        }
    const ChartAxis& axis = model.left;
    const bool fixedMin = !axis.automaticMinimum && std::abs(axis.minimum) < ChartAxis::WideLimit;
    const bool fixedMax = !axis.automaticMaximum && std::abs(axis.maximum) < ChartAxis::WideLimit;
    min_ = fixedMin ? axis.minimum : lo;
    max_ = fixedMax ? axis.maximum : hi;
    // An empty or inverted range is widened upward by one minute for times, or by 1 otherwise, so
    // ValueHeight never divides by zero.
    if (!(max_ > min_)) max_ = min_ + (axis.dateTime ? 60.0 / kSecondsPerDay : 1.0);
    if (!fixedMax) {
        // An automatic top ends on a labelled tick.
        const double step = NiceStep(max_ - min_, axis.dateTime);
        // The top is rounded up to a multiple of the step counted from zero. Example: values 3 and
        // 37 give hi 37, step 5, max 40.
        max_ = std::ceil(max_ / step - 1e-9) * step;
    }
    ticks_ = AxisTicks(min_, max_, axis.increment, axis.dateTime);
}

// Only Bar series are placed. Their index among bar series, not among all series, is both the row
// and BarBox::series, and the first is the front row. Rows and categories are each at least 1. The
// category count is the longest series' point count.
void IntervalBarsGeometry::PlaceBars(const ChartModel& model) {
    std::vector<const ChartSeries*> bars;
    for (const ChartSeries& s : model.series)
        if (s.kind == ChartSeriesKind::Bar) bars.push_back(&s);
    rows_ = std::max<int>(1, static_cast<int>(bars.size()));
    categories_ = 1;
    for (const ChartSeries* s : bars) categories_ = std::max<int>(categories_, static_cast<int>(s->points.size()));
    for (std::size_t s = 0; s < bars.size(); ++s) {
        const double share = std::clamp(bars[s]->barWidthPercent, 1, 100) / 100.0;
        // Half a bar's width is its series' width percent (clamped 1..100) of a category's width.
        // Example: width 400, 4 categories, 70 % gives half-width 35.
        const double half = width_ / categories_ * share / 2.0;
        for (std::size_t k = 0; k < bars[s]->points.size(); ++k) {
            const ChartPoint& p = bars[s]->points[k];
            BarBox bar;
            bar.series = static_cast<int>(s);
            bar.point = static_cast<int>(k);
            bar.color = p.color;
            const double centre = CategoryCentre(p.x);
            // Bars stand on the zero line, clamped into the axis. A negative value puts the top
            // below the base, which is why low and high take the min and max of the two. A
            // non-finite y gives a bar of zero height.
            const double base = ValueHeight(0.0);
            const double top = ValueHeight(std::isfinite(p.y) ? p.y : 0.0);
            bar.low = {centre - half, std::min(base, top), RowFront(bar.series)};
            bar.high = {centre + half, std::max(base, top), RowBack(bar.series)};
            bars_.push_back(bar);
        }
    }
}

// Linear from min_ at 0 to max_ at height_. Example: min 0, max 40, height 200, value 10 gives 50.
// Values outside the axis stick to its ends.
double IntervalBarsGeometry::ValueHeight(double value) const {
    return (std::clamp(value, min_, max_) - min_) / (max_ - min_) * height_;
}

double IntervalBarsGeometry::RowFront(int series) const {
    const double row = depth_ / rows_;
    // Each row is depth_/rows_ deep and its bar takes the middle kBarShare of it. Example: depth
    // 100, 2 rows, series 1 runs from 57.5 to 92.5.
    return (series + (1.0 - kBarShare) / 2.0) * row;
}

double IntervalBarsGeometry::RowBack(int series) const {
    const double row = depth_ / rows_;
    return (series + (1.0 + kBarShare) / 2.0) * row;
}

// Category positions x are 1-based: x = 1 centres on the first category's slice. Example: width
// 400, 4 categories, x = 2 gives 150.
double IntervalBarsGeometry::CategoryCentre(double x) const { return (x - 0.5) * width_ / categories_; }

// Linear search over every placed bar.
const BarBox* IntervalBarsGeometry::Bar(int series, int point) const {
    for (const BarBox& b : bars_)
        if (b.series == series && b.point == point) return &b;
    return nullptr;
}

// The result is centred on the origin, with z growing away from the camera at (0, 0, -camera_).
Point3 IntervalBarsGeometry::Turned(const Point3& p) const {
    const double x = p.x - width_ / 2.0;
    const double y = p.y - height_ / 2.0;
    const double z = p.z - depth_ / 2.0;
    // Swing around the upright axis, then tilt around the horizontal one.
    const double x1 = x * cosYaw_ + z * sinYaw_;
    const double z1 = -x * sinYaw_ + z * cosYaw_;
    const double y2 = y * cosPitch_ + z1 * sinPitch_;
    const double z2 = -y * sinPitch_ + z1 * cosPitch_;
    return {x1, y2, z2};
}

Point2 IntervalBarsGeometry::Flat(const Point3& t) const {
    // Nearer points (negative z) are enlarged and farther ones shrunk. y is negated because screen
    // y grows downward.
    const double s = perspective_ ? camera_ / (camera_ + t.z) : 1.0;
    return {t.x * s, -t.y * s};
}

// Projects the box's eight corners and scales their bounding rectangle to the frame's tighter fit,
// then applies the zoom clamped to 1..1000 %. The shift centres that rectangle in the frame. An
// extent of zero is floored at 1e-9 to avoid dividing by zero.
void IntervalBarsGeometry::Fit(const FrameRect& frame, int zoomPercent) {
    double left = std::numeric_limits<double>::max();
    double right = std::numeric_limits<double>::lowest();
    double top = left;
    double bottom = right;
    for (double x : {0.0, width_})
        for (double y : {0.0, height_})
            for (double z : {0.0, depth_}) {
                const Point2 p = Flat(Turned({x, y, z}));
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
            }
    const double fit = std::min(frame.width / std::max(1e-9, right - left), frame.height / std::max(1e-9, bottom - top));
    scale_ = std::max(0.0, fit) * std::clamp(zoomPercent, 1, 1000) / 100.0;
    shift_ = {frame.left + frame.width / 2.0 - scale_ * (left + right) / 2.0,
              frame.top + frame.height / 2.0 - scale_ * (top + bottom) / 2.0};
}

Point2 IntervalBarsGeometry::Project(const Point3& p) const {
    const Point2 f = Flat(Turned(p));
    return {shift_.x + scale_ * f.x, shift_.y + scale_ * f.y};
}

bool IntervalBarsGeometry::Faces(const Point3& p, const Point3& normal) const {
    // The normal turns like a point but without the move to the box's centre.
    const Point3 origin = Turned({width_ / 2.0, height_ / 2.0, depth_ / 2.0});
    const Point3 tip = Turned({width_ / 2.0 + normal.x, height_ / 2.0 + normal.y, depth_ / 2.0 + normal.z});
    const Point3 n{tip.x - origin.x, tip.y - origin.y, tip.z - origin.z};
    // With a straight view every ray is parallel to z, so a side shows when its turned normal
    // points toward -z. The thresholds treat an edge-on side as hidden.
    if (!perspective_) return n.z < -1e-12;
    const Point3 at = Turned(p);
    // From the point to the camera at (0, 0, -camera).
    const Point3 view{-at.x, -at.y, -camera_ - at.z};
    return n.x * view.x + n.y * view.y + n.z * view.z > 1e-9;
}

namespace {

// One side of a bar: its outward normal and the colour factor it is painted with. Sides are
// darkest and the front and back keep the bar's colour.
struct FaceSpec {
    BarFace face;
    Point3 normal;
    double shade;
};

constexpr FaceSpec kFaces[] = {
    {BarFace::Front, {0, 0, -1}, 1.0}, {BarFace::Back, {0, 0, 1}, 1.0},
    {BarFace::Left, {-1, 0, 0}, 0.75}, {BarFace::Right, {1, 0, 0}, 0.75},
    {BarFace::Bottom, {0, -1, 0}, 0.85}, {BarFace::Top, {0, 1, 0}, 0.85},
};

std::array<Point3, 4> FaceCorners(const BarBox& b, BarFace face) {
    const Point3& l = b.low;
    const Point3& h = b.high;
    switch (face) {
        case BarFace::Front: return {{{l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, l.z}}};
        case BarFace::Back: return {{{l.x, l.y, h.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}}};
        case BarFace::Left: return {{{l.x, l.y, l.z}, {l.x, l.y, h.z}, {l.x, h.y, h.z}, {l.x, h.y, l.z}}};
        case BarFace::Right: return {{{h.x, l.y, l.z}, {h.x, l.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, l.z}}};
        case BarFace::Bottom: return {{{l.x, l.y, l.z}, {h.x, l.y, l.z}, {h.x, l.y, h.z}, {l.x, l.y, h.z}}};
        case BarFace::Top: return {{{l.x, h.y, l.z}, {h.x, h.y, l.z}, {h.x, h.y, h.z}, {l.x, h.y, h.z}}};
    }
    // Reached only for a value outside the enum.
    return {};
}

}  // namespace

Point2 IntervalBarsGeometry::FaceCentre(const BarBox& bar, BarFace face) const {
    return Project(Centre(FaceCorners(bar, face)));
}

// Each face is tested at its own centre, and visible faces keep the order of kFaces.
std::vector<DrawnFace> IntervalBarsGeometry::VisibleFaces(const BarBox& bar) const {
    std::vector<DrawnFace> faces;
    for (const FaceSpec& spec : kFaces) {
        const std::array<Point3, 4> corners = FaceCorners(bar, spec.face);
        if (!Faces(Centre(corners), spec.normal)) continue;
        DrawnFace& drawn = faces.emplace_back();
        drawn.face = spec.face;
        drawn.shade = spec.shade;
        for (std::size_t k = 0; k < 4; ++k) drawn.corners[k] = Project(corners[k]);
    }
    return faces;
}

// Example: with no rotation and no elevation, the camera sits at the box's centre in x and y and
// at depth_/2 - camera_ in z, in front of the front face.
Point3 IntervalBarsGeometry::Camera() const {
    // The camera stands at (0, 0, -distance) of the turned space; straight views put it
    // far enough away that only its direction counts.
    const double c = perspective_ ? camera_ : 1e7 * camera_;
    // Undo the tilt, then the swing.
    const double y = c * sinPitch_;
    const double z1 = -c * cosPitch_;
    const double x = -z1 * sinYaw_;
    const double z = z1 * cosYaw_;
    return {width_ / 2.0 + x, height_ / 2.0 + y, depth_ / 2.0 + z};
}

std::vector<std::size_t> IntervalBarsGeometry::PaintOrder() const {
    // Bars of different rows are parted by a plane of constant depth, bars of one row by
    // an upright plane across: whatever lies on the far side of such a plane from the
    // camera goes first. Sorting by the distance of the centres from the camera (as for
    // any scene) would put a short front bar behind a tall one of the next row.
    const Point3 camera = Camera();
    std::vector<std::size_t> order(bars_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    auto rowDistance = [&](std::size_t k) {
        return std::abs((bars_[k].low.z + bars_[k].high.z) / 2.0 - camera.z);
    };
    auto acrossDistance = [&](std::size_t k) {
        return std::abs((bars_[k].low.x + bars_[k].high.x) / 2.0 - camera.x);
    };
    // Descending distance, so the farthest bars are painted first. Bars of different series
    // compare by their rows' depth from the camera, and bars of one series by their distance
    // across. The stable sort keeps Bars() order among equal distances.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (bars_[a].series != bars_[b].series) return rowDistance(a) > rowDistance(b);
        return acrossDistance(a) > acrossDistance(b);
    });
    return order;
}

std::array<Point3, 4> IntervalBarsGeometry::BackWall() const {
    return {{{0, 0, depth_}, {width_, 0, depth_}, {width_, height_, depth_}, {0, height_, depth_}}};
}

std::array<Point3, 4> IntervalBarsGeometry::LeftWall() const {
    return {{{0, 0, 0}, {0, 0, depth_}, {0, height_, depth_}, {0, height_, 0}}};
}

std::array<Point3, 4> IntervalBarsGeometry::BottomWall() const {
    return {{{0, 0, 0}, {width_, 0, 0}, {width_, 0, depth_}, {0, 0, depth_}}};
}

// Each wall's normal is that of its inner side: the back wall's points to the front, the left
// wall's to the right and the floor's up. A wall shows when that side faces the camera.
bool IntervalBarsGeometry::BackWallShows() const { return Faces(Centre(BackWall()), {0, 0, -1}); }
bool IntervalBarsGeometry::LeftWallShows() const { return Faces(Centre(LeftWall()), {1, 0, 0}); }
bool IntervalBarsGeometry::BottomWallShows() const { return Faces(Centre(BottomWall()), {0, 1, 0}); }

}  // namespace pelm
