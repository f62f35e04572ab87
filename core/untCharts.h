#pragma once
// The four parameter catalogues (stroke, interval, training, split): what every table,
// value display, chart and export shows about a training, with the value of each
// parameter, its display format and the chart-axis settings kept in the settings file.
//
// The catalogues are program-wide tables used from the user-interface thread only. They
// are empty until the Build... routines fill them (the main window does so at start-up,
// tests whenever they need fresh ones).
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/untTypes.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

class IniFile;

// One catalogue entry.
struct ParameterType {
    std::int32_t Order = 0;       // position in lists, grids and menus; -1 hides it
    std::uint8_t AxisMode = 0;    // AxisModeNames index: 0 Auto, 1 Double, 2 Manual, 3 Range
    float Min = 0.0f;             // axis range; day fractions for time formats
    float Max = 0.0f;
    float Increment = 0.0f;       // tick step of a Manual axis
    std::uint8_t SeriesStyle = 0; // a stroke chart over this parameter: 0 lines, 1 points
    std::string Unit;
    std::string ShortName;
    std::string LongName;
    std::string Format;           // display format, see FormatParameterValue
};

constexpr std::uint8_t AxisModeAuto = 0;
constexpr std::uint8_t AxisModeDouble = 1;
constexpr std::uint8_t AxisModeManual = 2;
constexpr std::uint8_t AxisModeRange = 3;
constexpr std::uint8_t SeriesStyleLine = 0;
constexpr std::uint8_t SeriesStylePoints = 1;

constexpr int StrokeParameterCount = 42;
constexpr int IntervalParameterCount = 22;
constexpr int TrainingParameterCount = 7;
constexpr int SplitParameterCount = 21;

extern std::array<ParameterType, StrokeParameterCount> StrokeParameters;
extern std::array<ParameterType, IntervalParameterCount> IntervalParameters;
extern std::array<ParameterType, TrainingParameterCount> TrainingParameters;
extern std::array<ParameterType, SplitParameterCount> SplitParameters;

// Element p holds the catalogue index of the parameter whose Order is p. Lists walk them
// from 0 to the end. Rebuilding never shortens them.
extern std::vector<std::int32_t> StrokeParameterOrder;
extern std::vector<std::int32_t> IntervalParameterOrder;
extern std::vector<std::int32_t> TrainingParameterOrder;
extern std::vector<std::int32_t> SplitParameterOrder;

// How many recent strokes a live stroke chart shows; at least 5 after the stroke
// catalogue is built.
extern std::int32_t DataRange;

// ---- Building ----------------------------------------------------------------------

void NewParameter(std::int32_t order, std::uint8_t axisMode, float min, float max,
                  float increment, std::uint8_t seriesStyle, std::string_view unit,
                  std::string_view shortName, std::string_view longName,
                  std::string_view format, ParameterType& param);

// Each fills its whole catalogue from the built-in table, sets every increment to
// (Max - Min) / 10 and refreshes its order index.
void BuildStrokeParameters();
void BuildIntervalParameters();
void BuildTrainingParameters();
void BuildSplitParameters();
// All four, as the program builds them at its start.
void BuildAllParameters();

// The stroke, training and interval parameters a list offers, in display order, hidden ones left
// out; the catalogue is built first when it is not yet.
std::vector<int> VisibleStrokeParams();
std::vector<int> VisibleTrainingParams();
std::vector<int> VisibleIntervalParams();

// The stroke parameter that measures a workout limit kind (0 strokes: stroke number,
// 1 energy: energy sum, 2 distance, 3 time, 4 intervals: interval number); -1 for others.
int LimitParameter(int limitKind);

// For each entry p with 0 <= Order <= 65535: order lengthened to Order + 1 when shorter,
// and order[Order] = its index.
void RefreshParameterOrder(std::span<const ParameterType> catalogue,
                           std::vector<std::int32_t>& order);

// ---- Axis settings in the settings file --------------------------------------------

// Key "Parameter<i>" of section holds "mode min max increment", single blanks between.
// Items are read from the left; an empty item (a missing key, two blanks, no blank at
// all) ends the entry, and the maximum counts only with a blank after it. An item that
// is no number, a mode outside 0..3 or a number beyond the Single range is skipped and
// the entry keeps its value for it, so a hand-edited file never stops the program.
void ReadAxisSettings(const IniFile& ini, std::string_view section,
                      std::span<ParameterType> catalogue);
// Writes every entry, each number in its shortest form that reads back to the same
// Single, with the locale's decimal separator (in memory; the caller saves).
void WriteAxisSettings(IniFile& ini, std::string_view section,
                       std::span<const ParameterType> catalogue);
// The same on the settings file: read from GetIniFileName(0) (nothing when there is
// none); written to GetIniFileName(1) only when it is writable, then saved. False when
// the file could not be read or written.
bool ReadAxisSettings(std::string_view section, std::span<ParameterType> catalogue);
bool WriteAxisSettings(std::string_view section, std::span<const ParameterType> catalogue);

// ---- Display formats ---------------------------------------------------------------

// First character "T": a time (value in days) shown with the rest as a time pattern;
// "F": a ratio "1:" + the inverse shown with the rest as a numeric pattern.
bool IsTimeFormat(std::string_view format);
bool IsRatioFormat(std::string_view format);

// True when FormatParameterValue shows values with this format as it stands; formats
// from settings and layout files outside the accepted forms get a fallback display.
// Accepted: an empty format; "T" followed by a time pattern of h hh n nn s ss (m mm for
// minutes right after hours), ":", blanks, and the fractions ".0" ".00" ".000"; "F" or
// nothing followed by a numeric pattern: text (with "%%") around exactly one
// "%[-][width][.precision]f" (or n, e, g; width and precision up to 99).
bool IsValidParameterFormat(std::string_view format);

// Time: the hour and its separator are dropped when the hour is 0 ("hh:" then "h:");
// tenths, hundredths and thousandths are cut, not rounded (83.456 s with "nn:ss.0" gives
// "01:23.4"); hours count on past 24 instead of wrapping; a negative value shows its
// magnitude; NaN and infinities give "n/a". Ratio: "n/a" for 0 or a value that is not
// finite. Any other format is a numeric pattern. A format that IsValidParameterFormat
// refuses never reaches a formatter: time formats then show "h:nn:ss", numeric ones
// the shortest general form of the value. Never throws.
std::string FormatParameterValue(std::string_view format, float value);

// A time format applied by reading its pattern at every value: the general rules, which
// the steps ParameterFormatter reads once must match.
std::string FormatTimeByRules(std::string_view format, float value);

// One step of a time pattern read ahead: a number (arg: 1 for two digits at least), the
// time separator, the decimal separator and arg digits of the milliseconds, or the
// character arg.
struct TimeStep {
    enum Kind : char { Hours, Minutes, Seconds, Separator, Fraction, Literal };
    Kind kind;
    char arg;
};

// FormatParameterValue with the format read once, for showing many values: appends
// exactly the text FormatParameterValue gives.
class ParameterFormatter {
public:
    explicit ParameterFormatter(std::string_view format);
    void AppendTo(std::string& out, float value) const;

private:
    enum class Kind { Empty, Time, Ratio, Number };
    void AppendNumber(std::string& out, double value) const;
    void AppendTime(std::string& out, float value) const;

    Kind kind_ = Kind::Empty;
    std::string pattern_;            // without the kind letter; a time pattern already checked
    std::string_view fraction_;      // time: ".0", ".00", ".000" or none
    // A time pattern read once, for times of an hour or more and for those below.
    std::vector<TimeStep> timeSteps_;
    std::vector<TimeStep> zeroHourSteps_;
    bool validNumber_ = false;
    bool fixed_ = false;             // a plain fixed-point pattern: the fast formatter
    FixedPointFormat fixedFormat_;
};

// Typed axis limits: hours[:minutes[:seconds]] with the locale's time separator; text
// from the first "." on is ignored. Anything else, hours of 24 or more, minutes or
// seconds of 60 or more give 0. Never throws.
TDateTime ParseTimeValue(std::string_view text);
// ParseTimeValue for a time format, else the text as a number (ConvertError when it is
// none or beyond the Single range).
float ParseParameterValue(std::string_view format, std::string_view text);

// ---- Stroke parameters (index 0..41) -----------------------------------------------
// Text accessors give "" for an index out of range, value functions 0.

std::string GetStrokeParamUnit(int param);
std::string GetStrokeParamName(int param);
std::string GetStrokeParamLongName(int param);
std::string GetStrokeParamFormat(int param);
std::uint8_t GetStrokeParamStyle(int param);  // 1 (points) out of range
float GetStrokeParamValue(const TVtgStrokeData& stroke, int param, const TVtgIni& settings);
// Every parameter's value of a stroke at once, each the same as GetStrokeParamValue
// gives: for exports that show them all, row by row.
void GetStrokeParamValues(const TVtgStrokeData& stroke, const TVtgIni& settings,
                          std::span<float, StrokeParameterCount> values);
std::string FormatStrokeParam(const TVtgStrokeData& stroke, int param, const TVtgIni& settings);
std::string GetStrokeParamCaption(int param);      // "short (unit)", or short
std::string GetStrokeParamLongCaption(int param);  // "long (unit)", or long

// ---- Interval parameters (0..21) ---------------------------------------------------

std::string GetIntervalParamUnit(int param);
std::string GetIntervalParamName(int param);
std::string GetIntervalParamLongName(int param);
std::string GetIntervalParamFormat(int param);
float GetIntervalParamValue(const TVtgInterval& interval, int param);
std::string FormatIntervalParam(const TVtgInterval& interval, int param);
std::string GetIntervalParamCaption(int param);  // "short (unit)", or long

// ---- Training parameters (0..6) ----------------------------------------------------

std::string GetTrainingParamUnit(int param);
std::string GetTrainingParamName(int param);
std::string GetTrainingParamLongName(int param);
std::string GetTrainingParamFormat(int param);
float GetTrainingParamValue(const TTraining& training, int param);
std::string FormatTrainingParam(const TTraining& training, int param);
std::string FormatTrainingParamWithUnit(const TTraining& training, int param);  // trimmed
std::string GetTrainingParamCaption(int param);      // "short (unit)", or long
std::string GetTrainingParamLongCaption(int param);  // "long (unit)", or long

// ---- Split parameters (0..20) ------------------------------------------------------
// A split runs from a boundary inside stroke startIndex to one inside stroke endIndex of
// the training's stroke array (element 0 the session average). startFraction is the
// share of the start stroke's increment inside the split, endFraction the share of the
// end stroke's increment beyond it. Indexes outside the array give 0.

std::string GetSplitParamUnit(int param);
std::string GetSplitParamName(int param);
std::string GetSplitParamLongName(int param);
std::string GetSplitParamFormat(int param);
float GetSplitParamValue(std::span<const TVtgStrokeData> strokes, int param, int startIndex,
                         float startFraction, int endIndex, float endFraction);
std::string FormatSplitParam(std::span<const TVtgStrokeData> strokes, int param, int startIndex,
                             float startFraction, int endIndex, float endFraction);
std::string GetSplitParamCaption(int param);  // "short (unit)", or short

// ---- Split tables ------------------------------------------------------------------
// The choice lists of the split tables (training window and results dialog) and the
// fixed split sizes their first entries stand for. "Custom ..." takes a size the user
// typed, "Factor ..." divides the training into that many equal parts.

inline constexpr std::array<std::string_view, 8> SplitStrokeChoices = {
    "5 strokes", "10 strokes", "20 strokes", "25 strokes", "50 strokes", "100 strokes",
    "Custom ...", "Factor ..."};
inline constexpr std::array<float, 6> SplitStrokeSizes = {5, 10, 20, 25, 50, 100};
inline constexpr std::array<std::string_view, 7> SplitDistanceChoices = {
    "50 meter", "100 meter", "250 meter", "500 meter", "1000 meter", "Custom ...", "Factor ..."};
inline constexpr std::array<float, 5> SplitDistanceSizes = {50, 100, 250, 500, 1000};
inline constexpr std::array<std::string_view, 8> SplitTimeChoices = {
    "0:30 m:s", "1:00 m:s", "2:00 m:s", "2:30 m:s", "4:00 m:s", "5:00 m:s", "Custom ...", "Factor ..."};
inline constexpr std::array<float, 6> SplitTimeSizes = {30, 60, 120, 150, 240, 300};

// More split rows than this are never built: a huge factor or a tiny custom size would
// otherwise ask for billions of rows, most of them past the last stroke anyway.
constexpr int MaxSplitRows = 100000;

// ---- Chart builders ----------------------------------------------------------------
// The windows clear their chart and call these once per training they show; the
// builders add series and points and set axes (core/chartmodel.h). Axis modes: Auto
// leaves the limits to the display, Double starts from the catalogue range and lifts the
// top when the data pass it, Manual takes the catalogue's limits and increment, Range
// moves a window of the catalogue's size up (never down) in half-range steps so the
// recent strokes lie inside it. Setting limits always widens the axis first
// (ChartAxis::Widen). Parameters outside their catalogue leave an axis as it is.

struct ChartAxis;
struct ChartModel;

// Strokes from index 2 on decide Double; Range only counts when allowRange (else it is
// Double). useCatalogue: Double and Range start from the catalogue range, else from the
// axis' current limits (to widen an axis across several trainings).
void ScaleStrokeAxis(ChartAxis& axis, const TTraining& training, int param, bool useCatalogue,
                     bool allowRange);

// Where a Double axis' scan over the strokes stands: the top so far, the strokes above it
// in a row, the next stroke index to look at. Kept between calls, a scan of a growing
// training goes on from where it stopped instead of starting over.
struct StrokeAxisLift {
    double hi = 0.0;
    int counter = 0;
    int next = 2;
    void Continue(const TTraining& training, int param, double range);
};
// ScaleStrokeAxis carrying a Double scan on in lift (a fresh lift scans from stroke 2).
// The training's strokes before lift.next and the axis' starting limits must be those
// the scan has seen.
void ScaleStrokeAxis(ChartAxis& axis, const TTraining& training, int param, bool useCatalogue,
                     bool allowRange, StrokeAxisLift& lift);

struct StrokeChartOptions {
    int xParam = 0;           // stroke catalogue indexes; -1: none for the vertical ones
    int leftParam = 1;
    int rightParam = -1;
    bool showLeft = true;
    bool leftAverage = false; // an 11-stroke centred moving average beside the values
    bool leftMarks = false;
    bool showRight = false;
    bool rightAverage = false;
    bool rightMarks = false;
    bool inverseRight = false;  // the right series in the inverse colour and the training's pen width
    bool useCatalogue = true;
    bool live = false;        // only the newest DataRange strokes; Range axes allowed
    bool showCurrent = false; // a vertical line at the training's current stroke
};

// One training's stroke series: a left series (and its average), a right series (and its
// average), the current-stroke marker, in that order, each only when asked. The x
// parameter's series style picks lines or points; points series have no averages and
// no marker. Only points with x > 0 and y > 0 are added, from stroke 2 on, and none of
// the strokes a live record was grown by that are not rowed yet (numbered, all else zero,
// at its end). Mark texts are made only for series that show marks.
void BuildStrokeChart(ChartModel& chart, const TTraining& training, const StrokeChartOptions& options);

// What of a training its stroke chart is drawn from, besides the strokes before the last
// one: the count of strokes up to the last rowed one, that stroke, the settings and the
// pen.
struct StrokeChartSource {
    std::size_t strokes = 0;
    TVtgStrokeData last{};
    TVtgIni settings{};
    TColor color = 0;
    std::uint8_t penStyle = 0;
    std::int32_t penWidth = 0;

    static StrokeChartSource Of(const TTraining& training);
    // The records compared byte for byte.
    bool operator==(const StrokeChartSource& other) const;
    // training still holds these strokes, its last one unchanged, perhaps with more after
    // it, and the rest as it was.
    bool GrownInto(const TTraining& training) const;
};

// One training's stroke chart kept up to date while strokes arrive (the live row window).
// Build adds the series as BuildStrokeChart does; Update then gives exactly the chart a
// fresh BuildStrokeChart would give for the training as it is now (on axes as they were
// before Build), touching only the points the new strokes change: the newest points, the
// moving average's last five, the strokes leaving a live window, the axes and the marker.
// When more than appended strokes changed (fewer strokes, another colour or pen, other
// settings or catalogue entries, a changed last stroke, series added after this
// training's), Update removes this training's series and builds them again.
// One thing a fresh build cannot know: on a live chart a Range axis that has moved up
// never comes back down during the session (until the training holds fewer strokes, a new
// session): a window that follows a dipping average down would cut off the strokes still
// rowed above it.
class StrokeChartUpdater {
public:
    explicit StrokeChartUpdater(const StrokeChartOptions& options) : options_(options) {}

    void Build(ChartModel& chart, const TTraining& training);
    // True when the series were extended, false when they were built again.
    bool Update(ChartModel& chart, const TTraining& training);

private:
    struct AxisLimits {
        bool automaticMinimum = true;
        bool automaticMaximum = true;
        double minimum = 0.0;
        double maximum = 0.0;
        double increment = 0.0;
    };
    struct Side {
        int valueSeries = -1;     // index in the chart, -1 when not shown
        int averageSeries = -1;
        StrokeAxisLift lift;
        AxisLimits before;        // the axis' limits before Build scaled it
        double floor = -std::numeric_limits<double>::infinity();  // lowest live Range minimum left
    };
    void KeepRangeFromFalling(Side& side, ChartAxis& axis, int param) const;

    bool CanExtend(const ChartModel& chart, const TTraining& training) const;
    void Remember(const TTraining& training);
    static void RestoreLimits(ChartAxis& axis, const AxisLimits& limits);
    void Rebuild(ChartModel& chart, const TTraining& training);

    StrokeChartOptions options_;
    std::size_t firstSeries_ = 0; // this training's series are the chart's from here to the end
    Side left_;
    Side right_;
    bool marker_ = false;
    int rangeFirst_ = 2;
    int rangeLast_ = 0;
    StrokeChartSource source_;
    std::int32_t dataRange_ = 0;
    std::vector<ParameterType> entries_;  // x, left and right catalogue entries as built
    bool built_ = false;
};

// Double doubles the range above the top (top += 2 * (top - bottom)) for each interval
// that passes it.
void ScaleIntervalAxis(ChartAxis& axis, const TTraining& training, int param);
// One bar series of intervals 1..lastIndex+1 in the training's colour; an interval the
// training lacks shows a zero bar. Bars 70 % wide behind each other on a 3D chart, else
// 90 % side by side.
void BuildIntervalChart(ChartModel& chart, const TTraining& training, int param, int lastIndex, bool marks);
// One bar of interval `index` at x = ++counter on the chart's last series; newSeries
// starts a new bar series (and scales the left axis) with counter 0.
void AddIntervalBar(ChartModel& chart, const TTraining& training, int& counter, int param, int index,
                    bool marks, bool newSeries);

// first: the axis starts from the catalogue range; later trainings lift a Double top.
void ScaleTrainingAxis(ChartAxis& axis, const TTraining& training, int param, bool first);
// The training's point at x = index (or its recording date when byDate) on series 0 (left
// parameter, the training's colour) and series 1 (right parameter, black; series 0 when
// the left one is off). The window creates those series; a missing one gets nothing.
void AddTrainingPoints(ChartModel& chart, const TTraining& training, std::string_view label, int index,
                       int leftParam, int rightParam, bool showLeft, bool showRight, bool byDate);

// An active training's force curve by its display mode (current stroke, session average,
// interval average), and with showAll every stroke's curve before it in the inverse
// colour. scaleLength stretches each curve to targetLength cm, scaleForce scales its
// peak to targetForce N.
void AddForceCurveSeries(ChartModel& chart, const TTraining& training, bool scaleForce, int targetForce,
                         bool scaleLength, int targetLength, bool showAll);
// The same curves as showAll adds, every stroke's curve 1..Last in the inverse colour,
// as one Polylines series (nothing for an inactive training or one without strokes): a
// long session has thousands of strokes.
void AddAllForceCurves(ChartModel& chart, const TTraining& training, bool scaleForce, int targetForce,
                       bool scaleLength, int targetLength);

struct TextGrid;

// Fills rows 1.. of a split table: splitType 0 by strokes, 1 by distance (the summary
// distance), 2 by time (the summary time); the choice of that type picks a fixed size, or
// custom, or the total divided by factor. Only whole splits get a row; row r shows r
// ("%4.0f") and the visible split parameters in columns 1.. (columns beyond the grid's
// are left out). The column count, widths and header row stay as the caller set them.
// The rows are made when asked, from a copy of the strokes taken here (up to
// MaxSplitRows of them would otherwise be formatted at once).
// False, with the grid left alone, when not even one split fits: the table is hidden.
bool FillSplitGrid(const TTraining& training, TextGrid& grid, int splitType, int strokeChoice,
                   int distanceChoice, int timeChoice, std::int32_t custom, std::int32_t factor);

}  // namespace pelm
