// The options and statistics in the settings file: damaged values, the stored dialog
// colour, and the duration texts.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdSettings.h"
#include "core/untCharts.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untMessage.h"

namespace pelm {
namespace {

TEST(MessageWindow, TakesTheStoredDialogColourEvenWithTheDefaultAppearanceOn) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nDefault=1\r\nDialog=255\r\n");  // $000000FF: red
    {
        TfrmMain main;
        main.SetModalSplash(false);
        main.show();
        QApplication::processEvents();
        ShowMessageWindow(QStringLiteral("Waiting"));
        ASSERT_NE(MessageWindow(), nullptr);
        EXPECT_EQ(MessageWindow()->palette().color(QPalette::Window), QColor(255, 0, 0));
        HideMessageWindow();
    }
    std::remove(name.c_str());
}

TEST(FormatDurationText, DaysBecomeClockTimes) {
    struct Case {
        double days;
        const char* expected;
    };
    const Case cases[] = {
        {1.5, "1 days, 12:00:00"},
        {0.25, "06:00:00"},
        {0, "?"},
        {-0.5, "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"},
        {std::numeric_limits<double>::infinity(), "?"},
        {1e300, "?"},
        {2 + 1.0 / 86400, "2 days, 00:00:01"},
        {11.0 / 86400, "00:00:11"},  // 10999.99... ms: the milliseconds are rounded first
        {0.5 / 86400, "00:00:00"},   // then the seconds are cut
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.days), c.expected) << c.days;
}

TEST(Settings, DamagedValuesFallBackToDefaultsAndTheWindowStillStarts) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nPlaySpeed=fast\r\nMultipleCopies=perhaps\r\nWindowSize=$$\r\nDefault=0\r\n"
                      "Dialog=not a colour\r\n[Statistics]\r\nRunningTime=1,5\r\nTimesStarted=12x\r\n"
                      "RowingTime=abc\r\n[Position]\r\nLeft=zz\r\nWidth=-\r\n[View]\r\nMenu=maybe\r\n"
                      "[Toolbars]\r\nFile=one two three\r\n");
    {
        TfrmMain main;
        EXPECT_EQ(main.Settings.PlaySpeed, 120);
        EXPECT_FALSE(main.Settings.MultipleCopies);
        EXPECT_EQ(main.Settings.WindowSize, 2);
        EXPECT_EQ(main.Settings.DialogColor, static_cast<TColor>(0xFF00000Fu));
        EXPECT_DOUBLE_EQ(main.Statistics.RunningTime, 1.5);  // either separator is read
        EXPECT_EQ(main.Statistics.TimesStarted, 1);         // default 0, then this start
        EXPECT_DOUBLE_EQ(main.Statistics.RowingTime, 0);
        EXPECT_TRUE(main.GetMenuVisible());
        EXPECT_FALSE(ReadMultipleCopies());
    }
    std::remove(name.c_str());
}

TEST(Settings, MultipleCopiesIsReadFromTheSettingsFile) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nMultipleCopies=1\r\n");
    EXPECT_TRUE(ReadMultipleCopies());
    std::remove(name.c_str());
    EXPECT_FALSE(ReadMultipleCopies());
}


TEST(Settings, OptionsAreWrittenInTheirFixedOrderWithTheirDefaults) {
    IniFile ini;
    TProgramSettings defaults;
    ReadProgramSettings(ini, defaults);  // an empty file: every default
    WriteProgramSettings(ini, defaults);
    std::vector<std::string> expected = {"Default", "FontName", "FontSize", "FontColor", "FontBold", "FontItalic",
                                         "FontUnderline", "FontStrikeOut", "FontCharSet", "Text", "Dialog", "Window"};
    for (const char* legend : {"TrainingsLegend_", "CalendarLegend_"})
        for (int i = 0; i < 8; ++i) expected.push_back(legend + std::to_string(i));
    for (const char* key : {"CalendarWeeks", "CalendarPath", "AutoSave", "AutoPath", "AutoIncrement", "AutoClose",
                            "TouchScreen", "AutoConnect", "ConnectType", "SyncPath", "PlaySpeed", "MultipleCopies",
                            "ConfirmExit", "KORAShortcuts", "AudibleCatch", "InverseColor", "UniqueColor",
                            "WindowSize", "RegisterQlo", "RegisterVed", "RegisterVes", "RegisterVtg", "RegisterVtr",
                            "RegisterMks", "RegisterMkr", "RegisterMki", "LastDir"})
        expected.push_back(key);
    EXPECT_EQ(ini.readSection("Options"), expected);
    const struct {
        const char* key;
        const char* value;
    } values[] = {{"Default", "1"},           {"Text", "-16777208"},      {"Dialog", "-16777201"},
                  {"Window", "-16777211"},    {"TrainingsLegend_1", "0"}, {"TrainingsLegend_2", "1"},
                  {"CalendarLegend_2", "1"},  {"CalendarLegend_3", "0"},  {"CalendarLegend_4", "1"},
                  {"CalendarLegend_5", "1"},  {"CalendarWeeks", "6"},     {"AutoSave", "0"},
                  {"AutoClose", "0"},         {"ConnectType", "0"},       {"PlaySpeed", "120"},
                  {"ConfirmExit", "1"},       {"WindowSize", "2"},        {"RegisterMki", "1"}};
    for (const auto& v : values) EXPECT_EQ(ini.readString("Options", v.key, "?"), v.value) << v.key;
    const std::string folder = GetUserDataFolder();
    EXPECT_EQ(defaults.AutoPath, folder + "{title}_{date}_{time}.vtg");
    EXPECT_EQ(defaults.CalendarPath, folder);
    EXPECT_EQ(defaults.SyncPath, folder);
    EXPECT_EQ(defaults.Font, SystemFontSpec());
}

TEST(Settings, StoredRulesOfTheOptions) {
    const auto read = [](const std::string& text) {
        IniFile ini;
        ini.loadFromString("[Options]\r\n" + text);
        TProgramSettings settings;
        ReadProgramSettings(ini, settings);
        return settings;
    };
    // The default appearance leaves the stored colours and font unread.
    TProgramSettings s = read("Default=1\r\nText=255\r\nFontSize=30\r\n");
    EXPECT_EQ(s.TextColor, static_cast<TColor>(0xFF000008u));
    EXPECT_EQ(s.Font, SystemFontSpec());
    s = read("Default=0\r\nText=255\r\nFontSize=15\r\nFontBold=1\r\n");
    EXPECT_EQ(s.TextColor, 255);
    EXPECT_EQ(s.Font.size, 15);
    EXPECT_TRUE(s.Font.bold);
    // A default member switched off stays off.
    EXPECT_EQ(read("TrainingsLegend_2=0\r\nTrainingsLegend_6=1\r\n").TrainingsLegend, 0x40);
    // Auto close only with auto save.
    EXPECT_EQ(read("AutoSave=0\r\nAutoClose=2\r\n").AutoClose, 0);
    EXPECT_EQ(read("AutoSave=1\r\nAutoClose=2\r\n").AutoClose, 2);
    EXPECT_EQ(read("ConnectType=3\r\n").ConnectType, 3);
}

TEST(Settings, RangedOptionsOutsideTheirRangeFallBackToTheirDefaults) {
    struct Case {
        const char* key;
        int value;
        int read;
    };
    const Case cases[] = {
        {"CalendarWeeks", 3, 6},  {"CalendarWeeks", 4, 4},     {"CalendarWeeks", 26, 26}, {"CalendarWeeks", 27, 6},
        {"PlaySpeed", 9, 120},    {"PlaySpeed", 10, 10},       {"PlaySpeed", 360, 360},   {"PlaySpeed", 361, 120},
        {"PlaySpeed", 0, 120},    {"WindowSize", -1, 2},       {"WindowSize", 0, 0},      {"WindowSize", 3, 3},
        {"WindowSize", 4, 2},     {"ConnectType", -1, 0},      {"ConnectType", 3, 3},     {"ConnectType", 4, 0},
        {"AutoClose", -1, 0},     {"AutoClose", 2, 2},         {"AutoClose", 3, 0},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.loadFromString("[Options]\r\nAutoSave=1\r\n" + std::string(c.key) + "=" + std::to_string(c.value) +
                           "\r\n");
        TProgramSettings s;
        ReadProgramSettings(ini, s);
        const int got = std::string(c.key) == "CalendarWeeks" ? s.CalendarWeeks
                        : std::string(c.key) == "PlaySpeed"   ? s.PlaySpeed
                        : std::string(c.key) == "WindowSize"  ? s.WindowSize
                        : std::string(c.key) == "ConnectType" ? s.ConnectType
                                                              : s.AutoClose;
        EXPECT_EQ(got, c.read) << c.key << "=" << c.value;
    }
}

TEST(Settings, TheMainWindowBuildsTheCataloguesWithTheStoredAxesAndWritesThemBack) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    TrainingParameters = {};
    StrokeParameterOrder.clear();
    test::PutText(name, "[Summary]\r\nParameter0=2 0 5000 500\r\n[StrokeData]\r\nParameter1=zz 1\r\n"
                        "Parameter2=9 -5 x 7\r\n[Intervals]\r\nParameter3=\r\n[Row]\r\nDataRange=abc\r\n");
    {
        TfrmMain main;
        EXPECT_EQ(TrainingParameters[0].ShortName, "Distance");
        EXPECT_EQ(TrainingParameters[0].AxisMode, AxisModeManual);
        EXPECT_EQ(TrainingParameters[0].Max, 5000.0f);
        EXPECT_FALSE(StrokeParameterOrder.empty());
        // Damaged entries keep the built-in values item by item.
        EXPECT_EQ(StrokeParameters[1].AxisMode, AxisModeRange);
        EXPECT_EQ(StrokeParameters[2].AxisMode, AxisModeRange);
        EXPECT_EQ(StrokeParameters[2].Min, -5.0f);
        EXPECT_GE(DataRange, 5);
        TrainingParameters[0].Min = 100;
        main.SaveSettings();
    }
    IniFile ini(name);
    EXPECT_EQ(ini.readString("Summary", "Parameter0", ""), "2 100 5000 500");
    EXPECT_TRUE(ini.valueExists("StrokeData", "Parameter41"));
    EXPECT_TRUE(ini.valueExists("Intervals", "Parameter21"));
    std::remove(name.c_str());
}

}  // namespace
}  // namespace pelm
