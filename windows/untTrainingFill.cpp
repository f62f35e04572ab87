/*
 * Turns a TTraining into the training window's text tables (intervals, strokes, force curves) and
 * supplies the window's small text and file-name rules. Each table fill runs SizeRows first, which
 * keeps one header row and at least one data row and blanks row 1 so an empty training shows a
 * single empty row. Column 0 gets a right-aligned row number, and element 0 of Strokes and Curves
 * is never shown. Parameter columns follow the configured order lists, filtered to valid ids by
 * VisibleParams.
 */
#include "windows/untTrainingFill.h"

#include <QGroupBox>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

namespace {

std::string RowNumber(long long r) {
    char text[32];
    // Right-aligned to four characters: 7 gives "   7", while 12345 takes five.
    std::snprintf(text, sizeof text, "%4.0f", static_cast<double>(r));
    return text;
}

// Keeps the configured order and drops ids outside [0, count); the k-th kept id fills column k+1.
std::vector<int> VisibleParams(const std::vector<std::int32_t>& order, int count) {
    std::vector<int> params;
    for (std::int32_t p : order)
        if (p >= 0 && p < count) params.push_back(p);
    return params;
}

// Row count and an emptied row 1 for a table of rowCount rows.
void SizeRows(TextGrid& grid, int rowCount) {
    // Two rows minimum, the header plus one data row; the column count is left as it was.
    grid.SetSize(grid.ColCount(), std::max(rowCount, 2));
    grid.fixedRows = 1;
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 1, {});
}

}  // namespace

void FillIntervalGrid(const TTraining& training, TextGrid& grid) {
    SizeRows(grid, static_cast<int>(training.Intervals.size()) + 1);
    const std::vector<int> params = VisibleParams(IntervalParameterOrder, IntervalParameterCount);
    for (std::size_t i = 0; i < training.Intervals.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grid.SetCell(0, row, RowNumber(row));
        for (std::size_t k = 0; k < params.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, row, FormatIntervalParam(training.Intervals[i], params[k]));
    }
}

void FillStrokeGrid(const TTraining& training, TextGrid& grid) {
    // Strokes[0] is not a rowed stroke, so n elements hold n-1 strokes; an empty vector counts as
    // 0.
    const int strokes = training.Strokes.empty() ? 0 : static_cast<int>(training.Strokes.size()) - 1;
    SizeRows(grid, strokes + 1);
    const std::vector<int> params = VisibleParams(StrokeParameterOrder, StrokeParameterCount);
    for (int r = 1; r <= strokes; ++r) {
        auto& row = grid.rows[static_cast<std::size_t>(r)];
        row[0] = RowNumber(r);
        const TVtgStrokeData& stroke = training.Strokes[static_cast<std::size_t>(r)];
        // k+1 < row.size() keeps extra parameters from writing past the grid's columns.
        for (std::size_t k = 0; k < params.size() && k + 1 < row.size(); ++k)
            row[k + 1] = FormatStrokeParam(stroke, params[k], training.Ini);
    }
}

void FillForceCurveGrid(const TTraining& training, TextGrid& grid) {
    const double spacing = GetCurveSampleSpacing(training.Ini);
    char text[64];
    for (int c = 1; c <= CurveSampleCount; ++c) {
        // Example: with a spacing of 0.5, sample column 3 is headed "1.5"; sample c sits in grid
        // column c+1.
        std::snprintf(text, sizeof text, "%3.1f", c * spacing);
        grid.SetCell(c + 1, 0, text);
    }
    const int strokes = training.Strokes.empty() ? 0 : static_cast<int>(training.Strokes.size()) - 1;
    SizeRows(grid, strokes + 1);
    for (int r = 1; r <= strokes; ++r) {
        auto& row = grid.rows[static_cast<std::size_t>(r)];
        row[0] = RowNumber(r);
        // A stroke without a stored curve gets only its row number.
        if (static_cast<std::size_t>(r) >= training.Curves.size()) continue;
        const TVtgForceCurve& curve = training.Curves[static_cast<std::size_t>(r)];
        row[1] = curve.HasData != 0 ? "+" : "";
        for (int s = 0; s < CurveSampleCount && static_cast<std::size_t>(s + 2) < row.size(); ++s) {
            std::snprintf(text, sizeof text, "%3.0f", static_cast<double>(curve.Samples[s]));
            row[static_cast<std::size_t>(s) + 2] = text;
        }
    }
}

QString ModifiedCaption(const QString& caption, bool modified) {
    static const QString mark = QStringLiteral(" (*)");
    QString result = caption;
    // Stripping before appending makes repeated calls idempotent: "Totals (*)" stays "Totals (*)"
    // when modified and becomes "Totals" when not.
    if (result.endsWith(mark)) result.chop(mark.size());
    if (modified) result += mark;
    return result;
}

void SetModifiedMark(QGroupBox* group, bool modified) {
    if (group != nullptr) group->setTitle(ModifiedCaption(group->title(), modified));
}

std::string TrainingDeviceText(const TTraining& training) {
    if (IsTrainingEmpty(training)) return {};
    const TVtgHeader& h = training.Header;
    std::string text;
    // Each part is left out when its id is 0; the result is e.g. "interface @ application version"
    // followed by two blanks.
    if (h.InterfaceType != 0) text += std::string(InterfaceTypeName(h.InterfaceType)) + " @ ";
    if (h.Application != 0) text += std::string(ApplicationName(h.Application)) + " ";
    if (training.Version != 0) text += VersionIntToStr(training.Version);
    return text + "  ";
}

int SplitChoiceIndex(int splitType, int choice) {
    // Split type 1 has choices up to 6, the others up to 7; a stored choice beyond that, e.g. 9,
    // selects index 3.
    const int last = splitType == 1 ? 6 : 7;
    return choice > last ? 3 : choice;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // A string of only blanks, tabs or line breaks gives an empty result.
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void SetGridColumnWidthsSkippingBad(TextGrid& grid, const std::string& widths) {
    std::size_t pos = 0;
    // Items are separated by single blanks, and an empty item from a double blank still uses up a
    // column. Example: "50 60  70" sets column 1 to 50, column 2 to 60, skips column 3 and sets
    // column 4 to 70.
    for (int col = 1; pos < widths.size() && col < grid.ColCount(); ++col) {
        std::size_t blank = widths.find(' ', pos);
        if (blank == std::string::npos) blank = widths.size();
        const std::string item = widths.substr(pos, blank - pos);
        pos = blank + 1;
        if (item.empty()) continue;
        try {
            grid.colWidths[static_cast<std::size_t>(col)] = StrToInt(item);
        } catch (const std::exception&) {
            // A hand-edited width list: the column keeps its width.
        }
    }
}

std::string MakeUniqueFileName(const std::string& name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error_code overload, a path that cannot be checked counts as absent, so the name is
    // returned as it is.
    if (!fs::exists(name, ec)) return name;
    const fs::path path(name);
    std::string base = path.stem().string();
    const std::string extension = path.extension().string();
    long long count = 0;
    const std::size_t open = base.find('{');
    const std::size_t close = open == std::string::npos ? std::string::npos : base.find('}', open + 1);
    // Example: "run{3}.txt" continues from 3 and first tries "run{4}.txt", while "run{x}.txt"
    // keeps its braces and tries "run{x}{1}.txt".
    if (close != std::string::npos) {
        const std::string inner = base.substr(open + 1, close - open - 1);
        try {
            std::size_t used = 0;
            const long long value = std::stoll(inner, &used);
            if (used == inner.size() && !inner.empty()) {
                count = value;
                base.resize(open);
            }
        } catch (const std::exception&) {
        }
    }
    constexpr int kTries = 10000;  // a folder with more numbered copies is not served
    // Keeps count plus the tries from overflowing long long.
    if (count > std::numeric_limits<long long>::max() - kTries) return {};
    for (int i = 0; i < kTries; ++i) {
        ++count;
        const fs::path candidate = path.parent_path() / (base + "{" + std::to_string(count) + "}" + extension);
        if (!fs::exists(candidate, ec)) return candidate.string();
    }
    return {};
}

std::int32_t ParseTimeText(const std::string& text) {
    // The parsed value is a fraction of a day, so "1:30" gives 1.5/24 of a day, which is 5400
    // seconds.
    return static_cast<std::int32_t>(std::lround(ParseTimeValue(text) * 86400.0));
}

}  // namespace pelm
