/*
 * Drives the page's window. PropExtDlgProc takes the handler from the page description at
 * WM_INITDIALOG and fills the value controls once from the file header read by the core.
 * PropExtPageCallback drops the handler reference the page took at creation. Every value is
 * converted to UTF-16 and cut to MaxValueLength before it is set.
 */
#include "shell/prop/uPelmProp_page.h"

#include <cstdint>
#include <exception>
#include <string>

#include "core/untFiles.h"
#include "core/untTypes.h"
#include "shell/common/locale.h"
#include "shell/common/text.h"
#include "shell/prop/uPelmProp.h"
#include "shell/prop/uPelmProp_res.h"

namespace pelm::shell {

namespace {

constexpr std::size_t MaxValueLength = 255;

void SetValue(HWND page, int id, std::wstring text) {
    // Longer values are cut: a 300-character description shows its first 255 characters.
    if (text.size() > MaxValueLength) text.resize(MaxValueLength);
    SetDlgItemTextW(page, id, text.c_str());
}

}  // namespace

void DebugOutput(const wchar_t* where, const char* what) noexcept {
    try {
        // Building the message allocates and may throw; the catch keeps noexcept from ending the
        // process.
        OutputDebugStringW((L"PelmProp: " + std::wstring(where) + L" " + Utf8ToWide(what)).c_str());
    } catch (...) {
        OutputDebugStringW(where);  // no memory for the whole message
    }
}

void FillPropertyPage(HWND page, const std::wstring& fileName) {
    TVtgHeader header;
    std::uint32_t version = 0;
    // The core's file layer opens UTF-8 names as UTF-16 and long ones with the long-path prefix.
    if (!ReadFileHeader(WideToUtf8(fileName), header, version, false)) return;
    SetValue(page, IDC_PELMPROP_KIND, Utf8ToWide(FormatFileKind(header.ContentType, header.FileType)));
    // Header text fields are decoded as Windows-1252, while the core returns the kind and the date
    // as UTF-8.
    SetValue(page, IDC_PELMPROP_TITLE, Cp1252ToWide(header.Title.bytes()));
    SetValue(page, IDC_PELMPROP_NAME, Cp1252ToWide(header.Name.bytes()));
    SetValue(page, IDC_PELMPROP_DESCRIPTION, Cp1252ToWide(header.Description.bytes()));
    SetValue(page, IDC_PELMPROP_DATE, Utf8ToWide(FormatDateTimeOrDash(header.Date, UserFormatSettings())));
    SetValue(page, IDC_PELMPROP_TYPE, Cp1252ToWide(header.Type.bytes()));
    SetValue(page, IDC_PELMPROP_EVENT, Cp1252ToWide(header.Event.bytes()));
    SetValue(page, IDC_PELMPROP_NOTE, Cp1252ToWide(header.Note.bytes()));
}

INT_PTR CALLBACK PropExtDlgProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG: {
            // lParam is the page description; its parameter is the handler.
            const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
            auto* handler = page != nullptr ? reinterpret_cast<TPropertySheetExt*>(page->lParam) : nullptr;
            // Stored in the window's user data; the pointer is null when the message carries no
            // page description.
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(handler));
            if (handler != nullptr) FillPropertyPage(window, handler->fileName());
            SetWindowLongPtrW(window, DWLP_MSGRESULT, 0);
            // TRUE lets the dialog manager set the default focus.
            return TRUE;
        }
        case WM_NOTIFY: {
            const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
            if (notify == nullptr) return FALSE;
            if (notify->code == PSN_APPLY) {
                // Nothing here can be changed: after Apply the sheet only offers to close.
                SendMessageW(GetParent(window), PSM_CANCELTOCLOSE, 0, 0);
                // Results go through DWLP_MSGRESULT, since the procedure's return value only says
                // the message was handled.
                SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
                return TRUE;
            }
            if (notify->code == PSN_KILLACTIVE) {
                SetWindowLongPtrW(window, DWLP_MSGRESULT, FALSE);  // the page may be left
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
        }
    } catch (const std::exception& e) {
        DebugOutput(L"PropExtDlgProc", e.what());
    } catch (...) {
        DebugOutput(L"PropExtDlgProc", "unknown exception");
    }
    return FALSE;
}

UINT CALLBACK PropExtPageCallback(HWND, UINT message, LPPROPSHEETPAGEW page) {
    if (message == PSPCB_RELEASE && page != nullptr) {
        // This is the pointer AddPages stored; releasing it balances the AddRef made there.
        auto* handler = reinterpret_cast<TPropertySheetExt*>(page->lParam);
        if (handler != nullptr) handler->Release();
    }
    return 255;
}

}  // namespace pelm::shell
