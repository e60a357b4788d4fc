/*
 * Sharpens nothing but smooths noise in an RGBA picture while keeping edges. The bytes are first
 * widened to 16-bit units (opacity is 65535 minus the widened alpha). Each output pixel is then a
 * weighted mean over its 5 x 5 window, but only of neighbours whose colour nearness to the centre
 * falls below a threshold. Window positions off the picture repeat the edge row or column. Returns
 * false, writing nothing, when the planes are bad or overlap, a side is under 5, or the widened
 * copy cannot be allocated.
 */
#include "libraries/isl/enhance.h"

#include <algorithm>
#include <new>
#include <vector>

#include "libraries/isl/common/internal.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/effects/edge_map.h"

namespace isl {
namespace {

// Symmetric window weights, 80 at the centre and 444 in all; only accepted neighbours add to the
// divisor, so each pixel is normalised by its own total.
constexpr double kWeights[5][5] = {{5.0, 8.0, 10.0, 8.0, 5.0},
                                   {8.0, 20.0, 40.0, 20.0, 8.0},
                                   {10.0, 40.0, 80.0, 40.0, 10.0},
                                   {8.0, 20.0, 40.0, 20.0, 8.0},
                                   {5.0, 8.0, 10.0, 8.0, 5.0}};
// The nearness terms' constants, red, green, blue, opacity, and their signs on
// the mean.
constexpr double kBase[4] = {4.0, 7.0, 5.0, 5.0}, kSign[4] = {1.0, -1.0, -1.0, -1.0};

}  // namespace

bool enhance_rgba(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row) {
  if (!plane_ok(src, w, h, 4, src_row) || !plane_ok(dst, w, h, 4, dst_row)) return false;
  if (overlaps(src, plane_span(w, h, 4, src_row), dst, plane_span(w, h, 4, dst_row))) return false;
  if (w < 5 || h < 5) return false;
  // The picture in MagickWand's units: red, green, blue, opacity.
  std::vector<uint16_t> units;
  try {
    units.resize(size_t(w) * size_t(h) * 4);
  } catch (const std::bad_alloc&) {
    return false;
  }
  parallel_rows(h, w, [&](int64_t y) {
    const uint8_t* in = src + y * src_row;
    uint16_t* out = units.data() + y * w * 4;
    for (int64_t i = 0; i < w * 4; i += 4) {
      for (int c = 0; c < 3; ++c) out[i + c] = uint16_t(257 * in[i + c]);
      // Alpha 255 becomes opacity 0 and alpha 0 becomes 65535.
      out[i + 3] = uint16_t(65535 - 257 * in[i + 3]);
    }
  });
  // This pass reads only the widened copy and writes only its own dst row, so the rows are
  // independent.
  par::for_each(h, w * 25, kPixelGrain, [&](int64_t y) {
    const uint16_t* rows[5];
    // At y = 0 the rows for -2 and -1 both clamp to row 0.
    for (int v = 0; v < 5; ++v) rows[v] = units.data() + std::clamp<int64_t>(y + v - 2, 0, h - 1) * w * 4;
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x) {
      const uint16_t* p = rows[2] + x * 4;
      double sum[4] = {}, total = 0.0;
      for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 5; ++u) {
          const uint16_t* n = rows[v] + std::clamp<int64_t>(x + u - 2, 0, w - 1) * 4;
          double near = 0.0;
          for (int c = 0; c < 4; ++c) {
            const double mean = mw::kUnit * (double(n[c]) + p[c]) / 2.0;
            const double distance = mw::kUnit * (double(n[c]) - p[c]);
            // Red's factor grows with the mean of the pair, while the others shrink.
            near += (kBase[c] + kSign[c] * mean) * distance * distance;
          }
          // The centre pixel has distance 0 in every channel, so it is always taken and total is
          // never below 80.
          if (near < 0.069) {
            const double weight = kWeights[v][u];
            for (int c = 0; c < 4; ++c) sum[c] += weight * n[c];
            total += weight;
          }
        }
      uint8_t* o = out + x * 4;
      // Rounds to nearest with ties down: a quotient of exactly 2.5 gives 3 - 1/total, which
      // truncates to 2.
      for (int c = 0; c < 3; ++c) o[c] = mw::to_byte(uint16_t((sum[c] + total / 2 - 1) / total));
      // Opacity is turned back into alpha before narrowing.
      o[3] = mw::to_byte(65535u - uint16_t((sum[3] + total / 2 - 1) / total));
    }
  });
  return true;
}

}  // namespace isl
