#pragma once
// The stroke file (.vtr: one stroke, its force curve and the user block, 218 bytes) and
// the binary user file (.ini: the user block alone, 106 bytes), built from the legacy
// records of untVes.h.
#include <cstddef>
#include <string>

#include "core/untFiles.h"
#include "core/untTypes.h"

namespace pelm {

constexpr std::int64_t VtrFileSize = 218;
constexpr std::int64_t BinaryIniFileSize = 106;

bool ReadVtrFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});
// Writes stroke 1, its curve and the user block; false for a training without stroke 1
// (said in an error box when showErrors).
// A failed write leaves the previous file as it was.
bool WriteVtrFile(const std::string& fileName, const TTraining& training, bool showErrors = true);

bool ReadIniFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});
bool WriteIniFile(const std::string& fileName, const TTraining& training, bool showErrors = true);

}  // namespace pelm
