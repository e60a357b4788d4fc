// The seamless effect: the picture made to tile without visible seams.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "libraries/vxl/scripts/script.h"

namespace vxl {

// 52: a band of value 3 pixels along every edge (at most half the side; 0 or
// less changes nothing) is cross-faded with the picture shifted by half its
// size, fully at the edge and not at all at the band's inner side. The two
// sides of every edge then show neighbouring pixels of the shifted picture,
// so copies placed side by side join smoothly. All four bytes alike.
bool seamless(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] <= 0) return true;
  const size_t n = size_t(w) * size_t(h) * 4;
  std::vector<uint8_t> copy(n);
  // One pass per axis: along x (step 4 bytes, w pixels) and along y (step a row).
  auto pass = [&](int64_t count, int64_t stride, int64_t lines, int64_t line_stride) {
    const int64_t band = std::min<int64_t>(v[3], count / 2);
    if (band <= 0) return;
    std::copy(px, px + n, copy.begin());
    const int64_t shift = count / 2;
    for (int64_t l = 0; l < lines; ++l)
      for (int64_t i = 0; i < count; ++i) {
        const int64_t d = std::min(i, count - 1 - i);
        if (d >= band) continue;
        // Weight of the shifted picture in 1/256 steps: 256 at the edge.
        const uint32_t t = uint32_t(((band - d) * 256 + band / 2) / band);
        const uint8_t* a = copy.data() + l * line_stride + i * stride;
        const uint8_t* b = copy.data() + l * line_stride + ((i + shift) % count) * stride;
        uint8_t* out = px + l * line_stride + i * stride;
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((a[c] * (256 - t) + b[c] * t + 128) >> 8);
      }
  };
  pass(w, 4, h, int64_t(w) * 4);
  pass(h, int64_t(w) * 4, w, 4);
  return true;
}

}  // namespace vxl
