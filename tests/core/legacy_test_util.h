#pragma once
// Shared by the tests of the file readers: the fixtures the Python packer made, copied
// into a temporary folder as a test needs them.
#include <cstdint>
#include <string>
#include <vector>

#include "core/untCompute.h"
#include "core/untTypes.h"
#include "support/test_support.h"

namespace pelm::test {

inline std::string LegacyFixture(const std::string& name) {
    return std::string(PELM_TEST_DATA) + "/legacy/" + name;
}

// A fixture copied under another name, cut or padded with zeros to size (-1: as it is).
inline std::string CopyFixture(const TempFolder& folder, const std::string& fixture,
                               const std::string& name, long long size = -1) {
    std::vector<std::uint8_t> bytes = FileBytes(LegacyFixture(fixture));
    if (size >= 0) bytes.resize(static_cast<std::size_t>(size), 0);
    const std::string path = folder.file(name);
    PutBytes(path, bytes);
    return path;
}

// A training as ReadTrainingFile leaves it before a reader runs.
inline TTraining EmptiedTraining() {
    TTraining training;
    SetStrokeCount(training, 0);
    SetIntervalCount(training, 0);
    return training;
}

}  // namespace pelm::test
