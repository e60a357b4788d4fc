// The four noise adders: one loop over the selected channels, a draw of the
// call's kind per pixel (mono) or per channel.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/effects/noise_draws.h"
#include "libraries/isl/noise_effects.h"

namespace isl {
namespace {

// Source values drawn ahead for a band of rows.
constexpr int64_t kDrawsPerBand = int64_t(1) << 20;

bool add_noise(uint8_t* img, int64_t w, int64_t h, int64_t bpp, int64_t row, double variance,
               double mean, int32_t mono, uint32_t mask, NoiseKind kind) {
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !plane_ok(img, w, h, bpp, row)) return false;
  const double sd = std::sqrt(clamp_value(variance, 0.0, 1e6));
  mean = clamp_value(mean, -1e4, 1e4);
  int ch[4];
  const int nch = selected_channels(mask, bpp, ch);
  if (nch == 0 || (sd == 0.0 && mean == 0.0)) return true;
  const bool grey = (mono & 0xFF) != 0;
  // The source values a band of rows takes are drawn on this thread, in the
  // order of the rows, pixels and channels; the noise made of them is added
  // on the engine's threads.
  const int64_t per_pixel = int64_t(grey ? 1 : nch) * draws_per_noise(kind);
  const int64_t band_rows = std::max<int64_t>(1, kDrawsPerBand / std::max<int64_t>(1, w * per_pixel));
  std::vector<int32_t> drawn;
  try {
    drawn.resize(size_t(std::min(h, band_rows) * w * per_pixel));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (int64_t top = 0; top < h; top += band_rows) {
    const int64_t rows = std::min(band_rows, h - top);
    for (int64_t i = 0; i < rows * w * per_pixel; ++i) drawn[size_t(i)] = next_random();
    parallel_rows(rows, w * per_pixel * 8, [&](int64_t r) {
      const int32_t* d = drawn.data() + r * w * per_pixel;
      uint8_t* p = img + (top + r) * row;
      for (int64_t x = 0; x < w; ++x, p += bpp) {
        double n = 0.0;
        if (grey) n = mean + sd * noise_from(kind, d);
        for (int c = 0; c < nch; ++c) {
          if (!grey) n = mean + sd * noise_from(kind, d);
          p[ch[c]] = round_byte(p[ch[c]] + n);
        }
      }
    });
  }
  return true;
}

}  // namespace
}  // namespace isl

using isl::NoiseKind;

int32_t ISE3AddGaussianNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             double variance, double mean, int32_t mono, uint32_t channel_mask) {
  return isl::add_noise(img, w, h, bpp, row, variance, mean, mono, channel_mask, NoiseKind::gaussian);
}

int32_t ISE3AddNegativeExpNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                double variance, int32_t mono, uint32_t channel_mask) {
  return isl::add_noise(img, w, h, bpp, row, variance, 0.0, mono, channel_mask,
                        NoiseKind::negative_exponential);
}

int32_t ISE3AddRayleighNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             double variance, int32_t mono, uint32_t channel_mask) {
  return isl::add_noise(img, w, h, bpp, row, variance, 0.0, mono, channel_mask, NoiseKind::rayleigh);
}

int32_t ISE3AddUniformNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            double variance, double mean, int32_t mono, uint32_t channel_mask) {
  return isl::add_noise(img, w, h, bpp, row, variance, mean, mono, channel_mask, NoiseKind::uniform);
}
