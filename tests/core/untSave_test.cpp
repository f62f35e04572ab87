/*
 * Tests the save and export path of trainings, the text of the open dialogs' filter and the
 * shortening of paths for display. Most tests build a training with Recorded and send errors to a
 * RecordingHost through the SaveTest fixture. They then either call SaveTrainingAs with a content
 * kind, or call SaveTrainingDialog with a ScriptedDialog's callback, or with an empty callback
 * when a file name is already given. The 1-based filter index chosen in the dialog gives a content
 * kind from the first four letters of the filter's description, and the typed extension then picks
 * the writer. Assertions check the written file's first bytes or size and the training header
 * afterwards.
 */
#include "core/untSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "core/untHost.h"
#include "core/untQiLo.h"
#include "core/untVes.h"
#include "core/untVtg.h"
#include "platform/datetime.h"
#include "support/test_support.h"

namespace pelm {
namespace {

namespace fs = std::filesystem;

// Three strokes with time and curves, a fourth one without time, one interval.
TTraining Recorded(std::uint8_t contentKind) {
    // Strokes and Curves get five elements: element zero stays default and elements 1 to 4 hold
    // the data, so a training with its untimed stroke dropped has 4 elements left.
    TTraining t;
    EmptyTraining(t);
    InitTrainingSettings(t.Ini);
    InitTrainingHeader(t.Header);
    t.Header.FileType = FileTypeVtg;
    t.Header.ContentType = contentKind;
    t.Strokes.resize(5);
    t.Curves.resize(5);
    // Stroke i gets time 2.5·i and distance 10·i, so stroke 3 ends at 7.5 and 30, the workout
    // totals set below; stroke 4 keeps zero time and distance but still carries a curve.
    for (std::uint16_t i = 1; i <= 4; ++i) {
        TVtgStrokeData& s = t.Strokes[i];
        s.StrokeNumber = i;
        s.Time = i < 4 ? 2.5f * i : 0.0f;
        s.Distance = i < 4 ? 10.0f * i : 0.0f;
        s.Power = 200;
        s.StrokeRate = 24;
        s.StrokeLength = 120;
        s.IntervalNumber = 1;
        TVtgForceCurve& c = t.Curves[i];
        c.StrokeNumber = i;
        c.HasData = 1;
        // Samples run 100, 101, 102 and upward, which the full-data export case finds as
        // tab-separated text.
        for (int k = 0; k < CurveSampleCount; ++k) c.Samples[k] = static_cast<std::uint16_t>(100 + k);
    }
    t.Intervals.resize(1);
    t.Intervals[0].Number = 1;
    t.Intervals[0].AveragePower = 200;
    t.Workout.Distance = 30;
    t.Workout.Time = 7.5f;
    return t;
}

// A dialog that answers with a fixed choice and remembers what it was asked.
struct ScriptedDialog {
    // An empty answer stands for Cancel; asked is filled on every call, so a test can check the
    // request even when the dialog is cancelled.
    std::optional<SaveDialogChoice> answer;
    std::optional<SaveDialogRequest> asked;
    // The returned callback captures this, so the ScriptedDialog must stay alive until
    // SaveTrainingDialog returns; each test keeps it as a local in the same scope as the call.
    SaveDialogFn fn() {
        return [this](const SaveDialogRequest& request) {
            asked = request;
            return answer;
        };
    }
};

class SaveTest : public ::testing::Test {
protected:
    // Sends host messages to the recording member so tests can count errors; TearDown clears the
    // host again so no later test reaches this destroyed member.
    void SetUp() override {
        SetHost(&messages);
        BuildStrokeParameters();
    }
    void TearDown() override { SetHost(nullptr); }

    // Each test gets its own temporary folder, and folder.file builds a path inside it.
    test::TempFolder folder;
    test::RecordingHost messages;
};

// expected lists the content kind of each SaveFilters entry in order; the extra checks show that
// the match ignores letter case, needs all four letters (Tra gives 0) and gives 0 for an unknown
// description.
TEST(SaveFilters, ContentKindComesFromTheFirstFourLettersOfTheDescription) {
    const std::uint8_t expected[] = {6, 6, 6, 7, 3, 3, 3, 4, 4, 4, 1, 1, 1, 10};
    for (std::size_t i = 0; i < SaveFilters.size(); ++i)
        EXPECT_EQ(ContentKindOfFilter(SaveFilters[i].description), expected[i]) << SaveFilters[i].description;
    EXPECT_EQ(ContentKindOfFilter("training files"), 6);
    EXPECT_EQ(ContentKindOfFilter("All files (*.*)"), 0);
    EXPECT_EQ(ContentKindOfFilter("Tra"), 0);
    const std::string text = SaveFilterText();
    // The first 40 characters hold the first two filters as description|pattern pairs, and the
    // whole text ends with a bar after the last pattern.
    EXPECT_EQ(text.substr(0, 40), "Trainings (*.vtg)|*.vtg|Session (*.ves)|");
    EXPECT_TRUE(text.ends_with("|Full stroke data, Text files (*.txt)|*.txt|"));
}

// Each combination writes the file its signature names; the rest write nothing.
TEST_F(SaveTest, TheWriterIsChosenByContentKindAndExtension) {
    enum Signature { Vtg, Ves, Vtr, BinaryIni, Xls, Xml, QiLo, TextHeading, FullData, Nothing };
    struct Case {
        std::uint8_t kind;
        const char* name;
        Signature signature;
        const char* heading;  // the text's first characters, or QiLo's content kind as a digit
    };
    // Kind 5 writes the stroke file whatever the extension, kind 8 writes a training even to .txt,
    // the extension match ignores case (ints.XLS), and the last four combinations have no writer
    // at all.
    const Case cases[] = {
        {1, "curves.qlo", QiLo, "1"},        {1, "curves.txt", TextHeading, "Stroke\tStrokelength"},
        {1, "curves.xls", Xls, ""},          {3, "ints.qlo", QiLo, "3"},
        {3, "ints.txt", TextHeading, "Number\tPower avg."},  {3, "ints.XLS", Xls, ""},
        {4, "strokes.qlo", QiLo, "4"},       {4, "strokes.txt", TextHeading, "Number\tPower (W)"},
        {4, "strokes.xls", Xls, ""},         {5, "one.anything", Vtr, ""},
        {6, "t.ves", Ves, ""},               {6, "t.vtg", Vtg, ""},
        {6, "t.fitlog", Xml, ""},            {9, "r.ves", Ves, ""},
        {9, "r.vtg", Vtg, ""},               {9, "r.fitlog", Xml, ""},
        {7, "u.vtg", Vtg, ""},               {7, "u.ini", BinaryIni, ""},
        {8, "m.txt", Vtg, ""},               {10, "full.dat", FullData, ""},
        {3, "ints.vtg", Nothing, ""},        {6, "t.txt", Nothing, ""},
        {7, "u.xls", Nothing, ""},           {0, "none.vtg", Nothing, ""},
    };
    const TTraining training = Recorded(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.name);
        const std::string name = folder.file(c.name);
        // Errors are cleared for each case, so the single-error check below sees only this case's
        // message.
        messages.errors.clear();
        const bool ok = SaveTrainingAs(name, training, c.kind);
        // A refused combination must return false, leave no file behind and report exactly one
        // error saying the file was not written.
        if (c.signature == Nothing) {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(fs::exists(name));
            ASSERT_EQ(messages.errors.size(), 1u);
            EXPECT_NE(messages.errors[0].find("was not written"), std::string::npos);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_TRUE(messages.errors.empty());
        const std::string bytes = test::FileText(name);
        switch (c.signature) {
            case Vtg: EXPECT_EQ(bytes.substr(0, 4), "MIL "); break;
            case Ves: EXPECT_GE(static_cast<std::int64_t>(bytes.size()), VesMinFileSize); break;
            // For this training the stroke file is exactly 218 bytes and the binary settings file
            // 106 bytes.
            case Vtr: EXPECT_EQ(bytes.size(), 218u); break;
            case BinaryIni: EXPECT_EQ(bytes.size(), 106u); break;
            case Xls: EXPECT_EQ(bytes.substr(0, 4), "\xD0\xCF\x11\xE0"); break;
            case Xml: EXPECT_EQ(bytes.substr(0, 5), "<?xml"); break;
            case QiLo: {
                TVtgHeader header{};
                ASSERT_TRUE(ReadQiLoHeader(name, header));
                // The QiLo header keeps the content kind it was exported from; heading holds that
                // kind as one digit, so subtracting '0' gives 1, 3 or 4.
                EXPECT_EQ(header.OrgContentType, c.heading[0] - '0');
                break;
            }
            case TextHeading: EXPECT_EQ(bytes.substr(0, std::string_view(c.heading).size()), c.heading); break;
            case FullData:
                // One heading line and a line per stroke with curve data, each with 80 samples.
                EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5);
                EXPECT_NE(bytes.find("\t100\t101\t102"), std::string::npos);
                break;
            case Nothing: break;
        }
    }
}

TEST_F(SaveTest, TheFilterGivesTheContentAndTheTypedExtensionTheFormat) {
    struct Case {
        int filterIndex;
        const char* typed;
        const char* written;
        const char* signature;
        std::uint8_t orgType;
        std::uint8_t orgContent;
    };
    // Filter 7 has content kind 3 and the typed .xls picks the writer, recording original type 8
    // and kind 3; a name with no extension gets the filter's own .vtg, and a plain training save
    // leaves both original codes at 0; filter 14, content kind 10, gets .txt and original type 7.
    const Case cases[] = {
        {7, "ints.xls", "ints.xls", "\xD0\xCF\x11\xE0", 8, 3},  // "Intervals, Text files" with .xls
        {1, "plain", "plain.vtg", "MIL ", 0, 0},               // no extension: the filter's
        {14, "full", "full.txt", "", 7, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TTraining training = Recorded(6);
        ScriptedDialog dialog;
        dialog.answer = SaveDialogChoice{folder.file(c.typed), c.filterIndex};
        std::string fileName;
        // The folder is passed as the initial directory; fileName comes back as the path actually
        // written.
        ASSERT_TRUE(SaveTrainingDialog(fileName, folder.path().string(), training, dialog.fn()));
        EXPECT_EQ(fileName, folder.file(c.written));
        EXPECT_EQ(test::FileText(fileName).substr(0, std::string_view(c.signature).size()), c.signature);
        EXPECT_EQ(training.Header.OrgFileType, c.orgType);
        EXPECT_EQ(training.Header.OrgContentType, c.orgContent);
    }
}

TEST_F(SaveTest, TheDialogIsAskedWithTheTitleFiltersAndTheNameWithoutExtension) {
    TTraining training = Recorded(6);
    training.Header.FileName.set("/data/rows/morning.vtg");
    ScriptedDialog dialog;  // Cancel
    std::string fileName;
    const TTraining before = training;
    // With no answer the dialog counts as cancelled: the call returns false, fileName stays empty
    // and the header keeps every byte.
    EXPECT_FALSE(SaveTrainingDialog(fileName, "/data/", training, dialog.fn()));
    ASSERT_TRUE(dialog.asked.has_value());
    EXPECT_EQ(dialog.asked->title, "Export training session");
    // The proposed name is the header's file name with its extension removed and its folder kept.
    EXPECT_EQ(dialog.asked->proposedName, "/data/rows/morning");
    EXPECT_EQ(dialog.asked->initialDir, "/data/");
    EXPECT_EQ(dialog.asked->filter, SaveFilterText());
    EXPECT_EQ(dialog.asked->filterIndex, 1);
    // Filter index 1 is the trainings filter, so the default extension is VTG.
    EXPECT_EQ(dialog.asked->defaultExtension, "VTG");
    EXPECT_TRUE(fileName.empty());
    EXPECT_TRUE(test::SameBytes(training.Header, before.Header));
}

TEST_F(SaveTest, SavingAsTrainingFileDescribesItInTheHeader) {
    struct Case {
        const char* what;
        bool empty;
        std::uint8_t typeBefore;
        std::uint8_t kindBefore;
        std::uint8_t kindAfter;
    };
    // Only the content kind varies: an empty training is saved as user content, a live recording
    // becomes a training, manual stays manual, and a header with no codes gets the training file
    // type and kind.
    const Case cases[] = {
        {"empty training", true, FileTypeVtg, ContentTraining, ContentUser},
        {"live recording", false, FileTypeVtg, ContentRow, ContentTraining},
        {"manual session", false, FileTypeVtg, ContentManual, ContentManual},
        {"training", false, FileTypeVtg, ContentTraining, ContentTraining},
        {"older header without codes", false, 0, 0, ContentTraining},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTraining training = Recorded(c.kindBefore);
        // Emptying leaves only element zero of strokes and curves, no interval and a zero workout,
        // so the training counts as empty.
        if (c.empty) {
            training.Strokes.resize(1);
            training.Curves.resize(1);
            training.Intervals.clear();
            training.Workout = TVtgWorkout{};
        }
        training.Header.FileType = c.typeBefore;
        training.Header.Modified = 1;
        const TVtgGuid guid = training.Header.Guid;
        // Measured before the save while stroke 4 without time is still there; the header's
        // DataSize must equal this value even though the save drops that stroke.
        const std::int32_t sizeBefore = TrainingDataSize(training);  // with the stroke without time
        std::string fileName = folder.file("saved.vtg");
        const double start = Now();
        // A file name given with an empty dialog callback is saved to directly without asking.
        ASSERT_TRUE(SaveTrainingDialog(fileName, {}, training, {}));
        const TVtgHeader& h = training.Header;
        EXPECT_EQ(fileName, folder.file("saved.vtg"));
        EXPECT_EQ(h.FileName.str(), fileName);
        EXPECT_EQ(h.FileType, FileTypeVtg);
        EXPECT_EQ(h.ContentType, c.kindAfter);
        EXPECT_EQ(h.Modified, 0);
        EXPECT_EQ(+h.DataSize, sizeBefore);
        EXPECT_GE(+h.SaveTime, start);
        EXPECT_EQ(training.Version, GetProgramVersion());
        EXPECT_TRUE(test::SameBytes(h.Guid, guid));  // a given name keeps a set GUID
        if (!c.empty) {
            EXPECT_EQ(training.Strokes.size(), 4u);  // the stroke without time went
        }
        // Reading the file back shows that the content kind and the cleared Modified flag were
        // written to disk, not only set in memory.
        TTraining back;
        ASSERT_TRUE(ReadVtgFile(fileName, back));
        EXPECT_EQ(back.Header.ContentType, c.kindAfter);
        EXPECT_EQ(back.Header.Modified, 0);
    }
}

TEST_F(SaveTest, ANewGuidComesWithTheDialogOrWhenThereIsNone) {
    TTraining training = Recorded(6);
    // A null GUID is replaced even on a direct save; the later save through the dialog then gets a
    // fresh GUID although one is already set.
    training.Header.Guid = TVtgGuid{};
    std::string fileName = folder.file("a.vtg");
    ASSERT_TRUE(SaveTrainingDialog(fileName, {}, training, {}));
    EXPECT_FALSE(IsNullGuid(training.Header.Guid));
    const TVtgGuid first = training.Header.Guid;
    ScriptedDialog dialog;
    dialog.answer = SaveDialogChoice{folder.file("b.vtg"), 1};
    fileName.clear();
    ASSERT_TRUE(SaveTrainingDialog(fileName, {}, training, dialog.fn()));
    EXPECT_FALSE(test::SameBytes(training.Header.Guid, first));
}

// An export is not a save: the training keeps its own file and stays unsaved, and the
// header records the export as the original file.
TEST_F(SaveTest, AnExportKeepsTheTrainingModifiedUnderItsOwnName) {
    TTraining training = Recorded(ContentRow);
    std::string own = folder.file("own.vtg");
    // A real save first gives the training its own file name, save time and data size, all of
    // which the export must leave alone.
    ASSERT_TRUE(SaveTrainingDialog(own, {}, training, {}));
    training.Header.Title.set("changed after the save");
    training.Header.Modified = 1;
    const TVtgHeader saved = training.Header;

    ScriptedDialog dialog;
    // Filter 7 means content kind 3, and the .txt extension records original file type 7.
    dialog.answer = SaveDialogChoice{folder.file("export.txt"), 7};  // Intervals, Text files
    std::string fileName;
    const double start = Now();
    ASSERT_TRUE(SaveTrainingDialog(fileName, {}, training, dialog.fn()));
    const TVtgHeader& h = training.Header;
    EXPECT_EQ(fileName, folder.file("export.txt"));
    // Modified stays set because the training itself is still unsaved after an export.
    EXPECT_EQ(h.Modified, 1);
    EXPECT_EQ(h.FileName.str(), own);
    EXPECT_EQ(GetTrainingFileName(training), own);
    EXPECT_EQ(h.FileType, saved.FileType);
    EXPECT_EQ(h.ContentType, saved.ContentType);
    EXPECT_EQ(+h.SaveTime, +saved.SaveTime);
    EXPECT_EQ(+h.DataSize, +saved.DataSize);
    // Only the Org fields change: they name the export file and its type and kind, and OrgDate is
    // stamped with the current time.
    EXPECT_EQ(h.OrgFileName.str(), fileName);
    EXPECT_EQ(h.OrgFileType, 7);
    EXPECT_EQ(h.OrgContentType, 3);
    EXPECT_GE(+h.OrgDate, start);
    // The interval text export starts with its Number column heading.
    EXPECT_EQ(test::FileText(fileName).substr(0, 6), "Number");
}

// The header records an export where it records the foreign file a training was read
// from; only a training read from one stays "read from a foreign format" after it.
TEST_F(SaveTest, AnExportMakesNoTrainingOneReadFromAForeignFormat) {
    const std::string foreignFile = folder.file("in.ves");
    const std::string firstExport = folder.file("first.txt");
    struct Case {
        const char* what;
        const char* own;         // the header's file name before the export
        std::string original;    // the header's original file name before the export
        TrainingFileNames names;  // what the window holding the training knows of them
        bool foreignAfter;
    };
    // names holds what the window knows: own name, original name and a flag set in the case where
    // the original is an earlier export. In the table, an export leaves a training counted as read
    // from a foreign file only when it was read from one, or when only the header names an
    // original and the own name is the unsaved mark ?.
    const Case cases[] = {
        {"rowed here", "?", "", {}, false},
        {"rowed here, exported before", "?", firstExport, {"", firstExport, true}, false},
        {"new, never saved", "", "", {}, false},
        {"read from a foreign file", "", foreignFile, {"", foreignFile, false}, true},
        {"an original file only the header names", "?", foreignFile, {}, true},
        {"saved as a training", "/t/run.vtg", foreignFile, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTraining training = Recorded(ContentRow);
        training.Header.FileName.set(c.own);
        training.Header.OrgFileName.set(c.original);
        TrainingFileNames names = c.names;
        ScriptedDialog dialog;
        dialog.answer = SaveDialogChoice{folder.file("export.txt"), 10};  // Stroke data, Text files
        std::string fileName;
        ASSERT_TRUE(SaveTrainingDialog(fileName, {}, training, names, dialog.fn()));
        // Every case records the export as the header's original file name, whatever was there
        // before.
        EXPECT_EQ(training.Header.OrgFileName.str(), fileName);
        EXPECT_EQ(ReadFromForeignFile(training, names), c.foreignAfter);
        // A reader naming the original anew makes it the file the training came from.
        training.Header.OrgFileName.set(foreignFile);
        // After the original is named anew, only the training saved as its own training file,
        // /t/run.vtg, is not counted as read from a foreign file.
        EXPECT_EQ(ReadFromForeignFile(training, names), std::string(c.own) != "/t/run.vtg");
    }
}

TEST(GetTrainingFileName, OwnNameThenOriginalNameAndNoneForAQuestionMark) {
    struct Case {
        const char* own;
        const char* original;
        const char* expected;
    };
    // The unsaved mark ? gives an empty name even when an original exists; a real own name wins
    // over the original; an empty own name falls back to the original.
    const Case cases[] = {{"?", "/in/a.qlo", ""}, {"/t/run.vtg", "/in/a.qlo", "/t/run.vtg"}, {"", "/in/a.qlo", "/in/a.qlo"}};
    for (const Case& c : cases) {
        TTraining t;
        t.Header.FileName.set(c.own);
        t.Header.OrgFileName.set(c.original);
        EXPECT_EQ(GetTrainingFileName(t), c.expected) << c.own;
    }
}

TEST(GetTrainingFileName, TheRealNamesCountWhileTheHeaderStillHoldsThem) {
    const std::string cyrillic = "/t/\xd0\xbf\xd0\xb0\xd0\xbf\xd0\xba\xd0\xb0/run.vtg";  // папка
    const std::string notUtf8 = "/in/caf\xe9.ves";
    const std::string longName = "/t/" + std::string(300, 'x') + ".vtg";
    struct Case {
        const char* what;
        std::string own;       // stored in the header's file name
        std::string original;  // stored in the header's original file name
        TrainingFileNames names;
        std::string expected;
    };
    const Case cases[] = {
        {"own name", cyrillic, "", {cyrillic, ""}, cyrillic},
        {"own name cut to 255 characters", longName, "", {longName, ""}, longName},
        {"original name", "", notUtf8, {"", notUtf8}, notUtf8},
        {"both given, the own name first", cyrillic, notUtf8, {cyrillic, notUtf8}, cyrillic},
        {"renamed since", "/t/other.vtg", "", {cyrillic, ""}, "/t/other.vtg"},
        {"unsaved", "?", notUtf8, {"", notUtf8}, ""},
        {"none kept", cyrillic, "", {}, "/t/?????" "/run.vtg"},
    };
    for (const Case& c : cases) {
        TTraining t;
        t.Header.FileName.set(c.own);
        t.Header.OrgFileName.set(c.original);
        EXPECT_EQ(GetTrainingFileName(t, c.names), c.expected) << c.what;
    }
}

// ---- Failures --------------------------------------------------------------------------

TEST_F(SaveTest, AFolderThatIsAFileKeepsTheOldFileAndTheTrainingUnsaved) {
    TTraining training = Recorded(6);
    std::string own = folder.file("run.vtg");
    // A first save gives the training its own file, whose bytes and header the failed exports must
    // leave as they are.
    ASSERT_TRUE(SaveTrainingDialog(own, {}, training, {}));
    training.Header.Modified = 1;
    const auto oldBytes = test::FileBytes(own);
    const TVtgHeader header = training.Header;
    // A plain file named blocker sits where the target's folder would be, so neither the direct
    // folder nor the nested one can be created.
    test::PutText(folder.file("blocker"), "a file where a folder should be");
    for (const char* target : {"blocker/run.vtg", "blocker/sub/run.xls"}) {
        SCOPED_TRACE(target);
        messages.errors.clear();
        ScriptedDialog dialog;
        dialog.answer = SaveDialogChoice{folder.file(target), 1};
        std::string fileName;
        // Each attempt fails with one Cannot create folder error, fileName ends up empty, and
        // neither the header nor the own file changes.
        EXPECT_FALSE(SaveTrainingDialog(fileName, {}, training, dialog.fn()));
        EXPECT_TRUE(fileName.empty());
        ASSERT_EQ(messages.errors.size(), 1u);
        EXPECT_NE(messages.errors[0].find("Cannot create folder"), std::string::npos);
        EXPECT_TRUE(test::SameBytes(training.Header, header));
        EXPECT_EQ(test::FileBytes(own), oldBytes);
    }
}

// A writer that refuses its data must not cost the file already there.
TEST_F(SaveTest, ARefusedWriteKeepsTheExistingTarget) {
    TTraining training;
    EmptyTraining(training);
    InitTrainingHeader(training.Header);
    training.Header.OrgContentType = 5;  // a stroke file, but there is no stroke to write
    training.Header.Modified = 0;
    const std::string target = folder.file("old.vtr");
    test::PutText(target, "the stroke saved yesterday");
    std::string fileName = target;
    // fileName names an existing file, so the save goes there without a dialog and fails because
    // there is no stroke to write.
    EXPECT_FALSE(SaveTrainingDialog(fileName, {}, training, {}));
    EXPECT_TRUE(fileName.empty());
    EXPECT_EQ(test::FileText(target), "the stroke saved yesterday");
    // A failed save sets Modified to 1 although it was 0 before, so the training stays marked
    // unsaved.
    EXPECT_EQ(training.Header.Modified, 1);
    ASSERT_EQ(messages.errors.size(), 1u);
    EXPECT_NE(messages.errors[0].find("no stroke"), std::string::npos);
    // Only the old file remains in the folder: the failed write leaves no extra file behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"old.vtr"});
}

// ---- The open dialogs' filter ----------------------------------------------------------

TEST(BuildOpenFilter, ListsTheChosenKindsInTheDialogsOrder) {
    const std::string p = GetProductName();
    struct Case {
        std::uint16_t kinds;
        bool combined, all, patterns;
        std::string filter;
        int index;
    };
    // kinds picks the entries in a fixed order; combined adds one product-named entry listing
    // every chosen pattern, all adds All files, and patterns puts |*.ext after each description,
    // while without patterns entries are joined by single bars. filterIndex points at the combined
    // entry when there is one (10 of 11, 3 of 4), and otherwise at the last kind (8 of 8).
    const Case cases[] = {
        {OpenKindsAll, true, true, true,
         "QiLo files (*.qlo)|*.qlo|Desktop files (*.ved)|*.ved|Session files (*.ves)|*.ves|"
         "Training files (*.vtg)|*.vtg|Stroke files (*.vtr)|*.vtr|User files (*.ini)|*.ini|"
         "MkIV Session files (*.mks)|*.mks|MkIV Stroke files (*.mkr)|*.mkr|MkIV User files (*.mki)|*.mki|" +
             p + " compatible files (*.qlo, *.ved, *.ves, *.vtg, *.vtr, *.ini, *.mks, *.mkr, *.mki)|"
                 "*.qlo;*.ved;*.ves;*.vtg;*.vtr;*.ini;*.mks;*.mkr;*.mki|All files (*.*)|*.*",
         10},
        {OpenKindsUserAndTraining, true, true, true,
         "Training files (*.vtg)|*.vtg|User files (*.ini)|*.ini|" + p +
             " compatible files (*.vtg, *.ini)|*.vtg;*.ini|All files (*.*)|*.*",
         3},
        {OpenKindsOptions, false, false, false,
         "QiLo files (*.qlo)|Desktop files (*.ved)|Session files (*.ves)|Training files (*.vtg)|"
         "Stroke files (*.vtr)|MkIV Session files (*.mks)|MkIV Stroke files (*.mkr)|MkIV User files (*.mki)",
         8},
        {OpenKindsUserAndTraining, true, false, false,
         "Training files (*.vtg)|User files (*.ini)|" + p + " compatible files (*.vtg, *.ini)", 3},
    };
    for (const Case& c : cases) {
        const OpenFilterText f = BuildOpenFilter(c.kinds, c.combined, c.all, c.patterns);
        EXPECT_EQ(f.filter, c.filter) << std::hex << c.kinds;
        EXPECT_EQ(f.filterIndex, c.index) << std::hex << c.kinds;
    }
}

// ---- Shortening paths ------------------------------------------------------------------

int OneUnitPerChar(std::string_view text) { return static_cast<int>(text.size()); }

TEST(ShortenPathToWidth, DropsFoldersThenTheDriveThenTheDotsUntilThePathFits) {
    struct Case {
        PathStyle style;
        std::vector<std::string> steps;  // each the result at exactly its own width
    };
    // Folders are replaced by ... from the first one on, then the drive goes, then the dots, until
    // only the file name is left. In POSIX style C: is just a folder, so at width 10 the path goes
    // straight to .../x.vtg, because replacing only C: would give .../ab/x.vtg, which is 12 wide.
    const Case cases[] = {
        {WindowsPathStyle,
         {"C:\\Users\\Rower\\Documents\\x.vtg", "C:\\...\\Rower\\Documents\\x.vtg", "C:\\...\\Documents\\x.vtg",
          "C:\\...\\x.vtg", "...\\x.vtg", "x.vtg"}},
        {PosixPathStyle,
         {"/home/rower/docs/x.vtg", "/.../rower/docs/x.vtg", "/.../docs/x.vtg", "/.../x.vtg", ".../x.vtg",
          "x.vtg"}},
        {PosixPathStyle, {"C:/ab/x.vtg", ".../x.vtg", "x.vtg"}},  // no drives: "C:" is a folder
    };
    for (const Case& c : cases) {
        const std::string& path = c.steps.front();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // OneUnitPerChar measures one unit per byte, so a step's width is its length, and one
            // unit less must give the next, shorter step.
            const int width = static_cast<int>(c.steps[i].size());
            EXPECT_EQ(ShortenPathToWidth(path, OneUnitPerChar, width, c.style), c.steps[i]) << width;
            if (i + 1 < c.steps.size()) {
                EXPECT_EQ(ShortenPathToWidth(path, OneUnitPerChar, width - 1, c.style), c.steps[i + 1]) << width - 1;
            }
        }
        // The file name stays even when it is too wide on its own.
        EXPECT_EQ(ShortenPathToWidth(path, OneUnitPerChar, 0, c.style), "x.vtg");
    }
}

TEST(ShortenFolderOnce, ReplacesTheFirstFolderAfterTheDots) {
    struct Case {
        const char* folder;
        const char* shortened;
    };
    // The first folder after a leading separator or leading dots becomes ..., and a folder
    // following ... is dropped. A lone separator, bare dots or a name with no separator leaves an
    // empty string.
    const Case cases[] = {{"\\", ""},
                          {"\\Users\\Rower\\", "\\...\\Rower\\"},
                          {"\\...\\Rower\\", "\\...\\"},
                          {"...\\", ""},
                          {"Users\\Rower\\", "...\\Rower\\"},
                          {"Users", ""}};
    for (const Case& c : cases) {
        std::string folder = c.folder;
        ShortenFolderOnce(folder, '\\');
        EXPECT_EQ(folder, c.shortened) << c.folder;
    }
}

}  // namespace
}  // namespace pelm
