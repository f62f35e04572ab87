#pragma once
// What the training document window (TfrmTraining) computes without a screen: its four
// tables as text grids, the split choices, the workout settings its controls edit (by
// their Tag numbers), time texts, the modified marker, the device text, automatic-save
// targets, unique file names and the texts of its questions. The window only binds these
// to its controls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/qdUtils.h"
#include "core/untSave.h"
#include "core/untTypes.h"

namespace pelm {

// ---- Tables -------------------------------------------------------------------------

constexpr int kGridFirstColumnWidth = 30;  // the number column of every table
constexpr int kGridDefaultColumnWidth = 64;
constexpr int kForceCurveColumns = 2 + CurveSampleCount;  // "#", "Used", 80 samples
constexpr int kForceCurveColumnWidth = 30;

// Column count and header row at window creation: "#" and the captions of the visible
// parameters in display order (the catalogues must be built). The force-curve table gets
// "#", "Used" and 80 columns of 30 pixels whose headers its fill writes.
void SetupIntervalGrid(TextGrid& grid);
void SetupSplitGrid(TextGrid& grid);
void SetupStrokeDataGrid(TextGrid& grid);
void SetupForceCurveGrid(TextGrid& grid);

// The fills keep the column count and the widths of columns 1.. (the stored lists) and
// put column 0 back to its 30 pixels. Rows: one per interval or stroke (the session
// average, element 0, is never shown), at least one data row, empty when there is no data.
// The stroke and force-curve rows are made when asked (a view asks for the cells it
// shows), from a copy of the strokes or curves taken at the fill.
void FillIntervalGrid(TextGrid& grid, const TTraining& training);
void FillStrokeDataGrid(TextGrid& grid, const TTraining& training);
// Also writes the headers of the sample columns: sample c at c x the curve spacing in cm.
void FillForceCurveGrid(TextGrid& grid, const TTraining& training);

// The stroke table of a window whose record grows by one stroke at a time while rowing.
// Fill copies the strokes once, as FillStrokeDataGrid does; StrokeStored then takes only
// stroke n and the rows the record grew by into the same copy, so a stroke costs the same
// at stroke 5,000 as at stroke 5. Any other change of the record needs a Fill.
class StrokeDataTable {
public:
    StrokeDataTable();
    ~StrokeDataTable();
    StrokeDataTable(const StrokeDataTable&) = delete;
    StrokeDataTable& operator=(const StrokeDataTable&) = delete;

    void Fill(TextGrid& grid, const TTraining& training);
    // After stroke n of training was stored; a grid this table did not fill last, or a
    // record whose settings changed, is filled anew.
    void StrokeStored(TextGrid& grid, const TTraining& training, int n);
    // Strokes copied from records so far: what a refresh cost.
    std::size_t CopiedStrokes() const { return copied_; }

    struct Source;  // what the made rows show

private:
    std::shared_ptr<Source> source_;
    const TextGrid* filled_ = nullptr;
    std::size_t copied_ = 0;
};

// ---- Splits -------------------------------------------------------------------------

enum class SplitEntry { Fixed, Custom, Factor };

// The split settings a training window (and the results dialog) keeps.
struct SplitSettings {
    std::uint8_t type = 0;  // 0 strokes, 1 distance, 2 time
    std::uint8_t strokes = 0;
    std::uint8_t distance = 0;
    std::uint8_t time = 0;
    std::int32_t custom = 0;
    std::int32_t factor = 0;

    // The stored choice of the current type (0 for an unknown type).
    int choice() const;
    void setChoice(int index);
};

// The choice list of a split type; empty for an unknown type.
std::span<const std::string_view> SplitChoiceList(int splitType);
// Index of "Custom ..." and "Factor ..." in that list (they differ between the types);
// -1 for an unknown type.
int SplitCustomIndex(int splitType);
int SplitFactorIndex(int splitType);
SplitEntry SplitEntryOf(int splitType, int choice);
// The list index a stored choice selects: the choice itself, or 3 when it lies beyond
// the list (a damaged or older settings file). -1 for an unknown type.
int SplitChoiceItemIndex(int splitType, int storedChoice);
// The unit shown beside a custom size: "stroke(s)", "meter(s)", "second(s)".
std::string_view SplitCustomUnit(int splitType);
// The text of the factor edit on leaving it: trimmed, empty meaning 0, into the custom
// size or the factor by the current choice. False, changing nothing, for a text that is
// no integer (the edit then shows the previous value again) or a fixed choice.
bool ApplySplitSizeText(SplitSettings& settings, std::string_view text);
// Fills the split table for these settings; false when it is to be hidden.
bool FillSplitGridFor(TextGrid& grid, const TTraining& training, const SplitSettings& settings);

// ---- Workout settings ---------------------------------------------------------------
// Each settings control carries a Tag; edits and combo boxes number theirs separately.

struct WorkoutField {
    std::int32_t TVtgIni::*field = nullptr;
    bool isTime = false;                           // shown and typed as "h:nn:ss"
    std::int32_t TVtgIni::*copyTo = nullptr;       // also receives the value (work/rest value)
};
// The field an edit edits; the limit value follows the limit kind and the work and rest
// periods the interval kind. Empty for an unknown tag or a kind outside its range.
std::optional<WorkoutField> WorkoutEditField(int tag, const TVtgIni& settings);
// The field a combo box stores its item index in.
std::optional<WorkoutField> WorkoutComboField(int tag);
// Byte offset of a field in the stored settings record.
std::size_t WorkoutFieldOffset(std::int32_t TVtgIni::*field);

constexpr int kWeightEditTag = 2;
// Every edited value is kept to what the device fields hold, the weight to a rower's.
std::int32_t ClampWorkoutValue(int editTag, std::int64_t value);

// Seconds of a time typed as a time of day ("h", "h:nn" or "h:nn:ss" with the locale's
// time separator, blanks around it allowed); 0 when the text is no valid time of day.
std::int32_t ParseTimeText(std::string_view text);
// Seconds as "h:nn:ss" (a time of day: 24 hours and more wrap).
std::string FormatTimeText(std::int32_t seconds);

// The text an edit shows; empty when its kind is out of range (the edit keeps its text).
std::optional<std::string> WorkoutEditText(const TVtgIni& settings, int tag);
// Stores an edit's text: integers by the standard conversion (ConvertError for a text
// that is no integer, nothing stored), times by ParseTimeText; clamped; the work and rest
// periods are copied into the work and rest values. A weight outside MinRowerWeight..
// MaxRowerWeight is refused, not clamped (WeightRangeError, nothing stored). True when a
// field changed.
bool StoreWorkoutEdit(TVtgIni& settings, int tag, std::string_view text);
// Stores a combo box's item index; a negative index (no item) stores nothing.
bool StoreWorkoutCombo(TVtgIni& settings, int tag, int index);

// ---- Texts --------------------------------------------------------------------------

inline constexpr std::string_view kModifiedMark = " (*)";
// The caption without its marker, then with one when modified: repeated calls never
// stack markers.
std::string SetModifiedMark(std::string_view caption, bool modified);

// The right-aligned device text of the General page: interface type and " @ ", the
// application and " ", the version, two trailing blanks; each part only when its code is
// not 0. Empty for an empty training.
std::string DeviceText(const TTraining& training);

std::string AutoSaveQuestion(std::string_view title);
std::string CloseModifiedQuestion(std::string_view title);
struct SaveResult {
    std::string fileName;
    bool saved = false;
};
// "Saving training session", an empty line, then "  <name>  [Saved]" or "[Failure]" per file.
std::string AutoSaveReport(std::span<const SaveResult> results);

// The files an automatic save writes: the training's own file (its real name from realNames,
// whole, even when it holds a ";"); none for a training read from a foreign file (one
// only exported is saved like any other); else the auto-save template with the header's
// fields filled in. The template's entries are separated by ";"; empty entries are left
// out (an empty name would open the save dialog).
std::vector<std::string> AutoSaveTargets(const TTraining& training, std::string_view autoPath,
                                         const TrainingFileNames& realNames = {});

constexpr int kMaxUniqueNameTries = 10000;
// name itself when no such file exists; else the next free "<base>{n}<ext>", counting on
// from a "{n}" already closing the base name. Empty after maxTries taken names.
std::optional<std::string> MakeUniqueFileName(const std::string& name, int maxTries = kMaxUniqueNameTries);

}  // namespace pelm
