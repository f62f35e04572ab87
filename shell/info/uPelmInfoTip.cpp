/*
 * Serves the shell's info tip for a data file. The shell calls Load, which only stores the file
 * name, and then GetInfoTip, which has the core build the text from the file's header and returns
 * it in a block from the shell's task allocator. The IDispatch calls load the type library from
 * this module's own file on first use. Both type infos stay cached until the object is destroyed.
 */
#include "shell/info/uPelmInfoTip.h"

#include <cstring>

#include "core/uPelmInfoTip_text.h"
#include "core/untFiles.h"
#include "shell/common/locale.h"
#include "shell/common/module.h"
#include "shell/common/text.h"

namespace pelm::shell {

namespace {

// Releases and nulls in one step, so the destructor can run it on members that were never set.
template <class T>
void ReleaseAndClear(T*& p) {
    if (p != nullptr) p->Release();
    p = nullptr;
}

}  // namespace

std::string LocaleDateTimeText(TDateTime value) {
    // The core's short date and long time in the user's Windows conventions; "-" without
    // a beep when there is nothing to show, as this is the shell's process.
    return FormatDateTimeOrDash(value, UserFormatSettings());
}

TPelmInfoTip::TPelmInfoTip() {
    // Without an allocator, GetInfoTip answers E_OUTOFMEMORY rather than return text the shell
    // could not free.
    if (FAILED(SHGetMalloc(&malloc_))) malloc_ = nullptr;
}

TPelmInfoTip::~TPelmInfoTip() {
    ReleaseAndClear(interfaceInfo_);
    ReleaseAndClear(dispatchInfo_);
    ReleaseAndClear(malloc_);
}

STDMETHODIMP TPelmInfoTip::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    // IUnknown always answers with the IPersistFile subobject, so identity comparisons by IUnknown
    // pointer agree.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IPersist) || IsEqualIID(riid, IID_IPersistFile)) {
        *ppv = static_cast<IPersistFile*>(this);
    } else if (IsEqualIID(riid, IID_IQueryInfo)) {
        *ppv = static_cast<IQueryInfo*>(this);
    } else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IPelmInfoTip)) {
        *ppv = static_cast<IPelmInfoTip*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TPelmInfoTip::AddRef() { return refs_.addRef(); }

STDMETHODIMP_(ULONG) TPelmInfoTip::Release() {
    const ULONG left = refs_.release();
    // The last release destroys the object; left is a local, so returning it afterwards touches no
    // member.
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP TPelmInfoTip::GetClassID(CLSID*) { return E_NOTIMPL; }
STDMETHODIMP TPelmInfoTip::IsDirty() { return E_NOTIMPL; }
STDMETHODIMP TPelmInfoTip::Save(LPCOLESTR, BOOL) { return E_NOTIMPL; }
STDMETHODIMP TPelmInfoTip::SaveCompleted(LPCOLESTR) { return E_NOTIMPL; }
STDMETHODIMP TPelmInfoTip::GetCurFile(LPOLESTR*) { return E_NOTIMPL; }

STDMETHODIMP TPelmInfoTip::Load(LPCOLESTR fileName, DWORD) {
    // A null name is kept as empty, for which GetTipText returns no text.
    fileName_ = fileName != nullptr ? std::wstring(fileName) : std::wstring();
    return S_OK;
}

std::wstring TPelmInfoTip::GetTipText() const {
    if (fileName_.empty()) return {};
    // The UTF-16 name becomes UTF-8 for the core, and the core's UTF-8 text becomes UTF-16 for the
    // shell.
    return Utf8ToWide(FileInfoTipText(WideToUtf8(fileName_), LocaleDateTimeText));
}

STDMETHODIMP TPelmInfoTip::GetInfoTip(DWORD, WCHAR** tip) {
    if (tip == nullptr) return E_POINTER;
    *tip = nullptr;
    if (malloc_ == nullptr) return E_OUTOFMEMORY;
    std::wstring text;
    try {
        text = GetTipText();
    } catch (...) {  // nothing may escape into the shell; an unreadable file gives no text
        text.clear();
    }
    // Counts the terminating null, which memcpy copies too: a 10-character tip needs (10 + 1) * 2
    // = 22 bytes.
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    // The shell frees the tip with its task allocator, so the block must come from malloc_.
    auto* block = static_cast<WCHAR*>(malloc_->Alloc(bytes));
    if (block == nullptr) return E_OUTOFMEMORY;
    std::memcpy(block, text.c_str(), bytes);
    *tip = block;
    return S_OK;
}

STDMETHODIMP TPelmInfoTip::GetInfoFlags(DWORD* flags) {
    if (flags != nullptr) *flags = 0;
    return E_NOTIMPL;
}

HRESULT TPelmInfoTip::typeInfo(bool dispatch, ITypeInfo** info) {
    *info = nullptr;
    // dispatchInfo_ doubles as the loaded flag, so only the first call reads the library.
    if (dispatchInfo_ == nullptr) {
        ITypeLib* library = nullptr;
        // REGKIND_NONE loads the library embedded in this module without registering it.
        HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library);
        if (FAILED(hr)) return hr;
        hr = library->GetTypeInfoOfGuid(IID_IPelmInfoTip, &dispatchInfo_);
        library->Release();
        if (FAILED(hr)) return hr;
        // A dual interface's entry is its dispatch side; the vtable side hangs off it.
        HREFTYPE vtable = 0;
        // Index -1 on a dual interface's dispatch info gives the reference to its vtable side.
        // Without it, interfaceInfo_ stays null and the dispatch info serves both requests.
        if (SUCCEEDED(dispatchInfo_->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable))) {
            dispatchInfo_->GetRefTypeInfo(vtable, &interfaceInfo_);
        }
    }
    // GetTypeInfo asks for the dispatch side. GetIDsOfNames and Invoke ask for the vtable side
    // that DispInvoke calls through.
    ITypeInfo* chosen = dispatch || interfaceInfo_ == nullptr ? dispatchInfo_ : interfaceInfo_;
    chosen->AddRef();
    *info = chosen;
    return S_OK;
}

STDMETHODIMP TPelmInfoTip::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

STDMETHODIMP TPelmInfoTip::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return typeInfo(true, info);
}

STDMETHODIMP TPelmInfoTip::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    // IDispatch requires IID_NULL here; any other riid is refused.
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = typeInfo(false, &info);
    if (FAILED(hr)) return hr;
    hr = DispGetIDsOfNames(info, names, count, ids);
    info->Release();
    return hr;
}

STDMETHODIMP TPelmInfoTip::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argError) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    ITypeInfo* info = nullptr;
    HRESULT hr = typeInfo(false, &info);
    if (FAILED(hr)) return hr;
    hr = DispInvoke(static_cast<IPelmInfoTip*>(this), info, id, flags, params, result, exception, argError);
    info->Release();
    return hr;
}

}  // namespace pelm::shell
