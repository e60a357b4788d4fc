// Tone curves: every adjustment here is one 256-entry table per channel,
// built once per call and then looked up for every pixel.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "libraries/isl/tone_effects.h"
#include "libraries/isl/tones/tone_pixels.h"

namespace isl {

namespace {

// A table that maps every value to itself, built at compile time; it stands in for channels that
// have no table of their own.
struct IdentityTable {
  uint8_t t[256];
  constexpr IdentityTable() : t() {
    for (int v = 0; v < 256; ++v) t[v] = uint8_t(v);
  }
};
constexpr IdentityTable kIdentity;

}  // namespace

// One pass over each row with every channel's table (a missing colour table
// reads as the identity; a missing alpha table skips the alpha).
void apply_tables(uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                  const uint8_t* const* tables) {
  const uint8_t* t[4];
  bool any = false;
  // Only the first bpp entries of tables are read; any becomes true when at least one of them,
  // alpha included, is set.
  for (int32_t c = 0; c < bpp; ++c) {
    any |= tables[c] != nullptr;
    t[c] = tables[c] ? tables[c] : kIdentity.t;
  }
  // When every table is null, the image is left untouched.
  if (!any) return;
  const bool alpha = bpp == 4 && tables[3] != nullptr;
  for_rows(img, h, row, w * bpp, [&](uint8_t* p, int64_t) {
    if (bpp == 1) {
      for (int64_t x = 0; x < w; ++x) p[x] = t[0][p[x]];
      return;
    }
    if (bpp == 4) {
      // Whole pixels as words: one load and one store a pixel.
      const uint32_t keep = alpha ? 0u : 0xFF000000u;
      const uint8_t* t3 = alpha ? t[3] : kIdentity.t;
      for (int64_t x = 0; x < w; ++x, p += 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // keep is 0 only when alpha has a table, in which case the top byte is looked up in t3.
        const uint32_t a = keep ? (v & keep) : uint32_t(t3[v >> 24]) << 24;
        v = uint32_t(t[0][v & 0xFF]) | uint32_t(t[1][(v >> 8) & 0xFF]) << 8 |
            uint32_t(t[2][(v >> 16) & 0xFF]) << 16 | a;
        std::memcpy(p, &v, 4);
      }
      return;
    }
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      p[0] = t[0][p[0]];
      p[1] = t[1][p[1]];
      p[2] = t[2][p[2]];
    }
  });
}

void apply_colour_table(uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                        const uint8_t table[256]) {
  // For 1-byte pixels only the first entry is read, and the null fourth entry leaves the alpha of
  // 4-byte pixels unchanged.
  const uint8_t* tables[4] = {table, bpp > 1 ? table : nullptr, bpp > 2 ? table : nullptr,
                              nullptr};
  apply_tables(img, w, h, bpp, row, tables);
}

}  // namespace isl

namespace {

using isl::round_byte;

// Clamps v to lo..hi; NaN gives `nan`.
double clamp_or(double v, double lo, double hi, double nan) {
  // NaN has no place in std::clamp's ordering, so it is replaced first.
  return std::isnan(v) ? nan : std::clamp(v, lo, hi);
}

}  // namespace

extern "C" {

int32_t IS3AdjustBrightnessContrast(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double brightness, double contrast, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  const double b = clamp_or(brightness, -1.0, 1.0, 0.0);
  // A NaN brightness or contrast counts as 0, so a NaN value makes no change.
  const double c = clamp_or(contrast, -1.0, 1.0, 0.0);
  // Contrast 1 would be an infinite slope: 256 already makes a threshold.
  const double k = c < 0.0 ? 1.0 + c : 1.0 / std::max(1.0 - c, 1.0 / 256.0);
  uint8_t t[256];
  // The brightness shift is applied before the stretch about 127.5. With b = 0 and k = 2, the
  // value 200 maps to 272.5, which then goes through round_byte.
  for (int v = 0; v < 256; ++v) t[v] = round_byte((v + 255.0 * b - 127.5) * k + 127.5);
  isl::apply_colour_table(img, w, h, bpp, row, t);
  return 1;
}

int32_t IS3AdjustGamma(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, double gamma,
                       uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true) || std::isnan(gamma)) return 0;
  // The exponent is the inverse of gamma, so gamma 2 lifts the value 64 to about 127.7.
  const double e = 1.0 / std::clamp(gamma, 0.01, 100.0);
  uint8_t t[256];
  for (int v = 0; v < 256; ++v) t[v] = round_byte(255.0 * std::pow(v / 255.0, e));
  isl::apply_colour_table(img, w, h, bpp, row, t);
  return 1;
}

int32_t IS40_ApplyLUTsToImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              const uint8_t* const* luts, uint32_t) {
  // Individual tables in luts may be null, which keeps that channel; only a null list fails.
  if (!luts || !isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  isl::apply_tables(img, w, h, bpp, row, luts);
  return 1;
}

int32_t ISE3InvertImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  uint8_t t[256];
  for (int v = 0; v < 256; ++v) t[v] = uint8_t(255 - v);
  isl::apply_colour_table(img, w, h, bpp, row, t);
  return 1;
}

int32_t ISE40_InvertImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, uint32_t flags) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  uint8_t t[256];
  for (int v = 0; v < 256; ++v) t[v] = uint8_t(255 - v);
  // Flag bit 0 inverts only the colours; without it, the alpha of 4-byte pixels is inverted too.
  if (flags & 1u) {
    isl::apply_colour_table(img, w, h, bpp, row, t);
  } else {
    const uint8_t* tables[4] = {t, t, t, t};
    isl::apply_tables(img, w, h, bpp, row, tables);
  }
  return 1;
}

int32_t ISE3PosterizeRGB(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t levels) {
  if (!isl::tone_image_ok(img, w, h, 3, row, false)) return 0;
  // The number of levels is clamped to between 2 and 256.
  const int32_t n = std::clamp(levels, 2, 256);
  uint8_t t[256];
  for (int v = 0; v < 256; ++v) {
    const int32_t q = v * n / 256;
    // q is the band that v falls into, and the output spreads the bands evenly from 0 to 255,
    // rounded half up. With n = 4, the value 100 is in band 1 and gives (510 + 3) / 6 = 85.
    t[v] = uint8_t((q * 255 * 2 + (n - 1)) / (2 * (n - 1)));
  }
  isl::apply_colour_table(img, w, h, 3, row, t);
  return 1;
}

int32_t ISE3SolarizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                          int32_t threshold) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  int32_t th = std::clamp(threshold, 0, 255);
  // A threshold of 0, or anything that clamps to 0, means 128.
  if (th == 0) th = 128;
  uint8_t t[256];
  // Values above the threshold are mirrored, and those at or below it are kept.
  for (int v = 0; v < 256; ++v) t[v] = uint8_t(v > th ? 255 - v : v);
  isl::apply_colour_table(img, w, h, bpp, row, t);
  return 1;
}

int32_t ISE3ThresholdFilter(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            int32_t lo, int32_t hi, uint32_t channel_mask) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, true)) return 0;
  const int32_t l = std::clamp(lo, 0, 255), u = std::clamp(hi, 0, 255);
  uint8_t t[256];
  // Values below l become 0 and values above u become 255; when l exceeds u, the test against l is
  // made first.
  for (int v = 0; v < 256; ++v) t[v] = uint8_t(v < l ? 0 : v > u ? 255 : v);
  const uint8_t* tables[4] = {};
  for (int32_t c = 0; c < bpp; ++c)
    if (channel_mask & (1u << c)) tables[c] = t;
  isl::apply_tables(img, w, h, bpp, row, tables);
  return 1;
}

int32_t ISE40_AdjustImageColorBalance(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                      int32_t mid_r, int32_t mid_g, int32_t mid_b, int32_t shadow_r,
                                      int32_t shadow_g, int32_t shadow_b, int32_t high_r,
                                      int32_t high_g, int32_t high_b, int32_t density, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false)) return 0;
  const int32_t shifts[3][3] = {{shadow_r, mid_r, high_r},
                                {shadow_g, mid_g, high_g},
                                {shadow_b, mid_b, high_b}};
  const int32_t d = std::clamp(density, -100, 100);
  // The density exponent is 2^(d/50): d = 50 squares the normalised value and so darkens, while d
  // = -50 takes its square root and so brightens.
  const double exponent = std::exp2(d / 50.0);
  uint8_t tables[3][256];
  for (int c = 0; c < 3; ++c) {
    const double s = std::clamp(shifts[c][0], -100, 100);
    const double m = std::clamp(shifts[c][1], -100, 100);
    const double hl = std::clamp(shifts[c][2], -100, 100);
    for (int v = 0; v < 256; ++v) {
      const double l = v / 255.0;
      // The weights are (1−l)² for shadows, 4l(1−l) for midtones and l² for highlights. At l = 0.5
      // the midtone weight is 1 and each of the others is 0.25. The shifts are percentages of 255.
      double x = v + (s * (1 - l) * (1 - l) + m * 4 * l * (1 - l) + hl * l * l) * 255.0 / 100.0;
      // x is clamped to 0..255 before pow, so a shift past either end cannot give pow a negative
      // base.
      if (d != 0) x = 255.0 * std::pow(std::clamp(x, 0.0, 255.0) / 255.0, exponent);
      tables[c][v] = round_byte(x);
    }
  }
  // The null alpha entry keeps alpha unchanged.
  const uint8_t* t[4] = {tables[0], tables[1], tables[2], nullptr};
  isl::apply_tables(img, w, h, bpp, row, t);
  return 1;
}

int32_t is5_DuotoneImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                         uint32_t colour, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false)) return 0;
  // ramp[c][Y]: black to the tone colour over 0..127, the colour to white over 128..255.
  uint8_t ramp[3][256];
  for (int c = 0; c < 3; ++c) {
    // Byte c of colour is the tone colour's channel c.
    const int32_t k = int32_t((colour >> (8 * c)) & 0xFF);
    // The lower ramp rises from 0 at y = 0 to exactly k at y = 127.
    for (int y = 0; y < 128; ++y) ramp[c][y] = uint8_t((k * y * 2 + 127) / 254);
    // The upper ramp rises from k at y = 128 to exactly 255 at y = 255.
    for (int y = 128; y < 256; ++y) ramp[c][y] = uint8_t(k + ((255 - k) * (y - 128) + 63) / 127);
  }
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      // The pixel's brightness selects the entry in each ramp, so the original colour is lost and
      // alpha is kept.
      const int32_t y = isl::brightness_of(p, bpp);
      p[0] = ramp[0][y];
      p[1] = ramp[1][y];
      p[2] = ramp[2][y];
    }
  });
  return 1;
}

}  // extern "C"
