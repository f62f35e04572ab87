#include "app/untMainSettings.h"

#include <cmath>
#include <cstdio>

#include "platform/inifile.h"

namespace pelm {

namespace {
constexpr const char* kOptions = "Options";
constexpr const char* kStatistics = "Statistics";
constexpr const char* kRecent = "Recent";

// The settings file at its read location; false when there is none or it cannot be read.
bool LoadStoredSettings(IniFile& ini) {
    const std::string name = GetIniFileName(0);
    return !name.empty() && ini.load(name);
}
}  // namespace

QStringList ReadRecentFiles(const IniFile& ini) {
    QStringList files;
    for (const std::string& line : ini.readSectionValues(kRecent)) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) files << QString::fromStdString(line.substr(equals + 1));
    }
    return files;
}

void WriteRecentFiles(IniFile& ini, const QStringList& files) {
    ini.eraseSection(kRecent);
    for (qsizetype i = 0; i < files.size(); ++i) {
        ini.writeString(kRecent, std::to_string(i + 1), files[i].toStdString());
    }
}

void ReadProgramSettings(const IniFile& ini, TProgramSettings& s) {
    s.DefaultAppearance = ini.readBool(kOptions, "Default", s.DefaultAppearance);
    if (!s.DefaultAppearance) {
        s.TextColor = ini.readInteger(kOptions, "Text", s.TextColor);
        s.DialogColor = ini.readInteger(kOptions, "Dialog", s.DialogColor);
        s.WindowColor = ini.readInteger(kOptions, "Window", s.WindowColor);
    }
    s.TouchScreen = ini.readBool(kOptions, "TouchScreen", s.TouchScreen);
    s.PlaySpeed = ini.readInteger(kOptions, "PlaySpeed", s.PlaySpeed);
    if (s.PlaySpeed < 1) s.PlaySpeed = 120;  // the play timers divide by it
    s.MultipleCopies = ini.readBool(kOptions, "MultipleCopies", s.MultipleCopies);
    s.ConfirmExit = ini.readBool(kOptions, "ConfirmExit", s.ConfirmExit);
    s.KORAShortcuts = ini.readBool(kOptions, "KORAShortcuts", s.KORAShortcuts);
    s.UniqueColor = ini.readBool(kOptions, "UniqueColor", s.UniqueColor);
    s.WindowSize = ini.readInteger(kOptions, "WindowSize", s.WindowSize);
    s.AutoSave = ini.readBool(kOptions, "AutoSave", s.AutoSave);
    // The user data folder is looked up only when a key lacks a value: it creates folders.
    if (ini.valueExists(kOptions, "AutoPath")) {
        s.AutoPath = ini.readString(kOptions, "AutoPath", s.AutoPath);
    } else if (s.AutoPath.empty()) {
        s.AutoPath = GetUserDataFolder() + "{title}_{date}_{time}.vtg";
    }
    s.AutoIncrement = ini.readBool(kOptions, "AutoIncrement", s.AutoIncrement);
    s.InverseColor = ini.readBool(kOptions, "InverseColor", s.InverseColor);
    if (ini.valueExists(kOptions, "LastDir")) {
        s.LastDir = ini.readString(kOptions, "LastDir", s.LastDir);
    } else if (s.LastDir.empty()) {
        s.LastDir = GetUserDataFolder();
    }
}

void WriteProgramSettings(IniFile& ini, const TProgramSettings& s) {
    ini.writeBool(kOptions, "Default", s.DefaultAppearance);
    ini.writeInteger(kOptions, "Text", s.TextColor);
    ini.writeInteger(kOptions, "Dialog", s.DialogColor);
    ini.writeInteger(kOptions, "Window", s.WindowColor);
    ini.writeBool(kOptions, "TouchScreen", s.TouchScreen);
    ini.writeInteger(kOptions, "PlaySpeed", s.PlaySpeed);
    ini.writeBool(kOptions, "MultipleCopies", s.MultipleCopies);
    ini.writeBool(kOptions, "ConfirmExit", s.ConfirmExit);
    ini.writeBool(kOptions, "KORAShortcuts", s.KORAShortcuts);
    ini.writeBool(kOptions, "UniqueColor", s.UniqueColor);
    ini.writeInteger(kOptions, "WindowSize", s.WindowSize);
    ini.writeBool(kOptions, "AutoSave", s.AutoSave);
    ini.writeString(kOptions, "AutoPath", s.AutoPath);
    ini.writeBool(kOptions, "AutoIncrement", s.AutoIncrement);
    ini.writeBool(kOptions, "InverseColor", s.InverseColor);
    ini.writeString(kOptions, "LastDir", s.LastDir);
}

void ReadStatistics(const IniFile& ini, TStatistics& s) {
    s.RunningTime = ini.readFloat(kStatistics, "RunningTime", s.RunningTime);
    s.TimesStarted = ini.readInteger(kStatistics, "TimesStarted", s.TimesStarted);
    s.RowingTime = ini.readFloat(kStatistics, "RowingTime", s.RowingTime);
    s.RowingSessions = ini.readInteger(kStatistics, "RowingSessions", s.RowingSessions);
    s.FilesOpened = ini.readInteger(kStatistics, "FilesOpened", s.FilesOpened);
    s.FilesSaved = ini.readInteger(kStatistics, "FilesSaved", s.FilesSaved);
}

void WriteStatistics(IniFile& ini, const TStatistics& s, double runningTime) {
    ini.writeFloat(kStatistics, "RunningTime", runningTime);
    ini.writeInteger(kStatistics, "TimesStarted", s.TimesStarted);
    ini.writeFloat(kStatistics, "RowingTime", s.RowingTime);
    ini.writeInteger(kStatistics, "RowingSessions", s.RowingSessions);
    ini.writeInteger(kStatistics, "FilesOpened", s.FilesOpened);
    ini.writeInteger(kStatistics, "FilesSaved", s.FilesSaved);
}

FormPlacement ReadMainPosition(const IniFile& ini) {
    return GetFormPlacement(ini, "Position", FormPlacement{-1, -1, -1, -1});
}

std::string FormatDuration(double days) {
    // Beyond a million days the value is damage, not a duration.
    if (!(days > 0) || !(days < 1e6)) return "?";
    const long long totalSeconds = std::llround(days * 86400000.0) / 1000;
    const long long wholeDays = totalSeconds / 86400;
    const long long rest = totalSeconds % 86400;
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", rest / 3600, rest / 60 % 60, rest % 60);
    if (wholeDays > 0) return std::to_string(wholeDays) + " days, " + clock;
    return clock;
}

TColor GetDialogColor() {
    constexpr TColor kBtnFace = static_cast<TColor>(0xFF00000Fu);
    IniFile ini;
    if (!LoadStoredSettings(ini)) return kBtnFace;
    return ini.readInteger(kOptions, "Dialog", kBtnFace);
}

bool ReadMultipleCopies() {
    IniFile ini;
    if (!LoadStoredSettings(ini)) return false;
    return ini.readBool(kOptions, "MultipleCopies", false);
}

}  // namespace pelm
