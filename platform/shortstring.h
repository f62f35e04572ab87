#pragma once
// Length-prefixed text of at most N Windows-1252 characters, stored as a length byte
// followed by N bytes: the layout of every text field in the packed file records.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp1252.h"

namespace pelm {

#pragma pack(push, 1)
template <std::size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
    std::uint8_t length = 0;
    char chars[N] = {};

    static constexpr std::size_t capacity = N;

    // Raw Windows-1252 bytes, cut to the capacity; a length byte larger than the
    // capacity (a damaged file) is read as the capacity.
    std::string_view bytes() const {
        std::size_t n = length <= N ? length : N;
        return std::string_view(chars, n);
    }
    void setBytes(std::string_view raw) {
        std::size_t n = raw.size() <= N ? raw.size() : N;
        std::memset(chars, 0, N);
        std::memcpy(chars, raw.data(), n);
        length = static_cast<std::uint8_t>(n);
    }
    // UTF-8 text in memory, Windows-1252 in the record.
    std::string str() const { return Cp1252ToUtf8(bytes()); }
    void set(std::string_view utf8) { setBytes(Utf8ToCp1252(utf8)); }
    bool empty() const { return length == 0; }
};
#pragma pack(pop)

static_assert(sizeof(ShortString<255>) == 256);
static_assert(sizeof(ShortString<20>) == 21);

}  // namespace pelm
