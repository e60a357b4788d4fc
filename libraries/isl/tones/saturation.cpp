// Saturation, vibrance and tint: changes of a pixel's colour that keep its
// brightness.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "libraries/isl/tone_effects.h"
#include "libraries/isl/tones/tone_pixels.h"

namespace isl {

// Each colour channel's distance from the pixel's brightness Y is multiplied by factor; the result
// goes through round_byte, and the alpha is left alone.
void scale_chroma(uint8_t* px, int32_t bpp, double factor) {
  const int32_t y = brightness_of(px, bpp);
  for (int c = 0; c < 3; ++c) px[c] = round_byte(y + (px[c] - y) * factor);
}

}  // namespace isl

namespace {

// Rounded d x factor for every colour difference d = v - Y (-255..255).
struct ChromaTable {
  // The entry for difference d is at d + 255.
  int16_t t[511];
  explicit ChromaTable(double factor) {
    // Clamping to ±512 changes no output, because Y + 512 always exceeds 255 and Y − 512 is always
    // below 0, so clamp_byte saturates either way. It also keeps every entry within int16 range.
    for (int d = -255; d <= 255; ++d)
      t[d + 255] = int16_t(std::clamp(std::floor(d * factor + 0.5), -512.0, 512.0));
  }
  // d must lie between -255 and 255, which always holds for the difference of two bytes.
  int32_t operator()(int32_t d) const { return t[d + 255]; }
};

}  // namespace

extern "C" {

int32_t IS3ModifyImageSaturation(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                 double factor) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false) || std::isnan(factor)) return 0;
  // A factor of 0 turns the pixel grey, and a negative factor mirrors its colour through grey.
  const ChromaTable k(std::clamp(factor, -100.0, 100.0));
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const int32_t y = isl::brightness_of(p, bpp);
      // For (200, 100, 100), Y = 130. With factor 2, red becomes 130 + 140, which clamps to 255,
      // and green and blue become 130 − 60 = 70.
      for (int c = 0; c < 3; ++c) p[c] = isl::clamp_byte(y + k(p[c] - y));
    }
  });
  return 1;
}

int32_t is6_Vibrance(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, double amount,
                     uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false)) return 0;
  // amount from -10 to 10 becomes a from -1 to 1; a NaN amount counts as 0, and 0 returns success
  // without touching the image.
  const double a = std::isnan(amount) ? 0.0 : std::clamp(amount, -10.0, 10.0) / 10.0;
  if (a == 0.0) return 1;
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const int32_t spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
      // Grey pixels have no colour to scale, so they are skipped.
      if (spread == 0) continue;
      // Weakly coloured pixels gain the most. With a = 1, a spread of 51 gives factor 1.8, while a
      // spread of 255 gives factor 1.
      isl::scale_chroma(p, bpp, 1.0 + a * (1.0 - spread / 255.0));
    }
  });
  return 1;
}

int32_t ISE3AdjustTint(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                       int32_t degrees, uint32_t) {
  if (!isl::tone_image_ok(img, w, h, bpp, row, false)) return 0;
  // The remainder keeps its sign, so -90 turns the other way; any multiple of 360 leaves the image
  // as it was.
  const int32_t deg = degrees % 360;
  if (deg == 0) return 1;
  // RGB -> YIQ, a turn of (I, Q), and back: one 3 x 3 matrix.
  static constexpr double T[3][3] = {{0.299, 0.587, 0.114},
                                     {0.595716, -0.274453, -0.321263},
                                     {0.211456, -0.522591, 0.311135}};
  double inv[3][3];
  // The determinant is found by cofactor expansion along the first row.
  const double det = T[0][0] * (T[1][1] * T[2][2] - T[1][2] * T[2][1]) -
                     T[0][1] * (T[1][0] * T[2][2] - T[1][2] * T[2][0]) +
                     T[0][2] * (T[1][0] * T[2][1] - T[1][1] * T[2][0]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      // The cyclic indices give each cofactor its sign, and reading T at [j][i] transposes them,
      // so inv is the inverse of T.
      inv[i][j] = (T[r0][c0] * T[r1][c1] - T[r0][c1] * T[r1][c0]) / det;
    }
  const double a = deg * std::numbers::pi / 180.0, cs = std::cos(a), sn = std::sin(a);
  // R keeps Y and rotates the (I, Q) plane.
  const double R[3][3] = {{1, 0, 0}, {0, cs, -sn}, {0, sn, cs}};
  double RT[3][3] = {}, M[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) RT[i][j] += R[i][k] * T[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) M[i][j] += inv[i][k] * RT[k][j];
  isl::for_rows(img, h, row, int64_t(w) * bpp, [&](uint8_t* p, int64_t) {
    for (int64_t x = 0; x < w; ++x, p += bpp) {
      const double r = p[0], g = p[1], b = p[2];
      // Only the three colour channels are recomputed; alpha is kept.
      for (int c = 0; c < 3; ++c) p[c] = isl::round_byte(M[c][0] * r + M[c][1] * g + M[c][2] * b);
    }
  });
  return 1;
}

}  // extern "C"
