#pragma once
// Text conversions at the boundary to the shell, which speaks UTF-16. The core keeps
// text in UTF-8; header fields on disk are Windows-1252.
#include <string>
#include <string_view>

namespace pelm::shell {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring Utf8ToWide(std::string_view utf8);
// Every byte is one character; the code page is fixed, not the system's ANSI page.
std::wstring Cp1252ToWide(std::string_view cp1252);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace pelm::shell
