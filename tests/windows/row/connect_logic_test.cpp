// The connect dialog's decisions with no widget: section [Connect] read and written as
// the dialog does on every close, the source list and the entry it opens with, the start
// mode, the classes a test tries, and the feedback texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/inifile.h"
#include "windows/row/connect_logic.h"

namespace pelm {
namespace {

// Builds an IniFile from literal text.
IniFile Ini(const std::string& text) {
    IniFile ini;
    ini.loadFromString(text);
    return ini;
}

TEST(ConnectSettingsFile, ReadsEachKeyAndFallsBackToItsDefault) {
    struct Row {
        const char* name;
        const char* text;
        ConnectSettings expected;
    };
    // Field order in each row: Source, InterfaceType, StrictProtocol, RawHeartRate, Beeps, Quick,
    // then AntLibrary. Rows that leave out the library compare against ConnectSettings' own
    // default for it. Types 3 and 6 are kept, while 7, -1, 259 and text read as 0.
    const std::vector<Row> rows = {
        {"empty file", "", {"DEMO", 0, true, false, true, false}},
        {"every key", "[Connect]\r\nSource=/dev/ttyUSB0\r\nInterfaceType=6\r\nStrictProtocol=0\r\n"
                      "RawHeartRate=1\r\nBeeps=0\r\nQuick=1\r\n",
         {"/dev/ttyUSB0", 6, false, true, false, true}},
        {"type 7 is past the table", "[Connect]\r\nInterfaceType=7\r\n", {"DEMO", 0, true, false, true, false}},
        {"negative type", "[Connect]\r\nInterfaceType=-1\r\n", {"DEMO", 0, true, false, true, false}},
        {"type 256 would wrap to 0 in a byte", "[Connect]\r\nInterfaceType=259\r\n",
         {"DEMO", 0, true, false, true, false}},
        {"not a number", "[Connect]\r\nInterfaceType=two\r\n", {"DEMO", 0, true, false, true, false}},
        {"the monitor's type survives", "[Connect]\r\nInterfaceType=3\r\n", {"DEMO", 3, true, false, true, false}},
        {"the ANT library by path", "[Connect]\r\nAntLibrary=/opt/ant/libANT_DLL.so.2\r\n",
         {"DEMO", 0, true, false, true, false, "/opt/ant/libANT_DLL.so.2"}},
        {"the ANT library by name", "[Connect]\r\nAntLibrary=libantstick.so\r\n",
         {"DEMO", 0, true, false, true, false, "libantstick.so"}},
        {"an empty ANT library is the default", "[Connect]\r\nAntLibrary=\r\n",
         {"DEMO", 0, true, false, true, false, "libANT_DLL.so"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const ConnectSettings s = ReadConnectSettings(Ini(r.text));
        EXPECT_EQ(s.Source, r.expected.Source);
        EXPECT_EQ(s.InterfaceType, r.expected.InterfaceType);
        EXPECT_EQ(s.StrictProtocol, r.expected.StrictProtocol);
        EXPECT_EQ(s.RawHeartRate, r.expected.RawHeartRate);
        EXPECT_EQ(s.Beeps, r.expected.Beeps);
        EXPECT_EQ(s.Quick, r.expected.Quick);
        EXPECT_EQ(s.AntLibrary, r.expected.AntLibrary);
        // The library name read on its own agrees with the full read.
        EXPECT_EQ(ReadAntLibraryName(Ini(r.text)), r.expected.AntLibrary);
    }
}

TEST(ConnectSettingsFile, WritingErasesTheSectionAndKeepsOnlyTrueBooleans) {
    IniFile ini = Ini("[Connect]\r\nSource=DEMO\r\nBeeps=0\r\nStrictProtocol=0\r\nOld=1\r\n[Row]\r\nInertia=9000\r\n");
    ConnectSettings s = ReadConnectSettings(ini);
    EXPECT_FALSE(s.StrictProtocol);
    s.Source = "/dev/ttyS1";
    s.InterfaceType = 2;
    // Writing removes the whole [Connect] section first, dropping Old and the false booleans.
    // [Row] is left as it was.
    WriteConnectSettings(ini, s);
    EXPECT_EQ(ini.readSection("Connect"), (std::vector<std::string>{"Source", "InterfaceType"}));
    EXPECT_EQ(ini.readString("Connect", "Source", ""), "/dev/ttyS1");
    EXPECT_EQ(ini.readInteger("Row", "Inertia", 0), 9000);
    // StrictProtocol=0 vanished, so it reads true after this close; Beeps is never kept.
    const ConnectSettings again = ReadConnectSettings(ini);
    EXPECT_TRUE(again.StrictProtocol);
    EXPECT_TRUE(again.Beeps);

    // Of the booleans, only the true ones StrictProtocol, RawHeartRate and Quick are written,
    // after Source and InterfaceType. Beeps, false here, is left out.
    s = {"DEMO", 0, true, true, false, true};
    WriteConnectSettings(ini, s);
    EXPECT_EQ(ini.readSection("Connect"),
              (std::vector<std::string>{"Source", "InterfaceType", "StrictProtocol", "RawHeartRate", "Quick"}));
    EXPECT_EQ(ini.readString("Connect", "StrictProtocol", ""), "1");
}

// The ANT library is the user's own setting: the dialog's close writes it back, and
// leaves it out while it is the default.
TEST(ConnectSettingsFile, WritingKeepsTheAntLibraryTheUserNamed) {
    IniFile ini = Ini("[Connect]\r\nSource=DEMO\r\nAntLibrary=/opt/ant/libANT_DLL.so\r\n");
    ConnectSettings s = ReadConnectSettings(ini);
    s.Source = "/dev/ttyS1";
    WriteConnectSettings(ini, s);
    EXPECT_EQ(ini.readString("Connect", "AntLibrary", ""), "/opt/ant/libANT_DLL.so");
    // Setting the default name removes the key instead of writing it.
    s.AntLibrary = TDWInterface::DefaultLibraryName;
    WriteConnectSettings(ini, s);
    EXPECT_FALSE(ini.valueExists("Connect", "AntLibrary"));
}

TEST(ConnectSources, TheListHoldsEveryPortOnceAndDemoSortedWithoutCase) {
    const std::vector<std::string> list =
        BuildSourceList({{"/dev/ttyS1", "/dev/ttyS0"}, {"/dev/ttyUSB0"}, {}, {"/dev/ttyS0", ""}, {"ANT USB (1)"}});
    EXPECT_EQ(list, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0", "ANT USB (1)", "DEMO"}));
    EXPECT_EQ(BuildSourceList({}), std::vector<std::string>{"DEMO"});
    // Letter case only orders; names differing in case stay two entries.
    EXPECT_EQ(BuildSourceList({{"b", "A", "a", "demo"}}),
              (std::vector<std::string>{"A", "a", "b", "DEMO", "demo"}));
}

TEST(ConnectSources, TheSavedSourceIsSelectedOnlyWhenListedExactly) {
    const std::vector<std::string> list = {"/dev/ttyS0", "/dev/ttyUSB0", "DEMO"};
    struct Row {
        const char* saved;
        const char* shown;
    };
    // Only an exact match is selected. Differences in case, an unknown port and an empty name all
    // show DEMO.
    for (const Row& r : {Row{"/dev/ttyUSB0", "/dev/ttyUSB0"}, Row{"/DEV/TTYUSB0", "DEMO"},
                         Row{"/dev/ttyusb0", "DEMO"}, Row{"/dev/ttyUSB1", "DEMO"}, Row{"demo", "DEMO"},
                         Row{"", "DEMO"}}) {
        EXPECT_EQ(InitialSource(list, r.saved), r.shown) << r.saved;
    }
}

TEST(ConnectStartMode, TheOptionShowsItsItemAndAnythingElseDirect) {
    // Options 0 to 3 map to their own item, while -1 and 4 map to item 0.
    for (auto [option, item] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}}) {
        EXPECT_EQ(StartModeItem(option), item) << option;
    }
    EXPECT_EQ(StartModeItems[1], "Delayed (5 seconds)");
}

TEST(ConnectTest, EachSourceTriesItsClassesInOrder) {
    struct Row {
        const char* name;
        SourceKind kind;
        std::vector<std::uint8_t> order;
    };
    // The SourceKind fields are ordered demo, USB adapter, wireless, following the row names.
    const std::vector<Row> rows = {
        {"demonstration data", {true, false, false}, {2, 1, 5, 4, 6}},
        {"a serial port", {false, false, false}, {1, 5, 4}},
        {"a USB adapter's port", {false, true, false}, {2, 5, 4}},
        {"a wireless receiver", {false, false, true}, {1, 5, 4, 6}},
    };
    for (const Row& r : rows) EXPECT_EQ(TestOrder(r.kind), r.order) << r.name;
    // The framed USB training monitor is tried by neither the test nor the search.
    for (std::uint8_t type : SearchOrder) EXPECT_NE(type, 3);
}

TEST(ConnectFeedback, TextsOfARunningTest) {
    // The examples fit fields of up to three characters starting every four characters. "12345"
    // gives "123" from offset 0 and "5" from offset 4, and the rest are empty.
    EXPECT_EQ(SplitMagnetStatistics("aaa bbb ccc ddd"), (std::array<std::string, 4>{"aaa", "bbb", "ccc", "ddd"}));
    EXPECT_EQ(SplitMagnetStatistics("12345"), (std::array<std::string, 4>{"123", "5", "", ""}));

    TestFeedback f;
    f.pulseIndicator = "*";
    f.source = "/dev/ttyS0";
    f.interfaceType = 2;
    f.deviceText = "A1B2";
    f.protocol = 3;
    // Lines are joined with \r. The device text follows the interface name in parentheses.
    EXPECT_EQ(TestFeedbackText(f),
              "Receiving ... *\rSource : /dev/ttyS0\rDevice : DV3 Interface (A1B2)\rProtocol : DV3W");
    f.deviceText.clear();
    f.demo = true;
    f.source = "DEMO";
    // With demo data and no device text, the parentheses and the protocol line are gone, but the
    // trailing \r remains.
    EXPECT_EQ(TestFeedbackText(f), "Receiving ... *\rSource : DEMO\rDevice : DV3 Interface\r");
    EXPECT_EQ(TestingText("DEMO"), "Testing DEMO ...");
    EXPECT_EQ(FoundText(1, "/dev/ttyS0"), "DV Interface found on /dev/ttyS0");
    EXPECT_EQ(ConnectCaption(2), "Connect to DVW");
}

TEST(ConnectChoiceState, OkGivesTheSelectionTheModeAndTheLastOpenedType) {
    ConnectLogic logic;
    ConnectSettings saved;
    saved.Source = "/dev/ttyS0";
    saved.InterfaceType = 3;
    saved.Quick = true;
    // Opens with the source list, the saved settings and start mode 2. The saved source is listed
    // exactly, so it is selected.
    logic.Open({"/dev/ttyS0", "DEMO"}, saved, 2);
    EXPECT_EQ(logic.Choice().Source, "/dev/ttyS0");
    EXPECT_EQ(logic.Choice().StartMode, 2);
    EXPECT_EQ(logic.Choice().InterfaceType, 3);

    logic.SelectSource("DEMO");
    logic.SetStartMode(3);
    // The type last opened replaces the saved type 3 in both the choice and the settings to write.
    logic.InterfaceOpened(2);
    const ConnectChoice c = logic.Choice();
    EXPECT_EQ(c.Source, "DEMO");
    EXPECT_EQ(c.StartMode, 3);
    EXPECT_EQ(c.InterfaceType, 2);
    const ConnectSettings w = logic.SettingsToWrite();
    EXPECT_EQ(w.Source, "DEMO");
    EXPECT_EQ(w.InterfaceType, 2);
    // Quick is carried over from the saved settings.
    EXPECT_TRUE(w.Quick);

    logic.SelectSource("/dev/gone");
    // A source that is not in the list leaves the selection empty.
    EXPECT_EQ(logic.Source(), "");
}

}  // namespace
}  // namespace pelm
