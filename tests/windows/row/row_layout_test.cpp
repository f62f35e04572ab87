// The row window's layout keys: written in a fixed order without the tuning values, read
// back to the same layout, and every value of a hostile layout file refused on its own.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/inifile.h"
#include "windows/row/row_layout.h"

namespace pelm {
namespace {

// kVisible bounds the CheckParams flags: 40 flags are accepted and 41 refused. kCatalogue bounds
// RightX: 41 is accepted and 42 refused.
constexpr int kVisible = 40;  // visible stroke parameters
constexpr int kCatalogue = 42;

IniFile FileOf(const std::string& text) {
    IniFile ini;
    ini.loadFromString(text);
    return ini;
}

// Several values sit at the edges accepted in the case table (RightX 41, RightY −1, LeftIndex −1,
// RightIndex −3, ScaleParams 15, LanguageParams 1). Both value areas are shown, so their sizes are
// written too.
RowLayout Unusual() {
    RowLayout l;
    l.Placement = FormPlacement{12, 34, 560, 780};
    l.LeftChart = false;
    l.RightChart = true;
    l.RightValues = true;
    l.WidthRightValues = 222;
    l.BottomValues = true;
    l.HeightBottomValues = 333;
    l.LeftIndex = -1;
    l.LeftReference = false;
    l.LeftPrevious = false;
    l.RightIndex = -3;
    l.RightX = 41;
    l.RightY = -1;
    l.RightZ = 7;
    l.CheckParams = "0101";
    l.ScaleParams = 15;
    l.UpdateParams = 1;
    l.LanguageParams = 1;
    return l;
}

// All 21 keys are written in this order. Reading them back after ResetTransient gives an equal
// layout, and writing that layout again produces identical text.
TEST(RowLayoutFile, WritesEveryKeyInItsOrderAndReadsTheSameLayoutBack) {
    const RowLayout written = Unusual();
    IniFile ini;
    WriteRowLayout(ini, written);
    EXPECT_EQ(ini.readSection("Row"),
              (std::vector<std::string>{"Left", "Top", "Width", "Height", "LeftChart", "RightChart", "RightValues",
                                        "WidthRightValues", "BottomValues", "HeightBottomValues", "LeftIndex",
                                        "LeftReference", "LeftPrevious", "RightIndex", "RightX", "RightY", "RightZ",
                                        "CheckParams", "ScaleParams", "UpdateParams", "LanguageParams"}));
    RowLayout read;
    // ResetTransient puts the tuning and the per-load values at their defaults first, as a load
    // does.
    read.ResetTransient();
    EXPECT_TRUE(ReadRowLayout(ini, read, kVisible, kCatalogue).empty());
    EXPECT_EQ(read, written);
    IniFile again;
    WriteRowLayout(again, read);
    EXPECT_EQ(again.toString(), ini.toString());
}

// No tuning key is ever written. ResetTransient restores Inertia 8800, ThresHold 5, ScaleParams 1
// and UpdateParams 15. A file can still set tuning values, including the extremes −99999 and 5000.
TEST(RowLayoutFile, TuningIsNeverWrittenAndEveryLoadStartsItFromItsDefaults) {
    RowLayout l;
    l.Tuning.Inertia = 1234;
    l.Tuning.ThresHold = 9;
    l.ScaleParams = 4;
    IniFile ini;
    WriteRowLayout(ini, l);
    for (const char* key : {"Inertia", "StrokeTrigger", "Tension", "ThresHold", "DemoFast"})
        EXPECT_FALSE(ini.valueExists("Row", key)) << key;
    l.ResetTransient();
    EXPECT_EQ(l.Tuning.Inertia, 8800);
    EXPECT_EQ(l.Tuning.ThresHold, 5);
    EXPECT_EQ(l.ScaleParams, 1);
    EXPECT_EQ(l.UpdateParams, 15);
    // A file may set them.
    const IniFile tuned = FileOf("[Row]\nInertia=-99999\nStrokeTrigger=5000\nTension=40\nThresHold=0\nDemoFast=0\n");
    EXPECT_TRUE(ReadRowLayout(tuned, l, kVisible, kCatalogue).empty());
    EXPECT_EQ(l.Tuning.Inertia, -99999);
    EXPECT_EQ(l.Tuning.StrokeTrigger, 5000);
    EXPECT_EQ(l.Tuning.Tension, 40);
    EXPECT_EQ(l.Tuning.ThresHold, 0);
    EXPECT_FALSE(l.Tuning.DemoFast);
}

// When an area is hidden, its size is neither written nor taken from a file. Reading keeps the
// default sizes 300 and 200 although the file says 500.
TEST(RowLayoutFile, SizesOfHiddenAreasAreNeitherWrittenNorRead) {
    RowLayout l;
    l.RightValues = false;
    l.BottomValues = false;
    IniFile ini;
    WriteRowLayout(ini, l);
    EXPECT_FALSE(ini.valueExists("Row", "WidthRightValues"));
    EXPECT_FALSE(ini.valueExists("Row", "HeightBottomValues"));
    const IniFile file = FileOf("[Row]\nRightValues=0\nWidthRightValues=500\nBottomValues=0\nHeightBottomValues=500\n");
    RowLayout read;
    EXPECT_TRUE(ReadRowLayout(file, read, kVisible, kCatalogue).empty());
    EXPECT_EQ(read.WidthRightValues, 300);
    EXPECT_EQ(read.HeightBottomValues, 200);
}

// One key, its text value, and whether reading must take it.
struct Case {
    const char* key;
    const char* value;
    bool accepted;
};

// Each line alone in a layout file over the defaults (both areas shown, so their sizes
// are read): a refused value leaves the whole layout as it was and says which key it was.
TEST(RowLayoutFile, EveryValueOfALayoutFileIsCheckedOnItsOwn) {
    // One flag more than kVisible allows.
    const std::string longFlags(kVisible + 1, '1');
    const std::string allFlags(kVisible, '1');
    // The accepted/refused pairs mark the ranges: RightX 0..41, RightY −1 and up, LeftIndex 0 or
    // −1, RightIndex −3..−1, WidthRightValues 140..16384, HeightBottomValues from 100, Inertia
    // from −99999 with 100000001 refused, StrokeTrigger not −1 or 5001, ScaleParams 1..15,
    // UpdateParams 1..30, LanguageParams 0..1, Left −100000..100000. Text, hex, decimals,
    // exponents and empty values are refused.
    const std::vector<Case> cases = {
        {"RightX", "41", true},        {"RightX", "42", false},        {"RightX", "-1", false},
        {"RightX", "0", true},         {"RightY", "-1", true},         {"RightY", "-2", false},
        {"RightZ", "2147483647", false}, {"RightZ", "9999999999", false}, {"RightY", "abc", false},
        {"RightX", "", false},         {"LeftIndex", "0", true},       {"LeftIndex", "-1", true},
        {"LeftIndex", "1", false},     {"LeftIndex", "-10", false},    {"RightIndex", "-3", true},
        {"RightIndex", "-4", false},   {"RightIndex", "0", false},     {"WidthRightValues", "140", true},
        {"WidthRightValues", "139", false}, {"WidthRightValues", "16384", true},
        {"WidthRightValues", "16385", false}, {"WidthRightValues", "-5", false},
        {"HeightBottomValues", "100", true}, {"HeightBottomValues", "99", false},
        {"HeightBottomValues", "0x7FFFFFFF", false}, {"Inertia", "-99999", true},
        {"Inertia", "-100000", false}, {"Inertia", "100000001", false}, {"StrokeTrigger", "-1", false},
        {"StrokeTrigger", "5001", false}, {"Tension", "-40", false}, {"ThresHold", "1e9", false},
        {"CheckParams", allFlags.c_str(), true}, {"CheckParams", longFlags.c_str(), false},
        {"CheckParams", "01x1", false}, {"CheckParams", "0 1", false}, {"ScaleParams", "0", false},
        {"ScaleParams", "15", true},   {"ScaleParams", "16", false},   {"UpdateParams", "30", true},
        {"UpdateParams", "31", false}, {"UpdateParams", "0", false},   {"LanguageParams", "1", true},
        {"LanguageParams", "2", false}, {"LanguageParams", "-1", false}, {"LanguageParams", "255", false},
        {"Width", "-2", false},        {"Left", "-100000", true},      {"Left", "100001", false},
        {"Height", "3.5", false},      {"LeftChart", "yes", false},    {"DemoFast", "$", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        RowLayout before;
        // RightValues is set so that WidthRightValues is read rather than skipped as a hidden
        // size.
        before.RightValues = true;
        RowLayout layout = before;
        const IniFile ini = FileOf(std::string("[Row]\n") + c.key + "=" + c.value + "\n");
        const std::vector<std::string> refused = ReadRowLayout(ini, layout, kVisible, kCatalogue);
        if (c.accepted) {
            EXPECT_TRUE(refused.empty());
            IniFile written;
            WriteRowLayout(written, layout);
            // The tuning keys are never written: their value shows in the layout.
            if (written.valueExists("Row", c.key)) {
                EXPECT_EQ(written.readString("Row", c.key, "?"), c.value);
            } else {
                // An accepted tuning key must still have changed the layout, which shows the value
                // was taken.
                EXPECT_NE(layout, before);
            }
        } else {
            // A refused value leaves the layout untouched, gives exactly one message, and that
            // message starts with the key's name (rfind at position 0 tests the prefix).
            EXPECT_EQ(layout, before);
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].rfind(c.key, 0), 0u) << refused[0];
        }
    }
}

// Fifty rounds of 400 random bytes under [Row], from a fixed seed so every run sees the same
// bytes. Whatever was accepted must lie in its range.
TEST(RowLayoutFile, ALayoutFileOfNoiseChangesNothingItCannotRead) {
    std::mt19937 random(28);
    for (int round = 0; round < 50; ++round) {
        std::string bytes = "[Row]\n";
        for (int i = 0; i < 400; ++i) bytes.push_back(static_cast<char>(random() % 256));
        RowLayout layout;
        ReadRowLayout(FileOf(bytes), layout, kVisible, kCatalogue);
        // Whatever was taken lies inside its range.
        EXPECT_GE(layout.RightX, 0);
        EXPECT_LT(layout.RightX, kCatalogue);
        EXPECT_TRUE(layout.LeftIndex == 0 || layout.LeftIndex == -1);
        EXPECT_TRUE(layout.RightIndex <= -1 && layout.RightIndex >= -3);
        EXPECT_GE(layout.Tuning.Inertia, RowLayout::MinInertia);
        EXPECT_LE(layout.LanguageParams, 1);
    }
}

}  // namespace
}  // namespace pelm
