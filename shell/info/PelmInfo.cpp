// The library's entry points: the class factory of the tip object, the unload test and
// the registration of the class and its type library under HKEY_CLASSES_ROOT. Loading
// the library runs no code of ours: no settings, no folders, no threads.
#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "shell/common/com_server.h"
#include "shell/common/module.h"
#include "shell/common/registry.h"
#include "shell/info/PelmInfo_TLB.h"
#include "shell/info/uPelmInfoTip.h"

namespace pelm::shell {

namespace {

// This static object is handed out by DllGetClassObject. Its AddRef and Release only move the
// server count, so it is never deleted.
ClassFactory<TPelmInfoTip> factory;

std::wstring ClassKey() { return L"CLSID\\" + GuidText(CLSID_PelmInfoTip); }

// The class key names the module as an apartment-threaded in-process server and points to the
// ProgID and the type library. The ProgID key points back to the class id.
std::vector<RegistryValue> RegistrationValues(const std::wstring& modulePath) {
    const std::wstring classKey = ClassKey();
    const std::wstring progIdKey = PelmInfoTipProgId;
    return {
        {HKEY_CLASSES_ROOT, classKey, L"", PelmInfoTipDescription},
        {HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"", modulePath},
        {HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {HKEY_CLASSES_ROOT, classKey + L"\\ProgID", L"", PelmInfoTipProgId},
        {HKEY_CLASSES_ROOT, classKey + L"\\Version", L"", L"1.2"},
        {HKEY_CLASSES_ROOT, classKey + L"\\TypeLib", L"", GuidText(LIBID_PelmInfo)},
        {HKEY_CLASSES_ROOT, progIdKey, L"", PelmInfoTipDescription},
        {HKEY_CLASSES_ROOT, progIdKey + L"\\Clsid", L"", GuidText(CLSID_PelmInfoTip)},
    };
}

HRESULT RegisterTypeLibrary(std::wstring modulePath) {
    ITypeLib* library = nullptr;
    // REGKIND_NONE loads the type library from the module without registering it; registration
    // happens only in the RegisterTypeLib call below. modulePath is taken by value so that data()
    // gives the non-const pointer that call needs.
    HRESULT hr = LoadTypeLibEx(modulePath.c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    hr = RegisterTypeLib(library, modulePath.data(), nullptr);  // declared without const
    library->Release();
    return hr;
}

// Removing what is not there is no failure: unregistering twice succeeds.
HRESULT UnregisterTypeLibrary() {
    BSTR path = nullptr;
    // This only checks whether the library is registered; the path it returns is freed at once.
    const HRESULT found =
        QueryPathOfRegTypeLib(LIBID_PelmInfo, PelmInfoMajorVersion, PelmInfoMinorVersion, PelmInfoLocale, &path);
    SysFreeString(path);
    if (FAILED(found)) return S_OK;
    return UnRegisterTypeLib(LIBID_PelmInfo, PelmInfoMajorVersion, PelmInfoMinorVersion, PelmInfoLocale, SYS_WIN64);
}

// The first failure is kept, but every key is still attempted.
HRESULT Unregister() {
    HRESULT result = UnregisterTypeLibrary();
    for (const std::wstring& key : {ClassKey(), std::wstring(PelmInfoTipProgId)}) {
        const HRESULT hr = DeleteRegistryTree(HKEY_CLASSES_ROOT, key);
        if (SUCCEEDED(result)) result = hr;
    }
    return result;
}

HRESULT Register() {
    const std::wstring modulePath = ModulePath();
    if (modulePath.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const std::vector<RegistryValue> values = RegistrationValues(modulePath);
    HRESULT hr = WriteRegistryValues(values);
    if (SUCCEEDED(hr)) hr = RegisterTypeLibrary(modulePath);
    // The rollback's own result is ignored, so the caller sees the failure that stopped
    // registration.
    if (FAILED(hr)) Unregister();  // no half registration stays behind
    return hr;
}

}  // namespace

}  // namespace pelm::shell

// The library serves only CLSID_PelmInfoTip; any other class id gets CLASS_E_CLASSNOTAVAILABLE.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return pelm::shell::GetClassObject(pelm::shell::factory, pelm::shell::CLSID_PelmInfoTip, rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return pelm::shell::CanUnloadNow(); }

STDAPI DllRegisterServer() {
    // Building the strings and the value list can throw. No exception may cross this C entry
    // point, so any exception is reported as E_OUTOFMEMORY.
    try {
        return pelm::shell::Register();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

STDAPI DllUnregisterServer() {
    try {
        return pelm::shell::Unregister();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
