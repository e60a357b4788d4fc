// Gauze: a blurred copy laid over the picture (screen, multiply or normal),
// pulled back toward the sharp picture and given some contrast.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/relief_effects.h"

// Returns 0, with dst untouched, when the planes are rejected, the blurred copy cannot be
// allocated or the blur fails; otherwise it writes every byte of each row's w × 3 and returns 1.
int32_t ISE3GauzyRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                     int32_t dst_row, double blur, double sharpness, double clarity, int32_t mode) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row)) return 0;
  // A NaN blur takes the lowest amount, so the blur's argument 25 × amount runs from 0.25 to 25.
  const double amount = std::isnan(blur) ? 0.01 : std::clamp(blur, 0.01, 1.0);
  const double keep = isl::clamp_value(sharpness, 0.0, 1.0);
  const double contrast = 1.0 + isl::clamp_value(clarity, 0.0, 1.0);
  // Any mode other than 1 or 2 falls back to mode 0.
  const int32_t how = mode == 1 || mode == 2 ? mode : 0;
  const int64_t W = w, H = h, line = W * 3;
  std::vector<uint8_t> soft;
  try {
    soft.resize(size_t(line * H));
  } catch (...) {
    return 0;
  }
  if (!is5_GaussianBlurImage(src, w, h, 3, src_row, soft.data(), int32_t(line), 25.0 * amount, 7)) return 0;
  isl::parallel_rows(H, W, [&](int64_t y) {
    const uint8_t* s = src + y * src_row;
    const uint8_t* b = soft.data() + y * line;
    uint8_t* d = dst + y * dst_row;
    for (int64_t i = 0; i < line; ++i) {
      const double sv = s[i], bv = b[i];
      // Mode 0 screens (sv 200, bv 100 give 255 − 55 × 155 / 255 ≈ 221.6), mode 1 multiplies, and
      // mode 2 takes the blurred value alone.
      double g = how == 0 ? 255.0 - (255.0 - sv) * (255.0 - bv) / 255.0 : how == 1 ? sv * bv / 255.0 : bv;
      // Sharpness 1 brings back the source value; 0 keeps the gauze value.
      g += (sv - g) * keep;
      // Contrast stretches about mid-grey: with clarity 1, g = 200 becomes 272.5 before rounding.
      d[i] = isl::round_byte(127.5 + (g - 127.5) * contrast);
    }
  });
  return 1;
}
