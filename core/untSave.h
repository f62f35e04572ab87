#pragma once
// Saving and exporting a training: the save dialog's filters and the content kind each
// one gives, the writer chosen by content kind and file extension, and the header
// fields that describe what was written. Also the filter text of the open dialogs and
// the shortening of long paths for menus.
//
// A save (a training file, .vtg) gives the training its new name and clears its
// modified byte. Anything else is an export: the header records it as the original
// file, but the training keeps its own name and stays modified, because the data were
// not saved as a training and closing must still ask about them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/untTypes.h"

namespace pelm {

// ---- The save dialog -----------------------------------------------------------------

struct SaveFilter {
    std::string_view description;
    std::string_view pattern;
};

// In the dialog's order; the first is preselected.
inline constexpr std::array<SaveFilter, 14> SaveFilters = {{
    {"Trainings (*.vtg)", "*.vtg"},
    {"Session (*.ves)", "*.ves"},
    {"Fitlog export (*.fitlog)", "*.fitlog"},
    {"User (*.ini)", "*.ini"},
    {"Intervals, Excel worksheets (*.xls)", "*.xls"},
    {"Intervals, QiLo files (*.qlo)", "*.qlo"},
    {"Intervals, Text files (*.txt)", "*.txt"},
    {"Stroke data, Excel worksheets (*.xls)", "*.xls"},
    {"Stroke data, QiLo files (*.qlo)", "*.qlo"},
    {"Stroke data, Text files (*.txt)", "*.txt"},
    {"Force curves, Excel worksheets (*.xls)", "*.xls"},
    {"Force curves, QiLo files (*.qlo)", "*.qlo"},
    {"Force curves, Text files (*.txt)", "*.txt"},
    {"Full stroke data, Text files (*.txt)", "*.txt"},
}};

inline constexpr std::string_view SaveDialogTitle = "Export training session";
inline constexpr std::string_view SaveDefaultExtension = "VTG";

// Every filter as "description|pattern|", in order.
std::string SaveFilterText();

// The content kind a filter gives, from the first four letters of its description
// (case ignored): TRAI, SESS and FITL 6, USER 7, INTE 3, STRO 4, FORC 1, FULL 10, else 0.
std::uint8_t ContentKindOfFilter(std::string_view description);

// What the dialog is asked: filter holds "description|pattern|" pairs, filterIndex is
// the 1-based entry preselected.
struct SaveDialogRequest {
    std::string title;
    std::string initialDir;
    std::string proposedName;
    std::string filter;
    int filterIndex = 1;
    std::string defaultExtension;
};
// The chosen name and the 1-based index of the filter it was chosen under.
struct SaveDialogChoice {
    std::string fileName;
    int filterIndex = 1;
};
// Shows the dialog; nothing on Cancel.
using SaveDialogFn = std::function<std::optional<SaveDialogChoice>(const SaveDialogRequest&)>;

// ---- Writing -------------------------------------------------------------------------

// Every writer creates or replaces its file in one step and reports its own errors.
using TrainingWriter = bool (*)(const std::string& fileName, const TTraining& training, bool showErrors);

// Marks a writer that takes any extension.
inline constexpr std::uint8_t AnyFileType = 0xFF;

// The writer for a content kind and the file-type code of the target name; nullptr when
// the combination writes nothing.
TrainingWriter SaveWriterFor(std::uint8_t contentKind, std::uint8_t fileType);

// The empty text when the header's file name is "?"; the header's file name when it is
// not empty; else the original file name.
std::string GetTrainingFileName(const TTraining& training);

// The names of a training's files as the file system knows them. The header keeps each
// in 255 Windows-1252 characters, as the file format says, which turns every other
// character and every byte that is not UTF-8 into "?" and cuts long paths; the window
// that holds the training keeps the real names here, so that saving never writes a
// file the user did not open or choose.
struct TrainingFileNames {
    std::string own;       // behind the header's file name
    std::string original;  // behind the header's original file name
    // The original file is one the training was exported to, not one it was read from.
    bool originalExported = false;
};
// GetTrainingFileName with the real names. A real name counts only while its header
// field still holds what it stores there: once something else names the training anew
// (a reader, a live session taking the record over), the header wins.
std::string GetTrainingFileName(const TTraining& training, const TrainingFileNames& names);
// One field's real name: real while the field still holds it, else the field's text.
std::string RealFileName(const ShortString<255>& field, const std::string& real);
// True for a training read from a foreign format: it has no file of its own, and its
// original file is where it came from. The header records an export in the same field,
// so only names tell the two apart; an export of a training read from a foreign format
// leaves it one.
bool ReadFromForeignFile(const TTraining& training, const TrainingFileNames& names);

// Makes the header describe the file about to be written under name (targetCode 5, a
// training file, is a save; any other code an export), gives a session still being rowed
// the summary of its strokes so far and drops trailing strokes without time. newGuid asks
// for a new session GUID (one is also made when it is all zero).
// Returns the content kind to write, which a save may change.
std::uint8_t DescribeWrittenFile(TTraining& training, const std::string& name, std::uint8_t targetCode,
                                 std::uint8_t contentKind, bool newGuid);

// Creates the missing folders of the name, then runs the writer of the table. False,
// with the error shown, when a folder cannot be made, when the combination has no
// writer, or when the writer fails; the previous file of that name then stays as it was.
bool SaveTrainingAs(const std::string& fileName, const TTraining& training, std::uint8_t contentKind);

// Saves or exports training under fileName, asking through dialog (starting in
// initialDir) when fileName is empty. fileName becomes the written name, or empty on
// Cancel or failure. On failure the training is left as it was and marked modified.
bool SaveTrainingDialog(std::string& fileName, const std::string& initialDir, TTraining& training,
                        const SaveDialogFn& dialog);
// The same for a training whose real file names are kept beside it: the dialog proposes
// the real name, and the name written becomes the real own name (a save) or the real
// original name (an export, marked as one unless the training was read from a foreign
// format).
bool SaveTrainingDialog(std::string& fileName, const std::string& initialDir, TTraining& training,
                        TrainingFileNames& names, const SaveDialogFn& dialog);

// ---- The open dialogs' filter --------------------------------------------------------

// One bit per file-type code (1 << code).
inline constexpr std::uint16_t OpenKindsAll = 0xE7E;          // every readable type
inline constexpr std::uint16_t OpenKindsUserAndTraining = 0x24;
inline constexpr std::uint16_t OpenKindsOptions = 0xE7A;      // all but the binary user file

struct OpenFilterText {
    std::string filter;   // "description|pattern|" pairs, or descriptions alone
    int filterIndex = 0;  // 1-based: the combined entry when there is one, else the last type
};
OpenFilterText BuildOpenFilter(std::uint16_t kinds, bool addCombined, bool addAll, bool withPatterns);

// ---- Shortening paths ----------------------------------------------------------------

// How paths are split: the separator, and whether "X:" in front is a drive.
struct PathStyle {
    char separator;
    bool drives;
};
inline constexpr PathStyle WindowsPathStyle{'\\', true};
inline constexpr PathStyle PosixPathStyle{'/', false};

// The width of a text on the surface it will be drawn on.
using TextWidthFn = std::function<int(std::string_view text)>;

// Replaces leading folders of the path by "..." until it fits maxWidth: first the
// folders one at a time, then the drive, then the "..." itself; the file name stays.
std::string ShortenPathToWidth(std::string_view path, const TextWidthFn& textWidth, int maxWidth,
                               PathStyle style = PosixPathStyle);
// One step: the first folder after "...", or the first folder, becomes "...".
void ShortenFolderOnce(std::string& folder, char separator = '/');

}  // namespace pelm
