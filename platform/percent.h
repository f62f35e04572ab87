#pragma once
// Bytes written as in URLs: every byte a caller does not keep as it is becomes "%XX"
// (upper-case hex). The file-name forms that must survive any bytes (the trash's info
// files, the desktop's escaped names) share it, each with its own bytes kept.
#include <string>
#include <string_view>

namespace pelm {

std::string PercentEscaped(std::string_view bytes, bool (*keep)(unsigned char));

}  // namespace pelm
