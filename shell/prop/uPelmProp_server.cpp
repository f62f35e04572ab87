// The library's entry points: its class factory, the four exports and its registration
// (class keys under HKEY_CLASSES_ROOT and the shell's list of approved extensions).
#include <windows.h>

#include <array>
#include <string>

#include "shell/common/com_server.h"
#include "shell/common/module.h"
#include "shell/common/registry.h"
#include "shell/prop/pelmprop_clsid.h"
#include "shell/prop/uPelmProp.h"

namespace pelm::shell {

namespace {

ClassFactory<TPropertySheetExt> factory;

constexpr const wchar_t* ApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

HRESULT UpdateApprovedList(bool doRegister, const std::wstring& classIdText) {
    if (doRegister) return SetRegistryString(HKEY_LOCAL_MACHINE, ApprovedKey, classIdText, PelmPropName);
    return DeleteRegistryValue(HKEY_LOCAL_MACHINE, ApprovedKey, classIdText);
}

HRESULT UpdateRegistry(bool doRegister) {
    const std::wstring classId = GuidText(CLSID_PelmProp);
    const std::wstring classKey = L"CLSID\\" + classId;
    const std::wstring progId = PelmPropProgId;
    if (!doRegister) {
        // Every part is removed even when one fails; the first failure is the answer.
        const std::array<HRESULT, 3> results = {DeleteRegistryTree(HKEY_CLASSES_ROOT, classKey),
                                                DeleteRegistryTree(HKEY_CLASSES_ROOT, progId),
                                                UpdateApprovedList(false, classId)};
        for (const HRESULT hr : results) {
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }
    const std::wstring path = ModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError() != 0 ? GetLastError() : ERROR_MOD_NOT_FOUND);
    const std::array<RegistryValue, 6> values = {{
        {HKEY_CLASSES_ROOT, classKey, L"", PelmPropName},
        {HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"", path},
        {HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {HKEY_CLASSES_ROOT, classKey + L"\\ProgID", L"", progId},
        {HKEY_CLASSES_ROOT, progId, L"", PelmPropName},
        {HKEY_CLASSES_ROOT, progId + L"\\Clsid", L"", classId},
    }};
    HRESULT hr = WriteRegistryValues(values);
    if (SUCCEEDED(hr)) hr = UpdateApprovedList(true, classId);
    // No half registration stays behind: class keys whose approval could not be written
    // would name a handler the shell refuses, and the caller is told it failed.
    if (FAILED(hr)) UpdateRegistry(false);
    return hr;
}

}  // namespace

}  // namespace pelm::shell

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return pelm::shell::GetClassObject(pelm::shell::factory, pelm::shell::CLSID_PelmProp, rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return pelm::shell::CanUnloadNow(); }

STDAPI DllRegisterServer() {
    try {
        return pelm::shell::UpdateRegistry(true);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllUnregisterServer() {
    try {
        return pelm::shell::UpdateRegistry(false);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

}  // extern "C"
