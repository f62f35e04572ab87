#pragma once
// The split table: a training cut into equal parts by strokes, distance or time, one row
// per whole part with the split parameters of that part.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/qdUtils.h"
#include "core/untTypes.h"

namespace pelm {

// The texts of the split-choice lists; entries past the fixed sizes are "Custom ..." and
// "Factor ...".
inline constexpr std::array<std::string_view, 8> SplitStrokeChoices = {
    "5 strokes", "10 strokes", "20 strokes", "25 strokes", "50 strokes", "100 strokes", "Custom ...", "Factor ..."};
inline constexpr std::array<std::string_view, 7> SplitDistanceChoices = {
    "50 meter", "100 meter", "250 meter", "500 meter", "1000 meter", "Custom ...", "Factor ..."};
inline constexpr std::array<std::string_view, 8> SplitTimeChoices = {
    "0:30 m:s", "1:00 m:s", "2:00 m:s", "2:30 m:s", "4:00 m:s", "5:00 m:s", "Custom ...", "Factor ..."};
inline constexpr std::array<float, 6> SplitStrokeSizes = {5, 10, 20, 25, 50, 100};
inline constexpr std::array<float, 5> SplitDistanceSizes = {50, 100, 250, 500, 1000};
inline constexpr std::array<float, 6> SplitTimeSizes = {30, 60, 120, 150, 240, 300};

// The split size in strokes, metres or seconds for a type (0 strokes, 1 distance, 2
// time) and its choice; 0 for an unknown type or a choice beyond the list.
float SplitSize(const TTraining& training, int splitType, int choice, std::int32_t custom, std::int32_t factor);

// Fills rows 1.. of grid (its columns and header row set by the caller) with one row per
// whole split: the number in column 0, the split parameters in the catalogue's display
// order from column 1. False, with the grid untouched, when not one whole split fits.
bool FillSplitGrid(const TTraining& training, TextGrid& grid, int splitType, std::uint8_t strokeChoice,
                   std::uint8_t distanceChoice, std::uint8_t timeChoice, std::int32_t custom,
                   std::int32_t factor);

}  // namespace pelm
