// Emboss: the colours of a picture shaded by the relief of a grey height map.
#include <algorithm>
#include <cstdint>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/relief_effects.h"
#include "libraries/isl/effects/relief_light.h"

int32_t IS3EmbossRGB(const uint8_t* height, int32_t w, int32_t h, int32_t height_row,
                     double azimuth, double elevation, int32_t depth, const uint8_t* src,
                     int32_t src_row, uint8_t* dst, int32_t dst_row) {
  if (!isl::plane_ok(height, w, h, 1, height_row) || !isl::plane_ok(src, w, h, 3, src_row) ||
      !isl::plane_ok(dst, w, h, 3, dst_row))
    return 0;
  const uint64_t dst_span = isl::plane_span(w, h, 3, dst_row);
  if (isl::overlaps(height, isl::plane_span(w, h, 1, height_row), dst, dst_span)) return 0;
  // The colour source is read pixel by pixel before the same pixel is
  // written, so it may be dst itself, but not a shifted view of it.
  if (src == dst ? src_row != dst_row
                 : isl::overlaps(src, isl::plane_span(w, h, 3, src_row), dst, dst_span))
    return 0;

  const isl::ReliefLight light(azimuth, elevation);
  const isl::HeightField field{height, w, h, height_row, std::clamp(depth, 0, 255) / 255.0};
  const int64_t W = w, H = h;
  isl::parallel_rows(H, W, [&](int64_t y) {
    const uint8_t* s = src + y * src_row;
    uint8_t* d = dst + y * dst_row;
    for (int64_t x = 0; x < W; ++x) {
      const double lift = field.scale > 0.0 ? 255.0 * field.lit_minus_flat(x, y, light) : 0.0;
      for (int c = 0; c < 3; ++c)
        d[x * 3 + c] = lift == 0.0 ? s[x * 3 + c] : isl::round_byte(s[x * 3 + c] + lift);
    }
  });
  return 1;
}
