/*
 * Tests the training window's logic: filling text grids for strokes, intervals and force curves,
 * mapping split choices, storing typed workout settings, parsing times, composing captions,
 * questions and device texts, choosing auto-save targets and finding unused file names. Table
 * tests run under a fixture that builds the parameter catalogues first, since their expected
 * columns come from the display orders and captions. TrainingWithStrokes makes strokes and curves
 * whose values derive from the stroke number, so each expected cell can be worked out by hand.
 */
#include "windows/training/training_logic.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/qdVersion.h"
#include "core/untCharts.h"
#include "platform/format.h"
#include "support/test_support.h"

namespace pelm {
namespace {

// Builds the stroke, interval and split catalogues before each table test, so the column orders
// and captions the grids are compared against are filled in.
class CataloguesBuilt : public ::testing::Test {
protected:
    void SetUp() override {
        BuildStrokeParameters();
        BuildIntervalParameters();
        BuildSplitParameters();
    }
};

// Builds strokes numbered 1..count with power 150+i, time 2.5·i and distance 9.5·i, each with a
// curve whose sample k is k·17+i; for stroke 2, sample 79 is 79·17+2 = 1345. A count of 0 pushes
// no strokes or curves.
TTraining TrainingWithStrokes(int count) {
    TTraining t;
    // Starts from an emptied training with initialized settings, because the stroke formatting
    // checked below reads t.Ini.
    EmptyTraining(t);
    InitTrainingSettings(t.Ini);
    for (int i = 1; i <= count; ++i) {
        TVtgStrokeData s{};
        s.StrokeNumber = static_cast<std::uint16_t>(i);
        s.Power = 150.0f + static_cast<float>(i);
        s.Time = 2.5f * static_cast<float>(i);
        s.Distance = 9.5f * static_cast<float>(i);
        t.Strokes.push_back(s);
        TVtgForceCurve c{};
        c.StrokeNumber = static_cast<std::uint16_t>(i);
        // Odd strokes get HasData 1 and even ones 0, so the "Used" column shows "+" for stroke 1
        // and stays empty for stroke 2.
        c.HasData = i % 2;
        for (int k = 0; k < CurveSampleCount; ++k) c.Samples[k] = static_cast<std::uint16_t>(k * 17 + i);
        t.Curves.push_back(c);
    }
    return t;
}

// Reports the failing column, so a partly cleared row shows where leftover text sits.
void ExpectRowEmpty(const TextGrid& grid, int row) {
    for (int col = 0; col < grid.ColCount(); ++col) EXPECT_EQ(grid.Cell(col, row), "") << "column " << col;
}

// ---- Tables -------------------------------------------------------------------------

TEST_F(CataloguesBuilt, StrokeTableHeadersFollowTheDisplayOrderAndRowsTheStrokes) {
    TextGrid grid;
    SetupStrokeDataGrid(grid);
    // One column per stroke parameter plus the leading "#" column.
    ASSERT_EQ(grid.ColCount(), static_cast<int>(StrokeParameterOrder.size()) + 1);
    EXPECT_EQ(grid.Cell(0, 0), "#");
    for (std::size_t k = 0; k < StrokeParameterOrder.size(); ++k)
        EXPECT_EQ(grid.Cell(static_cast<int>(k) + 1, 0), GetStrokeParamCaption(StrokeParameterOrder[k]));
    EXPECT_EQ(grid.colWidths[0], kGridFirstColumnWidth);

    // A width list from the settings survives the refills; column 0 goes back to 30.
    grid.colWidths[0] = 99;
    // A width of -1 must come through the refill unchanged, while column 0 is reset to
    // kGridFirstColumnWidth.
    grid.colWidths[2] = -1;
    const TTraining t = TrainingWithStrokes(3);
    FillStrokeDataGrid(grid, t);
    // Three strokes give the header row plus three data rows.
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.colWidths[0], kGridFirstColumnWidth);
    EXPECT_EQ(grid.colWidths[2], -1);
    // The stroke number is right-aligned in four characters.
    EXPECT_EQ(grid.Cell(0, 3), "   3");
    for (std::size_t k = 0; k < StrokeParameterOrder.size(); ++k)
        EXPECT_EQ(grid.Cell(static_cast<int>(k) + 1, 2), FormatStrokeParam(t.Strokes[2], StrokeParameterOrder[k], t.Ini));

    // Without strokes: the header and one empty row, even after a longer fill.
    FillStrokeDataGrid(grid, TrainingWithStrokes(0));
    // The earlier fill had four rows; refilling with no strokes must shrink to the header and one
    // blank row, not keep stale rows.
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 0), "#");
    ExpectRowEmpty(grid, 1);
}

TEST_F(CataloguesBuilt, IntervalTableHasOneRowPerIntervalAndAnEmptyOneWithout) {
    TextGrid grid;
    SetupIntervalGrid(grid);
    ASSERT_EQ(grid.ColCount(), static_cast<int>(IntervalParameterOrder.size()) + 1);
    // Captions follow IntervalParameterOrder from column 1, as the stroke table does.
    EXPECT_EQ(grid.Cell(1, 0), GetIntervalParamCaption(IntervalParameterOrder[0]));
    TTraining t = TrainingWithStrokes(0);
    for (int i = 0; i < 2; ++i) {
        TVtgInterval interval{};
        interval.Number = static_cast<std::uint16_t>(i + 1);
        interval.AveragePower = static_cast<std::uint16_t>(200 + i);
        interval.Time = 60;
        t.Intervals.push_back(interval);
    }
    FillIntervalGrid(grid, t);
    ASSERT_EQ(grid.RowCount(), 3);
    // The header row is the only fixed row.
    EXPECT_EQ(grid.fixedRows, 1);
    EXPECT_EQ(grid.Cell(0, 1), "   1");
    EXPECT_EQ(grid.Cell(0, 2), "   2");
    for (std::size_t k = 0; k < IntervalParameterOrder.size(); ++k)
        EXPECT_EQ(grid.Cell(static_cast<int>(k) + 1, 2), FormatIntervalParam(t.Intervals[1], IntervalParameterOrder[k]));
    // Clearing the intervals leaves the header and one empty row, the same rule as the stroke
    // table.
    t.Intervals.clear();
    FillIntervalGrid(grid, t);
    ASSERT_EQ(grid.RowCount(), 2);
    ExpectRowEmpty(grid, 1);
}

// Each sample header is its sample number times the machine's curve spacing: with 2.0 cm, sample 3
// is 6.0 and sample 80 is 160.0; with 4.5 cm, sample 80 is 360.0.
TEST_F(CataloguesBuilt, ForceCurveHeadersUseTheCurveSpacingOfTheMachine) {
    struct Case {
        const char* what;
        std::int32_t machine, sprocket;
        const char* first;  // sample 1
        const char* third;  // sample 3
        const char* last;   // sample 80
    };
    const Case cases[] = {
        {"small sprocket: 2.0 cm", 0, 0, "2.0", "6.0", "160.0"},
        {"big sprocket: 2.2 cm", 0, 1, "2.2", "6.6", "176.0"},
        {"slider: 4.5 cm", 2, 1, "4.5", "13.5", "360.0"},
    };
    for (const Case& c : cases) {
        TextGrid grid;
        SetupForceCurveGrid(grid);
        // 82 columns: "#", "Used", then samples 1 to 80, so column n+1 holds sample n.
        ASSERT_EQ(grid.ColCount(), 82);
        TTraining t = TrainingWithStrokes(0);
        t.Ini.MachineModel = c.machine;
        t.Ini.Sprocket = c.sprocket;
        FillForceCurveGrid(grid, t);
        EXPECT_EQ(grid.Cell(0, 0), "#") << c.what;
        EXPECT_EQ(grid.Cell(1, 0), "Used") << c.what;
        EXPECT_EQ(grid.Cell(2, 0), c.first) << c.what;
        EXPECT_EQ(grid.Cell(4, 0), c.third) << c.what;
        EXPECT_EQ(grid.Cell(81, 0), c.last) << c.what;
        ASSERT_EQ(grid.RowCount(), 2) << c.what;
        ExpectRowEmpty(grid, 1);
    }
}

TEST_F(CataloguesBuilt, ForceCurveRowsShowTheUsedMarkAndTheSamples) {
    TextGrid grid;
    SetupForceCurveGrid(grid);
    // Setup gives every column, "#" and "Used" included, the same curve column width.
    for (int w : grid.colWidths) EXPECT_EQ(w, kForceCurveColumnWidth);
    TTraining t = TrainingWithStrokes(3);
    t.Curves.resize(3);  // stroke 3 has no curve
    FillForceCurveGrid(grid, t);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cell(0, 1), "   1");
    EXPECT_EQ(grid.Cell(1, 1), "+");
    EXPECT_EQ(grid.Cell(1, 2), "");
    // Samples are formatted in three characters; values wider than that are shown whole.
    EXPECT_EQ(grid.Cell(2, 1), "  1");     // sample 0 of curve 1
    EXPECT_EQ(grid.Cell(81, 2), "1345");  // 79 * 17 + 2: wider than the format
    EXPECT_EQ(grid.Cell(0, 3), "   3");
    // Stroke 3 still gets its number, but its sample cells stay empty.
    EXPECT_EQ(grid.Cell(2, 3), "");
}

// ---- Splits -------------------------------------------------------------------------

TEST(SplitChoices, MapStoredChoicesToListEntries) {
    // Each split type has its own choice list; a stored value past the list falls back to entry 3,
    // e.g. type 0 stored 8, type 1 stored 7 or 9, and type 2 stored 200.
    struct Case {
        int type, stored;
        int index;
        const char* item;
        SplitEntry entry;
    };
    const Case cases[] = {
        {0, 0, 0, "5 strokes", SplitEntry::Fixed},
        {0, 6, 6, "Custom ...", SplitEntry::Custom},
        {0, 7, 7, "Factor ...", SplitEntry::Factor},
        {0, 8, 3, "25 strokes", SplitEntry::Fixed},
        {1, 5, 5, "Custom ...", SplitEntry::Custom},
        {1, 6, 6, "Factor ...", SplitEntry::Factor},
        {1, 7, 3, "500 meter", SplitEntry::Fixed},
        {1, 9, 3, "500 meter", SplitEntry::Fixed},
        {2, 6, 6, "Custom ...", SplitEntry::Custom},
        {2, 7, 7, "Factor ...", SplitEntry::Factor},
        {2, 200, 3, "2:30 m:s", SplitEntry::Fixed},
    };
    for (const Case& c : cases) {
        const int index = SplitChoiceItemIndex(c.type, c.stored);
        EXPECT_EQ(index, c.index) << c.type << "/" << c.stored;
        EXPECT_EQ(SplitChoiceList(c.type)[static_cast<std::size_t>(index)], c.item) << c.type << "/" << c.stored;
        EXPECT_EQ(SplitEntryOf(c.type, index), c.entry) << c.type << "/" << c.stored;
    }
    // An unknown type gives index -1 and an empty list, and any index of it counts as a fixed
    // entry.
    EXPECT_EQ(SplitChoiceItemIndex(3, 0), -1);
    EXPECT_TRUE(SplitChoiceList(3).empty());
    EXPECT_EQ(SplitEntryOf(3, 6), SplitEntry::Fixed);
    EXPECT_EQ(SplitCustomUnit(1), "meter(s)");
}

// Typed text is trimmed and goes to custom or factor depending on the current choice; blank text
// stores 0, and text that is not a number is refused without changing the stored value.
TEST(SplitChoices, TheSizeEditFillsCustomOrFactorAndRefusesOtherText) {
    SplitSettings s;
    s.type = 1;
    s.distance = 5;  // Custom ...
    EXPECT_TRUE(ApplySplitSizeText(s, " 750 "));
    EXPECT_EQ(s.custom, 750);
    EXPECT_TRUE(ApplySplitSizeText(s, "  "));
    EXPECT_EQ(s.custom, 0);
    EXPECT_FALSE(ApplySplitSizeText(s, "7x"));
    EXPECT_EQ(s.custom, 0);
    // setChoice writes the index to the field of the current type, here distance for type 1.
    s.setChoice(6);  // Factor ...
    EXPECT_EQ(s.distance, 6);
    EXPECT_TRUE(ApplySplitSizeText(s, "4"));
    EXPECT_EQ(s.factor, 4);
    EXPECT_EQ(s.custom, 0);
    s.setChoice(2);
    // On a fixed entry no size may be typed, so the factor keeps 4.
    EXPECT_FALSE(ApplySplitSizeText(s, "9"));
    EXPECT_EQ(s.factor, 4);
}

// ---- Workout settings ---------------------------------------------------------------

TEST(WorkoutControls, TagsNameTheStoredSettingsFields) {
    // An edit's tag, together with the limit kind or interval kind, picks a settings field,
    // checked by its byte offset in TVtgIni; kind 3 picks a time field, and tags 4 and 5 also copy
    // the value into a second field.
    TVtgIni ini{};
    struct EditCase {
        int tag;
        std::int32_t limitKind, intervalBy;
        std::size_t offset;
        bool time;
        int copyOffset;  // -1: none
    };
    const EditCase edits[] = {
        {2, 0, 0, 0, false, -1},  {3, 0, 0, 32, false, -1}, {3, 1, 0, 40, false, -1},
        {3, 2, 0, 36, false, -1}, {3, 3, 0, 28, true, -1},  {3, 4, 0, 24, false, -1},
        {4, 0, 0, 68, false, 60}, {4, 0, 1, 76, false, 60}, {4, 0, 2, 72, false, 60},
        {4, 0, 3, 64, true, 60},  {5, 0, 0, 88, false, 80}, {5, 0, 1, 96, false, 80},
        {5, 0, 2, 92, false, 80}, {5, 0, 3, 84, true, 80},  {6, 0, 0, 44, false, -1},
        {7, 0, 0, 48, false, -1}, {8, 0, 0, 52, false, -1},
    };
    for (const EditCase& c : edits) {
        ini.LimitKind = c.limitKind;
        ini.IntervalBy = c.intervalBy;
        const auto field = WorkoutEditField(c.tag, ini);
        ASSERT_TRUE(field) << c.tag;
        EXPECT_EQ(WorkoutFieldOffset(field->field), c.offset) << c.tag << " kind " << c.limitKind << "/" << c.intervalBy;
        EXPECT_EQ(field->isTime, c.time) << c.tag;
        EXPECT_EQ(field->copyTo ? static_cast<int>(WorkoutFieldOffset(field->copyTo)) : -1, c.copyOffset) << c.tag;
    }
    // Kinds past the known ones give no field for tags 3 to 5, and tags 1 and 9 never name an edit
    // field.
    ini.LimitKind = 5;
    ini.IntervalBy = 4;
    for (int tag : {3, 4, 5, 1, 9}) EXPECT_FALSE(WorkoutEditField(tag, ini)) << tag;

    // Combo tags 1 to 7 each name one field; tag 8 names none.
    const std::size_t combos[][2] = {{1, 4}, {2, 8}, {3, 16}, {4, 12}, {5, 20}, {6, 56}, {7, 100}};
    for (const auto& c : combos)
        EXPECT_EQ(WorkoutFieldOffset(WorkoutComboField(static_cast<int>(c[0]))->field), c[1]) << c[0];
    EXPECT_FALSE(WorkoutComboField(8));
}

TEST(WorkoutControls, TypedValuesAreClampedTimesParsedAndAWeightOutsideARowersRefused) {
    TVtgIni ini{};
    InitTrainingSettings(ini);
    ini.LimitKind = 2;
    // Values are clamped to the field's 0..65535 range: 70000 stores 65535 and -5 stores 0. The
    // return value says whether the stored value changed.
    EXPECT_TRUE(StoreWorkoutEdit(ini, 3, "70000"));
    EXPECT_EQ(ini.LimitDistance, 65535);
    EXPECT_FALSE(StoreWorkoutEdit(ini, 3, "65535"));  // unchanged: nothing to mark
    EXPECT_TRUE(StoreWorkoutEdit(ini, 3, "-5"));
    EXPECT_EQ(ini.LimitDistance, 0);
    EXPECT_TRUE(StoreWorkoutEdit(ini, 2, "70"));
    EXPECT_EQ(ini.Weight, 70);
    // The weight is not clamped: a value out of range throws WeightRangeError, text that is not a
    // number throws ConvertError, and either way the weight keeps 70.
    EXPECT_THROW(StoreWorkoutEdit(ini, 2, "70000"), WeightRangeError);
    EXPECT_THROW(StoreWorkoutEdit(ini, 2, "80kg"), ConvertError);
    EXPECT_EQ(ini.Weight, 70);

    ini.LimitKind = 3;
    // "1:30" reads as hours and minutes, 1·3600 + 30·60 = 5400 seconds, and is shown back with
    // seconds as "1:30:00".
    EXPECT_TRUE(StoreWorkoutEdit(ini, 3, "1:30"));
    EXPECT_EQ(ini.LimitTime, 5400);
    EXPECT_EQ(WorkoutEditText(ini, 3), "1:30:00");
    // 25:00:00 is not a time of day, so it parses to 0; 23:59:59 parses to 86399, which the field
    // clamps to 65535.
    EXPECT_TRUE(StoreWorkoutEdit(ini, 3, "25:00:00"));
    EXPECT_EQ(ini.LimitTime, 0);
    EXPECT_TRUE(StoreWorkoutEdit(ini, 3, "23:59:59"));
    EXPECT_EQ(ini.LimitTime, 65535);  // a valid time, but beyond the field

    // A work period goes to the field of the interval kind and into the work value.
    ini.IntervalBy = 2;
    // With interval kind 2, a work period of 500 goes into WorkDistance and is copied to
    // WorkValue; a rest period goes into RestDistance and RestValueEntered.
    EXPECT_TRUE(StoreWorkoutEdit(ini, 4, "500"));
    EXPECT_EQ(ini.WorkDistance, 500);
    EXPECT_EQ(ini.WorkValue, 500);
    EXPECT_TRUE(StoreWorkoutEdit(ini, 5, "120"));
    EXPECT_EQ(ini.RestDistance, 120);
    EXPECT_EQ(ini.RestValueEntered, 120);

    // A combo change returns true only when it changes the value; -1, meaning no selection, stores
    // nothing.
    EXPECT_TRUE(StoreWorkoutCombo(ini, 5, 4));
    EXPECT_EQ(ini.LimitKind, 4);
    EXPECT_FALSE(StoreWorkoutCombo(ini, 5, 4));
    EXPECT_FALSE(StoreWorkoutCombo(ini, 5, -1));
    EXPECT_EQ(ini.LimitKind, 4);
    ini.LimitKind = 7;
    // A limit kind with no field has no text to show and takes no input.
    EXPECT_FALSE(WorkoutEditText(ini, 3));
    EXPECT_FALSE(StoreWorkoutEdit(ini, 3, "12"));
}

// The weight range 20..250 is inclusive at both ends; every refused value throws the same message
// and leaves the initialized weight in place.
TEST(WorkoutControls, TheWeightKeepsToARowersRangeWithItsExactBounds) {
    struct Case {
        const char* typed;
        bool taken;
    };
    const Case cases[] = {{"19", false}, {"20", true}, {"250", true}, {"251", false}, {"-20", false}, {"0", false}};
    for (const Case& c : cases) {
        TVtgIni ini{};
        InitTrainingSettings(ini);
        const std::int32_t before = ini.Weight;
        if (c.taken) {
            EXPECT_TRUE(StoreWorkoutEdit(ini, kWeightEditTag, c.typed)) << c.typed;
            EXPECT_EQ(ini.Weight, std::stoi(c.typed));
        } else {
            try {
                StoreWorkoutEdit(ini, kWeightEditTag, c.typed);
                // Reaching this line means the out-of-range weight was stored without an
                // exception.
                ADD_FAILURE() << c.typed << " was taken";
            } catch (const WeightRangeError& e) {
                EXPECT_STREQ(e.what(), "Weight must be between 20 and 250 kg.");
            }
            EXPECT_EQ(ini.Weight, before) << c.typed;
        }
    }
}

// A time is one to three colon-separated parts, hours[:minutes[:seconds]], so "7" is 25200 seconds
// and "1:02:03" is 3600+120+3 = 3723. Outer blanks are allowed but inner ones are not; hours must
// be under 24 and minutes and seconds under 60. Any other text gives 0.
TEST(ParseTimeText, ReadsATimeOfDayAndGivesZeroForAnythingElse) {
    struct Case {
        const char* text;
        std::int32_t seconds;
    };
    const Case cases[] = {
        {"1:30", 5400},     {"0:00:45", 45},   {"1:02:03", 3723}, {"7", 25200},
        {" 1:30 ", 5400},   {"23:59:59", 86399}, {"24:00", 0},    {"25:00:00", 0},
        {"1:60", 0},        {"0:0:60", 0},     {"1:30x", 0},      {"1:2:3:4", 0},
        {"1:", 0},          {":30", 0},        {"", 0},           {"abc", 0},
        {"-1:00", 0},       {"1 :30", 0},      {"99999:00", 0},   {"1:30.5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTimeText(c.text), c.seconds) << '"' << c.text << '"';
}

// ---- Texts --------------------------------------------------------------------------

TEST(SetModifiedMark, KeepsExactlyOneMarkBehindTheCaption) {
    // The mark is " (*)": adding it twice still gives one mark, and removing it restores the bare
    // caption.
    EXPECT_EQ(SetModifiedMark("Training", true), "Training (*)");
    EXPECT_EQ(SetModifiedMark(SetModifiedMark("Training", true), true), "Training (*)");
    EXPECT_EQ(SetModifiedMark("Training (*)", false), "Training");
    EXPECT_EQ(SetModifiedMark("Training", false), "Training");
    EXPECT_EQ(SetModifiedMark("(*)", true), "(*) (*)");  // no blank before it: no mark
}

// With no strokes the text is empty even when an interface is set; otherwise interface, " @ ",
// application and version are joined, and unset parts leave only their blanks behind.
TEST(DeviceText, NamesInterfaceApplicationAndVersionThatAreSet) {
    TTraining t = TrainingWithStrokes(0);
    t.Header.InterfaceType = 2;
    EXPECT_EQ(DeviceText(t), "");  // an empty training shows nothing
    t = TrainingWithStrokes(2);
    t.Header.InterfaceType = 0;
    t.Header.Application = 0;
    t.Version = 0;
    EXPECT_EQ(DeviceText(t), "  ");
    t.Header.InterfaceType = 2;
    EXPECT_EQ(DeviceText(t), std::string(InterfaceTypeName(2)) + " @   ");
    t.Header.Application = ApplicationPelm;
    t.Version = 0x01020003;
    EXPECT_EQ(DeviceText(t), std::string(InterfaceTypeName(2)) + " @ " + std::string(ApplicationName(ApplicationPelm)) +
                                 " " + VersionIntToStr(0x01020003) + "  ");
}

TEST(Questions, EndAfterTheQuestionWithoutAHiddenCharacter) {
    // The '%' in a title passes through literally, and each question ends with a blank after the
    // "?". The report puts a blank line after its heading and separates lines with '\r', marking
    // each file [Saved] or [Failure].
    EXPECT_EQ(AutoSaveQuestion("Row 5%"), "Training session \"Row 5%\" is about to be saved. Continue? ");
    EXPECT_EQ(CloseModifiedQuestion("Row"), "Training session \"Row\" is modified. Close anyway? ");
    const SaveResult results[] = {{"/a/x.vtg", true}, {"/a/x.xls", false}};
    EXPECT_EQ(AutoSaveReport(results),
              "Saving training session\r\r  /a/x.vtg  [Saved]\r  /a/x.xls  [Failure]\r");
}

// The training's own file wins; a training read from another file gets no target; otherwise the
// ';'-separated template is used, skipping empty entries, with {date} as yyyymmdd and '/' dropped
// from the title.
TEST(AutoSaveTargets, OwnFileElseNoneForForeignFilesElseTheTemplate) {
    TTraining t = TrainingWithStrokes(1);
    t.Header.Date = EncodeDate(2007, 3, 5);
    t.Header.Title.set("Row/1");
    t.Header.FileName.set("/home/r/run.vtg");
    EXPECT_EQ(AutoSaveTargets(t, "/x/{title}.vtg"), std::vector<std::string>{"/home/r/run.vtg"});
    t.Header.FileName.set("?");
    t.Header.OrgFileName.set("/home/r/import.mks");
    EXPECT_TRUE(AutoSaveTargets(t, "/x/{title}.vtg").empty());
    t.Header.OrgFileName.set("?");
    EXPECT_EQ(AutoSaveTargets(t, "/x/{date}_{title}.vtg;;/x/{title}.xls;"),
              (std::vector<std::string>{"/x/20070305_Row1.vtg", "/x/Row1.xls"}));
    t.Header.FileName.set("");
    t.Header.OrgFileName.set("");
    // With both header names empty, {name} expands to "(NAME)".
    EXPECT_EQ(AutoSaveTargets(t, "{name}"), std::vector<std::string>{"(NAME)"});
    // The own file is one name, whatever it holds; its real name where the header lost it.
    t.Header.FileName.set("/home/r/a;b.vtg");
    EXPECT_EQ(AutoSaveTargets(t, "/x/{title}.vtg"), std::vector<std::string>{"/home/r/a;b.vtg"});
    const std::string real = "/home/r/caf\xe9.vtg";
    t.Header.FileName.set(real);
    // The third argument carries the file's real name, which replaces the header's copy of it.
    EXPECT_EQ(AutoSaveTargets(t, "/x/{title}.vtg", {real, ""}), std::vector<std::string>{real});
    // An original file the training was exported to, not read from, leaves the template.
    t.Header.FileName.set("?");
    t.Header.OrgFileName.set("/home/r/export.txt");
    EXPECT_EQ(AutoSaveTargets(t, "/x/{title}.vtg", {"", "/home/r/export.txt", true}),
              std::vector<std::string>{"/x/Row1.vtg"});
    EXPECT_TRUE(AutoSaveTargets(t, "/x/{title}.vtg", {"", "/home/r/export.txt", false}).empty());
}

// ---- Unique file names --------------------------------------------------------------

TEST(MakeUniqueFileName, CountsOnInBracesNextToTheExtension) {
    // A free name is returned unchanged. A taken name gets a counter in braces before the
    // extension, counting on from a number already there ("run{7}" becomes "run{8}", and
    // 2147483647 becomes 2147483648); non-numeric braces get a new {1}. A name without an
    // extension, or with a dot only in a folder name, gets the counter at the end.
    test::TempFolder dir;
    for (const char* name : {"run.vtg", "run{7}.vtg", "run{x}.vtg", "top{2147483647}.vtg", "plain", "a.b"})
        test::PutText(dir.path() / name, "");
    std::filesystem::create_directory(dir.path() / "d.x");
    test::PutText(dir.path() / "d.x" / "f", "");
    struct Case {
        const char* name;
        const char* unique;
    };
    const Case cases[] = {
        {"new.vtg", "new.vtg"},
        {"run.vtg", "run{1}.vtg"},
        {"run{7}.vtg", "run{8}.vtg"},
        {"run{x}.vtg", "run{x}{1}.vtg"},
        {"top{2147483647}.vtg", "top{2147483648}.vtg"},
        {"plain", "plain{1}"},
        {"a.b", "a{1}.b"},
        {"d.x/f", "d.x/f{1}"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeUniqueFileName(dir.file(c.name)), dir.file(c.unique)) << c.name;

    // Once run{1} is taken too, counting goes on to run{2}.
    test::PutText(dir.path() / "run{1}.vtg", "");
    EXPECT_EQ(MakeUniqueFileName(dir.file("run.vtg")), dir.file("run{2}.vtg"));
}

TEST(MakeUniqueFileName, GivesUpAfterTheBoundedNumberOfTries) {
    test::TempFolder dir;
    for (const char* name : {"r.vtg", "r{1}.vtg", "r{2}.vtg", "r{3}.vtg"}) test::PutText(dir.path() / name, "");
    // With r.vtg and r{1} to r{3} taken, three tries run out and give nullopt; a fourth try
    // reaches the free r{4}.
    EXPECT_EQ(MakeUniqueFileName(dir.file("r.vtg"), 3), std::nullopt);
    EXPECT_EQ(MakeUniqueFileName(dir.file("r.vtg"), 4), dir.file("r{4}.vtg"));
    // A dangling link takes its name too.
    std::filesystem::create_symlink(dir.path() / "nowhere", dir.path() / "r{4}.vtg");
    EXPECT_EQ(MakeUniqueFileName(dir.file("r.vtg"), 5), dir.file("r{5}.vtg"));
}

}  // namespace
}  // namespace pelm
