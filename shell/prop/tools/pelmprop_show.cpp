// Shows the property page of one file in a Properties sheet for a few seconds, as the
// shell would, for a screenshot under wine (the library registered with regsvr32):
//   wine pelmprop_show.exe FILE [SECONDS]
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <prsht.h>
#include <commctrl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "shell/prop/pelmprop_clsid.h"

namespace {

// A drop list of one file, as the shell hands a selection to Initialize.
class OneFileDropList final : public IDataObject {
public:
    // GetData builds a fresh drop list from this path on each call.
    explicit OneFileDropList(std::wstring file) : file_(std::move(file)) {}
    OneFileDropList(const OneFileDropList&) = delete;
    OneFileDropList& operator=(const OneFileDropList&) = delete;
    virtual ~OneFileDropList() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IDataObject*>(this);
        return S_OK;
    }
    // Neither count changes or reaches zero, so no caller can make the object delete itself.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // lives on main's stack
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Only CF_HDROP in an HGLOBAL is offered, which is the format DropList::get asks for.
        if (format->cfFormat != CF_HDROP || (format->tymed & TYMED_HGLOBAL) == 0) return DV_E_FORMATETC;
        // The size covers DROPFILES, then the wide name, its null and the list's closing null: a
        // 10-character path needs sizeof(DROPFILES) + 12 * 2 bytes.
        const std::size_t bytes = sizeof(DROPFILES) + (file_.size() + 2) * sizeof(wchar_t);
        // GMEM_ZEROINIT supplies both terminating nulls, since copy writes none, and zeroes the
        // rest of DROPFILES.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
        if (block == nullptr) return E_OUTOFMEMORY;
        auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
        // pFiles is the byte offset of the name list from the start of the structure.
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        file_.copy(reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(drop) + sizeof(DROPFILES)), file_.size());
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // Without pUnkForRelease, the receiver frees the block itself through ReleaseStgMedium.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    std::wstring file_;
};

BOOL CALLBACK CollectPage(HPROPSHEETPAGE page, LPARAM param) {
    // Runs once per page the handler adds; param is the address of wmain's vector.
    reinterpret_cast<std::vector<HPROPSHEETPAGE>*>(param)->push_back(page);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: pelmprop_show FILE [SECONDS]\n", stderr);
        return 2;
    }
    // Without a second argument the sheet stays five seconds. A non-number gives 0, so the sheet
    // closes at once.
    const DWORD seconds = argc > 2 ? static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)) : 5;
    // Apartment threading matches the ThreadingModel the handler registers.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    // Property sheets need the common controls registered before any page is created.
    InitCommonControlsEx(&controls);
    std::vector<HPROPSHEETPAGE> pages;
    {
        IShellExtInit* init = nullptr;
        // The handler is created through COM, as the shell does, so this works only when the
        // library is registered.
        if (FAILED(CoCreateInstance(pelm::shell::CLSID_PelmProp, nullptr, CLSCTX_INPROC_SERVER, IID_IShellExtInit,
                                    reinterpret_cast<void**>(&init)))) {
            std::fputs("PelmProp is not registered\n", stderr);
            return 1;
        }
        // Initialize copies the file name into the handler, so nothing refers to this object after
        // the block ends.
        OneFileDropList selection(argv[1]);
        IShellPropSheetExt* sheetExt = nullptr;
        if (SUCCEEDED(init->Initialize(nullptr, &selection, nullptr)) &&
            SUCCEEDED(init->QueryInterface(IID_IShellPropSheetExt, reinterpret_cast<void**>(&sheetExt)))) {
            // Each page keeps its own reference to the handler, so both interfaces can be released
            // right after.
            sheetExt->AddPages(CollectPage, reinterpret_cast<LPARAM>(&pages));
            sheetExt->Release();
        }
        init->Release();
    }
    if (pages.empty()) return 1;
    // With no slash or backslash, find_last_of gives npos, and npos + 1 wraps to 0, keeping the
    // whole argument.
    const std::wstring name = std::wstring(argv[1]).substr(std::wstring(argv[1]).find_last_of(L"\\/") + 1);
    PROPSHEETHEADERW header = {};
    header.dwSize = sizeof(header);
    // Modeless, so PropertySheetW returns the window at once and the loop below can close it on
    // time.
    header.dwFlags = PSH_MODELESS | PSH_PROPTITLE | PSH_NOAPPLYNOW;
    header.pszCaption = name.c_str();
    header.nPages = static_cast<UINT>(pages.size());
    header.phpage = pages.data();
    HWND sheet = reinterpret_cast<HWND>(PropertySheetW(&header));
    if (sheet == nullptr) return 1;
    // Moves the sheet to the screen's top-left corner without resizing, so its place is
    // predictable.
    SetWindowPos(sheet, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The deadline is in milliseconds: the default of 5 seconds ends 5000 ms from now.
    const DWORD end = GetTickCount() + seconds * 1000;
    MSG msg;
    while (GetTickCount() < end) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Lets the sheet handle Tab and keyboard navigation before ordinary dispatch.
            if (!PropSheet_IsDialogMessage(sheet, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        // Sleeps between message sweeps so the wait does not spin the processor.
        Sleep(20);
    }
    DestroyWindow(sheet);
    CoUninitialize();
    return 0;
}
