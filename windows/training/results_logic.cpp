/*
 * Turns one training record into the texts of the results dialog, and reads and writes that
 * dialog's settings in the "Results" section of an ini file. ComputeResults makes one pass over
 * the strokes, keeping running maxima, the smallest estimated 500 m time and a sum of the drive :
 * recover ratio. Each of these is then formatted with its stroke parameter's format and unit,
 * while totals and averages come from the training-level parameters. ReadResultsSettings and
 * WriteResultsSettings use the same eight keys, so written settings read back, with the four split
 * bytes clamped on read.
 */
#include "windows/training/results_logic.h"

#include <algorithm>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/inifile.h"
#include "windows/training/training_widgets.h"

namespace pelm {

namespace {

constexpr int kPower = 1;        // stroke parameter: power per stroke
constexpr int kStrokeRate = 3;   // stroke parameter: stroke rate
constexpr int kEst500 = 9;       // stroke parameter: estimated 500 m time
constexpr int kDriveRecover = 20;  // stroke parameter: drive : recover ratio

std::string FormatStrokeValue(int param, float value) {
    return Trim(FormatParameterValue(GetStrokeParamFormat(param), value) + " " + GetStrokeParamUnit(param));
}

}  // namespace

ResultsFigures ComputeResults(const TTraining& training) {
    ResultsFigures f;
    f.caption = "Results for " + training.Header.Title.str();
    float maxPower = 0.0f;
    // Starting from kNoBestTime lets std::min take the first stroke's time outright.
    float best500 = kNoBestTime;
    float maxRate = 0.0f;
    float maxRatio = 0.0f;
    float sumRatio = 0.0f;
    // Element 0 is skipped: with held = 3 the loop reads strokes 1, 2 and 3 only.
    const int held = StrokeCount(training);
    for (int i = 1; i <= held; ++i) {
        const TVtgStrokeData& s = training.Strokes[static_cast<std::size_t>(i)];
        maxPower = std::max(maxPower, GetStrokeParamValue(s, kPower, training.Ini));
        best500 = std::min(best500, GetStrokeParamValue(s, kEst500, training.Ini));
        maxRate = std::max(maxRate, GetStrokeParamValue(s, kStrokeRate, training.Ini));
        const float ratio = GetStrokeParamValue(s, kDriveRecover, training.Ini);
        maxRatio = std::max(maxRatio, ratio);
        sumRatio += ratio;
    }
    // Without strokes there is no best time: it shows zero as the other maxima do.
    if (held < 1) best500 = 0.0f;
    // The mean ratio divides the sum by this count: four strokes whose ratios sum to 6.0 give 1.5.
    const auto strokes = static_cast<float>(held);
    const auto total = [&training](int param) { return FormatTrainingParamWithUnit(training, param); };
    // Training parameters 0, 1, 2, 4 then 3, 5, 6, matching the label order ResultsLabelCaptions
    // returns.
    f.totals = {total(0), total(1), total(2), total(4)};
    f.averages = {total(3), total(5), total(6), FormatStrokeValue(kDriveRecover, SafeDivide(sumRatio, strokes))};
    f.maxima = {FormatStrokeValue(kPower, maxPower), FormatStrokeValue(kEst500, best500),
                FormatStrokeValue(kStrokeRate, maxRate), FormatStrokeValue(kDriveRecover, maxRatio)};
    f.intervals = training.Ini.LimitKind == 4;
    return f;
}

std::array<std::string, 12> ResultsLabelCaptions() {
    const auto t = [](int p) { return GetTrainingParamName(p); };
    const std::string ratio = GetStrokeParamName(kDriveRecover);
    return {t(0), t(1), t(2), t(4), t(3), t(5), t(6), ratio, t(3), t(5), t(6), ratio};
}

ResultsSettings ReadResultsSettings(const IniFile& ini) {
    ResultsSettings s;
    // Reads with default 0 and clamps before the cast, so 300 becomes 255 and -1 becomes 0 instead
    // of wrapping.
    const auto byte = [&ini](const char* key) {
        return static_cast<std::uint8_t>(std::clamp(ini.readInteger(kResultsSection, key, 0), 0, 255));
    };
    s.intColumns = ini.readString(kResultsSection, "IntColumns", "");
    s.splitColumns = ini.readString(kResultsSection, "SplitColumns", "");
    s.splits.type = byte("SplitType");
    s.splits.strokes = byte("SplitStrokes");
    s.splits.distance = byte("SplitDistance");
    s.splits.time = byte("SplitTime");
    // Custom and factor are read unclamped; their defaults equal the initial values of
    // ResultsSettings::splits.
    s.splits.custom = ini.readInteger(kResultsSection, "SplitCustom", 100);
    s.splits.factor = ini.readInteger(kResultsSection, "SplitFactor", 4);
    return s;
}

void WriteResultsSettings(IniFile& ini, const ResultsSettings& s) {
    ini.writeString(kResultsSection, "IntColumns", s.intColumns);
    ini.writeString(kResultsSection, "SplitColumns", s.splitColumns);
    ini.writeInteger(kResultsSection, "SplitType", s.splits.type);
    ini.writeInteger(kResultsSection, "SplitStrokes", s.splits.strokes);
    ini.writeInteger(kResultsSection, "SplitDistance", s.splits.distance);
    ini.writeInteger(kResultsSection, "SplitTime", s.splits.time);
    ini.writeInteger(kResultsSection, "SplitCustom", s.splits.custom);
    ini.writeInteger(kResultsSection, "SplitFactor", s.splits.factor);
}

}  // namespace pelm
