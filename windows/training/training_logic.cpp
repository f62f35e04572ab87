// The training window's tables, split choices, texts and file names.
#include "windows/training/training_logic.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untCompute.h"
#include "platform/format.h"

namespace pelm {

// ---- Tables -------------------------------------------------------------------------

namespace {

// "#" and one caption per visible parameter, in display order.
template <typename Caption>
void SetupParameterGrid(TextGrid& grid, const std::vector<std::int32_t>& order, Caption caption) {
    // Columns are the parameters plus "#". At least two rows give a header and one data row, and a
    // larger existing row count is kept.
    grid.SetSize(static_cast<int>(order.size()) + 1, std::max(grid.RowCount(), 2), kGridDefaultColumnWidth);
    grid.colWidths[0] = kGridFirstColumnWidth;
    grid.SetCell(0, 0, "#");
    for (std::size_t k = 0; k < order.size(); ++k) grid.SetCell(static_cast<int>(k) + 1, 0, caption(order[k]));
}

// Sizes the data rows, emptied; the header row stays.
void ResetDataRows(TextGrid& grid, std::size_t dataRows) {
    // dataRows 3 gives four rows: the header plus three empty data rows.
    const int rows = static_cast<int>(dataRows) + 1;
    // Removes the row maker a previous stroke or curve fill installed, so only stored rows remain
    // before resizing.
    grid.SetMadeRows(1, 0, nullptr);
    grid.SetSize(grid.ColCount(), rows);
    for (int r = 1; r < rows; ++r)
        grid.rows[static_cast<std::size_t>(r)].assign(static_cast<std::size_t>(grid.ColCount()), {});
    grid.fixedRows = 1;
    grid.fixedCols = 1;
    // Only column 0 is reset; the widths of columns 1.. stay as stored.
    if (grid.ColCount() > 0) grid.colWidths[0] = kGridFirstColumnWidth;
}

// Right-aligned in four characters: 7 becomes "   7".
std::string RowNumber(std::size_t n) { return Format("%4.0f", {static_cast<double>(n)}); }

// The strokes rowed, not the room a session being rowed keeps ahead.
std::size_t StrokeRows(const TTraining& t) { return static_cast<std::size_t>(StrokeCount(t)); }

}  // namespace

void SetupIntervalGrid(TextGrid& grid) {
    SetupParameterGrid(grid, IntervalParameterOrder, GetIntervalParamCaption);
}

void SetupSplitGrid(TextGrid& grid) { SetupParameterGrid(grid, SplitParameterOrder, GetSplitParamCaption); }

void SetupStrokeDataGrid(TextGrid& grid) {
    SetupParameterGrid(grid, StrokeParameterOrder, GetStrokeParamCaption);
}

void SetupForceCurveGrid(TextGrid& grid) {
    // Unlike the parameter tables, every column width, the "#" column included, is forced to
    // kForceCurveColumnWidth.
    grid.SetSize(kForceCurveColumns, std::max(grid.RowCount(), 2), kForceCurveColumnWidth);
    grid.colWidths.assign(static_cast<std::size_t>(kForceCurveColumns), kForceCurveColumnWidth);
    grid.SetCell(0, 0, "#");
    grid.SetCell(1, 0, "Used");
}

void FillIntervalGrid(TextGrid& grid, const TTraining& training) {
    // With no intervals there is still one data row, left empty.
    ResetDataRows(grid, std::max<std::size_t>(training.Intervals.size(), 1));
    // Bounded by the grid's columns here and by the parameter order in the loop, so surplus
    // columns on either side stay empty.
    const std::size_t params = static_cast<std::size_t>(std::max(grid.ColCount() - 1, 0));
    for (std::size_t i = 0; i < training.Intervals.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        // Interval i goes into grid row i + 1, numbered from 1.
        grid.SetCell(0, row, RowNumber(i + 1));
        for (std::size_t k = 0; k < params && k < IntervalParameterOrder.size(); ++k)
            grid.SetCell(static_cast<int>(k) + 1, row,
                         FormatIntervalParam(training.Intervals[i], IntervalParameterOrder[k]));
    }
}

// The stroke and force-curve tables can hold tens of thousands of rows; their data rows
// are made on demand from a copy of what they show, taken at the fill, so a view formats
// only the cells it shows and the texts are those of the fill however the record changes.
struct StrokeDataTable::Source {
    // Holds elements 0..count, element 0 included, so a stroke's index is its row number.
    std::vector<TVtgStrokeData> strokes;
    TVtgIni settings{};
    std::vector<std::int32_t> params;  // per column 1..
    std::vector<std::string> formats;
};

namespace {

using StrokeRowSource = StrokeDataTable::Source;

// Made rows of the stroke table over source: row r shows stroke r.
void SetStrokeRows(TextGrid& grid, std::shared_ptr<const StrokeRowSource> source) {
    // One row per copied element minus element 0: 101 copied entries give 100 made rows.
    const auto rows = static_cast<int>(source->strokes.size()) - 1;
    // The maker owns a share of the copy, so its cells stay valid after the table's source_ is
    // replaced by a later fill.
    grid.SetMadeRows(1, rows, [source = std::move(source)](int col, int row) {
        if (col == 0) return RowNumber(static_cast<std::size_t>(row));
        const auto k = static_cast<std::size_t>(col - 1);
        // Columns beyond the copied parameters show empty text.
        if (k >= source->params.size()) return std::string();
        const float value = GetStrokeParamValue(source->strokes[static_cast<std::size_t>(row)], source->params[k], source->settings);
        return FormatParameterValue(source->formats[k], value);
    });
}

// The strokes and columns of a fill; null without strokes (the table shows one empty row).
std::shared_ptr<StrokeRowSource> FillStrokeRows(TextGrid& grid, const TTraining& training) {
    const std::size_t strokes = StrokeRows(training);
    // Without strokes one stored empty row is kept; otherwise only the header is stored and the
    // made rows supply the data.
    ResetDataRows(grid, strokes == 0 ? 1 : 0);
    if (strokes == 0) return nullptr;
    auto source = std::make_shared<StrokeRowSource>();
    // Copies StrokeCount + 1 elements, so Strokes must hold at least that many.
    source->strokes.assign(training.Strokes.begin(), training.Strokes.begin() + static_cast<std::ptrdiff_t>(strokes + 1));
    source->settings = training.Ini;
    // Only parameters that have a column are copied, at most the whole parameter order.
    const std::size_t params = std::min(static_cast<std::size_t>(std::max(grid.ColCount() - 1, 0)),
                                        StrokeParameterOrder.size());
    source->params.assign(StrokeParameterOrder.begin(), StrokeParameterOrder.begin() + static_cast<std::ptrdiff_t>(params));
    // Formats are looked up once per column at the fill, not once per cell shown.
    for (const std::int32_t param : source->params) source->formats.push_back(GetStrokeParamFormat(param));
    SetStrokeRows(grid, source);
    return source;
}

struct CurveRowSource {
    std::vector<TVtgForceCurve> curves;
};

}  // namespace

// The returned copy is dropped; the grid's row maker keeps its own share alive.
void FillStrokeDataGrid(TextGrid& grid, const TTraining& training) { FillStrokeRows(grid, training); }

StrokeDataTable::StrokeDataTable() = default;
StrokeDataTable::~StrokeDataTable() = default;

void StrokeDataTable::Fill(TextGrid& grid, const TTraining& training) {
    source_ = FillStrokeRows(grid, training);
    filled_ = &grid;
    // The count includes element 0, so a fill of 100 strokes adds 101.
    if (source_) copied_ += source_->strokes.size();
}

void StrokeDataTable::StrokeStored(TextGrid& grid, const TTraining& training, int n) {
    const auto index = static_cast<std::size_t>(n);
    // A byte-wise comparison: any difference in the stored settings forces a full fill.
    const bool sameSettings = source_ && std::memcmp(&source_->settings, &training.Ini, sizeof(TVtgIni)) == 0;
    // The grid must still show this table's rows: one stored header row, then the made ones.
    const bool ownRows = filled_ == &grid && source_ && grid.rows.size() == 1 &&
                         static_cast<std::size_t>(grid.madeRows) + 1 == source_->strokes.size();
    // Elements in the record, element 0 included.
    const std::size_t held = StrokeRows(training) + 1;
    // source_ is dereferenced only when ownRows is true, which implies it is not null. A stroke
    // index outside 1..held-1, or a record that shrank below the copy, also leads to a full fill.
    if (!ownRows || !sameSettings || n < 1 || index >= held || held < source_->strokes.size()) {
        Fill(grid, training);
        return;
    }
    std::vector<TVtgStrokeData>& strokes = source_->strokes;
    const std::size_t had = strokes.size();
    // Element 0 is recopied on every call and is not counted in copied_.
    strokes[0] = training.Strokes[0];
    // A stroke already in the copy is replaced in place; a newer one arrives with the growth
    // below.
    if (index < had) {
        strokes[index] = training.Strokes[index];
        ++copied_;
    }
    // Had 6 (strokes 0..5) and held 7 copies stroke 6 alone; the maker is then reinstalled for the
    // new row count over the same copy.
    if (held > had) {
        strokes.insert(strokes.end(), training.Strokes.begin() + static_cast<std::ptrdiff_t>(had),
                       training.Strokes.begin() + static_cast<std::ptrdiff_t>(held));
        copied_ += held - had;
        SetStrokeRows(grid, source_);
    }
}

void FillForceCurveGrid(TextGrid& grid, const TTraining& training) {
    const std::size_t strokes = StrokeRows(training);
    ResetDataRows(grid, strokes == 0 ? 1 : 0);
    const double spacing = GetCurveSampleSpacing(training.Ini);
    // The sample headers are written even without strokes: with a spacing of 2.5, sample 1 reads
    // "2.5" and sample 80 reads "200.0".
    for (int c = 1; c <= CurveSampleCount; ++c) grid.SetCell(c + 1, 0, Format("%3.1f", {c * spacing}));
    if (strokes == 0) return;
    auto source = std::make_shared<CurveRowSource>();
    // A reader keeps one curve per stroke; a shorter curve array shows no samples.
    source->curves.assign(training.Curves.begin(),
                          training.Curves.begin() + static_cast<std::ptrdiff_t>(std::min(training.Curves.size(), strokes + 1)));
    // The row count follows the strokes, not the curves copied; rows past the curve copy show
    // empty cells.
    grid.SetMadeRows(1, static_cast<int>(strokes), [source = std::shared_ptr<const CurveRowSource>(std::move(source))](int col, int row) {
        if (col == 0) return RowNumber(static_cast<std::size_t>(row));
        const auto r = static_cast<std::size_t>(row);
        if (r >= source->curves.size()) return std::string();
        const TVtgForceCurve& curve = source->curves[r];
        // Column 1 shows "+" when the curve has data; sample columns start at column 2, so column
        // 2 shows sample 0.
        if (col == 1) return std::string(curve.HasData != 0 ? "+" : "");
        if (col - 2 >= CurveSampleCount) return std::string();
        return Format("%3.0f", {static_cast<double>(curve.Samples[col - 2])});
    });
}

// ---- Splits -------------------------------------------------------------------------

int SplitSettings::choice() const {
    // Returns the stored byte that belongs to the current type.
    switch (type) {
        case 0: return strokes;
        case 1: return distance;
        case 2: return time;
        default: return 0;
    }
}

void SplitSettings::setChoice(int index) {
    // Clamped before the byte cast: 300 stores 255, -2 stores 0.
    const auto value = static_cast<std::uint8_t>(std::clamp(index, 0, 255));
    switch (type) {
        case 0: strokes = value; break;
        case 1: distance = value; break;
        case 2: time = value; break;
        default: break;
    }
}

std::span<const std::string_view> SplitChoiceList(int splitType) {
    switch (splitType) {
        case 0: return SplitStrokeChoices;
        case 1: return SplitDistanceChoices;
        case 2: return SplitTimeChoices;
        default: return {};
    }
}

int SplitCustomIndex(int splitType) {
    const auto list = SplitChoiceList(splitType);
    // "Custom ..." is the last item but one; a list of six items gives index 4 here and index 5
    // for the factor.
    return list.empty() ? -1 : static_cast<int>(list.size()) - 2;
}

int SplitFactorIndex(int splitType) {
    const auto list = SplitChoiceList(splitType);
    return list.empty() ? -1 : static_cast<int>(list.size()) - 1;
}

SplitEntry SplitEntryOf(int splitType, int choice) {
    // The choice >= 0 test keeps the -1 returned for an unknown type from matching a choice of -1.
    if (choice >= 0 && choice == SplitCustomIndex(splitType)) return SplitEntry::Custom;
    if (choice >= 0 && choice == SplitFactorIndex(splitType)) return SplitEntry::Factor;
    return SplitEntry::Fixed;
}

int SplitChoiceItemIndex(int splitType, int storedChoice) {
    const auto list = SplitChoiceList(splitType);
    if (list.empty()) return -1;
    // A stored choice past the end of the list falls back to item 3.
    return storedChoice >= 0 && storedChoice < static_cast<int>(list.size()) ? storedChoice : 3;
}

std::string_view SplitCustomUnit(int splitType) {
    switch (splitType) {
        case 0: return "stroke(s)";
        case 1: return "meter(s)";
        case 2: return "second(s)";
        default: return "";
    }
}

bool ApplySplitSizeText(SplitSettings& settings, std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    // Blanks and tabs are trimmed; an empty or all-blank text counts as "0". last is found
    // whenever first is, so the length is valid.
    text = first == std::string_view::npos ? std::string_view("0") : text.substr(first, last - first + 1);
    int value = 0;
    if (!TryStrToInt(text, value)) return false;
    // The entry follows the stored choice of the current type, not any selection in the window.
    switch (SplitEntryOf(settings.type, settings.choice())) {
        case SplitEntry::Custom: settings.custom = value; return true;
        case SplitEntry::Factor: settings.factor = value; return true;
        case SplitEntry::Fixed: return false;
    }
    // Reached only for a SplitEntry value outside the three named ones.
    return false;
}

bool FillSplitGridFor(TextGrid& grid, const TTraining& training, const SplitSettings& s) {
    // Column 0 gets its width back before FillSplitGrid fills the table and decides whether it is
    // shown.
    if (grid.ColCount() > 0) grid.colWidths[0] = kGridFirstColumnWidth;
    return FillSplitGrid(training, grid, s.type, s.strokes, s.distance, s.time, s.custom, s.factor);
}

// ---- Texts --------------------------------------------------------------------------

std::string SetModifiedMark(std::string_view caption, bool modified) {
    std::string text(caption);
    // At most one marker is stripped before adding: "Run (*)" with modified false becomes "Run".
    if (text.ends_with(kModifiedMark)) text.resize(text.size() - kModifiedMark.size());
    if (modified) text += kModifiedMark;
    return text;
}

std::string DeviceText(const TTraining& training) {
    if (IsTrainingEmpty(training)) return {};
    const TVtgHeader& h = training.Header;
    std::string text;
    if (h.InterfaceType != 0) text += std::string(InterfaceTypeName(h.InterfaceType)) + " @ ";
    if (h.Application != 0) text += std::string(ApplicationName(h.Application)) + " ";
    if (training.Version != 0) text += VersionIntToStr(training.Version);
    return text + "  ";  // the panel is right-aligned
}

std::string AutoSaveQuestion(std::string_view title) {
    return Format("Training session \"%s\" is about to be saved. Continue? ", {title});
}

std::string CloseModifiedQuestion(std::string_view title) {
    return Format("Training session \"%s\" is modified. Close anyway? ", {title});
}

std::string AutoSaveReport(std::span<const SaveResult> results) {
    // Lines are separated by "\r"; the doubled one leaves the empty line.
    std::string text = "Saving training session\r\r";
    for (const SaveResult& r : results)
        text += Format(r.saved ? "  %s  [Saved]" : "  %s  [Failure]", {r.fileName}) + "\r";
    return text;
}

std::vector<std::string> AutoSaveTargets(const TTraining& training, std::string_view autoPath,
                                         const TrainingFileNames& realNames) {
    const std::string own = training.Header.FileName.str();
    // A header name that is neither empty nor "?" yields exactly this one target, never split at
    // ";".
    if (!own.empty() && own != "?") return {GetTrainingFileName(training, realNames)};
    if (ReadFromForeignFile(training, realNames)) return {};  // never saved automatically
    const std::string targets = ExpandFileNameTemplate(training, autoPath);
    std::vector<std::string> names;
    std::size_t pos = 0;
    // Splitting "a;;b;" yields "a" and "b": the empty middle entry and the end after the last ";"
    // are skipped, and pos then passes the size.
    while (pos <= targets.size()) {
        std::size_t end = targets.find(';', pos);
        if (end == std::string::npos) end = targets.size();
        if (end > pos) names.push_back(targets.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

std::optional<std::string> MakeUniqueFileName(const std::string& name, int maxTries) {
    namespace fs = std::filesystem;
    // A dangling link or an unreadable entry counts as taken: writing there could fail
    // or land somewhere else.
    const auto taken = [](const std::string& candidate) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(fs::path(candidate), ec);
        // A lookup error other than "no such file" counts as taken. symlink_status looks at the
        // link itself, so a dangling link exists.
        return ec ? ec != std::errc::no_such_file_or_directory : fs::exists(st);
    };
    if (!taken(name)) return name;

    // Only "/" separates folder and name here.
    const std::size_t slash = name.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = name.find_last_of('.');
    // A dot inside the folder part is ignored: "a.b/c" gives base "c" and no extension.
    if (dot == std::string::npos || dot < nameStart) dot = name.size();
    const std::string folder = name.substr(0, nameStart);
    std::string base = name.substr(nameStart, dot - nameStart);
    const std::string extension = name.substr(dot);

    // The count is 64 bits wide but starts from a 32-bit number, so it cannot overflow
    // within the bounded number of tries.
    std::int64_t count = 0;
    const std::size_t open = base.find_last_of('{');
    const std::size_t close = open == std::string::npos ? std::string::npos : base.find('}', open);
    int start = 0;
    // "run{7}.csv" yields base "run" and count 7, so the first candidate tried is "run{8}.csv".
    if (close != std::string::npos && TryStrToInt(std::string_view(base).substr(open + 1, close - open - 1), start)) {
        count = start;
        base.resize(open);
    }
    // maxTries of 0 or less returns nullopt at once for a name that is already taken.
    for (int i = 0; i < maxTries; ++i) {
        ++count;
        std::string candidate = folder + base + Format("{%d}", {count}) + extension;
        if (!taken(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace pelm
