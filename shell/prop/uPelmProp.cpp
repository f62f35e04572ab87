/*
 * Handles the Properties sheet for one file. Initialize reads the selection as a CF_HDROP drop
 * list and accepts it only when it holds exactly one file. AddPages then creates one dialog page
 * whose lParam points back at the handler. The page holds its own reference to the handler, taken
 * in AddPages and dropped by the page callback, so fileName stays valid while the dialog reads it.
 * Exceptions are caught at each COM entry and reported through DebugOutput.
 */
#include "shell/prop/uPelmProp.h"

#include <exception>
#include <utility>
#include <string>

#include "shell/common/module.h"
#include "shell/prop/uPelmProp_page.h"
#include "shell/prop/uPelmProp_res.h"

namespace pelm::shell {

namespace {

// The drop list of a data object, released with the object.
class DropList {
public:
    DropList() = default;
    DropList(const DropList&) = delete;
    DropList& operator=(const DropList&) = delete;
    ~DropList() {
        // TYMED_NULL marks a medium that was never filled, or was reset after a failed GetData,
        // and must not be released.
        if (medium_.tymed != TYMED_NULL) ReleaseStgMedium(&medium_);
    }

    HRESULT get(IDataObject* dataObject) {
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        const HRESULT hr = dataObject->GetData(&format, &medium_);
        if (FAILED(hr)) {
            // The reset makes the destructor skip ReleaseStgMedium after a failure.
            medium_ = {};
            return hr;
        }
        // Any other medium is refused as DV_E_TYMED, and the destructor still frees it.
        return medium_.tymed == TYMED_HGLOBAL && medium_.hGlobal != nullptr ? S_OK : DV_E_TYMED;
    }
    HDROP drop() const { return static_cast<HDROP>(medium_.hGlobal); }

private:
    STGMEDIUM medium_ = {};
};

// The one file of a drop list, however long its name; nothing for any other count.
bool SingleDroppedFile(HDROP drop, std::wstring& fileName) {
    // Index 0xFFFFFFFF asks for the file count, so zero or several files give false.
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return false;
    // A null buffer returns the name's length in characters, without the terminator.
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length == 0) return false;
    // Allows one character for the terminator DragQueryFileW writes, then resize drops it: a
    // 40-character path uses a 41-character buffer.
    std::wstring name(length + 1, L'\0');
    if (DragQueryFileW(drop, 0, name.data(), length + 1) != length) return false;
    name.resize(length);
    // fileName is set only on success, so a refused list leaves the earlier name in place.
    fileName = std::move(name);
    return true;
}

}  // namespace

STDMETHODIMP TPropertySheetExt::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IShellExtInit)) {
        *ppv = static_cast<IShellExtInit*>(this);
    } else if (IsEqualIID(riid, IID_IShellPropSheetExt)) {
        *ppv = static_cast<IShellPropSheetExt*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TPropertySheetExt::AddRef() { return refs_.addRef(); }

STDMETHODIMP_(ULONG) TPropertySheetExt::Release() {
    const ULONG left = refs_.release();
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP TPropertySheetExt::Initialize(PCIDLIST_ABSOLUTE, IDataObject* dataObject, HKEY) {
    // No exception may cross into the shell; each one becomes E_FAIL.
    try {
        return InitializeShellExt(dataObject);
    } catch (const std::exception& e) {
        DebugOutput(L"Initialize", e.what());
    } catch (...) {
        DebugOutput(L"Initialize", "unknown exception");
    }
    return E_FAIL;
}

HRESULT TPropertySheetExt::InitializeShellExt(IDataObject* dataObject) {
    if (dataObject == nullptr) {
        DebugOutput(L"Initialize", "no data object");
        return E_INVALIDARG;
    }
    DropList list;
    const HRESULT hr = list.get(dataObject);
    if (FAILED(hr)) return hr;
    // Several selected files get no page.
    return SingleDroppedFile(list.drop(), fileName_) ? S_OK : E_FAIL;
}

STDMETHODIMP TPropertySheetExt::AddPages(LPFNSVADDPROPSHEETPAGE addPage, LPARAM param) {
    if (addPage == nullptr) return E_INVALIDARG;
    try {
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof(page);
        // PSP_USEREFPARENT makes the page hold pcRefParent. PSP_USECALLBACK makes it call
        // PropExtPageCallback.
        page.dwFlags = PSP_USETITLE | PSP_USEREFPARENT | PSP_USECALLBACK;
        page.hInstance = ThisModule();
        page.pszTemplate = MAKEINTRESOURCEW(IDD_PELMPROP_PAGE);
        page.pszTitle = L"PELM properties";
        page.pfnDlgProc = PropExtDlgProc;
        // PropExtDlgProc reads the handler back from this field at WM_INITDIALOG.
        page.lParam = reinterpret_cast<LPARAM>(this);
        page.pfnCallback = PropExtPageCallback;
        // Keeps the library loaded while the page exists, after the shell released us.
        page.pcRefParent = ServerReferenceCounter();
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (handle == nullptr) return E_FAIL;
        // The page's reference, dropped by PropExtPageCallback when the page is released;
        // destroying a refused page releases it the same way.
        AddRef();
        if (!addPage(handle, param)) {
            DestroyPropertySheetPage(handle);
            return E_FAIL;
        }
        return S_OK;
    } catch (const std::exception& e) {
        DebugOutput(L"AddPages", e.what());
    } catch (...) {
        DebugOutput(L"AddPages", "unknown exception");
    }
    return E_FAIL;
}

STDMETHODIMP TPropertySheetExt::ReplacePage(EXPPS, LPFNSVADDPROPSHEETPAGE, LPARAM) {
    return E_NOTIMPL;
}

}  // namespace pelm::shell
