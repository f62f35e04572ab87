#pragma once
// A workout's settings with one limit: kind 0 strokes, 1 energy, 2 distance, 3 time,
// 4 intervals; the value goes to that kind's field.
#include <cstdint>

#include "core/untTypes.h"

namespace pelm::test {

inline TVtgIni WorkoutLimit(std::int32_t kind, std::int32_t value) {
    TVtgIni ini{};
    ini.LimitKind = kind;
    switch (kind) {
        case 0: ini.LimitStrokes = value; break;
        case 1: ini.LimitEnergy = value; break;
        case 2: ini.LimitDistance = value; break;
        case 3: ini.LimitTime = value; break;
        case 4: ini.LimitIntervals = value; break;
        default: break;
    }
    return ini;
}

}  // namespace pelm::test
