/*
 * Tests the value options' helpers: the flag check boxes and the bits they set, reading and
 * showing the Min, Max and Step limits through the item's own format, the colour buttons' roles,
 * and the item caption. Each case starts from a fresh TValueItem, and every check runs through the
 * public helpers.
 */
#include "windows/values/value_options.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pelm {
namespace {

// The table lists the boxes in the order kValueFlagBoxes must have. Each box sets or clears only
// its own bit, and a grid, average or left box is enabled only while its bar or history parent bit
// is set.
TEST(ValueOptionsFlags, EachBoxWritesItsOwnBitAndWaitsForItsParent) {
    const struct {
        const char* box;
        std::uint8_t bit;
        std::uint8_t enabledBy;  // 0: always enabled
    } expected[] = {
        {"cbxBar", 0x01, 0},        {"cbxBarGrid", 0x02, 0x01},     {"cbxBarAvg", 0x04, 0x01},
        {"cbxHistory", 0x08, 0},    {"cbxHistoryGrid", 0x10, 0x08}, {"cbxHistoryAvg", 0x20, 0x08},
        {"cbxHistoryLeft", 0x40, 0x08}, {"cbxMinMax", 0x80, 0},
    };
    ASSERT_EQ(std::size(expected), kValueFlagBoxes.size());
    for (std::size_t i = 0; i < kValueFlagBoxes.size(); ++i) {
        const ValueFlagBox& box = kValueFlagBoxes[i];
        EXPECT_STREQ(box.name, expected[i].box);
        TValueItem item;
        item.Flags = 0xFF;
        SetValueFlag(item, box.flag, false);
        EXPECT_EQ(item.Flags, 0xFF & ~expected[i].bit) << box.name;
        SetValueFlag(item, box.flag, true);
        EXPECT_EQ(item.Flags, 0xFF) << box.name;
        // Every other bit set but the parent's: enabled only without a parent.
        const std::uint8_t withoutParent = static_cast<std::uint8_t>(0xFF & ~expected[i].enabledBy);
        EXPECT_EQ(ValueFlagBoxEnabled(box, withoutParent), expected[i].enabledBy == 0) << box.name;
        EXPECT_TRUE(ValueFlagBoxEnabled(box, static_cast<std::uint8_t>(expected[i].enabledBy))) << box.name;
    }
}

// A text that cannot be read returns false and leaves the limit at 7. Reading one limit never
// changes the other two. Time formats starting with T store a fraction of a day, so 0:02:05 is 125
// / 86400.
TEST(ValueOptionsLimits, TypedTextThroughTheItemsFormat) {
    const struct {
        const char* format;
        ValueLimit limit;
        const char* text;
        bool read;
        double stored;  // the limit afterwards (it starts at 7)
    } cases[] = {
        {"%3.0f", ValueLimit::Min, "35", true, 35},
        {"%3.0f", ValueLimit::Max, "-2.5", true, -2.5},
        {"%3.0f", ValueLimit::Step, "0.25", true, 0.25},
        {"%3.0f", ValueLimit::Min, "", false, 7},
        {"%3.0f", ValueLimit::Min, "12 W", false, 7},
        {"%3.0f", ValueLimit::Min, "3.5e38", false, 7},  // no single-precision value
        {"F%1.1f", ValueLimit::Max, "2.5", true, 2.5},
        {"Tnn:ss", ValueLimit::Max, "1:30", true, 5400.0 / 86400},
        {"Th:nn:ss", ValueLimit::Min, "0:02:05", true, 125.0 / 86400},
        {"Tnn:ss", ValueLimit::Min, "x", true, 0},  // a time that is none reads as 0
    };
    for (const auto& c : cases) {
        TValueItem item;
        item.Format = c.format;
        item.Min = item.Max = item.Step = 7;
        EXPECT_EQ(ReadValueLimit(item, c.limit, c.text), c.read) << c.format << " " << c.text;
        // Compared at float precision, the single precision that the "3.5e38" case is rejected
        // against.
        EXPECT_FLOAT_EQ(static_cast<float>(ValueLimitOf(item, c.limit)), static_cast<float>(c.stored))
            << c.format << " " << c.text;
        for (ValueLimit other : {ValueLimit::Min, ValueLimit::Max, ValueLimit::Step}) {
            if (other == c.limit) continue;
            EXPECT_EQ(ValueLimitOf(item, other), 7);
        }
    }
}

// 90 / 86400 of a day shows as "01:30" under Tnn:ss. At one decimal, a Step of 2.25 shows as
// "2.3".
TEST(ValueOptionsLimits, FieldsShowTheLimitInTheItemsFormat) {
    TValueItem item;
    item.Format = "Tnn:ss";
    item.Min = 90.0 / 86400;
    item.Max = 1e300;  // beyond single precision: no crash, some text
    EXPECT_EQ(FormatValueLimit(item, ValueLimit::Min), "01:30");
    EXPECT_FALSE(FormatValueLimit(item, ValueLimit::Max).empty());
    item.Format = "%1.1f";
    item.Step = 2.25;
    EXPECT_EQ(FormatValueLimit(item, ValueLimit::Step), "2.3");
}

// The bar buttons followed by the history buttons must cover roles 0 to kValueColorCount - 1 once
// each and in order.
TEST(ValueOptionsColors, ButtonsMapToTheSevenRolesInOrder) {
    int role = 0;
    for (const ValueColorButton& button : kValueBarColorButtons) EXPECT_EQ(static_cast<int>(button.role), role++);
    for (const ValueColorButton& button : kValueHistoryColorButtons)
        EXPECT_EQ(static_cast<int>(button.role), role++);
    EXPECT_EQ(role, kValueColorCount);
}

// The caption is the name, then " : ", then the description.
TEST(ValueOptionsCaption, NameThenDescription) {
    TValueItem item;
    item.Name = "Rate";
    item.Description = "Strokes per minute";
    EXPECT_EQ(ValueItemCaption(item), "Rate : Strokes per minute");
}

}  // namespace
}  // namespace pelm
