#pragma once
// What the results dialog (TfrmResults) shows of one training, without a screen: the
// caption, the totals and averages, the best values over the strokes, which groups the
// layout shows, and the dialog's settings in section "Results".
#include <array>
#include <cstdint>
#include <string>

#include "core/untTypes.h"
#include "windows/training/training_logic.h"

namespace pelm {

class IniFile;

// Texts of the dialog's twelve edits, in the order of its groups.
struct ResultsFigures {
    std::string caption;  // "Results for <title>"
    // Totals: distance, time, energy, strokes.
    std::array<std::string, 4> totals;
    // Averages: power, 500 m time, stroke rate, mean drive : recover ratio.
    std::array<std::string, 4> averages;
    // Maxima: largest power, smallest estimated 500 m time, largest stroke rate, largest
    // drive : recover ratio.
    std::array<std::string, 4> maxima;
    // An interval workout shows its intervals; the splits then fill the space below them.
    bool intervals = false;
};

// The best-time scan starts from this; a training without strokes shows 0 instead.
inline constexpr float kNoBestTime = 2147483647.0f;

// Over strokes 1.. (element 0 is the session average): the largest power, the smallest
// estimated 500 m time, the largest stroke rate and drive : recover ratio, and the mean of
// that ratio; each formatted with its stroke parameter's display format and unit.
ResultsFigures ComputeResults(const TTraining& training);

// The captions of the twelve edits' labels in the same order: short names of the
// training parameters 0, 1, 2, 4 | 3, 5, 6 and stroke parameter 20 | training parameters
// 3, 5, 6 and stroke parameter 20.
std::array<std::string, 12> ResultsLabelCaptions();

// The dialog's settings: the column widths of its two tables and its split choice.
struct ResultsSettings {
    std::string intColumns;
    std::string splitColumns;
    SplitSettings splits{0, 0, 0, 0, 100, 4};
};

inline constexpr const char* kResultsSection = "Results";

// "IntColumns", "SplitColumns" (default empty), "SplitType", "SplitStrokes",
// "SplitDistance", "SplitTime" (default 0, kept to 0..255), "SplitCustom" (default 100),
// "SplitFactor" (default 4).
ResultsSettings ReadResultsSettings(const IniFile& ini);
void WriteResultsSettings(IniFile& ini, const ResultsSettings& settings);

}  // namespace pelm
