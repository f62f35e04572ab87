/*
 * Holds the Options dialog's working copy of the settings and of the three axis catalogues. It
 * applies the rules that tie options together and checks ranged values before storing them.
 * SetValues copies the settings in, and Normalise reimposes the system appearance whenever
 * DefaultAppearance is on, so the font and colour setters change nothing in that state. A refused
 * value returns a RangeWarning or parse message and leaves the copy untouched. LoadAxes copies the
 * catalogues into axes_, the cell accessors read and edit that copy by grid and entry, and
 * CommitAxes writes only the scaling fields back.
 */
#include "app/untOptionsLogic.h"

#include "core/qdUtils.h"
#include "platform/datetime.h"

namespace pelm {

namespace {

// The accepted font sizes, inclusive at both ends; SetFont checks against them and its warning
// names them.
constexpr int kFontSizeMin = 6;
constexpr int kFontSizeMax = 16;

// Inclusive at both ends: InRange(6, 6, 16) and InRange(16, 6, 16) are both true, InRange(17, 6,
// 16) is false.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }

void SetBit(std::uint8_t& set, int item, bool on) {
    // Items outside 0 to kLegendItems - 1 leave the set as it was, with no warning.
    if (!InRange(item, 0, kLegendItems - 1)) return;
    // For item 2 the mask is 0b100; on ORs it in, off ANDs with its complement, so the other
    // items' bits stay as they were.
    const auto bit = static_cast<std::uint8_t>(1u << item);
    set = static_cast<std::uint8_t>(on ? (set | bit) : (set & ~bit));
}

// The display format comes from the catalogue behind the grid. The same format renders a cell in
// AxesCellText and parses an edit in SetAxesCell, so a value reads back the way it was shown.
std::string EntryFormat(AxesGrid grid, int entry) {
    switch (grid) {
    case AxesGrid::Summary: return GetTrainingParamFormat(entry);
    case AxesGrid::Intervals: return GetIntervalParamFormat(entry);
    case AxesGrid::StrokeData: return GetStrokeParamFormat(entry);
    }
    // Only reached for a value that is none of the three enumerators.
    return {};
}

std::string Trimmed(const std::string& text) {
    // Strips spaces, tabs, CR and LF at both ends, so "  1.5 \n" gives "1.5". Text made only of
    // these gives an empty string, which SetAxesCell treats as no change.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // The length is last - first + 1: for "  ab " first is 2 and last is 3, so two characters are
    // kept.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Built from the caption and both bounds, with no closing full stop.
std::string RangeWarning(const std::string& caption, int low, int high) {
    return caption + " must be between " + std::to_string(low) + " and " + std::to_string(high);
}

void OptionsLogic::SetValues(const TProgramSettings& values) {
    // The whole struct is taken as given; only the appearance fields may then be overwritten, and
    // no other field is range-checked here.
    values_ = values;
    Normalise();
}

void OptionsLogic::Normalise() {
    // With the default appearance off, the font and colours keep what the user or the stored
    // settings gave.
    if (!values_.DefaultAppearance) return;
    // The text colour is read from the font after it is replaced, so these two lines must stay in
    // this order.
    values_.Font = SystemFontSpec();
    values_.TextColor = values_.Font.color;
    values_.DialogColor = clBtnFace;
    values_.WindowColor = clWindow;
}

void OptionsLogic::SetDefaultAppearance(bool on) {
    // Switching on reapplies the system font and colours at once. Switching off keeps the current
    // values but fixes the two background colours.
    values_.DefaultAppearance = on;
    if (on) {
        Normalise();
        return;
    }
    // The text colour stays the desktop's until the user picks one: a colour fixed here
    // would be one the user never chose (white taken from a dark desktop, say).
    values_.DialogColor = ColorToRGB(values_.DialogColor);
    values_.WindowColor = ColorToRGB(values_.WindowColor);
}

std::string OptionsLogic::SetFont(const TFontSpec& font) {
    // With the default appearance the font is the system's, so a picked font is dropped without a
    // warning.
    if (values_.DefaultAppearance) return {};
    // The size is checked before storing, so a refused size keeps the old font.
    if (!InRange(font.size, kFontSizeMin, kFontSizeMax)) {
        return RangeWarning("The font size", kFontSizeMin, kFontSizeMax);
    }
    values_.Font = font;
    return {};
}

// The colour buttons do nothing while the default appearance is on.
void OptionsLogic::SetTextColor(TColor color) {
    if (!values_.DefaultAppearance) values_.TextColor = color;
}

void OptionsLogic::SetDialogColor(TColor color) {
    if (!values_.DefaultAppearance) values_.DialogColor = color;
}

void OptionsLogic::SetWindowColor(TColor color) {
    if (!values_.DefaultAppearance) values_.WindowColor = color;
}

// item is the index in the legend checklist; SetBit ignores indexes outside the legend.
void OptionsLogic::SetTrainingsLegend(int item, bool shown) { SetBit(values_.TrainingsLegend, item, shown); }

void OptionsLogic::SetCalendarLegend(int item, bool shown) { SetBit(values_.CalendarLegend, item, shown); }

std::string OptionsLogic::SetCalendarWeeks(int weeks) {
    if (!InRange(weeks, kCalendarWeeksMin, kCalendarWeeksMax)) {
        return RangeWarning("Weeks to show", kCalendarWeeksMin, kCalendarWeeksMax);
    }
    // Stored only after the range check; a refused count keeps the old one.
    values_.CalendarWeeks = weeks;
    return {};
}

void OptionsLogic::SetAutoSave(bool on) {
    values_.AutoSave = on;
    // AutoClose 0 is the "Do not" choice, so turning saving on again does not bring back an
    // earlier closing choice.
    if (!on) values_.AutoClose = 0;
}

std::string OptionsLogic::SetAutoClose(int choice) {
    if (!InRange(choice, 0, kAutoCloseMax)) return RangeWarning("The autoclose choice", 0, kAutoCloseMax);
    // Closing after a session belongs to automatic saving: without it nothing is chosen.
    values_.AutoClose = values_.AutoSave ? choice : 0;
    return {};
}

std::string OptionsLogic::SetPlaySpeed(int speed) {
    if (!InRange(speed, kPlaySpeedMin, kPlaySpeedMax)) return RangeWarning("Play speed", kPlaySpeedMin, kPlaySpeedMax);
    values_.PlaySpeed = speed;
    return {};
}

std::string OptionsLogic::SetWindowSize(int choice) {
    if (!InRange(choice, 0, kWindowSizeMax)) return RangeWarning("The window size choice", 0, kWindowSizeMax);
    values_.WindowSize = choice;
    return {};
}

std::string OptionsLogic::SetConnectType(int choice) {
    if (!InRange(choice, 0, kConnectTypeMax)) return RangeWarning("The connect type", 0, kConnectTypeMax);
    values_.ConnectType = choice;
    return {};
}

void OptionsLogic::SetSyncPath(const std::string& path) {
    values_.SyncPath = path;
    // "/data" becomes "/data/"; "/data/" and an empty path stay as they are.
    if (!path.empty() && path.back() != '/') values_.SyncPath += '/';
}

void OptionsLogic::SetRegister(int type, bool on) {
    // type indexes Register directly; a type outside 0 to kRegisterTypes - 1 is ignored.
    if (InRange(type, 0, kRegisterTypes - 1)) values_.Register[static_cast<std::size_t>(type)] = on;
}

// ---- Axes ------------------------------------------------------------------------------

std::vector<ParameterType>& OptionsLogic::Axes(AxesGrid grid) { return axes_[static_cast<std::size_t>(grid)]; }

// The enumerator's value indexes axes_: Summary 0, Intervals 1, StrokeData 2.
const std::vector<ParameterType>& OptionsLogic::Axes(AxesGrid grid) const {
    return axes_[static_cast<std::size_t>(grid)];
}

void OptionsLogic::LoadAxes() {
    // Each entry is copied whole, so dialog edits touch only axes_ until CommitAxes. Calling this
    // again discards edits not yet committed.
    Axes(AxesGrid::Summary).assign(TrainingParameters.begin(), TrainingParameters.end());
    Axes(AxesGrid::Intervals).assign(IntervalParameters.begin(), IntervalParameters.end());
    Axes(AxesGrid::StrokeData).assign(StrokeParameters.begin(), StrokeParameters.end());
}

void OptionsLogic::CommitAxes() const {
    // Only the scaling: names, orders and formats stay the catalogues' own.
    const auto commit = [](const std::vector<ParameterType>& from, std::span<ParameterType> to) {
        // Stops at the shorter of the two, so a catalogue whose length changed since LoadAxes is
        // neither overrun nor extended.
        for (std::size_t i = 0; i < from.size() && i < to.size(); ++i) {
            to[i].AxisMode = from[i].AxisMode;
            to[i].Min = from[i].Min;
            to[i].Max = from[i].Max;
            to[i].Increment = from[i].Increment;
        }
    };
    // Each working vector goes back to the catalogue LoadAxes filled it from.
    commit(Axes(AxesGrid::Summary), TrainingParameters);
    commit(Axes(AxesGrid::Intervals), IntervalParameters);
    commit(Axes(AxesGrid::StrokeData), StrokeParameters);
}

int OptionsLogic::AxesRowCount(AxesGrid grid) const { return static_cast<int>(Axes(grid).size()); }

std::uint8_t OptionsLogic::AxisMode(AxesGrid grid, int entry) const {
    // An entry outside the grid reads as Auto, which AxesCellEditable then treats as an automatic
    // scale.
    if (!InRange(entry, 0, AxesRowCount(grid) - 1)) return AxisModeAuto;
    return Axes(grid)[static_cast<std::size_t>(entry)].AxisMode;
}

std::string OptionsLogic::AxesCellText(AxesGrid grid, int entry, int column) const {
    if (!InRange(entry, 0, AxesRowCount(grid) - 1)) return {};
    const ParameterType& p = Axes(grid)[static_cast<std::size_t>(entry)];
    // The format is looked up by entry index in the catalogue, not taken from the working copy.
    const std::string format = EntryFormat(grid, entry);
    switch (column) {
    case 0: return p.ShortName;
    case 1: return std::string(AxisModeName(p.AxisMode));
    // Auto shows "-" in all three value columns; Double shows minimum and maximum but "-" for the
    // step; the other modes show all three.
    case 2: return p.AxisMode == AxisModeAuto ? "-" : FormatParameterValue(format, p.Min);
    case 3: return p.AxisMode == AxisModeAuto ? "-" : FormatParameterValue(format, p.Max);
    case 4:
        return p.AxisMode == AxisModeAuto || p.AxisMode == AxisModeDouble ? "-"
                                                                          : FormatParameterValue(format, p.Increment);
    default: return {};
    }
}

bool OptionsLogic::AxesCellEditable(AxesGrid grid, int entry, int column) const {
    if (!InRange(entry, 0, AxesRowCount(grid) - 1)) return false;
    // The mode column is editable in every mode, so Auto can be left. Columns 2 to 4 open only
    // once the mode is not Auto.
    if (column == 1) return true;
    return InRange(column, 2, 4) && AxisMode(grid, entry) != AxisModeAuto;
}

std::string OptionsLogic::SetAxisMode(AxesGrid grid, int entry, int mode) {
    if (!InRange(entry, 0, AxesRowCount(grid) - 1)) return {};
    // Only values from AxisModeAuto to AxisModeManual inclusive are taken; anything else returns
    // this warning and keeps the old mode.
    if (!InRange(mode, AxisModeAuto, AxisModeManual)) return "The scaling must be Auto, Double or Manual";
    Axes(grid)[static_cast<std::size_t>(entry)].AxisMode = static_cast<std::uint8_t>(mode);
    return {};
}

std::string OptionsLogic::SetAxesCell(AxesGrid grid, int entry, int column, const std::string& text) {
    // The mode column goes through SetAxisMode. A cell that is not editable (an Auto row, or an
    // entry or column out of range) returns no warning and changes nothing.
    if (!AxesCellEditable(grid, entry, column) || column == 1) return {};
    const std::string value = Trimmed(text);
    // Blank or whitespace-only text keeps the stored value rather than clearing it.
    if (value.empty()) return {};
    float parsed = 0;
    try {
        // Text the entry's format cannot read throws ConvertError, whose message becomes the
        // warning. The value is stored only after a successful parse.
        parsed = ParseParameterValue(EntryFormat(grid, entry), value);
    } catch (const ConvertError& error) {
        return error.what();
    }
    // Column 2 sets Min, 3 Max and anything else Increment; AxesCellEditable has already limited
    // the column to 2..4.
    ParameterType& p = Axes(grid)[static_cast<std::size_t>(entry)];
    (column == 2 ? p.Min : column == 3 ? p.Max : p.Increment) = parsed;
    return {};
}

}  // namespace pelm
