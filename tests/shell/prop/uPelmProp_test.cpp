// The property-sheet handler as the shell drives it, under wine: a data object with a
// drop list, Initialize, AddPages, a real comctl32 property sheet, the page's release.
// The library is registered with regsvr32 and created through the registry.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <prsht.h>
#include <commctrl.h>
#include <sddl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/common/locale.h"
#include "shell/prop/pelmprop_clsid.h"
#include "shell/prop/uPelmProp_res.h"

namespace {

using pelm::shell::CLSID_PelmProp;

// The registration test makes this machine-wide key read-only for a single DllRegisterServer call.
constexpr const wchar_t* ApprovedKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Shell Extensions\\Approved";

// The same two-call conversion as the info host's helpers: measure with a null buffer, then fill;
// empty input skips both calls.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// The checks here use non-fatal EXPECT, so a failed step is reported and the test goes on; the
// message is given as UTF-8.
void Check(bool ok, const std::wstring& what) { EXPECT_TRUE(ok) << Utf8(what); }

void CheckResult(HRESULT got, HRESULT want, const std::wstring& what) {
    // Cast to unsigned so failure codes print as unsigned numbers rather than negative longs.
    EXPECT_EQ(static_cast<unsigned long>(got), static_cast<unsigned long>(want)) << Utf8(what);
}

void CheckText(const std::wstring& got, const std::wstring& want, const std::wstring& what) {
    // Compared as UTF-8 so that a mismatch prints as readable text.
    EXPECT_EQ(Utf8(got), Utf8(want)) << Utf8(what);
}

// An interface pointer released at the end of its scope.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { reset(); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Releases any held pointer first, so a Ref reused as an out parameter never leaks the old
    // one.
    T** out() {
        reset();
        return &p_;
    }
    void reset() {
        if (p_ != nullptr) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

// The data object the shell hands to Initialize: a drop list (CF_HDROP in global memory)
// with the given files, or no drop list at all.
class DropDataObject final : public IDataObject {
public:
    // With offerDropList false, GetData and QueryGetData decline every format, for the case with
    // no drop list.
    DropDataObject(std::vector<std::wstring> files, bool offerDropList)
        : files_(std::move(files)), offer_(offerDropList) {}
    DropDataObject(const DropDataObject&) = delete;
    DropDataObject& operator=(const DropDataObject&) = delete;
    virtual ~DropDataObject() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *ppv = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of its test; the count only shows that every reference came back.
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs_); }
    // Never deletes: the object sits on the caller's stack and refs_ starts at 1 for that owner,
    // so references() back at 1 means every AddRef was matched.
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs_); }
    LONG references() const { return refs_; }

    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) return E_INVALIDARG;
        if (!offer_ || format->cfFormat != CF_HDROP) return DV_E_FORMATETC;
        if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
        // One terminator per name plus the list's final one; example: one name of 8 characters
        // gives 1 + 9 = 10 characters, 20 bytes after the DROPFILES header.
        std::size_t chars = 1;
        for (const std::wstring& f : files_) chars += f.size() + 1;
        const std::size_t bytes = sizeof(DROPFILES) + chars * sizeof(wchar_t);
        // GMEM_ZEROINIT supplies every terminator, since copy writes only the characters; an empty
        // list yields the final terminator alone.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (block == nullptr) return E_OUTOFMEMORY;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
        // pFiles is the offset of the names from the start of the block; fWide marks them as
        // UTF-16.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        auto* names = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES));
        for (const std::wstring& f : files_) {
            f.copy(names, f.size());
            names += f.size() + 1;
        }
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no pUnkForRelease the receiver owns the block and frees it through
        // ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    // Declines on the format alone; the medium type is checked only in GetData.
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        return offer_ && format != nullptr && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // ptd in the output is cleared before declining.
        if (out != nullptr) out->ptd = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::vector<std::wstring> files_;
    bool offer_;
    LONG refs_ = 1;
};

// Goes through the registry entries written by regsvr32 and asks first for IShellExtInit, as the
// shell does.
HRESULT CreateHandler(Ref<IShellExtInit>& init) {
    return CoCreateInstance(CLSID_PelmProp, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                            reinterpret_cast<void**>(init.out()));
}

// The library's own answer; a library no longer loaded has nothing alive.
HRESULT LibraryCanUnloadNow() {
    // GetModuleHandleW takes no reference, so this check does not keep the library loaded; a
    // library that is not loaded counts as S_OK.
    HMODULE module = GetModuleHandleW(L"PelmProp.dll");
    if (module == nullptr) return S_OK;
    auto canUnload = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    // A loaded library without the export gives E_FAIL, which fails any check for S_OK or S_FALSE.
    return canUnload != nullptr ? canUnload() : E_FAIL;
}

BOOL CALLBACK CollectPage(HPROPSHEETPAGE page, LPARAM param) {
    // param is the caller's page vector; TRUE tells AddPages the page was taken.
    reinterpret_cast<std::vector<HPROPSHEETPAGE>*>(param)->push_back(page);
    return TRUE;
}

// Refuses every page, as a shell that cannot take it would; AddPages then answers E_FAIL in the
// lifetime test.
BOOL CALLBACK RefusePage(HPROPSHEETPAGE, LPARAM) { return FALSE; }

void PumpMessages(HWND sheet) {
    MSG msg;
    // Drains the queue without waiting for new messages.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Messages go through the sheet's dialog handling while it exists; once it is null or
        // destroyed they are dispatched plainly.
        if (sheet == nullptr || !IsWindow(sheet) || !PropSheet_IsDialogMessage(sheet, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

HWND OpenSheet(std::vector<HPROPSHEETPAGE>& pages) {
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    // Modeless, so PropertySheetW returns the sheet's window instead of running its own loop, and
    // the test can read the sheet while it is open.
    header.dwFlags = PSH_MODELESS;
    header.hInstance = GetModuleHandleW(nullptr);
    header.pszCaption = L"Properties";
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    // One pump so the first page is created and filled before the caller reads it.
    PumpMessages(sheet);
    return sheet;
}

// Closes a modeless sheet the way its Cancel button does.
void CloseSheet(HWND sheet) {
    PropSheet_PressButton(sheet, PSBTN_CANCEL);
    // A modeless sheet does not destroy itself; its current page becomes null once Cancel has been
    // handled, waited for at most 500 × 10 ms.
    for (int i = 0; i < 500 && PropSheet_GetCurrentPageHwnd(sheet) != nullptr; ++i) {
        PumpMessages(sheet);
        Sleep(10);
    }
    // The owner destroys the sheet; the last pump passes null so nothing is routed through the
    // gone window.
    DestroyWindow(sheet);
    PumpMessages(nullptr);
}

std::wstring WindowText(HWND window) {
    // The length can exceed the real text, so the string is cut to the count GetWindowTextW
    // returns; 0 or less leaves it empty.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

// The handler initialised with one file, its pages added.
struct OpenedHandler {
    Ref<IShellExtInit> init;
    Ref<IShellPropSheetExt> sheetExt;
    // Members are destroyed in reverse order, pages first; the page handles themselves are not
    // destroyed here.
    std::vector<HPROPSHEETPAGE> pages;
};

// Creates the handler, initialises it with a one-file drop list, asks for IShellPropSheetExt and
// adds pages, in the shell's order; each failure is reported and returns false so the caller skips
// its checks.
bool PrepareHandler(const std::wstring& file, OpenedHandler& opened) {
    HRESULT hr = CreateHandler(opened.init);
    CheckResult(hr, S_OK, L"CoCreateInstance through the registry");
    if (FAILED(hr)) return false;
    // The data object lives only for Initialize; references() == 1 afterwards shows the handler
    // kept no reference to it.
    DropDataObject data({file}, true);
    hr = opened.init->Initialize(nullptr, &data, nullptr);
    CheckResult(hr, S_OK, L"Initialize with " + file);
    Check(data.references() == 1, L"the data object gets every reference back");
    if (FAILED(hr)) return false;
    hr = opened.init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(opened.sheetExt.out()));
    CheckResult(hr, S_OK, L"QueryInterface IShellPropSheetExt");
    if (FAILED(hr)) return false;
    hr = opened.sheetExt->AddPages(CollectPage, reinterpret_cast<LPARAM>(&opened.pages));
    CheckResult(hr, S_OK, L"AddPages");
    // Exactly one page is required; any other count returns false.
    Check(opened.pages.size() == 1, L"AddPages adds one page");
    return SUCCEEDED(hr) && opened.pages.size() == 1;
}

// ---- files -------------------------------------------------------------------------

// A folder given as a Unix path on the command line, as wine sees it.
std::wstring DosPath(const std::wstring& unixPath) {
    using ToDos = WCHAR*(CDECL*)(const char*);
    // wine_get_dos_file_name is looked up at run time; its result is allocated on the process heap
    // and freed with HeapFree.
    auto toDos = reinterpret_cast<ToDos>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos != nullptr) {
        WCHAR* dos = toDos(Utf8(unixPath).c_str());
        if (dos != nullptr) {
            std::wstring result(dos);
            HeapFree(GetProcessHeap(), 0, dos);
            return result;
        }
    }
    // Without that export the Unix root is taken as drive Z:, with slashes turned into
    // backslashes.
    std::wstring result = L"Z:" + unixPath;
    for (wchar_t& c : result) {
        if (c == L'/') c = L'\\';
    }
    return result;
}

std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

// Removes a folder and everything in it, by long-form paths: the shell's own delete
// works in MAX_PATH buffers and goes astray on deeper trees.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found = {};
    // Paths stay plain and are prefixed at each call, so the recursion always receives plain
    // paths.
    HANDLE search = FindFirstFileW(LongForm(folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            // Tested before the directory bit, which a directory link also carries.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                RemoveDirectoryW(LongForm(path).c_str());  // a link: never what it points to
            } else if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                RemoveTree(path);
            } else {
                DeleteFileW(LongForm(path).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Removes the folder once its contents are gone.
    RemoveDirectoryW(LongForm(folder).c_str());
}

// A private folder under the temporary folder, removed with everything in it.
class WorkFolder {
public:
    WorkFolder() {
        wchar_t temp[MAX_PATH + 1] = {};
        const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
        // Later code relies on a drive-letter path: LongForm needs it absolute and PlaceFixture
        // starts its search at index 3, after X:\. Otherwise the whole run ends with exit code 2.
        if (n < 3 || n > MAX_PATH || temp[1] != L':') {
            std::printf("no temporary folder\n");
            std::exit(2);
        }
        // The process id keeps two concurrent runs apart.
        path_ = std::wstring(temp) + L"pelmprop-host-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    // Removes the folder and everything copied into it, deep trees included.
    ~WorkFolder() { RemoveTree(path_); }
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
};

// Copies a fixture into folder (created with its parents, however long); with
// localWriteTime the copy's last-write time is set to that local time, which the
// headers made up for foreign files show.
std::wstring PlaceFixture(const std::wstring& dataFolder, const std::wstring& fixture, const std::wstring& folder,
                          const SYSTEMTIME* localWriteTime = nullptr, const wchar_t* newName = nullptr) {
    for (std::size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
        CreateDirectoryW(LongForm(folder.substr(0, at)).c_str(), nullptr);
    }
    CreateDirectoryW(LongForm(folder).c_str(), nullptr);
    // Without newName the copy keeps the fixture's last path part.
    const std::wstring name = newName != nullptr ? newName : fixture.substr(fixture.find_last_of(L'\\') + 1);
    const std::wstring target = folder + L"\\" + name;
    Check(CopyFileW(LongForm(dataFolder + L"\\" + fixture).c_str(), LongForm(target).c_str(), FALSE) != 0,
          L"copy " + fixture);
    if (localWriteTime != nullptr) {
        SYSTEMTIME utc = {};
        FILETIME written = {};
        // nullptr takes the active time zone, so the page, which shows local time, shows the given
        // wall-clock value.
        TzSpecificLocalTimeToSystemTime(nullptr, localWriteTime, &utc);
        SystemTimeToFileTime(&utc, &written);
        HANDLE file = CreateFileW(LongForm(target).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        Check(file != INVALID_HANDLE_VALUE && SetFileTime(file, nullptr, nullptr, &written) != 0,
              L"set the write time of " + name);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    // Returns the plain path; callers add the prefix where they need it.
    return target;
}

// ---- checks ------------------------------------------------------------------------

constexpr std::array<int, 8> ValueIds = {IDC_PELMPROP_KIND, IDC_PELMPROP_TITLE, IDC_PELMPROP_NAME,
                                         IDC_PELMPROP_DESCRIPTION, IDC_PELMPROP_DATE, IDC_PELMPROP_TYPE,
                                         IDC_PELMPROP_EVENT, IDC_PELMPROP_NOTE};
using PageTexts = std::array<std::wstring, 8>;
// What each value control holds before a header fills it, as the template test checks.
const PageTexts AllDashes = {L"-", L"-", L"-", L"-", L"-", L"-", L"-", L"-"};

PageTexts ReadPage(HWND page) {
    PageTexts texts;
    // Index i holds control ValueIds[i]; index 4 is the date, which the German test reads.
    for (std::size_t i = 0; i < ValueIds.size(); ++i) texts[i] = WindowText(GetDlgItem(page, ValueIds[i]));
    return texts;
}

void CheckPage(const std::wstring& name, const PageTexts& got, const PageTexts& want) {
    for (std::size_t i = 0; i < ValueIds.size(); ++i) {
        // Each mismatch is reported with its control id.
        CheckText(got[i], want[i], name + L": control " + std::to_wstring(ValueIds[i]));
    }
}

// Shows the page of file in a sheet and returns its texts; removeFirst deletes the file
// after Initialize, as when it vanishes while the sheet opens.
bool ShowPage(const std::wstring& file, PageTexts& texts, bool removeFirst = false) {
    // removeFirst deletes the file after AddPages and before the sheet opens, so the page is built
    // with the file already gone.
    OpenedHandler opened;
    if (!PrepareHandler(file, opened)) return false;
    if (removeFirst) Check(DeleteFileW(LongForm(file).c_str()) != 0, L"delete " + file);
    HWND sheet = OpenSheet(opened.pages);
    Check(sheet != nullptr, L"PropertySheetW opens a modeless sheet");
    if (sheet == nullptr) return false;
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    Check(page != nullptr, L"the sheet shows the page");
    if (page != nullptr) texts = ReadPage(page);
    wchar_t tab[64] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = tab;
    item.cchTextMax = 64;
    // The tab's caption is the page title; 64 characters hold it.
    SendMessageW(PropSheet_GetTabControl(sheet), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    CheckText(tab, L"PELM properties", L"page title");
    CloseSheet(sheet);
    // The result says only whether the page existed; text and tab mismatches have already been
    // reported.
    return page != nullptr;
}

// 63 parts "001." to "063." of four characters each make 252; "END" brings the note to 255.
const std::wstring Note255 = [] {
    std::wstring note;
    for (int k = 1; k <= 63; ++k) {
        wchar_t part[8];
        swprintf(part, 8, L"%03d.", k);
        note += part;
    }
    return note.substr(0, 252) + L"END";
}();

// prop_full.vtg as shown under the default English locale, with noon in 12-hour form.
const PageTexts FullTraining = {L"Training (VTG)", L"Morning row", L"Zo\u00eb Rower", L"Steady 10 km",
                                L"3/15/2023 12:00:00 PM", L"Steady state", L"Club race \u20ac5",
                                L"Caf\u00e9 afterwards"};

// The tests' data folder, as wine names it.
std::wstring DataFolder() { return DosPath(Wide(PELM_TEST_DATA)); }

// The apartment and common controls of the shell's thread, for the whole run.
class ShellThread : public ::testing::Environment {
public:
    void SetUp() override {
        // All tests here run on the main thread, so one apartment and one common-control setup
        // serve the whole run.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        // ICC_WIN95_CLASSES covers the tab control the sheet uses.
        InitCommonControlsEx(&controls);
    }
    void TearDown() override { CoUninitialize(); }
};
// Registered during static initialisation; gtest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const shellThread = ::testing::AddGlobalTestEnvironment(new ShellThread);

TEST(PelmPropInitialize, TakesExactlyOneFileFromTheDropList) {
    struct Case {
        const wchar_t* name;
        std::vector<std::wstring> files;
        bool offerDropList;
        bool noDataObject;
        HRESULT want;
    };
    // Only a single file is accepted; the no-drop-list case expects the data object's own
    // DV_E_FORMATETC passed back.
    const Case cases[] = {
        {L"one file", {L"C:\\rowing\\one.vtg"}, true, false, S_OK},
        {L"two files get no page", {L"C:\\rowing\\one.vtg", L"C:\\rowing\\two.vtg"}, true, false, E_FAIL},
        {L"an empty drop list", {}, true, false, E_FAIL},
        {L"no drop list: the data object's answer", {}, false, false, DV_E_FORMATETC},
        {L"no data object", {}, true, true, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        Ref<IShellExtInit> init;
        const HRESULT created = CreateHandler(init);
        CheckResult(created, S_OK, L"CoCreateInstance through the registry");
        // A creation failure ends the whole test, since no later case could run.
        if (FAILED(created)) return;
        DropDataObject data(c.files, c.offerDropList);
        const HRESULT hr = init->Initialize(nullptr, c.noDataObject ? nullptr : &data, nullptr);
        CheckResult(hr, c.want, std::wstring(L"Initialize: ") + c.name);
        // Checked for every case, failing ones included.
        Check(data.references() == 1, std::wstring(L"every data object reference returned: ") + c.name);
    }
}

TEST(PelmPropInitialize, AnswersForItsTwoInterfacesAndReplacesNoPage) {
    // ReplacePage is for control panels only.
    Ref<IShellExtInit> init;
    ASSERT_EQ(CreateHandler(init), S_OK);
    Ref<IShellPropSheetExt> sheetExt;
    CheckResult(init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(sheetExt.out())), S_OK,
                L"QueryInterface IShellPropSheetExt");
    if (sheetExt.get() != nullptr) {
        CheckResult(sheetExt->ReplacePage(0, CollectPage, 0), E_NOTIMPL, L"ReplacePage");
    }
    Ref<IPersistFile> persist;
    // IPersistFile stands for any interface the handler lacks.
    CheckResult(init->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(persist.out())), E_NOINTERFACE,
                L"QueryInterface of an interface it does not have");
}

struct PageCase {
    const wchar_t* name;
    const wchar_t* fixture;  // relative to the data folder
    PageTexts want;
};

TEST(PelmPropPage, ShowsTheRecordingFieldsOfTrainings) {
    const std::wstring dataFolder = DataFolder();
    WorkFolder work;
    // These copies keep whatever write time the copy gives them, so the dates come from the
    // headers; all land in one work folder under their own names.
    const PageCase cases[] = {
        {L"a saved training", L"shell\\prop_full.vtg", FullTraining},
        {L"an empty title shows empty, midnight the date alone", L"shell\\prop_empty_title.vtg",
         {L"Training (VTG)", L"", L"Zo\u00eb Rower", L"Steady 10 km", L"3/15/2023", L"Steady state",
          L"Club race \u20ac5", L"Caf\u00e9 afterwards"}},
        {L"a 255-character note whole, no kind and no date", L"shell\\prop_note255.vtg",
         {L"-", L"Morning row", L"Zo\u00eb Rower", L"Steady 10 km", L"-", L"Steady state", L"Club race \u20ac5",
          Note255}},
        {L"a damaged training", L"vtg\\truncated_header.vtg", AllDashes},
    };
    for (const PageCase& c : cases) {
        const std::wstring file = PlaceFixture(dataFolder, c.fixture, work.path());
        PageTexts got;
        if (ShowPage(file, got)) CheckPage(c.name, got, c.want);
    }
}

TEST(PelmPropPage, ShowsTheHeadersMadeUpForForeignFiles) {
    const std::wstring dataFolder = DataFolder();
    WorkFolder work;
    // Files of the other formats, which carry no header of their own: kind and recording
    // fields as the readers make them up, the date from the file's last write.
    const SYSTEMTIME written = {2024, 5, 1, 6, 7, 8, 9, 0};  // Monday 6 May 2024, 07:08:09
    // The written time in the default English format.
    const std::wstring date = L"5/6/2024 7:08:09 AM";
    const auto madeUp = [&](const wchar_t* title, const wchar_t* name) {
        // Foreign files give a made-up title and name, a dash for the kind, and empty description,
        // type, event and note.
        return PageTexts{L"-", title, name, L"", date, L"", L"", L""};
    };
    // The .qlo export names the rower after its file, the other formats give Anyone, and the .ved
    // case shows a dash for the date although a write time is set.
    const PageCase foreign[] = {
        {L"a .qlo export: the rower named as the file", L"legacy\\strokes.qlo", madeUp(L"strokes", L"strokes")},
        {L"user settings (.ini)", L"legacy\\user.ini", madeUp(L"user", L"Anyone")},
        {L"a session (.ves)", L"legacy\\session.ves", madeUp(L"session", L"Anyone")},
        {L"a stroke (.vtr)", L"legacy\\stroke.vtr", madeUp(L"stroke", L"Anyone")},
        {L"user settings (.mki)", L"legacy\\user.mki", madeUp(L"user", L"Anyone")},
        {L"a session (.mks)", L"legacy\\session.mks", madeUp(L"session", L"Anyone")},
        {L"a stroke (.mkr)", L"legacy\\stroke.mkr", madeUp(L"stroke", L"Anyone")},
        {L"a desktop (.ved): its windows counted, no date", L"legacy\\listed.ved",
         {L"Desktop (VED)", L"", L"", L"4 window(s), 2 training(s)", L"-", L"", L"", L""}},
    };
    for (const PageCase& c : foreign) {
        // Every copy gets the same local write time.
        const std::wstring file = PlaceFixture(dataFolder, c.fixture, work.path(), &written);
        PageTexts got;
        if (ShowPage(file, got)) CheckPage(c.name, got, c.want);
    }

}

TEST(PelmPropPage, ShowsDashesForAFileThatVanishedAfterItWasSelected) {
    WorkFolder work;
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path());
    PageTexts got;
    // AllDashes: none of the file's fields reach the page.
    if (ShowPage(file, got, true)) CheckPage(L"a vanished file", got, AllDashes);
}

TEST(PelmPropPage, ReadsANameOutsideEveryAnsiCodePage) {
    WorkFolder work;
    // The name holds letters outside every ANSI code page, while the content is prop_full.vtg, so
    // the page must match FullTraining.
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path(), nullptr,
                                           L"\u00c6r\u00f8 \u015d \u65e5\u672c.vtg");
    PageTexts got;
    if (ShowPage(file, got)) CheckPage(L"a name outside the ANSI code page", got, FullTraining);
}

TEST(PelmPropPage, ReadsAPathLongerThanMaxPathWhole) {
    // A cut name would name another file, or none.
    WorkFolder work;
    std::wstring folder = work.path();
    while (folder.size() < 300) folder += L"\\a-long-folder-name-of-forty-characters-x";
    // Example: each step adds 41 characters, so a work path of about 30 characters reaches 317
    // after seven steps; PlaceFixture creates every level through its long form.
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", folder);
    // Stops before ShowPage unless the path really is longer than MAX_PATH.
    ASSERT_GT(file.size(), static_cast<std::size_t>(MAX_PATH));
    PageTexts got;
    if (ShowPage(file, got)) CheckPage(L"a path of " + std::to_wstring(file.size()) + L" characters", got, FullTraining);
}

// The page's template: 18 plain static texts (no group or tab stop) at their places in
// dialog units, the values reading "-" until a header fills them.
TEST(PelmPropPage, HasTheEighteenPlainStaticsOfItsTemplate) {
    struct Control {
        int id;
        const wchar_t* text;
        RECT units;  // x, y, width, height, each mapped to pixels on its own as dialogs do
    };
    // Ten labels from 201 and eight value controls from 302, 18 in all; only the note's box is 80
    // units high.
    const Control controls[] = {
        {201, L"Training", {10, 10, 50, 8}},    {202, L"Type", {15, 22, 50, 8}},
        {203, L"Recording", {10, 40, 50, 8}},   {204, L"Title", {15, 52, 50, 8}},
        {205, L"Name", {15, 64, 50, 8}},        {206, L"Description", {15, 76, 50, 8}},
        {207, L"Date/time", {15, 88, 50, 8}},   {208, L"Type", {15, 100, 50, 8}},
        {209, L"Event", {15, 112, 50, 8}},      {210, L"Note", {15, 124, 50, 8}},
        {302, L"-", {60, 22, 150, 8}},          {304, L"-", {60, 52, 150, 8}},
        {305, L"-", {60, 64, 150, 8}},          {306, L"-", {60, 76, 150, 8}},
        {307, L"-", {60, 88, 150, 8}},          {308, L"-", {60, 100, 150, 8}},
        {309, L"-", {60, 112, 150, 8}},         {310, L"-", {60, 124, 150, 80}},
    };
    WorkFolder work;
    OpenedHandler opened;
    // missing.vtg is never created, so every value keeps its template text.
    ASSERT_TRUE(PrepareHandler(work.path() + L"\\missing.vtg", opened));
    HWND sheet = OpenSheet(opened.pages);
    ASSERT_NE(sheet, nullptr);
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    ASSERT_NE(page, nullptr);
    int children = 0;
    // Counts direct children only.
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) ++children;
    EXPECT_EQ(children, 18);
    for (const Control& c : controls) {
        const std::wstring name = L"control " + std::to_wstring(c.id);
        HWND control = GetDlgItem(page, c.id);
        ASSERT_NE(control, nullptr) << Utf8(name);
        CheckText(WindowText(control), c.text, name);
        wchar_t className[32] = {};
        GetClassNameW(control, className, 32);
        CheckText(className, L"Static", name + L" class");
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        // SS_LEFT is 0, so the masked style must have no group, no tab stop and the left-aligned
        // static type.
        EXPECT_EQ(style & (WS_GROUP | WS_TABSTOP | SS_TYPEMASK), SS_LEFT) << Utf8(name);
        RECT want = c.units;
        // MapDialogRect uses the page's dialog base units, so the expectation follows the page's
        // font.
        MapDialogRect(page, &want);
        RECT got = {};
        GetWindowRect(control, &got);
        // The screen rectangle is moved into the page's client coordinates, then turned into x, y,
        // width and height for the comparison.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&got), 2);
        const RECT gotSize = {got.left, got.top, got.right - got.left, got.bottom - got.top};
        EXPECT_TRUE(EqualRect(&gotSize, &want) != 0)
            << Utf8(name) << ": " << gotSize.left << "," << gotSize.top << "," << gotSize.right << ","
            << gotSize.bottom << " want " << want.left << "," << want.top << "," << want.right << "," << want.bottom;
    }
    CloseSheet(sheet);
}

TEST(PelmPropSheet, ApplyTurnsCancelIntoCloseAndWritesNothing) {
    WorkFolder work;
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path());
    WIN32_FILE_ATTRIBUTE_DATA before = {};
    // Last write and size before the sheet opens, compared after it closes.
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &before);
    OpenedHandler opened;
    ASSERT_TRUE(PrepareHandler(file, opened));
    HWND sheet = OpenSheet(opened.pages);
    ASSERT_NE(sheet, nullptr) << "PropertySheetW opens a modeless sheet";
    HWND ok = GetDlgItem(sheet, IDOK);
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    // OK must still read OK here, so the Close text checked below is caused by Apply.
    CheckText(WindowText(ok), L"OK", L"OK before Apply");
    Check(IsWindowEnabled(cancel) != 0, L"Cancel is enabled before Apply");
    // PSN_KILLACTIVE answered 0 lets Apply go on to PSN_APPLY.
    Check(PropSheet_Apply(sheet) != 0, L"Apply is accepted");
    PumpMessages(sheet);
    // comctl32's answer to PSM_CANCELTOCLOSE: OK becomes Close, Cancel is disabled.
    CheckText(WindowText(ok), L"Close", L"OK after Apply");
    Check(IsWindowEnabled(cancel) == 0, L"Cancel is disabled after Apply");
    CloseSheet(sheet);
    WIN32_FILE_ATTRIBUTE_DATA after = {};
    GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &after);
    Check(CompareFileTime(&before.ftLastWriteTime, &after.ftLastWriteTime) == 0 &&
              before.nFileSizeLow == after.nFileSizeLow,
          L"Apply writes nothing to the file");
}

TEST(PelmPropLifetime, ThePageKeepsHandlerAndLibraryUntilTheSheetCloses) {
    WorkFolder work;
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path());
    {
        // The shell lets go of the handler once the page is added.
        std::vector<HPROPSHEETPAGE> pages;
        {
            OpenedHandler opened;
            ASSERT_TRUE(PrepareHandler(file, opened));
            // The page handles are copied out before the handler's Refs go out of scope, as the
            // shell keeps only the pages.
            pages = opened.pages;
        }
        // S_FALSE: the unshown page still keeps the library in use.
        CheckResult(LibraryCanUnloadNow(), S_FALSE, L"DllCanUnloadNow with a page not yet shown");
        HWND sheet = OpenSheet(pages);
        Check(sheet != nullptr, L"PropertySheetW opens a modeless sheet");
        CheckResult(LibraryCanUnloadNow(), S_FALSE, L"DllCanUnloadNow while the sheet is open");
        if (sheet != nullptr) CloseSheet(sheet);
        // Closing the sheet destroys the page, the last holder.
        CheckResult(LibraryCanUnloadNow(), S_OK, L"DllCanUnloadNow after the sheet closed");
    }
}

TEST(PelmPropLifetime, ARefusedPageIsDestroyedWithItsReference) {
    WorkFolder work;
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path());
    {
        Ref<IShellExtInit> init;
        ASSERT_EQ(CreateHandler(init), S_OK);
        DropDataObject data({file}, true);
        CheckResult(init->Initialize(nullptr, &data, nullptr), S_OK, L"Initialize");
        Ref<IShellPropSheetExt> sheetExt;
        init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(sheetExt.out()));
        ASSERT_NE(sheetExt.get(), nullptr);
        // A refused page must not be left holding the handler.
        CheckResult(sheetExt->AddPages(RefusePage, 0), E_FAIL, L"AddPages when the shell refuses the page");
        sheetExt.reset();
        // AddRef answers the new count; 2 means only init's own reference and this one remain.
        Check(init->AddRef() == 2, L"a refused page holds no reference");
        // Balances the AddRef above.
        init->Release();
        init.reset();
        CheckResult(LibraryCanUnloadNow(), S_OK, L"DllCanUnloadNow after a refused page");
    }
}

TEST(PelmPropLifetime, APageDestroyedUnshownReleasesItsHandler) {
    WorkFolder work;
    const std::wstring file = PlaceFixture(DataFolder(), L"shell\\prop_full.vtg", work.path());
    std::vector<HPROPSHEETPAGE> pages;
    {
        OpenedHandler opened;
        ASSERT_TRUE(PrepareHandler(file, opened));
        pages = opened.pages;
    }
    // Destroying a page that was never shown must release its handler too.
    for (HPROPSHEETPAGE page : pages) DestroyPropertySheetPage(page);
    CheckResult(LibraryCanUnloadNow(), S_OK, L"DllCanUnloadNow after the page was destroyed unshown");
}

bool KeyExists(HKEY root, const std::wstring& key) {
    HKEY handle = nullptr;
    // Read access is enough to tell that the key exists.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// Registration must report a machine-wide key it could not write, as for a user
// without administrator rights: the approved list's key refuses writing for a moment.
// The class keys written before it are taken back: no half registration stays.
TEST(PelmPropRegistration, ReportsAnApprovedListItCannotWriteAndLeavesNoClassKeys) {
    const std::wstring classKey = L"CLSID\\{A7A735A0-499F-11D7-A23F-00105A425177}";
    const std::array<std::wstring, 4> classKeys = {classKey, classKey + L"\\InprocServer32",
                                                   classKey + L"\\ProgID", L"PelmProp.PelmProp"};
    // Loaded here to call DllRegisterServer directly; FreeLibrary at the end balances it.
    HMODULE library = LoadLibraryW(L"PelmProp.dll");
    ASSERT_NE(library, nullptr);
    auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_NE(registerServer, nullptr);
    HKEY approved = nullptr;
    // READ_CONTROL and WRITE_DAC are granted at open, so this handle can still read and restore
    // the DACL after the DACL denies writing.
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, ApprovedKey, 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &approved,
                    nullptr);
    ASSERT_NE(approved, nullptr) << "the approved list's key";
    // Keep the key's own security to put it back.
    DWORD size = 0;
    // This first call, with no buffer, only reports the size needed.
    RegGetKeySecurity(approved, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> original(size);
    const bool saved = size > 0 && RegGetKeySecurity(approved, DACL_SECURITY_INFORMATION, original.data(),
                                                     &size) == ERROR_SUCCESS;
    Check(saved, L"the approved list's security is read");
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    // A protected DACL granting everyone key read and nothing else.
    ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr);
    Check(readOnly != nullptr &&
              RegSetKeySecurity(approved, DACL_SECURITY_INFORMATION, readOnly) == ERROR_SUCCESS,
          L"the approved list is made read-only");
    const HRESULT refused = registerServer();
    // The DACL goes back right after the one call, before any check is made.
    if (saved) RegSetKeySecurity(approved, DACL_SECURITY_INFORMATION, original.data());
    if (readOnly != nullptr) LocalFree(readOnly);
    RegCloseKey(approved);
    CheckResult(refused, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED),
                L"DllRegisterServer reports the approved list it could not write");
    // Each class key written before the refusal must be gone.
    for (const std::wstring& key : classKeys) Check(!KeyExists(HKEY_CLASSES_ROOT, key), L"rolled back: " + key);
    // The full registration back for the other checks.
    CheckResult(registerServer(), S_OK, L"DllRegisterServer with a writable approved list");
    // Later tests in the same run create the handler through these keys.
    for (const std::wstring& key : classKeys) Check(KeyExists(HKEY_CLASSES_ROOT, key), L"registered: " + key);
    FreeLibrary(library);
}

// The locale's patterns in the core's notation: the date and time the page shows follow
// the user's settings.
TEST(UserFormatSettings, WindowsPatternsInTheCoreNotation) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* separator;
        bool time;
        const char* want;
    };
    // The locale separator becomes / in dates and : in times, month M becomes m and minutes mm
    // become nn, tt becomes AMPM, H and HH become h and hh, the era gg is dropped, and quoted
    // letters come out one by one in double quotes, as 'de' gives "d""e".
    const Case cases[] = {
        {L"M/d/yyyy", L"/", false, "m/d/yyyy"},
        {L"dd.MM.yyyy", L".", false, "dd/mm/yyyy"},
        {L"yyyy-MM-dd", L"-", false, "yyyy/mm/dd"},
        {L"d. MMMM yyyy", L".", false, "d/ mmmm yyyy"},
        {L"dddd, MMMM d, yyyy", L"/", false, "dddd, mmmm d, yyyy"},
        {L"yy/M/d", L"/", false, "yy/m/d"},
        {L"gg yyyy/MM/dd", L"/", false, "yyyy/mm/dd"},
        {L"yyyy'\u5e74'M'\u6708'd'\u65e5'", L"/", false, "yyyy\xe5\xb9\xb4m\xe6\x9c\x88" "d\xe6\x97\xa5"},
        {L"d 'de' MMMM 'de' yyyy", L"/", false, "d \"d\"\"e\" mmmm \"d\"\"e\" yyyy"},
        {L"h:mm:ss tt", L":", true, "h:nn:ss AMPM"},
        {L"HH:mm:ss", L":", true, "hh:nn:ss"},
        {L"tt h:mm", L":", true, "AMPM h:nn"},
        {L"H.mm.ss", L".", true, "h:nn:ss"},
        {L"HH' h 'mm", L":", true, "hh \"h\" nn"},
        {L"h:mm 'o''clock'", L":", true, "h:nn \"o\"\"'\"\"c\"\"l\"\"o\"\"c\"\"k\""},
    };
    for (const Case& c : cases) {
        // Example: "H.mm.ss" with separator "." gives "h:nn:ss".
        EXPECT_EQ(pelm::shell::WindowsPatternToFormat(c.pattern, c.separator, c.time), c.want) << Utf8(c.pattern);
    }
}

TEST(UserFormatSettings, ComeFromTheUsersLocale) {
    // wine's default user locale here is English (United States).
    const pelm::FormatSettings user = pelm::shell::UserFormatSettings();
    // These expect the default English (United States) user locale.
    Check(user.ShortDateFormat == "m/d/yyyy", L"the user's short date");
    Check(user.LongTimeFormat == "h:nn:ss AMPM", L"the user's long time");
    // March in slot 2 and Sun in slot 0 put January and Sunday at index 0.
    Check(user.LongMonthNames[2] == "March" && user.ShortDayNames[0] == "Sun", L"month and day names");
}

// Run by themselves with a German user locale (LC_ALL=de_DE.UTF-8 under wine): the page's
// date is the user's, not the program's US defaults.
TEST(PelmPropGermanUser, PageDatesFollowTheUsersLocale) {
    // Stops at once unless the run uses the German user locale these checks are written for.
    ASSERT_EQ(GetUserDefaultLCID(), 0x0407u) << "run with LC_ALL=de_DE.UTF-8";
    WorkFolder work;
    const PageCase cases[] = {
        {L"noon", L"shell\\prop_full.vtg", FullTraining},
        {L"midnight: the date alone", L"shell\\prop_empty_title.vtg", FullTraining},
    };
    // Dates from the fixtures' headers, day first; the midnight one shows no time.
    const std::wstring want[] = {L"15.3.2023 12:00:00", L"15.3.2023"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::wstring file = PlaceFixture(DataFolder(), cases[i].fixture, work.path());
        PageTexts got;
        // Only the date control, index 4, is compared.
        if (ShowPage(file, got)) CheckText(got[4], want[i], cases[i].name);
    }
}

TEST(PelmPropGermanUser, FormatSettingsComeFromTheGermanLocale) {
    ASSERT_EQ(GetUserDefaultLCID(), 0x0407u) << "run with LC_ALL=de_DE.UTF-8";
    const pelm::FormatSettings user = pelm::shell::UserFormatSettings();
    EXPECT_EQ(user.DateSeparator, ".");
    // The German d.M.yyyy written with / as the separator, as the pattern cases show.
    EXPECT_EQ(user.ShortDateFormat, "d/m/yyyy");
    EXPECT_EQ(user.LongTimeFormat, "hh:nn:ss");
    EXPECT_EQ(user.DecimalSeparator, ",");
    EXPECT_EQ(user.LongMonthNames[2], "M\xc3\xa4rz");
}

}  // namespace
