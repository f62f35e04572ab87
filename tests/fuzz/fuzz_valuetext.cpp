// Any bytes as the value display's settings texts: the "Items" layout, an item's
// "Options<ID>" and the "Colors" list. Reading must skip what it cannot use, stay within
// the layout's caps and never crash or throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "windows/values/ValueArea_data.h"
#include "windows/values/value_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);

    pelm::ValueLayout layout;
    layout.FromText(text, [](std::int32_t id) { return id != 3; });
    if (layout.RowCount() > pelm::ValueLayout::kMaxRows) std::abort();
    for (int row = 0; row < layout.RowCount(); ++row)
        if (layout.CellCount(row) > pelm::ValueLayout::kMaxCells) std::abort();
    // What was read writes back as text that reads to the same layout.
    pelm::ValueLayout again;
    again.FromText(layout.ToText(), [](std::int32_t) { return true; });
    if (again.ToText() != layout.ToText()) std::abort();
    layout.HitTest(640, 480, static_cast<int>(size % 640), static_cast<int>(size % 480));

    pelm::TValueItem item;
    if (pelm::ParseValueOptions(text, item)) {
        pelm::TValueItem back;
        if (!pelm::ParseValueOptions(pelm::ValueOptionsText(item), back) || back.Flags != item.Flags) std::abort();
    }
    pelm::ValueColors colors = pelm::DefaultValueColors();
    pelm::ParseValueColors(text, colors);
    return 0;
}
