#include "core/qdSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

#include "core/qdUtils.h"
#include "core/qdVersion.h"
#include "core/untTypes.h"
#include "platform/asciicase.h"
#include "platform/binfile.h"
#include "platform/cp1252.h"
#include "platform/inifile.h"
#include "platform/percent.h"

namespace pelm {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultDmiFolder = "/sys/class/dmi/id";
constexpr std::string_view kDefaultProcFolder = "/proc";

std::mutex g_systemFoldersMutex;
std::string g_dmiFolder(kDefaultDmiFolder);
std::string g_procFolder(kDefaultProcFolder);

struct MachineGuess {
    bool detected = false;
    std::string name;
};

// Nothing at start needs the answer, and the probe lists the running processes: it runs
// at the first question, once.
const MachineGuess& DetectedMachine() {
    static const MachineGuess guess = [] {
        MachineGuess result;
        result.detected = GetVirtualMachineName(result.name);
        return result;
    }();
    return guess;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
    if (word.empty()) return true;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i)
        if (SameTextAscii(text.substr(i, word.size()), word)) return true;
    return false;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

std::string Getenv(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

bool IsAbsolute(const std::string& path) { return !path.empty() && fs::path(path).is_absolute(); }

// Up to limit bytes from the start of a file; false when it cannot be opened (a pipe or
// a device is refused rather than waited on).
bool ReadFileStart(const fs::path& path, std::size_t limit, std::string& text) {
    FileError error;
    std::FILE* file = OpenFileForReading(path.string(), error);
    if (file == nullptr) return false;
    text.assign(limit, '\0');
    text.resize(std::fread(text.data(), 1, limit, file));
    std::fclose(file);
    return true;
}

// The first bytes of a small text file, trimmed; empty when it cannot be read.
std::string ReadSmallTextFile(const fs::path& path) {
    std::string text;
    if (!ReadFileStart(path, 4096, text)) return {};
    return std::string(TrimView(text));
}

// The value of XDG_DOCUMENTS_DIR in a user-dirs.dirs file: a shell assignment of a
// double-quoted path that is absolute or starts with $HOME.
std::string ReadXdgDocumentsDir(const fs::path& file, const std::string& home) {
    std::string text;
    if (!ReadFileStart(file, 64 * 1024, text)) return {};
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t lineEnd = std::min(rest.find('\n'), rest.size());
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(std::min(lineEnd + 1, rest.size()));
        std::string_view s = TrimView(line);
        if (s.empty() || s.front() == '#') continue;
        const std::size_t eq = s.find('=');
        if (eq == std::string_view::npos || TrimView(s.substr(0, eq)) != "XDG_DOCUMENTS_DIR")
            continue;
        std::string_view raw = TrimView(s.substr(eq + 1));
        if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
            raw = raw.substr(1, raw.size() - 2);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;  // shell escape
            value += raw[i];
        }
        for (std::string_view var : {std::string_view("${HOME}"), std::string_view("$HOME")}) {
            if (value.compare(0, var.size(), var) == 0) {
                if (home.empty()) return {};
                value = home + value.substr(var.size());
                break;
            }
        }
        return IsAbsolute(value) ? value : std::string();
    }
    return {};
}

// The name under which the file system holds `name` in folder: the exact spelling when
// that file exists, else the first (by name) regular file equal to it ignoring case.
// Empty when there is none.
bool HasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "*" stands for any run of characters, "?" for one; letters compare ignoring ASCII case.
bool MatchesMask(std::string_view text, std::string_view mask) {
    std::size_t t = 0;
    std::size_t m = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            resume = t;
        } else if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(text[t]))) {
            ++t;
            ++m;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

// The name a file matching name (a file name or a mask) has in folder; of several, the
// first in byte order, so the choice does not depend on the folder's listing order.
std::string StoredSpelling(const std::string& folder, std::string_view name) {
    std::error_code ec;
    const bool mask = HasWildcard(name);
    if (!mask && fs::is_regular_file(fs::path(folder) / fs::path(name), ec)) return std::string(name);
    std::string best;
    fs::directory_iterator it(fs::path(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        std::error_code typeError;
        const bool matches = mask ? MatchesMask(candidate, name) : SameTextAscii(candidate, name);
        if (matches && fs::is_regular_file(it->path(), typeError) && (best.empty() || candidate < best))
            best = candidate;
    }
    return best;
}

// Streams source into an atomic writer for target; true when every byte arrived and
// the result is flushed and in place.
bool CopyFileDurably(const std::string& source, const std::string& target, std::uint64_t& copied) {
    FileError error;
    std::FILE* in = OpenFileForReading(source, error);
    if (in == nullptr) return false;
    AtomicFileWriter writer;
    bool ok = writer.open(target);
    std::string buffer(64 * 1024, '\0');
    copied = 0;
    while (ok) {
        const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), in);
        if (count > 0 && !writer.write(buffer.data(), count)) ok = false;
        copied += count;
        if (count < buffer.size()) break;
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    return ok && writer.commit();
}

std::string DmiFolder() {
    std::lock_guard lock(g_systemFoldersMutex);
    return g_dmiFolder;
}

std::string ProcFolder() {
    std::lock_guard lock(g_systemFoldersMutex);
    return g_procFolder;
}

bool FirmwareNames(std::string_view word) {
    const fs::path folder(DmiFolder());
    for (const char* id : {"sys_vendor", "product_name", "board_vendor"})
        if (ContainsIgnoringCase(ReadSmallTextFile(folder / id), word)) return true;
    return false;
}

bool IsAllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// ---- Settings file and folders -------------------------------------------------------

std::string GetExeIniName() {
    const std::string program = GetAppFileName();
    if (program.empty()) return {};
    return fs::path(program).replace_extension(".ini").string();
}

std::string GetSettingsFileName() {
    const std::string program = GetAppFileName();
    if (program.empty()) return {};
    return fs::path(program).filename().replace_extension(".ini").string();
}

std::string GetDocumentsFolder() {
    const std::string home = Getenv("HOME");
    const std::string homeFolder = IsAbsolute(home) ? home : std::string();
    std::string config = Getenv("XDG_CONFIG_HOME");
    if (!IsAbsolute(config)) config = homeFolder.empty() ? std::string() : homeFolder + "/.config";
    if (!config.empty()) {
        const std::string documents =
            ReadXdgDocumentsDir(fs::path(config) / "user-dirs.dirs", homeFolder);
        if (!documents.empty()) return IncludeTrailingPathDelimiter(documents);
    }
    if (homeFolder.empty()) return {};
    return IncludeTrailingPathDelimiter(homeFolder) + "Documents/";
}

std::string GetProgramFolder() {
    const std::string program = GetAppFileName();
    if (program.empty()) return {};
    const fs::path folder = fs::path(program).parent_path();
    if (folder.empty()) return {};
    return IncludeTrailingPathDelimiter(folder.string());
}

std::string GetAppFolder(bool create, std::string_view base, AppFolderVariant variant) {
    if (base.empty()) return {};
    const std::string company = RemoveInvalidFileChars(GetCompanyName());
    const std::string product = RemoveInvalidFileChars(GetProductName());
    std::string folder = IncludeTrailingPathDelimiter(base);
    if (!company.empty() && !product.empty())
        folder += company + "/" + product + "/";
    else if (variant == AppFolderVariant::ShellExtension)
        return {};
    if (create) ForceFolders(folder);  // a failure shows in the callers' file tests
    return folder;
}

namespace {

std::string UserDataFolder(bool create) {
    const std::string documents = GetDocumentsFolder();
    if (!documents.empty()) return GetAppFolder(create, documents);
    return GetProgramFolder();
}

}  // namespace

std::string GetUserDataFolder() { return UserDataFolder(true); }

std::string LocateSettingsFile(int mode, std::string_view name) {
    if (name.empty()) return {};
    // Looking for a file to read creates no folders.
    // A mask only finds files to read: there is no single name to write to.
    if (mode == 1 && HasWildcard(name)) return {};
    const std::string programFolder = GetProgramFolder();
    for (const std::string& folder : {UserDataFolder(mode == 1), programFolder}) {
        if (folder.empty()) continue;
        const std::string stored = StoredSpelling(folder, name);
        if (mode == 1) {
            // The program's folder is shared by every user and, installed, belongs to
            // the system: settings are never written there, not even by root.
            if (folder == programFolder) continue;
            // Writing to the stored spelling keeps a second file differing only in case
            // from appearing beside it.
            const std::string file = folder + (stored.empty() ? std::string(name) : stored);
            if (IsFileWritable(file)) return file;
        } else if (!stored.empty()) {
            return folder + stored;
        }
    }
    return {};
}

std::string GetIniFileName(int mode) {
    const std::string name = GetSettingsFileName();
    return name.empty() ? std::string() : LocateSettingsFile(mode, name);
}

bool CopySettingsFile(const std::string& readName, const std::string& writeName) {
    if (readName.empty() || writeName.empty()) return false;
    if (UpperCaseAscii(readName) == UpperCaseAscii(writeName)) return false;
    std::error_code ec;
    // Two names for one file (a link, or a folder reached twice): copying onto itself
    // would empty it, and a move would then delete it.
    if (fs::equivalent(fs::path(readName), fs::path(writeName), ec)) return false;
    const std::int64_t sourceSize = GetFileSizeByName(readName);
    if (sourceSize < 0) return false;
    std::uint64_t copied = 0;
    if (!CopyFileDurably(readName, writeName, copied)) return false;
    return copied == static_cast<std::uint64_t>(sourceSize) && GetFileSizeByName(writeName) == sourceSize;
}

bool MoveSettingsFile(const std::string& readName, const std::string& writeName) {
    if (!CopySettingsFile(readName, writeName)) return false;
    std::error_code ec;
    return fs::remove(fs::path(readName), ec) && !ec;
}

void RunStartupSteps() {
    // The lookup prefers the user's own file: an older one beside the program is read
    // only while the user has none, and is then copied over. It stays where it is: the
    // program's folder is never written to, and the user's file is never replaced.
    const std::string readName = GetIniFileName(0);
    if (readName.empty()) return;
    CopySettingsFile(readName, GetIniFileName(1));
}

void InstallTrainingTemplateProvider() {
    SetTrainingTemplateProvider([] {
        return TrainingTemplateLocation{GetUserDataFolder(), GetAppFileName()};
    });
}

// ---- Window placement -----------------------------------------------------------------

PlacementAction GetPlacementAction(const FormPlacement& placement) {
    if (placement.isMaximized()) return PlacementAction::Maximize;
    if (placement.isMinimized()) return PlacementAction::Minimize;
    return PlacementAction::SetBounds;
}

FormPlacement PlacementOfWindow(const WindowGeometry& window) {
    if (window.Minimized) return {0, 0, 0, 0};
    if (window.Maximized) return {-1, -1, -1, -1};
    return {window.Left, window.Top, window.Width, window.Height};
}

FormPlacement GetFormPlacement(const IniFile& ini, std::string_view section,
                               const FormPlacement& defaults, const FormPlacementKeys& keys) {
    return {ini.readInteger(section, keys.Left, defaults.Left),
            ini.readInteger(section, keys.Top, defaults.Top),
            ini.readInteger(section, keys.Width, defaults.Width),
            ini.readInteger(section, keys.Height, defaults.Height)};
}

bool SetFormPlacement(IniFile& ini, std::string_view section, const FormPlacement& placement,
                      const FormPlacementKeys& keys) {
    bool ok = ini.writeInteger(section, keys.Left, placement.Left);
    ok = ini.writeInteger(section, keys.Top, placement.Top) && ok;
    ok = ini.writeInteger(section, keys.Width, placement.Width) && ok;
    ok = ini.writeInteger(section, keys.Height, placement.Height) && ok;
    return ok;
}

// ---- Environment ----------------------------------------------------------------------

bool IsWinNT() { return true; }

bool IsVisualStyleActive() { return true; }

bool IsParallels() { return FirmwareNames("Parallels"); }

bool IsWine() { return false; }

bool IsVirtualPC() { return false; }

bool IsVMWare() { return FirmwareNames("VMware"); }

bool IsVirtualBox() {
    if (FirmwareNames("VirtualBox") || FirmwareNames("innotek")) return true;
    for (std::string_view service : {"VBoxService", "VBoxService.exe", "VBoxServiceNT.exe"})
        if (IsProcessRunning(service, false)) return true;
    return false;
}

bool GetVirtualMachineName(std::string& name) {
    struct Test {
        std::string_view name;
        bool (*detect)();
    };
    static constexpr Test tests[] = {
        {"Parallels", IsParallels}, {"Wine", IsWine},         {"VirtualPC", IsVirtualPC},
        {"VMWare", IsVMWare},       {"VirtualBox", IsVirtualBox},
    };
    name.clear();
    for (const Test& test : tests) {
        if (test.detect()) {
            name = test.name;
            break;
        }
    }
    return !name.empty();
}

bool VirtualMachineDetected() { return DetectedMachine().detected; }

std::string VirtualMachineName() { return DetectedMachine().name; }

void ListProcesses(std::vector<std::string>& list) {
    std::vector<std::pair<unsigned long long, std::string>> found;
    std::error_code ec;
    fs::directory_iterator it(fs::path(ProcFolder()), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (!IsAllDigits(pid) || pid.size() > 18) continue;
        std::error_code linkError;
        std::string entry = fs::read_symlink(it->path() / "exe", linkError).string();
        constexpr std::string_view deleted = " (deleted)";
        if (!linkError && entry.size() > deleted.size() &&
            entry.compare(entry.size() - deleted.size(), deleted.size(), deleted) == 0)
            entry.resize(entry.size() - deleted.size());
        if (linkError || entry.empty()) entry = ReadSmallTextFile(it->path() / "comm");
        if (!entry.empty()) found.emplace_back(std::stoull(pid), std::move(entry));
    }
    std::sort(found.begin(), found.end());
    for (auto& process : found) list.push_back(std::move(process.second));
}

bool IsProcessRunning(std::string_view name, bool fullPath) {
    std::vector<std::string> processes;
    ListProcesses(processes);
    for (const std::string& entry : processes) {
        const std::string compared = fullPath ? entry : fs::path(entry).filename().string();
        if (SameTextAscii(compared, name)) return true;
    }
    return false;
}

void SetSystemInfoFolders(std::string dmiFolder, std::string procFolder) {
    std::lock_guard lock(g_systemFoldersMutex);
    g_dmiFolder = dmiFolder.empty() ? std::string(kDefaultDmiFolder) : std::move(dmiFolder);
    g_procFolder = procFolder.empty() ? std::string(kDefaultProcFolder) : std::move(procFolder);
}

std::string DesktopListedName(const std::string& desktopFile, const std::string& trainingFile) {
    const auto folder = [](const std::string& fileName) {
        const std::string parent = std::filesystem::path(fileName).parent_path().string();
        return parent.empty() ? parent : IncludeTrailingPathDelimiter(parent);
    };
    if (SameTextAscii(folder(desktopFile), folder(trainingFile))) {
        return std::filesystem::path(trainingFile).filename().string();
    }
    return trainingFile;
}

std::string DesktopSectionName(const std::string& desktopFile, const std::string& trainingFile) {
    const std::string name = DesktopListedName(desktopFile, trainingFile);
    return DesktopHoldsName(name) ? name : DesktopEscapedName(name);
}

bool DesktopHoldsName(std::string_view name) {
    // What the file trims: blanks, tabs and the other white-space controls.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A'; };
    if (!IsValidUtf8(name) || name.find_first_of("\r\n") != std::string_view::npos) return false;
    if (!name.empty() && (blank(name.front()) || blank(name.back()))) return false;
    const bool quoted = name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front();
    return !quoted;
}

std::string DesktopEscapedName(std::string_view name) {
    return PercentEscaped(name, [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '%' && c != '"' && c != '\''; });
}

std::string DesktopUnescapedName(std::string_view text) {
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string name;
    name.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? digit(text[i + 1]) : -1;
        const int low = high >= 0 ? digit(text[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            name += text[i];
            continue;
        }
        name += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return name;
}

}  // namespace pelm
