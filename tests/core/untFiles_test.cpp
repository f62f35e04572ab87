/*
 * Tests the two reading entry points, ReadTrainingFile for a whole training and ReadFileHeader for
 * the header a file list shows, across every legacy format. Table-driven cases run each fixture,
 * size limit, extension case, missing file, folder, pipe and device through both entry points.
 * They check the returned flag, the shape of the training, the made-up header fields, the progress
 * callback values, and the error boxes that RecordingHost captures. Both entry points are checked
 * with messages off, where the host must receive nothing, and with messages on. The last tests
 * cover the text helpers that turn type codes, dates, sizes and header parts into list text.
 */
#include "core/untFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "legacy_test_util.h"
#include "core/untFileError.h"
#include "core/untMkIV.h"
#include "core/untQiLo.h"
#include "core/untVes.h"
#include "core/untVtg.h"
#include "core/untVtr.h"
#include "platform/cp1252.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;

// ---- Every fixture through both entry points -----------------------------------------

struct FixtureCase {
    // Fixture name under the legacy fixture folder; its extension selects the reader.
    const char* file;
    bool reads;              // ReadTrainingFile
    bool headerValid;        // ReadFileHeader
    int typeCode;            // GetFileTypeCode
    int orgFileType;         // made-up header: original codes
    int orgContentKind;
    // Strokes keeps a slot at index 0, so this is size minus one: an empty training has a size of
    // 1 and a value of 0 here.
    std::size_t strokes;     // last stroke index after the read
    std::size_t intervals;
    const char* title;
};

// Only short.qlo has an invalid header. Five rows fail the whole read while their header still
// reads, and in every row the made-up OrgFileType equals the type code.
constexpr FixtureCase FixtureCases[] = {
    {"session.ves",       true,  true,  4,  4,  6, 3, 2, "session"},
    {"no_summary.ves",    true,  true,  4,  4,  6, 3, 0, "no_summary"},
    {"stroke.vtr",        true,  true,  6,  6,  5, 1, 0, "stroke"},
    {"user.ini",          true,  true,  2,  2,  7, 0, 0, "user"},
    {"user.mki",          true,  true,  9,  9,  7, 0, 0, "user"},
    {"kind1.mki",         false, true,  9,  9,  7, 0, 0, "kind1"},
    {"stroke.mkr",        true,  true,  11, 11, 5, 1, 0, "stroke"},
    {"session.mks",       true,  true,  10, 10, 6, 2, 3, "session"},
    {"strokes.qlo",       true,  true,  1,  1,  4, 3, 0, "strokes"},
    {"intervals.qlo",     true,  true,  1,  1,  3, 0, 2, "intervals"},
    {"curves.qlo",        true,  true,  1,  1,  1, 3, 0, "curves"},
    {"user.qlo",          false, true,  1,  1,  7, 0, 0, "user"},
    {"short.qlo",         false, false, 1,  1,  0, 0, 0, "short"},
    {"bad_number.qlo",    false, true,  1,  1,  4, 0, 0, "bad_number"},
    {"headings_only.qlo", false, true,  1,  1,  4, 0, 0, "headings_only"},
};

TEST(ReadTrainingFile, ReadsEveryFixtureIntoTheExpectedShapeAndMakesUpItsHeader) {
    for (const FixtureCase& c : FixtureCases) {
        SCOPED_TRACE(c.file);
        const std::string path = LegacyFixture(c.file);
        RecordingHost host;
        TTraining training;
        EXPECT_EQ(ReadTrainingFile(path, training, false), c.reads);
        // With messages off, a failing read must not touch the host either.
        EXPECT_EQ(host.calls(), 0) << "a silent read must not reach the host";
        // Strokes and Curves are kept in step, one curve per stroke slot, whether the read
        // succeeded or not.
        ASSERT_EQ(training.Strokes.size(), training.Curves.size());
        EXPECT_EQ(training.Strokes.size() - 1, c.strokes);
        EXPECT_EQ(training.Intervals.size(), c.intervals);
        if (c.reads) {
            EXPECT_EQ(+training.Header.OrgFileType, c.orgFileType);
            EXPECT_EQ(+training.Header.OrgContentType, c.orgContentKind);
            EXPECT_EQ(training.Header.Title.str(), c.title);
            // The made-up header records the full path it was read from.
            EXPECT_EQ(training.Header.OrgFileName.str(), path);
        } else {
            EXPECT_EQ(training.Header.Title.str(), "") << "a failed read leaves the training empty";
        }
        EXPECT_EQ(GetFileTypeCode(path), c.typeCode);

        TVtgHeader header{};
        // Seeded with 7 so the check below proves ReadFileHeader writes 0 for these formats rather
        // than leaving the value alone.
        std::uint32_t version = 7;
        EXPECT_EQ(ReadFileHeader(path, header, version, false), c.headerValid);
        EXPECT_EQ(version, 0u);
        if (c.headerValid) {
            EXPECT_EQ(+header.OrgFileType, c.orgFileType);
            EXPECT_EQ(+header.OrgContentType, c.orgContentKind);
            EXPECT_EQ(header.Title.str(), c.title);
            // These fields describe a saved file and are left at 0 for a header made up from a
            // foreign format; OrgSize gets the real byte count instead.
            EXPECT_EQ(+header.FileType, 0) << "the saved-file fields stay empty";
            EXPECT_EQ(+header.ContentType, 0);
            EXPECT_EQ(+header.DataSize, 0);
            EXPECT_EQ(+header.OrgSize, static_cast<std::int32_t>(fs::file_size(path)));
            EXPECT_EQ(+header.Active, 1);
            EXPECT_EQ(+header.PenWidth, 2);
            EXPECT_EQ(+header.Application, ApplicationPelm);
        }
    }
}

// The header is reused, so "Anyone" also proves the second read overwrote the name taken from
// "strokes.qlo".
TEST(ReadTrainingFile, QiLoHeadersTakeTheRowerNameFromTheFileName) {
    TVtgHeader header{};
    std::uint32_t version = 0;
    ASSERT_TRUE(ReadFileHeader(LegacyFixture("strokes.qlo"), header, version, false));
    EXPECT_EQ(header.Name.str(), "strokes");
    // A VES header takes its name from elsewhere, not from the file name.
    ASSERT_TRUE(ReadFileHeader(LegacyFixture("session.ves"), header, version, false));
    EXPECT_EQ(header.Name.str(), "Anyone");
}

TEST(LegacyFixtures, AreExactlyWhatThePackerMakesFromTheLayouts) {
    TempFolder folder;
    // Regenerates every fixture into an empty temp folder with the Python packer and compares each
    // one byte for byte with the checked-in copy. The count guard catches a packer that wrote
    // almost nothing.
    const std::string command = "python3 \"" + std::string(PELM_SOURCE_DIR) +
                                "/tests/tools/make_legacy_fixtures.py\" \"" + folder.file("") + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(folder.file(""))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(FileBytes(entry.path().string()), FileBytes(LegacyFixture(name)));
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// ---- Sizes at the limits of each format ------------------------------------------------

struct SizeCase {
    const char* fixture;
    const char* name;
    long long size;
    bool valid;
};

// Each fixture is copied to the given byte size. A VTR or INI file is valid only at exactly 218 or
// 106 bytes, a VES is refused at 20000 and accepted at 20001, an MKS is refused at 291 and
// accepted at 292, and the MKI and MKR sizes shown are refused.
constexpr SizeCase SizeCases[] = {
    {"stroke.vtr", "a.vtr", 217, false},     {"stroke.vtr", "a.vtr", 218, true},
    {"stroke.vtr", "a.vtr", 219, false},     {"session.ves", "a.ves", 20000, false},
    {"session.ves", "a.ves", 20001, true},   {"user.ini", "a.ini", 105, false},
    {"user.ini", "a.ini", 106, true},        {"user.ini", "a.ini", 107, false},
    {"user.mki", "a.mki", 77, false},        {"stroke.mkr", "a.mkr", 199, false},
    {"session.mks", "a.mks", 291, false},    {"session.mks", "a.mks", 292, true},
};

TEST(ReadFileHeader, AcceptsOnlyTheSizesOfEachFormat) {
    TempFolder folder;
    for (const SizeCase& c : SizeCases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size));
        const std::string path = CopyFixture(folder, c.fixture, c.name, c.size);
        TVtgHeader header{};
        std::uint32_t version = 0;
        EXPECT_EQ(ReadFileHeader(path, header, version, false), c.valid);
    }
}

TEST(ReadTrainingFile, RefusesFilesOfTheWrongSize) {
    TempFolder folder;
    for (const SizeCase& c : SizeCases) {
        // Only the sizes the header check refuses are used, so ReadTrainingFile must refuse them
        // before reading any content.
        if (c.valid) continue;
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size));
        TTraining training;
        EXPECT_FALSE(ReadTrainingFile(CopyFixture(folder, c.fixture, c.name, c.size), training, false));
    }
}

TEST(ReadTrainingFile, ATextSettingsFileNamedIniIsNoBinaryUserFile) {
    TempFolder folder;
    const std::string path = folder.file("pelm.ini");
    // A CRLF text settings file with an .ini extension must not be taken for the binary user file
    // that shares the extension.
    PutText(path, "[Options]\r\nLanguage=English\r\nAutoSave=1\r\n");
    TTraining training;
    EXPECT_FALSE(ReadTrainingFile(path, training, false));
}

// ---- Extensions, missing files, folders, messages -----------------------------------------

TEST(ReadTrainingFile, ExtensionsAreComparedWithoutLetterCase) {
    TempFolder folder;
    const std::string vtg = std::string(PELM_TEST_DATA) + "/vtg/chunked_080500.vtg";
    for (const char* name : {"training.vtg", "TRAINING.VTG", "Stroke.Vtr"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.file(name);
        // Names containing "troke" get the VTR fixture and the others the chunked VTG sample, so
        // upper, lower and mixed case are tried on two formats.
        fs::copy_file(std::string(name).find("troke") != std::string::npos ? LegacyFixture("stroke.vtr") : vtg,
                      path);
        TTraining training;
        EXPECT_TRUE(ReadTrainingFile(path, training, false));
        TVtgHeader header{};
        std::uint32_t version = 0;
        EXPECT_TRUE(ReadFileHeader(path, header, version, false));
    }
}

// A null headerMessage would mean the header read is expected to succeed with no box; every row
// below expects a header failure.
struct MessageCase {
    const char* name;
    bool createAsFolder;
    bool createAsFile;
    const char* wholeMessage;   // first error box of ReadTrainingFile with messages
    const char* headerMessage;  // first error box of ReadFileHeader with messages
};

constexpr MessageCase MessageCases[] = {
    {"missing.ves", false, false, "File \"%s\" not found", "File \"%s\" not found"},
    {"notes.txt", false, true, "Error reading file \"%s\"", "Error reading header of file \"%s\""},
    {"folder.vtg", true, false, "Error reading file \"%s\"", "Error reading header of file \"%s\""},
    {"folder.ves", true, false, "Error reading file \"%s\"", "Error reading header of file \"%s\""},
    {"folder.qlo", true, false, "Error reading file \"%s\"", "Error reading header of file \"%s\""},
    {"folder.ved", true, false, "Error reading file \"%s\"", "Error reading header of file \"%s\""},
};

// Replaces the first "%s" with the path; a pattern without "%s" makes find return npos, and
// replace then throws std::out_of_range.
std::string WithName(const char* pattern, const std::string& path) {
    std::string text = pattern;
    text.replace(text.find("%s"), 2, path);
    return text;
}

TEST(ReadTrainingFile, MessagesAppearOnlyWhenAskedForEvenOnInputOutputErrors) {
    TempFolder folder;
    for (const MessageCase& c : MessageCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        if (c.createAsFolder) fs::create_directory(path);
        if (c.createAsFile) PutText(path, "just some notes\n");

        // Even a failed read must report 0.0 first and -1.0 last to the progress callback, so the
        // progress display is always hidden again.
        std::vector<double> progress;
        {
            RecordingHost host;
            TTraining training;
            EXPECT_FALSE(ReadTrainingFile(path, training, false, [&](double v) { progress.push_back(v); }));
            TVtgHeader header{};
            std::uint32_t version = 0;
            const bool headerOk = ReadFileHeader(path, header, version, false);
            // The header read must fail exactly when a header message is expected.
            EXPECT_EQ(headerOk, c.headerMessage == nullptr);
            EXPECT_EQ(host.calls(), 0);
            ASSERT_GE(progress.size(), 2u);
            EXPECT_EQ(progress.front(), 0.0);
            EXPECT_EQ(progress.back(), -1.0);
        }
        {
            RecordingHost host;
            TTraining training;
            EXPECT_FALSE(ReadTrainingFile(path, training, true));
            ASSERT_FALSE(host.errors.empty());
            // Only the last box is compared, because a read may show more than one box before
            // giving up.
            EXPECT_EQ(host.errors.back(), WithName(c.wholeMessage, path));
            host.errors.clear();
            TVtgHeader header{};
            std::uint32_t version = 0;
            ReadFileHeader(path, header, version, true);
            if (c.headerMessage != nullptr) {
                ASSERT_FALSE(host.errors.empty());
                EXPECT_EQ(host.errors.back(), WithName(c.headerMessage, path));
            } else {
                EXPECT_TRUE(host.errors.empty());
            }
        }
    }
}

// ---- What the error box says about a damaged file ----------------------------------------

std::vector<std::uint8_t> VtgBytes(const std::string& path) {
    const std::string text = FileText(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ReadTrainingFile, TheErrorBoxSaysWhatIsWrongWithADamagedFile) {
    TempFolder folder;
    TTraining sample;
    EmptyTraining(sample);
    SetStrokeCount(sample, 3);
    const std::string whole = folder.file("whole.vtg");
    ASSERT_TRUE(WriteVtgFile(whole, sample, false));
    const std::vector<std::uint8_t> bytes = VtgBytes(whole);
    // Cutting five bytes leaves the last part's head incomplete, so the box must name the cut
    // file's own byte count.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 5);  // into the head of the last part
    // The mark and version of a real file, then a stroke part announcing 70000 strokes.
    std::vector<std::uint8_t> counted(bytes.begin(), bytes.begin() + 8);
    // The part head is a chunk id byte, then a 2-byte record size and a 4-byte count, both copied
    // in the host's byte order. A count of 70000 is 4465 above the 65535 limit that the box names.
    const std::uint16_t strokeSize = sizeof(TVtgStrokeData);
    const std::int32_t strokes = 70000;
    counted.push_back(VtgChunkStrokes);
    counted.insert(counted.end(), reinterpret_cast<const std::uint8_t*>(&strokeSize),
                   reinterpret_cast<const std::uint8_t*>(&strokeSize) + 2);
    counted.insert(counted.end(), reinterpret_cast<const std::uint8_t*>(&strokes),
                   reinterpret_cast<const std::uint8_t*>(&strokes) + 4);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string says;
    } cases[] = {
        {"cut.vtg", cut, "It is cut short: its " + std::to_string(cut.size()) + " bytes end inside a record."},
        {"notes.vtg", {'j', 'u', 's', 't', ' ', 'n', 'o', 't', 'e', 's'},
         "It is not a training file: it does not begin as one."},
        {"counted.vtg", counted, "A count in it is out of range: 70000 strokes, at most 65535."},
        {"short.vtr", std::vector<std::uint8_t>(217), "It has 217 bytes, but a stroke file (.vtr) has exactly 218: "
                                                      "it is cut short or not such a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        PutBytes(path, c.bytes);
        RecordingHost host;
        TTraining training;
        EXPECT_FALSE(ReadTrainingFile(path, training, true));
        // Exactly one box is expected, with the reason on the line after the file name.
        EXPECT_EQ(host.errors, std::vector<std::string>{"Error reading file \"" + path + "\"\r" + c.says});
        host.errors.clear();
        // A good file read next says nothing of the damaged one before it.
        EXPECT_TRUE(ReadTrainingFile(whole, training, true));
        EXPECT_TRUE(host.errors.empty());
    }
}

// ---- What is no regular file ------------------------------------------------------------

struct IrregularReadCase {
    const char* name;                               // the file's name, for its extension
    const char* reader;
    // Each lambda builds its own emptied training or header, so one case cannot see another's
    // state.
    std::function<bool(const std::string&)> read;   // true when the read succeeded
};

// Every format reader and header reader is called directly here, bypassing the entry points, to
// show each refuses an irregular file by itself.
const IrregularReadCase IrregularReadCases[] = {
    {"x.qlo", "ReadQiLoFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadQiLoFile(f, t); }},
    {"x.qlo", "ReadQiLoHeader", [](const std::string& f) { TVtgHeader h{}; return ReadQiLoHeader(f, h); }},
    {"x.ves", "ReadVesFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadVesFile(f, t); }},
    {"x.vtr", "ReadVtrFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadVtrFile(f, t); }},
    {"x.ini", "ReadIniFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadIniFile(f, t); }},
    {"x.vtg", "ReadVtgFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadVtgFile(f, t); }},
    {"x.vtg", "ReadVtgHeader", [](const std::string& f) { TVtgHeader h{}; std::uint32_t v = 0; return ReadVtgHeader(f, h, v, false); }},
    {"x.mki", "ReadMkiFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadMkiFile(f, t); }},
    {"x.mks", "ReadMksFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadMksFile(f, t); }},
    {"x.mkr", "ReadMkrFile", [](const std::string& f) { TTraining t = EmptiedTraining(); return ReadMkrFile(f, t); }},
    {"x.qlo", "QiLoTextFile::open", [](const std::string& f) { QiLoTextFile in; return in.open(f); }},
};

// "ved" is included so the header read of desktop files is covered; only the entry point tests use
// this list.
constexpr const char* KnownExtensions[] = {"qlo", "ves", "vtr", "ini", "vtg", "mki", "mks", "mkr", "ved"};
constexpr Irregular IrregularKinds[] = {Irregular::Pipe, Irregular::Device, Irregular::Folder};

TEST(IrregularFiles, EveryReaderRefusesThemAtOnce) {
    for (const Irregular kind : IrregularKinds) {
        for (const IrregularReadCase& c : IrregularReadCases) {
            SCOPED_TRACE(std::string(c.reader) + " of " + IrregularName(kind));
            TempFolder folder;
            const std::string path = folder.file(c.name);
            ASSERT_TRUE(MakeIrregular(kind, path));
            // Starts true so a read that never finished or never ran cannot pass as refused.
            bool ok = true;
            // Opening a FIFO for reading normally blocks until a writer appears, and a device may
            // never end. EndsWithoutWaiting fails the case if the read hangs instead of refusing.
            EXPECT_TRUE(EndsWithoutWaiting(path, [&] { ok = c.read(path); }));
            EXPECT_FALSE(ok);
        }
    }
}

// The file list's entry point skips the look before the read: the readers' own opens
// must still refuse at once (a desktop file only counts windows and reads nothing).
TEST(IrregularFiles, TheHeaderReadOfAListedFileNeverWaits) {
    for (const Irregular kind : IrregularKinds) {
        for (const char* extension : KnownExtensions) {
            SCOPED_TRACE(std::string(extension) + " as " + IrregularName(kind));
            TempFolder folder;
            const std::string path = folder.file(std::string("x.") + extension);
            ASSERT_TRUE(MakeIrregular(kind, path));
            bool header = true;
            TVtgHeader h{};
            EXPECT_TRUE(EndsWithoutWaiting(path, [&] {
                std::uint32_t version = 0;
                header = ReadRegularFileHeader(path, h, version, false);
            }));
            // Only a desktop file gets a successful header read, even when it is a pipe, device or
            // folder.
            EXPECT_EQ(header, std::string(extension) == "ved");
            if (!header) {
                // A refused header must leave ContentType at 0.
                EXPECT_EQ(h.ContentType, 0);
            }
        }
    }
}

TEST(IrregularFiles, BothEntryPointsRefuseThemAtOnceAndSayWhy) {
    for (const Irregular kind : IrregularKinds) {
        for (const char* extension : KnownExtensions) {
            SCOPED_TRACE(std::string(extension) + " as " + IrregularName(kind));
            TempFolder folder;
            const std::string path = folder.file(std::string("x.") + extension);
            ASSERT_TRUE(MakeIrregular(kind, path));
            RecordingHost host;
            bool whole = true;
            bool header = true;
            EXPECT_TRUE(EndsWithoutWaiting(path, [&] {
                TTraining training;
                whole = ReadTrainingFile(path, training, true);
                TVtgHeader h{};
                std::uint32_t version = 0;
                header = ReadFileHeader(path, h, version, true);
            }));
            EXPECT_FALSE(whole);
            EXPECT_FALSE(header);
            // A folder and other irregular files produce different boxes, chosen by the flag. The
            // expected box only has to appear somewhere among the recorded errors, because both
            // reads run with messages on.
            const FileError why = NotRegularFileError(kind == Irregular::Folder);
            const std::string box = FileErrorText(path, why.message, why.code);
            EXPECT_NE(std::find(host.errors.begin(), host.errors.end(), box), host.errors.end());
        }
    }
}

TEST(ReadTrainingFile, AMissingFileReportsOnlyStartAndEndToTheProgressCallback) {
    std::vector<double> progress;
    TTraining training;
    EXPECT_FALSE(ReadTrainingFile("/nonexistent/folder/a.ves", training, false,
                                  [&](double v) { progress.push_back(v); }));
    // A missing file reports no steps in between: exactly the start and the hide signal.
    EXPECT_EQ(progress, (std::vector<double>{0.0, -1.0}));
}

TEST(ReadTrainingFile, ProgressRunsFromZeroToOneThenHides) {
    std::vector<double> progress;
    TTraining training;
    ASSERT_TRUE(ReadTrainingFile(LegacyFixture("session.ves"), training, false,
                                 [&](double v) { progress.push_back(v); }));
    // At least four values are needed: the start, one or more steps, 1.0, and -1.0.
    ASSERT_GE(progress.size(), 4u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress[progress.size() - 2], 1.0);
    EXPECT_EQ(progress.back(), -1.0);
    // The loop checks the steps from index 1 up to the third-to-last value: none may go backwards
    // or pass 1.0.
    for (std::size_t i = 1; i + 2 < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        EXPECT_LE(progress[i], 1.0);
    }
}

TEST(ReadTrainingFile, EmptiesTheTrainingBeforeAndAfterAFailedRead) {
    TTraining training;
    // The training is filled first so the test proves a failing read resets every part, not just
    // the parts the QLO reader touches.
    SetStrokeCount(training, 5);
    SetIntervalCount(training, 2);
    training.Header.Title.set("old");
    training.Workout.Distance = 5;
    EXPECT_FALSE(ReadTrainingFile(LegacyFixture("bad_number.qlo"), training, false));
    EXPECT_EQ(training.Strokes.size(), 1u);
    EXPECT_EQ(training.Curves.size(), 1u);
    EXPECT_TRUE(training.Intervals.empty());
    EXPECT_TRUE(training.Raw.empty());
    EXPECT_TRUE(training.Header.Title.empty());
    EXPECT_EQ(+training.Workout.Distance, 0.0f);
}

TEST(ReadTrainingFile, ClearsCountdownsTooLargeForAnyInterval) {
    TempFolder folder;
    const std::string path = folder.file("countdown.qlo");
    // A header line with two headings, then one row of sixteen tab-separated values. The
    // assertions read 13 as WorkPerPulse, 65000 as a countdown larger than any interval, which is
    // cleared to 0, and 200 as IntervalPower.
    PutText(path, "Date x\r\nTime: y\r\nNumber         \tPower /stroke  \t\r\n"
                "      1\t      2\t      3\t      4\t      5\t      6\t      7\t      8\t"
                "      9\t     10\t     11\t     12\t     13\t      1\t  65000\t    200\t\r\n");
    TTraining training;
    ASSERT_TRUE(ReadTrainingFile(path, training, false));
    EXPECT_EQ(+training.Strokes[1].WorkPerPulse, 13.0f);
    EXPECT_EQ(+training.Strokes[1].IntervalCountdown, 0);
    EXPECT_EQ(+training.Strokes[1].IntervalPower, 200);
}

// ---- Made-up header details ---------------------------------------------------------------

TEST(ReadFileHeader, DatesAreTheFileTimeInLocalTime) {
    TempFolder folder;
    const std::string path = CopyFixture(folder, "stroke.vtr", "dated.vtr");
    // 2024-01-15 12:00:00 UTC; the C library's localtime gives the expected wall time
    // (13:00 in Amsterdam, where the tests normally run).
    using namespace std::chrono;
    const sys_seconds utc = sys_days{year{2024} / 1 / 15} + hours{12};
    // The file time is set to a fixed UTC instant, and the expected value comes from localtime_r,
    // so the check holds in any time zone. EncodeDate plus EncodeTime gives the whole days plus
    // the fraction of a day.
    fs::last_write_time(path, file_clock::from_sys(utc));
    TVtgHeader header{};
    std::uint32_t version = 0;
    ASSERT_TRUE(ReadFileHeader(path, header, version, false));
    const std::time_t t = system_clock::to_time_t(utc);
    std::tm local{};
    ASSERT_NE(localtime_r(&t, &local), nullptr);
    const double expected = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
                            EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, 0);
    EXPECT_NEAR(header.Date, expected, 1e-6);
    EXPECT_NEAR(header.OrgDate, expected, 1e-6);
}

TEST(ReadFileHeader, ASizeBeyondTheHeaderFieldIsClampedNotThrown) {
    TempFolder folder;
    const std::string path = folder.file("huge.ves");
    PutText(path, "");
    std::error_code ec;
    // 3 << 30 is 3221225472 bytes, above the int32 maximum of 2147483647, so OrgSize must be
    // clamped to that maximum.
    fs::resize_file(path, 3ull << 30, ec);  // sparse: no disk space is used
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    TVtgHeader header{};
    std::uint32_t version = 0;
    EXPECT_TRUE(ReadFileHeader(path, header, version, false));
    EXPECT_EQ(+header.OrgSize, std::numeric_limits<std::int32_t>::max());
}

TEST(ReadFileHeader, LongUtf8PathsAreConvertedBeforeTheyAreCut) {
    TempFolder folder;
    std::string e100;
    // The 100 é characters are 200 UTF-8 bytes but 100 CP1252 bytes. The folder, subfolder and
    // file name alone give well over 255 stored bytes, so the name is cut to 255. Cutting after
    // conversion means no character is split in half.
    for (int i = 0; i < 100; ++i) e100 += "\xC3\xA9";  // é: two UTF-8 bytes, one stored byte
    const fs::path dir = fs::path(folder.file(e100)) / e100;
    fs::create_directories(dir);
    const std::string path = (dir / (e100 + ".vtr")).string();
    fs::copy_file(LegacyFixture("stroke.vtr"), path);
    TVtgHeader header{};
    std::uint32_t version = 0;
    ASSERT_TRUE(ReadFileHeader(path, header, version, false));
    EXPECT_EQ(header.OrgFileName.length, 255);
    EXPECT_EQ(header.OrgFileName.str(), Cp1252ToUtf8(Utf8ToCp1252(path).substr(0, 255)));
    // The title is the file name without its extension, here the 200-byte UTF-8 string.
    EXPECT_EQ(header.Title.str(), e100);
}

// ---- Desktop files --------------------------------------------------------------------------

struct DesktopCase {
    const char* file;
    const char* description;
};

constexpr DesktopCase DesktopCases[] = {
    {"listed.ved", "4 window(s), 2 training(s)"},    // the "Windows" section this program writes
    {"sections.ved", "2 window(s), 1 training(s)"},  // Window_1, Window_2; Window_4 not reached
};

TEST(ReadVedHeader, CountsTheWindowsOfBothLayouts) {
    for (const DesktopCase& c : DesktopCases) {
        SCOPED_TRACE(c.file);
        TVtgHeader header{};
        std::uint32_t version = 0;
        ASSERT_TRUE(ReadFileHeader(LegacyFixture(c.file), header, version, false));
        EXPECT_EQ(header.Description.str(), c.description);
        // A desktop header gets file type 3 and content type 2, but a desktop file never reads as
        // a training.
        EXPECT_EQ(+header.FileType, 3);
        EXPECT_EQ(+header.ContentType, 2);
        TTraining training;
        EXPECT_FALSE(ReadTrainingFile(LegacyFixture(c.file), training, false));
    }
}

// ---- Texts -----------------------------------------------------------------------------------

TEST(GetFileTypeCode, MapsExtensionsToTheirRows) {
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"a.fitlog", 12}, {"a", 0}, {"a.Ves", 4}, {"/x/y.vtg", 5}, {"b.QLO", 1},
        {"c.mkr", 11}, {"d.fitlogs", 12}, {"e.xyz", 0}, {"dir.ves/f", 0}, {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetFileTypeCode(c.name), c.code) << c.name;
}

TEST(FormatFileKind, NamesContentAndFileType) {
    // The first argument is the content kind and the second the file type: 6 with 5 gives
    // "Training (VTG)". A content kind of 0 gives only "-", and unknown values give a dash for
    // each part.
    EXPECT_EQ(FormatFileKind(0, 5), "-");
    EXPECT_EQ(FormatFileKind(6, 5), "Training (VTG)");
    EXPECT_EQ(FormatFileKind(3, 1), "Intervals (QLO)");
    EXPECT_EQ(FormatFileKind(200, 200), "- (-)");
}

TEST(FormatDateTimeOrDash, ShowsOnlyPlausibleDates) {
    const FormatSettings settings = FormatSettings::Default();
    // Zero, 1, 73000, negative values and NaN all show as "-"; 38000.5 shows a date and noon,
    // while a whole 38000 shows only the date.
    for (double v : {0.0, 1.0, 73000.0, -5.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(FormatDateTimeOrDash(v, settings), "-") << v;
    EXPECT_EQ(FormatDateTimeOrDash(38000.5, settings), "1/14/2004 12:00:00 PM");
    EXPECT_EQ(FormatDateTimeOrDash(38000.0, settings), "1/14/2004");
}

TEST(FileNameOrDash, DropsTheFolder) {
    EXPECT_EQ(FileNameOrDash(""), "-");
    EXPECT_EQ(FileNameOrDash("/home/ann/row.vtg"), "row.vtg");
    EXPECT_EQ(FileNameOrDash("row.vtg"), "row.vtg");
}

TEST(FormatFileSizeText, LooksOnlyAtTheDescribedFile) {
    TempFolder folder;
    const std::string path = CopyFixture(folder, "stroke.vtr", "a.vtr");
    // The size of an existing file wins over the passed value; a missing file or an empty path
    // falls back to the value, and 0 or less shows as "-".
    EXPECT_EQ(FormatFileSizeText(path, 5), "218 bytes");
    EXPECT_EQ(FormatFileSizeText(folder.file("gone.vtr"), 5), "5 bytes");
    EXPECT_EQ(FormatFileSizeText("", 1234), "1234 bytes");
    EXPECT_EQ(FormatFileSizeText("", 0), "-");
    EXPECT_EQ(FormatFileSizeText("", -1), "-");
}

TEST(DescribeHeader, JoinsTheSelectedPartsInOrder) {
    const FormatSettings settings = FormatSettings::Default();
    TVtgHeader header{};
    header.Title.set("Row");
    header.Name.set("Ann");
    header.Note.set("easy");
    header.Date = 38000.5;
    // Parts always come in title, name, note order, whatever the order of the flags. The bool
    // chooses newlines over "; ", and empty parts keep their separator, so an empty title gives ";
    // Ann".
    EXPECT_EQ(DescribeHeader(header, DescribeTitle | DescribeName, false, settings), "Row; Ann");
    EXPECT_EQ(DescribeHeader(header, DescribeName | DescribeTitle | DescribeNote, true, settings),
              "Row\nAnn\neasy");
    EXPECT_EQ(DescribeHeader(header, DescribeDate | DescribeTime, false, settings),
              "1/14/2004; 12:00:00 PM");
    EXPECT_EQ(DescribeHeader(header, 0, false, settings), "");
    header.Title.set("");
    EXPECT_EQ(DescribeHeader(header, DescribeTitle | DescribeName, false, settings), "; Ann");
    EXPECT_EQ(DescribeHeader(header, DescribeTitle | DescribeDescription, false, settings), "; ");
}

}  // namespace
}  // namespace pelm::test
