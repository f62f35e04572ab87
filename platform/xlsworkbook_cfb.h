#pragma once
// The OLE2 compound file around a workbook: version 3, 512-byte sectors, one stream
// named "Workbook" under the root entry. Streams of 4096 bytes and more live in normal
// sectors; the caller pads shorter ones, so no mini stream is ever needed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>

namespace pelm {

inline constexpr std::size_t kCfbMiniStreamCutoff = 4096;

// The stream as it is built: bytes appended in place. Unlike a vector it never fills
// memory that is about to be written, and a record is stored with one capacity check.
class ByteBuffer {
public:
    void reserve(std::size_t capacity) {
        if (capacity > capacity_) reallocate(capacity);
    }
    // Room for n more bytes at the end; the caller writes all of them.
    std::uint8_t* extend(std::size_t n) {
        if (n > capacity_ - size_) reallocate(std::max(size_ + n, 2 * capacity_));
        std::uint8_t* p = data_.get() + size_;
        size_ += n;
        return p;
    }
    void append(std::size_t n, std::uint8_t fill) { std::memset(extend(n), fill, n); }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    void reallocate(std::size_t capacity) {
        auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The layout of a compound file holding one stream of the given size.
struct CfbLayout {
    std::uint32_t streamSectors = 0;
    std::uint32_t directorySector = 0;  // right after the stream
    std::uint32_t fatSectors = 0;       // after the directory
    std::uint32_t difatSectors = 0;     // after the FAT, when more than 109 FAT sectors
    std::uint32_t totalSectors() const { return streamSectors + 1 + fatSectors + difatSectors; }
};
CfbLayout PlanCompoundFile(std::size_t streamSize);

// Hands the file to sink in order, in a few large pieces; false as soon as sink is.
// The stream must be at least kCfbMiniStreamCutoff bytes.
bool WriteCompoundFile(std::span<const std::uint8_t> stream,
                       const std::function<bool(const void*, std::size_t)>& sink);

}  // namespace pelm
