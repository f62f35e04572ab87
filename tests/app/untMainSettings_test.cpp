// The options and statistics in the settings file: damaged values, the stored dialog
// colour, and the duration texts.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdSettings.h"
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

}  // namespace
}  // namespace pelm
