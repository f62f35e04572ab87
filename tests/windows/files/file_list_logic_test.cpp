// The training-file list without a screen: size texts, masks, the listing of a folder
// (with entries that must not be opened) and the comparison the list sorts by.
#include "windows/files/file_list_logic.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "core/untSave.h"
#include "core/untTypes.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// Kilobytes come from integer division, so 1536 and 2047 both show "1 KB". A non-zero size below
// 1024 still shows "1 KB", while 0 shows "0 KB". A folder shows a single space in either unit.
TEST(FileListSizeText, KilobytesTruncateAndSmallFilesShowOne) {
    struct Case {
        std::int64_t bytes;
        bool folder;
        TFileSizeUnit unit;
        const char* text;
    };
    const Case cases[] = {
        {0, false, TFileSizeUnit::KB, "0 KB"},       {1, false, TFileSizeUnit::KB, "1 KB"},
        {1023, false, TFileSizeUnit::KB, "1 KB"},    {1024, false, TFileSizeUnit::KB, "1 KB"},
        {1536, false, TFileSizeUnit::KB, "1 KB"},    {2047, false, TFileSizeUnit::KB, "1 KB"},
        {2048, false, TFileSizeUnit::KB, "2 KB"},    {4096, true, TFileSizeUnit::KB, " "},
        {0, false, TFileSizeUnit::Bytes, "0"},       {12345, false, TFileSizeUnit::Bytes, "12345"},
        {4096, true, TFileSizeUnit::Bytes, " "},
    };
    // Streaming the byte count names the failing case.
    for (const Case& c : cases) {
        EXPECT_EQ(FileListSizeText(c.bytes, c.folder, c.unit), c.text) << c.bytes;
    }
}

TEST(FileListMask, SplitsAtSemicolonsAndMatchesIgnoringCase) {
    // Each part is trimmed of spaces, and the empty part after the trailing semicolon is dropped.
    EXPECT_EQ(SplitFileMask(QStringLiteral(" *.VTG ; *.mks ;")),
              (std::vector<QString>{QStringLiteral("*.VTG"), QStringLiteral("*.mks")}));
    // A mask of only spaces falls back to "*.*".
    EXPECT_EQ(SplitFileMask(QStringLiteral("  ")), std::vector<QString>{QStringLiteral("*.*")});
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // "*.*" matches a name with no dot, so it acts as "match everything". "a.vtg.bak" fails
    // "*.VTG", so the pattern must match the whole name. A name that starts with raw bytes outside
    // ASCII still matches by its extension.
    const Case cases[] = {
        {"a.vtg", "*.VTG", true},       {"A.VTG", "*.vtg", true},     {"a.vtg.bak", "*.VTG", false},
        {"noext", "*.*", true},         {".hidden", "*.*", true},     {"b.mks", "*.VTG;*.MKS", true},
        {"b.txt", "*.VTG;*.MKS", false}, {"\xff\xfe.vtg", "*.VTG", true},
    };
    for (const Case& c : cases) {
        // The mask goes through QString while the name is passed as its bytes, so matching works
        // on names that are not valid text.
        EXPECT_EQ(MatchesFileMask(c.name, SplitFileMask(QString::fromLatin1(c.mask))), c.match) << c.name;
    }
}

// Repeated trailing slashes collapse to one, and root stays "/". ParentFolderOf accepts a path
// with or without a trailing slash, returns it with one, and gives "/" as root's own parent.
TEST(FileListFolders, ParentAndTrailingSlash) {
    EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/a/b//"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/"), "/");
    EXPECT_EQ(ParentFolderOf("/a/b/"), "/a/");
    EXPECT_EQ(ParentFolderOf("/a"), "/");
    EXPECT_EQ(ParentFolderOf("/"), "/");
}

// A row as the listing makes it, with only what the comparison looks at.
FileListRow Row(const char* name, bool folder = false) {
    // Only the name, the folder flag and the name and kind texts are set, and every other field
    // keeps FileListRow's defaults.
    FileListRow row;
    row.name = name;
    row.isFolder = folder;
    row.texts[flcName] = QString::fromUtf8(name);
    row.texts[flcKind] = folder ? QStringLiteral("dir") : QStringLiteral("file");
    return row;
}

// dates[1] holds the recording date. A negative value stands for a missing date and shows "-", as
// a row without a readable header does.
FileListRow Dated(const char* name, double recording) {
    FileListRow row = Row(name);
    row.dates[1] = recording;
    row.texts[flcRecordingDateTime] = recording < 0 ? QStringLiteral("-") : QString::number(recording);
    return row;
}

std::vector<std::string> Names(const std::vector<FileListRow>& rows) {
    std::vector<std::string> names;
    for (const FileListRow& row : rows) names.push_back(row.name);
    return names;
}

// Each case is checked with a and b as given, then swapped, then in descending order. Rows marked
// fixed (the parent, folders against files) keep their sign when the order is reversed.
TEST(FileListCompare, ColumnRulesTable) {
    // Sets both the size text, which the Size column parses, and sizes[0], which the training-size
    // column reads. "9 KB" < "10 KB" only holds if the number is compared rather than the text.
    auto sized = [](const char* name, const char* size, std::int64_t training) {
        FileListRow row = Row(name);
        row.texts[flcSize] = QString::fromLatin1(size);
        row.sizes[0] = training;
        return row;
    };
    auto titled = [](const char* name, const char* title) {
        FileListRow row = Row(name);
        row.texts[flcRecordingTitle] = QString::fromLatin1(title);
        return row;
    };
    auto timed = [](const char* name, std::int64_t time) {
        FileListRow row = Row(name);
        // fileTime is the key the modified column sorts by.
        row.fileTime = time;
        return row;
    };
    struct Case {
        const char* what;
        FileListRow a;
        FileListRow b;
        int column;
        int ascending;  // the sign ascending; descending gives the opposite unless noted
        bool fixed;     // the same sign both ways (parent, folders)
    };
    // The parent is a folder with isParent set, and it goes ahead of other folders and of files in
    // both directions.
    FileListRow parent = Row("..", true);
    parent.isParent = true;
    const Case cases[] = {
        {"parent before a folder", parent, Row("A", true), flcName, -1, true},
        {"parent before a file", parent, Row("0"), flcSize, -1, true},
        {"folder before a file", Row("z", true), Row("a"), flcName, -1, true},
        {"names ignore case", Row("abc"), Row("ABD"), flcName, -1, false},
        {"equal names", Row("abc"), Row("ABC"), flcName, 0, false},
        {"KB number, not text", sized("a", "9 KB", 0), sized("b", "10 KB", 0), flcSize, -1, false},
        {"blank size is 0", sized("a", " ", 0), sized("b", "0 KB", 0), flcSize, 0, false},
        {"modified by file time", timed("a", 200), timed("b", 100), flcModified, 1, false},
        {"two dashes are equal", Dated("a", -1), Dated("b", -1), flcRecordingDateTime, 0, false},
        {"dash before a date", Dated("a", -1), Dated("b", 40000), flcRecordingDateTime, -1, false},
        {"date after a dash", Dated("a", 40000), Dated("b", -1), flcRecordingDateTime, 1, false},
        {"dates in order", Dated("a", 40000.5), Dated("b", 40000.25), flcRecordingDateTime, 1, false},
        {"bytes by number", sized("a", "", 12345), sized("b", "", 9999), flcTrainingSize, 1, false},
        {"dash size counts 0", sized("a", "", 0), sized("b", "", 1), flcTrainingSize, -1, false},
        {"text A-Z without case", titled("a", "row"), titled("b", "ROW"), flcRecordingTitle, 0, false},
        {"text order", titled("a", "Alpha"), titled("b", "beta"), flcRecordingTitle, -1, false},
    };
    for (const Case& c : cases) {
        // The exact values -1, 0 or 1 are expected, not just any number of the right sign.
        EXPECT_EQ(CompareFileListRows(c.a, c.b, c.column, false, TFileSizeUnit::KB), c.ascending) << c.what;
        // Swapping the arguments must flip the sign.
        EXPECT_EQ(CompareFileListRows(c.b, c.a, c.column, false, TFileSizeUnit::KB), -c.ascending) << c.what;
        // Descending negates the result, except for the fixed cases, whose sign stays the same.
        EXPECT_EQ(CompareFileListRows(c.a, c.b, c.column, true, TFileSizeUnit::KB),
                  c.fixed ? c.ascending : -c.ascending)
            << c.what << " (descending)";
    }
}

// The dated rows reverse with the direction, while the two dashes compare equal and keep their
// input order x1, x2 both ways.
TEST(FileListCompare, DashesComeFirstAscendingAndLastDescending) {
    std::vector<FileListRow> rows = {Dated("d1", 40001), Dated("x1", -1), Dated("d0", 40000), Dated("x2", -1)};
    SortFileList(rows, flcRecordingDateTime, false, TFileSizeUnit::KB);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"x1", "x2", "d0", "d1"}));
    SortFileList(rows, flcRecordingDateTime, true, TFileSizeUnit::KB);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"d1", "d0", "x1", "x2"}));
}

// Every column over random rows with many ties and dashes: irreflexive, antisymmetric and
// transitive, so the sort can rely on it.
TEST(FileListCompare, IsAStrictWeakOrderingInEveryColumn) {
    // A fixed seed gives the same rows on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<FileListRow> rows;
    for (int i = 0; i < 40; ++i) {
        // Three names, two of which differ in case, and dates that are -1 when i % 4 == 0 and
        // otherwise 40000 to 40004, give many ties.
        FileListRow row = Dated(i % 3 == 0 ? "same" : (i % 2 ? "b" : "A"), (i % 4 == 0) ? -1.0 : 40000 + i % 5);
        row.isFolder = i % 7 == 0;
        // Row 13 is the only parent, and 13 % 7 = 6, so it is not also flagged as a folder.
        row.isParent = i == 13;
        row.fileTime = random() % 4;
        row.sizes = {static_cast<std::int64_t>(random() % 3), 0};
        row.dates[0] = row.dates[1];
        // The size text ("0 KB" to "2 KB") is drawn independently of sizes[0], so the two size
        // columns sort differently.
        row.texts[flcSize] = QStringLiteral("%1 KB").arg(random() % 3);
        row.texts[flcRecordingTitle] = (random() % 2) ? QStringLiteral("-") : QStringLiteral("t");
        row.path = std::to_string(i);  // tells equal rows apart
        rows.push_back(row);
    }
    // Every column index from 0 to flcColumnCount - 1 is checked in both directions.
    for (int column = 0; column < flcColumnCount; ++column) {
        for (bool descending : {false, true}) {
            auto less = [&](const FileListRow& a, const FileListRow& b) {
                return CompareFileListRows(a, b, column, descending, TFileSizeUnit::KB) < 0;
            };
            for (const FileListRow& a : rows) {
                // No row is less than itself.
                ASSERT_FALSE(less(a, a)) << column;
                for (const FileListRow& b : rows) {
                    const int ab = CompareFileListRows(a, b, column, descending, TFileSizeUnit::KB);
                    const int ba = CompareFileListRows(b, a, column, descending, TFileSizeUnit::KB);
                    // Antisymmetry: comparing b with a gives exactly the negative of comparing a
                    // with b.
                    ASSERT_EQ(ab, -ba) << column;
                    for (const FileListRow& c : rows) {
                        // The triple loop runs 40 × 40 × 40 = 64,000 checks per column and
                        // direction.
                        if (less(a, b) && less(b, c)) {
                            ASSERT_TRUE(less(a, c)) << column;
                        }
                        // Equivalence is transitive too.
                        if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
                            ASSERT_TRUE(!less(a, c) && !less(c, a)) << column;
                        }
                    }
                }
            }
            std::vector<FileListRow> sorted = rows;
            // SortFileList has to match std::stable_sort path by path, which proves it keeps equal
            // rows in their input order.
            SortFileList(sorted, column, descending, TFileSizeUnit::KB);
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less));
            // Stable: equal rows keep their order, whatever keys the sort reads.
            std::vector<FileListRow> stable = rows;
            std::stable_sort(stable.begin(), stable.end(), less);
            for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(sorted[i].path, stable[i].path) << column;
        }
    }
}

// Training saves a real training file with a title, a person name and a date. Find returns a
// pointer into rows, which stays valid only until rows changes. The tests read the recorded errors
// and beeps from host.
class FileListFolder : public ::testing::Test {
protected:
    std::string Training(const std::string& name, const char* title, double date) {
        TTraining t;
        // The record is filled by InitTraining before the header fields are set on it.
        InitTraining(t);
        t.Header.Title.set(title);
        t.Header.Name.set("Carla");
        t.Header.Date = date;
        const std::string path = folder.file(name);
        t.Header.FileName.set(path);
        // EXPECT instead of ASSERT because the helper returns a value. On failure the path is
        // still returned, and the checks that follow fail on their own.
        EXPECT_TRUE(SaveTrainingAs(path, t, ContentTraining));
        return path;
    }
    const FileListRow* Find(const std::vector<FileListRow>& rows, const std::string& name) {
        for (const FileListRow& row : rows)
            if (row.name == name) return &row;
        return nullptr;
    }

    test::TempFolder folder;
    test::RecordingHost host;
};

// Entries that must never be opened, or that cannot be read, list at once and show "-"
// in the header columns; the training beside them shows its header.
TEST_F(FileListFolder, PipesLoopsDamagedAndEmptyFilesListWithoutWaiting) {
    Training("good.vtg", "Morning row", 45000.25);
    ASSERT_TRUE(test::MakeIrregular(test::Irregular::Pipe, folder.file("pipe.vtg")));
    ASSERT_TRUE(test::MakeIrregular(test::Irregular::Device, folder.file("device.vtg")));
    // The two links point at each other, so resolving either one never reaches a file.
    ASSERT_EQ(::symlink("loop-b.vtg", folder.file("loop-a.vtg").c_str()), 0);
    ASSERT_EQ(::symlink("loop-a.vtg", folder.file("loop-b.vtg").c_str()), 0);
    // "self" points at ".", so it has to be listed as a folder without being entered.
    ASSERT_EQ(::symlink(".", folder.file("self").c_str()), 0);  // a folder that holds itself
    // Has the .vtg name, but its content is no training.
    test::PutText(folder.file("damaged.vtg"), "VTG\x01 not a training at all");
    test::PutText(folder.file("empty.vtg"), "");
    test::PutText(folder.file("notes.txt"), "text");
    ::mkdir(folder.file("sub").c_str(), 0700);

    std::vector<FileListRow> rows;
    FileListOptions options;
    // With the parent turned off, no ".." row is added, and the listing holds only the folder's
    // entries.
    options.parentEnabled = false;
    // The listing runs under EndsWithoutWaiting with the pipe's path, which checks that listing
    // does not block on the pipe.
    ASSERT_TRUE(test::EndsWithoutWaiting(folder.file("pipe.vtg"), [&] {
        ListFolder(folder.path().string(), options, rows);
    }));
    // Sorting by name puts the folders "self" and "sub" first, then the files A to Z ignoring
    // case.
    SortFileList(rows, flcName, false, TFileSizeUnit::KB);
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"self", "sub", "damaged.vtg", "device.vtg", "empty.vtg",
                                                     "good.vtg", "loop-a.vtg", "loop-b.vtg", "notes.txt",
                                                     "pipe.vtg"}));
    const FileListRow* good = Find(rows, "good.vtg");
    ASSERT_NE(good, nullptr);
    // Of these entries, only good.vtg has its header read.
    EXPECT_TRUE(good->headerRead);
    EXPECT_EQ(good->texts[flcRecordingTitle], QStringLiteral("Morning row"));
    EXPECT_EQ(good->texts[flcRecordingName], QStringLiteral("Carla"));
    EXPECT_NE(good->texts[flcRecordingDateTime], QStringLiteral("-"));
    // The training size is shown in bytes from the row's size, whatever the list's size unit.
    EXPECT_EQ(good->texts[flcTrainingSize], QString::number(good->size) + QStringLiteral(" bytes"));
    EXPECT_TRUE(good->texts[flcTrainingFiletype].endsWith(QStringLiteral(" (VTG)"))) << good->texts[flcTrainingFiletype].toStdString();

    for (const char* name : {"pipe.vtg", "device.vtg", "loop-a.vtg", "damaged.vtg", "empty.vtg", "notes.txt"}) {
        const FileListRow* row = Find(rows, name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_FALSE(row->headerRead) << name;
        EXPECT_EQ(row->texts[flcKind], QStringLiteral("file")) << name;
        // Entries without a header show "-" in the columns that hold values, and leave the text
        // columns empty.
        for (int column : {flcTrainingDateTime, flcTrainingSize, flcTrainingFiletype, flcRecordingDateTime,
                           flcOriginalDateTime, flcOriginalSize, flcOriginalFiletype})
            EXPECT_EQ(row->texts[column], QStringLiteral("-")) << name << " column " << column;
        for (int column : {flcTrainingFilename, flcRecordingTitle, flcRecordingName, flcRecordingDescription})
            EXPECT_TRUE(row->texts[column].isEmpty()) << name << " column " << column;
    }
    EXPECT_EQ(Find(rows, "empty.vtg")->texts[flcSize], QStringLiteral("0 KB"));
    // "text" is 4 bytes, which the small-file rule shows as "1 KB".
    EXPECT_EQ(Find(rows, "notes.txt")->texts[flcSize], QStringLiteral("1 KB"));
    // A pipe is named by its type and shows a size of "0 KB" without being opened.
    EXPECT_EQ(Find(rows, "pipe.vtg")->texts[flcType], QStringLiteral("Pipe"));
    EXPECT_EQ(Find(rows, "pipe.vtg")->texts[flcSize], QStringLiteral("0 KB"));
    EXPECT_EQ(Find(rows, "self")->texts[flcKind], QStringLiteral("dir"));
    EXPECT_EQ(Find(rows, "sub")->texts[flcSize], QStringLiteral(" "));
    // None of these entries may report an error or beep through the host.
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(host.beeps, 0);
}

// A folder large enough to be read on several threads lists in the order the folder gives
// its entries, each row with the header of its own file.
TEST_F(FileListFolder, ManyFilesListInTheFoldersOrderEachWithItsOwnHeader) {
    constexpr int kFiles = 300;
    // One training saved, the others its bytes with another title.
    const std::string first = Training("t000.vtg", "Title 000", 45000);
    const std::string bytes = test::FileText(first);
    const std::size_t at = bytes.find("Title 000");
    ASSERT_NE(at, std::string::npos);
    for (int i = 1; i < kFiles; ++i) {
        char digits[8];
        // For i = 7, "%03d" gives "007", and the file becomes t007.vtg.
        std::snprintf(digits, sizeof digits, "%03d", i);
        std::string copy = bytes;
        // at + 6 skips "Title ", and three digits replace "000", so the file keeps its byte
        // length.
        copy.replace(at + 6, 3, digits);
        test::PutText(folder.file(std::string("t") + digits + ".vtg"), copy);
    }
    std::vector<std::string> order;
    // Reads the folder's own readdir order, leaving out "." and "..", which begin with a dot. No
    // other file here does.
    DIR* dir = ::opendir(folder.path().c_str());
    ASSERT_NE(dir, nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') order.emplace_back(entry->d_name);
    }
    ::closedir(dir);

    std::vector<FileListRow> rows;
    FileListOptions options;
    options.parentEnabled = false;
    ASSERT_TRUE(ListFolder(folder.path().string(), options, rows));
    // The rows come back unsorted, in readdir order, even though several threads read the headers.
    EXPECT_EQ(Names(rows), order);
    for (const FileListRow& row : rows) {
        EXPECT_TRUE(row.headerRead) << row.name;
        // The title's digits must match the name's, for example t042.vtg and "Title 042", so no
        // header lands on another file's row.
        EXPECT_EQ(row.texts[flcRecordingTitle].toStdString(), "Title " + row.name.substr(1, 3));
        EXPECT_EQ(row.path, folder.file(row.name));
    }
}

TEST_F(FileListFolder, MaskFoldersParentHiddenAndNamesThatAreNotUtf8) {
    Training("a.vtg", "A", 45000);
    test::PutText(folder.file("b.MKS"), "x");
    test::PutText(folder.file("c.txt"), "x");
    // Passes the mask and is listed with the H attribute, not filtered out.
    test::PutText(folder.file(".hidden.vtg"), "x");
    const std::string latin = std::string("caf\xe9.vtg");
    test::PutText(folder.file(latin), "x");
    ::mkdir(folder.file("z-folder").c_str(), 0700);
    FileListOptions options;
    options.mask = QStringLiteral("*.VTG;*.MKS");
    std::vector<FileListRow> rows;
    // The folder is given with a trailing slash, which the parent row's path below must cope with.
    ASSERT_TRUE(ListFolder(folder.path().string() + "/", options, rows));
    // Descending by name: c.txt is gone by mask, and ".hidden.vtg" comes last because '.' sorts
    // before letters.
    SortFileList(rows, flcName, true, TFileSizeUnit::KB);
    // The parent first, then the folders, whatever the direction.
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"..", "z-folder", latin, "b.MKS", "a.vtg", ".hidden.vtg"}));
    // The parent row's name text starts with a space.
    EXPECT_EQ(rows[0].texts[flcName], QStringLiteral(" Parent"));
    EXPECT_EQ(rows[0].path, ParentFolderOf(folder.path().string()));
    const FileListRow* hidden = Find(rows, ".hidden.vtg");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->texts[flcAttr], QStringLiteral("H"));
    // The name keeps its bytes, so it opens again.
    const FileListRow* odd = Find(rows, latin);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->path, folder.file(latin));
    EXPECT_EQ(odd->texts[flcSize], QStringLiteral("1 KB"));

    // The second listing reuses rows, and its old contents do not survive: z-folder is absent
    // below.
    options.showFolders = false;
    options.parentEnabled = false;
    // With hideFileExt set, "a.vtg" shows as "a" in the name column, while row.name keeps the full
    // name.
    options.hideFileExt = true;
    ASSERT_TRUE(ListFolder(folder.path().string(), options, rows));
    EXPECT_EQ(Find(rows, "z-folder"), nullptr);
    EXPECT_EQ(Find(rows, "a.vtg")->texts[flcName], QStringLiteral("a"));

    // A missing folder returns false and leaves rows empty.
    EXPECT_FALSE(ListFolder(folder.file("missing"), options, rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(FileListFolder, ReadOnlyEntriesShowR) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
    test::PutText(folder.file("ro.vtg"), "x");
    ::chmod(folder.file("ro.vtg").c_str(), 0444);
    std::vector<FileListRow> rows;
    ListFolder(folder.path().string(), FileListOptions{}, rows);
    EXPECT_EQ(Find(rows, "ro.vtg")->texts[flcAttr], QStringLiteral("R"));
}

}  // namespace
}  // namespace pelm
