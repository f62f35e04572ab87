#pragma once
// The options and usage statistics the main window keeps for the whole run, read from
// the settings file at start and written back at the end. Every value falls back to its
// default when the file lacks it or holds something unreadable, so a damaged settings
// file never stops the program.
#include <QStringList>
#include <cstdint>
#include <string>

#include "core/qdSettings.h"
#include "core/untTypes.h"

namespace pelm {

class IniFile;

struct TProgramSettings {
    bool DefaultAppearance = true;
    TColor TextColor = static_cast<TColor>(0xFF000008u);    // window text
    TColor DialogColor = static_cast<TColor>(0xFF00000Fu);  // button face
    TColor WindowColor = static_cast<TColor>(0xFF000005u);  // window
    bool TouchScreen = false;
    std::int32_t PlaySpeed = 120;
    bool MultipleCopies = false;
    bool ConfirmExit = true;
    bool KORAShortcuts = false;
    bool UniqueColor = false;
    std::int32_t WindowSize = 2;
    // Automatic saving of training windows when they close.
    bool AutoSave = false;
    std::string AutoPath;       // empty: the user data folder + "{title}_{date}_{time}.vtg"
    bool AutoIncrement = false;  // automatic saves never overwrite: "{n}" is added
    bool InverseColor = false;   // the inverted-colour mark of line samples
    std::string LastDir;         // empty: the user data folder
};

struct TStatistics {
    double RunningTime = 0;  // days, earlier runs
    std::int32_t TimesStarted = 0;
    double RowingTime = 0;   // days
    std::int32_t RowingSessions = 0;
    std::int32_t FilesOpened = 0;
    std::int32_t FilesSaved = 0;
};

// Section "Recent": the value of every entry in file order (keys "1", "2", ... as written).
QStringList ReadRecentFiles(const IniFile& ini);
// The section is rewritten whole, so a shorter list leaves no old keys behind.
void WriteRecentFiles(IniFile& ini, const QStringList& files);

void ReadProgramSettings(const IniFile& ini, TProgramSettings& settings);
void WriteProgramSettings(IniFile& ini, const TProgramSettings& settings);
void ReadStatistics(const IniFile& ini, TStatistics& statistics);
// runningTime: the total to store (earlier runs plus this one).
void WriteStatistics(IniFile& ini, const TStatistics& statistics, double runningTime);
// Section "Position"; -1 each (maximised) by default.
FormPlacement ReadMainPosition(const IniFile& ini);

// "?" for days <= 0; "hh:nn:ss" below one day; otherwise "<d> days, hh:nn:ss".
std::string FormatDuration(double days);

// Key "MultipleCopies" of section "Options" in the settings file at its read location.
bool ReadMultipleCopies();

// The stored dialog colour ("Dialog" of section "Options" at the read location, default
// button face): what the last run saved, used by windows created on their own.
TColor GetDialogColor();

}  // namespace pelm
