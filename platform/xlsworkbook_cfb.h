#pragma once
// The OLE2 compound file around a workbook: version 3, 512-byte sectors, one stream
// named "Workbook" under the root entry. Streams of 4096 bytes and more live in normal
// sectors; the caller pads shorter ones, so no mini stream is ever needed.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pelm {

inline constexpr std::size_t kCfbMiniStreamCutoff = 4096;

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
bool WriteCompoundFile(const std::vector<std::uint8_t>& stream,
                       const std::function<bool(const void*, std::size_t)>& sink);

}  // namespace pelm
