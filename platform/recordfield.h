#pragma once
// One field of a record held as raw bytes. Files and host are both little-endian (the
// packed records rely on it too), so a field is its bytes as they stand; memcpy because
// offsets in old layouts need not be aligned.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelm {

template <typename T>
T LoadField(const std::uint8_t* record, std::size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

template <typename T>
void StoreField(std::uint8_t* record, std::size_t offset, T value) {
    std::memcpy(record + offset, &value, sizeof(T));
}

}  // namespace pelm
