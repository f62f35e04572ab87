#pragma once
// What the Options dialog does with its values, without any widget: the working copy of
// the main window's options, the rules that tie options together, the checks of the
// ranged options, and the working copy of the axis scaling of the training, interval and
// stroke catalogues shown in the three axes grids.
//
// Every setter that can refuse returns the warning to show, empty when the value was
// taken; a refused value leaves the working copy as it was.
#include <array>
#include <string>
#include <vector>

#include "app/untMainSettings.h"
#include "core/untCharts.h"

namespace pelm {

enum class AxesGrid { Summary = 0, Intervals = 1, StrokeData = 2 };

class OptionsLogic {
public:
    // Every option of the dialog (all but TouchScreen and LastDir), then Normalise().
    void SetValues(const TProgramSettings& values);
    const TProgramSettings& Values() const { return values_; }

    // With the default appearance the font is the system's message font, the text colour
    // its colour, and the dialog and window colours the system's.
    void Normalise();
    // Off: the three colours become fixed RGB values, no longer following the system.
    void SetDefaultAppearance(bool on);
    // Font sizes 6 to 16.
    std::string SetFont(const TFontSpec& font);
    void SetTextColor(TColor color);
    void SetDialogColor(TColor color);
    void SetWindowColor(TColor color);

    void SetTrainingsLegend(int item, bool shown);
    void SetCalendarLegend(int item, bool shown);
    std::string SetCalendarWeeks(int weeks);
    void SetCalendarPath(const std::string& path) { values_.CalendarPath = path; }
    // Off also sets the auto-close choice to "Do not".
    void SetAutoSave(bool on);
    void SetAutoPath(const std::string& path) { values_.AutoPath = path; }
    void SetAutoIncrement(bool on) { values_.AutoIncrement = on; }
    std::string SetAutoClose(int choice);
    std::string SetPlaySpeed(int speed);
    std::string SetWindowSize(int choice);
    std::string SetConnectType(int choice);
    // The folder gets a trailing separator when it has none (an empty path stays empty).
    void SetSyncPath(const std::string& path);
    void SetRegister(int type, bool on);
    // One of the plain on/off options, e.g. SetFlag(&TProgramSettings::ConfirmExit, false).
    void SetFlag(bool TProgramSettings::*flag, bool on) { values_.*flag = on; }

    // ---- Axes ----
    // The working copy from the catalogues, and back into them.
    void LoadAxes();
    void CommitAxes() const;
    int AxesRowCount(AxesGrid grid) const;  // catalogue entries, without the header row
    // Column 0 the short name, 1 the mode, 2..4 minimum, maximum and step ("-" where
    // the mode has none).
    std::string AxesCellText(AxesGrid grid, int entry, int column) const;
    bool AxesCellEditable(AxesGrid grid, int entry, int column) const;
    std::uint8_t AxisMode(AxesGrid grid, int entry) const;
    // Auto, Double or Manual; Range is shown but cannot be chosen.
    std::string SetAxisMode(AxesGrid grid, int entry, int mode);
    // The text trimmed; empty changes nothing; otherwise it must read with the entry's
    // display format.
    std::string SetAxesCell(AxesGrid grid, int entry, int column, const std::string& text);

private:
    std::vector<ParameterType>& Axes(AxesGrid grid);
    const std::vector<ParameterType>& Axes(AxesGrid grid) const;

    TProgramSettings values_;
    std::array<std::vector<ParameterType>, 3> axes_;
};

// The warning for a ranged option, e.g. "Weeks to show must be between 4 and 26".
std::string RangeWarning(const std::string& caption, int low, int high);

}  // namespace pelm
