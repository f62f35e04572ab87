#pragma once
// TPelmInfoTip: the object the shell creates when the user points at a data file. The
// shell hands it the file's name (IPersistFile::Load) and asks for the tip text
// (IQueryInfo::GetInfoTip). It reads only the file's header, keeps nothing between
// objects, and shows nothing: it runs inside the shell's own process.
#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <string>

#include "platform/datetime.h"
#include "shell/common/com_server.h"
#include "shell/info/PelmInfo_TLB.h"

namespace pelm::shell {

class TPelmInfoTip final : public IPersistFile, public IQueryInfo, public IPelmInfoTip {
public:
    TPelmInfoTip();
    ~TPelmInfoTip();
    TPelmInfoTip(const TPelmInfoTip&) = delete;
    TPelmInfoTip& operator=(const TPelmInfoTip&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IPersist, IPersistFile: only Load does anything.
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override;
    STDMETHODIMP Load(LPCOLESTR fileName, DWORD mode) override;
    STDMETHODIMP Save(LPCOLESTR fileName, BOOL remember) override;
    STDMETHODIMP SaveCompleted(LPCOLESTR fileName) override;
    STDMETHODIMP GetCurFile(LPOLESTR* fileName) override;

    // IQueryInfo
    STDMETHODIMP GetInfoTip(DWORD flags, WCHAR** tip) override;
    STDMETHODIMP GetInfoFlags(DWORD* flags) override;

    // IDispatch, answered from the library's type library.
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override;

    // The tip text: heading, CR CR, labelled lines each ending CR LF; empty without a
    // file name or when the header cannot be read.
    std::wstring GetTipText() const;

private:
    // The dispatch type information of IPelmInfoTip (dispatch: true) or its vtable
    // interface, loaded from the library's own file on first use.
    HRESULT typeInfo(bool dispatch, ITypeInfo** info);

    ServerReference server_;
    RefCount refs_;
    IMalloc* malloc_ = nullptr;       // the shell's task allocator; none when SHGetMalloc failed
    std::wstring fileName_;           // UTF-16 as the shell gives it: no code page loses a character
    ITypeInfo* dispatchInfo_ = nullptr;
    ITypeInfo* interfaceInfo_ = nullptr;
};

// A header date in the user's locale: the short date, then the long time unless it is
// midnight; "-" for no date (not 1 < value < 73000) or when the system cannot format it.
std::string LocaleDateTimeText(TDateTime value);

}  // namespace pelm::shell
