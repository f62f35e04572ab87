#pragma once
// The property page: its dialog procedure, the page callback and the texts it shows.
#include <windows.h>
#include <prsht.h>

#include <string>

namespace pelm::shell {

INT_PTR CALLBACK PropExtDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops the page's reference to its handler on PSPCB_RELEASE. Always 255: the shell may
// create the page.
UINT CALLBACK PropExtPageCallback(HWND window, UINT message, LPPROPSHEETPAGEW page);

// Fills the value controls from the file's header; they keep "-" when it cannot be read.
void FillPropertyPage(HWND page, const std::wstring& fileName);

// "PelmProp: <where> <what>" for the debugger: the shell's process shows no boxes. It
// never throws, so it may report an exception from a catch block at a COM boundary.
void DebugOutput(const wchar_t* where, const char* what) noexcept;

}  // namespace pelm::shell
