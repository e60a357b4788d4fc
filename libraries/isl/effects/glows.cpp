// Inner and outer glows of an RGBA image by its alpha: the alpha (or the
// transparency) spread with the maximum filter and softened with the Gaussian
// gives the glow's coverage.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/stylize_effects.h"

namespace isl {
namespace {

enum class Glow { inner, outer };

// The spread, softened alpha (inner: transparency) of the image into `spread`.
bool glow_coverage(const uint8_t* img, int64_t w, int64_t h, int64_t row, int32_t size, Glow kind,
                   std::vector<uint8_t>& spread) {
  // plane holds one byte per pixel, packed with stride w; grown receives the maximum filter's
  // result.
  std::vector<uint8_t> plane, grown;
  try {
    plane.resize(size_t(w * h));
    grown.resize(size_t(w * h));
    spread.resize(size_t(w * h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      // The fourth byte of each pixel is alpha; the inner glow spreads the transparency instead,
      // so it reaches in from transparent areas.
      const uint8_t a = img[y * row + x * 4 + 3];
      plane[size_t(y * w + x)] = kind == Glow::inner ? uint8_t(255 - a) : a;
    }
  const auto wi = int32_t(w), hi = int32_t(h);
  // The Gaussian's argument is a quarter of the size (size 20 gives 5.0); false when either filter
  // fails.
  return ISE3MaximumFilter(plane.data(), wi, hi, grown.data(), 1, wi, wi, size, 1) &&
         is5_GaussianBlurImage(grown.data(), wi, hi, 1, wi, spread.data(), wi, double(size) / 4.0, 1);
}

// Returns 0 for a rejected plane or a failed coverage, and 1 otherwise, including when nothing is
// changed.
int32_t glow(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t size, double opacity,
             uint32_t colour, Glow kind) {
  if (!plane_ok(img, w, h, 4, row)) return 0;
  const double k = clamp_value(opacity, 0.0, 1.0);
  size = std::clamp(size, 0, 1000);
  // A zero size or opacity leaves the image as it is; the check comes after the clamps, so a
  // negative size also lands here.
  if (size == 0 || k == 0.0) return 1;
  std::vector<uint8_t> spread;
  if (!glow_coverage(img, w, h, row, size, kind, spread)) return 0;
  // The colour's lowest byte goes to channel 0, the next to channel 1 and the third to channel 2;
  // the top byte is not read.
  const double g[3] = {double(colour & 0xFF), double(colour >> 8 & 0xFF), double(colour >> 16 & 0xFF)};
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      uint8_t* p = img + y * row + x * 4;
      const double o = double(spread[size_t(y * w + x)]) / 255.0 * k;
      if (kind == Glow::inner) {
        // The inner glow mixes the colour into the three colour channels at o and leaves alpha
        // unchanged.
        for (int c = 0; c < 3; ++c) p[c] = round_byte(p[c] + (g[c] - p[c]) * o);
        continue;
      }
      // The pixel over the glow colour at coverage o.
      const double a = p[3] / 255.0;
      // The glow shows only where the pixel lets light through: an opaque pixel gets under = 0 and
      // keeps its colour, while a clear one at o = 0.5 takes the glow colour with alpha 0.5.
      const double under = o * (1.0 - a);
      const double out_a = a + under;
      // out_a is zero only where both alpha and coverage are zero; skipping these pixels avoids
      // dividing by zero.
      if (out_a <= 0.0) continue;
      for (int c = 0; c < 3; ++c) p[c] = round_byte((p[c] * a + g[c] * under) / out_a);
      p[3] = round_byte(out_a * 255.0);
    }
  return 1;
}

}  // namespace
}  // namespace isl

extern "C" {

// The last two arguments are not read.
int32_t ISE40_InnerGlowRGBA(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t size,
                            double opacity, uint32_t colour, int32_t, int32_t) {
  return isl::glow(img, w, h, row, size, opacity, colour, isl::Glow::inner);
}

int32_t ISE40_OuterGlowRGBA(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t size,
                            double opacity, uint32_t colour, int32_t, int32_t) {
  return isl::glow(img, w, h, row, size, opacity, colour, isl::Glow::outer);
}

}  // extern "C"
