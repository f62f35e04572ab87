// The options and statistics in the settings file: damaged values, the stored dialog
// colour, and the duration texts.
#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QToolBar>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/untMain.h"
#include "app/untMainSettings.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "platform/format.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "support/window_input.h"
#include "ui/MBar.h"
#include "ui/filenames.h"
#include "ui/untMessage.h"

namespace pelm {
namespace {

// Writes a settings file with Default=1 and Dialog=255. The message window must still take the
// Dialog colour, although StoredRulesOfTheOptions shows that Default=1 leaves Text and the font
// unread. 255 has its red channel in the low byte, so the expected background is QColor(255, 0,
// 0).
TEST(MessageWindow, TakesTheStoredDialogColourEvenWithTheDefaultAppearanceOn) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nDefault=1\r\nDialog=255\r\n");  // $000000FF: red
    {
        // The window lives in this block so that it is destroyed before the settings file it read
        // is removed.
        TfrmMain main;
        main.SetModalSplash(false);
        main.show();
        // Lets the events queued by show() run before the message window is opened over the main
        // window.
        QApplication::processEvents();
        ShowMessageWindow(QStringLiteral("Waiting"));
        ASSERT_NE(MessageWindow(), nullptr);
        EXPECT_EQ(MessageWindow()->palette().color(QPalette::Window), QColor(255, 0, 0));
        // Hidden while the main window still exists, before the block ends.
        HideMessageWindow();
    }
    // Removes the file this test wrote, so the next test that uses GetIniFileName(1) starts only
    // from its own text.
    std::remove(name.c_str());
}

// Days are split into whole days and a clock time. The "N days, " prefix appears only from one
// whole day up: 1.5 gives 1 day and 12 hours, but 0.25 gives only 06:00:00. Zero, negative, NaN,
// infinite and huge inputs all give "?". For 2 + 1/86400, two whole days are taken and one second
// is left.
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
    // Each failing case prints the number of days it was given.
    for (const Case& c : cases) EXPECT_EQ(FormatDuration(c.days), c.expected) << c.days;
}

// Every section holds values that cannot be parsed. Each field must come out as its default while
// the window is still built. A comma as the decimal separator is the only damage that is still
// read.
TEST(Settings, DamagedValuesFallBackToDefaultsAndTheWindowStillStarts) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nPlaySpeed=fast\r\nMultipleCopies=perhaps\r\nWindowSize=$$\r\nDefault=0\r\n"
                      "Dialog=not a colour\r\n[Statistics]\r\nRunningTime=1,5\r\nTimesStarted=12x\r\n"
                      "RowingTime=abc\r\n[Position]\r\nLeft=zz\r\nWidth=-\r\n[View]\r\nMenu=maybe\r\n"
                      "[Toolbars]\r\nFile=one two three\r\n");
    {
        TfrmMain main;
        // PlaySpeed=fast gives 120, the same default that the ranged test uses for out-of-range
        // speeds.
        EXPECT_EQ(main.Settings.PlaySpeed, 120);
        EXPECT_FALSE(main.Settings.MultipleCopies);
        // WindowSize=$$ gives 2, the default that the ranged test also shows for -1 and 4.
        EXPECT_EQ(main.Settings.WindowSize, 2);
        // Dialog="not a colour" gives the built-in dialog colour, the same value that is written
        // as -16777201 when the defaults are saved.
        EXPECT_EQ(main.Settings.DialogColor, static_cast<TColor>(0xFF00000Fu));
        EXPECT_DOUBLE_EQ(main.Statistics.RunningTime, 1.5);  // either separator is read
        // TimesStarted=12x is read as 0, and constructing the window counts one start, so the
        // result is 1.
        EXPECT_EQ(main.Statistics.TimesStarted, 1);         // default 0, then this start
        EXPECT_DOUBLE_EQ(main.Statistics.RowingTime, 0);
        // Menu=maybe does not hide the menu.
        EXPECT_TRUE(main.GetMenuVisible());
        // Reading the file directly, without a window, also treats "perhaps" as false.
        EXPECT_FALSE(ReadMultipleCopies());
    }
    std::remove(name.c_str());
}

// ReadMultipleCopies goes to the settings file each time it is called: it is true while the file
// holds 1, and false again once the file is gone.
TEST(Settings, MultipleCopiesIsReadFromTheSettingsFile) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Options]\r\nMultipleCopies=1\r\n");
    EXPECT_TRUE(ReadMultipleCopies());
    std::remove(name.c_str());
    EXPECT_FALSE(ReadMultipleCopies());
}


// Reading from an empty IniFile fills in every default, and writing them back gives the Options
// keys in a fixed order. That order is 12 appearance keys, then eight bits of each legend, then 27
// further options, 55 keys in all.
TEST(Settings, OptionsAreWrittenInTheirFixedOrderWithTheirDefaults) {
    IniFile ini;
    TProgramSettings defaults;
    ReadProgramSettings(ini, defaults);  // an empty file: every default
    WriteProgramSettings(ini, defaults);
    std::vector<std::string> expected = {"Default", "FontName", "FontSize", "FontColor", "FontBold", "FontItalic",
                                         "FontUnderline", "FontStrikeOut", "FontCharSet", "Text", "Dialog", "Window"};
    // Each legend is written as eight keys, with suffixes 0 to 7.
    for (const char* legend : {"TrainingsLegend_", "CalendarLegend_"})
        for (int i = 0; i < 8; ++i) expected.push_back(legend + std::to_string(i));
    for (const char* key : {"CalendarWeeks", "CalendarPath", "AutoSave", "AutoPath", "AutoIncrement", "AutoClose",
                            "TouchScreen", "AutoConnect", "ConnectType", "SyncPath", "PlaySpeed", "MultipleCopies",
                            "ConfirmExit", "KORAShortcuts", "AudibleCatch", "InverseColor", "UniqueColor",
                            "WindowSize", "RegisterQlo", "RegisterVed", "RegisterVes", "RegisterVtg", "RegisterVtr",
                            "RegisterMks", "RegisterMkr", "RegisterMki", "LastDir"})
        expected.push_back(key);
    // The whole key list is compared, so an extra, missing or reordered key fails the test.
    EXPECT_EQ(ini.readSection("Options"), expected);
    // Spot checks of the written values. The "?" fallback shows a key that is missing. Colours are
    // written as signed 32-bit decimals: -16777208 is 0xFF000008, the TextColor default that
    // StoredRulesOfTheOptions expects.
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
    // The default paths all sit in the user data folder. AutoPath adds a name made of the {title},
    // {date} and {time} placeholders.
    const std::string folder = GetUserDataFolder();
    EXPECT_EQ(defaults.AutoPath, folder + "{title}_{date}_{time}.vtg");
    EXPECT_EQ(defaults.CalendarPath, folder);
    EXPECT_EQ(defaults.SyncPath, folder);
    EXPECT_EQ(defaults.Font, SystemFontSpec());
}

TEST(Settings, StoredRulesOfTheOptions) {
    // Parses the given lines as the Options section into fresh settings, so each call starts from
    // the defaults.
    const auto read = [](const std::string& text) {
        IniFile ini;
        ini.loadFromString("[Options]\r\n" + text);
        TProgramSettings settings;
        ReadProgramSettings(ini, settings);
        return settings;
    };
    // The default appearance leaves the stored colours and font unread.
    TProgramSettings s = read("Default=1\r\nText=255\r\nFontSize=30\r\n");
    // With Default=1, Text=255 and FontSize=30 are ignored: the colour stays 0xFF000008 and the
    // font stays the system font.
    EXPECT_EQ(s.TextColor, static_cast<TColor>(0xFF000008u));
    EXPECT_EQ(s.Font, SystemFontSpec());
    // With Default=0, the same kind of keys are read: colour 255, size 15, bold.
    s = read("Default=0\r\nText=255\r\nFontSize=15\r\nFontBold=1\r\n");
    EXPECT_EQ(s.TextColor, 255);
    EXPECT_EQ(s.Font.size, 15);
    EXPECT_TRUE(s.Font.bold);
    // A default member switched off stays off.
    EXPECT_EQ(read("TrainingsLegend_2=0\r\nTrainingsLegend_6=1\r\n").TrainingsLegend, 0x40);
    // Auto close only with auto save.
    EXPECT_EQ(read("AutoSave=0\r\nAutoClose=2\r\n").AutoClose, 0);
    EXPECT_EQ(read("AutoSave=1\r\nAutoClose=2\r\n").AutoClose, 2);
    // 3 is the highest ConnectType that is kept.
    EXPECT_EQ(read("ConnectType=3\r\n").ConnectType, 3);
}

// Each option is tried at both ends of its range and one step beyond. CalendarWeeks must lie in
// 4..26 (default 6), PlaySpeed in 10..360 (default 120), WindowSize in 0..3 (default 2),
// ConnectType in 0..3 (default 0) and AutoClose in 0..2 (default 0).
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
        // AutoSave=1 is always written first, so the rule that AutoClose needs AutoSave does not
        // zero the AutoClose cases.
        ini.loadFromString("[Options]\r\nAutoSave=1\r\n" + std::string(c.key) + "=" + std::to_string(c.value) +
                           "\r\n");
        TProgramSettings s;
        ReadProgramSettings(ini, s);
        // Picks the field that matches the key. AutoClose is the last branch, taken for any other
        // key.
        const int got = std::string(c.key) == "CalendarWeeks" ? s.CalendarWeeks
                        : std::string(c.key) == "PlaySpeed"   ? s.PlaySpeed
                        : std::string(c.key) == "WindowSize"  ? s.WindowSize
                        : std::string(c.key) == "ConnectType" ? s.ConnectType
                                                              : s.AutoClose;
        EXPECT_EQ(got, c.read) << c.key << "=" << c.value;
    }
}

// The catalogues are globals shared between tests, so they are reset before the window is built.
// An entry has four fields: the axis mode, the minimum, the maximum, and a fourth value that is
// written back unchanged.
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
        // "2 0 5000 500" is taken in full: manual axis mode, with a maximum of 5000.
        EXPECT_EQ(TrainingParameters[0].Max, 5000.0f);
        EXPECT_FALSE(StrokeParameterOrder.empty());
        // Damaged entries keep the built-in values item by item.
        EXPECT_EQ(StrokeParameters[1].AxisMode, AxisModeRange);
        // "9 -5 x 7" rejects the mode 9 but keeps the minimum -5. Each field is checked on its
        // own.
        EXPECT_EQ(StrokeParameters[2].AxisMode, AxisModeRange);
        EXPECT_EQ(StrokeParameters[2].Min, -5.0f);
        // DataRange=abc leaves a value of at least 5.
        EXPECT_GE(DataRange, 5);
        // Changes one minimum, so the written text can be seen to come from the catalogue: "2 100
        // 5000 500".
        TrainingParameters[0].Min = 100;
        main.SaveSettings();
    }
    IniFile ini(name);
    EXPECT_EQ(ini.readString("Summary", "Parameter0", ""), "2 100 5000 500");
    // Saving writes every parameter, including indices such as 41 and 21 that the file never held.
    EXPECT_TRUE(ini.valueExists("StrokeData", "Parameter41"));
    EXPECT_TRUE(ini.valueExists("Intervals", "Parameter21"));
    std::remove(name.c_str());
}

// Floating-point values go into the settings file with "." whatever the locale, so a
// file moved to a computer with another locale reads the same; a "," written by hand or
// by an older copy is still read.
TEST(Settings, FloatingPointValuesAreWrittenWithAPointUnderACommaLocale) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    // The member initializer saves the current format settings before the constructor body
    // switches to a comma decimal separator. The destructor puts the saved settings back, even if
    // the test leaves early.
    struct CommaLocale {
        FormatSettings before = CurrentFormatSettings();
        CommaLocale() {
            FormatSettings comma = FormatSettings::Default();
            comma.DecimalSeparator = ",";
            comma.ThousandSeparator = ".";
            SetCurrentFormatSettings(comma);
        }
        ~CommaLocale() { SetCurrentFormatSettings(before); }
    };
    // Held in an optional so that the comma settings can be undone before the written file is
    // checked.
    auto locale = std::make_optional<CommaLocale>();
    // Mixes "," and "." in the same file, and even in the same entry. Both must be read, as 1.25
    // and as 480.25.
    test::PutText(name, "[Statistics]\r\nRunningTime=1,25\r\nRowingTime=0.5\r\n"
                        "[Summary]\r\nParameter1=2 0,5 480,25 0.75\r\n");
    {
        TfrmMain main;
        EXPECT_DOUBLE_EQ(main.Statistics.RunningTime, 1.25);
        EXPECT_EQ(TrainingParameters[1].Max, 480.25f);
        main.Statistics.RowingTime = 2.75;
        main.SaveSettings();
    }
    locale.reset();
    IniFile ini(name);
    EXPECT_EQ(ini.readString("Statistics", "RowingTime", ""), "2.75");
    // Only the leading "1." is compared. The point is what matters here, and the running time
    // written need not be exactly the 1.25 that was read.
    EXPECT_EQ(ini.readString("Statistics", "RunningTime", "").substr(0, 2), "1.");
    // Every field of the summary entry comes back with a point, including the two that were read
    // with a comma.
    EXPECT_EQ(ini.readString("Summary", "Parameter1", ""), "2 0.5 480.25 0.75");
    std::remove(name.c_str());
}

// Splits a file into its lines (CR LF or LF).
std::vector<std::string> FileLines(const std::string& text) {
    // Each "\n" ends a line, and a "\r" just before it is dropped. A final "\n" adds no empty last
    // line, because the loop stops once start reaches the end. A last line with no newline still
    // counts, and empty text gives no lines. For example, "a\r\n\r\nb" gives "a", "" and "b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Two of the names are made from bytes that are not valid UTF-8. Writing the recent list and
// reading it back must give equal names, while a UTF-8 value in another section must stay
// unchanged.
TEST(Settings, RecentNamesKeepTheirBytesAndExportsAreLeftOut) {
    test::TempFolder folder;
    const std::string ini = folder.file("pelm.ini");
    const QStringList names = {DecodeFileName("/data/caf\xE9.vtg"), QStringLiteral("/data/Roeien \u00FCber.vtg"),
                               DecodeFileName("/data/\xFF%41 [2].ved")};
    {
        IniFile file(ini);
        WriteRecentFiles(file, names);
        file.writeString("Options", "Name", "\xC3\xBC");  // UTF-8 elsewhere in the file stays UTF-8
        // Stops here if the file could not be written, because nothing after this could then be
        // read back.
        ASSERT_TRUE(file.updateFile());
    }
    IniFile file(ini);
    EXPECT_EQ(file.readString("Options", "Name", ""), "\xC3\xBC");
    EXPECT_EQ(ReadRecentFiles(file), names);
    // An older version listed its exports too; they cannot be opened from the list.
    test::PutText(ini, "[Recent]\r\n1=/data/a.txt\r\n2=/data/b.vtg\r\n3=/data/c.xls\r\n4=/data/d.fitlog\r\n");
    // Only the .vtg entry survives. The .txt, .xls and .fitlog entries are dropped from the list.
    EXPECT_EQ(ReadRecentFiles(IniFile(ini)), QStringList{QStringLiteral("/data/b.vtg")});
}

// The input has stray empty lines, a comment line, a section the program does not know, and a
// comma decimal. After one start and close, the file must be laid out evenly and keep the foreign
// content. A second window must then read the same settings.
TEST(Settings, TheFileAfterExitIsTidyAndReadsBackEqual) {
    const std::string name = GetIniFileName(1);
    ASSERT_FALSE(name.empty());
    test::PutText(name, "[Recent]\r\n1=/data/a.vtg\r\n\r\n\r\n2=/data/b [2].vtg\r\n[Options]\r\nConfirmExit=0\r\n"
                        "Default=0\r\nFontName=DejaVu Sans\r\nFontSize=11\r\nText=255\r\n\r\nCalendarWeeks=8\r\n"
                        "TrainingsLegend_2=0\r\n; a note the user left\r\n[Own notes]\r\n\r\nNote=kept\r\n"
                        "[Statistics]\r\nTimesStarted=4\r\nFilesOpened=7\r\nRowingTime=0,5\r\n\r\n\r\n"
                        "[Position]\r\nLeft=10\r\nTop=20\r\nWidth=700\r\nHeight=500\r\n\r\n");
    TProgramSettings first;
    QStringList firstRecent;
    {
        TfrmMain main;
        main.SetModalSplash(false);
        main.show();
        QApplication::processEvents();
        first = main.Settings;
        firstRecent = main.RecentFiles;
        // Nothing here answers an exit question, so this close depends on the file's
        // ConfirmExit=0.
        ASSERT_TRUE(main.close());
    }
    const std::vector<std::string> lines = FileLines(test::FileText(name));
    ASSERT_GT(lines.size(), 2u);
    // The file must not begin with an empty line.
    EXPECT_EQ(lines[0].substr(0, 1), "[");
    // Every header after the first line has exactly one empty line before it, and no
    // other line is empty.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            // An empty line must be followed by a header, so an empty line at the end stops the
            // test.
            ASSERT_LT(i + 1, lines.size()) << "an empty last line";
            EXPECT_EQ(lines[i + 1].substr(0, 1), "[") << "line " << i + 1;
        } else if (lines[i][0] == '[') {
            // Since i starts at 1, the line before each header always exists, and it must be
            // empty.
            EXPECT_EQ(lines[i - 1], "") << lines[i];
        }
    }

    IniFile ini(name);
    // The empty lines inside Recent are gone, and the two names keep their keys 1 and 2.
    EXPECT_EQ(ini.readSectionValues("Recent"), (std::vector<std::string>{"1=/data/a.vtg", "2=/data/b [2].vtg"}));
    EXPECT_EQ(ini.readString("Options", "CalendarWeeks", ""), "8");
    EXPECT_EQ(ini.readString("Options", "TrainingsLegend_2", ""), "0");
    EXPECT_EQ(ini.readString("Own notes", "Note", ""), "kept");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; a note the user left"), lines.end());
    // TimesStarted grows from 4 to 5 for this one start, and RowingTime "0,5" is written back as
    // "0.5".
    EXPECT_EQ(ini.readString("Statistics", "TimesStarted", ""), "5");
    EXPECT_EQ(ini.readString("Statistics", "FilesOpened", ""), "7");
    EXPECT_EQ(ini.readString("Statistics", "RowingTime", ""), "0.5");

    // A second start reads the tidied file. Its settings must compare equal to the first start's,
    // and its start count rises to 6.
    TfrmMain again;
    EXPECT_TRUE(again.Settings == first);
    EXPECT_EQ(again.RecentFiles, firstRecent);
    EXPECT_EQ(again.Settings.Font.size, 11);
    EXPECT_EQ(again.Settings.TextColor, 255);
    EXPECT_EQ(again.Statistics.TimesStarted, 6);
    EXPECT_DOUBLE_EQ(again.Statistics.RowingTime, 0.5);
    std::remove(name.c_str());
}

// Tahoma is used when a family of exactly that name is installed, with the letter case ignored.
// "Tahoma Sans" does not count, and an empty list gives the system family. The point size is
// always the system font's.
TEST(FormFontChoice, TahomaWhereInstalledElseTheSystemFont) {
    const QFont system = SystemMessageFont();
    struct Case {
        QStringList families;
        bool tahoma;
    };
    const Case cases[] = {
        {{QStringLiteral("DejaVu Sans"), QStringLiteral("Tahoma")}, true},
        {{QStringLiteral("tahoma")}, true},
        {{QStringLiteral("Tahoma Sans"), QStringLiteral("DejaVu Sans")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        const QFont font = FormFont(c.families);
        EXPECT_EQ(font.family(), c.tahoma ? QStringLiteral("Tahoma") : system.family())
            << c.families.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(font.pointSizeF(), system.pointSizeF());
    }
    TfrmMain main;
    // The main window's font must be the one chosen from the families that are really installed.
    EXPECT_EQ(main.font(), FormFont(QFontDatabase::families()));
}

// ---- Old files moved to the user data folder -------------------------------------------

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> content

// Every regular file directly in folder with its content; folders show as "<folder>".
Files FolderContents(const fs::path& folder) {
    // A missing folder gives an empty map. The listing is not recursive, and a subfolder shows as
    // "<folder>" so that it can still be compared. std::map orders the names by byte, so
    // "Default.vtg" comes before "a.vrl".
    Files files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        files[name] = entry.is_regular_file() ? test::FileText(entry.path()) : "<folder>";
    }
    return files;
}

// Refuses new files and deletions in a folder, the way a packaged installation's program
// folder does: by its mode for a user, by the immutable flag for root (which ignores the
// mode). Undone when it goes.
class ReadOnlyFolder {
public:
    // Without root, the folder is given mode 0555. Root ignores the mode, so for root the
    // immutable flag is set instead. A probe file then shows whether new files are really refused:
    // holds_ is true only if it cannot be created. A probe that was created is removed again.
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            ::chmod(folder.c_str(), 0555);
        } else {
            SetImmutable(true);
        }
        const fs::path probe = folder / "probe";
        FILE* file = std::fopen(probe.c_str(), "w");
        holds_ = file == nullptr;
        if (file != nullptr) {
            std::fclose(file);
            fs::remove(probe);
        }
    }
    // Undoes the matching step from the constructor: mode 0755, or the immutable flag cleared for
    // root.
    ~ReadOnlyFolder() {
        if (::geteuid() != 0) {
            ::chmod(folder_.c_str(), 0755);
        } else {
            SetImmutable(false);
        }
    }
    // Copying is not allowed, so the folder's state is undone only once.
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool Holds() const { return holds_; }

private:
    // Reads the directory's inode flags, sets or clears only the immutable bit, and writes the
    // flags back. If the folder cannot be opened or its flags cannot be read, nothing happens, and
    // the probe in the constructor then reports that the folder is not held.
    void SetImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }
    fs::path folder_;
    bool holds_ = false;
};

// A program installed in <root>/prog/pelm and a home folder of its own.
class OldFiles : public ::testing::Test {
protected:
    // HOME and XDG_CONFIG_HOME point into the sandbox, and the program is made to believe it runs
    // from program()/pelm. The check that the user data folder starts with the sandbox home (rfind
    // at position 0) stops the tests if they would touch a real home folder.
    void SetUp() override {
        fs::create_directories(program());
        home_.emplace("HOME", (root / "home").string());
        config_.emplace("XDG_CONFIG_HOME", (root / "home" / ".config").string());
        SetAppFileName((program() / "pelm").string());
        user = GetUserDataFolder();
        ASSERT_FALSE(user.empty());
        ASSERT_EQ(user.string().rfind((root / "home").string(), 0), 0u) << user;
    }
    // The environment variables are put back when the fixture's ScopedEnv members are destroyed.
    // Only the program's file name needs clearing here.
    void TearDown() override { SetAppFileName(""); }
    fs::path program() const { return root / "prog"; }
    void Put(const fs::path& folder, const Files& files) {
        for (const auto& [name, content] : files) test::PutText(folder / name, content);
    }

    // Declared before root, because members are initialized in declaration order and root is built
    // from sandbox.
    test::TempFolder sandbox;
    const fs::path root = sandbox.path();
    fs::path user;

private:
    std::optional<test::ScopedEnv> home_;
    std::optional<test::ScopedEnv> config_;
};

// Layouts (.vrl), pelm.vtg, default.vtg, default.vtr and pelm.ini move whatever their letter case,
// and they leave the program folder. Names that only look similar stay where they are, such as a
// .vrl.bak file, another .vtg or pelm.vtr.
TEST_F(OldFiles, EachPatternMovesWithItsContentAndOtherFilesStay) {
    Put(program(), {{"a.vrl", "layout"},
                    {"pelm.VTG", "own template"},
                    {"Default.vtg", "template"},
                    {"default.vtr", "strokes"},
                    {"pelm.ini", "[Options]\r\n"},
                    {"other.vtg", "not ours"},
                    {"pelm.vtr", "not ours either"},
                    {"a.vrl.bak", "no layout"}});
    MigrateSettingsFiles();
    EXPECT_EQ(FolderContents(user), (Files{{"Default.vtg", "template"},
                                           {"a.vrl", "layout"},
                                           {"default.vtr", "strokes"},
                                           {"pelm.VTG", "own template"},
                                           {"pelm.ini", "[Options]\r\n"}}));
    EXPECT_EQ(FolderContents(program()),
              (Files{{"a.vrl.bak", "no layout"}, {"other.vtg", "not ours"}, {"pelm.vtr", "not ours either"}}));
}

TEST_F(OldFiles, AFileOfThePatternInTheUserFolderStaysAndEndsThatPatternsMoves) {
    struct Case {
        const char* what;
        Files program, user;
        Files programAfter, userAfter;
    };
    const Case cases[] = {
        {"the same name: the user's file is kept, the old one stays",
         {{"default.vtr", "old"}}, {{"default.vtr", "new"}},
         {{"default.vtr", "old"}}, {{"default.vtr", "new"}}},
        {"the same name in other letter case",
         {{"DEFAULT.VTR", "old"}}, {{"default.vtr", "new"}},
         {{"DEFAULT.VTR", "old"}}, {{"default.vtr", "new"}}},
        {"any layout in the user folder keeps the old layouts where they are",
         {{"a.vrl", "old"}}, {{"mine.vrl", "new"}},
         {{"a.vrl", "old"}}, {{"mine.vrl", "new"}}},
        {"of several old layouts the first moves, and then one is in the user folder",
         {{"b.vrl", "b"}, {"a.vrl", "a"}}, {},
         {{"b.vrl", "b"}}, {{"a.vrl", "a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {program(), user}) {
            // Both folders are emptied before each case, subfolders included, so the cases do not
            // affect one another.
            for (const auto& [name, content] : FolderContents(folder)) fs::remove_all(folder / name);
        }
        Put(program(), c.program);
        Put(user, c.user);
        MigrateSettingsFiles();
        EXPECT_EQ(FolderContents(program()), c.programAfter);
        EXPECT_EQ(FolderContents(user), c.userAfter);
    }
}

// A folder named default.vtr in the user folder makes that one copy fail. The original stays
// beside the program, no partly copied file appears, and pelm.VTG still moves.
TEST_F(OldFiles, AFailedCopyLosesNothingAndLeavesNoPartOfIt) {
    Put(program(), {{"default.vtr", "strokes"}, {"pelm.VTG", "own template"}});
    // Something that is no file stands where the copy would go.
    fs::create_directories(user / "default.vtr");
    MigrateSettingsFiles();
    EXPECT_EQ(FolderContents(program()), (Files{{"default.vtr", "strokes"}}));
    EXPECT_EQ(FolderContents(user), (Files{{"default.vtr", "<folder>"}, {"pelm.VTG", "own template"}}));
}

// When the originals cannot be removed from the program folder, nothing is copied either, so no
// file ends up in both places. The test is skipped where the folder cannot be made read-only, and
// the block ends so the folder is restored before the checks.
TEST_F(OldFiles, AReadOnlyProgramFolderIsLeftAsItIsAndNothingIsCopied) {
    Put(program(), {{"a.vrl", "layout"}, {"default.vtr", "strokes"}, {"pelm.ini", "[Options]\r\n"}});
    {
        ReadOnlyFolder readOnly(program());
        if (!readOnly.Holds()) GTEST_SKIP() << "the folder cannot be made read-only here";
        MigrateSettingsFiles();
    }
    EXPECT_EQ(FolderContents(program()),
              (Files{{"a.vrl", "layout"}, {"default.vtr", "strokes"}, {"pelm.ini", "[Options]\r\n"}}));
    EXPECT_EQ(FolderContents(user), Files{});
}

TEST_F(OldFiles, TheMainWindowMovesThemAtItsFirstShowing) {
    Put(program(), {{"default.vtr", "strokes"}});
    {
        TfrmMain main;
        main.SetModalSplash(false);
        // Any exit question is answered yes, so no dialog waits for input when the window goes.
        main.SetExitQuestion([](const QString&) { return true; });
        // Building the window alone moves nothing.
        EXPECT_TRUE(fs::exists(program() / "default.vtr"));
        main.show();
        QApplication::processEvents();
        // A second round of events is processed, so that work queued during the first round also
        // runs.
        QApplication::processEvents();
    }
    EXPECT_FALSE(fs::exists(program() / "default.vtr"));
    EXPECT_EQ(test::FileText(user / "default.vtr"), "strokes");
}

// The rows of the toolbars, each toolbar by its key, in order from the top.
std::vector<std::vector<std::string>> ToolbarRows(const TfrmMain& main) {
    // Visible toolbars are keyed by their y and then by their x, so each row is read from left to
    // right and the rows from top to bottom. Only toolbars with exactly the same y form one row.
    std::map<int, std::map<int, std::string>> byTop;
    for (QToolBar* toolbar : main.MenuBar->Toolbars())
        if (toolbar->isVisible()) byTop[toolbar->y()][toolbar->x()] = toolbar->windowTitle().toStdString();
    std::vector<std::vector<std::string>> rows;
    for (const auto& [top, row] : byTop) {
        rows.emplace_back();
        for (const auto& [left, key] : row) rows.back().push_back(key);
    }
    return rows;
}

// Drags a toolbar by its handle (where the style draws it), as the user does: out of its
// row first (a move along the row only shifts it there), then just below the lowest
// toolbar, away from the window's sides, where a new row opens.
void DragToolbarBelowTheOthers(TfrmMain& main, QToolBar* toolbar) {
    // The lowest bottom edge of any visible toolbar, where a new row would open.
    int bottom = 0;
    for (QToolBar* other : main.MenuBar->Toolbars())
        if (other->isVisible()) bottom = std::max(bottom, other->geometry().bottom());
    // Describes the toolbar as a movable horizontal toolbar in the top area, so the style returns
    // its handle rectangle in toolbar coordinates. test::InWindow then maps that rectangle into
    // the window.
    QStyleOptionToolBar option;
    option.initFrom(toolbar);
    option.features = QStyleOptionToolBar::Movable;
    option.state |= QStyle::State_Horizontal;
    option.toolBarArea = Qt::TopToolBarArea;
    const QRect grip = toolbar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, toolbar);
    QWindow* window = test::WindowOf(&main);
    const QPoint handle = test::InWindow(toolbar, grip.center());
    // One third of the way across the window, 12 pixels below the lowest toolbar.
    const QPoint target = test::InWindow(&main, QPoint(main.width() / 3, bottom + 12));
    QTest::mousePress(window, Qt::LeftButton, {}, handle);
    QTest::mouseMove(window, handle + QPoint(0, toolbar->height()));
    // The midpoint gives the drag an in-between position after it leaves its row and before the
    // drop.
    QTest::mouseMove(window, (handle + target) / 2);
    QTest::mouseMove(window, target);
    QTest::mouseRelease(window, Qt::LeftButton, {}, target);
    // Lets the new layout settle before the rows are read.
    QApplication::processEvents();
}

// The main window shown as the program shows it, asking nothing when it closes.
void StartAsTheProgramDoes(TfrmMain& main) {
    main.SetModalSplash(false);
    main.SetExitQuestion([](const QString&) { return true; });
    // A fixed size keeps the drop point, a third of the width across, well clear of the window's
    // sides.
    main.resize(900, 600);
    main.show();
    QApplication::processEvents();
}

// The toolbars go to the user's own settings: a toolbar the user drags under a program in
// a read-only folder is where it was left after a restart, and the program's folder stays
// exactly as it was, even for root, whom its mode does not stop. Settings an older
// version left beside the program are taken over at the first start.
TEST_F(OldFiles, AMovedToolbarKeepsItsPlaceAfterARestartAndNothingIsWrittenBesideTheProgram) {
    // Without a file beside the program, all toolbars start in one row. With the given layout file
    // beside the program, its two rows are in effect at the start. In both cases, the dragged
    // toolbar must keep its new row after a restart, and the read-only program folder must match
    // its snapshot at the end.
    struct Case {
        const char* what;
        Files besideProgram;  // left there by an older version
        std::size_t rowsAtStart;
    };
    const Case cases[] = {
        {"nothing beside the program", {}, 1},
        {"an older version's layout beside the program",
         {{"pelm.ini", "[Options]\r\nConfirmExit=0\r\n[Toolbars]\r\nFile=0 0 1\r\nEdit=0 40 1\r\n"}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no user settings and a program folder holding only that case's
        // files.
        fs::remove_all(root / "home");
        fs::remove_all(program());
        fs::create_directories(program());
        Put(program(), c.besideProgram);
        // The snapshot is taken before the folder is made read-only, and it is compared once both
        // starts are over.
        const Files before = FolderContents(program());
        ReadOnlyFolder readOnly(program());
        std::vector<std::vector<std::string>> left;
        {
            RunStartupSteps();  // as the program does before any window
            TfrmMain main;
            StartAsTheProgramDoes(main);
            ASSERT_EQ(ToolbarRows(main).size(), c.rowsAtStart);
            // The first toolbar of the top row, dragged by its handle to a new row below.
            QToolBar* moved = main.MenuBar->Toolbar(ToolbarRows(main).front().front());
            ASSERT_NE(moved, nullptr);
            DragToolbarBelowTheOthers(main, moved);
            left = ToolbarRows(main);
            // The drag must add exactly one row, and that row holds only the moved toolbar.
            ASSERT_EQ(left.size(), c.rowsAtStart + 1) << "the drag made no new row";
            EXPECT_EQ(left.back(), std::vector<std::string>{moved->windowTitle().toStdString()});
            EXPECT_TRUE(main.close());
        }
        // Destroys the objects that the closed window left for deferred deletion, before the
        // second window is built.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            RunStartupSteps();
            TfrmMain main;
            StartAsTheProgramDoes(main);
            // The second start must show the same rows, with the same toolbars in the same order.
            EXPECT_EQ(ToolbarRows(main), left);
            EXPECT_TRUE(main.close());
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(FolderContents(program()), before);
    }
}

}  // namespace
}  // namespace pelm
