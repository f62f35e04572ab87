/*
 * Wraps the Win32 registry calls that write, delete and read string values, and turns every Win32
 * status into an HRESULT. Deleting a key or value that is absent counts as success, and reading
 * one gives no result. Each function opens and closes its own key handle, so no handle outlives a
 * call. WriteRegistryValues applies SetRegistryString to each entry in turn.
 */
#include "shell/common/registry.h"

#include <objbase.h>

#include <vector>

namespace pelm::shell {

namespace {

// A null value name is how the registry API addresses the key's default value.
const wchar_t* ValueName(const std::wstring& name) { return name.empty() ? nullptr : name.c_str(); }

// Either status means the key or value is absent rather than that access failed.
bool IsMissing(LONG status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

}  // namespace

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40] = {};
    // The count includes the null. A braced GUID is 38 characters, so 40 always fits, and 0 on
    // failure gives an empty string.
    const int n = StringFromGUID2(guid, text, 40);
    return n > 0 ? std::wstring(text, static_cast<std::size_t>(n - 1)) : std::wstring();
}

HRESULT SetRegistryString(HKEY root, const std::wstring& key, const std::wstring& name,
                          const std::wstring& value) {
    HKEY handle = nullptr;
    // An existing key is opened first: that open is checked against the key's security
    // everywhere, while wine lets RegCreateKeyEx open an existing key without the check.
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, &handle);
    if (IsMissing(status)) {
        // This also creates any missing keys above key.
        status = RegCreateKeyExW(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                                 &handle, nullptr);
    }
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    // The size counts the terminating null, so "1.2" is 4 characters, which is 8 bytes.
    const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    status = RegSetValueExW(handle, ValueName(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            bytes);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT DeleteRegistryTree(HKEY root, const std::wstring& key) {
    // An empty key would name root itself, and the tree delete would then empty all of root.
    if (key.empty()) return E_INVALIDARG;  // never the whole root
    const LONG status = RegDeleteTreeW(root, key.c_str());  // the key itself goes too
    if (status == ERROR_SUCCESS || IsMissing(status)) return S_OK;
    return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

HRESULT DeleteRegistryValue(HKEY root, const std::wstring& key, const std::wstring& name) {
    HKEY handle = nullptr;
    LONG status = RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, &handle);
    if (IsMissing(status)) return S_OK;
    if (status != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
    status = RegDeleteValueW(handle, ValueName(name));
    RegCloseKey(handle);
    if (status == ERROR_SUCCESS || IsMissing(status)) return S_OK;
    return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& key,
                                               const std::wstring& name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return std::nullopt;
    std::optional<std::wstring> result;
    DWORD type = 0;
    DWORD bytes = 0;
    LONG status = RegQueryValueExW(handle, ValueName(name), nullptr, &type, nullptr, &bytes);
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // The first query gave the size in bytes; one extra character keeps the text
        // null-terminated even when it was stored without a null. For example, 8 bytes gives 5
        // characters. If the value grew between the two queries, the second query fails and no
        // result is returned.
        std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
        status = RegQueryValueExW(handle, ValueName(name), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &bytes);
        if (status == ERROR_SUCCESS) {
            std::size_t n = bytes / sizeof(wchar_t);
            while (n > 0 && buffer[n - 1] == L'\0') --n;  // stored with or without its terminator
            result = std::wstring(buffer.data(), n);
        }
    }
    RegCloseKey(handle);
    return result;
}

HRESULT WriteRegistryValues(std::span<const RegistryValue> values) {
    for (const RegistryValue& v : values) {
        const HRESULT hr = SetRegistryString(v.root, v.key, v.name, v.value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

}  // namespace pelm::shell
