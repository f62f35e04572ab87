#pragma once
// The options and usage statistics the main window keeps for the whole run, read from
// the settings file at start and written back at the end. Every value falls back to its
// default when the file lacks it or holds something unreadable, so a damaged settings
// file never stops the program.
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/qdSettings.h"
#include "core/untTypes.h"
#include "ui/untColors.h"

namespace pelm {

class IniFile;

// The ranges the ranged options keep; a stored value outside them is damage and gives the
// default.
inline constexpr int kCalendarWeeksMin = 4;
inline constexpr int kCalendarWeeksMax = 26;
inline constexpr int kPlaySpeedMin = 10;
inline constexpr int kPlaySpeedMax = 360;
inline constexpr int kAutoCloseMax = 2;     // 0 nothing, 1 close the program, 2 power off
inline constexpr int kConnectTypeMax = 3;   // direct, delayed, warming up, synchronised
inline constexpr int kWindowSizeMax = 3;    // default, by file, fill the client area, maximised
inline constexpr int kLegendItems = 8;      // date, time, title, name, description, event, type, note
inline constexpr int kRegisterTypes = 8;    // qlo, ved, ves, vtg, vtr, mks, mkr, mki

struct TProgramSettings {
    bool DefaultAppearance = true;
    TFontSpec Font;  // the user's font; the system's message font with the default appearance
    TColor TextColor = static_cast<TColor>(0xFF000008u);    // window text
    TColor DialogColor = static_cast<TColor>(0xFF00000Fu);  // button face
    TColor WindowColor = static_cast<TColor>(0xFF000005u);  // window
    // Bit i: header item i shown in the charts' training lists and in the calendar.
    std::uint8_t TrainingsLegend = 1u << 2;
    std::uint8_t CalendarLegend = (1u << 2) | (1u << 4) | (1u << 5);
    std::int32_t CalendarWeeks = 6;
    std::string CalendarPath;   // empty: the user data folder
    bool TouchScreen = false;
    std::int32_t PlaySpeed = 120;
    bool MultipleCopies = false;
    bool ConfirmExit = true;
    bool KORAShortcuts = false;
    bool AudibleCatch = false;
    bool UniqueColor = false;
    std::int32_t WindowSize = 2;
    // Automatic saving of training windows when they close.
    bool AutoSave = false;
    std::string AutoPath;       // empty: the user data folder + "{title}_{date}_{time}.vtg"
    bool AutoIncrement = false;  // automatic saves never overwrite: "{n}" is added
    std::int32_t AutoClose = 0;  // kept only with AutoSave
    bool AutoConnect = false;
    std::int32_t ConnectType = 0;
    std::string SyncPath;        // empty: the user data folder
    bool InverseColor = false;   // the inverted-colour mark of line samples
    std::array<bool, kRegisterTypes> Register{true, true, true, true, true, true, true, true};
    std::string LastDir;         // empty: the user data folder

    bool operator==(const TProgramSettings&) const = default;
};

struct TStatistics {
    double RunningTime = 0;  // days, earlier runs
    std::int32_t TimesStarted = 0;
    double RowingTime = 0;   // days
    std::int32_t RowingSessions = 0;
    std::int32_t FilesOpened = 0;
    std::int32_t FilesSaved = 0;
};

// Section "Recent": the value of every entry in file order (keys "1", "2", ... as written),
// leaving out what the program cannot open (an export listed by an older version).
// The settings file is text: a name whose bytes are not UTF-8 is stored as a "file://"
// address with those bytes percent-encoded, and comes back as the same bytes.
QStringList ReadRecentFiles(const IniFile& ini);
// The section is rewritten whole, so a shorter list leaves no old keys behind.
void WriteRecentFiles(IniFile& ini, const QStringList& files);

// The font starts from the system's message font; the font and colour keys are read only
// without the default appearance.
void ReadProgramSettings(const IniFile& ini, TProgramSettings& settings);
// Every option in its fixed order, the font and colour keys always.
void WriteProgramSettings(IniFile& ini, const TProgramSettings& settings);
void ReadStatistics(const IniFile& ini, TStatistics& statistics);
// runningTime: the total to store (earlier runs plus this one).
void WriteStatistics(IniFile& ini, const TStatistics& statistics, double runningTime);
// Section "Position"; -1 each (maximised) by default.
FormPlacement ReadMainPosition(const IniFile& ini);

// Builds the four parameter catalogues, then takes the stroke chart's data range and the
// axis settings of the stroke, interval and training catalogues from the settings.
void LoadParameterCatalogues(const IniFile& ini);
// The axis settings of those three catalogues into their sections.
void WriteParameterAxes(IniFile& ini);

// Moves the files of each pattern from the program folder to the user data folder, in
// this order: "*.vrl", <program>.VTG, default.VTG, default.vtr, <program>.ini. Runs at
// the first showing of the main window; failures leave the files where they are.
void MigrateSettingsFiles();
// Moves files matching pattern (a name or a mask) while the settings-file lookup finds
// one in the program folder and none in the user data folder: a file of the pattern that
// is already in the user data folder stays and ends the moves. A file whose folder does
// not let it be deleted (a read-only installation) is neither copied nor touched.
void MoveSettingsFile(std::string_view pattern);

// "?" for days <= 0; "hh:nn:ss" below one day; otherwise "<d> days, hh:nn:ss".
std::string FormatDuration(double days);

// The main window's own font before the appearance settings take over: Tahoma at the
// system font's size when families (the installed font families) hold it, else the
// system's message font.
QFont FormFont(const QStringList& families);

// Key "MultipleCopies" of section "Options" in the settings file at its read location.
bool ReadMultipleCopies();

// The stored dialog colour ("Dialog" of section "Options" at the read location, default
// button face): what the last run saved, used by windows created on their own.
TColor GetDialogColor();

}  // namespace pelm
