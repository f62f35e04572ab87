// The Options dialog's working copy without widgets: the ranged options at their exact
// boundaries, the rules tying options together, and the axes working copy.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/untOptionsLogic.h"
#include "core/colornames.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "ui/untColors.h"

namespace pelm {
namespace {

class OptionsWorkingCopy : public ::testing::Test {
protected:
    void SetUp() override {
        InstallSysColorResolver();
        BuildStrokeParameters();
        BuildIntervalParameters();
        BuildTrainingParameters();
        logic.SetValues(TProgramSettings{});
    }
    OptionsLogic logic;
};

// Each table row pairs a setter with a getter for the same field and its inclusive bounds. Both
// ends must be accepted with an empty message, and one step outside must be refused. For weeks, 3
// and 27 must each return a warning containing "4 and 26".
TEST_F(OptionsWorkingCopy, RangedOptionsTakeTheirBoundsAndRefuseOneBeyondKeepingTheOldValue) {
    using Setter = std::function<std::string(OptionsLogic&, int)>;
    using Getter = std::function<int(const TProgramSettings&)>;
    // The member function pointers in the table convert to Setter because std::function takes the
    // object as its first argument.
    struct Case {
        const char* name;
        Setter set;
        Getter get;
        int low;
        int high;
    };
    const Case cases[] = {
        {"weeks", &OptionsLogic::SetCalendarWeeks, [](const TProgramSettings& v) { return v.CalendarWeeks; }, 4, 26},
        {"play speed", &OptionsLogic::SetPlaySpeed, [](const TProgramSettings& v) { return v.PlaySpeed; }, 10, 360},
        {"window size", &OptionsLogic::SetWindowSize, [](const TProgramSettings& v) { return v.WindowSize; }, 0, 3},
        {"connect type", &OptionsLogic::SetConnectType, [](const TProgramSettings& v) { return v.ConnectType; }, 0, 3},
        {"auto close", &OptionsLogic::SetAutoClose, [](const TProgramSettings& v) { return v.AutoClose; }, 0, 2},
    };
    for (const Case& c : cases) {
        logic.SetAutoSave(true);  // auto close counts only with it
        // The high bound is set last, so after this loop the field holds high, which is the value
        // the refusals below must leave untouched.
        for (int value : {c.low, c.high}) {
            EXPECT_EQ(c.set(logic, value), "") << c.name << " " << value;
            EXPECT_EQ(c.get(logic.Values()), value) << c.name;
        }
        for (int value : {c.low - 1, c.high + 1}) {
            const std::string warning = c.set(logic, value);
            EXPECT_NE(warning.find(std::to_string(c.low) + " and " + std::to_string(c.high)), std::string::npos)
                << c.name << " " << value << ": " << warning;
            // Both refusals compare against high, the last accepted value, so a refused value that
            // was stored anyway shows up here.
            EXPECT_EQ(c.get(logic.Values()), c.high) << c.name << " kept the last good value";
        }
    }
}

// The default-constructed settings have the default appearance on. In that state SetFont returns
// no warning but keeps the system font. Only after switching it off do 6 and 16 land, while 5 and
// 17 get the fixed message.
TEST_F(OptionsWorkingCopy, FontSizesSixToSixteenOnlyAndOnlyWithoutTheDefaultAppearance) {
    TFontSpec font = logic.Values().Font;
    font.size = 12;
    EXPECT_EQ(logic.SetFont(font), "");
    EXPECT_NE(logic.Values().Font.size, 12) << "the default appearance keeps the system font";
    logic.SetDefaultAppearance(false);
    for (int size : {6, 16}) {
        font.size = size;
        EXPECT_EQ(logic.SetFont(font), "") << size;
        EXPECT_EQ(logic.Values().Font.size, size);
    }
    for (int size : {5, 17}) {
        font.size = size;
        EXPECT_EQ(logic.SetFont(font), "The font size must be between 6 and 16") << size;
        // 16 was the last size accepted, so it must survive both refused sizes.
        EXPECT_EQ(logic.Values().Font.size, 16);
    }
}

// Switching the default appearance on resets the font and all three colours to system values and
// locks the colour setters. Switching it off again keeps the text colour as the system constant
// but resolves both grounds to plain RGB.
TEST_F(OptionsWorkingCopy, DefaultAppearanceResetsFontAndColoursAndUncheckingFixesTheGroundsAsRgb) {
    logic.SetDefaultAppearance(false);
    const TColor red = 0x0000FF;
    logic.SetTextColor(red);
    logic.SetDialogColor(red);
    logic.SetWindowColor(red);
    TFontSpec big = logic.Values().Font;
    big.size = 15;
    ASSERT_EQ(logic.SetFont(big), "");
    // The red colours and the 15-point font chosen above are dropped here: font becomes
    // SystemFontSpec() and the colours the system constants.
    logic.SetDefaultAppearance(true);
    EXPECT_EQ(logic.Values().Font, SystemFontSpec());
    EXPECT_EQ(logic.Values().TextColor, clWindowText);
    EXPECT_EQ(logic.Values().DialogColor, clBtnFace);
    EXPECT_EQ(logic.Values().WindowColor, clWindow);
    logic.SetTextColor(red);  // the colour buttons do nothing now
    EXPECT_EQ(logic.Values().TextColor, clWindowText);

    // The dialog and window grounds are turned into the values ColorToRGB resolves for them, while
    // the text colour stays the system constant.
    logic.SetDefaultAppearance(false);
    EXPECT_EQ(logic.Values().TextColor, clWindowText) << "no text colour the user did not pick";
    EXPECT_EQ(logic.Values().DialogColor, ColorToRGB(clBtnFace));
    EXPECT_EQ(logic.Values().WindowColor, ColorToRGB(clWindow));
    EXPECT_EQ(static_cast<std::uint32_t>(logic.Values().DialogColor) >> 24, 0u) << "no longer a system colour";
}

// Auto close depends on auto save. Turning auto save off forces AutoClose to 0, and later
// SetAutoClose calls return no warning yet change nothing.
TEST_F(OptionsWorkingCopy, UncheckingAutoSaveSetsAutoCloseToDoNot) {
    logic.SetAutoSave(true);
    ASSERT_EQ(logic.SetAutoClose(2), "");
    logic.SetAutoSave(false);
    EXPECT_EQ(logic.Values().AutoClose, 0);
    EXPECT_EQ(logic.SetAutoClose(1), "");
    EXPECT_EQ(logic.Values().AutoClose, 0) << "nothing to close after without auto save";
}

// A separator is added only to a non-empty path that lacks one. "/srv/sync" becomes "/srv/sync/",
// while "/srv/sync/", "" and "/" are kept as typed.
TEST_F(OptionsWorkingCopy, SyncPathGetsOneTrailingSeparator) {
    const struct {
        const char* typed;
        const char* kept;
    } cases[] = {{"/srv/sync", "/srv/sync/"}, {"/srv/sync/", "/srv/sync/"}, {"", ""}, {"/", "/"}};
    for (const auto& c : cases) {
        logic.SetSyncPath(c.typed);
        EXPECT_EQ(logic.Values().SyncPath, c.kept) << c.typed;
    }
}

// Each legend item index maps to one bit of the mask and each register index to one array entry.
// Out-of-range indices change nothing.
TEST_F(OptionsWorkingCopy, LegendAndRegisterItemsSwitchSingleMembers) {
    logic.SetTrainingsLegend(2, false);  // member of the default set
    logic.SetTrainingsLegend(7, true);
    logic.SetTrainingsLegend(8, true);   // no such item
    // Trace: the default trainings mask 0x04 loses bit 2 and gains bit 7, giving 0x80, and item 8
    // adds nothing.
    EXPECT_EQ(logic.Values().TrainingsLegend, 0x80);
    logic.SetCalendarLegend(0, true);
    // The default calendar mask 0x34 gains bit 0, giving 0x35.
    EXPECT_EQ(logic.Values().CalendarLegend, 0x35);
    // Every register entry starts true. Index 3 is cleared and index -1 is ignored.
    logic.SetRegister(3, false);
    logic.SetRegister(-1, false);
    EXPECT_EQ(logic.Values().Register, (std::array<bool, 8>{true, true, true, false, true, true, true, true}));
}

// Range is a display-only mode. An entry that starts in Range shows "Range", a request for Range
// is refused with a fixed message and leaves the mode as it was, and Manual may replace it.
TEST_F(OptionsWorkingCopy, RangeModeIsShownButCannotBeChosen) {
    const int entry = 5;  // the average 500 m time comes with a range
    ASSERT_EQ(TrainingParameters[entry].AxisMode, AxisModeRange);
    // LoadAxes copies the three catalogues into the working copy that the axes getters and setters
    // below read and write.
    logic.LoadAxes();
    EXPECT_EQ(logic.AxesCellText(AxesGrid::Summary, entry, 1), "Range");
    EXPECT_EQ(logic.SetAxisMode(AxesGrid::Summary, entry, AxisModeRange), "The scaling must be Auto, Double or Manual");
    EXPECT_EQ(logic.AxisMode(AxesGrid::Summary, entry), AxisModeRange);
    EXPECT_EQ(logic.SetAxisMode(AxesGrid::Summary, entry, AxisModeManual), "");
    EXPECT_EQ(logic.AxesCellText(AxesGrid::Summary, entry, 1), "Manual");
}

// Column 2 shows "-" only in Auto, and column 4 shows "-" in every mode but Manual. Column 2 is
// editable exactly when it has a value, column 1 (the mode) always, and column 0 never.
TEST_F(OptionsWorkingCopy, AxesCellsShowDashesWhereTheModeHasNoValue) {
    logic.LoadAxes();
    for (std::uint8_t mode : {AxisModeAuto, AxisModeDouble, AxisModeManual}) {
        ASSERT_EQ(logic.SetAxisMode(AxesGrid::StrokeData, 0, mode), "");
        const bool values = mode != AxisModeAuto;
        EXPECT_EQ(logic.AxesCellText(AxesGrid::StrokeData, 0, 2) == "-", !values) << int(mode);
        EXPECT_EQ(logic.AxesCellText(AxesGrid::StrokeData, 0, 4) == "-", mode != AxisModeManual) << int(mode);
        EXPECT_EQ(logic.AxesCellEditable(AxesGrid::StrokeData, 0, 2), values);
        EXPECT_TRUE(logic.AxesCellEditable(AxesGrid::StrokeData, 0, 1));
        EXPECT_FALSE(logic.AxesCellEditable(AxesGrid::StrokeData, 0, 0));
    }
    EXPECT_EQ(logic.AxesRowCount(AxesGrid::Summary), 7);
    EXPECT_EQ(logic.AxesRowCount(AxesGrid::Intervals), 22);
    EXPECT_EQ(logic.AxesRowCount(AxesGrid::StrokeData), 42);
}

// Surrounding blanks are accepted, as " 250 " shows. A text that fails conversion returns a
// warning quoting it and leaves the shown cell as it was. A blank-only text returns no warning and
// is a no-op.
TEST_F(OptionsWorkingCopy, ABadAxesValueIsRefusedWithTheConversionMessageAndTheOldValueStays) {
    const int entry = 2;
    logic.LoadAxes();
    ASSERT_EQ(logic.SetAxisMode(AxesGrid::Intervals, entry, AxisModeManual), "");
    ASSERT_EQ(logic.SetAxesCell(AxesGrid::Intervals, entry, 3, " 250 "), "");
    const std::string shown = logic.AxesCellText(AxesGrid::Intervals, entry, 3);
    const std::string warning = logic.SetAxesCell(AxesGrid::Intervals, entry, 3, "12abc");
    EXPECT_NE(warning.find("12abc"), std::string::npos) << warning;
    EXPECT_EQ(logic.AxesCellText(AxesGrid::Intervals, entry, 3), shown);
    EXPECT_EQ(logic.SetAxesCell(AxesGrid::Intervals, entry, 3, "   "), "") << "an empty text changes nothing";
    EXPECT_EQ(logic.AxesCellText(AxesGrid::Intervals, entry, 3), shown);
}

// Axes edits stay in the working copy. Only CommitAxes writes the mode and the values into the
// shared StrokeParameters catalogue.
TEST_F(OptionsWorkingCopy, TheCataloguesChangeOnlyWhenCommitted) {
    logic.LoadAxes();
    ASSERT_EQ(logic.SetAxisMode(AxesGrid::StrokeData, 4, AxisModeManual), "");
    ASSERT_EQ(logic.SetAxesCell(AxesGrid::StrokeData, 4, 2, "7"), "");
    // Before the commit the catalogue must not have taken the typed 7.
    EXPECT_NE(StrokeParameters[4].Min, 7.0f);
    logic.CommitAxes();
    EXPECT_EQ(StrokeParameters[4].AxisMode, AxisModeManual);
    EXPECT_EQ(StrokeParameters[4].Min, 7.0f);
}

}  // namespace
}  // namespace pelm
