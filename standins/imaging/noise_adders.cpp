// The four noise adders: one loop over the selected channels, a draw of the
// call's kind per pixel (mono) or per channel.
#include <cmath>
#include <cstdint>

#include "standins/imaging/blur_common.h"
#include "standins/imaging/noise_draws.h"
#include "standins/imaging/noise_effects.h"

namespace isl {
namespace {

// Adds mean plus sd times a unit-variance draw to each selected 8-bit channel in place; only bpp
// 1, 3 and 4 are accepted.
bool add_noise(uint8_t* img, int64_t w, int64_t h, int64_t bpp, int64_t row, double variance,
               double mean, int32_t mono, uint32_t mask, NoiseKind kind) {
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !plane_ok(img, w, h, bpp, row)) return false;
  // The draws have unit variance, so scaling by the square root gives the requested variance:
  // variance 100 means sd 10.
  const double sd = std::sqrt(clamp_value(variance, 0.0, 1e6));
  mean = clamp_value(mean, -1e4, 1e4);
  int ch[4];
  const int nch = selected_channels(mask, bpp, ch);
  // No selected channel, or no spread and no offset, leaves the image as it is and still succeeds.
  if (nch == 0 || (sd == 0.0 && mean == 0.0)) return true;
  // Only the low byte of mono counts.
  const bool grey = (mono & 0xFF) != 0;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = img + y * row;
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      double n = 0.0;
      // In grey mode one draw per pixel is added to every channel, so the noise carries no colour.
      if (grey) n = mean + sd * noise_draw(kind);
      for (int c = 0; c < nch; ++c) {
        // Otherwise each channel gets its own draw.
        if (!grey) n = mean + sd * noise_draw(kind);
        p[ch[c]] = round_byte(p[ch[c]] + n);
      }
    }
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

// Negative-exponential and Rayleigh noise take no mean, so the draws stay centred on zero.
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
