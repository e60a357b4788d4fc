// Which SIMD lanes the imaging layer's kernels run on: the widest the
// processor has, found once. Every lane kernel keeps to the arithmetic of its
// plain version to the bit, so the level changes the speed, never a result;
// the tests run each level against the plain one.
#pragma once

#include <cstdint>

namespace isl {

enum class LaneLevel : uint8_t {
  plain,   // one value at a time
  avx2,    // 256-bit lanes
  avx512,  // 512-bit lanes with AVX-512 BW and VNNI
};

LaneLevel lane_level();
// Tests: run the kernels at `level`, or at the best the processor has when it
// has less; best_lane_level() puts the default back.
void set_lane_level(LaneLevel level);
LaneLevel best_lane_level();

}  // namespace isl
