// A stand-in for a shell-extension library: its registration exports leave a mark under
// HKEY_CURRENT_USER\Software\PelmRegistrationTest (value PELM_FAKE_SERVER, the library's
// name) so a test can see which of them the program called.
#include <windows.h>

namespace {

#define PELM_WIDE_NAME2(name) L## #name
#define PELM_WIDE_NAME(name) PELM_WIDE_NAME2(name)

HRESULT Mark(const wchar_t* state) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\PelmRegistrationTest", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return E_FAIL;
    }
    const LSTATUS status = RegSetValueExW(key, PELM_WIDE_NAME(PELM_FAKE_SERVER), 0, REG_SZ, reinterpret_cast<const BYTE*>(state),
                                          static_cast<DWORD>((lstrlenW(state) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? S_OK : E_FAIL;
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllRegisterServer() { return Mark(L"registered"); }
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllUnregisterServer() { return Mark(L"unregistered"); }
