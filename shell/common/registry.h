#pragma once
// Registry writing for DllRegisterServer/DllUnregisterServer. Every helper returns the
// failure it met as an HRESULT: a registration that could not be written (HKLM without
// the right to write there) must never be reported as done.
#include <windows.h>

#include <optional>
#include <span>
#include <string>

namespace pelm::shell {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as the registry stores class ids.
std::wstring GuidText(REFGUID guid);

// Creates key (and the keys above it) under root and sets its value name (the default
// value when name is empty) to the string value.
HRESULT SetRegistryString(HKEY root, const std::wstring& key, const std::wstring& name,
                          const std::wstring& value);

// Deletes key with all its subkeys and values. A key that is not there is no error.
HRESULT DeleteRegistryTree(HKEY root, const std::wstring& key);

// Deletes one value of key; a key or value that is not there is no error.
HRESULT DeleteRegistryValue(HKEY root, const std::wstring& key, const std::wstring& name);

// The string value (default value when name is empty), or nothing when the key or value
// is missing or no string.
std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& key,
                                               const std::wstring& name);

// One string value of a registration.
struct RegistryValue {
    HKEY root;
    std::wstring key;
    std::wstring name;  // empty: the key's default value
    std::wstring value;
};

// Writes the values in order and stops at the first failure, whose error it returns.
HRESULT WriteRegistryValues(std::span<const RegistryValue> values);

}  // namespace pelm::shell
