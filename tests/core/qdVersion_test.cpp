/*
 * Checks the version helpers: VersionStrToInt packs a dotted four-part text into one 32-bit number
 * and VersionIntToStr unpacks it. The named getters and title builders read the compiled-in
 * version block, and a fixture swaps that block for a map through SetVersionInfoProvider to drive
 * the about text and the manual file name. The last test checks that GetAppFileName names the
 * running program unless SetAppFileName overrides it. The fixture's TearDown must clear both
 * overrides so later tests see the real block and program again.
 */
#include "core/qdVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/qdUtils.h"
#include "support/test_support.h"

namespace pelm {
namespace {

TEST(VersionStrToInt, PacksFourPartsAndGivesZeroForBadTexts) {
    struct Case {
        const char* text;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"1.1.3.1", 0x01010301},      {"1.1.12.5", 0x01010C05},  {"1.2.3", 0},
        {"1.x.3.4", 0},               {"128.0.0.0", 0},          {"1.2.3.4.5", 0},
        {"127.255.255.255", 0x7FFFFFFF}, {"1.256.0.0", 0x02000000},  // b spills into a
        {"-1.0.0.0", 0},              {"0.0.0.0", 0},            {"", 0},
        {"1..3.4", 0},                {"1.2.3.", 0},             {"99999999999.0.0.0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionStrToInt(c.text), c.expected) << c.text;
}

TEST(VersionIntToStr, RoundTripsEveryVersionWithAFirstPartUpTo127) {
    EXPECT_EQ(VersionIntToStr(0x01010301), "1.1.3.1");
    // Unpacking accepts a top byte above 127 even though packing the same text gives 0, so the
    // round trip below keeps the first part at 127 or less.
    EXPECT_EQ(VersionIntToStr(0xFFFFFFFF), "255.255.255.255");
    const int firsts[] = {0, 1, 2, 63, 100, 126, 127};
    const int others[] = {0, 1, 9, 10, 99, 100, 127, 128, 254, 255};
    for (int a : firsts)
        for (int b : others)
            for (int c : others)
                for (int d : others) {
                    // Builds every combination, including the two-digit and three-digit edges
                    // 9/10, 99/100 and 127/128.
                    const std::string text = std::to_string(a) + "." + std::to_string(b) + "." +
                                             std::to_string(c) + "." + std::to_string(d);
                    const std::uint32_t packed = VersionStrToInt(text);
                    ASSERT_EQ(packed, std::uint32_t(a) << 24 | std::uint32_t(b) << 16 |
                                          std::uint32_t(c) << 8 | std::uint32_t(d))
                        << text;
                    ASSERT_EQ(VersionIntToStr(packed), text);
                }
}

TEST(VersionInfo, ComesFromTheCompiledInBlock) {
    EXPECT_EQ(GetCompanyName(), "Vandro");
    EXPECT_EQ(GetProductName(), "PELM");
    EXPECT_EQ(GetFileDescription(), "PELM : Remivo");
    EXPECT_EQ(GetFileVersion(), "1.1.3.1");
    EXPECT_EQ(GetFileVersionDigits(), "1131");
    EXPECT_EQ(GetProgramVersion(), 0x01010301u);
    EXPECT_EQ(GetProductTitle(), "PELM 1.1.3.1");
    EXPECT_EQ(GetDescriptionTitle(), "PELM : Remivo 1.1.3.1");
    // Names are matched without regard to case, and a name that the block lacks gives an empty
    // text.
    EXPECT_EQ(GetVersionInfoValue("productname"), "PELM");
    EXPECT_EQ(GetVersionInfoValue("Comments"), "");

    EXPECT_EQ(TVerInfo().GetValue("ProductName"), "PELM");
    // Only the running program's own block is read, so another path yields empty values.
    EXPECT_EQ(TVerInfo("/usr/bin/some-other-program").GetValue("ProductName"), "");
}

class InjectedVersionInfo : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda looks entries up at each call, so tests can change the map after SetUp and
        // the getters see the new values.
        SetVersionInfoProvider([this](std::string_view name) {
            const auto it = entries.find(std::string(name));
            return it == entries.end() ? std::string() : it->second;
        });
    }
    void TearDown() override {
        SetVersionInfoProvider(nullptr);
        SetAppFileName("");
    }
    // Collects the messages that ShowAboutMessage shows, which the test then compares through
    // infos.
    test::RecordingHost host;
    std::map<std::string, std::string> entries = {
        {"ProductName", "PELM"},          {"FileDescription", "PELM : Remivo"},
        {"FileVersion", "1.1.3.1"},       {"LegalCopyright", "(C"},
        {"Website", "www.example.org"},   {"Email", "mail@example.org"},
    };
};

// The title comes first, then a blank line, then each entry longer than two characters, with
// Website and Email labelled and LegalCopyright shown bare. Characters are counted in UTF-8, not
// in bytes.
TEST_F(InjectedVersionInfo, AboutTextLeavesOutEntriesOfTwoCharactersOrLess) {
    EXPECT_EQ(AboutMessageText(""),
              "PELM 1.1.3.1\r\rWebsite : www.example.org\rEmail : mail@example.org");
    entries["LegalCopyright"] = "\xC2\xA9 V";  // three characters in four bytes
    entries["Email"] = "\xC2\xA9x";            // two characters in three bytes
    // The caller's text is appended after another blank line.
    ShowAboutMessage("Licensed to the rowing club");
    EXPECT_EQ(host.infos, std::vector<std::string>{"PELM 1.1.3.1\r\r\xC2\xA9 V\rWebsite : www.example.org"
                                                   "\r\rLicensed to the rowing club"});
}

TEST_F(InjectedVersionInfo, EmptyProductNameEmptiesTheTitleButNotTheVersion) {
    entries["ProductName"] = "";
    // The product title needs a product name, while the version comes straight from FileVersion.
    EXPECT_EQ(GetProductTitle(), "");
    EXPECT_EQ(GetFileVersion(), "1.1.3.1");
    EXPECT_EQ(GetProgramVersion(), 0x01010301u);
    entries.clear();
    EXPECT_EQ(GetDescriptionTitle(), "");
    // With no entries, FileVersion is empty and packs to 0.
    EXPECT_EQ(GetProgramVersion(), 0u);
}

TEST_F(InjectedVersionInfo, ManualNameIsTheProgramWithoutExtensionSuffixAndDigits) {
    struct Case {
        const char* program;
        const char* suffix;
        const char* expected;
    };
    // Only the file's own extension is removed, then the suffix, the version digits and .pdf are
    // appended.
    const Case cases[] = {
        {"C:\\Prog\\pelm.exe", "m", "C:\\Prog\\pelmm1131.pdf"},
        {"/usr/bin/pelm", "q", "/usr/bin/pelmq1131.pdf"},
        {"/opt/pelm.d/pelm", "f", "/opt/pelm.d/pelmf1131.pdf"},  // the dot of a folder stays
    };
    for (const Case& c : cases) {
        SetAppFileName(c.program);
        EXPECT_EQ(GetManualFileName(c.suffix), c.expected) << c.program;
    }
}

TEST(GetAppFileName, NamesTheRunningProgramUnlessSet) {
    const std::string self = GetAppFileName();
    EXPECT_TRUE(std::filesystem::is_regular_file(self)) << self;
    SetAppFileName("/x/y");
    EXPECT_EQ(GetAppFileName(), "/x/y");
    // An empty name drops the override and goes back to the running program.
    SetAppFileName("");
    EXPECT_EQ(GetAppFileName(), self);
}

}  // namespace
}  // namespace pelm
