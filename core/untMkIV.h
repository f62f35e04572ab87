#pragma once
// Memory dumps of a rowing monitor of the MkIV kind: user (.mki), stroke (.mkr) and
// session (.mks). Read only. All integers little-endian and unsigned.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/untFiles.h"
#include "core/untTypes.h"

namespace pelm {

constexpr std::size_t MkIVHeaderSize = 16;
constexpr std::size_t MkIVSkippedBlockSize = 28;
constexpr std::size_t MkIVUserBlockSize = 4;
constexpr std::size_t MkIVWorkoutSize = 28;
constexpr std::size_t MkIVStrokeSize = 48;
constexpr std::size_t MkIVCurveSize = 76;
constexpr std::size_t MkIVIntervalSize = 8;
constexpr std::size_t MkIVSummarySize = 216;
constexpr std::int64_t MkiFileSize = 76;
constexpr std::int64_t MkrFileSize = 200;
constexpr std::int64_t MksMinFileSize = 292;  // a session dump is larger than 291 bytes
constexpr double MkIVCurveUnitN = 5.75;         // one curve byte in newtons

enum MkIVDumpKind : std::uint8_t { MkIVUserDump = 0, MkIVStrokeDump = 1, MkIVSessionDump = 2 };

bool ReadMkiFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});
bool ReadMkrFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});
bool ReadMksFile(const std::string& fileName, TTraining& training, bool showErrors = false,
                 const ProgressCallback& progress = {});

}  // namespace pelm
