/*
 * Converts between UTF-16 and UTF-8 or Windows-1252 in two Win32 passes: the first measures the
 * output, and the second fills a string of exactly that size. Empty input, input longer than
 * INT_MAX and a failed conversion all return an empty string, so a caller cannot tell an empty
 * text from a failure.
 */
#include "shell/common/text.h"

#include <windows.h>

#include <climits>

namespace pelm::shell {

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int inLength = static_cast<int>(text.size());
    // The length is given explicitly, so no null is counted, and n is exactly the output length.
    const int n = MultiByteToWideChar(codePage, 0, text.data(), inLength, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), inLength, wide.data(), n);
    return wide;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::wstring Cp1252ToWide(std::string_view cp1252) { return ToWide(1252, cp1252); }

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int inLength = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace pelm::shell
