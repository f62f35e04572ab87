// The library as a COM server: unloading, its type library, its registration, and the
// registry helpers it writes with. Run under wine; the suite PelmInfoUnregistered runs
// after regsvr32 /u.
#include <gtest/gtest.h>
#include <windows.h>
#include <oleauto.h>
#include <shlobj.h>

#include <string>

#include "host_support.h"
#include "shell/common/registry.h"
#include "shell/common/text.h"
#include "shell/info/PelmInfo_TLB.h"

namespace pelm::test {
namespace {

using shell::CLSID_PelmInfoTip;
using shell::IID_IPelmInfoTip;
using shell::LIBID_PelmInfo;

using CanUnloadNowFn = HRESULT(WINAPI*)();
using RegisterFn = HRESULT(WINAPI*)();

// An export of the library, through void*: FARPROC's own type fits no real signature.
template <class F>
F Export(HMODULE library, const char* name) {
    // GetProcAddress gives a FARPROC; the cast through void* turns it into the wanted function
    // pointer type, and it stays null when the export is missing.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The class's key under HKEY_CLASSES_ROOT; its braces hold the same text that GuidText gives for
// CLSID_PelmInfoTip.
const std::wstring ClassKey = L"CLSID\\{105A5C08-4E26-11D7-A23F-00105A425177}";

// Every test of this fixture runs inside an Apartment, and SetUp stops the test when setting it up
// failed.
class PelmInfoServer : public testing::Test {
protected:
    void SetUp() override { ASSERT_HRESULT_SUCCEEDED(apartment_.result()); }
    Apartment apartment_;
};

TEST_F(PelmInfoServer, CanUnloadOnlyWhenNoObjectFactoryOrLockIsLeft) {
    Ref<IPersistFile> object;
    ASSERT_HRESULT_SUCCEEDED(
        CoCreateInstance(CLSID_PelmInfoTip, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, object.putVoid()));
    // Found only because CoCreateInstance has just loaded the library.
    const HMODULE library = GetModuleHandleW(L"pelminfo.dll");
    ASSERT_NE(library, nullptr) << "COM loaded the library found through the registry";
    const auto canUnloadNow = Export<CanUnloadNowFn>(library, "DllCanUnloadNow");
    ASSERT_NE(canUnloadNow, nullptr);

    // DllCanUnloadNow counts everything that keeps the server in use: a live object, a held
    // factory, or a lock; each is added and removed in turn here.
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object is alive";
    object.reset();
    EXPECT_EQ(canUnloadNow(), S_OK);

    Ref<IClassFactory> factory;
    ASSERT_HRESULT_SUCCEEDED(
        CoGetClassObject(CLSID_PelmInfoTip, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid()));
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "the factory is held";
    ASSERT_HRESULT_SUCCEEDED(factory->LockServer(TRUE));
    factory.reset();
    // The lock outlives the factory that set it.
    EXPECT_EQ(canUnloadNow(), S_FALSE) << "the server is locked";
    ASSERT_HRESULT_SUCCEEDED(
        CoGetClassObject(CLSID_PelmInfoTip, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid()));
    Ref<IUnknown> made;
    Ref<IUnknown> outer;
    // An object made without an outer object, asked for IQueryInfo, must succeed; it is released
    // before the unlock, so the final S_OK also shows nothing else was left.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IQueryInfo, outer.putVoid()), S_OK);
    // A factory that does not allow aggregation must refuse any outer object.
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, made.putVoid()), CLASS_E_NOAGGREGATION);
    // An interface the class does not have gives E_NOINTERFACE and no object.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IShellExtInit, made.putVoid()), E_NOINTERFACE);
    outer.reset();
    ASSERT_HRESULT_SUCCEEDED(factory->LockServer(FALSE));
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_OK);
}

// Index -1 asks for the library's own name and help text; missing strings become empty, and both
// BSTRs are freed, since SysFreeString accepts null.
std::wstring Documentation(ITypeLib* library, INT index, std::wstring* help) {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    library->GetDocumentation(index, &name, &doc, nullptr, nullptr);
    const std::wstring result = name != nullptr ? name : L"";
    if (help != nullptr) *help = doc != nullptr ? doc : L"";
    SysFreeString(name);
    SysFreeString(doc);
    return result;
}

// MEMBERID_NIL asks for the type's own name and help text rather than one of its members'.
std::wstring Documentation(ITypeInfo* info, std::wstring* help) {
    BSTR name = nullptr;
    BSTR doc = nullptr;
    info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr);
    const std::wstring result = name != nullptr ? name : L"";
    if (help != nullptr) *help = doc != nullptr ? doc : L"";
    SysFreeString(name);
    SysFreeString(doc);
    return result;
}

TEST_F(PelmInfoServer, RegisteredTypeLibraryDescribesTheDualInterfaceAndItsClass) {
    Ref<ITypeLib> library;
    ASSERT_HRESULT_SUCCEEDED(LoadRegTypeLib(LIBID_PelmInfo, 1, 2, 0x409, library.put()));
    TLIBATTR* libAttr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(library->GetLibAttr(&libAttr));
    EXPECT_TRUE(IsEqualGUID(libAttr->guid, LIBID_PelmInfo));
    EXPECT_EQ(libAttr->wMajorVerNum, 1);
    EXPECT_EQ(libAttr->wMinorVerNum, 2);
    EXPECT_EQ(libAttr->lcid, 0x409u);
    library->ReleaseTLibAttr(libAttr);
    std::wstring help;
    EXPECT_EQ(Documentation(library.get(), -1, &help), L"PelmInfo");
    EXPECT_EQ(help, L"PelmInfo Library");
    // Two type infos: the dispatch interface and the class.
    EXPECT_EQ(library->GetTypeInfoCount(), 2u);

    Ref<ITypeInfo> tip;
    ASSERT_HRESULT_SUCCEEDED(library->GetTypeInfoOfGuid(IID_IPelmInfoTip, tip.put()));
    EXPECT_EQ(Documentation(tip.get(), &help), L"IPelmInfoTip");
    EXPECT_EQ(help, L"Dispatch interface for PelmInfoTip Object");
    TYPEATTR* attr = nullptr;
    ASSERT_HRESULT_SUCCEEDED(tip->GetTypeAttr(&attr));
    EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    tip->ReleaseTypeAttr(attr);
    // Dual: the vtable side hangs off the dispatch side and derives from IDispatch.
    HREFTYPE vtableRef = 0;
    ASSERT_HRESULT_SUCCEEDED(tip->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtableRef));
    Ref<ITypeInfo> vtable;
    ASSERT_HRESULT_SUCCEEDED(tip->GetRefTypeInfo(vtableRef, vtable.put()));
    ASSERT_HRESULT_SUCCEEDED(vtable->GetTypeAttr(&attr));
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    // The vtable side has the same interface ID as the dispatch side.
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IPelmInfoTip));
    vtable->ReleaseTypeAttr(attr);
    HREFTYPE baseRef = 0;
    ASSERT_HRESULT_SUCCEEDED(vtable->GetRefTypeOfImplType(0, &baseRef));
    Ref<ITypeInfo> base;
    ASSERT_HRESULT_SUCCEEDED(vtable->GetRefTypeInfo(baseRef, base.put()));
    ASSERT_HRESULT_SUCCEEDED(base->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IDispatch));
    base->ReleaseTypeAttr(attr);

    Ref<ITypeInfo> coclass;
    ASSERT_HRESULT_SUCCEEDED(library->GetTypeInfoOfGuid(CLSID_PelmInfoTip, coclass.put()));
    EXPECT_EQ(Documentation(coclass.get(), &help), L"PelmInfoTip");
    EXPECT_EQ(help, L"PelmInfoTip Object");
    ASSERT_HRESULT_SUCCEEDED(coclass->GetTypeAttr(&attr));
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    // The class implements one interface, and it must be marked as the default.
    EXPECT_EQ(attr->cImplTypes, 1);
    coclass->ReleaseTypeAttr(attr);
    INT implFlags = 0;
    ASSERT_HRESULT_SUCCEEDED(coclass->GetImplTypeFlags(0, &implFlags));
    EXPECT_TRUE(implFlags & IMPLTYPEFLAG_FDEFAULT);
    HREFTYPE ref = 0;
    ASSERT_HRESULT_SUCCEEDED(coclass->GetRefTypeOfImplType(0, &ref));
    Ref<ITypeInfo> implemented;
    ASSERT_HRESULT_SUCCEEDED(coclass->GetRefTypeInfo(ref, implemented.put()));
    ASSERT_HRESULT_SUCCEEDED(implemented->GetTypeAttr(&attr));
    EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IPelmInfoTip));
    implemented->ReleaseTypeAttr(attr);
}

TEST_F(PelmInfoServer, RegistrationNamesTheLibraryWhereItIs) {
    const std::optional<std::wstring> server =
        shell::ReadRegistryString(HKEY_CLASSES_ROOT, ClassKey + L"\\InprocServer32", L"");
    ASSERT_TRUE(server);
    // The last argument, TRUE, makes the comparison ignore case, so a path registered in a
    // different case still matches.
    EXPECT_EQ(CompareStringOrdinal(server->c_str(), -1, LibraryPath().c_str(), -1, TRUE), CSTR_EQUAL)
        << Utf8(*server) << " is not " << Utf8(LibraryPath());
}

// A key that nothing can be written under: it was deleted while open.
HKEY DeletedKey() {
    const std::wstring name = L"Software\\PelmInfoTest-deleted";
    HKEY key = nullptr;
    // The key stays open after it is deleted, and writes through its handle fail with
    // ERROR_KEY_DELETED.
    RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str());
    return key;
}

// With HKEY_CLASSES_ROOT mapped to a key of the test's own, DllRegisterServer writes there:
// a registry it cannot write gives an error, never a success.
TEST_F(PelmInfoServer, RegisterReportsARegistryItCannotWrite) {
    // Loaded by its path so the exports can be called directly; it is freed at the end.
    const HMODULE library = LoadLibraryW(LibraryPath().c_str());
    ASSERT_NE(library, nullptr);
    const auto registerServer = Export<RegisterFn>(library, "DllRegisterServer");
    const auto unregisterServer = Export<RegisterFn>(library, "DllUnregisterServer");
    ASSERT_NE(registerServer, nullptr);
    ASSERT_NE(unregisterServer, nullptr);
    const std::wstring own = L"Software\\PelmInfoTest-classes";
    // Clears anything an earlier run left, so the checks below start from an empty key.
    shell::DeleteRegistryTree(HKEY_CURRENT_USER, own);
    ASSERT_HRESULT_SUCCEEDED(shell::SetRegistryString(HKEY_CURRENT_USER, own, L"", L"test root"));

    const HKEY deleted = DeletedKey();
    ASSERT_NE(deleted, nullptr);
    // RegOverridePredefKey redirects HKEY_CLASSES_ROOT for this process only, and each override is
    // undone right after the call, so that later registry reads see the real root.
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, deleted), ERROR_SUCCESS);
    const HRESULT denied = registerServer();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(deleted);
    // The Win32 error of the write that failed comes back as an HRESULT.
    EXPECT_EQ(denied, HRESULT_FROM_WIN32(ERROR_KEY_DELETED));

    HKEY writable = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, own.c_str(), 0, KEY_ALL_ACCESS, &writable), ERROR_SUCCESS);
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, writable), ERROR_SUCCESS);
    const HRESULT registered = registerServer();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(registered, S_OK);
    // The program ID's Clsid value lands under the test's own key, not under the real root.
    EXPECT_EQ(shell::ReadRegistryString(writable, L"PelmInfo.PelmInfoTip\\Clsid", L""),
              L"{105A5C08-4E26-11D7-A23F-00105A425177}");
    ASSERT_EQ(RegOverridePredefKey(HKEY_CLASSES_ROOT, writable), ERROR_SUCCESS);
    const HRESULT unregistered = unregisterServer();
    // The second unregister finds nothing to remove.
    const HRESULT again = unregisterServer();
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    EXPECT_EQ(unregistered, S_OK);
    EXPECT_EQ(again, S_OK) << "nothing left to remove is no failure";
    EXPECT_FALSE(shell::ReadRegistryString(writable, ClassKey, L""));
    EXPECT_FALSE(shell::ReadRegistryString(writable, L"PelmInfo.PelmInfoTip", L""));
    RegCloseKey(writable);
    shell::DeleteRegistryTree(HKEY_CURRENT_USER, own);
    FreeLibrary(library);
}

TEST(RegistryHelpers, WriteReadAndDeleteAndReturnEveryFailure) {
    const std::wstring key = L"Software\\PelmInfoTest-helpers";
    // The missing keys a and b are created along the way.
    ASSERT_EQ(shell::SetRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L"", L"one"), S_OK);
    ASSERT_EQ(shell::SetRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L"Named", L"two"), S_OK);
    EXPECT_EQ(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L""), L"one");
    EXPECT_EQ(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L"Named"), L"two");
    EXPECT_EQ(shell::DeleteRegistryValue(HKEY_CURRENT_USER, key + L"\\a\\b", L"Named"), S_OK);
    EXPECT_FALSE(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L"Named"));
    // Deleting a value that is already gone is S_OK, and so is deleting a value under a key that
    // does not exist.
    EXPECT_EQ(shell::DeleteRegistryValue(HKEY_CURRENT_USER, key + L"\\a\\b", L"Named"), S_OK);
    EXPECT_EQ(shell::DeleteRegistryValue(HKEY_CURRENT_USER, key + L"\\none", L"Named"), S_OK);

    const HKEY deleted = DeletedKey();
    const HRESULT denied = HRESULT_FROM_WIN32(ERROR_KEY_DELETED);
    // Each helper hands back the Win32 error as an HRESULT, whether it writes a subkey or a named
    // value.
    EXPECT_EQ(shell::SetRegistryString(deleted, L"c", L"", L"x"), denied);
    EXPECT_EQ(shell::SetRegistryString(deleted, L"", L"Named", L"x"), denied);
    EXPECT_EQ(shell::DeleteRegistryTree(deleted, L"c"), denied);
    const shell::RegistryValue values[] = {
        {HKEY_CURRENT_USER, key + L"\\first", L"", L"1"},
        {deleted, L"second", L"", L"2"},
        {HKEY_CURRENT_USER, key + L"\\third", L"", L"3"},
    };
    // The values are written in order: the first is stored, the second fails, and the third is
    // never tried.
    EXPECT_EQ(shell::WriteRegistryValues(values), denied);
    EXPECT_EQ(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\first", L""), L"1");
    EXPECT_FALSE(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\third", L"")) << "stops at the failure";
    RegCloseKey(deleted);

    EXPECT_EQ(shell::DeleteRegistryTree(HKEY_CURRENT_USER, L""), E_INVALIDARG) << "never a whole root";
    EXPECT_EQ(shell::DeleteRegistryTree(HKEY_CURRENT_USER, key), S_OK);
    EXPECT_FALSE(shell::ReadRegistryString(HKEY_CURRENT_USER, key + L"\\a\\b", L""));
    // Deleting a tree that is already gone is S_OK.
    EXPECT_EQ(shell::DeleteRegistryTree(HKEY_CURRENT_USER, key), S_OK);
    EXPECT_EQ(shell::GuidText(CLSID_PelmInfoTip), L"{105A5C08-4E26-11D7-A23F-00105A425177}");
}

TEST(ShellText, ConvertsAtTheShellsBoundary) {
    // Covers UTF-8 sequences of two, three and four bytes; the four-byte one becomes a surrogate
    // pair in the 16-bit wide text.
    EXPECT_EQ(shell::Utf8ToWide("\xC3\x85sa \xE6\xBC\xA2 \xF0\x9F\x9A\xA3"), L"\u00C5sa \u6F22 \U0001F6A3");
    // A byte that cannot start a UTF-8 sequence becomes U+FFFD; the literal is split so that b is
    // not read as part of the \xFF escape.
    EXPECT_EQ(shell::Utf8ToWide("a\xFF" "b"), L"a\uFFFDb");
    // 0x80 maps to U+20AC, not U+0080, so the conversion follows code page 1252 rather than
    // Latin-1.
    EXPECT_EQ(shell::Cp1252ToWide("\x80 \xC5\x9F"), L"\u20AC \u00C5\u0178");
    EXPECT_EQ(shell::WideToUtf8(L"\u00C5sa \U0001F6A3"), "\xC3\x85sa \xF0\x9F\x9A\xA3");
    EXPECT_EQ(shell::WideToUtf8(L""), "");
}

class PelmInfoUnregistered : public PelmInfoServer {};

TEST_F(PelmInfoUnregistered, ClassAndTypeLibraryAreGone) {
    Ref<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(CLSID_PelmInfoTip, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.putVoid()),
              REGDB_E_CLASSNOTREG);
    Ref<ITypeLib> library;
    // Once the server is unregistered, the type library cannot be loaded either.
    EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_PelmInfo, 1, 2, 0x409, library.put())));
}

}  // namespace
}  // namespace pelm::test
