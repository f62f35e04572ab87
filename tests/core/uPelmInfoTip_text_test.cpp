/*
 * Checks the file-info tip for saved trainings and foreign files. FileInfoTipText puts a fixed
 * heading before labelled lines in groups (training, recording, original file, interface,
 * application), ends each line with \r\n and separates groups with a blank line.
 * BuildFileInfoLines returns the same lines as an optional list, with switches for labels and for
 * showing every line, and an optional date formatter. The helpers write a VTG with fixed times so
 * that the golden texts stay stable, and they read sizes from disk at assertion time.
 */
#include "core/uPelmInfoTip_text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "legacy_test_util.h"
#include "core/untSave.h"
#include "core/untVtg.h"
#include "platform/datetime.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;

// Fixed day-count times stand in for the save and recording clocks; the expected texts show them
// formatted.
constexpr TDateTime SavedAt = 45356.6043402778;     // 2024-03-05 14:30:15
constexpr TDateTime RecordedAt = 45355.375;         // 2024-03-04 09:00:00
constexpr std::string_view Heading = "PELM : Remivo - FileInfo\r\r";

// Sizes are read back from disk so the golden text need not know how large the written file is.
std::string SizeOnDisk(const std::string& path) { return std::to_string(fs::file_size(path)) + " bytes"; }

// A training as the program saves it under path, its save time fixed for the golden text.
TTraining SavedTraining(const std::string& path, TTraining training = EmptiedTraining()) {
    // DescribeWrittenFile fills the header for path as a VTG training; both times are set after it
    // so that whatever it recorded is replaced by the fixed values.
    InitTrainingHeader(training.Header);
    DescribeWrittenFile(training, path, FileTypeVtg, ContentTraining, true);
    training.Header.SaveTime = SavedAt;
    training.Header.Date = RecordedAt;
    return training;
}

std::string Write(const std::string& path, const TTraining& training) {
    // A failed write is reported, but the path is still returned so a test can chain its checks.
    EXPECT_TRUE(WriteVtgFile(path, training, false));
    return path;
}

// The tip line of path that starts with label, or "" when there is none.
std::string LineStarting(const std::string& path, std::string_view label) {
    // Labelled, without show-all; an unreadable file gives nullopt and so "".
    const std::optional<std::vector<std::string>> lines = BuildFileInfoLines(path, true, false);
    if (lines) {
        for (const std::string& line : *lines) {
            if (line.starts_with(label)) return line;
        }
    }
    return {};
}

// A foreign file's made-up header takes its dates from the file's last-write time.
void SetLastWrite(const std::string& path) {
    using namespace std::chrono;
    // 13:30:15 UTC is 14:30:15 in Amsterdam (winter time).
    const sys_seconds utc = sys_days{2024y / March / 5} + 13h + 30min + 15s;
    // Converts to the file clock that last_write_time expects.
    fs::last_write_time(path, file_clock::from_sys(utc));
}

TEST(FileInfoTipText, SavedTrainingShowsEveryGroupAndTheProgramVersion) {
    TempFolder folder;
    const std::string path = folder.file("evening row.vtg");
    TTraining training = EmptiedTraining();
    // A nonzero distance makes the file type read Training instead of User.
    training.Workout.Distance = 2000;  // something rowed: saved as a training
    training = SavedTraining(path, training);
    training.Header.Title.set("Evening row");
    training.Header.Name.set("Åsa Rower");
    training.Header.Event.set("Club race");
    // These codes index name tables, giving the interface lines shown below.
    training.Header.InterfaceType = 2;
    training.Header.Protocol = 3;
    Write(path, training);

    EXPECT_EQ(FileInfoTipText(path),
              std::string(Heading) +
                  "Training Filename: evening row.vtg\r\n"
                  "Training Date/Time: 3/5/2024 2:30:15 PM\r\n"
                  "Training Size: " + SizeOnDisk(path) + "\r\n"
                  "Training Filetype: Training (VTG)\r\n"
                  "\r\n"
                  "Recording Title: Evening row\r\n"
                  "Recording Name: Åsa Rower\r\n"
                  "Recording Date/Time: 3/4/2024 9:00:00 AM\r\n"
                  "Recording Event: Club race\r\n"
                  "\r\n"
                  "Interface type: DV3 Interface\r\n"
                  "Interface protocol: DV3W\r\n"
                  "\r\n"
                  "Application name: PELM\r\n"
                  "Application version: 1.1.3.1\r\n");
}

TEST(FileInfoTipText, ForeignFileHasNoTrainingNameAndShowsItsFullPathAsOriginal) {
    TempFolder folder;
    const std::string path = CopyFixture(folder, "strokes.qlo", "strokes.qlo");
    SetLastWrite(path);

    // A foreign file has no Training group; its title and name come from the base name, and its
    // date from the last-write time. It has no Application version line.
    EXPECT_EQ(FileInfoTipText(path),
              std::string(Heading) +
                  "Recording Title: strokes\r\n"
                  "Recording Name: strokes\r\n"
                  "Recording Date/Time: 3/5/2024 2:30:15 PM\r\n"
                  "\r\n"
                  "Original Filename: " + path + "\r\n"
                  "Original Date/Time: 3/5/2024 2:30:15 PM\r\n"
                  "Original Size: " + SizeOnDisk(path) + "\r\n"
                  "Original Filetype: Stroke Data (QLO)\r\n"
                  "\r\n"
                  "Application name: PELM\r\n");
}

// An empty title, an empty name and a zero date empty the Recording group, and no Original group
// follows, so its separator and the next one stand together.
TEST(FileInfoTipText, HeaderWithoutTitleAndOriginalGivesTwoEmptyLinesInARow) {
    TempFolder folder;
    const std::string path = folder.file("untitled.vtg");
    TTraining training = SavedTraining(path);
    training.Header.Title.set("");
    training.Header.Name.set("");
    training.Header.Date = 0.0;
    Write(path, training);

    EXPECT_EQ(FileInfoTipText(path),
              std::string(Heading) +
                  "Training Filename: untitled.vtg\r\n"
                  "Training Date/Time: 3/5/2024 2:30:15 PM\r\n"
                  "Training Size: " + SizeOnDisk(path) + "\r\n"
                  "Training Filetype: User (VTG)\r\n"
                  "\r\n"
                  "\r\n"
                  "Application name: PELM\r\n"
                  "Application version: 1.1.3.1\r\n");
}

TEST(FileInfoTipText, IsEmptyForAMissingOrUnreadableFileOrNoName) {
    TempFolder folder;
    const std::string broken = CopyFixture(folder, "short.qlo", "short.qlo");
    // A missing file, a truncated QLO, an unsupported type and an empty name each give an empty
    // tip.
    for (const std::string& name : {folder.file("gone.vtg"), broken, folder.file("plain.txt"), std::string()}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FileInfoTipText(name), "");
    }
    EXPECT_FALSE(BuildFileInfoLines(folder.file("gone.vtg"), true, false));
}

// Only the described file is looked up on disk, never a path out of its header: a crafted
// header must not make the shell touch another path. The training's own size is the
// described file's, wherever the header says it was saved.
TEST(FileInfoTipText, SizesOfOtherPathsNamedInTheHeaderComeFromTheHeader) {
    TempFolder folder;
    const std::string other = folder.file("other.bin");
    // If the tip read this path from disk it would show 99999 bytes, not the header's 4321.
    PutBytes(other, std::vector<std::uint8_t>(99999, 0));
    const std::string path = folder.file("moved.vtg");
    // The header names other as the saved file, but the file sits at path.
    TTraining training = SavedTraining(other);
    training.Header.DataSize = 1234;
    training.Header.OrgFileName.set(other);
    training.Header.OrgSize = 4321;
    Write(path, training);

    EXPECT_EQ(LineStarting(path, "Training Size"), "Training Size: " + SizeOnDisk(path));
    EXPECT_EQ(LineStarting(path, "Original Filename"), "Original Filename: " + other);
    EXPECT_EQ(LineStarting(path, "Original Size"), "Original Size: 4321 bytes");

    // Saved where it is: the size on disk.
    const std::string here = folder.file("here.vtg");
    // This path folds to here, so it counts as the described file and its size comes from disk
    // rather than from DataSize.
    training = SavedTraining(folder.file("./sub/../here.vtg"));
    training.Header.DataSize = 1234;
    Write(here, training);
    EXPECT_EQ(LineStarting(here, "Training Size"), "Training Size: " + SizeOnDisk(here));
}

// Holds one call of BuildFileInfoLines: what names the case for the trace, and lines is the exact
// list expected.
struct LinesCase {
    const char* what;
    bool withLabels;
    bool showAll;
    std::vector<std::string> lines;
};

// Codes beyond their tables count as 0: no line, or an empty value when every line is shown.
TEST(BuildFileInfoLines, LabelsAndShowAllOverCodesBeyondTheirTables) {
    TempFolder folder;
    const std::string path = folder.file("codes.vtg");
    TTraining training = SavedTraining(path);
    training.Header.FileName.set("");
    training.Header.SaveTime = 0.0;
    training.Header.DataSize = 0;
    training.Header.FileType = 0;
    training.Header.ContentType = 0;
    training.Header.Title.set("T");
    training.Header.Name.set("");
    training.Header.Date = 0.0;
    // Protocol 200 and this interface code both fall beyond their tables, while the application
    // code is the last valid entry.
    training.Header.InterfaceType = static_cast<std::uint8_t>(InterfaceTypeNames.size());
    training.Header.Protocol = 200;
    training.Header.Application = static_cast<std::uint8_t>(ApplicationNames.size() - 1);
    Write(path, training);

    const LinesCase cases[] = {
        {"labelled", true, false, {"Recording Title: T", "", "Application name: CONVB", "Application version: 1.1.3.1"}},
        {"values alone", false, false, {"T", "", "CONVB", "1.1.3.1"}},
        {"every line, no group ends", true, true,
         {"Training Filename: -", "Training Date/Time: -", "Training Size: -", "Training Filetype: -",
          "Recording Title: T", "Recording Name: ", "Recording Description: ", "Recording Date/Time: -",
          "Recording Type: ", "Recording Event: ", "Original Filename: ", "Original Date/Time: -",
          "Original Size: -", "Original Filetype: -", "Interface type: ", "Interface protocol: ",
          "Application name: CONVB", "Application version: 1.1.3.1"}},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::vector<std::string>> lines = BuildFileInfoLines(path, c.withLabels, c.showAll);
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.lines);
    }
}

TEST(BuildFileInfoLines, DatesGoThroughTheCallersFormatter) {
    TempFolder folder;
    const std::string path = Write(folder.file("dated.vtg"), SavedTraining(folder.file("dated.vtg")));
    const std::optional<std::vector<std::string>> lines = BuildFileInfoLines(
        path, false, false, [](TDateTime value) { return value == SavedAt ? "saved" : "recorded"; });
    ASSERT_TRUE(lines);
    // In this values-only list, index 1 is the training date and index 7 the recording date. Both
    // go through the caller's formatter.
    EXPECT_EQ(lines->at(1), "saved");
    EXPECT_EQ(lines->at(7), "recorded");
}

struct SameNameCase {
    const char* a;
    const char* b;
    bool same;
};

// Paths are compared as written after . and .. are folded, with case kept, and an empty name never
// matches, not even another empty one.
TEST(IsSameFileName, ComparesPathsAsWrittenAfterFoldingDots) {
    const SameNameCase cases[] = {
        {"/data/a.vtg", "/data/a.vtg", true},
        {"/data/x/../a.vtg", "/data/./a.vtg", true},
        {"/data/a.vtg", "/data/b.vtg", false},
        {"/data/a.vtg", "/Data/a.vtg", false},  // case matters outside Windows
        {"", "", false},
        {"/data/a.vtg", "", false},
    };
    for (const SameNameCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(IsSameFileName(c.a, c.b), c.same);
    }
}

}  // namespace
}  // namespace pelm::test
