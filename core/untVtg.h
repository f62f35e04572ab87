#pragma once
// The training file (.vtg): "MIL ", a version word and self-describing chunks of the
// packed records. Readers never show a box unless asked to (showErrors); they never
// trust a count before the bytes are there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/untTypes.h"

namespace pelm {

constexpr std::uint32_t VtgFirstChunkedVersion = 0x00080500;  // 0.8.5.0
constexpr std::int32_t VtgMaxStrokes = 65535;                 // the stroke number is a word
constexpr std::int32_t VtgMaxIntervals = 65535;               // so is the interval number
constexpr std::size_t VtgOldHeaderSize = 1024;                // fixed header before 0.8.5.0
constexpr std::size_t VtgChunkHeadSize = 7;                   // type byte, size word, count

// Chunk types, in the order the writer stores them. Type 0 marks a damaged file; the
// readers skip any type they do not know.
enum VtgChunkType : std::uint8_t {
    VtgChunkDamaged = 0,
    VtgChunkHeader = 1,
    VtgChunkSettings = 2,
    VtgChunkStrokes = 3,
    VtgChunkCurves = 4,
    VtgChunkIntervals = 5,
    VtgChunkWorkout = 6,
    VtgChunkRaw = 7,
};

// Writes the whole training through a temporary file renamed over the target, so a
// failed write never destroys the previous file. The caller sets the header fields
// that describe the file (file name, save time, data size, codes, GUID) before.
bool WriteVtgFile(const std::string& fileName, const TTraining& training, bool showErrors = true);

// Reads a whole training into a training the caller has emptied.
bool ReadVtgFile(const std::string& fileName, TTraining& training, bool showErrors = false);

// Reads only the header, from either layout; version receives the file's version word
// (0 when it could not be read).
bool ReadVtgHeader(const std::string& fileName, TVtgHeader& header, std::uint32_t& version,
                   bool showErrors = false);

// Fills header from the fixed block at the start of a file older than 0.8.5.0 (block
// holds the bytes that came, at most VtgOldHeaderSize are used). The fields are copied
// in any case; true when the magic matched and the whole block was there.
bool ReadOldVtgHeader(std::span<const std::uint8_t> block, TVtgHeader& header);

}  // namespace pelm
