/*
 * Builds four parameter catalogues (stroke, interval, training and split) from the built-in tables
 * below into the global arrays, and records for each one a vector that maps a display position to
 * a catalogue index. It reads and writes each entry's axis mode, range and increment through an
 * ini file, and computes each parameter's value from a stroke record, an interval, a training, or
 * a run of strokes with fractional boundaries. Name, unit, format and value lookups read the
 * global arrays, so the matching Build function must run first. Only the Visible functions build
 * on demand, and only while their order vector is still empty. An out-of-range parameter index
 * yields an empty string, 0 or the points style.
 */
#include "core/untCharts.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCompute.h"
#include "platform/floatconv.h"
#include "platform/format.h"
#include "platform/inifile.h"

namespace pelm {

// Default-constructed until BuildCatalogue fills them, so names, units and formats read as empty
// before the first build.
std::array<ParameterType, StrokeParameterCount> StrokeParameters;
std::array<ParameterType, IntervalParameterCount> IntervalParameters;
std::array<ParameterType, TrainingParameterCount> TrainingParameters;
std::array<ParameterType, SplitParameterCount> SplitParameters;

// Index is a display position and value is a catalogue index; positions that no entry claims hold
// 0, so readers must check the entry's Order, as VisibleParams does.
std::vector<std::int32_t> StrokeParameterOrder;
std::vector<std::int32_t> IntervalParameterOrder;
std::vector<std::int32_t> TrainingParameterOrder;
std::vector<std::int32_t> SplitParameterOrder;

// BuildStrokeParameters raises this to at least 5 and never lowers it.
std::int32_t DataRange = 65535;

namespace {

// Time values are stored as fractions of a day; the entries whose format starts with T are the
// ones passed through Days.
constexpr double kSecondsPerDay = 86400.0;
// Upper bound on a display position accepted by RefreshParameterOrder.
constexpr std::int32_t kMaxOrder = 65535;
constexpr double kMilesPerHourPerMps = 2.2369362920544022906;  // 1 / 0.44704
constexpr double kKmPerHourPerMps = 3.6;

// The value functions evaluate each expression in double and round it once to the
// Single they give: the program they follow evaluated in higher precision, and a Single
// rounding at every step shows as a different last digit (1.25 s x (0.54 + 1) is 1.93 s,
// not 1.92 s).
float Days(double seconds) { return RoundToSingle(seconds / kSecondsPerDay); }

// ---- Built-in tables ------------------------------------------------------------

struct Row {
    // Display position; a negative value hides the entry because RefreshParameterOrder skips it.
    std::int32_t order;
    std::uint8_t axis;
    // Axis range; the increment is not in the row but is derived by BuildCatalogue as a tenth of
    // max minus min.
    float min;
    float max;
    std::uint8_t style;
    // Unit text; when it is empty, Caption shows the bare name without parentheses.
    const char* unit;
    const char* shortName;
    const char* longName;
    const char* format;
};

// One-letter aliases that keep the table rows on one line; A, M and R are axis modes, L and P are
// series styles.
constexpr std::uint8_t A = AxisModeAuto;
constexpr std::uint8_t M = AxisModeManual;
constexpr std::uint8_t R = AxisModeRange;
constexpr std::uint8_t L = SeriesStyleLine;
constexpr std::uint8_t P = SeriesStylePoints;

// Hours and minutes as a fraction of a day, matching Days: Clock(0, 10) is 600 / 86400, about
// 0.006944, and Clock(1, 40) is 6000 / 86400, about 0.0694.
constexpr float Clock(int hours, int minutes) {
    return static_cast<float>((hours * 3600 + minutes * 60) / kSecondsPerDay);
}

// Each order is that entry's display position; "Target" is hidden.
constexpr Row kStrokeRows[StrokeParameterCount] = {
    {0, A, 0, 100, L, "", "Stroke", "Stroke number", "%4.0f"},
    {12, R, 0, 100, P, "W", "Power", "Power per stroke", "%4.0f"},
    {35, R, 0, 50, P, "W", "Avg. power", "Average power per stroke", "%4.0f"},
    {13, R, 0, 20, P, "/min", "Stroke rate", "Stroke rate", "%2.1f"},
    {-1, R, 0, 100, P, "W", "Target", "Target", "%4.0f"},
    {4, A, 0, Clock(0, 10), L, "m:s", "Time", "Time", "Th:nn:ss"},
    {23, R, 100, 150, P, "cm", "Stroke length", "Stroke length", "%3.0f"},
    {8, A, 0, 500, L, "m", "Distance", "Distance", "%4.0f"},
    {14, R, 250, 500, P, "cm", "Distance / stroke", "Distance per stroke", "%4.0f"},
    {15, R, Clock(0, 2), Clock(0, 4), P, "m:s", "Est. 500m time", "Estimated 500m time", "Tnn:ss.0"},
    {19, R, 250, 500, P, "J", "Energy / stroke", "Energy per stroke", "%4.0f"},
    {20, A, 0, 10, L, "kJ", "Energy sum", "Energy sum", "%4.0f"},
    {21, R, 50, 100, P, "/min", "Pulse", "Pulse", "%3.0f"},
    {22, R, 0, 100, P, "J/beat", "Work / pulse", "Work per pulse", "%3.2f"},
    {24, R, 250, 500, P, "N", "Peak force", "Peak force", "%3.0f"},
    {25, R, 0, 50, P, "cm", "Peak force pos.", "Peak force position", "%3.0f"},
    {26, M, 0, 100, P, "%", "Rel. peak force pos.", "Peak force position relative to stroke length", "%3.1f"},
    {27, R, 0, 0.5f, P, "s", "Drive time", "Drive time", "%2.2f"},
    {28, R, 0, 0.5f, P, "s", "Recover time", "Recover time", "%2.2f"},
    {29, R, 1, 2, P, "s", "Stroke time", "Stroke time", "%2.2f"},
    {30, R, 0.5f, 1, P, "", "DR ratio", "Drive : Recover ratio", "%1.2f"},
    {16, R, 2, 4, P, "m/s", "Speed mps", "Boat speed in m per s", "%1.2f"},
    {31, R, 0.5f, 1, P, "", "K", "K value", "%1.2f"},
    {32, A, 0, 10, L, "", "Interval number", "Interval number", "%2.0f"},
    {33, A, 0, 10, P, "", "Interval countdown", "Interval countdown", "%3.0f"},
    {34, R, 0, 50, P, "W", "Interval power", "Interval power", "%4.0f"},
    {5, A, 0, Clock(0, 10), L, "m:s", "Time elapsed", "Time elapsed", "Th:nn:ss"},
    {6, A, 0, Clock(0, 10), L, "m:s", "Time remaining", "Time remaining", "Th:nn:ss"},
    {7, A, 0, Clock(0, 10), P, "m:s", "Time projected", "Time projected", "Th:nn:ss"},
    {9, A, 0, 500, L, "m", "Distance elapsed", "Distance elapsed", "%4.0f"},
    {10, A, 0, 500, L, "m", "Distance remaining", "Distance remaining", "%4.0f"},
    {11, A, 0, 500, P, "m", "Distance projected", "Distance projected", "%4.0f"},
    {1, A, 0, 100, L, "", "Strokes elapsed", "Strokes elapsed", "%4.0f"},
    {2, A, 0, 100, L, "", "Strokes remaining", "Strokes remaining", "%4.0f"},
    {3, A, 0, 100, P, "", "Strokes projected", "Strokes projected", "%4.0f"},
    {17, R, 5, 10, P, "km/h", "Speed KmpHr", "Boat speed in Km per Hr", "%3.1f"},
    {18, R, 5, 10, P, "M/h", "Speed MpHr", "Boat speed in M per Hr", "%3.1f"},
    {37, R, Clock(0, 2), Clock(0, 4), P, "m:s", "Avg. 500m time", "Average 500m time", "Tnn:ss.0"},
    {38, R, 2, 4, P, "m/s", "Avg. speed mps", "Average boat speed in m per s", "%1.2f"},
    {39, R, 5, 10, P, "km/h", "Avg. speed KmpHr", "Average boat speed in Km per Hr", "%3.1f"},
    {40, R, 5, 10, P, "M/h", "Avg. speed MpHr", "Average boat speed in M per Hr", "%3.1f"},
    {36, R, 0, 10, P, "/min", "Avg. stroke rate", "Average stroke rate", "%2.1f"},
};

// Each order equals its index, so every interval entry is visible in table order.
constexpr Row kIntervalRows[IntervalParameterCount] = {
    {0, A, 0, 10, L, "", "Number", "Interval number", "%3.0f"},
    {1, A, 0, 250, P, "W", "Power", "Average power", "%3.1f"},
    {2, A, 0, 50, P, "/min", "Stroke rate", "Average strokerate", "%2.1f"},
    {3, A, 0, Clock(1, 40), P, "m:s", "Time", "Total time", "Th:nn:ss.0"},
    {4, A, 0, 2000, P, "m", "Distance", "Total distance", "%5.0f"},
    {5, A, 0, 100, P, "/min", "Pulse", "Average pulse", "%3.0f"},
    {6, A, 0, 5, P, "m/s", "Speed", "Average boat speed", "%1.2f"},
    {7, A, 0, 100, P, "", "Strokes", "Number of strokes", "%3.0f"},
    {8, R, 100, 125, P, "cm", "Stroke length", "Stroke length", "%3.0f"},
    {9, R, Clock(0, 2), Clock(0, 4), P, "m:s", "Est. 500m time", "Estimated 500m time", "Tnn:ss.0"},
    {10, R, 250, 500, P, "J", "Energy / stroke", "Energy per stroke", "%4.0f"},
    {11, A, 0, 10, P, "kJ", "Energy sum", "Energy sum", "%4.0f"},
    {12, R, 0, 100, P, "J/beat", "Work / pulse", "Work per pulse", "%3.2f"},
    {13, R, 250, 500, P, "cm", "Distance / stroke", "Distance per stroke", "%4.0f"},
    {14, R, 250, 500, P, "N", "Peak force", "Peak force", "%3.0f"},
    {15, R, 0, 50, P, "cm", "Peak force pos.", "Peak force position", "%3.0f"},
    {16, M, 0, 100, P, "%", "Rel. peak force pos.", "Peak force position relative to stroke length", "%3.1f"},
    {17, R, 0, 0.5f, P, "s", "Drive time", "Drive time", "%2.2f"},
    {18, R, 0, 0.5f, P, "s", "Recover time", "Recover time", "%2.2f"},
    {19, R, 1, 2, P, "s", "Stroke time", "Stroke time", "%2.2f"},
    {20, R, 0.5f, 1, P, "", "DR ratio", "Drive : Recover ratio", "%1.2f"},
    {21, R, 0.5f, 1, P, "", "K", "K value", "%1.2f"},
};

// Entries 3 and 4 trade places in lists: strokes before average power.
constexpr Row kTrainingRows[TrainingParameterCount] = {
    {0, A, 0, 2000, P, "m", "Distance", "Total distance", "%5.0f"},
    {1, A, 0, Clock(0, 10), P, "m:s", "Time", "Total time", "Th:nn:ss.0"},
    {2, A, 0, 10, P, "kJ", "Energy", "Total energy", "%5.0f"},
    {4, A, 0, 250, P, "W", "Avg. power", "Average power", "%3.1f"},
    {3, A, 0, 100, P, "", "Strokes", "Number of strokes", "%4.0f"},
    {5, R, Clock(0, 2), Clock(0, 4), P, "m:s", "Avg. 500m time", "Average 500m time", "Tnn:ss.0"},
    {6, A, 0, 50, P, "/min", "Avg. Stroke rate", "Average strokerate", "%2.1f"},
};

// Orders equal indexes here too; GetSplitParamValue's switch cases follow these indexes.
constexpr Row kSplitRows[SplitParameterCount] = {
    {0, A, 0, 100, P, "", "Strokes cum.", "Strokes cumulative", "%4.0f"},
    {1, A, 0, 100, P, "", "Stroke split", "Strokes in split", "%4.0f"},
    {2, A, 0, 500, P, "m", "Distance cum.", "Distance cumulative", "%4.1f"},
    {3, A, 0, 500, P, "m", "Distance split", "Distance in split", "%4.1f"},
    {4, A, 0, Clock(0, 10), P, "m:s", "Time cum.", "Time cumulative", "Tnn:ss.0"},
    {5, A, 0, Clock(0, 10), P, "m:s", "Time split", "Time in split", "Tnn:ss.0"},
    {6, R, 0, 100, P, "W", "Power", "Average power per stroke", "%4.1f"},
    {7, R, 0, 10, P, "/min", "Stroke rate", "Average stroke rate", "%2.1f"},
    {8, R, 100, 125, P, "cm", "Stroke length", "Average stroke length", "%3.0f"},
    {9, R, 250, 500, P, "cm", "Distance / stroke", "Average distance per stroke", "%4.0f"},
    {10, R, Clock(0, 2), Clock(0, 4), P, "m:s", "500m time", "500m time", "Tnn:ss.0"},
    {11, R, 2, 4, P, "m/s", "Speed mps", "Boat speed in m per s", "%1.2f"},
    {12, R, 250, 500, P, "J", "Energy / stroke", "Average energy per stroke", "%4.0f"},
    {13, A, 0, 10, P, "kJ", "Energy sum cum.", "Energy sum cumulative", "%4.1f"},
    {14, A, 0, 10, P, "kJ", "Energy sum split", "Energy sum in split", "%4.1f"},
    {15, R, 50, 100, P, "/min", "Pulse", "Average pulse", "%3.0f"},
    {16, R, 0, 100, P, "J/beat", "Work / pulse", "Average work per pulse", "%3.2f"},
    {17, R, 0, 0.5f, P, "s", "Drive time", "Average drive time", "%2.2f"},
    {18, R, 0, 0.5f, P, "s", "Recover time", "Average recover time", "%2.2f"},
    {19, R, 1, 2, P, "s", "Stroke time", "Average stroke time", "%2.2f"},
    {20, R, 0.5f, 1, P, "", "DR ratio", "Average drive : Recover ratio", "%1.2f"},
};

// Each catalogue entry i comes from row i, so table position, catalogue index and value-switch
// case all agree.
template <std::size_t N>
void BuildCatalogue(const Row (&rows)[N], std::array<ParameterType, N>& catalogue,
                    std::vector<std::int32_t>& order) {
    for (std::size_t i = 0; i < N; ++i) {
        const Row& r = rows[i];
        // Passes increment 0, which the next line replaces.
        NewParameter(r.order, r.axis, r.min, r.max, 0.0f, r.style, r.unit, r.shortName,
                     r.longName, r.format, catalogue[i]);
        // A tenth of the range, computed in double and rounded once: stroke rate 0..20 gives 2,
        // peak force 250..500 gives 25.
        catalogue[i].Increment = RoundToSingle((static_cast<double>(r.max) - r.min) / 10.0);
    }
    RefreshParameterOrder(catalogue, order);
}

// ---- Accessor helpers -------------------------------------------------------------

template <std::size_t N>
const ParameterType* Entry(const std::array<ParameterType, N>& catalogue, int param) {
    // Rejects negative indexes and any index at or beyond the catalogue size; the callers turn the
    // null into an empty string or a default.
    if (param < 0 || static_cast<std::size_t>(param) >= N) return nullptr;
    return &catalogue[static_cast<std::size_t>(param)];
}

// Reads one string member chosen by member pointer, so the twelve name, unit and format getters
// share one bounds check.
template <std::size_t N>
std::string Field(const std::array<ParameterType, N>& catalogue, int param,
                  std::string ParameterType::*field) {
    const ParameterType* p = Entry(catalogue, param);
    return p ? p->*field : std::string();
}

// "name (unit)", or the fallback name when there is no unit.
std::string Caption(const ParameterType* p, const std::string& name, const std::string& fallback) {
    // With unit "W", "Power" becomes "Power (W)"; with no unit the fallback is returned unchanged,
    // which lets the interval and training captions fall back to the long name.
    if (!p) return {};
    return p->Unit.empty() ? fallback : name + " (" + p->Unit + ")";
}

// Every byte up to the space character counts as blank, control characters included; the cast to
// unsigned char keeps bytes of 0x80 and above as text.
std::string Trim(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return std::string(s);
}

// ---- Axis settings ----------------------------------------------------------------

std::string ParameterKey(std::size_t index) { return "Parameter" + std::to_string(index); }

// Removes the next item (the text before the first blank, and that blank) from rest;
// false when the item is empty.
bool NextItem(std::string& rest, std::string& item) {
    // An item must be followed by a blank, so the last item of a line is never taken here; the
    // caller reads it from what remains. A second blank in a row yields an empty item, and reading
    // then stops.
    const std::size_t blank = rest.find(' ');
    if (blank == std::string::npos) return false;
    item = Trim(std::string_view(rest).substr(0, blank));
    if (item.empty()) return false;
    rest.erase(0, blank + 1);
    return true;
}

// Rejects text that does not parse, non-finite values and magnitudes reaching kSingleOverflow, so
// the Single conversion cannot overflow; the value is then rounded once.
bool ToSingle(const std::string& text, const FormatSettings& settings, float& value) {
    double d = 0.0;
    if (!TryStrToFloat(text, d, settings) || !std::isfinite(d) || std::fabs(d) >= kSingleOverflow)
        return false;
    value = RoundToSingle(d);
    return true;
}

// An item that is no number, or a mode without a name, is skipped and the entry keeps its
// built value: a damaged settings file must not stop the start.
void ReadAxisEntry(std::string text, const FormatSettings& settings, ParameterType& param) {
    // Both '.' and ',' become the locale's separator, so "0.5" and "0,5" parse alike whichever
    // separator the file was written with.
    const std::string& separator = settings.DecimalSeparator;
    std::string normalised;
    for (char c : text) {
        if (c == '.' || c == ',')
            normalised += separator;
        else
            normalised += c;
    }
    std::string rest = std::move(normalised);
    std::string item;
    if (!NextItem(rest, item)) return;
    // A mode outside AxisModeNames leaves the built mode but does not stop reading; the minimum is
    // still read.
    int mode = 0;
    if (TryStrToInt(item, mode) && mode >= 0 && mode < static_cast<int>(AxisModeNames.size()))
        param.AxisMode = static_cast<std::uint8_t>(mode);
    float value = 0.0f;
    // Because NextItem needs a trailing blank, the maximum is only read when an increment item
    // follows it: "2 0 100" sets mode 2 and min 0 but keeps the built max.
    if (!NextItem(rest, item)) return;
    if (ToSingle(item, settings, value)) param.Min = value;
    if (!NextItem(rest, item)) return;
    if (ToSingle(item, settings, value)) param.Max = value;
    // The increment is the trimmed remainder after the maximum: "2 0 100 10" gives mode 2, min 0,
    // max 100 and increment 10.
    item = Trim(rest);
    if (!item.empty() && ToSingle(item, settings, value)) param.Increment = value;
}

// std::to_chars with no precision gives the shortest text that reads back as the same float, so a
// written value reloads bit for bit; only '.' is swapped for the separator.
std::string ShortestText(float value, const std::string& separator) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text;
    for (const char* c = buffer; c != result.ptr; ++c) {
        if (*c == '.')
            text += separator;
        else
            text += *c;
    }
    return text;
}

// An empty separator would make ReadAxisEntry drop every '.' and ',', turning "0.5" into "05"; "."
// is used instead.
FormatSettings SettingsWithSeparator() {
    FormatSettings settings = CurrentFormatSettings();
    if (settings.DecimalSeparator.empty()) settings.DecimalSeparator = ".";
    return settings;
}

// ---- Value helpers ----------------------------------------------------------------

// The fraction of the session done, by the session's limit kind.
float SessionFraction(const TVtgStrokeData& s, const TVtgIni& ini) {
    // The kinds match LimitParameter: 0 strokes, 1 energy sum, 2 distance, 3 time, 4 intervals.
    // Stroke 50 against a 200-stroke limit gives 0.25; any other kind gives 0.
    switch (ini.LimitKind) {
        case 0: return SafeDivide(s.StrokeNumber, static_cast<float>(ini.LimitStrokes));
        case 1: return SafeDivide(s.EnergySum, static_cast<float>(ini.LimitEnergy));
        case 2: return SafeDivide(s.Distance, static_cast<float>(ini.LimitDistance));
        case 3: return SafeDivide(s.Time, static_cast<float>(ini.LimitTime));
        case 4: return SafeDivide(s.IntervalNumber, static_cast<float>(ini.LimitIntervals));
        default: return 0.0f;
    }
}

// Recovery is drive times the ratio, so the stroke is drive times (ratio + 1): drive 0.8 s at
// ratio 1.5 gives 2.0 s.
float StrokeTime(const TVtgStrokeData& s) {
    return RoundToSingle(static_cast<double>(s.DriveTime) * (static_cast<double>(s.DriveRecoveryRatio) + 1.0));
}

// Drive 0.8 s at ratio 1.5 gives a recovery of 1.2 s.
float RecoverTime(const TVtgStrokeData& s) {
    return RoundToSingle(static_cast<double>(s.DriveTime) * s.DriveRecoveryRatio);
}

// The speed of a stroke: distance per stroke in m over the stroke time, both as Singles.
float StrokeSpeed(const TVtgStrokeData& s) {
    // Distance per stroke is in cm, hence the division by 100: 500 cm over a 2.0 s stroke gives
    // 2.5 m/s.
    return SafeDivide(RoundToSingle(static_cast<double>(s.DistancePerStroke) / 100.0), StrokeTime(s));
}

}  // namespace

// ---- Building -------------------------------------------------------------------------

void NewParameter(std::int32_t order, std::uint8_t axisMode, float min, float max,
                  float increment, std::uint8_t seriesStyle, std::string_view unit,
                  std::string_view shortName, std::string_view longName,
                  std::string_view format, ParameterType& param) {
    // Copies every field; BuildCatalogue relies on this to reset an entry fully on each rebuild.
    param.Order = order;
    param.AxisMode = axisMode;
    param.Min = min;
    param.Max = max;
    param.Increment = increment;
    param.SeriesStyle = seriesStyle;
    param.Unit = unit;
    param.ShortName = shortName;
    param.LongName = longName;
    param.Format = format;
}

// Entries sharing a position leave the slot to the later one. Hidden entries (negative order) are
// skipped, so the stroke table's 42 entries fill 41 positions, 0..40. The vector only grows: a
// slot whose entry has moved away keeps its old index until VisibleParams filters it out.
void RefreshParameterOrder(std::span<const ParameterType> catalogue,
                           std::vector<std::int32_t>& order) {
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const std::int32_t p = catalogue[i].Order;
        if (p < 0 || p > kMaxOrder) continue;  // a wild order must not allocate gigabytes
        if (order.size() < static_cast<std::size_t>(p) + 1) order.resize(static_cast<std::size_t>(p) + 1, 0);
        order[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(i);
    }
}

// Rebuilding resets every stroke entry, including axis settings read earlier from the ini file.
void BuildStrokeParameters() {
    BuildCatalogue(kStrokeRows, StrokeParameters, StrokeParameterOrder);
    if (DataRange < 5) DataRange = 5;
}

void BuildIntervalParameters() { BuildCatalogue(kIntervalRows, IntervalParameters, IntervalParameterOrder); }

void BuildTrainingParameters() { BuildCatalogue(kTrainingRows, TrainingParameters, TrainingParameterOrder); }

namespace {

// The catalogue entries whose place in the display order is k, in that order: entries
// hidden or out of the catalogue are left out.
template <std::size_t N>
std::vector<int> VisibleParams(const std::vector<std::int32_t>& order, const std::array<ParameterType, N>& catalogue) {
    // An index counts only while its entry's Order still names slot k. This drops stale slots, and
    // the zero-filled gaps, which point at entry 0 and therefore pass only at k = 0.
    std::vector<int> params;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int p = order[k];
        if (p >= 0 && static_cast<std::size_t>(p) < N && catalogue[static_cast<std::size_t>(p)].Order == static_cast<int>(k))
            params.push_back(p);
    }
    return params;
}

}  // namespace

// Builds only while the order vector is empty; once built, the catalogue and any settings read
// into it are used as they stand.
std::vector<int> VisibleStrokeParams() {
    if (StrokeParameterOrder.empty()) BuildStrokeParameters();
    return VisibleParams(StrokeParameterOrder, StrokeParameters);
}

std::vector<int> VisibleTrainingParams() {
    if (TrainingParameterOrder.empty()) BuildTrainingParameters();
    return VisibleParams(TrainingParameterOrder, TrainingParameters);
}

std::vector<int> VisibleIntervalParams() {
    if (IntervalParameterOrder.empty()) BuildIntervalParameters();
    return VisibleParams(IntervalParameterOrder, IntervalParameters);
}

// Maps a session limit kind to the stroke parameter it counts: 0 stroke number, 1 energy sum (11),
// 2 distance (7), 3 time (5), 4 interval number (23). Any other kind gives -1.
int LimitParameter(int limitKind) {
    static constexpr int params[] = {0, 11, 7, 5, 23};
    if (limitKind < 0 || limitKind > 4) return -1;
    return params[limitKind];
}

void BuildSplitParameters() { BuildCatalogue(kSplitRows, SplitParameters, SplitParameterOrder); }

// The four catalogues share no state, so the order of these calls does not matter.
void BuildAllParameters() {
    BuildStrokeParameters();
    BuildIntervalParameters();
    BuildTrainingParameters();
    BuildSplitParameters();
}

// ---- Axis settings --------------------------------------------------------------------

void ReadAxisSettings(const IniFile& ini, std::string_view section,
                      std::span<ParameterType> catalogue) {
    // Keys are "Parameter" plus the catalogue index, not the display position. A missing key reads
    // as "", which NextItem rejects, so the entry keeps its built values.
    const FormatSettings settings = SettingsWithSeparator();
    for (std::size_t i = 0; i < catalogue.size(); ++i)
        ReadAxisEntry(ini.readString(section, ParameterKey(i), ""), settings, catalogue[i]);
}

// Written with "." whatever the locale: the reader takes either separator, so a settings
// file stays readable when it moves to a computer with another locale.
void WriteAxisSettings(IniFile& ini, std::string_view section,
                       std::span<const ParameterType> catalogue) {
    // Writes mode, min, max and increment separated by blanks, which is the layout ReadAxisEntry
    // parses; the increment is last because it is read as the trimmed remainder.
    const std::string separator = ".";
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const ParameterType& p = catalogue[i];
        ini.writeString(section, ParameterKey(i),
                        std::to_string(p.AxisMode) + " " + ShortestText(p.Min, separator) + " " +
                            ShortestText(p.Max, separator) + " " +
                            ShortestText(p.Increment, separator));
    }
}

// With no ini file name there is nothing to read and the call still succeeds; only a file that
// fails to load gives false.
bool ReadAxisSettings(std::string_view section, std::span<ParameterType> catalogue) {
    const std::string fileName = GetIniFileName(0);
    if (fileName.empty()) return true;
    IniFile ini;
    if (!ini.load(fileName)) return false;
    ReadAxisSettings(ini, section, catalogue);
    return true;
}

bool WriteAxisSettings(std::string_view section, std::span<const ParameterType> catalogue) {
    const std::string fileName = GetIniFileName(1);
    // Loading first keeps every other section and key of the file, because updateFile writes the
    // loaded contents back with only this section's keys replaced.
    if (!IsFileWritable(fileName)) return false;
    IniFile ini;
    if (!ini.load(fileName)) return false;  // never replace a file that could not be read
    WriteAxisSettings(ini, section, catalogue);
    return ini.updateFile();
}

// ---- Stroke parameters ----------------------------------------------------------------

std::string GetStrokeParamUnit(int param) { return Field(StrokeParameters, param, &ParameterType::Unit); }
std::string GetStrokeParamName(int param) { return Field(StrokeParameters, param, &ParameterType::ShortName); }
std::string GetStrokeParamLongName(int param) { return Field(StrokeParameters, param, &ParameterType::LongName); }
std::string GetStrokeParamFormat(int param) { return Field(StrokeParameters, param, &ParameterType::Format); }

// An unknown index is drawn as points, like most of the table's entries.
std::uint8_t GetStrokeParamStyle(int param) {
    const ParameterType* p = Entry(StrokeParameters, param);
    return p ? p->SeriesStyle : SeriesStylePoints;
}

namespace {

// The value of one parameter, the session fraction's inverse and the speeds supplied by
// the caller: looked up alone they are computed only when asked for, for a whole row once.
template <typename Q, typename Speed, typename AverageSpeed>
float StrokeValue(const TVtgStrokeData& s, int param, const Q& q, const Speed& speed,
                  const AverageSpeed& averageSpeed) {
    // The value cases follow the stroke table's indexes. q is the inverse of the session fraction:
    // projected values are the current value times q, and remaining values are that product minus
    // the current value.
    const double n = s.StrokeNumber;
    const double t = s.Time;
    const double d = s.Distance;
    switch (param) {
        case 0: return static_cast<float>(n);
        case 1: return s.Power;
        case 2: return s.AveragePower;
        case 3: return s.StrokeRate;
        case 4: return s.Target;
        case 5: return Days(t);
        case 6: return s.StrokeLength;
        case 7: return static_cast<float>(d);
        case 8: return s.DistancePerStroke;
        case 9: return Days(s.Time500);
        case 10: return s.Energy;
        case 11: return s.EnergySum;
        case 12: return s.Pulse;
        case 13: return s.WorkPerPulse;
        case 14: return s.PeakForce;
        case 15: return s.PeakForcePos;
        case 16: return s.PeakForceRel;
        case 17: return s.DriveTime;
        case 18: return RecoverTime(s);
        case 19: return StrokeTime(s);
        case 20: return s.DriveRecoveryRatio;
        case 21: return speed();
        case 22: return s.KValue;
        case 23: return s.IntervalNumber;
        case 24: return s.IntervalCountdown;
        case 25: return s.IntervalPower;
        case 26: return Days(t);
        // 300 s done at fraction 0.25 gives q = 4: 900 s remaining (0.010417 of a day) and 1200 s
        // projected (case 28).
        case 27: return Days(t * q() - t);
        case 28: return Days(t * q());
        case 29: return static_cast<float>(d);
        case 30: return RoundToSingle(d * q() - d);
        case 31: return RoundToSingle(d * q());
        case 32: return static_cast<float>(n);
        case 33: return RoundToSingle(n * q() - n);
        case 34: return RoundToSingle(n * q());
        case 35: return RoundToSingle(speed() * kKmPerHourPerMps);
        case 36: return RoundToSingle(speed() * kMilesPerHourPerMps);
        // 500 m over the distance so far times the time: 1000 m in 240 s gives 120 s, then
        // converted to a day fraction.
        case 37: return Days(SafeDivide(500.0f, s.Distance) * t);
        case 38: return averageSpeed();
        case 39: return RoundToSingle(averageSpeed() * kKmPerHourPerMps);
        case 40: return RoundToSingle(averageSpeed() * kMilesPerHourPerMps);
        // Strokes per second times 60: 100 strokes in 300 s gives 20 per minute.
        case 41: return RoundToSingle(SafeDivide(s.StrokeNumber, s.Time) * 60.0);
        default: return 0.0f;
    }
}

}  // namespace

// Each helper runs only if the chosen case calls it, so a single lookup never computes the session
// fraction or the speeds it does not need.
float GetStrokeParamValue(const TVtgStrokeData& s, int param, const TVtgIni& settings) {
    const auto q = [&] { return SafeDivide(1.0f, SessionFraction(s, settings)); };
    const auto speed = [&] { return StrokeSpeed(s); };
    const auto averageSpeed = [&] { return SafeDivide(s.Distance, s.Time); };
    return StrokeValue(s, param, q, speed, averageSpeed);
}

// For a full row the three shared values are computed once up front, rather than once per
// parameter that uses them.
void GetStrokeParamValues(const TVtgStrokeData& s, const TVtgIni& settings,
                          std::span<float, StrokeParameterCount> values) {
    const float qValue = SafeDivide(1.0f, SessionFraction(s, settings));
    const float speedValue = StrokeSpeed(s);
    const float averageSpeedValue = SafeDivide(s.Distance, s.Time);
    const auto q = [qValue] { return qValue; };
    const auto speed = [speedValue] { return speedValue; };
    const auto averageSpeed = [averageSpeedValue] { return averageSpeedValue; };
    // The span's fixed extent equals StrokeParameterCount, so every case index has a slot.
    for (int param = 0; param < StrokeParameterCount; ++param)
        values[static_cast<std::size_t>(param)] = StrokeValue(s, param, q, speed, averageSpeed);
}

std::string FormatStrokeParam(const TVtgStrokeData& stroke, int param, const TVtgIni& settings) {
    return FormatParameterValue(GetStrokeParamFormat(param), GetStrokeParamValue(stroke, param, settings));
}

// Stroke captions use the short name in both branches; the interval and training captions below
// fall back to the long name when there is no unit.
std::string GetStrokeParamCaption(int param) {
    const ParameterType* p = Entry(StrokeParameters, param);
    return p ? Caption(p, p->ShortName, p->ShortName) : std::string();
}

std::string GetStrokeParamLongCaption(int param) {
    const ParameterType* p = Entry(StrokeParameters, param);
    return p ? Caption(p, p->LongName, p->LongName) : std::string();
}

// ---- Interval parameters --------------------------------------------------------------

std::string GetIntervalParamUnit(int param) { return Field(IntervalParameters, param, &ParameterType::Unit); }
std::string GetIntervalParamName(int param) { return Field(IntervalParameters, param, &ParameterType::ShortName); }
std::string GetIntervalParamLongName(int param) { return Field(IntervalParameters, param, &ParameterType::LongName); }
std::string GetIntervalParamFormat(int param) { return Field(IntervalParameters, param, &ParameterType::Format); }

// The interval's own fields supply the first seven cases; the rest come from the stroke record it
// stores. Speed here is distance over total time.
float GetIntervalParamValue(const TVtgInterval& interval, int param) {
    const TVtgStrokeData& s = interval.Stroke;
    switch (param) {
        case 0: return interval.Number;
        case 1: return interval.AveragePower;
        case 2: return interval.AverageRate;
        case 3: return Days(interval.Time);
        case 4: return interval.Distance;
        case 5: return interval.AveragePulse;
        case 6: return SafeDivide(interval.Distance, interval.Time);
        case 7: return s.StrokeNumber;
        case 8: return s.StrokeLength;
        case 9: return Days(s.Time500);
        case 10: return s.Energy;
        case 11: return s.EnergySum;
        case 12: return s.WorkPerPulse;
        case 13: return s.DistancePerStroke;
        case 14: return s.PeakForce;
        case 15: return s.PeakForcePos;
        case 16: return s.PeakForceRel;
        case 17: return s.DriveTime;
        case 18: return RecoverTime(s);
        case 19: return StrokeTime(s);
        case 20: return s.DriveRecoveryRatio;
        case 21: return s.KValue;
        default: return 0.0f;
    }
}

std::string FormatIntervalParam(const TVtgInterval& interval, int param) {
    return FormatParameterValue(GetIntervalParamFormat(param), GetIntervalParamValue(interval, param));
}

std::string GetIntervalParamCaption(int param) {
    const ParameterType* p = Entry(IntervalParameters, param);
    return p ? Caption(p, p->ShortName, p->LongName) : std::string();
}

// ---- Training parameters --------------------------------------------------------------

std::string GetTrainingParamUnit(int param) { return Field(TrainingParameters, param, &ParameterType::Unit); }
std::string GetTrainingParamName(int param) { return Field(TrainingParameters, param, &ParameterType::ShortName); }
std::string GetTrainingParamLongName(int param) { return Field(TrainingParameters, param, &ParameterType::LongName); }
std::string GetTrainingParamFormat(int param) { return Field(TrainingParameters, param, &ParameterType::Format); }

// Cases 3 and 4 follow the table's index order, average power then strokes, even though the
// display order swaps them.
float GetTrainingParamValue(const TTraining& training, int param) {
    const TVtgWorkout w = ShownWorkout(training);
    const auto strokes = static_cast<float>(StrokeCount(training));
    switch (param) {
        case 0: return w.Distance;
        case 1: return Days(w.Time);
        case 2: return w.Energy;
        case 3: return w.AveragePower;
        case 4: return strokes;
        // 2000 m in 480 s gives 500 / 2000 × 480 = 120 s per 500 m, as a day fraction.
        case 5: return Days(static_cast<double>(SafeDivide(500.0f, w.Distance)) * w.Time);
        // Strokes over minutes: 240 strokes in 480 s (8 minutes) gives 30 per minute.
        case 6: return SafeDivide(strokes, w.Time / 60.0f);
        default: return 0.0f;
    }
}

std::string FormatTrainingParam(const TTraining& training, int param) {
    return FormatParameterValue(GetTrainingParamFormat(param), GetTrainingParamValue(training, param));
}

// The trim drops the trailing blank when the unit is empty, and any blanks the format pads in
// front.
std::string FormatTrainingParamWithUnit(const TTraining& training, int param) {
    return Trim(FormatTrainingParam(training, param) + " " + GetTrainingParamUnit(param));
}

std::string GetTrainingParamCaption(int param) {
    const ParameterType* p = Entry(TrainingParameters, param);
    return p ? Caption(p, p->ShortName, p->LongName) : std::string();
}

std::string GetTrainingParamLongCaption(int param) {
    const ParameterType* p = Entry(TrainingParameters, param);
    return p ? Caption(p, p->LongName, p->LongName) : std::string();
}

// ---- Split parameters -----------------------------------------------------------------

std::string GetSplitParamUnit(int param) { return Field(SplitParameters, param, &ParameterType::Unit); }
std::string GetSplitParamName(int param) { return Field(SplitParameters, param, &ParameterType::ShortName); }
std::string GetSplitParamLongName(int param) { return Field(SplitParameters, param, &ParameterType::LongName); }
std::string GetSplitParamFormat(int param) { return Field(SplitParameters, param, &ParameterType::Format); }

namespace {

// The stroke fields a split adds up or averages. The records are packed, so the fields
// are read by name, never through a pointer to a possibly misaligned member.
enum class StrokeField { Distance, Time, EnergySum, StrokeLength, Energy, DriveTime };

// Maps each StrokeField to the stroke member of the same name; an enum value outside the switch
// gives 0.
float FieldOf(const TVtgStrokeData& s, StrokeField field) {
    switch (field) {
        case StrokeField::Distance: return s.Distance;
        case StrokeField::Time: return s.Time;
        case StrokeField::EnergySum: return s.EnergySum;
        case StrokeField::StrokeLength: return s.StrokeLength;
        case StrokeField::Energy: return s.Energy;
        case StrokeField::DriveTime: return s.DriveTime;
    }
    return 0.0f;
}

// The strokes of one split and the two boundary shares.
class Split {
public:
    // The split covers share g of stroke start, all strokes between, and the part of stroke end
    // outside share f. count() is end minus start and is used as the stroke count throughout.
    Split(std::span<const TVtgStrokeData> strokes, int start, float g, int end, float f)
        : p_(strokes), s_(static_cast<std::size_t>(start)), e_(static_cast<std::size_t>(end)),
          g_(g), f_(f) {}

    float count() const { return static_cast<float>(static_cast<double>(e_) - static_cast<double>(s_)); }
    float endIndex() const { return static_cast<float>(e_); }

    // Cumulative fields (distance, time, energy sum): the value up to the split's end and
    // the value inside it.
    float cumulative(StrokeField x) const {
        // The value at the end stroke, less share f of that stroke's increment.
        float value = at(e_, x);
        if (e_ >= 2) value -= f_ * delta(e_, x);
        return value;
    }
    float inside(StrokeField x) const {
        // With a start of 0 the whole value up to the end counts. Example with times 30 and 33 at
        // strokes 3 and 4, 51 and 54 at 9 and 10, start 4, g 0.5, end 10, f 0.25: 54 − 33 + 0.5 ×
        // 3 − 0.25 × 3 = 21.75 s.
        float value = s_ != 0 ? at(e_, x) - at(s_, x) : at(e_, x);
        // Boundary shares apply only from index 2 on; at indexes 0 and 1 the boundary stroke is
        // taken as the plain difference.
        if (s_ >= 2) value += g_ * delta(s_, x);
        if (e_ >= 2) value -= f_ * delta(e_, x);
        return value;
    }
    // Per-stroke fields: the boundary strokes count with their shares inside the split.
    float average(StrokeField y) const {
        // Sums the per-stroke values from first() to the end, then takes away the parts of the
        // boundary strokes that lie outside the split.
        float sum = 0.0f;
        for (std::size_t i = first(); i <= e_; ++i) sum += at(i, y);
        if (s_ >= 2) sum -= (1.0f - g_) * at(s_, y);
        if (e_ >= 2) sum -= f_ * at(e_, y);
        return SafeDivide(sum, count());
    }
    // Heart beats in the split per minute of it.
    float pulse() const {
        // Each stroke contributes its duration times its pulse; the boundary strokes are trimmed
        // by their shares as in average().
        float beats = 0.0f;
        for (std::size_t i = first(); i <= e_; ++i) beats += beatsOf(i);
        if (s_ >= 2) beats -= (1.0f - g_) * beatsOf(s_);
        if (e_ >= 2) beats -= f_ * beatsOf(e_);
        return SafeDivide(beats, inside(StrokeField::Time)) * 60.0f;
    }

private:
    // Index 0 is never summed; it serves only as the base of index 1's increment.
    std::size_t first() const { return s_ == 0 ? 1 : s_; }
    float at(std::size_t i, StrokeField x) const { return FieldOf(p_[i], x); }
    float delta(std::size_t i, StrokeField x) const { return at(i, x) - at(i - 1, x); }
    // Duration in seconds times beats per minute over 60: a 3 s stroke at pulse 120 gives 6 beats.
    float beatsOf(std::size_t i) const { return delta(i, StrokeField::Time) * p_[i].Pulse / 60.0f; }

    std::span<const TVtgStrokeData> p_;
    std::size_t s_;
    std::size_t e_;
    float g_;
    float f_;
};

}  // namespace

// Either index negative or beyond the stroke span gives 0 for every parameter.
float GetSplitParamValue(std::span<const TVtgStrokeData> strokes, int param, int startIndex,
                         float startFraction, int endIndex, float endFraction) {
    const auto size = static_cast<long long>(strokes.size());
    if (startIndex < 0 || endIndex < 0 || startIndex >= size || endIndex >= size) return 0.0f;
    const Split split(strokes, startIndex, startFraction, endIndex, endFraction);
    // These four values are computed whatever the parameter, since several cases share them.
    const float inTime = split.inside(StrokeField::Time);
    const float inDistance = split.inside(StrokeField::Distance);
    const float driveTime = split.average(StrokeField::DriveTime);
    // The mean stroke time is the time inside the split over count(), not an average of per-stroke
    // times.
    const float strokeTime = SafeDivide(inTime, split.count());
    switch (param) {
        case 0: return split.endIndex();
        case 1: return split.count();
        case 2: return split.cumulative(StrokeField::Distance);
        case 3: return inDistance;
        case 4: return Days(split.cumulative(StrokeField::Time));
        case 5: return Days(inTime);
        // kJ × 1000 over seconds gives watts: 6 kJ in 30 s gives 200 W.
        case 6: return SafeDivide(split.inside(StrokeField::EnergySum) * 1000.0f, inTime);
        case 7: return SafeDivide(split.count(), inTime) * 60.0f;
        case 8: return split.average(StrokeField::StrokeLength);
        // Metres per stroke times 100 gives cm: 50 m over 5 strokes gives 1000 cm.
        case 9: return SafeDivide(inDistance, split.count()) * 100.0f;
        // The time as a day fraction per metre, times 500: 250 m in 60 s gives 120 s per 500 m.
        case 10: return SafeDivide(Days(inTime), inDistance) * 500.0f;
        case 11: return SafeDivide(inDistance, inTime);
        case 12: return split.average(StrokeField::Energy);
        case 13: return split.cumulative(StrokeField::EnergySum);
        case 14: return split.inside(StrokeField::EnergySum);
        case 15: return split.pulse();
        case 16: return 0.0f;  // work per pulse has no split computation
        case 17: return driveTime;
        // The recovery time is the mean stroke time less the mean drive time, and case 20 divides
        // it by the drive time.
        case 18: return strokeTime - driveTime;
        case 19: return strokeTime;
        case 20: return SafeDivide(strokeTime - driveTime, driveTime);
        default: return 0.0f;
    }
}

std::string FormatSplitParam(std::span<const TVtgStrokeData> strokes, int param, int startIndex,
                             float startFraction, int endIndex, float endFraction) {
    return FormatParameterValue(GetSplitParamFormat(param),
                                GetSplitParamValue(strokes, param, startIndex, startFraction,
                                                   endIndex, endFraction));
}

// Split captions use the short name in both branches, like the stroke captions.
std::string GetSplitParamCaption(int param) {
    const ParameterType* p = Entry(SplitParameters, param);
    return p ? Caption(p, p->ShortName, p->ShortName) : std::string();
}

}  // namespace pelm
