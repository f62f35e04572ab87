#pragma once
// Identifiers of the library's type library (PelmInfo.idl) and its dual interface.
#include <windows.h>
#include <oaidl.h>

namespace pelm::shell {

inline constexpr GUID LIBID_PelmInfo = {0x105A5C05, 0x4E26, 0x11D7, {0xA2, 0x3F, 0x00, 0x10, 0x5A, 0x42, 0x51, 0x77}};
inline constexpr IID IID_IPelmInfoTip = {0x105A5C06, 0x4E26, 0x11D7, {0xA2, 0x3F, 0x00, 0x10, 0x5A, 0x42, 0x51, 0x77}};
inline constexpr CLSID CLSID_PelmInfoTip = {0x105A5C08, 0x4E26, 0x11D7,
                                            {0xA2, 0x3F, 0x00, 0x10, 0x5A, 0x42, 0x51, 0x77}};

inline constexpr WORD PelmInfoMajorVersion = 1;
inline constexpr WORD PelmInfoMinorVersion = 2;
inline constexpr LCID PelmInfoLocale = 0x0409;

inline constexpr const wchar_t* PelmInfoTipProgId = L"PelmInfo.PelmInfoTip";
inline constexpr const wchar_t* PelmInfoTipDescription = L"PelmInfoTip Object";

// Dual and member-less: IDispatch is all it has.
struct IPelmInfoTip : public IDispatch {};

}  // namespace pelm::shell
