/*
 * Writes one stream as a version-3 compound file with 512-byte sectors: the header, the stream's
 * sectors from sector 0, one directory sector, then the FAT and DIFAT sectors. PlanCompoundFile
 * fixes every sector number first, and FileHeader, Fat and Difat all derive their numbers from
 * that CfbLayout, so they must be built from the same plan. The sink receives the parts in file
 * order, and writing stops at its first refusal. No mini stream or mini FAT is written, so the
 * stream is expected to be at least the mini-stream cutoff long.
 */
#include "platform/xlsworkbook_cfb.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace pelm {
namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr std::uint32_t kHeaderDifatEntries = 109;
constexpr std::uint32_t kFreeSect = 0xFFFFFFFF;
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;

using Sector = std::array<std::uint8_t, kSectorSize>;

void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// Rounds up: CeilDiv(1000, 512) is 2, and a size of zero gives 0.
std::uint32_t CeilDiv(std::size_t a, std::size_t b) { return static_cast<std::uint32_t>((a + b - 1) / b); }

// Sector numbers of the FAT sectors, in order.
std::uint32_t FatSectorId(const CfbLayout& l, std::uint32_t i) { return l.streamSectors + 1 + i; }
// The DIFAT sectors come right after the FAT sectors, which follow the directory.
std::uint32_t DifatSectorId(const CfbLayout& l, std::uint32_t i) {
    return l.streamSectors + 1 + l.fatSectors + i;
}

Sector FileHeader(const CfbLayout& l) {
    Sector h{};
    static constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h.data(), kSignature, 8);
    Put16(&h[0x18], 0x003E);  // minor version
    Put16(&h[0x1A], 0x0003);  // major version 3: 512-byte sectors
    Put16(&h[0x1C], 0xFFFE);  // little-endian
    Put16(&h[0x1E], 9);       // sector size 2^9
    Put16(&h[0x20], 6);       // mini sector size 2^6
    Put32(&h[0x28], 0);       // directory sectors: always 0 in version 3
    Put32(&h[0x2C], l.fatSectors);
    Put32(&h[0x30], l.directorySector);
    Put32(&h[0x34], 0);       // transactions are not used
    Put32(&h[0x38], static_cast<std::uint32_t>(kCfbMiniStreamCutoff));
    Put32(&h[0x3C], kEndOfChain);  // no mini FAT
    Put32(&h[0x40], 0);
    // The header's DIFAT chain starts at the first DIFAT sector, or ends at once when the 109
    // header slots hold every FAT sector number.
    Put32(&h[0x44], l.difatSectors ? DifatSectorId(l, 0) : kEndOfChain);
    Put32(&h[0x48], l.difatSectors);
    // Header slots past the last FAT sector are marked free.
    for (std::uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(&h[0x4C + 4 * i], i < l.fatSectors ? FatSectorId(l, i) : kFreeSect);
    return h;
}

// The name is stored as UTF-16 units and its length counts bytes with the terminator ("Workbook"
// gives 18); the terminator and all fields left unset stay zero from the zero-filled sector.
// Neither sibling exists.
void DirectoryEntry(std::uint8_t* e, std::u16string_view name, std::uint8_t type, std::uint32_t child,
                    std::uint32_t start, std::uint32_t size) {
    for (std::size_t i = 0; i < name.size(); ++i) Put16(e + 2 * i, name[i]);
    Put16(e + 0x40, static_cast<std::uint32_t>(2 * (name.size() + 1)));  // with the terminator
    e[0x42] = type;
    e[0x43] = 1;  // black: a tree of one node each is trivially balanced
    Put32(e + 0x44, kNoStream);
    Put32(e + 0x48, kNoStream);
    Put32(e + 0x4C, child);
    Put32(e + 0x74, start);
    Put32(e + 0x78, size);
}

Sector Directory(std::size_t streamSize) {
    Sector d{};
    // The root's child 1 is the Workbook entry; its start is end-of-chain because there is no mini
    // stream.
    DirectoryEntry(&d[0], u"Root Entry", 5, 1, kEndOfChain, 0);
    // The stream begins at sector 0, straight after the header.
    DirectoryEntry(&d[128], u"Workbook", 2, kNoStream, 0, static_cast<std::uint32_t>(streamSize));
    // Sibling and child fields of the unused slots must say no stream, since zero would name entry
    // 0.
    for (std::size_t at : {std::size_t{256}, std::size_t{384}}) {  // unused entries
        Put32(&d[at + 0x44], kNoStream);
        Put32(&d[at + 0x48], kNoStream);
        Put32(&d[at + 0x4C], kNoStream);
    }
    return d;
}

std::vector<std::uint8_t> Fat(const CfbLayout& l) {
    // One 4-byte entry per sector, padded with free entries to whole FAT sectors.
    std::vector<std::uint32_t> fat(std::size_t{l.fatSectors} * kEntriesPerSector, kFreeSect);
    for (std::uint32_t i = 0; i < l.streamSectors; ++i)
        fat[i] = i + 1 < l.streamSectors ? i + 1 : kEndOfChain;
    fat[l.directorySector] = kEndOfChain;
    for (std::uint32_t i = 0; i < l.fatSectors; ++i) fat[FatSectorId(l, i)] = kFatSect;
    for (std::uint32_t i = 0; i < l.difatSectors; ++i) fat[DifatSectorId(l, i)] = kDifSect;
    std::vector<std::uint8_t> bytes(fat.size() * 4);
    for (std::size_t i = 0; i < fat.size(); ++i) Put32(&bytes[4 * i], fat[i]);
    return bytes;
}

// The FAT sector numbers beyond the header's 109, 127 to a sector, each sector ending
// with the number of the next one.
std::vector<std::uint8_t> Difat(const CfbLayout& l) {
    // Filled with 0xFF so every slot not set below reads as a free sector.
    std::vector<std::uint8_t> bytes(std::size_t{l.difatSectors} * kSectorSize, 0xFF);
    for (std::uint32_t s = 0; s < l.difatSectors; ++s) {
        std::uint8_t* sector = &bytes[std::size_t{s} * kSectorSize];
        for (std::uint32_t k = 0; k < kEntriesPerSector - 1; ++k) {
            // Sector 0 slot 0 holds FAT sector 109, the first one the header has no room for.
            const std::uint32_t fatIndex = kHeaderDifatEntries + s * (kEntriesPerSector - 1) + k;
            if (fatIndex < l.fatSectors) Put32(sector + 4 * k, FatSectorId(l, fatIndex));
        }
        // The last 4 bytes of each DIFAT sector link to the next one, or end the chain.
        Put32(sector + kSectorSize - 4, s + 1 < l.difatSectors ? DifatSectorId(l, s + 1) : kEndOfChain);
    }
    return bytes;
}

}  // namespace

CfbLayout PlanCompoundFile(std::size_t streamSize) {
    CfbLayout l;
    l.streamSectors = CeilDiv(streamSize, kSectorSize);
    l.directorySector = l.streamSectors;
    // The FAT covers its own sectors and the DIFAT's: grow both until they suffice.
    for (;;) {
        // More FAT sectors can need more DIFAT sectors and both add to the total, so the counts
        // are recomputed until one pass changes neither.
        const std::uint32_t fat = CeilDiv(l.totalSectors(), kEntriesPerSector);
        const std::uint32_t difat =
            fat > kHeaderDifatEntries ? CeilDiv(fat - kHeaderDifatEntries, kEntriesPerSector - 1) : 0;
        if (fat == l.fatSectors && difat == l.difatSectors) return l;
        // The counts never shrink, so the loop cannot swing between two sizes.
        l.fatSectors = std::max(fat, l.fatSectors);
        l.difatSectors = std::max(difat, l.difatSectors);
    }
}

bool WriteCompoundFile(std::span<const std::uint8_t> stream,
                       const std::function<bool(const void*, std::size_t)>& sink) {
    const CfbLayout l = PlanCompoundFile(stream.size());
    const Sector header = FileHeader(l);
    if (!sink(header.data(), header.size())) return false;
    if (!stream.empty() && !sink(stream.data(), stream.size())) return false;
    static constexpr Sector kZeros{};
    // Pads the stream to whole sectors: 4100 bytes take 9 sectors and 508 zero bytes; the padding
    // is below 512, so kZeros covers it.
    const std::size_t padding = std::size_t{l.streamSectors} * kSectorSize - stream.size();
    if (padding && !sink(kZeros.data(), padding)) return false;
    const Sector directory = Directory(stream.size());
    if (!sink(directory.data(), directory.size())) return false;
    const std::vector<std::uint8_t> fat = Fat(l);
    if (!sink(fat.data(), fat.size())) return false;
    const std::vector<std::uint8_t> difat = Difat(l);
    // With no DIFAT sectors nothing is left to write and the result is true.
    return difat.empty() || sink(difat.data(), difat.size());
}

}  // namespace pelm
