#pragma once
// The training file (.vtg): "MIL ", a version word and self-describing chunks of the
// packed records. Readers never show a box unless asked to (showErrors); they never
// trust a count before the bytes are there.
#include <cstdint>
#include <string>

#include "core/untTypes.h"

namespace pelm {

constexpr std::uint32_t VtgFirstChunkedVersion = 0x00080500;  // 0.8.5.0
constexpr std::int32_t VtgMaxStrokes = 65535;                 // the stroke number is a word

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

}  // namespace pelm
