#include "core/untExport.h"

#include <array>
#include <cstring>
#include <functional>
#include <string_view>

#include "core/untCharts.h"
#include "core/untFileError.h"
#include "platform/cp1252.h"
#include "platform/floatconv.h"
#include "platform/xlsworkbook.h"

namespace pelm {
namespace {

constexpr std::array<std::string_view, 6> kIntervalHeadings = {
    "Number", "Power avg. (W)", "Strokerate (/min)", "Time (sec)", "Distance (m)", "Pulse (/min)"};

constexpr std::array<std::string_view, 16> kStrokeHeadings = {
    "Number", "Power (W)", "Power average (W)", "Stroke rate (/min)", "Target (W)", "Time (sec)",
    "Strokelength (cm)", "Distance (m)", "Est. 500m time (sec)", "Energy / stroke (J)",
    "Energy total (kJ)", "Pulse (/min)", "Power / pulse (J/beat)", "Interval number",
    "Interval countdown", "Interval power (W)"};

constexpr std::array<std::string_view, 5> kCurveHeadings = {
    "Stroke", "Strokelength (cm)", "Peak force (N)", "Peak force position (cm)", "Peak force position (%)"};

// The twelve Singles of a stroke from power to work per pulse, with their text formats.
// Readers, not member pointers: the record is packed, and a member pointer forgets that.
using StrokeValue = float (*)(const TVtgStrokeData&);
struct StrokeField {
    StrokeValue value;
    std::string_view format;
};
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
    std::array<std::uint16_t, CurveSampleCount> samples;
    std::memcpy(samples.data(), curve.Samples, sizeof curve.Samples);
    return samples;
}

bool CurveHasData(const TTraining& training, std::size_t i) {
    return i < training.Curves.size() && training.Curves[i].HasData != 0;
}

int RoundedPosition(const TTraining& training, int k) {
    return RoundToInt<int>(k * ExportSampleSpacing(training));
}

std::string Whole(double value) { return IntToStr(RoundToInt<std::int64_t>(value)); }

bool SaveWorkbook(const std::string& fileName, const XlsWorkbook& book, bool showErrors) {
    return WriteFileAtomically(fileName, showErrors, [&book](AtomicFileWriter& out) { return book.write(out); });
}

// Text files: each line built by the caller's function (UTF-8, without its end), stored
// as Windows-1252 with CR LF. lineCount lines, numbered from 0.
bool SaveLines(const std::string& fileName, bool showErrors, std::size_t lineCount,
               const std::function<void(std::size_t, std::string&)>& line) {
    return WriteFileAtomically(fileName, showErrors, [&](AtomicFileWriter& out) {
        std::string text;
        for (std::size_t i = 0; i < lineCount; ++i) {
            text.clear();
            line(i, text);
            std::string bytes = Utf8ToCp1252(text);
            bytes += "\r\n";
            if (!out.write(bytes.data(), bytes.size())) return false;
        }
        return true;
    });
}

template <std::size_t N>
void AppendHeadings(std::string& line, const std::array<std::string_view, N>& headings) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i) line += '\t';
        line += headings[i];
    }
}

// The strokes 1.. whose curve has data: the rows of the force-curve exports.
std::vector<std::size_t> StrokesWithCurves(const TTraining& training) {
    std::vector<std::size_t> rows;
    for (std::size_t i = 1; i < training.Strokes.size(); ++i)
        if (CurveHasData(training, i)) rows.push_back(i);
    return rows;
}

}  // namespace

double ExportSampleSpacing(const TTraining& training) { return training.Ini.Sprocket != 0 ? 2.2 : 2.0; }

bool ExportIntervalsXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    XlsWorkbook book;
    for (std::size_t c = 0; c < kIntervalHeadings.size(); ++c)
        book.setText(static_cast<int>(c), 0, kIntervalHeadings[c]);
    for (std::size_t i = 0; i < training.Intervals.size(); ++i) {
        const TVtgInterval& v = training.Intervals[i];
        const int row = static_cast<int>(i) + 1;
        const std::array<std::uint16_t, 6> values = {v.Number, v.AveragePower, v.AverageRate,
                                                     v.Time,   v.Distance,     v.AveragePulse};
        for (std::size_t c = 0; c < values.size(); ++c) book.setNumber(static_cast<int>(c), row, values[c]);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportStrokeDataXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    XlsWorkbook book;
    for (std::size_t c = 0; c < kStrokeHeadings.size(); ++c) book.setText(static_cast<int>(c), 0, kStrokeHeadings[c]);
    for (std::size_t i = 1; i < training.Strokes.size(); ++i) {
        const TVtgStrokeData& s = training.Strokes[i];
        const int row = static_cast<int>(i);
        int c = 0;
        book.setNumber(c++, row, s.StrokeNumber);
        for (const StrokeField& f : kStrokeFields) book.setNumber(c++, row, f.value(s));
        book.setNumber(c++, row, s.IntervalNumber);
        book.setNumber(c++, row, s.IntervalCountdown);
        book.setNumber(c, row, s.IntervalPower);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportForceCurvesXls(const std::string& fileName, const TTraining& training, bool showErrors) {
    XlsWorkbook book;
    for (std::size_t c = 0; c < kCurveHeadings.size(); ++c) book.setText(static_cast<int>(c), 0, kCurveHeadings[c]);
    for (int k = 1; k <= CurveSampleCount; ++k) book.setNumber(4 + k, 0, RoundedPosition(training, k));
    for (std::size_t i : StrokesWithCurves(training)) {
        const TVtgStrokeData& s = training.Strokes[i];
        const int row = static_cast<int>(i);
        int c = 0;
        book.setNumber(c++, row, s.StrokeNumber);
        for (auto field : kCurveSummary) book.setNumber(c++, row, field(s));
        for (std::uint16_t sample : SamplesOf(training.Curves[i])) book.setNumber(c++, row, sample);
    }
    return SaveWorkbook(fileName, book, showErrors);
}

bool ExportIntervalsText(const std::string& fileName, const TTraining& training, bool showErrors) {
    return SaveLines(fileName, showErrors, training.Intervals.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) return AppendHeadings(line, kIntervalHeadings);
        const TVtgInterval& v = training.Intervals[n - 1];
        for (unsigned value : {v.Number, v.AveragePower, v.AverageRate, v.Time, v.Distance, v.AveragePulse}) {
            if (!line.empty()) line += '\t';
            line += std::to_string(value);
        }
    });
}

bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors) {
    return ExportStrokeDataText(fileName, training, showErrors, CurrentFormatSettings());
}

bool ExportStrokeDataText(const std::string& fileName, const TTraining& training, bool showErrors,
                          const FormatSettings& settings) {
    const std::size_t strokes = training.Strokes.empty() ? 0 : training.Strokes.size() - 1;
    return SaveLines(fileName, showErrors, strokes + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) return AppendHeadings(line, kStrokeHeadings);
        const TVtgStrokeData& s = training.Strokes[n];
        line += std::to_string(s.StrokeNumber);
        for (const StrokeField& f : kStrokeFields) {
            line += '\t';
            line += Format(f.format, {f.value(s)}, settings);
        }
        for (unsigned value : {s.IntervalNumber, s.IntervalCountdown, s.IntervalPower}) {
            line += '\t';
            line += std::to_string(value);
        }
    });
}

bool ExportForceCurvesText(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::vector<std::size_t> rows = StrokesWithCurves(training);
    return SaveLines(fileName, showErrors, rows.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) {
            AppendHeadings(line, kCurveHeadings);
            for (int k = 1; k <= CurveSampleCount; ++k) line += "\t" + std::to_string(RoundedPosition(training, k));
            return;
        }
        const std::size_t i = rows[n - 1];
        const TVtgStrokeData& s = training.Strokes[i];
        line += std::to_string(s.StrokeNumber);
        for (auto field : kCurveSummary) line += "\t" + Whole(field(s));
        for (std::uint16_t sample : SamplesOf(training.Curves[i])) line += "\t" + std::to_string(sample);
    });
}

bool ExportFullStrokeData(const std::string& fileName, const TTraining& training, bool showErrors) {
    const std::vector<std::size_t> rows = StrokesWithCurves(training);
    return SaveLines(fileName, showErrors, rows.size() + 1, [&](std::size_t n, std::string& line) {
        if (n == 0) {
            for (std::int32_t param : StrokeParameterOrder) line += GetStrokeParamName(param) + "\t";
            for (int k = 1; k <= CurveSampleCount; ++k) {
                if (k > 1) line += '\t';
                line += FormatFloat("#0.0", k * ExportSampleSpacing(training));
            }
            return;
        }
        const std::size_t i = rows[n - 1];
        for (std::int32_t param : StrokeParameterOrder)
            line += FormatStrokeParam(training.Strokes[i], param, training.Ini) + "\t";
        bool first = true;
        for (std::uint16_t sample : SamplesOf(training.Curves[i])) {
            if (!first) line += '\t';
            first = false;
            line += std::to_string(sample);
        }
    });
}

}  // namespace pelm
