#pragma once
// The built-in demonstration recording, played when no demo file lies beside the program.
#include <cstdint>
#include <span>

namespace pelm {

std::span<const std::uint8_t> BuiltInDemoData();

}  // namespace pelm
