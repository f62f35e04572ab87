/*
 * Helpers for the value options dialog: enabling and toggling flag boxes, and reading or writing
 * an item's Min, Max or Step. LimitRef picks that field for both directions.
 */
#include "windows/values/value_options.h"

#include "core/untCharts.h"
#include "platform/datetime.h"
#include "windows/values/value_cell_geometry.h"

namespace pelm {

namespace {

// Item is TValueItem or const TValueItem.
template <class Item>
auto& LimitRef(Item& item, ValueLimit limit) {
    // Min, and any value outside the enum, reaches the return after the switch; for a const item
    // the reference is const.
    switch (limit) {
        case ValueLimit::Max: return item.Max;
        case ValueLimit::Step: return item.Step;
        case ValueLimit::Min: break;
    }
    return item.Min;
}

}  // namespace

bool ValueFlagBoxEnabled(const ValueFlagBox& box, std::uint8_t flags) {
    return box.parent == 0 || (flags & box.parent) != 0;
}

void SetValueFlag(TValueItem& item, std::uint8_t flag, bool on) {
    // The bit operations yield int, so the result is cast back to the 8-bit flags.
    item.Flags = static_cast<std::uint8_t>(on ? item.Flags | flag : item.Flags & ~flag);
}

double ValueLimitOf(const TValueItem& item, ValueLimit limit) {
    return LimitRef(item, limit);
}

std::string FormatValueLimit(const TValueItem& item, ValueLimit limit) {
    // The cells show values at single precision: so does the field.
    return ValueText(item, ValueLimitOf(item, limit));
}

bool ReadValueLimit(TValueItem& item, ValueLimit limit, std::string_view text) {
    try {
        // The field is assigned only if parsing returns; on ConvertError it keeps its old value.
        LimitRef(item, limit) = ParseParameterValue(item.Format, text);
        return true;
    } catch (const ConvertError&) {
        return false;
    }
}

std::string ValueItemCaption(const TValueItem& item) { return item.Name + " : " + item.Description; }

}  // namespace pelm
