// The imaging layer's tone and colour adjustments on small hand-made images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "libraries/isl/tone_effects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills w x h x bpp bytes with the low byte of each 32-bit Mersenne Twister draw, so the same seed
// always gives the same picture and a failure can be replayed. No row padding is added, so callers
// pass a row of w x bpp bytes.
Bytes random_image(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes v(size_t(w) * h * bpp);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// Writes one pixel per value: min(bpp, 3) copies of the grey, then the alpha only when bpp is 4.
// For example, {10, 20} at bpp 4 gives 10,10,10,200,20,20,20,200, and at bpp 1 just 10,20.
Bytes grey_image(const std::vector<uint8_t>& values, int32_t bpp, uint8_t alpha = 200) {
  Bytes v;
  for (uint8_t g : values) {
    for (int c = 0; c < std::min(bpp, 3); ++c) v.push_back(g);
    if (bpp == 4) v.push_back(alpha);
  }
  return v;
}

// An in-place call on a w x h image of bpp bytes, row w x bpp.
using InPlace = std::function<int32_t(uint8_t*, int32_t w, int32_t h, int32_t bpp, int32_t row)>;

// One neutral call with its label. The test skips the 1-byte run of any entry whose grey_ok is
// false.
struct Named {
  const char* name;
  InPlace call;
  bool grey_ok;  // also takes 1-byte pixels
};

// A 256-entry table with t[i] = i, so looking up any byte through it returns the same byte.
Bytes identity_table() {
  Bytes t(256);
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i);
  return t;
}

// Every in-place adjustment at the setting that must leave an image as it was.
std::vector<Named> neutral_calls() {
  // Static, so the lambdas below can read it without a capture and it outlives every returned
  // std::function.
  static const Bytes id = identity_table();
  return {
      {"brightness/contrast 0", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return IS3AdjustBrightnessContrast(p, w, h, b, r, 0.0, 0.0, 1);
       }, true},
      {"gamma 1", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return IS3AdjustGamma(p, w, h, b, r, 1.0, 0);
       }, true},
      {"identity tables", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         // The same identity table for all four channels, alpha included.
         const uint8_t* t[4] = {id.data(), id.data(), id.data(), id.data()};
         return IS40_ApplyLUTsToImage(p, w, h, b, r, t, 0);
       }, true},
      {"solarize 255", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         // Solarize folds only values above the threshold (see the expectations further down), and
         // no byte is above 255.
         return ISE3SolarizeImage(p, w, h, b, r, 255);
       }, true},
      {"threshold 0..254", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         // Values below lo go to 0 and values above hi go to 255 (see the threshold test). With
         // 0..254 only 255 is above, and it maps to 255, so nothing changes.
         return ISE3ThresholdFilter(p, w, h, b, r, 0, 254, 15);
       }, true},
      {"colour balance 0", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return ISE40_AdjustImageColorBalance(p, w, h, b, r, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
       }, false},
      {"saturation 1", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return IS3ModifyImageSaturation(p, w, h, b, r, 1.0);
       }, false},
      {"vibrance 0", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return is6_Vibrance(p, w, h, b, r, 0.0, 0);
       }, false},
      {"tint 0", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return ISE3AdjustTint(p, w, h, b, r, 0, 0);
       }, false},
      {"tint 360", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         // Passes -720 and expects the same untouched image as a tint of 0.
         return ISE3AdjustTint(p, w, h, b, r, -720, 0);
       }, false},
      {"stretch of a full-range image", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         // The 0th and 100th percentiles of a full_range_image are already 0 and 255 in every
         // channel, so the stretch maps each value to itself.
         return IS40_HistogramStretchImage(p, w, h, b, r, 0.0, 100.0, 0, 15);
       }, true},
      {"HSL stretch of a full-range image", [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) {
         return IS3BrightnessHistogramStretchImageInHSL(p, w, h, b, r, 0.0, 100.0, 0);
       }, false},
  };
}

// A random image that holds black and white in every channel, so that the
// stretches have nothing to do.
Bytes full_range_image(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
  // The first pixel is forced to all zeros and the last to all 255s, in every channel including
  // alpha, so each channel spans the whole range.
  Bytes v = random_image(w, h, bpp, seed);
  std::fill(v.begin(), v.begin() + bpp, 0);
  std::fill(v.end() - bpp, v.end(), 255);
  return v;
}

TEST(ToneEffects, NeutralSettingsLeaveEveryByte) {
  for (const Named& n : neutral_calls())
    for (int32_t bpp : {1, 3, 4}) {
      // Entries without grey support are only run on 3- and 4-byte pixels.
      if (bpp == 1 && !n.grey_ok) continue;
      // The seed depends on bpp, so each depth sees a different picture.
      const Bytes before = full_range_image(9, 7, bpp, 17u + uint32_t(bpp));
      Bytes img = before;
      ASSERT_EQ(n.call(img.data(), 9, 7, bpp, 9 * bpp), 1) << n.name << " bpp " << bpp;
      EXPECT_EQ(img, before) << n.name << " bpp " << bpp;
    }
}

// A row stride wider than the pixels: the gap bytes are never touched, and
// bad planes fail with the image left as it was.
TEST(ToneEffects, StridesAndBadPlanes) {
  // A row of 23 bytes for 5 RGBA pixels leaves 3 gap bytes at the end of each row.
  const int32_t w = 5, h = 4, row = w * 4 + 3;
  // Every call here changes a random image at its setting, so the test can also demand that
  // something moved.
  const std::vector<InPlace> changing = {
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return ISE3InvertImage(p, w, h, b, r, 0); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return IS3AdjustGamma(p, w, h, b, r, 2.0, 0); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return IS3ModifyImageSaturation(p, w, h, b, r, 2.0); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return is5_DuotoneImage(p, w, h, b, r, 0x3366CC, 0); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return ISE3AdjustTint(p, w, h, b, r, 90, 0); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return IS40_HistogramEqualizeImage(p, w, h, b, r, 0, 255, 7); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return IS40_BrightnessHistogramEqualizeImage(p, w, h, b, r, 0, 255, 7); },
      [](uint8_t* p, int32_t w, int32_t h, int32_t b, int32_t r) { return is6_Vibrance(p, w, h, b, r, 10.0, 0); },
  };
  for (size_t i = 0; i < changing.size(); ++i) {
    // A buffer of row x h bytes filled at random, so the gap bytes hold values a stray write would
    // alter.
    const Bytes before = random_image(row, h, 1, 40u + uint32_t(i));
    Bytes img = before;
    ASSERT_EQ(changing[i](img.data(), w, h, 4, row), 1) << i;
    bool changed = false;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < row; ++x) {
        const size_t k = size_t(y) * row + x;
        // x counts bytes within a row, and pixels start at its first byte. Bytes from w x 4 on are
        // gap, and x % 4 == 3 is alpha, which every call here must keep.
        if (x >= w * 4 || x % 4 == 3) {
          EXPECT_EQ(img[k], before[k]) << "call " << i << " touched gap or alpha at " << k;
        }
        // Any differing byte anywhere counts, so a call that silently does nothing fails the check
        // below.
        changed |= img[k] != before[k];
      }
    EXPECT_TRUE(changed) << i;

    // In turn: width 0, height -1, 2-byte pixels, and a row of 19 bytes, one short of the 20 that
    // 5 pixels need.
    for (auto [pw, ph, bpp, prow] : {std::tuple{0, h, 4, row}, {w, -1, 4, row}, {w, h, 2, row},
                                     {w, h, 4, w * 4 - 1}}) {
      // A fresh copy for each bad call, so a partial write by one cannot hide behind another.
      Bytes bad = before;
      EXPECT_EQ(changing[i](bad.data(), pw, ph, bpp, prow), 0) << i;
      EXPECT_EQ(bad, before) << i;
    }
    // A null plane must be refused as well. There is no buffer to compare afterwards.
    EXPECT_EQ(changing[i](nullptr, w, h, 4, row), 0) << i;
  }
}

TEST(ToneEffects, BrightnessContrastAndGammaCurves) {
  // Six 1-byte pixels in one row, so width 6, height 1, bpp 1 and row 6 describe the whole buffer.
  const Bytes ramp = grey_image({0, 64, 127, 128, 200, 255}, 1);
  auto bc = [&](double b, double c) {
    Bytes v = ramp;
    EXPECT_EQ(IS3AdjustBrightnessContrast(v.data(), 6, 1, 1, 6, b, c, 1), 1);
    return v;
  };
  // Brightness 1 sends every value to 255 and brightness -1 sends every value to 0.
  EXPECT_EQ(bc(1.0, 0.0), Bytes(6, 255));
  EXPECT_EQ(bc(-1.0, 0.0), Bytes(6, 0));
  // Contrast -1 collapses everything to 128. Contrast 1 becomes a threshold: 127 and below go to
  // 0, 128 and above go to 255.
  EXPECT_EQ(bc(0.0, -1.0), Bytes(6, 128));
  EXPECT_EQ(bc(0.0, 1.0), (Bytes{0, 0, 0, 255, 255, 255}));
  // Brightness 0.2 adds 0.2 x 255 = 51 and clamps: 64 + 51 = 115, 200 + 51 = 251, 255 stays 255.
  EXPECT_EQ(bc(0.2, 0.0), (Bytes{51, 115, 178, 179, 251, 255}));
  // Half the contrast pulls every value halfway to mid-grey.
  EXPECT_EQ(bc(0.0, -0.5), (Bytes{64, 96, 127, 128, 164, 191}));
  // Out-of-range settings are clamped, not extrapolated.
  EXPECT_EQ(bc(7.0, 0.0), bc(1.0, 0.0));

  auto gamma = [&](double g) {
    Bytes v = ramp;
    EXPECT_EQ(IS3AdjustGamma(v.data(), 6, 1, 1, 6, g, 0), 1);
    return v;
  };
  // Rounded to the nearest unit: 255 x sqrt(127 / 255) is about 179.96, giving 180.
  EXPECT_EQ(gamma(2.0), (Bytes{0, 128, 180, 181, 226, 255}));  // 255 sqrt(v / 255)
  EXPECT_EQ(gamma(0.5), (Bytes{0, 16, 63, 64, 157, 255}));     // 255 (v / 255)^2
  EXPECT_EQ(gamma(0.0), (Bytes{0, 0, 0, 0, 0, 255}));          // the darkest curve
  Bytes v = ramp;
  // A NaN gamma is refused with 0, and the ramp must come back unchanged.
  EXPECT_EQ(IS3AdjustGamma(v.data(), 6, 1, 1, 6, std::nan(""), 0), 0);
  EXPECT_EQ(v, ramp);
}

TEST(ToneEffects, PerChannelTablesAndInvert) {
  Bytes img = random_image(6, 3, 4, 5);
  const Bytes before = img;
  Bytes add10(256);
  // Adds 10 and saturates, so 250 and above all map to 255.
  for (int i = 0; i < 256; ++i) add10[i] = uint8_t(std::min(255, i + 10));
  // A null entry leaves its channel alone. The alpha table is applied like any other, so channels
  // 1 and 3 change.
  const uint8_t* tables[4] = {nullptr, add10.data(), nullptr, add10.data()};
  ASSERT_EQ(IS40_ApplyLUTsToImage(img.data(), 6, 3, 4, 24, tables, 0), 1);
  for (size_t i = 0; i < img.size(); ++i) {
    // The row is exactly 6 x 4 bytes, so i % 4 is the channel of byte i.
    const bool chosen = i % 4 == 1 || i % 4 == 3;
    EXPECT_EQ(img[i], chosen ? add10[before[i]] : before[i]) << i;
  }
  // A null table array is refused with 0.
  EXPECT_EQ(IS40_ApplyLUTsToImage(img.data(), 6, 3, 4, 24, nullptr, 0), 0);

  // Negative twice is the identity and never touches the alpha.
  img = before;
  // With a last argument of 0, the colour bytes become 255 - v and the alpha is kept.
  ASSERT_EQ(ISE3InvertImage(img.data(), 6, 3, 4, 24, 0), 1);
  for (size_t i = 0; i < img.size(); ++i)
    EXPECT_EQ(img[i], i % 4 == 3 ? before[i] : 255 - before[i]) << i;
  ASSERT_EQ(ISE3InvertImage(img.data(), 6, 3, 4, 24, 0), 1);
  EXPECT_EQ(img, before);

  // The version-4 form: flag 1 keeps the alpha, flag 0 inverts it too.
  ASSERT_EQ(ISE40_InvertImage(img.data(), 6, 3, 4, 24, 1), 1);
  // After the second ISE3InvertImage, img equals before again, so this checks ISE40 with flag 1
  // against the original picture.
  for (size_t i = 0; i < img.size(); ++i)
    EXPECT_EQ(img[i], i % 4 == 3 ? before[i] : 255 - before[i]) << i;
  img = before;
  // With flag 0, every byte, alpha included, becomes 255 - v.
  ASSERT_EQ(ISE40_InvertImage(img.data(), 6, 3, 4, 24, 0), 1);
  for (size_t i = 0; i < img.size(); ++i) EXPECT_EQ(img[i], 255 - before[i]) << i;
  EXPECT_EQ(ISE40_InvertImage(nullptr, 6, 3, 4, 24, 1), 0);
}

TEST(ToneEffects, PosterizeSolarizeAndThreshold) {
  const std::vector<uint8_t> values = {0, 40, 63, 64, 127, 128, 129, 200, 254, 255};
  const int32_t n = int32_t(values.size());
  // Builds the values as grey RGB pixels in one row, runs f, and returns only the red byte of each
  // pixel.
  auto rgb = [&](const std::function<int32_t(uint8_t*)>& f) {
    Bytes v = grey_image(values, 3);
    EXPECT_EQ(f(v.data()), 1);
    Bytes red;
    for (int32_t i = 0; i < n; ++i) red.push_back(v[i * 3]);
    return red;
  };
  // Levels below 2 are raised to 2: black and white only.
  for (int32_t levels : {0, 1, 2, -9})
    EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3PosterizeRGB(p, n, 1, n * 3, levels); }),
              (Bytes{0, 0, 0, 0, 0, 255, 255, 255, 255, 255}))
        << levels;
  // Four levels come out as 0, 85, 170 and 255 over bands of 64. For example, 63 goes to 0, 64 and
  // 127 to 85, 128 to 170, and 200 to 255.
  EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3PosterizeRGB(p, n, 1, n * 3, 4); }),
            (Bytes{0, 0, 0, 85, 85, 170, 170, 255, 255, 255}));
  // With far more levels than byte values, every value keeps its own level.
  EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3PosterizeRGB(p, n, 1, n * 3, 999); }), values);

  // 0 and anything below stand for mid-grey; values above the threshold fold over.
  const Bytes folded = {0, 40, 63, 64, 127, 128, 126, 55, 1, 0};
  // 0, -5 and 128 give the same fold: 128 stays, and larger values become 255 - v, so 129 goes to
  // 126 and 200 to 55.
  for (int32_t t : {0, -5, 128})
    EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3SolarizeImage(p, n, 1, 3, n * 3, t); }), folded) << t;
  // A threshold above 255 leaves every value below it, so nothing folds.
  EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3SolarizeImage(p, n, 1, 3, n * 3, 300); }), values);

  // Band 64..200: 63 goes to 0, 254 goes to 255, and everything from 64 through 200 is kept.
  EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3ThresholdFilter(p, n, 1, 3, n * 3, 64, 200, 7); }),
            (Bytes{0, 0, 0, 64, 127, 128, 129, 200, 255, 255}));
  // lo above hi: a plain two-valued threshold at lo.
  EXPECT_EQ(rgb([&](uint8_t* p) { return ISE3ThresholdFilter(p, n, 1, 3, n * 3, 128, 10, 7); }),
            (Bytes{0, 0, 0, 0, 0, 255, 255, 255, 255, 255}));

  // The mask picks channels: alpha stays unless bit 8 is given.
  Bytes px = {10, 100, 250, 100};
  // Mask 7 covers red, green and blue. Red 10 drops to 0, green 100 is inside the band, blue 250
  // rises to 255, and alpha 100 is outside the mask.
  ASSERT_EQ(ISE3ThresholdFilter(px.data(), 1, 1, 4, 4, 50, 200, 7), 1);
  EXPECT_EQ(px, (Bytes{0, 100, 255, 100}));
  px = {10, 100, 250, 20};
  // Mask 1 | 8 picks red and alpha only. Both fall below 50 and go to 0, while blue 250 stays even
  // though it is above 200.
  ASSERT_EQ(ISE3ThresholdFilter(px.data(), 1, 1, 4, 4, 50, 200, 1 | 8), 1);
  EXPECT_EQ(px, (Bytes{0, 100, 250, 0}));
}

TEST(ToneEffects, ColourBalanceMovesItsTonalRange) {
  // Red of black, mid-grey and white pixels.
  auto balance = [](int32_t mid, int32_t shadow, int32_t high, int32_t density) {
    // Three RGB pixels (black, 128 and white) in a 9-byte row. Only the red component of the
    // midtone, shadow and highlight triples is set.
    Bytes v = grey_image({0, 128, 255}, 3);
    EXPECT_EQ(ISE40_AdjustImageColorBalance(v.data(), 3, 1, 3, 9, mid, 0, 0, shadow, 0, 0, high,
                                            0, 0, density, 0),
              1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i * 3 + 1], v[i * 3 + 2]) << "green and blue untouched";
    return Bytes{v[0], v[3], v[6]};
  };
  // A shadow shift of 50 lifts black from 0 to 128 and 128 to 160, while white stays 255.
  EXPECT_EQ(balance(0, 50, 0, 0), (Bytes{128, 160, 255}));  // shadows: black gains the most
  EXPECT_EQ(balance(50, 0, 0, 0), (Bytes{0, 255, 255}));    // midtones: only the middle moves
  EXPECT_EQ(balance(0, 0, -50, 0), (Bytes{0, 96, 128}));    // highlights: white loses the most
  // Density 50 takes 128 down to 64, and -50 raises it to 181. In both directions 0 and 255 are
  // held.
  EXPECT_EQ(balance(0, 0, 0, 50), (Bytes{0, 64, 255}));     // density: darker, ends kept
  EXPECT_EQ(balance(0, 0, 0, -50), (Bytes{0, 181, 255}));
}

TEST(ToneEffects, DuotoneRunsFromBlackThroughTheColourToWhite) {
  Bytes v = grey_image({0, 64, 127, 128, 255}, 4);
  // The grey 128 lands exactly on the colour (128, 64, 32), 0 on black and 255 on white. The grey
  // 64 gives about half the colour, 65, 32, 16, and alpha 200 is untouched.
  ASSERT_EQ(is5_DuotoneImage(v.data(), 5, 1, 4, 20, 0x204080 /* R 0x80 G 0x40 B 0x20 */, 0), 1);
  const Bytes want = {0, 0, 0, 200, 65, 32, 16, 200, 128, 64, 32, 200,
                      128, 64, 32, 200, 255, 255, 255, 200};
  EXPECT_EQ(v, want);
}

TEST(ToneEffects, BrightnessHistogram) {
  // Four RGBA pixels, red, green, blue and white, in a 2 x 2 image with an 8-byte row. The white
  // one has alpha 0.
  Bytes img = {255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 255, 255, 255, 0};
  uint64_t hist[256];
  ASSERT_EQ(is5_GetBrightnessHistogram(img.data(), 2, 2, 4, 8, hist, 2), 1);
  // Bins follow (77 R + 150 G + 29 B + 128) >> 8. Red 255 gives 19763 >> 8 = 77, green gives 38378
  // >> 8 = 149, and blue gives 7523 >> 8 = 29.
  EXPECT_EQ(hist[77], 1u);   // red
  EXPECT_EQ(hist[149], 1u);  // green
  EXPECT_EQ(hist[29], 1u);   // blue
  EXPECT_EQ(hist[255], 1u);  // white; alpha does not count
  // hist is not zeroed before the call, so a total of 4 also shows that the call writes every bin.
  uint64_t total = 0;
  for (uint64_t c : hist) total += c;
  EXPECT_EQ(total, 4u);
  // The test expects a last argument of 1 to be refused, where 2 succeeded, and a null histogram
  // to be refused too.
  EXPECT_EQ(is5_GetBrightnessHistogram(img.data(), 2, 2, 4, 8, hist, 1), 0);
  EXPECT_EQ(is5_GetBrightnessHistogram(img.data(), 2, 2, 4, 8, nullptr, 2), 0);
}

TEST(ToneEffects, EqualisationSpreadsTheBand) {
  const std::vector<uint8_t> four = {10, 20, 30, 40, 10, 20, 30, 40};
  struct Case {
    const char* what;
    int32_t lo, hi;
    std::vector<uint8_t> in, want;
  };
  // Four equal-count values spread to 0, 85, 170 and 255. In the 15..35 band only 20 and 30 move,
  // out to 15 and 35. A single repeated value has nothing to spread.
  const Case cases[] = {
      {"whole range", 0, 255, four, {0, 85, 170, 255, 0, 85, 170, 255}},
      {"band swapped", 255, 0, four, {0, 85, 170, 255, 0, 85, 170, 255}},
      {"values outside the band stay", 15, 35, four, {10, 15, 35, 40, 10, 15, 35, 40}},
      {"one value only", 0, 255, {77, 77, 77, 77}, {77, 77, 77, 77}},
  };
  for (const Case& c : cases) {
    const int32_t n = int32_t(c.in.size());
    Bytes per = grey_image(c.in, 4), bright = per;
    ASSERT_EQ(IS40_HistogramEqualizeImage(per.data(), n, 1, 4, n * 4, c.lo, c.hi, 7), 1);
    // The brightness form runs with mask 15, yet the expected result still carries alpha 200.
    ASSERT_EQ(IS40_BrightnessHistogramEqualizeImage(bright.data(), n, 1, 4, n * 4, c.lo, c.hi, 15), 1);
    EXPECT_EQ(per, grey_image(c.want, 4)) << c.what;
    EXPECT_EQ(bright, grey_image(c.want, 4)) << c.what;
  }
  // The brightness form moves a colour pixel's channels together.
  Bytes px = {60, 10, 10, 255, 200, 200, 200, 255};
  ASSERT_EQ(IS40_BrightnessHistogramEqualizeImage(px.data(), 2, 1, 4, 8, 0, 255, 7), 1);
  // 77 x 60 + 150 x 10 + 29 x 10 + 128 = 6538, and 6538 >> 8 = 25. That brightness maps to 0, so
  // every channel drops by 25, with 10 - 25 clamped at 0. The white-ish pixel's 200 maps to 255,
  // so all its channels rise by 55.
  const int32_t y = (77 * 60 + 150 * 10 + 29 * 10 + 128) >> 8;  // 25, the darker one: to 0
  EXPECT_EQ(px, (Bytes{uint8_t(60 - y), 0, 0, 255, 255, 255, 255, 255}));
}

TEST(ToneEffects, StretchesMapPercentilesToTheFullRange) {
  // 100 grey pixels 50..149.
  std::vector<uint8_t> g;
  for (int i = 0; i < 100; ++i) g.push_back(uint8_t(50 + i));
  // which[0] picks the form: 'c' per channel with mask 15, 'b' by brightness, 'h' in HSL. The
  // hundred grey pixels are laid out in one 400-byte row.
  auto stretched = [&](const char* which, double lo, double hi) {
    Bytes v = grey_image(g, 4);
    int32_t ok = 0;
    if (which[0] == 'c') ok = IS40_HistogramStretchImage(v.data(), 100, 1, 4, 400, lo, hi, 0, 15);
    if (which[0] == 'b') ok = IS40_BrightnessHistogramStretchImage(v.data(), 100, 1, 4, 400, lo, hi, 0, 0);
    if (which[0] == 'h') ok = IS3BrightnessHistogramStretchImageInHSL(v.data(), 100, 1, 4, 400, lo, hi, 0);
    EXPECT_EQ(ok, 1);
    Bytes red;
    for (int i = 0; i < 100; ++i) {
      // Grey must stay grey, and alpha 200 must survive in all three forms.
      EXPECT_EQ(v[i * 4], v[i * 4 + 1]);
      EXPECT_EQ(v[i * 4 + 3], 200) << "alpha kept";
      red.push_back(v[i * 4]);
    }
    return red;
  };
  for (const char* which : {"channel", "brightness", "hsl"}) {
    const Bytes full = stretched(which, 0, 100);
    EXPECT_EQ(full.front(), 0) << which;
    EXPECT_EQ(full.back(), 255) << which;
    EXPECT_TRUE(std::is_sorted(full.begin(), full.end())) << which;
    // Pixel 50 holds 100. 50 x 255 / 99 is about 128.8, and the integer expression gives 129, so a
    // result within 1 of it passes.
    EXPECT_NEAR(full[50], (50 * 255 + 49) / 99, 1) << which;
    // 10% clipped at each end: 60 (past the darkest tenth) -> 0, 139 -> 255.
    const Bytes clipped = stretched(which, 10, 90);
    // The band 60..139 is 79 wide. 61 maps to 255 / 79, about 3.2, giving 3, and 138 maps to 78 x
    // 255 / 79, about 251.8, giving 252.
    EXPECT_EQ(clipped[10], 0) << which;
    EXPECT_EQ(clipped[11], 3) << which;
    EXPECT_EQ(clipped[88], 252) << which;
    EXPECT_EQ(clipped[89], 255) << which;
    // Percentiles out of order leave the image.
    EXPECT_EQ(stretched(which, 80, 20), g) << which;
  }
}

TEST(ToneEffects, HslStretchKeepsHueAndSaturation) {
  // Reds of one hue and saturation, lightness 0.2 .. 0.6.
  Bytes v = {102, 0, 0, 255, 255, 51, 51, 255};
  ASSERT_EQ(IS3BrightnessHistogramStretchImageInHSL(v.data(), 2, 1, 4, 8, 0, 100, 0), 1);
  EXPECT_EQ(v, (Bytes{0, 0, 0, 255, 255, 255, 255, 255}));
  // Lightness 0.3 .. 0.7 at saturation 1: the middle one keeps its pure hue.
  Bytes w = {0, 153, 0, 255, 0, 255, 0, 255, 102, 255, 102, 255, 153, 255, 153, 255};
  ASSERT_EQ(IS3BrightnessHistogramStretchImageInHSL(w.data(), 4, 1, 4, 16, 0, 100, 0), 1);
  EXPECT_EQ(w[0], 0);
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(w[1], 0) << "the darkest goes black";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(w[i * 4], w[i * 4 + 2]) << "hue stays green";
  // Only the red of the lightest pixel is checked here. Its equality with blue was checked above.
  EXPECT_EQ(w[12], 255);  // the lightest goes white
}

TEST(ToneEffects, SaturationFactors) {
  const Bytes px = {200, 100, 50, 7};
  // 15400 + 15000 + 1450 + 128 = 31978, and 31978 >> 8 = 124.
  const int32_t y = (77 * 200 + 150 * 100 + 29 * 50 + 128) >> 8;  // 124
  auto sat = [&](double f) {
    Bytes v = px;
    EXPECT_EQ(IS3ModifyImageSaturation(v.data(), 1, 1, 4, 4, f), 1);
    return v;
  };
  EXPECT_EQ(sat(0.0), (Bytes{uint8_t(y), uint8_t(y), uint8_t(y), 7}));
  // The expected values fit y + f (c - y), clamped. With f = 2: 124 + 152 gives 255, 124 - 48 =
  // 76, and 124 - 148 gives 0. With f = -1: 248 - c gives 48, 148 and 198.
  EXPECT_EQ(sat(2.0), (Bytes{255, 76, 0, 7}));
  EXPECT_EQ(sat(-1.0), (Bytes{48, 148, 198, 7}));
  // At both factors every channel that differs from 124 is pushed to 0 or 255, so the results
  // agree.
  EXPECT_EQ(sat(1e9), sat(100.0));
  Bytes v = px;
  // A NaN factor is refused with 0, and the pixel is left as it was.
  EXPECT_EQ(IS3ModifyImageSaturation(v.data(), 1, 1, 4, 4, std::nan("")), 0);
  EXPECT_EQ(v, px);

  // Grey stays grey under every change of saturation, vibrance and tint.
  const Bytes greys = grey_image({0, 1, 77, 128, 254, 255}, 4);
  // For a grey pixel c - y is 0, so no factor can move it. The same factors are reused as vibrance
  // amounts.
  for (double f : {-10.0, -2.0, 0.0, 3.0, 10.0}) {
    Bytes g = greys;
    ASSERT_EQ(IS3ModifyImageSaturation(g.data(), 6, 1, 4, 24, f), 1);
    EXPECT_EQ(g, greys) << f;
    g = greys;
    ASSERT_EQ(is6_Vibrance(g.data(), 6, 1, 4, 24, f, 0), 1);
    EXPECT_EQ(g, greys) << f;
  }
  for (int32_t deg : {1, 90, 180, -120, 359}) {
    Bytes g = greys;
    ASSERT_EQ(ISE3AdjustTint(g.data(), 6, 1, 4, 24, deg, 0), 1);
    EXPECT_EQ(g, greys) << deg;
  }
}

TEST(ToneEffects, VibranceFavoursDullColours) {
  // A dull and a fully saturated colour.
  Bytes v = {140, 120, 110, 255, 255, 0, 0, 255};
  const Bytes before = v;
  ASSERT_EQ(is6_Vibrance(v.data(), 2, 1, 4, 8, 10.0, 0), 1);
  // The red-minus-blue spread stands in for saturation: it must widen at +10 and narrow at -10.
  EXPECT_GT(v[0] - v[2], before[0] - before[2]) << "the dull colour gains";
  EXPECT_EQ(Bytes(v.begin() + 4, v.end()), Bytes(before.begin() + 4, before.end()))
      << "full saturation has nothing to gain";
  v = before;
  ASSERT_EQ(is6_Vibrance(v.data(), 2, 1, 4, 8, -10.0, 0), 1);
  EXPECT_LT(v[0] - v[2], before[0] - before[2]);
}

TEST(ToneEffects, TintTurnsHueAndKeepsBrightness) {
  Bytes img = random_image(16, 16, 3, 9);
  const Bytes before = img;
  ASSERT_EQ(ISE3AdjustTint(img.data(), 16, 16, 3, 48, 180, 0), 1);
  EXPECT_NE(img, before);
  int32_t worst = 0;
  for (size_t i = 0; i < img.size(); i += 3) {
    // The luma weights 0.299, 0.587 and 0.114 compare brightness before and after the half turn.
    auto y = [](const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; };
    // A pixel with any channel at 0 or 255 may have been clamped, which can move its brightness,
    // so it is left out.
    const bool clipped = std::any_of(img.begin() + i, img.begin() + i + 3,
                                     [](uint8_t b) { return b == 0 || b == 255; });
    if (!clipped) worst = std::max(worst, int32_t(std::lround(std::fabs(y(&img[i]) - y(&before[i])))));
  }
  EXPECT_LE(worst, 1);
  // Two half turns come back to within a unit where nothing was clipped.
  Bytes soft(30);
  // Values 100..149, well inside the range, so neither half turn clamps.
  for (size_t i = 0; i < soft.size(); ++i) soft[i] = uint8_t(100 + (i * 7) % 50);
  Bytes back = soft;
  ASSERT_EQ(ISE3AdjustTint(back.data(), 10, 1, 3, 30, 180, 0), 1);
  ASSERT_EQ(ISE3AdjustTint(back.data(), 10, 1, 3, 30, 180, 0), 1);
  for (size_t i = 0; i < soft.size(); ++i) EXPECT_NEAR(back[i], soft[i], 1) << i;
}

TEST(ToneEffects, SharpenAmplifiesDetailOnly) {
  const int32_t w = 5, h = 5;
  // Mask 7 sharpens RGB only. A uniform 90 has no detail even at amount 100.
  Bytes flat(size_t(w) * h * 4, 90), out(flat.size(), 0);
  ASSERT_EQ(IS3SharpenImage(flat.data(), w, h, 4, w * 4, out.data(), w * 4, 100, 7), 1);
  EXPECT_EQ(out, flat) << "a uniform image has nothing to sharpen";

  Bytes spot = flat;
  // All four bytes of the centre pixel are set to 106, alpha included, so the copied alpha shows
  // as 106.
  for (int c = 0; c < 4; ++c) spot[(2 * w + 2) * 4 + c] = 106;
  ASSERT_EQ(IS3SharpenImage(spot.data(), w, h, 4, w * 4, out.data(), w * 4, 20, 7), 1);
  // blur at the spot = 90 + 16 x 4 / 16 = 94; 106 + (106 - 94) x 20 / 20 = 118.
  EXPECT_EQ(out[(2 * w + 2) * 4], 118);
  EXPECT_EQ(out[(2 * w + 2) * 4 + 3], 106) << "alpha outside the mask is copied";
  // A direct neighbour: blur 90 + 32 / 16 = 92, 90 - 2 = 88.
  EXPECT_EQ(out[(2 * w + 1) * 4], 88);

  // Amount 0 must copy the source exactly.
  ASSERT_EQ(IS3SharpenImage(spot.data(), w, h, 4, w * 4, out.data(), w * 4, 0, 7), 1);
  EXPECT_EQ(out, spot);
  // An output that overlaps the source four bytes later is refused.
  EXPECT_EQ(IS3SharpenImage(spot.data(), w, h, 4, w * 4, spot.data() + 4, w * 4, 5, 7), 0);
}

TEST(ToneEffects, WatercolorWash) {
  const int32_t w = 6, h = 4;
  const Bytes img = random_image(w, h, 3, 12);
  Bytes out(img.size());
  // Amount 0 copies the image whatever the last argument.
  ASSERT_EQ(ISE3WatercolorTintRGB(img.data(), w, h, w * 3, out.data(), w * 3, 0.0, 3), 1);
  EXPECT_EQ(out, img) << "amount 0 copies";

  Bytes flat(img.size(), 100);
  ASSERT_EQ(ISE3WatercolorTintRGB(flat.data(), w, h, w * 3, out.data(), w * 3, 1.0, 0), 1);
  EXPECT_EQ(out, flat) << "a plain wash has no edges to pool at";
  // Last argument 2: 100 moves halfway to 255, (100 + 255) / 2 = 177.5, rounded to 178.
  ASSERT_EQ(ISE3WatercolorTintRGB(flat.data(), w, h, w * 3, out.data(), w * 3, 1.0, 2), 1);
  EXPECT_EQ(out[0], 178) << "lightened halfway to the paper";
  // Last argument 1: 128 + 1.5 x (100 - 128) = 86.
  ASSERT_EQ(ISE3WatercolorTintRGB(flat.data(), w, h, w * 3, out.data(), w * 3, 1.0, 1), 1);
  EXPECT_EQ(out[0], 86) << "contrast 1.5 about mid-grey";

  // Edges darken: a bright line on a dark ground loses brightness.
  Bytes line(img.size(), 40);
  // A 220 column at x = 3 on a ground of 40.
  for (int32_t y = 0; y < h; ++y)
    for (int c = 0; c < 3; ++c) line[(y * w + 3) * 3 + c] = 220;
  ASSERT_EQ(ISE3WatercolorTintRGB(line.data(), w, h, w * 3, out.data(), w * 3, 1.0, 0), 1);
  // out[9] is the red of pixel (3, 0) on the line, and out[0] is the red of pixel (0, 0) on the
  // ground, which must not rise above 40.
  EXPECT_LT(out[3 * 3], 220);
  EXPECT_LT(out[0], 41);
}

}  // namespace

namespace {

// A w x h grey picture: the left half `dark`, the right half `bright`, one
// spot of `spot` in the middle of the right half; alpha 90.
Bytes halves(int32_t w, int32_t h, uint8_t dark, uint8_t bright, uint8_t spot) {
  Bytes v(size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &v[(size_t(y) * w + x) * 4];
      // The spot sits at (3w/4, h/2): (30, 4) for the 40 x 8 image below, and (45, 4) for the 60 x
      // 9 one.
      const uint8_t g = x < w / 2 ? dark : (x == 3 * w / 4 && y == h / 2) ? spot : bright;
      p[0] = p[1] = p[2] = g;
      p[3] = 90;
    }
  return v;
}

}  // namespace

TEST(ToneEffects, ContrastMaskLiftsShadowsAndHoldsHighlights) {
  const int32_t w = 40, h = 8;
  const Bytes img = halves(w, h, 40, 210, 240);
  auto at = [&](const Bytes& v, int32_t x, int32_t y) { return v[(size_t(y) * w + x) * 4]; };
  Bytes normal = img, higher = img;
  // The two calls differ only in the fifth argument, 0 and 1. The messages below call 1 the higher
  // contrast.
  ASSERT_EQ(is5_ContrastMaskImage(normal.data(), w, h, 4, w * 4, 0, 3.0, 0), 1);
  ASSERT_EQ(is5_ContrastMaskImage(higher.data(), w, h, 4, w * 4, 1, 3.0, 0), 1);
  // (2, 2) is on the dark half and (w - 3, 2) on the bright half, both away from the middle seam.
  EXPECT_GT(at(normal, 2, 2), 40) << "the dark half is lifted";
  EXPECT_LT(at(normal, w - 3, 2), 210) << "the bright half is held back";
  EXPECT_GT(at(higher, 2, 2), 40);
  EXPECT_LT(at(higher, 2, 2), at(normal, 2, 2)) << "higher contrast pulls less";
  EXPECT_GT(at(higher, w - 3, 2), at(normal, w - 3, 2));
  // Detail smaller than the blur keeps its side: the spot stays brighter.
  EXPECT_GT(at(normal, 3 * w / 4, h / 2), at(normal, 3 * w / 4 - 1, h / 2));
  for (size_t i = 3; i < img.size(); i += 4) ASSERT_EQ(normal[i], 90) << "alpha kept";
  for (size_t i = 0; i < img.size(); i += 4) ASSERT_EQ(normal[i], normal[i + 2]) << "grey stays grey";

  Bytes bad = img;
  // A NaN argument and 2-byte pixels must both be refused without writing, so bad still equals
  // img.
  EXPECT_EQ(is5_ContrastMaskImage(bad.data(), w, h, 4, w * 4, 0, std::nan(""), 0), 0);
  EXPECT_EQ(is5_ContrastMaskImage(bad.data(), w, h, 2, w * 4, 0, 3.0, 0), 0);
  EXPECT_EQ(bad, img);
}

TEST(ToneEffects, ToneMappingIsLocal) {
  const int32_t w = 60, h = 9;
  const Bytes img = halves(w, h, 30, 220, 240);
  auto at = [&](const Bytes& v, int32_t x, int32_t y) { return int32_t(v[(size_t(y) * w + x) * 4]); };
  Bytes out(img.size());
  // Reduction 0 must copy the image.
  ASSERT_EQ(is6_ToneMapping(img.data(), w, h, 4, w * 4, out.data(), w * 4, 0.0, 10, 1.0, 0), 1);
  EXPECT_EQ(out, img) << "no reduction copies";

  Bytes local(img.size()), global(img.size());
  // The two results differ only in the ninth argument: 1.0 for the local run and 0.0 for the
  // global one.
  ASSERT_EQ(is6_ToneMapping(img.data(), w, h, 4, w * 4, local.data(), w * 4, 100.0, 10, 1.0, 0), 1);
  ASSERT_EQ(is6_ToneMapping(img.data(), w, h, 4, w * 4, global.data(), w * 4, 100.0, 10, 0.0, 0), 1);
  // Both bring the halves closer ...
  EXPECT_LT(at(local, w - 2, 1) - at(local, 1, 1), 220 - 30);
  // Globally the 190-unit gap between the halves is halved to 95, within one unit.
  EXPECT_NEAR(at(global, w - 2, 1) - at(global, 1, 1), (220 - 30) / 2, 1);
  // ... but only the local operator keeps the spot's contrast with its ground.
  const int32_t sx = 3 * w / 4, sy = h / 2;
  // The spot was 240 on 220. The local result keeps that 20, while the global one halves it to 10,
  // like every other difference.
  EXPECT_NEAR(at(local, sx, sy) - at(local, sx - 1, sy), 20, 2);
  EXPECT_NEAR(at(global, sx, sy) - at(global, sx - 1, sy), 10, 1);
  for (size_t i = 3; i < img.size(); i += 4) ASSERT_EQ(local[i], 90) << "alpha copied";

  // An output buffer four bytes into the source overlaps it and must be refused with 0.
  EXPECT_EQ(is6_ToneMapping(img.data(), w, h, 4, w * 4, const_cast<uint8_t*>(img.data()) + 4, w * 4,
                            100.0, 10, 1.0, 0),
            0);
}
