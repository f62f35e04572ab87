/*
 * Tests the plug-in host: each test places a copy of a built test plug-in in a temporary folder,
 * and the plug-in writes one line per call it receives to the file named by PELM_PLUGIN_LOG, which
 * the tests split into lines and compare. Row drives a RowLogic through one short session, so the
 * host passes the session's calls on to the plug-in in order. Other tests check which paths
 * RefusalReason and Load turn down, where DefaultPath puts the plug-in, and when PluginWindowValue
 * asks for a native window id and returns it.
 */
#include "windows/row/plugin_host.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "windows/row/row_logic.h"

namespace pelm {
namespace {

// Ends the session the way the row window would: RowCloseInterface calls OnClosing and then
// OnClosed on logic, which must be set first or the call dereferences null; the two post calls do
// nothing.
class ClosingHost : public IRowLogicHost {
public:
    RowLogic* logic = nullptr;
    void RowCloseInterface() override {
        logic->OnClosing();
        logic->OnClosed();
    }
    void RowPostSessionEnd(const SessionEndRequest&) override {}
    void RowPostProtocolError() override {}
};

// Splits at each newline and drops any text after the last one, so "a\nb" gives {"a"}, while a log
// whose lines each end in a newline gives all its lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class PluginTest : public ::testing::Test {
protected:
    // The plug-in as a user would place it: a copy of the built library, mode 0644.
    std::string Place(const char* built, const std::string& name = "plugin.so") {
        const std::string path = dir.file(name);
        // overwrite_existing lets a test place several copies under one name; the mode is set
        // after copying so the copy passes the check against files writable by group or others,
        // whatever mode the build gave it.
        std::filesystem::copy_file(built, path, std::filesystem::copy_options::overwrite_existing);
        ::chmod(path.c_str(), 0644);
        return path;
    }
    // A short session: open, two pulses, one drive, one stroke, close.
    void Row(PluginHost& plugin) {
        TTraining training;
        InitTrainingSettings(training.Ini);
        ClosingHost host;
        RowLogic logic(host);
        host.logic = &logic;
        logic.SetTraining(&training);
        logic.SetPlugin(&plugin);
        logic.ResetSession();
        // Title and limit are set before OnOpened, where the plug-in's OnConnect receives them, as
        // the expected line OnConnect Morning 2 shows.
        training.Header.Title.set("Morning");
        training.Ini.LimitKind = 2;
        training.Ini.LimitDistance = 1000;

        logic.OnOpened();
        EXPECT_EQ(training.Header.Title.str(), "Morning");  // the plug-in wrote into its copy only
        EXPECT_EQ(training.Ini.LimitKind, 2);
        // Each raw sample is expected as OnPulse 70 0.0125: the first int is passed on and 71 does
        // not appear.
        logic.OnRawData(RawSample{0.0125, 70, 71});
        logic.OnRawData(RawSample{0.0125, 70, 71});
        logic.OnStartingStroke();
        // The force value 180.4 is expected as OnStroke 0 0 180.
        logic.OnForceData(1, 2.2, 180.4);
        logic.OnStartingRecover();
        TVtgStrokeData s{};
        s.StrokeNumber = 1;
        s.Power = 150.6f;
        s.Time = 2.3f;
        s.Distance = 10.06f;
        s.EnergySum = 0.3f;
        // The expected OnRecover line shows the plug-in's copy rounded: power 150.6 as 151, time
        // 2.3 as 2.25, distance 10.06 as 10, while the record keeps 150.6, as the next check
        // shows.
        logic.OnStrokeData(s);
        EXPECT_FLOAT_EQ(training.Strokes[1].Power, 150.6f);
        // Closing through the host sends OnClose, expected as 10 2.25 0.25, so energy 0.3 also
        // arrives as 0.25.
        host.RowCloseInterface();
    }

    test::TempFolder dir;
    // Declared after dir: members are built in order, so dir.file can be used when log is built.
    test::ScopedEnv log{"PELM_PLUGIN_LOG", dir.file("calls.txt")};
};

// Load passes the number and description to OnLoad, and Unload sends OnUnload and clears Loaded;
// the log holds every call in between.
TEST_F(PluginTest, ThePluginReceivesTheSevenCallsInOrderWithRoundedCopies) {
    PluginHost plugin;
    ASSERT_TRUE(plugin.Load(Place(PELM_TEST_PLUGIN), 0, "PELM : Remivo 1.1"));
    Row(plugin);
    plugin.Unload();
    EXPECT_FALSE(plugin.Loaded());
    EXPECT_EQ(Lines(test::FileText(dir.file("calls.txt"))),
              (std::vector<std::string>{"OnLoad 0 PELM : Remivo 1.1", "OnConnect Morning 2", "OnPulse 70 0.0125",
                                        "OnPulse 70 0.0125", "OnStroke 0 0 180", "OnRecover 1 151 2.25 10",
                                        "OnClose 10 2.25 0.25", "OnUnload"}));
}

// Loading alone writes only the OnLoad line; the empty description arrives as a null pointer,
// which the plug-in logs as (null).
TEST_F(PluginTest, AnEmptyDescriptionIsPassedAsNull) {
    PluginHost plugin;
    ASSERT_TRUE(plugin.Load(Place(PELM_TEST_PLUGIN), 7, ""));
    EXPECT_EQ(Lines(test::FileText(dir.file("calls.txt"))), (std::vector<std::string>{"OnLoad 7 (null)"}));
}

// This library exports only the pulse entry, so the same session logs just the two pulses, with no
// OnLoad or OnUnload line.
TEST_F(PluginTest, APluginWithOnlyThePulseEntryGetsPulsesAlone) {
    PluginHost plugin;
    ASSERT_TRUE(plugin.Load(Place(PELM_TEST_PLUGIN_PULSE), 0, "PELM"));
    Row(plugin);
    plugin.Unload();
    EXPECT_EQ(Lines(test::FileText(dir.file("calls.txt"))),
              (std::vector<std::string>{"OnPulse 70 0.0125", "OnPulse 70 0.0125"}));
}

TEST_F(PluginTest, UnsafeOrMissingLibrariesAreNotLoaded) {
    const std::string good = Place(PELM_TEST_PLUGIN);
    const std::string shared = Place(PELM_TEST_PLUGIN, "shared.so");
    ::chmod(shared.c_str(), 0666);
    const std::string group = Place(PELM_TEST_PLUGIN, "group.so");
    ::chmod(group.c_str(), 0664);
    std::filesystem::create_directory(dir.file("folder.so"));
    test::PutText(dir.file("text.so"), "not a library");
    ::chmod(dir.file("text.so").c_str(), 0644);
    struct {
        std::string path;
        std::string reason;
    } const rows[] = {
        {"plugin.so", "not an absolute path"},
        {dir.file("missing.so"), "no such file"},
        {shared, "writable by group or others"},
        {group, "writable by group or others"},
        {dir.file("folder.so"), "not a regular file"},
        {dir.file("text.so"), ""},  // passes the checks, then dlopen refuses it
    };
    // Each row is checked twice: RefusalReason gives the expected text, and Load fails and leaves
    // nothing loaded.
    for (const auto& row : rows) {
        EXPECT_EQ(PluginHost::RefusalReason(row.path), row.reason) << row.path;
        PluginHost plugin;
        EXPECT_FALSE(plugin.Load(row.path, 0, "PELM")) << row.path;
        EXPECT_FALSE(plugin.Loaded());
        plugin.OnPulse(1, 1.0f);  // skipped, no crash
    }
    // The mode-0644 copy has no refusal reason; because no load succeeded, no plug-in ever wrote
    // the log file.
    EXPECT_EQ(PluginHost::RefusalReason(good), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("calls.txt")));
}

// HOME points to a temporary folder and XDG_CONFIG_HOME is unset, so the path must be absolute,
// lie under that home and end in /plugin.so.
TEST(PluginPath, ThePluginLivesInTheUserDataFolder) {
    test::TempFolder home;
    test::ScopedEnv homeEnv("HOME", home.path().string());
    test::ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    const std::string path = PluginHost::DefaultPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(path.starts_with(home.path().string())) << path;
    EXPECT_TRUE(path.ends_with("/plugin.so")) << path;
}

TEST(PluginWindow, OnlyX11GivesANativeIdAndOnlyWhenItFitsThirtyTwoBits) {
    struct Case {
        const char* platform;
        std::uint64_t id;
        std::uint32_t expected;
        bool asked;  // the native id is asked for: that makes a widget native
    };
    const Case cases[] = {
        {"xcb", 0x3A00007u, 0x3A00007u, true},
        {"xcb", 0xFFFFFFFFu, 0xFFFFFFFFu, true},
        {"xcb", 0x100000000u, 0, true},
        {"offscreen", 5, 0, false},
        {"wayland", 5, 0, false},
        {"", 5, 0, false},
    };
    // On xcb the id is returned when it fits 32 bits, so 0xFFFFFFFF passes and 0x100000000 gives
    // 0; other platforms and the empty name give 0 without calling the lambda.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        bool asked = false;
        EXPECT_EQ(PluginWindowValue(c.platform, [&] {
                      asked = true;
                      return c.id;
                  }),
                  c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace
}  // namespace pelm
