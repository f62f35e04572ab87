#pragma once
// What the value options dialog (untValueOptions.h) edits, without a display: its eight flag
// boxes and the box each one depends on, its three scale fields read and written through
// the item's display format, and its seven colour buttons with the colour each one sets.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "windows/values/ValueArea_data.h"

namespace pelm {

// One flag check box. A box with a parent flag is enabled only while that flag is set;
// disabling it leaves its own bit as it is, so the option comes back with its parent.
struct ValueFlagBox {
    const char* name;
    const char* caption;
    std::uint8_t flag;
    std::uint8_t parent;  // 0: always enabled
};
inline constexpr std::array<ValueFlagBox, 8> kValueFlagBoxes = {{
    {"cbxBar", "&Bar", vfBar, 0},
    {"cbxBarGrid", "&Grid", vfBarGrid, vfBar},
    {"cbxBarAvg", "A&verage", vfBarAverage, vfBar},
    {"cbxHistory", "&History", vfHistory, 0},
    {"cbxHistoryGrid", "Gri&d", vfHistoryGrid, vfHistory},
    {"cbxHistoryAvg", "Av&erage", vfHistoryAverage, vfHistory},
    {"cbxHistoryLeft", "&Left", vfHistoryLeft, vfHistory},
    {"cbxMinMax", "&Min / Max", vfMinMax, 0},
}};

bool ValueFlagBoxEnabled(const ValueFlagBox& box, std::uint8_t flags);
void SetValueFlag(TValueItem& item, std::uint8_t flag, bool on);

// The scale fields.
enum class ValueLimit { Min, Max, Step };
struct ValueLimitField {
    const char* name;
    const char* caption;
    ValueLimit limit;
};
inline constexpr std::array<ValueLimitField, 3> kValueLimitFields = {{
    {"edtMin", "M&inimum", ValueLimit::Min},
    {"edtMax", "M&aximum", ValueLimit::Max},
    {"edtStep", "&Step", ValueLimit::Step},
}};

double ValueLimitOf(const TValueItem& item, ValueLimit limit);
// The limit as the item's display format shows it.
std::string FormatValueLimit(const TValueItem& item, ValueLimit limit);
// Reads a typed limit with the item's display format: a time format takes hours, minutes
// and seconds ("1:30" is an hour and a half, as a fraction of a day), any other a number.
// False, and the item unchanged, for a text that is no number.
bool ReadValueLimit(TValueItem& item, ValueLimit limit, std::string_view text);

// One colour button: the data's colour it opens with and sets.
struct ValueColorButton {
    const char* name;
    const char* caption;
    ValueColor role;
};
inline constexpr std::array<ValueColorButton, 4> kValueBarColorButtons = {{
    {"btnBarLeft", "Left", ValueColor::BarLeft},
    {"btnBarRight", "Right", ValueColor::BarRight},
    {"btnBarGrid", "Grid", ValueColor::BarGrid},
    {"btnBarAvg", "Avg.", ValueColor::BarAverage},
}};
inline constexpr std::array<ValueColorButton, 3> kValueHistoryColorButtons = {{
    {"btnHistoryGraph", "Graph", ValueColor::HistoryGraph},
    {"btnHistoryGrid", "Grid", ValueColor::HistoryGrid},
    {"btnHistoryAverage", "Avg.", ValueColor::HistoryAverage},
}};

// The item group's title: "<Name> : <Description>".
std::string ValueItemCaption(const TValueItem& item);

}  // namespace pelm
