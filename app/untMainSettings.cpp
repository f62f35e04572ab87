/*
 * Reads and writes the program's options, usage statistics, recent-file list, window position and
 * chart axis settings in an IniFile, and moves old settings files from the program folder to the
 * user data folder. Every read takes the struct's current value as its default, so callers fill a
 * struct with defaults first and the file only overrides what it holds. Ranged integers fall back
 * to that current value when out of range. The Read and Write pairs use the same sections and
 * keys, so a written file reads back to equal settings.
 */
#include "app/untMainSettings.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "core/qdUtils.h"
#include "core/untCharts.h"
#include "core/untFiles.h"
#include "platform/asciicase.h"
#include "platform/cp1252.h"
#include "platform/inifile.h"
#include "ui/file_urls.h"
#include "ui/filenames.h"

namespace pelm {

namespace {
constexpr const char* kOptions = "Options";
constexpr const char* kStatistics = "Statistics";
constexpr const char* kRecent = "Recent";
constexpr std::string_view kFileAddress = "file://";

// The settings file at its read location; false when there is none or it cannot be read.
bool LoadStoredSettings(IniFile& ini) {
    // An empty name means there is no file to read, and load is not attempted.
    const std::string name = GetIniFileName(0);
    return !name.empty() && ini.load(name);
}
}  // namespace

namespace {

// A stored integer outside [low, high] is damage: the option keeps its current value.
std::int32_t ReadRanged(const IniFile& ini, const char* key, std::int32_t current, int low, int high) {
    // Example: CalendarWeeks stored as 30 with range 4 to 26 keeps the current 6; a missing key
    // returns current unchanged.
    const std::int32_t value = ini.readInteger(kOptions, key, current);
    return value >= low && value <= high ? value : current;
}

std::uint8_t ReadLegend(const IniFile& ini, const char* prefix, std::uint8_t current) {
    // The mask is rebuilt from zero, so only the kLegendItems bits read from the file are set.
    std::uint8_t result = 0;
    for (int i = 0; i < kLegendItems; ++i) {
        const std::string key = prefix + std::to_string(i);
        // Each bit has its own key, such as "TrainingsLegend_2", defaulting to that bit of
        // current; with TrainingsLegend = 4 only key 2 defaults to true.
        if (ini.readBool(kOptions, key, (current >> i) & 1u)) result |= static_cast<std::uint8_t>(1u << i);
    }
    return result;
}

void WriteLegend(IniFile& ini, const char* prefix, std::uint8_t legend) {
    // Writes one bool key per bit, mirroring ReadLegend's key names.
    for (int i = 0; i < kLegendItems; ++i) ini.writeBool(kOptions, prefix + std::to_string(i), (legend >> i) & 1u);
}

// The user data folder is looked up only when a key lacks a value: it creates folders.
void ReadPath(const IniFile& ini, const char* key, std::string& path, const char* fileName) {
    // A key present in the file is taken as stored, so the user data folder is never looked up for
    // it.
    if (ini.valueExists(kOptions, key)) {
        path = ini.readString(kOptions, key, path);
    } else if (path.empty()) {
        // With an empty fileName the path becomes the folder itself.
        path = GetUserDataFolder() + fileName;
    }
}

// Index i names the key of Register[i]; ReadProgramSettings and WriteProgramSettings both rely on
// this order.
constexpr const char* kRegisterKeys[kRegisterTypes] = {"RegisterQlo", "RegisterVed", "RegisterVes", "RegisterVtg",
                                                       "RegisterVtr", "RegisterMks", "RegisterMkr", "RegisterMki"};

void ReadAppearance(const IniFile& ini, TProgramSettings& s) {
    s.DefaultAppearance = ini.readBool(kOptions, "Default", s.DefaultAppearance);
    // The font is reset before the early return, so the default appearance always uses the system
    // font while the colours keep their current values.
    s.Font = SystemFontSpec();
    if (s.DefaultAppearance) return;
    ReadFontKeys(ini, kOptions, s.Font);
    s.TextColor = ini.readInteger(kOptions, "Text", s.TextColor);
    s.DialogColor = ini.readInteger(kOptions, "Dialog", s.DialogColor);
    s.WindowColor = ini.readInteger(kOptions, "Window", s.WindowColor);
}

}  // namespace

QStringList ReadRecentFiles(const IniFile& ini) {
    QStringList files;
    for (const std::string& line : ini.readSectionValues(kRecent)) {
        const std::size_t equals = line.find('=');
        // Lines without '=' are skipped; the key before '=' is ignored and the list keeps the
        // section's order.
        if (equals == std::string::npos) continue;
        std::string name = line.substr(equals + 1);
        if (name.starts_with(kFileAddress)) {
            name = PathOfFileUrl(QUrl::fromEncoded(QByteArray::fromStdString(name))).value_or(std::string());
        }
        if (IsOpenableFileName(name)) files << FileNameToQString(name);
    }
    return files;
}

void WriteRecentFiles(IniFile& ini, const QStringList& files) {
    // Erasing first drops keys from a longer earlier list.
    ini.eraseSection(kRecent);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QByteArray bytes = EncodeFileName(files[i]);
        // Names never start with the address's scheme: they are absolute paths.
        const std::string value = IsValidUtf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
                                      ? bytes.toStdString()
                                      : FileUrlOf(bytes.toStdString()).toEncoded().toStdString();
        // Keys are 1-based, so the first file is stored under "1".
        ini.writeString(kRecent, std::to_string(i + 1), value);
    }
}

void ReadProgramSettings(const IniFile& ini, TProgramSettings& s) {
    // Appearance comes first because it resets the font before anything else is read.
    ReadAppearance(ini, s);
    s.TrainingsLegend = ReadLegend(ini, "TrainingsLegend_", s.TrainingsLegend);
    s.CalendarLegend = ReadLegend(ini, "CalendarLegend_", s.CalendarLegend);
    s.CalendarWeeks = ReadRanged(ini, "CalendarWeeks", s.CalendarWeeks, kCalendarWeeksMin, kCalendarWeeksMax);
    ReadPath(ini, "CalendarPath", s.CalendarPath, "");
    s.AutoSave = ini.readBool(kOptions, "AutoSave", s.AutoSave);
    ReadPath(ini, "AutoPath", s.AutoPath, "{title}_{date}_{time}.vtg");
    s.AutoIncrement = ini.readBool(kOptions, "AutoIncrement", s.AutoIncrement);
    // AutoSave is read just above, so AutoClose is ranged only when automatic saving is on and
    // forced to 0 otherwise.
    s.AutoClose = s.AutoSave ? ReadRanged(ini, "AutoClose", s.AutoClose, 0, kAutoCloseMax) : 0;
    s.TouchScreen = ini.readBool(kOptions, "TouchScreen", s.TouchScreen);
    s.AutoConnect = ini.readBool(kOptions, "AutoConnect", s.AutoConnect);
    s.ConnectType = ReadRanged(ini, "ConnectType", s.ConnectType, 0, kConnectTypeMax);
    ReadPath(ini, "SyncPath", s.SyncPath, "");
    // The play timers divide by it.
    s.PlaySpeed = ReadRanged(ini, "PlaySpeed", s.PlaySpeed, kPlaySpeedMin, kPlaySpeedMax);
    s.MultipleCopies = ini.readBool(kOptions, "MultipleCopies", s.MultipleCopies);
    s.ConfirmExit = ini.readBool(kOptions, "ConfirmExit", s.ConfirmExit);
    s.KORAShortcuts = ini.readBool(kOptions, "KORAShortcuts", s.KORAShortcuts);
    s.AudibleCatch = ini.readBool(kOptions, "AudibleCatch", s.AudibleCatch);
    s.InverseColor = ini.readBool(kOptions, "InverseColor", s.InverseColor);
    s.UniqueColor = ini.readBool(kOptions, "UniqueColor", s.UniqueColor);
    s.WindowSize = ReadRanged(ini, "WindowSize", s.WindowSize, 0, kWindowSizeMax);
    for (int i = 0; i < kRegisterTypes; ++i) {
        const auto k = static_cast<std::size_t>(i);
        s.Register[k] = ini.readBool(kOptions, kRegisterKeys[i], s.Register[k]);
    }
    ReadPath(ini, "LastDir", s.LastDir, "");
}

void WriteProgramSettings(IniFile& ini, const TProgramSettings& s) {
    // The font and colour keys are written even with the default appearance, so the user's choices
    // survive switching back.
    ini.writeBool(kOptions, "Default", s.DefaultAppearance);
    WriteFontKeys(ini, kOptions, s.Font);
    ini.writeInteger(kOptions, "Text", s.TextColor);
    ini.writeInteger(kOptions, "Dialog", s.DialogColor);
    ini.writeInteger(kOptions, "Window", s.WindowColor);
    WriteLegend(ini, "TrainingsLegend_", s.TrainingsLegend);
    WriteLegend(ini, "CalendarLegend_", s.CalendarLegend);
    ini.writeInteger(kOptions, "CalendarWeeks", s.CalendarWeeks);
    ini.writeString(kOptions, "CalendarPath", s.CalendarPath);
    ini.writeBool(kOptions, "AutoSave", s.AutoSave);
    ini.writeString(kOptions, "AutoPath", s.AutoPath);
    ini.writeBool(kOptions, "AutoIncrement", s.AutoIncrement);
    ini.writeInteger(kOptions, "AutoClose", s.AutoClose);
    ini.writeBool(kOptions, "TouchScreen", s.TouchScreen);
    ini.writeBool(kOptions, "AutoConnect", s.AutoConnect);
    ini.writeInteger(kOptions, "ConnectType", s.ConnectType);
    ini.writeString(kOptions, "SyncPath", s.SyncPath);
    ini.writeInteger(kOptions, "PlaySpeed", s.PlaySpeed);
    ini.writeBool(kOptions, "MultipleCopies", s.MultipleCopies);
    ini.writeBool(kOptions, "ConfirmExit", s.ConfirmExit);
    ini.writeBool(kOptions, "KORAShortcuts", s.KORAShortcuts);
    ini.writeBool(kOptions, "AudibleCatch", s.AudibleCatch);
    ini.writeBool(kOptions, "InverseColor", s.InverseColor);
    ini.writeBool(kOptions, "UniqueColor", s.UniqueColor);
    ini.writeInteger(kOptions, "WindowSize", s.WindowSize);
    for (int i = 0; i < kRegisterTypes; ++i) {
        ini.writeBool(kOptions, kRegisterKeys[i], s.Register[static_cast<std::size_t>(i)]);
    }
    ini.writeString(kOptions, "LastDir", s.LastDir);
}

void ReadStatistics(const IniFile& ini, TStatistics& s) {
    // Statistics take no range check: any number the file holds is kept.
    s.RunningTime = ini.readFloat(kStatistics, "RunningTime", s.RunningTime);
    s.TimesStarted = ini.readInteger(kStatistics, "TimesStarted", s.TimesStarted);
    s.RowingTime = ini.readFloat(kStatistics, "RowingTime", s.RowingTime);
    s.RowingSessions = ini.readInteger(kStatistics, "RowingSessions", s.RowingSessions);
    s.FilesOpened = ini.readInteger(kStatistics, "FilesOpened", s.FilesOpened);
    s.FilesSaved = ini.readInteger(kStatistics, "FilesSaved", s.FilesSaved);
}

void WriteStatistics(IniFile& ini, const TStatistics& s, double runningTime) {
    // The running time stored is the caller's total, not s.RunningTime, which holds earlier runs
    // only.
    ini.writeFloat(kStatistics, "RunningTime", runningTime);
    ini.writeInteger(kStatistics, "TimesStarted", s.TimesStarted);
    ini.writeFloat(kStatistics, "RowingTime", s.RowingTime);
    ini.writeInteger(kStatistics, "RowingSessions", s.RowingSessions);
    ini.writeInteger(kStatistics, "FilesOpened", s.FilesOpened);
    ini.writeInteger(kStatistics, "FilesSaved", s.FilesSaved);
}

FormPlacement ReadMainPosition(const IniFile& ini) {
    // All four fields default to -1 when the section is missing.
    return GetFormPlacement(ini, "Position", FormPlacement{-1, -1, -1, -1});
}

void LoadParameterCatalogues(const IniFile& ini) {
    // DataRange is set before the catalogues are built, which can raise it to the stroke
    // catalogue's minimum.
    DataRange = ini.readInteger("Row", "DataRange", DataRange);
    BuildAllParameters();  // the stroke catalogue lifts a data range below its minimum
    // Axis settings are applied after BuildAllParameters, since they go onto the built catalogues.
    ReadAxisSettings(ini, "StrokeData", StrokeParameters);
    ReadAxisSettings(ini, "Intervals", IntervalParameters);
    ReadAxisSettings(ini, "Summary", TrainingParameters);
}

void WriteParameterAxes(IniFile& ini) {
    WriteAxisSettings(ini, "StrokeData", StrokeParameters);
    WriteAxisSettings(ini, "Intervals", IntervalParameters);
    WriteAxisSettings(ini, "Summary", TrainingParameters);
}

std::string FormatDuration(double days) {
    // Beyond a million days the value is damage, not a duration.
    if (!(days > 0) || !(days < 1e6)) return "?";
    // Rounds to milliseconds, then truncates to whole seconds: 1.5 days gives 129600000 ms, 129600
    // s, so wholeDays 1 and rest 43200.
    const long long totalSeconds = std::llround(days * 86400000.0) / 1000;
    const long long wholeDays = totalSeconds / 86400;
    const long long rest = totalSeconds % 86400;
    char clock[16];
    // With rest 43200 this gives "12:00:00", so 1.5 days prints "1 days, 12:00:00"; hours stay
    // below 24, so the buffer is never filled.
    std::snprintf(clock, sizeof clock, "%02lld:%02lld:%02lld", rest / 3600, rest / 60 % 60, rest % 60);
    if (wholeDays > 0) return std::to_string(wholeDays) + " days, " + clock;
    return clock;
}

TColor GetDialogColor() {
    // The same button-face value as the DialogColor default, used when there is no settings file
    // or no key.
    constexpr TColor kBtnFace = static_cast<TColor>(0xFF00000Fu);
    // A fresh IniFile is loaded on each call, so the result follows the file on disk, not the
    // running settings.
    IniFile ini;
    if (!LoadStoredSettings(ini)) return kBtnFace;
    return ini.readInteger(kOptions, "Dialog", kBtnFace);
}

bool ReadMultipleCopies() {
    IniFile ini;
    // Without a readable file, multiple copies are off.
    if (!LoadStoredSettings(ini)) return false;
    return ini.readBool(kOptions, "MultipleCopies", false);
}

QFont FormFont(const QStringList& families) {
    QFont font = SystemMessageFont();
    const QString tahoma = QStringLiteral("Tahoma");
    // The match ignores case, and only the family is replaced, so the message font's size is kept.
    if (families.contains(tahoma, Qt::CaseInsensitive)) font.setFamilies({tahoma});
    return font;
}

// ---- Moving old files to the user data folder ----------------------------------------

namespace {

// A file can be moved away only when its folder lets it be deleted; copying one out of a
// read-only installation would leave two copies and move nothing.
bool CanRemoveFrom(const std::string& fileName) {
    // A bare name has an empty parent, which gives false rather than checking the working folder.
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    // Write permission on the folder is what deleting a file inside it needs.
    return !folder.empty() && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

void MoveSettingsFile(std::string_view pattern) {
    const std::string userFolder = GetUserDataFolder();
    // Without a user data folder there is nowhere to move to.
    if (userFolder.empty()) return;
    // Each successful move takes the source away, so the next lookup finds the next file of the
    // pattern; the loop ends when none is left or a move is refused.
    for (;;) {
        const std::string source = LocateSettingsFile(0, pattern);
        if (source.empty()) return;
        // The folder is joined to the name by plain concatenation, as in ReadPath.
        const std::string target = userFolder + std::filesystem::path(source).filename().string();
        // A source that already is the target, compared by ASCII case-insensitive text, or one
        // that cannot be removed ends the loop, so it cannot spin on the same file.
        if (SameTextAscii(source, target) || !CanRemoveFrom(source)) return;
        // The source goes only once its copy is whole on disk; an existing target is
        // replaced only by a complete copy.
        if (!MoveSettingsFile(source, target)) {
            DebugLog("Not moved to the user data folder: " + source);
            return;
        }
    }
}

void MigrateSettingsFiles() {
    // Only the name is kept; an empty name skips both program-named patterns.
    const std::filesystem::path program = std::filesystem::path(GetAppFileName()).filename();
    const auto withExtension = [&program](const char* extension) {
        // The extension is replaced on a copy, so a program named "pelm" gives "pelm.VTG" and
        // "pelm.ini".
        return std::filesystem::path(program).replace_extension(extension).string();
    };
    MoveSettingsFile("*.vrl");
    if (!program.empty()) MoveSettingsFile(withExtension(".VTG"));
    MoveSettingsFile("default.VTG");
    MoveSettingsFile("default.vtr");
    // The program's ini file is moved last, after the data files.
    if (!program.empty()) MoveSettingsFile(withExtension(".ini"));
}

}  // namespace pelm
