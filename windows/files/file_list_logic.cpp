/*
 * Builds the rows of a file list for one folder and orders them, with no screen involved.
 * ListFolder reads the directory and splits its entries into folders and mask-matching files. It
 * then has MakeRow stat each entry, fill every column text and, when asked, read the entry's
 * data-file header into the header columns, with several threads each filling its own range of
 * rows. The rows keep numeric sort keys (fileTime, dates, sizes, upperName) next to their texts.
 * CompareFileListRows and SortFileList use those keys so that no text has to be parsed again,
 * except the Size column.
 */
#include "windows/files/file_list_logic.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/untFiles.h"
#include "platform/format.h"
#include "ui/filenames.h"
#include "windows/files/ordered_stretches.h"

namespace pelm {

namespace {

// Indexed by TFileListColumn, so the order must match the enum; the three empty entries are the
// hidden path, kind and file-time columns, which have no caption and zero width.
constexpr FileListColumnInfo kColumns[flcColumnCount] = {
    {"Name", 165, false},
    {"Size", 75, true},
    {"Type", 95, false},
    {"Modified", 125, false},
    {"Attr", 40, false},
    {"", 0, false},
    {"", 0, false},
    {"", 0, false},
    {"TrainingFilename", 100, false},
    {"TrainingDate/Time", 100, false},
    {"TrainingSize", 100, true},
    {"TrainingFiletype", 100, false},
    {"RecordingTitle", 100, false},
    {"RecordingName", 100, false},
    {"RecordingDescription", 100, false},
    {"RecordingDate/Time", 100, false},
    {"RecordingType", 100, false},
    {"RecordingEvent", 100, false},
    {"OriginalFilename", 100, false},
    {"OriginalDate/Time", 100, false},
    {"OriginalSize", 100, true},
    {"OriginalFiletype", 100, false},
};

// Seconds between 1601-01-01 (the file-time epoch) and 1970-01-01.
constexpr std::int64_t kFileTimeEpochDelta = 11644473600LL;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// A header date as the list shows it, and its sort key (negative for "-").
double DateKey(double value) { return value > 1.0 && value < 73000.0 ? value : -1.0; }

// "%d bytes" as the header size texts show it, or "-"; the entry's own size stands for
// the file a header names, so no path read out of a file is ever looked at.
std::int64_t ShownSize(std::int64_t onDisk, std::int64_t stored) {
    // The on-disk size wins when it is at least 1; otherwise the stored size is used, and anything
    // below 1 becomes 0. For example, ShownSize(0, 512) gives 512, and ShownSize(0, -3) gives 0,
    // which SizeText shows as "-".
    const std::int64_t size = onDisk >= 1 ? onDisk : stored;
    return size >= 1 ? size : 0;
}
QString SizeText(std::int64_t size) {
    return size >= 1 ? QString::number(size) + QStringLiteral(" bytes") : QStringLiteral("-");
}

// Folders and special files are named by kind before the extension is looked at, so a pipe called
// "x.vtg" still shows as "Pipe".
QString TypeText(const std::string& name, mode_t mode, bool isFolder) {
    if (isFolder) return QStringLiteral("File folder");
    if (S_ISFIFO(mode)) return QStringLiteral("Pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("Device");
    if (S_ISSOCK(mode)) return QStringLiteral("Socket");
    const std::string_view ext = FileExtension(name);
    // No usable extension means one of length 0 or 1, or one that spans the whole name (a dot-name
    // such as ".profile"). Otherwise the first character of the extension is skipped and the rest
    // is upper-cased, so "a.vtg" becomes "VTG File".
    if (ext.size() <= 1 || ext.size() == name.size()) return QStringLiteral("File");
    return DecodeFileName(QByteArrayView(ext.data() + 1, static_cast<qsizetype>(ext.size() - 1))).toUpper() +
           QStringLiteral(" File");
}

// Writable by this user, by the permission bits alone (no look at the file again).
bool Writable(const struct stat& st) {
    // Cached on the first call, so a later change of the effective ids is not seen.
    static const uid_t uid = ::geteuid();
    static const gid_t gid = ::getegid();
    // The effective uid 0 counts as writable for everything. For others, only the first class that
    // matches (owner, else the primary effective group, else other) decides; supplementary groups
    // are not consulted.
    if (uid == 0) return true;
    if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
    if (st.st_gid == gid) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

// Case-insensitive for the letters A to Z only.
int CompareTextAscii(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // Only a to z are folded to upper case; other code units, accented letters among them,
        // compare by value. For example, "abc" against "ABD" gives -1 because 'C' is below 'D'.
        if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter one sorts first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Needs only operator<, so it works for QString, integers and doubles alike.
template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The number the Size column shows (a blank counts as 0).
std::int64_t SizeColumnValue(const QString& text, TFileSizeUnit unit) {
    QString number = text;
    // In KB mode the text is cut at the 'K', so "12 KB" gives "12 "; trimming then turns that into
    // 12. Text that does not parse, such as a folder's single blank, gives 0.
    if (unit == TFileSizeUnit::KB) {
        const qsizetype k = number.indexOf(QLatin1Char('K'));
        if (k >= 0) number.truncate(k);
    }
    bool ok = false;
    const qint64 value = number.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Called for every row, even one whose header was not read: an empty TVtgHeader still writes every
// header column along with its sort keys.
void FillHeaderColumns(FileListRow& row, const TVtgHeader& h) {
    auto text = [](const auto& s) { return Utf8(s.str()); };
    auto& t = row.texts;
    t[flcTrainingFilename] = text(h.FileName);
    t[flcTrainingDateTime] = Utf8(FormatDateTimeOrDash(h.SaveTime));
    // The header's own name stands for this file: its size is the entry's.
    row.sizes[0] = ShownSize(h.FileName.empty() ? 0 : row.size, h.DataSize);
    t[flcTrainingSize] = SizeText(row.sizes[0]);
    t[flcTrainingFiletype] = Utf8(FormatFileKind(h.ContentType, h.FileType));
    t[flcRecordingTitle] = text(h.Title);
    t[flcRecordingName] = text(h.Name);
    t[flcRecordingDescription] = text(h.Description);
    t[flcRecordingDateTime] = Utf8(FormatDateTimeOrDash(h.Date));
    t[flcRecordingType] = text(h.Type);
    t[flcRecordingEvent] = text(h.Event);
    t[flcOriginalFilename] = text(h.OrgFileName);
    t[flcOriginalDateTime] = Utf8(FormatDateTimeOrDash(h.OrgDate));
    row.sizes[1] = ShownSize(0, h.OrgSize);
    t[flcOriginalSize] = SizeText(row.sizes[1]);
    t[flcOriginalFiletype] = Utf8(FormatFileKind(h.OrgContentType, h.OrgFileType));
    // Same order as dates[0..2] in CompareFileListRows: training, recording, original.
    row.dates = {DateKey(h.SaveTime), DateKey(h.Date), DateKey(h.OrgDate)};
}

}  // namespace

const FileListColumnInfo& FileListColumn(int column) {
    // Out-of-range columns are clamped rather than rejected, so -5 gives the Name entry and 99
    // gives the last header column.
    return kColumns[std::clamp(column, 0, static_cast<int>(flcColumnCount) - 1)];
}

std::string FileListSizeText(std::int64_t bytes, bool isFolder, TFileSizeUnit unit) {
    if (isFolder) return " ";
    if (unit == TFileSizeUnit::Bytes) return std::to_string(bytes);
    // A file of a few bytes is not shown as empty.
    const std::int64_t kb = bytes <= 0 ? 0 : (bytes < 1024 ? 1 : bytes / 1024);
    return std::to_string(kb) + " KB";
}

std::vector<QString> SplitFileMask(const QString& mask) {
    std::vector<QString> patterns;
    // Empty parts are dropped, so "*.vtg; ;*.txt" gives two patterns and ";" alone falls back to
    // "*.*".
    for (const QString& part : mask.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty()) patterns.push_back(pattern);
    }
    if (patterns.empty()) patterns.emplace_back(QStringLiteral("*.*"));
    return patterns;
}

namespace {

// The mask's patterns as the bytes fnmatch compares; empty when every name matches.
struct EncodedMask {
    bool everything = false;
    std::vector<QByteArray> patterns;
    explicit EncodedMask(const std::vector<QString>& mask) {
        for (const QString& pattern : mask) {
            // A single "*" or "*.*" anywhere in the mask makes every name match, so "*.*" also
            // accepts names that have no dot, unlike plain fnmatch.
            if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) everything = true;
            patterns.push_back(EncodeFileName(pattern));
        }
    }
    bool Matches(const char* name) const {
        if (everything) return true;
        for (const QByteArray& pattern : patterns) {
            // FNM_CASEFOLD is a GNU extension; it makes letter case irrelevant in the comparison.
            if (fnmatch(pattern.constData(), name, FNM_CASEFOLD) == 0) return true;
        }
        return false;
    }
};

}  // namespace

bool MatchesFileMask(const std::string& name, const std::vector<QString>& patterns) {
    // Encodes the patterns again on every call; ListFolder builds one EncodedMask and reuses it
    // for the whole listing.
    return EncodedMask(patterns).Matches(name.c_str());
}

std::string WithTrailingSlash(const std::string& folder) {
    std::string result = folder;
    while (result.size() > 1 && result.back() == '/') result.pop_back();
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

std::string ParentFolderOf(const std::string& folder) {
    std::string result = WithTrailingSlash(folder);
    if (result == "/") return result;
    result.pop_back();
    const std::size_t slash = result.rfind('/');
    // "/a/b" is normalised to "/a/b/", trimmed to "/a/b", and cut after the slash at index 2,
    // giving "/a/". A name with no slash at all, such as "a", gives "/".
    return slash == std::string::npos ? std::string("/") : result.substr(0, slash + 1);
}

namespace {

// The pattern of the Modified column.
std::string ModifiedPattern(const FileListOptions& options) {
    // Worked out once per listing and passed to every MakeRow, so the format settings are not read
    // again for each row.
    if (!options.modifiedFormat.empty()) return options.modifiedFormat;
    const FormatSettings& fs = CurrentFormatSettings();
    return fs.ShortDateFormat + " " + fs.ShortTimeFormat;
}

FileListRow MakeRow(const std::string& folder, const std::string& name, const FileListOptions& options,
                    const std::string& modifiedPattern) {
    FileListRow row;
    row.name = name;
    row.isParent = name == "..";
    // The ".." row's path is the real parent with a trailing slash, not "folder/..".
    row.path = row.isParent ? ParentFolderOf(folder) : WithTrailingSlash(folder) + name;
    struct stat st {};
    // What a link points to; a dangling or looping link (ELOOP) is shown as itself.
    bool found = ::stat(row.path.c_str(), &st) == 0;
    // When neither call succeeds, found stays false and st stays zeroed. The row then has no
    // folder flag, size 0, no "R" mark and no Modified text.
    if (!found) found = ::lstat(row.path.c_str(), &st) == 0;
    row.isFolder = found && S_ISDIR(st.st_mode);
    const bool regular = found && S_ISREG(st.st_mode);
    row.size = regular ? static_cast<std::int64_t>(st.st_size) : 0;
    auto& t = row.texts;
    if (row.isParent) {
        t[flcName] = options.parentCaption;
        t[flcSize] = QStringLiteral(" ");
        t[flcType] = QStringLiteral(" ");
        t[flcModified] = QStringLiteral(" ");
        t[flcAttr] = QStringLiteral(" ");
    } else {
        QString caption = DecodeFileName(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
        if (options.hideFileExt && !row.isFolder) {
            const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
            // A dot at index 0 is not treated as an extension, so ".profile" keeps its whole name
            // while "a.b.c" becomes "a.b".
            if (dot > 0) caption.truncate(dot);
        }
        t[flcName] = caption;
        // Stored only for rows other than the parent row; CompareFileListRows upper-cases
        // texts[flcName] when this is empty.
        row.upperName = caption.toUpper();
        t[flcSize] = Utf8(FileListSizeText(row.size, row.isFolder, options.sizeUnit));
        t[flcType] = TypeText(name, st.st_mode, row.isFolder);
        QString attr;
        if (found && !Writable(st)) attr += QLatin1Char('R');
        if (!name.empty() && name[0] == '.') attr += QLatin1Char('H');
        t[flcAttr] = attr;
    }
    if (found) {
        const std::int64_t seconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
        // Seconds are moved to the 1601 epoch and counted in 100 ns units. For example, tv_sec 0
        // with tv_nsec 500 gives 11644473600 * 10^7 + 5 = 116444736000000005. The parent row gets
        // this key as well, but its Modified text stays blank.
        row.fileTime = (seconds + kFileTimeEpochDelta) * 10000000LL + st.st_mtim.tv_nsec / 100;
        if (!row.isParent) {
            const TDateTime local = UtcToLocal(UnixToDateTime(seconds));
            t[flcModified] = Utf8(FormatDateTime(modifiedPattern, local));
        }
    }
    t[flcPath] = DecodeFileName(QByteArrayView(row.path.data(), static_cast<qsizetype>(row.path.size())));
    t[flcKind] = row.isFolder ? QStringLiteral("dir") : QStringLiteral("file");
    // The hidden column holds the same number as fileTime, written in decimal.
    t[flcFileTime] = QString::number(row.fileTime);

    TVtgHeader header{};
    // Only a regular file is opened: a pipe or a device would block the read.
    if (options.readHeaders && regular && !row.isParent) {
        std::uint32_t version = 0;
        row.headerRead = ReadRegularFileHeader(row.path, header, version, false);
        // A failed read resets the header to empty, so that whatever the reader left partly filled
        // in is not shown.
        if (!row.headerRead) header = TVtgHeader{};
    }
    FillHeaderColumns(row, header);
    return row;
}

}  // namespace

FileListRow MakeFileListRow(const std::string& folder, const std::string& name, const FileListOptions& options) {
    return MakeRow(folder, name, options, ModifiedPattern(options));
}

bool ListFolder(const std::string& folder, const FileListOptions& options, std::vector<FileListRow>& rows) {
    rows.clear();
    const std::string dir = WithTrailingSlash(folder);
    DIR* stream = ::opendir(dir.c_str());
    if (stream == nullptr) return false;
    // The mask is built once; it only filters non-folders, so folders are listed whatever the
    // mask.
    const EncodedMask mask(SplitFileMask(options.mask));
    std::vector<std::string> folders;
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(stream)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0) continue;
        if (std::strcmp(name, "..") == 0) {
            // ".." is kept only when enabled and the folder is not the root. It goes into folders,
            // so it lands among the folder rows.
            if (options.parentEnabled && dir != "/") folders.emplace_back(name);
            continue;
        }
        // Hidden dot-names are dropped before the mask and the folder test.
        if (!options.showHidden && name[0] == '.') continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Only an unknown type or a symbolic link costs a stat, which follows the link; a link to
        // a folder therefore lists as a folder.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            isFolder = ::stat((dir + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder) {
            if (options.showFolders) folders.emplace_back(name);
        } else if (mask.Matches(name)) {
            files.emplace_back(name);
        }
    }
    ::closedir(stream);

    // Folders first, then files, each in the order found. The rows are made (a stat and a
    // header read each) on a few threads, each filling its own stretch of the list.
    std::vector<const std::string*> names;
    names.reserve(folders.size() + files.size());
    // The pointers point into folders and files, which are not changed after this point, so they
    // stay valid while the threads run.
    for (const std::string& name : folders) names.push_back(&name);
    for (const std::string& name : files) names.push_back(&name);
    const std::string modifiedPattern = ModifiedPattern(options);
    // Sized before the threads start, so that each one assigns its own indexes and the vector
    // never reallocates.
    rows.resize(names.size());
    RunStretches(names.size(), StretchCount(names.size()), [&](unsigned, std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) rows[i] = MakeRow(dir, *names[i], options, modifiedPattern);
    });
    if (!options.showReadOnly) {
        // Read-only rows are dropped after they are made, because the "R" mark is only known once
        // stat has run.
        std::erase_if(rows, [](const FileListRow& row) { return row.texts[flcAttr].contains(QLatin1Char('R')); });
    }
    return true;
}

namespace {

// The parent entry and the folders keep their place whatever the direction: the order of
// two rows by their kinds, and whether that decides it.
int CompareKinds(const FileListRow& a, const FileListRow& b, bool& decided) {
    decided = true;
    // Two parent rows compare equal and count as decided, so the column is never consulted for
    // them.
    if (a.isParent != b.isParent) return a.isParent ? -1 : 1;
    if (a.isParent) return 0;
    if (a.isFolder != b.isFolder) return a.isFolder ? -1 : 1;
    decided = false;
    return 0;
}

}  // namespace

int CompareFileListRows(const FileListRow& a, const FileListRow& b, int column, bool descending,
                        TFileSizeUnit unit) {
    bool decided = false;
    const int kinds = CompareKinds(a, b, decided);
    // Returned before the direction is applied, which keeps ".." and the folders on top whether
    // the sort is ascending or descending.
    if (decided) return kinds;
    int result = 0;
    switch (column) {
        case flcName:
            // The stored keys are compared in place: copying them would cost two atomic
            // counts per comparison.
            if (!a.upperName.isEmpty() && !b.upperName.isEmpty()) {
                result = Sign(a.upperName, b.upperName);
            } else {
                result = Sign(a.upperName.isEmpty() ? a.texts[flcName].toUpper() : a.upperName,
                              b.upperName.isEmpty() ? b.texts[flcName].toUpper() : b.upperName);
            }
            break;
        case flcSize:
            // Parses both Size texts on every comparison; SortFileList avoids that cost for this
            // column.
            result = Sign(SizeColumnValue(a.texts[flcSize], unit), SizeColumnValue(b.texts[flcSize], unit));
            break;
        case flcModified:
            result = Sign(a.fileTime, b.fileTime);
            break;
        case flcTrainingDateTime:
        case flcRecordingDateTime:
        case flcOriginalDateTime: {
            // Maps the column to its place in dates, in the order FillHeaderColumns wrote them.
            const std::size_t i = column == flcTrainingDateTime ? 0 : (column == flcRecordingDateTime ? 1 : 2);
            const bool dashA = a.dates[i] < 0;
            const bool dashB = b.dates[i] < 0;
            // "-" before every date; two "-" are equal.
            if (dashA || dashB) {
                result = dashA == dashB ? 0 : (dashA ? -1 : 1);
            } else {
                result = Sign(a.dates[i], b.dates[i]);
            }
            break;
        }
        case flcTrainingSize:
            result = Sign(a.sizes[0], b.sizes[0]);
            break;
        case flcOriginalSize:
            result = Sign(a.sizes[1], b.sizes[1]);
            break;
        default:
            // Every other column, the hidden ones included, compares its text with ASCII-only case
            // folding; flcFileTime is therefore compared as text here, while flcModified uses the
            // numeric key.
            if (column > 0 && column < flcColumnCount) result = CompareTextAscii(a.texts[column], b.texts[column]);
            break;
    }
    // Only the column result is negated; the kind order was returned earlier and is never
    // reversed.
    return descending ? -result : result;
}

void SortFileList(std::vector<FileListRow>& rows, int column, bool descending, TFileSizeUnit unit) {
    // The order is found on indexes and the rows moved once: a row is large.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // The Size column gets its own path because its key has to be parsed out of the text.
    if (column == flcSize) {
        // The number each Size text shows, read once per row rather than per comparison.
        std::vector<std::int64_t> shown(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) shown[i] = SizeColumnValue(rows[i].texts[flcSize], unit);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            bool decided = false;
            const int kinds = CompareKinds(rows[a], rows[b], decided);
            if (decided) return kinds < 0;
            // Swapping the operands for a descending sort gives the same order as negating the
            // result, while the kind rule stays first.
            return (descending ? Sign(shown[b], shown[a]) : Sign(shown[a], shown[b])) < 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return CompareFileListRows(rows[a], rows[b], column, descending, unit) < 0;
        });
    }
    std::vector<FileListRow> sorted;
    sorted.reserve(rows.size());
    // Each row is moved exactly once, in sorted order. The moved-from rows are left behind in the
    // old vector and then replaced when it is assigned.
    for (std::size_t i : order) sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

}  // namespace pelm
