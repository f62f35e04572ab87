// The registration plan carried out on the Windows registry. Texts are UTF-8 in memory,
// so the wide registry calls are used: the ANSI ones would read them in the code page.
#ifdef _WIN32

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/filetype_registration.h"

namespace pelm {

namespace {

// Converts UTF-8 to UTF-16 in two calls: the first measures, the second fills. A text the system
// cannot convert gives a size of 0, so the second call is skipped and the result is empty rather
// than partial.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// The reverse of Wide, in the same two calls: the first measures, the second converts. A failed
// conversion gives an empty string.
std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size, nullptr,
                            nullptr);
    }
    return narrow;
}

// The system's text for an error code, without its line break; never empty.
std::string ErrorText(LSTATUS code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call stores a pointer to a buffer it allocated,
    // hence the address of buffer cast to wchar_t*. That buffer must be released with LocalFree.
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
    // When the system has no text for the code, the number itself is used: code 5 with no message
    // gives "Error 5".
    return text.empty() ? "Error " + std::to_string(code) : Narrow(text);
}

// Each call opens its own handle under HKEY_CLASSES_ROOT and closes it before returning, so
// nothing is kept between the plan's operations.
class WindowsRegistry : public IRegistry {
public:
    std::string CreateKey(const std::string& key) override {
        HKEY handle = nullptr;
        // RegCreateKeyExW also creates missing parent keys and succeeds on a key that already
        // exists. The handle is needed only to be closed.
        const LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, nullptr,
                                               REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle, nullptr);
        if (status != ERROR_SUCCESS) return ErrorText(status);
        RegCloseKey(handle);
        return {};
    }
    std::string SetValue(const std::string& key, const std::string& valueName, const std::string& value) override {
        HKEY handle = nullptr;
        // The key must be there already: only CreateKey makes keys.
        LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(key).c_str(), 0, KEY_SET_VALUE, &handle);
        if (status != ERROR_SUCCESS) return ErrorText(status);
        const std::wstring name = Wide(valueName);
        const std::wstring data = Wide(value);
        // An empty value name passes nullptr, which writes the key's default value. The byte count
        // includes the terminating null: "abc" takes (3 + 1) * 2 = 8 bytes.
        status = RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
        return status == ERROR_SUCCESS ? std::string() : ErrorText(status);
    }
    std::string DeleteTree(const std::string& key) override {
        const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, Wide(key).c_str());
        return status == ERROR_SUCCESS ? std::string() : ErrorText(status);
    }
    void CallServer(const std::string& library, bool doRegister) override {
        // The library's own folder first for what it needs in turn.
        HMODULE module = LoadLibraryExW(Wide(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (module == nullptr) return;
        using Export = HRESULT(STDAPICALLTYPE*)();
        const FARPROC entry = GetProcAddress(module, doRegister ? "DllRegisterServer" : "DllUnregisterServer");
        if (entry != nullptr) {
            Export call = nullptr;
            // The FARPROC is copied byte for byte into the typed function pointer. The
            // static_assert guarantees the two pointer types have the same size. The HRESULT the
            // export returns is discarded.
            static_assert(sizeof(call) == sizeof(entry));
            std::memcpy(&call, &entry, sizeof(call));
            call();
        }
        FreeLibrary(module);
    }
};

// Passing nullptr as the module names the running program. A length equal to the buffer size means
// the path was cut short, so the buffer doubles and the call repeats: 260, 520, 1040 characters. A
// length of 0 means failure and gives an empty name.
std::wstring ModuleFileName() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2);  // cut short: long paths are longer than MAX_PATH
    }
}

// Returns false both for a missing path and for a folder.
bool IsFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The drive root of a path ("C:\"); "\\server\share\" for a network path.
std::wstring DriveRoot(const std::wstring& path) {
    // "C:\prog\x.exe" gives "C:\".
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L"\\";
    // For "\\srv\share\x.exe", server is index 5 and share is index 11, giving "\\srv\share\". A
    // path with no share part gets a backslash appended to the whole path. A relative path gives
    // empty, which stops the registration.
    if (path.rfind(L"\\\\", 0) == 0) {
        const std::size_t server = path.find(L'\\', 2);
        const std::size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return (share == std::wstring::npos ? path : path.substr(0, share)) + L"\\";
    }
    return {};
}

}  // namespace

std::unique_ptr<IRegistry> MakeWindowsRegistry() { return std::make_unique<WindowsRegistry>(); }

std::vector<std::string> RegisterFileTypesWindows(const TFileTypeFlags& types, const std::string& productName,
                                                  std::string programPath) {
    const std::wstring program = programPath.empty() ? ModuleFileName() : Wide(programPath);
    const std::wstring root = DriveRoot(program);
    // A program on a stick or a share would leave the shell pointing at nothing.
    if (root.empty() || GetDriveTypeW(root.c_str()) != DRIVE_FIXED) return {};
    // The folder keeps its trailing separator so library names can be appended directly. A path
    // with no separator gives npos + 1 = 0, an empty folder.
    const std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
    TRegistrationInput input;
    input.types = types;
    input.productName = productName;
    // The path goes back to UTF-8 because the plan holds standard strings and WindowsRegistry
    // widens them again.
    input.programPath = Narrow(program);
    input.havePropertySheet = IsFile(folder + Wide(kPropertySheetLibrary));
    input.haveInfoTip = IsFile(folder + Wide(kInfoTipLibrary));
    WindowsRegistry registry;
    return ApplyRegistrationPlan(BuildRegistrationPlan(input), registry);
}

}  // namespace pelm

#endif  // _WIN32
