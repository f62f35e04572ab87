/*
 * Supplies the Windows test host's helpers: paths to the test data and to the library beside the
 * host, temporary folders made level by level and removed whole, fixture copies given a fixed
 * last-write time, and UTF-8/UTF-16 conversion. TempFolder::copy takes its source from TestData
 * and its target from the folder's own path. The constructor and destructor each read the system
 * temporary path again to tell where the test-named part of path_ begins, so they agree on what to
 * create and what to remove.
 */
#include "host_support.h"

#include <shellapi.h>

#include <cwchar>
#include <stdexcept>
#include <vector>

namespace pelm::test {

// Example: PELM_TEST_DATA "/src/tests/data" and "legacy/x.ves" give
// "Z:\src\tests\data\legacy\x.ves", with every slash turned into a backslash.
std::wstring TestData(const std::wstring& relative) {
    // wine shows the Unix root as drive Z:.
    std::wstring path = L"Z:" + Wide(PELM_TEST_DATA) + L"/" + relative;
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring LibraryPath() {
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    std::wstring path(buffer.data(), n);
    // Keeps the host's folder with its trailing backslash; a path with no backslash gives npos + 1
    // = 0, which leaves only the DLL name.
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"pelminfo.dll";
}

TempFolder::TempFolder(const std::wstring& name) {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp) + name;
    // Every level of a long name is made on its own.
    for (std::size_t at = std::wcslen(temp); at != std::wstring::npos;) {
        // Example: temp "C:\T\" and name "a\b" create "C:\T\a" at the first backslash, then the
        // whole path once find returns npos, which also ends the loop.
        at = path_.find(L'\\', at + 1);
        CreateDirectoryW(path_.substr(0, at).c_str(), nullptr);
    }
    // No single CreateDirectoryW result is checked; only whether the last level exists decides.
    if (GetFileAttributesW(path_.c_str()) == INVALID_FILE_ATTRIBUTES) {
        throw std::runtime_error("cannot create " + Utf8(path_));
    }
}

namespace {
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}
}  // namespace

TempFolder::~TempFolder() {
    // Only the first level under the temporary folder was named by the test.
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // Finds the first backslash after the temporary prefix, so "long\a\b" removes ...\long with
    // everything under it; a name with no backslash gives npos and removes path_ itself.
    const std::size_t end = path_.find(L'\\', std::wcslen(temp));
    RemoveTree(path_.substr(0, end));
}

std::wstring TempFolder::copy(const std::wstring& fixture, const std::wstring& name) const {
    const std::wstring target = path_ + L"\\" + name;
    if (!CopyFileW(TestData(fixture).c_str(), target.c_str(), FALSE)) {
        throw std::runtime_error("cannot copy " + Utf8(fixture));
    }
    // Fields in order: year, month, day of week, day, hour, minute, second, milliseconds.
    const SYSTEMTIME utc{2024, 3, 2, 5, 14, 30, 15, 0};
    FILETIME time;
    SystemTimeToFileTime(&utc, &time);
    const HANDLE file = CreateFileW(target.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // Null creation and access times leave those two unchanged; only the last write is set.
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return target;
}

std::string Utf8(const std::wstring& wide) {
    // Both conversions measure with a null buffer first and fill on the second call; empty input
    // returns before either call.
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

std::wstring HResultText(HRESULT hr) {
    wchar_t text[16];
    // Example: E_FAIL prints as 0x80004005; the ten characters and the terminator fit the
    // 16-character buffer.
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

}  // namespace pelm::test
