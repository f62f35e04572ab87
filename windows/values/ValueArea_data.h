#pragma once
// The values one window can show in its value areas (ValueArea.h draws them): one
// TValueItem per value, the seven graph colours shared by all items, and a logo.
// Plain C++: the areas register as views and are told to repaint or rebuild their menus;
// the owner feeds values through SetValue and repaints once per batch with UpdateAreas.
//
// Display options and colours persist as text in the settings file: "Options<ID>" =
// "<Min> <Max> <Step> <eight flag digits>" and "Colors" = seven signed colour numbers.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/untTypes.h"

namespace pelm {

class IniFile;

inline constexpr int kValueHistoryLength = 25;
// Cell IDs the areas reserve; no item ever has them.
inline constexpr std::int32_t kEmptyCellID = -1;
inline constexpr std::int32_t kLogoCellID = -2;

// TValueItem::Flags, the display options of one item.
enum ValueFlag : std::uint8_t {
    vfBar = 0x01,             // bar from Min to Max filled up to Value
    vfBarGrid = 0x02,         // vertical lines every Step on the bar
    vfBarAverage = 0x04,      // marker at Average on the bar
    vfHistory = 0x08,         // line graph of the history
    vfHistoryGrid = 0x10,     // horizontal lines every Step on the graph
    vfHistoryAverage = 0x20,  // line at Average on the graph
    vfHistoryLeft = 0x40,     // graph stays left of the value text instead of under it
    vfMinMax = 0x80,          // Max, Average and Min texts at the left
};

// One displayable value, copied by value in and out of TValueData. The default item is
// the one GetItem gives for an unknown ID: everything 0 but ID -1.
struct TValueItem {
    std::int32_t ID = -1;
    std::string Name;         // cell caption
    std::string Description;  // cell tooltip
    std::string Format;       // display format of FormatParameterValue
    double Value = 0;
    double Min = 0;           // scale of bar and graph; none unless Max - Min > 0
    double Max = 0;
    double Step = 0;          // grid step; no grid unless > 0
    std::array<double, kValueHistoryLength> History{};  // oldest first; -1 = cleared
    double Average = 0;       // mean of the history entries above 0
    std::uint8_t Flags = 0;

    bool operator==(const TValueItem&) const = default;
};

// The seven colours, in the order the "Colors" key keeps them.
enum class ValueColor { BarLeft, BarRight, BarGrid, BarAverage, HistoryGraph, HistoryGrid, HistoryAverage };
inline constexpr int kValueColorCount = 7;
using ValueColors = std::array<TColor, kValueColorCount>;
// Yellow, aqua, button face, grey, red, grey, blue.
ValueColors DefaultValueColors();

enum class TLogoPosition { lpCenter, lpStretch, lpProportional };
enum class TLogoMode { lmOpaque, lmTransparant, lmFill };

// The logo as 32-bit 0xAARRGGBB pixels, row by row from the top.
struct ValueLogo {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// What an area needs to hear from its data.
class ValueDataView {
public:
    virtual ~ValueDataView() = default;
    virtual void ValueDataUpdate() = 0;        // repaint every cell
    virtual void ValueDataMenusChanged() = 0;  // a Can* switch changed: rebuild the menu
    virtual void ValueDataDetached() = 0;      // the data is going away: forget it
};

class TValueData {
public:
    TValueData() = default;
    ~TValueData();  // detaches every registered view first
    TValueData(const TValueData&) = delete;
    TValueData& operator=(const TValueData&) = delete;

    // Appends an item for a new ID, then (new or not) resets it to a fresh item with these
    // texts: value, scale, history and options all 0. Run LoadOptions afterwards.
    void AddItem(std::int32_t id, const std::string& name, const std::string& description,
                 const std::string& format);
    // A copy of the item, or the default item (ID -1) for an unknown ID.
    TValueItem GetItem(std::int32_t id) const;
    // Replaces the whole item; nothing for an unknown ID.
    void SetItem(std::int32_t id, const TValueItem& item);
    // Each item takes name(ID) as its name, unless that is empty; every view repaints and
    // lists the new names in its menus.
    void RenameItems(const std::function<std::string(std::int32_t id)>& name);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    // ID of the index-th item counted from 1; -1 outside 1..ItemCount.
    std::int32_t ItemID(int index) const;
    // Position counted from 0, or -1.
    int FindItem(std::int32_t id) const;
    bool HasItem(std::int32_t id) const { return FindItem(id) >= 0; }
    // What a cell may show: an item's ID or one of the two reserved cell IDs.
    bool IsCellID(std::int32_t id) const { return id == kEmptyCellID || id == kLogoCellID || HasItem(id); }
    const std::vector<TValueItem>& Items() const { return items_; }

    // Stores Value; with addToHistory it also becomes the newest history entry (the oldest
    // drops out) and Average the mean of the entries above 0 (Value when there is none).
    // Repaints nothing. Unknown IDs are ignored.
    void SetValue(std::int32_t id, bool addToHistory, double value);
    // Value and Average 0 and every history entry cleared (-1) for all items; repaints.
    void ResetValues();
    void UpdateAreas();

    // A view slot freed by UnregisterArea is reused by the next registration.
    void RegisterArea(ValueDataView* view);
    void UnregisterArea(ValueDataView* view);

    bool CanAdd() const { return canAdd_; }
    bool CanChange() const { return canChange_; }
    bool CanOptions() const { return canOptions_; }
    // A change makes every view rebuild its menu.
    void SetCanAdd(bool value);
    void SetCanChange(bool value);
    void SetCanOptions(bool value);

    const ValueColors& Colors() const { return colors_; }
    TColor Color(ValueColor role) const { return colors_[static_cast<int>(role)]; }
    void SetColor(ValueColor role, TColor color) { colors_[static_cast<int>(role)] = color; }

    const std::string& IniSection() const { return iniSection_; }
    void SetIniSection(std::string section) { iniSection_ = std::move(section); }

    const ValueLogo& Logo() const { return logo_; }
    void SetLogo(ValueLogo logo) { logo_ = std::move(logo); }
    TLogoPosition LogoPosition() const { return logoPosition_; }
    void SetLogoPosition(TLogoPosition position) { logoPosition_ = position; }
    TLogoMode LogoMode() const { return logoMode_; }
    void SetLogoMode(TLogoMode mode) { logoMode_ = mode; }

    // Settings. An empty file name means the user's own settings file (GetIniFileName(1)).
    // Nothing is read or written unless CanOptions holds; nothing is written to a file
    // that cannot be written. The IniFile forms read and change the file in memory only.
    void LoadColors(const std::string& fileName);
    void SaveColors(const std::string& fileName) const;
    void LoadColors(const IniFile& ini);
    void SaveColors(IniFile& ini) const;
    // False when an item's options text was malformed: that item keeps its options and
    // the reading goes on with the next item.
    bool LoadOptions(const std::string& fileName);
    void SaveOptions(const std::string& fileName) const;
    bool LoadOptions(const IniFile& ini);
    void SaveOptions(IniFile& ini) const;

private:
    void NotifyMenus();

    ValueColors colors_ = DefaultValueColors();
    std::string iniSection_ = "ValueData";
    std::vector<TValueItem> items_;
    std::vector<ValueDataView*> views_;  // nullptr: a free slot
    bool canAdd_ = true;
    bool canChange_ = true;
    bool canOptions_ = true;
    ValueLogo logo_;
    TLogoPosition logoPosition_ = TLogoPosition::lpCenter;
    TLogoMode logoMode_ = TLogoMode::lmOpaque;
};

// The "Options<ID>" text of an item's scale and flags, and its reading: "." and "," are
// both taken as the decimal separator, an empty number counts as 0, flag digits are bits
// 0 to 7 in that order. False (item unchanged) for a text with a malformed number.
std::string ValueOptionsText(const TValueItem& item);
bool ParseValueOptions(const std::string& text, TValueItem& item);
// "Colors": seven signed decimal numbers. Reading stops at the first empty or malformed
// token; colours not reached keep their values.
std::string ValueColorsText(const ValueColors& colors);
void ParseValueColors(const std::string& text, ValueColors& colors);

// The settings file a load or save uses: the given name, or the user's own.
std::string ValueSettingsFileName(const std::string& fileName);

}  // namespace pelm
