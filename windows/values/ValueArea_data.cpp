/*
 * Holds the items behind value areas, updates their values and histories, tells registered views
 * to repaint or rebuild their menus, and turns item options and the shared colours into settings
 * text and back. Views sit in a slot vector where nullptr marks a free slot. Every walk over it
 * goes by index, so a view may register or unregister views while it is being called. Items are
 * found by a linear search on their ID. The file-name forms of the settings calls resolve the name
 * with ValueSettingsFileName and write only after OpenForUpdate has loaded the file.
 */
#include "windows/values/ValueArea_data.h"

#include <algorithm>

#include "core/colornames.h"
#include "core/qdSettings.h"
#include "core/qdUtils.h"
#include "platform/format.h"
#include "platform/inifile.h"

namespace pelm {

// The order is that of ValueColor: BarLeft, BarRight, BarGrid, BarAverage, HistoryGraph,
// HistoryGrid, HistoryAverage.
ValueColors DefaultValueColors() {
    return {clYellow, clAqua, clBtnFace, clGray, clRed, clGray, clBlue};
}

TValueData::~TValueData() {
    // A view told to forget its data may unregister itself; slots only ever become null.
    for (std::size_t i = 0; i < views_.size(); ++i) {
        ValueDataView* view = views_[i];
        // The slot is cleared before the call, so a view that unregisters, or triggers a
        // notification from ValueDataDetached, is not reached a second time.
        views_[i] = nullptr;
        if (view) view->ValueDataDetached();
    }
}

// ---- Items --------------------------------------------------------------------------

void TValueData::AddItem(std::int32_t id, const std::string& name, const std::string& description,
                         const std::string& format) {
    int index = FindItem(id);
    // An unknown ID gets a new slot at the end, while a known one keeps its position. The item
    // order, which FillItemMenus lists, therefore stays the order of first addition.
    if (index < 0) {
        items_.emplace_back();
        index = static_cast<int>(items_.size()) - 1;
    }
    TValueItem fresh;
    fresh.ID = id;
    fresh.Name = name;
    fresh.Description = description;
    fresh.Format = format;
    // Zeros here, unlike the -1 of ResetValues. Both are skipped by the average, which counts only
    // entries above 0.
    fresh.History.fill(0);
    items_[static_cast<std::size_t>(index)] = std::move(fresh);
}

TValueItem TValueData::GetItem(std::int32_t id) const {
    const int index = FindItem(id);
    // The default item's ID is -1, the same value as kEmptyCellID.
    return index < 0 ? TValueItem{} : items_[static_cast<std::size_t>(index)];
}

void TValueData::SetItem(std::int32_t id, const TValueItem& item) {
    const int index = FindItem(id);
    if (index >= 0) items_[static_cast<std::size_t>(index)] = item;
}

void TValueData::RenameItems(const std::function<std::string(std::int32_t id)>& name) {
    for (TValueItem& item : items_) {
        std::string renamed = name(item.ID);
        if (!renamed.empty()) item.Name = std::move(renamed);
    }
    // Menus are rebuilt first: BuildPopupMenu resets itemsFilled_, so the next PrepareMenu lists
    // the new names.
    NotifyMenus();
    UpdateAreas();
}

std::int32_t TValueData::ItemID(int index) const {
    // Counted from 1: ItemID(1) is items_[0], and ItemID(0) and ItemID(ItemCount() + 1) both give
    // -1.
    if (index < 1 || index > ItemCount()) return -1;
    return items_[static_cast<std::size_t>(index - 1)].ID;
}

int TValueData::FindItem(std::int32_t id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].ID == id) return static_cast<int>(i);
    return -1;
}

// ---- Values -------------------------------------------------------------------------

void TValueData::SetValue(std::int32_t id, bool addToHistory, double value) {
    const int index = FindItem(id);
    if (index < 0) return;
    TValueItem& item = items_[static_cast<std::size_t>(index)];
    item.Value = value;
    if (!addToHistory) return;
    // Entries 1..24 move down to 0..23, which drops the oldest at the front and frees the back for
    // the newest.
    std::move(item.History.begin() + 1, item.History.end(), item.History.begin());
    item.History.back() = value;
    double sum = 0;
    int count = 0;
    // Only entries above 0 count. A history ending in 4, 0, 8 with everything else -1 gives sum 12
    // and count 2, so the average is 6. A 0 reading therefore never pulls the average down.
    for (double entry : item.History) {
        if (entry > 0) {
            sum += entry;
            ++count;
        }
    }
    // With no entry above 0 (for example a value of 0 into a cleared history), Average becomes the
    // value itself.
    item.Average = count > 0 ? sum / count : value;
}

void TValueData::ResetValues() {
    for (TValueItem& item : items_) {
        item.Value = 0;
        item.Average = 0;
        item.History.fill(-1);
    }
    UpdateAreas();
}

// ---- Views --------------------------------------------------------------------------

void TValueData::UpdateAreas() {
    // By index: a view may register or unregister another while it repaints.
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i]) views_[i]->ValueDataUpdate();
}

void TValueData::NotifyMenus() {
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i]) views_[i]->ValueDataMenusChanged();
}

void TValueData::RegisterArea(ValueDataView* view) {
    // Null pointers and duplicates are ignored, so each view hears each notification once.
    if (!view || std::find(views_.begin(), views_.end(), view) != views_.end()) return;
    auto slot = std::find(views_.begin(), views_.end(), nullptr);
    if (slot != views_.end())
        *slot = view;
    else
        views_.push_back(view);
}

void TValueData::UnregisterArea(ValueDataView* view) {
    // Replacing the pointer with nullptr instead of erasing it keeps every later index in place
    // for a loop that is walking views_ while a view unregisters.
    std::replace(views_.begin(), views_.end(), view, static_cast<ValueDataView*>(nullptr));
}

void TValueData::SetCanAdd(bool value) {
    // An unchanged value notifies nothing, so setting the same switch again does not rebuild any
    // menu.
    if (canAdd_ == value) return;
    canAdd_ = value;
    NotifyMenus();
}

void TValueData::SetCanChange(bool value) {
    if (canChange_ == value) return;
    canChange_ = value;
    NotifyMenus();
}

void TValueData::SetCanOptions(bool value) {
    if (canOptions_ == value) return;
    canOptions_ = value;
    NotifyMenus();
}

// ---- Settings texts -----------------------------------------------------------------

std::string ValueOptionsText(const TValueItem& item) {
    const FormatSettings& settings = CurrentFormatSettings();
    std::string text = FloatToStr(item.Min, settings) + " " + FloatToStr(item.Max, settings) + " " +
                       FloatToStr(item.Step, settings) + " ";
    // Bit 0 is written first. Flags 0x09 with Min 0, Max 100 and Step 10 give "0 100 10 10010000",
    // with the numbers in this locale's format.
    for (int bit = 0; bit < 8; ++bit) text += (item.Flags & (1u << bit)) ? '1' : '0';
    return text;
}

namespace {

// The text up to the next blank (all of it when there is none); the rest follows it.
std::string TakePiece(std::string& text) {
    // "1 2 3" returns "1" and leaves "2 3". A leading blank returns an empty piece.
    const std::size_t blank = text.find(' ');
    std::string piece = text.substr(0, blank);
    text = blank == std::string::npos ? std::string() : text.substr(blank + 1);
    return piece;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position without end. The search resumes after the
    // inserted text, so a `to` that contains `from` is not replaced again.
    if (from.empty() || from == to) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool ParseValueOptions(const std::string& text, TValueItem& item) {
    // Files move between locales: a point, a comma and this locale's separator all count.
    std::string rest = text;
    // The locale separator is replaced first, then the comma. When the separator already is ".",
    // ReplaceAll returns at once.
    ReplaceAll(rest, CurrentFormatSettings().DecimalSeparator, ".");
    ReplaceAll(rest, ",", ".");
    FormatSettings point = CurrentFormatSettings();
    point.DecimalSeparator = ".";

    double numbers[3] = {0, 0, 0};
    // "1,5 10  1111" gives the pieces "1.5", "10" and "" (the double blank), so Step is 0 and the
    // rest "1111" holds the flags.
    for (double& number : numbers) {
        const std::string piece = TakePiece(rest);
        // The check returns before any field of `item` is written, so a bad number leaves the
        // whole item unchanged. An empty text passes, and sets all three numbers and the flags to
        // 0.
        if (!piece.empty() && !TryStrToFloat(piece, number, point)) return false;
    }
    const std::string digits = Trimmed(rest);
    std::uint8_t flags = 0;
    // Any character other than '1' is a 0 bit, and digits past the eighth are ignored. "101" gives
    // 0x05.
    for (std::size_t bit = 0; bit < 8 && bit < digits.size(); ++bit)
        if (digits[bit] == '1') flags = static_cast<std::uint8_t>(flags | (1u << bit));
    item.Min = numbers[0];
    item.Max = numbers[1];
    item.Step = numbers[2];
    item.Flags = flags;
    return true;
}

std::string ValueColorsText(const ValueColors& colors) {
    std::string text;
    for (TColor color : colors) {
        if (!text.empty()) text += ' ';
        text += IntToStr(color);
    }
    return text;
}

void ParseValueColors(const std::string& text, ValueColors& colors) {
    std::string rest = text + " ";
    for (TColor& color : colors) {
        const std::string token = TakePiece(rest);
        int value = 0;
        // "1 2 3" sets the first three colours and stops at the fourth, empty token. An empty text
        // changes nothing.
        if (token.empty() || !TryStrToInt(token, value)) return;
        color = value;
    }
}

std::string ValueSettingsFileName(const std::string& fileName) {
    return fileName.empty() ? GetIniFileName(1) : fileName;
}

// ---- Settings files -----------------------------------------------------------------

void TValueData::LoadColors(const IniFile& ini) {
    if (!canOptions_) return;
    // A missing key reads as "", which leaves every colour as it was.
    ParseValueColors(ini.readString(iniSection_, "Colors", ""), colors_);
}

void TValueData::SaveColors(IniFile& ini) const {
    if (!canOptions_) return;
    ini.writeString(iniSection_, "Colors", ValueColorsText(colors_));
}

bool TValueData::LoadOptions(const IniFile& ini) {
    if (!canOptions_) return true;
    bool allRead = true;
    for (TValueItem& item : items_) {
        const std::string text = ini.readString(iniSection_, Format("Options%d", {item.ID}), "");
        // A missing "Options<ID>" key reads as "", which parses and zeroes that item's scale and
        // flags instead of counting as malformed.
        if (!ParseValueOptions(text, item)) allRead = false;
    }
    return allRead;
}

void TValueData::SaveOptions(IniFile& ini) const {
    if (!canOptions_) return;
    for (const TValueItem& item : items_)
        ini.writeString(iniSection_, Format("Options%d", {item.ID}), ValueOptionsText(item));
}

namespace {

// The file loaded for an update, or nothing when it may not or cannot be written: a file
// that exists but cannot be read is never replaced by one holding only our keys.
bool OpenForUpdate(const std::string& fileName, IniFile& ini) {
    // Both steps must succeed. A read-only file is never loaded, and a failed load stops the save.
    return IsFileWritable(fileName) && ini.load(fileName);
}

}  // namespace

void TValueData::LoadColors(const std::string& fileName) {
    if (!canOptions_) return;
    // A temporary IniFile is only read; nothing is written back.
    LoadColors(IniFile(ValueSettingsFileName(fileName)));
}

void TValueData::SaveColors(const std::string& fileName) const {
    if (!canOptions_) return;
    IniFile ini;
    if (!OpenForUpdate(ValueSettingsFileName(fileName), ini)) return;
    SaveColors(ini);
    // The file is written back only after OpenForUpdate has loaded it.
    ini.updateFile();
}

bool TValueData::LoadOptions(const std::string& fileName) {
    if (!canOptions_) return true;
    return LoadOptions(IniFile(ValueSettingsFileName(fileName)));
}

void TValueData::SaveOptions(const std::string& fileName) const {
    if (!canOptions_) return;
    IniFile ini;
    if (!OpenForUpdate(ValueSettingsFileName(fileName), ini)) return;
    SaveOptions(ini);
    ini.updateFile();
}

}  // namespace pelm
