// The class id of the property-sheet handler; the test host uses it too.
#pragma once
#include <windows.h>

namespace pelm::shell {

// {A7A735A0-499F-11D7-A23F-00105A425177}
inline constexpr CLSID CLSID_PelmProp = {
    0xA7A735A0, 0x499F, 0x11D7, {0xA2, 0x3F, 0x00, 0x10, 0x5A, 0x42, 0x51, 0x77}};

inline constexpr const wchar_t* PelmPropName = L"PelmProp";
inline constexpr const wchar_t* PelmPropProgId = L"PelmProp.PelmProp";

}  // namespace pelm::shell
