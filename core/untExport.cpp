#include "core/untExport.h"

#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>

#include "core/untCharts.h"
#include "core/untFileError.h"
#include "platform/cp1252.h"
#include "platform/decimaldigits.h"
#include "platform/floatconv.h"
#include "platform/xlsworkbook.h"

namespace pelm {
namespace {

// Same order as the six interval values that both interval exports write per row.
constexpr std::array<std::string_view, 6> kIntervalHeadings = {
    "Number", "Power avg. (W)", "Strokerate (/min)", "Time (sec)", "Distance (m)", "Pulse (/min)"};

// Sixteen columns: the stroke number, the twelve kStrokeFields in their order, then interval
// number, countdown and power.
constexpr std::array<std::string_view, 16> kStrokeHeadings = {
    "Number", "Power (W)", "Power average (W)", "Stroke rate (/min)", "Target (W)", "Time (sec)",
    "Strokelength (cm)", "Distance (m)", "Est. 500m time (sec)", "Energy / stroke (J)",
    "Energy total (kJ)", "Pulse (/min)", "Power / pulse (J/beat)", "Interval number",
    "Interval countdown", "Interval power (W)"};

// The stroke number and the four kCurveSummary values; both curve exports then add one position
// column per sample.
constexpr std::array<std::string_view, 5> kCurveHeadings = {
    "Stroke", "Strokelength (cm)", "Peak force (N)", "Peak force position (cm)", "Peak force position (%)"};

// The twelve Singles of a stroke from power to work per pulse, with their text formats.
// Readers, not member pointers: the record is packed, and a member pointer forgets that.
using StrokeValue = float (*)(const TVtgStrokeData&);
struct StrokeField {
    StrokeValue value;
    std::string_view format;
};
// The formats are printf-style and used only by the text export; the workbook export stores the
// raw floats.
constexpr std::array<StrokeField, 12> kStrokeFields = {{
    {[](const TVtgStrokeData& s) { return s.Power; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.AveragePower; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.StrokeRate; }, "%2.1f"},
    {[](const TVtgStrokeData& s) { return s.Target; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.Time; }, "%5.0f"},
    {[](const TVtgStrokeData& s) { return s.StrokeLength; }, "%3.0f"},
    {[](const TVtgStrokeData& s) { return s.Distance; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.Time500; }, "%4.1f"},
    {[](const TVtgStrokeData& s) { return s.Energy; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.EnergySum; }, "%4.0f"},
    {[](const TVtgStrokeData& s) { return s.Pulse; }, "%3.0f"},
    {[](const TVtgStrokeData& s) { return s.WorkPerPulse; }, "%3.2f"},
}};

// The four curve summary values of a stroke after its number.
constexpr std::array<StrokeValue, 4> kCurveSummary = {
    [](const TVtgStrokeData& s) { return s.StrokeLength; },
    [](const TVtgStrokeData& s) { return s.PeakForce; },
    [](const TVtgStrokeData& s) { return s.PeakForcePos; },
    [](const TVtgStrokeData& s) { return s.PeakForceRel; }};

// A copy: the samples are a packed member, and a range loop would bind references to them.
std::array<std::uint16_t, CurveSampleCount> SamplesOf(const TVtgForceCurve& curve) {
    // Copies the whole sample array in one block, so nothing keeps a reference into the packed
    // record.
    std::array<std::uint16_t, CurveSampleCount> samples;
    std::memcpy(samples.data(), curve.Samples, sizeof curve.Samples);
    return samples;
}

bool CurveHasData(const TTraining& training, std::size_t i) {
    // The bounds check lets a training whose Curves array is shorter than Strokes export its
    // strokes without curves.
    return i < training.Curves.size() && training.Curves[i].HasData != 0;
}

int RoundedPosition(const TTraining& training, int k) {
    // The sample number times the spacing, rounded: sample 80 gives 176 with the big sprocket
    // (2.2) and 160 otherwise.
    return RoundToInt<int>(k * ExportSampleSpacing(training));
}

void AppendUnsigned(std::string& line, std::uint64_t value) {
    char digits[20];
    // Twenty characters hold the longest 64-bit unsigned value.
    line.append(digits, WriteUnsignedDecimal(digits, value));
}

// The 80 samples of a curve, each after a tab (or all but the first), in one append.
void AppendSamples(std::string& line, const TVtgForceCurve& curve, bool tabFirst) {
    char text[CurveSampleCount * 6 + 3];  // a tab and up to 5 digits each; the last stored 8 bytes wide
    char* p = text;
    for (std::uint16_t sample : SamplesOf(curve)) {
        *p++ = '\t';
        p = WriteUint16Decimal(p, sample);
    }
    // Starting at text + 1 drops the leading tab; with 80 samples the buffer always has one to
    // drop.
    line.append(tabFirst ? text : text + 1, p);
}

// A whole number, halves to even.
void AppendWhole(std::string& line, double value) {
    // Twenty-four characters hold any 64-bit signed value with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, RoundToInt<std::int64_t>(value)).ptr;
    line.append(digits, end);
}

bool SaveWorkbook(const std::string& fileName, const XlsWorkbook& book, bool showErrors) {
    return WriteFileAtomically(fileName, showErrors, [&book](AtomicFileWriter& out) { return book.write(out); });
}

bool IsAscii(std::string_view text) {
    // OR-ing every byte sets the high bit if any byte is 0x80 or above, so a single non-ASCII
    // character makes the whole line convert.
    unsigned char any = 0;
    for (char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

// Text files: each line built by the caller's function (UTF-8, without its end), stored
// as Windows-1252 with CR LF. lineCount lines, numbered from 0.
template <typename LineFn>
bool SaveLines(const std::string& fileName, bool showErrors, std::size_t lineCount, const LineFn& line) {
    return WriteFileAtomically(fileName, showErrors, [&](AtomicFileWriter& out) {
        // One buffer is reused for every line, keeping its capacity between lines.
        std::string text;
        for (std::size_t i = 0; i < lineCount; ++i) {
            text.clear();
            line(i, text);
            if (!IsAscii(text)) text = Utf8ToCp1252(text);  // ASCII is the same in both
            text += "\r\n";
            // A failed write ends the loop and returns false to WriteFileAtomically, so no further
            // lines are written.
            if (!out.write(text.data(), text.size())) return false;
        }
        return true;
    });
}

// A number pattern read once for a whole export: plain fixed-point patterns take the
// fast formatter, anything else Format; the text is the same either way.
class NumberFormat {
public:
    // fixed_ is initialised from Parse writing into format_, so format_ must stay declared before
    // fixed_. pattern_ only views the text, which must outlive the object, as the string literals
    // of kStrokeFields do.
    explicit NumberFormat(std::string_view pattern) : pattern_(pattern), fixed_(FixedPointFormat::Parse(pattern, format_)) {}
    void AppendTo(std::string& line, double value, const FormatSettings& settings) const {
        if (fixed_)
            format_.AppendTo(line, value, settings);
        else
            line += Format(pattern_, {value}, settings);
    }

private:
    std::string_view pattern_;
    FixedPointFormat format_;
    bool fixed_;
};

// Tabs go between headings only, with none leading or trailing.
template <std::size_t N>
void AppendHeadings(std::string& line, const std::array<std::string_view, N>& headings) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i) line += '\t';
        line += headings[i];
    }
}

// The strokes 1.. whose curve has data: the rows of the force-curve exports.
std::vector<std::size_t> StrokesWithCurves(const TTraining& training) {
    // Indices come out in rising stroke order, giving the rows of both curve exports and of the
    // full stroke data.
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; i < training.Strokes.size(); ++i)
        if (CurveHasData(training, i)) rows.push_back(i);
    return rows;
}

// One column of the full stroke data: a stroke parameter and its display format, read
// once for the whole export.
struct ParameterColumn {
    // Indexes the values array; the extra last slot serves parameters outside the known range.
    std::size_t param;  // StrokeParameterCount for an unknown one: no value
    ParameterFormatter format;
};

}  // namespace

// A nonzero Sprocket gives 2.2 per sample, otherwise 2.0.
double ExportSampleSpacing(const TTraining& training) { return training.Ini.Sprocket != 0 ? 2.2 : 2.0; }

bool ExportIntervalsXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    XlsWorkbook book;
    // setText and setNumber take the column first, then the row.
    for (std::size_t c = 0; c < kIntervalHeadings.size(); ++c)
        book.setText(static_cast<int>(c), 0, kIntervalHeadings[c]);
    for (std::size_t i = 0; i < training.Intervals.size(); ++i) {
        const TVtgInterval& v = training.Intervals[i];
        // Interval i goes in row i + 1, below the heading row.
        const int row = static_cast<int>(i) + 1;
        const std::array<std::uint16_t, 6> values = {v.Number, v.AveragePower, v.AverageRate,
                                                     v.Time,   v.Distance,     v.AveragePulse};
        for (std::size_t c = 0; c < values.size(); ++c) book.setNumber(static_cast<int>(c), row, values[c]);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportStrokeDataXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    XlsWorkbook book;
    // One cell per heading per stroke, which is slightly more than the rows from element 1 need.
    book.reserve(training.Strokes.size() * kStrokeHeadings.size());
    for (std::size_t c = 0; c < kStrokeHeadings.size(); ++c) book.setText(static_cast<int>(c), 0, kStrokeHeadings[c]);
    for (std::size_t i = 1; i < training.Strokes.size(); ++i) {
        const TVtgStrokeData& s = training.Strokes[i];
        // Stroke i goes in row i, so row numbers match stroke indices and row 0 stays free for
        // headings.
        const int row = static_cast<int>(i);
        int c = 0;
        book.setNumber(c++, row, s.StrokeNumber);
        for (const StrokeField& f : kStrokeFields) book.setNumber(c++, row, f.value(s));
        book.setNumber(c++, row, s.IntervalNumber);
        book.setNumber(c++, row, s.IntervalCountdown);
        // The last column is 15, which matches the sixteen headings.
        book.setNumber(c, row, s.IntervalPower);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportForceCurvesXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::vector<std::size_t> rows = StrokesWithCurves(training);
    XlsWorkbook book;
    book.reserve((rows.size() + 1) * (kCurveHeadings.size() + CurveSampleCount));
    for (std::size_t c = 0; c < kCurveHeadings.size(); ++c) book.setText(static_cast<int>(c), 0, kCurveHeadings[c]);
    // Sample positions go in row 0, columns 5 to 84, beside the five headings.
    for (int k = 1; k <= CurveSampleCount; ++k) book.setNumber(4 + k, 0, RoundedPosition(training, k));
    for (std::size_t i : rows) {
        const TVtgStrokeData& s = training.Strokes[i];
        // The row is the stroke index, not the place in rows, so a stroke without curve data
        // leaves its row empty.
        const int row = static_cast<int>(i);
        int c = 0;
        book.setNumber(c++, row, s.StrokeNumber);
        for (auto field : kCurveSummary) book.setNumber(c++, row, field(s));
        for (std::uint16_t sample : SamplesOf(training.Curves[i])) book.setNumber(c++, row, sample);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportIntervalsText(const std::string& fileName, const TTraining& training, bool showErrors) {
    // One heading line plus one line per interval.
    return SaveLines(fileName, showErrors, training.Intervals.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) return AppendHeadings(line, kIntervalHeadings);
        const TVtgInterval& v = training.Intervals[n - 1];
        for (unsigned value : {v.Number, v.AveragePower, v.AverageRate, v.Time, v.Distance, v.AveragePulse}) {
            // The line is empty only before the first value, so tabs fall between values.
            if (!line.empty()) line += '\t';
            AppendUnsigned(line, value);
        }
    });
}

bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors) {
    return ExportStrokeDataText(fileName, training, showErrors, CurrentFormatSettings());
}

bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors,
                          const FormatSettings& settings) {
    // An empty stroke array gives 0 strokes, so the file holds only the heading line.
    const std::size_t strokes = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    std::vector<NumberFormat> formats;
    // Each pattern is parsed once, in kStrokeFields order, and not once per line.
    for (const StrokeField& f : kStrokeFields) formats.emplace_back(f.format);
    return SaveLines(fileName, showErrors, strokes + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) return AppendHeadings(line, kStrokeHeadings);
        // Text line n is stroke element n.
        const TVtgStrokeData& s = training.Strokes[n];
        AppendUnsigned(line, s.StrokeNumber);
        for (std::size_t f = 0; f < kStrokeFields.size(); ++f) {
            line += '\t';
            formats[f].AppendTo(line, kStrokeFields[f].value(s), settings);
        }
        // The three integer fields follow the twelve formatted floats, matching the last three
        // headings.
        for (unsigned value : {s.IntervalNumber, s.IntervalCountdown, s.IntervalPower}) {
            line += '\t';
            AppendUnsigned(line, value);
        }
    });
}

bool ExportForceCurvesText(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::vector<std::size_t> rows = StrokesWithCurves(training);
    return SaveLines(fileName, showErrors, rows.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) {
            AppendHeadings(line, kCurveHeadings);
            // The same rounded sample positions as the workbook header.
            for (int k = 1; k <= CurveSampleCount; ++k) line += "\t" + std::to_string(RoundedPosition(training, k));
            return;
        }
        // Unlike the workbook, lines are compact: line n is the nth stroke that has a curve.
        const std::size_t i = rows[n - 1];
        const TVtgStrokeData& s = training.Strokes[i];
        AppendUnsigned(line, s.StrokeNumber);
        for (auto field : kCurveSummary) {
            line += '\t';
            // Summary values are written as whole numbers with halves going to even, e.g. 12.5
            // gives 12.
            AppendWhole(line, field(s));
        }
        AppendSamples(line, training.Curves[i], true);
    });
}

bool ExportFullStrokeData(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::vector<std::size_t> rows = StrokesWithCurves(training);
    std::vector<ParameterColumn> columns;
    // StrokeParameterOrder sets the column order; a parameter outside 0..StrokeParameterCount-1 is
    // pointed at the extra slot, so its column stays 0.
    for (std::int32_t param : StrokeParameterOrder) {
        const bool known = param >= 0 && param < StrokeParameterCount;
        columns.push_back({static_cast<std::size_t>(known ? param : StrokeParameterCount),
                           ParameterFormatter(GetStrokeParamFormat(param))});
    }
    // Only the first StrokeParameterCount entries are refilled per line, so the extra slot is
    // never overwritten.
    std::array<float, StrokeParameterCount + 1> values{};  // the last stays 0
    return SaveLines(fileName, showErrors, rows.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) {
            // Each name is followed by a tab, so the sample positions follow directly; they use
            // one decimal, e.g. sample 3 with the big sprocket gives 6.6.
            for (std::int32_t param : StrokeParameterOrder) line += GetStrokeParamName(param) + "\t";
            for (int k = 1; k <= CurveSampleCount; ++k) {
                if (k > 1) line += '\t';
                line += FormatFloat("#0.0", k * ExportSampleSpacing(training));
            }
            return;
        }
        const std::size_t i = rows[n - 1];
        // Refills the values of stroke i before its columns are formatted.
        GetStrokeParamValues(training.Strokes[i], training.Ini,
                             std::span<float, StrokeParameterCount>(values.data(), StrokeParameterCount));
        for (const ParameterColumn& column : columns) {
            // A tab follows every parameter, so the samples are appended without a leading tab.
            column.format.AppendTo(line, values[column.param]);
            line += '\t';
        }
        AppendSamples(line, training.Curves[i], false);
    });
}

}  // namespace pelm
