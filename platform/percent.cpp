/*
 * Copies each byte the keep callback accepts and turns every other byte into '%' and two
 * upper-case hex digits, high nibble first: byte 0x2F gives "%2F".
 */
#include "platform/percent.h"

namespace pelm {

std::string PercentEscaped(std::string_view bytes, bool (*keep)(unsigned char)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        }
    }
    return escaped;
}

}  // namespace pelm
