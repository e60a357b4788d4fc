// The maximum and minimum effects: every byte the largest (smallest) of its
// square neighbourhood, through the imaging layer's extreme filters.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "libraries/vxl/scripts/script.h"
#include "libraries/isl/neighbourhood_effects.h"

namespace vxl {
namespace {

using Filter = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t);

// Value 3 counts the pixels of the square's half side, the pixel itself
// included: 1 (or less) is the pixel alone, n a square of 2 n - 1.
bool extreme(Filter filter, const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  const int32_t size = 2 * std::clamp(v[3], 1, 1000) - 1;
  if (size == 1) return true;
  const std::vector<uint8_t> copy(px, px + size_t(w) * size_t(h) * 4);
  return filter(copy.data(), w, h, px, 4, w * 4, w * 4, size, 15) != 0;
}

}  // namespace

// 25: all four bytes dilated (light areas and opaque shapes grow).
bool maximum(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  return extreme(ISE3MaximumFilter, v, px, w, h);
}

// 26: all four bytes eroded (dark areas grow, opaque shapes shrink).
bool minimum(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  return extreme(ISE3MinimumFilter, v, px, w, h);
}

}  // namespace vxl
