// Local contrast: the contrast mask and local tone mapping. Both measure a
// pixel against the blurred brightness of its neighbourhood.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "libraries/isl/blur_effects.h"
#include "libraries/isl/tone_effects.h"
#include "libraries/isl/tones/tone_pixels.h"

namespace {

using Plane = std::unique_ptr<uint8_t[]>;

// A w x h plane of the image's brightness (inverted when asked), blurred;
// null when memory runs out or the blur fails.
Plane blurred_brightness(const uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                         bool invert, double sigma) {
  // The grey and blurred planes are packed at w bytes a row, whatever the image's row stride; the
  // count is taken in 64 bits so that w x h cannot overflow.
  const uint64_t n = uint64_t(w) * uint64_t(h);
  Plane grey(new (std::nothrow) uint8_t[n]), blurred(new (std::nothrow) uint8_t[n]);
  // Either allocation failing gives null, and the unique_ptr frees the other one.
  if (!grey || !blurred) return nullptr;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = img + y * row;
    uint8_t* g = grey.get() + y * w;
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const int32_t v = isl::brightness_of(p, bpp);
      // When inverted, bright neighbourhoods give low values: a brightness of 200 becomes 55.
      g[x] = uint8_t(invert ? 255 - v : v);
    }
  }
  // The blur reads one channel at w bytes a row and writes the other plane the same way; a zero
  // result turns into a null plane.
  if (!is5_GaussianBlurImage(grey.get(), int32_t(w), int32_t(h), 1, int32_t(w), blurred.get(),
                             int32_t(w), sigma, 1))
    return nullptr;
  return blurred;
}

// Soft light of c under m, both 0..1: (1 - 2m) c^2 + 2 m c; m = 0.5 keeps c.
inline double soft_light(double c, double m) { return (1.0 - 2.0 * m) * c * c + 2.0 * m * c; }

}  // namespace

extern "C" {

int32_t is5_ContrastMaskImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              uint8_t higher_contrast, double sigma, uint32_t) {
  // A NaN sigma is refused rather than passed to std::clamp, which would let NaN through.
  if (!isl::tone_image_ok(img, w, h, bpp, row, false) || std::isnan(sigma)) return 0;
  // The mask is the inverted, blurred brightness, so a dark surrounding gives a high mask value,
  // which then brightens the pixel.
  const Plane mask = blurred_brightness(img, w, h, bpp, row, true, std::clamp(sigma, 0.05, 1000.0));
  if (!mask) return 0;
  // With higher_contrast, the mask's distance from mid grey is halved, so the effect is weaker.
  const double pull = higher_contrast ? 0.5 : 1.0;
  // out[c][m]: soft light of every value under every mask value.
  std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[256 * 256]);
  if (!table) return 0;
  for (int m = 0; m < 256; ++m) {
    // mu is the mask value mapped to 0..1 and pulled toward 0.5. For m = 255: pull 1 gives mu 1,
    // pull 0.5 gives 0.75. Under mu 1, c = 0.5 becomes 0.75; under mu 0, it becomes 0.25.
    const double mu = 0.5 + (m / 255.0 - 0.5) * pull;
    // Each row of 256 entries holds the results for one mask value, so each pixel only needs one
    // row pointer.
    for (int c = 0; c < 256; ++c) table[size_t(m) * 256 + c] = isl::round_byte(soft_light(c / 255.0, mu) * 255.0);
  }
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t y) {
    const uint8_t* m = mask.get() + y * w;
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      // The three colour channels share the row of this pixel's mask value; the alpha byte of
      // 4-byte pixels is never written.
      const uint8_t* t = table.get() + size_t(m[x]) * 256;
      p[0] = t[p[0]];
      p[1] = t[p[1]];
      p[2] = t[p[2]];
    }
  });
  return 1;
}

int32_t is6_ToneMapping(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_row, double reduction, int32_t size, double blur,
                        uint32_t) {
  // src and dst must both be valid 3- or 4-byte images of the same size and must not share any
  // bytes, because dst rows are written while src rows are read.
  if (!isl::tone_image_ok(src, w, h, bpp, src_row, false) ||
      !isl::tone_image_ok(dst, w, h, bpp, dst_row, false) ||
      isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(w, h, bpp, dst_row)))
    return 0;
  // reduction is a percentage from 0 to 1000, so k runs from 0 to 10. A NaN reduction or a
  // reduction of 0 makes k 0, and the image is then copied unchanged.
  const double k = std::isnan(reduction) ? 0.0 : std::clamp(reduction, 0.0, 1000.0) / 100.0;
  // mix weights the blurred neighbourhood brightness against the pixel's own brightness; 0 uses
  // only the pixel's own.
  const double mix = std::isnan(blur) ? 0.0 : std::clamp(blur, 0.0, 1.0);
  // size runs from 0 to 1000, giving a sigma from 1 to 501.
  const double sigma = 1.0 + std::clamp(size, 0, 1000) / 2.0;
  const Plane base = k > 0.0 ? blurred_brightness(src, w, h, bpp, src_row, false, sigma) : nullptr;
  // The blur is built and checked only when there is something to reduce.
  if (k > 0.0 && !base) return 0;
  // The brightness distance from 127.5 is scaled by squeeze; k = 1 halves it.
  const double squeeze = 1.0 / (1.0 + k);
  isl::for_rows(dst, h, dst_row, int64_t(w) * bpp, [&](uint8_t* out, int64_t y) {
    const uint8_t* s = src + y * src_row;
    if (!base) {
      // Without a base plane, whole rows are copied, alpha included.
      std::copy(s, s + int64_t(w) * bpp, out);
      return;
    }
    const uint8_t* g = base.get() + y * w;
    for (int64_t x = 0; x < w; ++x, s += bpp, out += bpp) {
      const double l = mix * g[x] + (1.0 - mix) * isl::brightness_of(s, bpp);
      // With l = 227.5 and squeeze 0.5, the target is 177.5, so the shift is -50. The same shift
      // is added to all three channels, which keeps their differences.
      const double shift = (127.5 + (l - 127.5) * squeeze) - l;
      for (int c = 0; c < 3; ++c) out[c] = isl::round_byte(s[c] + shift);
      if (bpp == 4) out[3] = s[3];
    }
  });
  return 1;
}

}  // extern "C"
