/*
 * Tests TValueData, which keeps items by ID with a value, a 25-entry history and an average, tells
 * registered views about repaints, menu-switch changes and its own destruction, and turns item
 * scales, flags and colours into settings text and back. Each test builds a TValueData, acts only
 * through its public calls, then reads items back as copies with GetItem. Views are stood in for
 * by RecordingView, which counts callbacks. Option texts depend on the program's decimal
 * separator, so those tests pin it with SeparatorScope.
 */
#include "windows/values/ValueArea_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/format.h"
#include "platform/inifile.h"
#include "support/test_support.h"
#include "ui/untColors.h"

namespace pelm {
namespace {

// Counts each callback so a test can tell how often, and whether, TValueData reached this view.
class RecordingView : public ValueDataView {
public:
    void ValueDataUpdate() override { ++updates; }
    void ValueDataMenusChanged() override { ++menus; }
    void ValueDataDetached() override { ++detached; }
    int updates = 0;
    int menus = 0;
    int detached = 0;
};

// ---- Items --------------------------------------------------------------------------

TEST(ValueData, RedefiningAnItemKeepsItsPlaceAndClearsValueScaleAndOptions) {
    // Redefining ID 3 must keep it second in the list: ItemID(2) is still 3 afterwards, while its
    // value, scale, flags and history start over.
    TValueData data;
    data.AddItem(7, "Pace", "Pace per 500 m", "Tnn:ss");
    data.AddItem(3, "Rate", "Strokes per minute", "%2.0f");
    TValueItem rate = data.GetItem(3);
    rate.Min = 10;
    rate.Max = 40;
    rate.Flags = vfBar | vfHistory;
    data.SetItem(3, rate);
    data.SetValue(3, true, 22);

    data.AddItem(3, "SPM", "Rate", "%3.0f");

    const TValueItem fresh = data.GetItem(3);
    EXPECT_EQ(fresh.Name, "SPM");
    EXPECT_EQ(fresh.Format, "%3.0f");
    EXPECT_EQ(fresh.Value, 0);
    EXPECT_EQ(fresh.Max, 0);
    EXPECT_EQ(fresh.Flags, 0);
    EXPECT_EQ(fresh.History.back(), 0);
    EXPECT_EQ(data.ItemCount(), 2);
    EXPECT_EQ(data.ItemID(1), 7);
    EXPECT_EQ(data.ItemID(2), 3);
}

// SetItem and SetValue on the unregistered ID 2 are ignored, and GetItem returns a default item
// whose ID is -1. ItemID takes a 1-based position, so with one item both 0 and 2 give -1, while
// FindItem answers with a 0-based index.
TEST(ValueData, UnknownIDsGiveTheEmptyItemAndChangeNothing) {
    TValueData data;
    data.AddItem(1, "A", "a", "");
    TValueItem item = data.GetItem(1);
    item.Max = 99;
    data.SetItem(2, item);
    data.SetValue(2, true, 5);

    EXPECT_EQ(data.GetItem(2), TValueItem{});
    EXPECT_EQ(data.GetItem(2).ID, -1);
    EXPECT_EQ(data.GetItem(1).Max, 0);
    EXPECT_EQ(data.ItemID(0), -1);
    EXPECT_EQ(data.ItemID(2), -1);
    EXPECT_EQ(data.FindItem(1), 0);
    EXPECT_EQ(data.FindItem(2), -1);
    // The logo and empty cell IDs count as cell IDs without being registered; an unknown item ID
    // does not.
    EXPECT_TRUE(data.IsCellID(kLogoCellID));
    EXPECT_TRUE(data.IsCellID(kEmptyCellID));
    EXPECT_FALSE(data.IsCellID(2));
}

// ---- Values -------------------------------------------------------------------------

struct HistoryCase {
    const char* name;
    bool reset;                  // ResetValues first (history -1) or a fresh item (0)
    std::vector<double> values;  // SetValue with history, in order
    // Expected mean of the history entries above zero, or the last value when none is above zero.
    double average;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

class ValueHistory : public ::testing::TestWithParam<HistoryCase> {};

// History starts at -1 after ResetValues and at 0 on a fresh item, and neither counts. For
// example, 4, 0, -2, 8 leaves only 4 and 8 above zero, giving 6; -1, 4, 6 after a reset gives 5.
TEST_P(ValueHistory, AverageCountsOnlyEntriesAboveZero) {
    const HistoryCase& c = GetParam();
    TValueData data;
    data.AddItem(1, "A", "a", "");
    if (c.reset) data.ResetValues();
    for (double value : c.values) data.SetValue(1, true, value);
    const TValueItem item = data.GetItem(1);
    EXPECT_DOUBLE_EQ(item.Average, c.average);
    EXPECT_EQ(item.Value, c.values.back());
    EXPECT_EQ(item.History.back(), c.values.back());
}

// The last case writes its expectation as the same double sum the data forms, so EXPECT_DOUBLE_EQ
// compares like with like.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueHistory,
    ::testing::Values(HistoryCase{"FirstAfterResetIgnoresCleared", true, {5}, 5},
                      HistoryCase{"ZeroWithNothingPositiveIsItsOwnAverage", true, {0}, 0},
                      HistoryCase{"NegativeWithNothingPositiveIsItsOwnAverage", false, {-3}, -3},
                      HistoryCase{"ClearedAndPositive", true, {-1, 4, 6}, 5},
                      HistoryCase{"ZeroAndNegativeDoNotCount", false, {4, 0, -2, 8}, 6},
                      HistoryCase{"ThirdsSumInDouble", false, {0.1, 0.2, 0.4}, (0.1 + 0.2 + 0.4) / 3}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Twenty-six values into 25 slots push out the 1, leaving 2 to 26 oldest first; all are positive,
// so the average is (2 + 26) / 2 = 14.
TEST(ValueData, HistoryKeepsTheLast25ValuesOldestFirst) {
    TValueData data;
    data.AddItem(1, "A", "a", "");
    for (int i = 1; i <= 26; ++i) data.SetValue(1, true, i);
    const TValueItem item = data.GetItem(1);
    EXPECT_EQ(item.History.front(), 2);  // the first value dropped out
    EXPECT_EQ(item.History.back(), 26);
    EXPECT_DOUBLE_EQ(item.Average, (2 + 26) / 2.0);
}

// Passing false only replaces Value: History[23], the second-newest slot, is still the fresh 0,
// and the average stays at the 4 recorded with history.
TEST(ValueData, ValueWithoutHistoryLeavesHistoryAndAverage) {
    TValueData data;
    data.AddItem(1, "A", "a", "");
    data.SetValue(1, true, 4);
    data.SetValue(1, false, 10);
    const TValueItem item = data.GetItem(1);
    EXPECT_EQ(item.Value, 10);
    EXPECT_EQ(item.History.back(), 4);
    EXPECT_EQ(item.History[23], 0);
    EXPECT_EQ(item.Average, 4);
}

// ResetValues sets each item's value and average to 0, fills each history slot with -1, and calls
// ValueDataUpdate once per registered view.
TEST(ValueData, ResetClearsEveryItemAndRepaints) {
    TValueData data;
    RecordingView view;
    data.RegisterArea(&view);
    data.AddItem(1, "A", "a", "");
    data.AddItem(2, "B", "b", "");
    data.SetValue(1, true, 3);
    data.SetValue(2, true, 4);
    EXPECT_EQ(view.updates, 0);  // SetValue leaves repainting to the owner

    data.ResetValues();

    EXPECT_EQ(view.updates, 1);
    for (std::int32_t id : {1, 2}) {
        const TValueItem item = data.GetItem(id);
        EXPECT_EQ(item.Value, 0);
        EXPECT_EQ(item.Average, 0);
        for (double entry : item.History) EXPECT_EQ(entry, -1);
    }
    data.UnregisterArea(&view);
}

// ---- Views --------------------------------------------------------------------------

TEST(ValueData, SwitchesTellViewsOnlyWhenTheyChange) {
    // Of the four calls only two alter a switch and only those reach the view; the repeated
    // SetCanChange(false) is one that does not.
    TValueData data;
    RecordingView view;
    data.RegisterArea(&view);
    data.SetCanAdd(true);
    data.SetCanChange(false);
    data.SetCanChange(false);
    data.SetCanOptions(false);
    EXPECT_EQ(view.menus, 2);
    data.UnregisterArea(&view);
}

// The first view is unregistered before any event, so it gets neither the update nor the detach
// call. Registering the third view twice still gives it one call per event, and destroying the
// data calls ValueDataDetached on each view that is still registered.
TEST(ValueData, UnregisteredViewsHearNothingAndDestructionDetachesTheRest) {
    RecordingView first, second, third;
    {
        TValueData data;
        data.RegisterArea(&first);
        data.RegisterArea(&second);
        data.UnregisterArea(&first);
        data.RegisterArea(&third);  // takes the freed slot
        data.RegisterArea(&third);  // once only
        data.UpdateAreas();
        EXPECT_EQ(first.updates, 0);
        EXPECT_EQ(second.updates, 1);
        EXPECT_EQ(third.updates, 1);
    }
    EXPECT_EQ(first.detached, 0);
    EXPECT_EQ(second.detached, 1);
    EXPECT_EQ(third.detached, 1);
}

// ---- Settings texts -----------------------------------------------------------------

// Runs with the given decimal separator as the program's own, then puts the old back.
class SeparatorScope {
public:
    // Saves the current format settings so the destructor can restore them even when an assertion
    // ends the test early.
    explicit SeparatorScope(const char* separator) : saved_(CurrentFormatSettings()) {
        FormatSettings settings = saved_;
        settings.DecimalSeparator = separator;
        // Picks the other of comma and point as thousand separator, so the two separators never
        // coincide.
        settings.ThousandSeparator = std::string(separator) == "," ? "." : ",";
        SetCurrentFormatSettings(settings);
    }
    ~SeparatorScope() { SetCurrentFormatSettings(saved_); }

private:
    FormatSettings saved_;
};

struct OptionsCase {
    const char* name;
    // Read as "min max step flags", with the flags as a string of bits, lowest bit first.
    const char* locale;  // decimal separator while reading
    const char* text;
    // Expected result of ParseValueOptions.
    bool read;
    double min, max, step;
    std::uint8_t flags;
};

void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class ValueOptionsReading : public ::testing::TestWithParam<OptionsCase> {};

// A failed parse leaves the item exactly as it was (Min -5, Flags 0xFF). A successful one fills
// every field, so missing parts become zero: "  5 " splits into "", "", "5", "" and yields min 0,
// max 0, step 5, flags 0.
TEST_P(ValueOptionsReading, ReadsScaleAndFlags) {
    const OptionsCase& c = GetParam();
    SeparatorScope scope(c.locale);
    TValueItem item;
    item.Min = -5;
    item.Flags = 0xFF;
    // ASSERT stops here so that a wrong result does not go on to compare fields of an item that
    // was left unchanged.
    ASSERT_EQ(ParseValueOptions(c.text, item), c.read);
    if (!c.read) {
        EXPECT_EQ(item.Min, -5);
        EXPECT_EQ(item.Flags, 0xFF);
        return;
    }
    EXPECT_DOUBLE_EQ(item.Min, c.min);
    EXPECT_DOUBLE_EQ(item.Max, c.max);
    EXPECT_DOUBLE_EQ(item.Step, c.step);
    EXPECT_EQ(item.Flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueOptionsReading,
    ::testing::Values(
        OptionsCase{"CommaTextInPointLocale", ".", "1,5 22,25 0,5 10010000", true, 1.5, 22.25, 0.5, vfBar | vfHistory},
        OptionsCase{"PointTextInCommaLocale", ",", "1.5 22.25 0.5 10010000", true, 1.5, 22.25, 0.5, vfBar | vfHistory},
        OptionsCase{"AllFlags", ".", "0 1 0 11111111", true, 0, 1, 0, 0xFF},
        OptionsCase{"ShortFlagsClearTheRest", ".", "0 1 0 01", true, 0, 1, 0, vfBarGrid},
        OptionsCase{"FlagsTrimmed", ".", "0 1 0    00000001  ", true, 0, 1, 0, vfMinMax},
        OptionsCase{"EmptyNumbersAreZero", ".", "  5 ", true, 0, 0, 5, 0},
        OptionsCase{"Missing", ".", "", true, 0, 0, 0, 0},
        OptionsCase{"Exponent", ".", "-1E3 2.5e2 1 00000000", true, -1000, 250, 1, 0},
        OptionsCase{"MalformedNumber", ".", "1 x 0 10000000", false, 0, 0, 0, 0},
        OptionsCase{"TwoSeparators", ".", "1.5.5 2 0 10000000", false, 0, 0, 0, 0},
        OptionsCase{"BeyondDouble", ".", "1E999 2 0 10000000", false, 0, 0, 0, 0}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Writing uses the current separator, here a comma, prints 120 without decimals, and always gives
// eight flag digits: bits 0, 3 and 7 make "10010001".
TEST(ValueOptionsWriting, WritesScaleThenFlagBitsLowestFirst) {
    SeparatorScope scope(",");
    TValueItem item;
    item.Min = -0.5;
    item.Max = 120;
    item.Step = 0.25;
    item.Flags = vfBar | vfHistory | vfMinMax;
    EXPECT_EQ(ValueOptionsText(item), "-0,5 120 0,25 10010001");
}

struct ColorsCase {
    const char* name;
    const char* text;
    ValueColors expected;
};

void PrintTo(const ColorsCase& c, std::ostream* os) { *os << c.name; }

class ValueColorsReading : public ::testing::TestWithParam<ColorsCase> {};

// Tokens fill the seven colour slots in order, and reading stops at the first empty or malformed
// token, so later slots keep their defaults. In "1  3", the empty token between the two blanks
// stops reading after the 1.
TEST_P(ValueColorsReading, StopsAtTheFirstEmptyOrMalformedToken) {
    ValueColors colors = DefaultValueColors();
    ParseValueColors(GetParam().text, colors);
    EXPECT_EQ(colors, GetParam().expected);
}

// Defined in this file before the instantiation below, so it is initialised by the time the cases
// copy it.
const ValueColors kDefaults = DefaultValueColors();
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueColorsReading,
    ::testing::Values(
        ColorsCase{"TwoOfSeven", "255 65280", {255, 65280, clBtnFace, clGray, clRed, clGray, clBlue}},
        ColorsCase{"MalformedSecond", "255 x 3", {255, clAqua, clBtnFace, clGray, clRed, clGray, clBlue}},
        ColorsCase{"DoubleBlank", "1  3", {1, clAqua, clBtnFace, clGray, clRed, clGray, clBlue}},
        ColorsCase{"Empty", "", kDefaults},
        ColorsCase{"BeyondInt", "4294967296 1", kDefaults},
        ColorsCase{"AllAndMore", "1 2 3 4 5 6 7 8", {1, 2, 3, 4, 5, 6, 7}},
        ColorsCase{"SystemColourSigned", "-16777201", {clBtnFace, clAqua, clBtnFace, clGray, clRed, clGray, clBlue}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ValueColorsWriting, DefaultsAreTheNamedColours) {
    EXPECT_EQ(DefaultValueColors(), (ValueColors{clYellow, clAqua, clBtnFace, clGray, clRed, clGray, clBlue}));
}

// Slots are written in order as signed decimals with single blanks, so clBtnFace comes out
// negative.
TEST(ValueColorsWriting, WritesSignedDecimals) {
    EXPECT_EQ(ValueColorsText(DefaultValueColors()), "65535 16776960 -16777201 8421504 255 8421504 16711680");
}

// ---- Settings files -----------------------------------------------------------------

class ValueDataSettings : public ::testing::Test {
protected:
    // Both objects define the same items in the same section, so other can read what data wrote.
    // Only data gets a scale and flags for item 4 and a green history graph, which lets a load be
    // told apart from the defaults. Item -7 shows that keys carry negative IDs as they are, as in
    // "Options-7".
    void SetUp() override {
        for (TValueData* d : {&data, &other}) {
            d->SetIniSection("RowValues");
            d->AddItem(4, "Rate", "Strokes per minute", "%2.0f");
            d->AddItem(-7, "Pace", "Pace", "Tnn:ss");
        }
        TValueItem rate = data.GetItem(4);
        rate.Min = 12.5;
        rate.Max = 40;
        rate.Step = 2.5;
        rate.Flags = vfBar | vfBarGrid | vfHistoryLeft;
        data.SetItem(4, rate);
        data.SetColor(ValueColor::HistoryGraph, clGreen);
    }

    // Declared before file because file's initialiser calls folder.file.
    test::TempFolder folder;
    std::string file = folder.file("pelm.ini");
    TValueData data;
    TValueData other;
};

// LoadOptions reports true when every entry is read. Item -7 was never given options, yet it is
// still written, as "0 0 0 00000000"; item 4's flags vfBar, vfBarGrid and vfHistoryLeft come out
// as bits 0, 1 and 6.
TEST_F(ValueDataSettings, OptionsAndColoursSurviveAFileRoundTrip) {
    data.SaveOptions(file);
    data.SaveColors(file);
    EXPECT_TRUE(other.LoadOptions(file));
    other.LoadColors(file);
    EXPECT_EQ(other.GetItem(4), data.GetItem(4));
    EXPECT_EQ(other.GetItem(-7), data.GetItem(-7));
    EXPECT_EQ(other.Colors(), data.Colors());
    const IniFile ini(file);
    EXPECT_EQ(ini.readString("RowValues", "Options4", ""), "12.5 40 2.5 11000010");
    EXPECT_EQ(ini.readString("RowValues", "Options-7", ""), "0 0 0 00000000");
}

// LoadOptions also reads an in-memory IniFile. Options4 fails on "zz", so item 4 keeps its scale
// and flags and the call returns false, yet Options-7 is still applied: step 3, and "00010000"
// sets bit 3, vfHistory.
TEST_F(ValueDataSettings, AMalformedEntryIsSkippedAndTheNextStillRead) {
    IniFile ini;
    ini.writeString("RowValues", "Options4", "1 zz 3 11111111");
    ini.writeString("RowValues", "Options-7", "1 2 3 00010000");
    EXPECT_FALSE(data.LoadOptions(ini));
    EXPECT_EQ(data.GetItem(4).Max, 40);
    EXPECT_EQ(data.GetItem(4).Flags, vfBar | vfBarGrid | vfHistoryLeft);
    EXPECT_EQ(data.GetItem(-7).Step, 3);
    EXPECT_EQ(data.GetItem(-7).Flags, vfHistory);
}

// With CanOptions off, loading leaves other's item 4 and colours at their defaults, and saving
// writes no key into the section.
TEST_F(ValueDataSettings, WithoutCanOptionsNothingIsReadOrWritten) {
    data.SaveOptions(file);
    data.SaveColors(file);
    other.SetCanOptions(false);
    other.LoadOptions(file);
    other.LoadColors(file);
    EXPECT_EQ(other.GetItem(4).Max, 0);
    EXPECT_EQ(other.Colors(), DefaultValueColors());

    const std::string second = folder.file("second.ini");
    data.SetCanOptions(false);
    data.SaveOptions(second);
    data.SaveColors(second);
    EXPECT_EQ(IniFile(second).readSection("RowValues").size(), 0u);
}

// Saving over a folder or into a folder that does not exist must not throw and must not create
// anything: afterwards the temporary folder holds only the folder made here.
TEST_F(ValueDataSettings, ANameThatCannotBeWrittenIsLeftAlone) {
    // A folder in place of the file, and a file in a folder that does not exist.
    std::filesystem::create_directory(folder.file("taken.ini"));
    for (const std::string& name : {folder.file("taken.ini"), folder.file("missing/pelm.ini")}) {
        data.SaveColors(name);
        data.SaveOptions(name);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.ini")));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken.ini"});
}

}  // namespace
}  // namespace pelm
