#pragma once
// TPropertySheetExt: the property-sheet handler the shell creates for the Properties sheet
// of one data file. It adds one read-only page showing the file's kind and the recording
// part of its header. Inside the shell's process it never shows a message box: failures
// go to the debugger output and the shell gets the HRESULT.
#include <windows.h>
#include <prsht.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "shell/common/com_server.h"

namespace pelm::shell {

class TPropertySheetExt final : public IShellExtInit, public IShellPropSheetExt {
public:
    TPropertySheetExt() = default;
    TPropertySheetExt(const TPropertySheetExt&) = delete;
    TPropertySheetExt& operator=(const TPropertySheetExt&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IShellExtInit
    STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject* dataObject, HKEY progIdKey) override;

    // IShellPropSheetExt
    STDMETHODIMP AddPages(LPFNSVADDPROPSHEETPAGE addPage, LPARAM param) override;
    STDMETHODIMP ReplacePage(EXPPS pageId, LPFNSVADDPROPSHEETPAGE replaceWith,
                             LPARAM param) override;

    // The file the sheet describes, in full (no MAX_PATH limit).
    const std::wstring& fileName() const noexcept { return fileName_; }

private:
    ~TPropertySheetExt() = default;
    HRESULT InitializeShellExt(IDataObject* dataObject);

    ServerReference server_;
    RefCount refs_;
    std::wstring fileName_;
};

}  // namespace pelm::shell
