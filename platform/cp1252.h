#pragma once
// Windows-1252 <-> UTF-8 at the file boundary. Text is UTF-8 in memory.
#include <cstddef>
#include <string>
#include <string_view>

namespace pelm {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81 0x8D 0x8F 0x90 0x9D) map to the C1 control of the same value.
std::string Cp1252ToUtf8(std::string_view cp1252);

// Characters outside Windows-1252, and invalid UTF-8 sequences, become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// UTF-16 code units of a UTF-8 text, for file formats that store UTF-16 (workbooks).
// Invalid UTF-8 sequences become U+FFFD; characters beyond U+FFFF a surrogate pair.
std::u16string Utf8ToUtf16(std::string_view utf8);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The characters of a UTF-8 text, one per lead byte: its length in Windows-1252.
std::size_t Utf8CharCount(std::string_view utf8);

}  // namespace pelm
