#pragma once
// What the training-file list shows and how it sorts, without a screen: the listing of
// one folder with the texts of every column (those of the file headers included), the
// size texts, the mask split and the comparison of two rows.
//
// Names are bytes: a folder or file name that is not UTF-8 is kept as it is on disk and
// only decoded for display, so every listed entry can be opened again.
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

enum class TFileSizeUnit { KB, Bytes };

// The list's columns: five file columns, three hidden ones, fourteen header columns.
enum TFileListColumn : int {
    flcName = 0,
    flcSize = 1,
    flcType = 2,
    flcModified = 3,
    flcAttr = 4,
    flcPath = 5,       // hidden: the full path
    flcKind = 6,       // hidden: "dir" or "file"
    flcFileTime = 7,   // hidden: the last-write time as a number, for sorting
    flcTrainingFilename = 8,
    flcTrainingDateTime = 9,
    flcTrainingSize = 10,
    flcTrainingFiletype = 11,
    flcRecordingTitle = 12,
    flcRecordingName = 13,
    flcRecordingDescription = 14,
    flcRecordingDateTime = 15,
    flcRecordingType = 16,
    flcRecordingEvent = 17,
    flcOriginalFilename = 18,
    flcOriginalDateTime = 19,
    flcOriginalSize = 20,
    flcOriginalFiletype = 21,
    flcColumnCount = 22,
};

struct FileListColumnInfo {
    const char* caption;
    int width;
    bool alignRight;
};
// Caption, default width and alignment of each column, in column order.
const FileListColumnInfo& FileListColumn(int column);

// One listed entry. texts[c] is what column c shows (the caption in column 0).
struct FileListRow {
    std::string path;  // full path, as bytes
    std::string name;  // the entry's name, as bytes
    bool isFolder = false;
    bool isParent = false;  // the ".." entry
    std::int64_t size = 0;  // bytes (by stat; 0 for what is no regular file)
    std::int64_t fileTime = 0;  // last write, 100 ns units since 1601 (as the hidden column)
    // Sort keys of the header's date and size columns (TrainingDate/Time,
    // RecordingDate/Time, OriginalDate/Time; TrainingSize, OriginalSize): a date is
    // negative where "-" is shown, a size 0.
    std::array<double, 3> dates{-1.0, -1.0, -1.0};
    std::array<std::int64_t, 2> sizes{0, 0};
    bool headerRead = false;  // a data file whose header was read
    QString upperName;  // the caption in upper case, for sorting by name (made when empty)
    std::array<QString, flcColumnCount> texts;
};

struct FileListOptions {
    QString mask = QStringLiteral("*.*");
    bool showFolders = true;
    bool parentEnabled = true;
    QString parentCaption = QStringLiteral(" Parent");
    bool hideFileExt = false;
    bool showHidden = true;    // dot-names ("H")
    bool showReadOnly = true;  // not writable ("R")
    TFileSizeUnit sizeUnit = TFileSizeUnit::KB;
    // Pattern of the Modified column (the program's date and time formats when empty).
    std::string modifiedFormat;
    // Header columns read from the files (off: empty header columns, for a quick view).
    bool readHeaders = true;
};

// The Size column: whole KB (1 to 1023 bytes count as 1 KB) with " KB", or the bytes;
// a single blank for a folder.
std::string FileListSizeText(std::int64_t bytes, bool isFolder, TFileSizeUnit unit);

// The mask's patterns, split at ";" and trimmed; "*.*" for an empty mask.
std::vector<QString> SplitFileMask(const QString& mask);
// True when name (bytes) matches one of the patterns, ignoring the case of letters; "*.*"
// matches every name, with or without a dot.
bool MatchesFileMask(const std::string& name, const std::vector<QString>& patterns);

// Lists one folder (bytes, with or without a trailing "/"): the folders, then the files
// matching the mask, in the order found. Headers are read only from regular files, never
// through a pipe or a device, and only their header bytes; symbolic links are listed
// with what they point to, a dangling or looping link as a file of 0 bytes. Entries that
// vanish while being listed are left out. False (and no rows) when the folder cannot be
// read.
bool ListFolder(const std::string& folder, const FileListOptions& options, std::vector<FileListRow>& rows);

// The row of one entry, from what stat found; fills the header columns when asked.
FileListRow MakeFileListRow(const std::string& folder, const std::string& name, const FileListOptions& options);

// The list's order: negative when a comes before b. A strict weak ordering: the parent
// entry first, then folders before files (both whatever the direction), then by column;
// equal texts (two "-" among them) compare equal.
int CompareFileListRows(const FileListRow& a, const FileListRow& b, int column, bool descending,
                        TFileSizeUnit unit);
// Sorts rows by column, stable (equal rows keep their order).
void SortFileList(std::vector<FileListRow>& rows, int column, bool descending, TFileSizeUnit unit);

// The folder with exactly one trailing "/" ("/" for the root).
std::string WithTrailingSlash(const std::string& folder);
// The parent folder of a folder ("/" stays "/"), with its trailing "/".
std::string ParentFolderOf(const std::string& folder);

}  // namespace pelm
