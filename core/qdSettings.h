#pragma once
// Where the settings file lives, the per-user data folder, the window placement stored in
// the settings file, and the environment tests (virtual machines, running processes).
//
// Every folder handed out here ends with a path delimiter. The settings file is one per
// program: the program file's name with ".ini", kept in <documents>/<company>/<product>/.
// An older one in the program's folder is still read while the user has none, but the
// program's folder is never written to.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

class IniFile;

// ---- Settings file and folders -------------------------------------------------------

// The program file's full path with its extension changed to ".ini": where older
// versions kept settings beside the program. Nothing writes there; the program's settings
// go to GetIniFileName(1).
std::string GetExeIniName();
// The program file's name without folder, extension changed to ".ini" ("pelm.ini").
std::string GetSettingsFileName();

// The user's documents folder: XDG_DOCUMENTS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs
// (default $XDG_CONFIG_HOME = $HOME/.config; "$HOME" in the value is expanded), else
// $HOME/Documents. Empty when $HOME is unset or not absolute.
std::string GetDocumentsFolder();

// The folder of the running program (GetAppFileName, which tests can set), with a
// trailing delimiter; empty when the program's file name is unknown.
std::string GetProgramFolder();

enum class AppFolderVariant {
    Program,         // without both clean names: Base itself
    ShellExtension,  // without both clean names: empty (a shell extension creates nothing)
};
// Empty for an empty base; else base + delimiter, followed by the clean company name and
// the clean product name, each with a delimiter, when both are non-empty. With create
// set, the folders are created; whether that worked is left to the caller's file tests.
std::string GetAppFolder(bool create, std::string_view base,
                         AppFolderVariant variant = AppFolderVariant::Program);

// GetAppFolder(true, GetDocumentsFolder()) when the documents folder is known, else the
// program's folder.
std::string GetUserDataFolder();

// Full path for the file `name`. Mode 1 finds a place to write: in the user data folder
// only, never the program's folder (creating the user data folder, and an empty file
// there when none existed); empty when it cannot be written. Any other mode finds an
// existing file to read, the user data folder first, then the program folder, and
// creates nothing. Names are matched without regard to
// letter case, and the result takes the spelling the file system holds, so a file
// written on a system that ignores case is still found. In mode 0 the name may be a mask
// ("*" any run, "?" one character): the first matching file by name. Empty when no
// folder qualifies.
std::string LocateSettingsFile(int mode, std::string_view name);
// LocateSettingsFile(mode, GetSettingsFileName()).
std::string GetIniFileName(int mode);

// Copies readName over writeName, true when the copy is on disk whole (written, flushed,
// renamed into place and of the source's size). Nothing happens when both name the same
// file.
bool CopySettingsFile(const std::string& readName, const std::string& writeName);
// CopySettingsFile, then deletes readName once the copy is whole. True when the file moved.
bool MoveSettingsFile(const std::string& readName, const std::string& writeName);

// The start-up step, run once by the program before any window exists: taking over a
// settings file left in the program folder by an older version, when the user has none
// yet, by copying it to the user data folder; the old file is left as it is. (The number
// and date formats come from the user interface's locale; the virtual machine test runs
// when it is first asked for.)
// Shell extensions must not call this: it creates folders and copies files.
void RunStartupSteps();

// Points the new-training template look-up at the user data folder and this program's
// file name. Called once at program start.
void InstallTrainingTemplateProvider();

// ---- Window placement -----------------------------------------------------------------

// Stored placement of a window: all four -1 maximised, all four 0 minimised, otherwise
// left, top, width and height in pixels.
struct FormPlacement {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    bool isMaximized() const { return Left == -1 && Top == -1 && Width == -1 && Height == -1; }
    bool isMinimized() const { return Left == 0 && Top == 0 && Width == 0 && Height == 0; }
    bool operator==(const FormPlacement&) const = default;
};

// The state of a window as the user interface reports it.
struct WindowGeometry {
    bool Minimized = false;
    bool Maximized = false;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// What the user interface does with a stored placement.
enum class PlacementAction { Maximize, Minimize, SetBounds };
PlacementAction GetPlacementAction(const FormPlacement& placement);
// Minimised: four 0; maximised: four -1 (whatever the restored bounds); else the bounds.
FormPlacement PlacementOfWindow(const WindowGeometry& window);

// The key names of a window's placement in its own section.
struct FormPlacementKeys {
    std::string_view Left = "Left";
    std::string_view Top = "Top";
    std::string_view Width = "Width";
    std::string_view Height = "Height";
};
// Reads the four keys; a missing or unreadable key keeps the default's value.
FormPlacement GetFormPlacement(const IniFile& ini, std::string_view section,
                               const FormPlacement& defaults, const FormPlacementKeys& keys = {});
// Writes the four keys (in memory; the caller saves the file).
bool SetFormPlacement(IniFile& ini, std::string_view section, const FormPlacement& placement,
                      const FormPlacementKeys& keys = {});

// The name a training file goes by in a desktop file: its list entry and the section the
// training window keeps its layout in. The bare name when the training lies in the
// desktop file's folder (folders compared ignoring ASCII letter case), else the name as
// given; escaped (DesktopEscapedName) when a desktop file cannot hold it as it is.
std::string DesktopSectionName(const std::string& desktopFile, const std::string& trainingFile);
// The bare or full name, never escaped.
std::string DesktopListedName(const std::string& desktopFile, const std::string& trainingFile);

// Whether a desktop file gives text back exactly as written, as a value or a section
// name: UTF-8 (the file is UTF-8 text, and one byte that is not makes the whole file
// read as Windows-1252), no line break, no blank or tab at either end (trimmed) and not
// enclosed in a pair of quotes (removed).
bool DesktopHoldsName(std::string_view name);
// A file name's bytes for a desktop file, escaped as in URLs: "%" with two hexadecimal
// digits for each byte other than printable ASCII, and for "%", blanks and quotes.
std::string DesktopEscapedName(std::string_view name);
// The bytes back; a "%" without two hexadecimal digits after it, or standing for a zero
// byte, stays as it is.
std::string DesktopUnescapedName(std::string_view text);

// ---- Environment ----------------------------------------------------------------------

bool IsWinNT();              // always true: there is no 9x branch here
bool IsVisualStyleActive();  // always true: the widget styles are always themed

// The tests in their fixed order: "Parallels", "Wine", "VirtualPC", "VMWare",
// "VirtualBox"; the first hit names the machine. True when a name was found.
bool GetVirtualMachineName(std::string& name);
bool IsParallels();   // firmware vendor or product names Parallels
bool IsWine();        // false: this build runs natively
bool IsVirtualPC();   // false: its probe runs an invalid instruction, which is not built
bool IsVMWare();      // firmware vendor or product names VMware
bool IsVirtualBox();  // firmware product names VirtualBox, or its guest service runs

// Probed once, at the first of these calls.
bool VirtualMachineDetected();
std::string VirtualMachineName();

// Appends one entry per running process: the full path of its program, or its short
// name when the path cannot be read. Processes that vanish or cannot be read are skipped.
void ListProcesses(std::vector<std::string>& list);
// True when a listed process equals name without regard to case: the whole entry when
// fullPath is set, else its file-name part.
bool IsProcessRunning(std::string_view name, bool fullPath);

// Where the firmware ids (normally /sys/class/dmi/id) and the process list (normally
// /proc) are read; tests point them at prepared folders. Empty restores the defaults.
void SetSystemInfoFolders(std::string dmiFolder, std::string procFolder);

}  // namespace pelm
