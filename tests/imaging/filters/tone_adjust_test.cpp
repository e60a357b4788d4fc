// The engine's tone arithmetic: saturation factors, the HSL / HSV buffer
// shifts and the "Levels" tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "morlith/core/pixels/colour_space.h"
#include "morlith/imaging/filters/tone_adjust.h"

namespace tone_adjust_test {

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ToneAdjust, SaturationFactorsOfThePercentages) {
  struct Case {
    float pct;
    double sat, hyper;
  };
  for (const Case& c : {Case{0, -2, -10}, Case{25, -0.5, -4.5}, Case{50, 1, 1}, Case{75, 2, 5.5},
                        Case{100, 3, 10}}) {
    EXPECT_EQ(mrl::saturation_factor(c.pct), static_cast<float>(c.sat)) << c.pct;
    EXPECT_EQ(mrl::hyper_saturation_factor(c.pct), static_cast<float>(c.hyper)) << c.pct;
  }
  // Rounded once to single precision from the double formula.
  EXPECT_EQ(mrl::saturation_factor(33.3f), static_cast<float>(double(33.3f) * 0.06 - 2.0));
}

Bytes levels_input(int32_t lo, int32_t hi) {
  Bytes t(256);
  mrl::levels_input_table(lo, hi, t.data());
  return t;
}

TEST(ToneAdjust, LevelsInputTable) {
  // The full range: 0..127 stay, 128..254 are compressed by 127/128, 255 stays.
  const Bytes full = levels_input(0, 255);
  for (int v = 0; v <= 127; ++v) EXPECT_EQ(full[v], v);
  EXPECT_EQ(full[128], 127);
  EXPECT_EQ(full[200], 127 + 73 * 127 / 128);
  EXPECT_EQ(full[254], 253);
  EXPECT_EQ(full[255], 255);

  // lo = hi: a threshold at lo; hi below lo likewise; an empty first ramp
  // leaves the second starting from 0.
  for (auto [lo, hi] : {std::pair{127, 127}, std::pair{200, 100}}) {
    const Bytes t = levels_input(lo, hi);
    for (int v = 0; v < 256; ++v) EXPECT_EQ(t[v], v < lo ? 0 : 255) << lo << " " << v;
  }
  const Bytes one = levels_input(10, 11);  // mid = lo: no first ramp
  EXPECT_EQ(one[9], 0);
  EXPECT_EQ(one[10], 0);
  EXPECT_EQ(one[11], 255);
  const Bytes two = levels_input(10, 12);  // one entry per ramp
  EXPECT_EQ((Bytes{two[10], two[11], two[12]}), (Bytes{0, 127, 255}));

  // Ranges past the table are clamped, never read or written outside it.
  EXPECT_EQ(levels_input(-40, 900), full);
  const Bytes narrow = levels_input(100, 140);  // mid 120
  EXPECT_EQ(narrow[99], 0);
  EXPECT_EQ(narrow[110], 10 * 127 / 20);
  EXPECT_EQ(narrow[120], 127);
  EXPECT_EQ(narrow[139], 127 + 19 * 127 / 20);
  EXPECT_EQ(narrow[140], 255);
}

TEST(ToneAdjust, LevelsOutputTable) {
  auto out = [](int32_t ol, int32_t oh) {
    Bytes t(256);
    mrl::levels_output_table(ol, oh, t.data());
    return t;
  };
  const Bytes id = out(0, 255);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(id[v], v);
  const Bytes half = out(64, 192);
  EXPECT_EQ(half[0], 64);
  EXPECT_EQ(half[128], 64 + 128 * 128 / 255);
  EXPECT_EQ(half[255], 192);
  // Inverted output: 255 down to 0 exactly.
  const Bytes inv = out(255, 0);
  for (int v = 0; v < 256; ++v) EXPECT_EQ(inv[v], 255 - v);
  const Bytes falling = out(200, 100);
  EXPECT_EQ(falling[0], 200);
  EXPECT_EQ(falling[1], 199);  // 200 - 0.39, truncated
  EXPECT_EQ(falling[255], 100);
  EXPECT_EQ(out(-5, 300), id);
}

TEST(ToneAdjust, LevelsAutomaticRange) {
  uint64_t hist[256] = {};
  int32_t lo = -1, hi = -1;
  // All white: bin 255 is never counted, so the range stays 0..255.
  hist[255] = 10000;
  mrl::levels_auto_range(hist, 10000, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 255);
  // All black: both ends on bin 0 (a zero range the block must not use).
  hist[255] = 0;
  hist[0] = 10000;
  mrl::levels_auto_range(hist, 10000, lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
  // 1% cut at each end: T = 100 of 10000 pixels.
  hist[0] = 0;
  hist[5] = 100;   // exactly T: not beyond it
  hist[6] = 1;     // the sum exceeds T here
  hist[100] = 9798;
  hist[250] = 100;
  hist[251] = 1;   // alone at the top: not beyond T
  mrl::levels_auto_range(hist, 10000, lo, hi);
  EXPECT_EQ(lo, 6);
  EXPECT_EQ(hi, 250);
}

TEST(ToneAdjust, HueShiftsAndGreys) {
  // Red turned by +120 degrees is green; by -120 (and +240, +600) blue.
  struct Case {
    int32_t dh;
    Bytes want;
  };
  for (const Case& c : {Case{120, {0, 255, 0, 9}}, Case{-120, {0, 0, 255, 9}},
                        Case{240, {0, 0, 255, 9}}, Case{600, {0, 0, 255, 9}},
                        Case{-1080, {255, 0, 0, 9}}}) {
    Bytes px = {255, 0, 0, 9};
    mrl::hsl_adjust_buffer(px.data(), 1, 1, c.dh, 0, 0);
    EXPECT_EQ(px, c.want) << "HSL " << c.dh;
    px = {255, 0, 0, 9};
    mrl::hsv_adjust_buffer(px.data(), 1, 1, c.dh, 0, 0);
    EXPECT_EQ(px, c.want) << "HSV " << c.dh;
  }

  // Grey stays grey however much saturation is added; only lightness moves.
  Bytes grey = {128, 128, 128, 77, 0, 0, 0, 255};
  mrl::hsl_adjust_buffer(grey.data(), 2, 1, 90, 100, 0);
  EXPECT_EQ(grey, (Bytes{128, 128, 128, 77, 0, 0, 0, 255}));
  mrl::hsl_adjust_buffer(grey.data(), 2, 1, 0, 100, 100);
  EXPECT_EQ(grey, (Bytes{255, 255, 255, 77, 255, 255, 255, 255}));
  grey = {128, 128, 128, 77};
  mrl::hsv_adjust_buffer(grey.data(), 1, 1, 0, 100, -50);
  EXPECT_EQ(grey[0], grey[1]);
  EXPECT_EQ(grey[1], grey[2]);
  EXPECT_EQ(grey[0], uint8_t((128 / 255.0 - 0.5) * 255));

  // Null buffers and empty sizes are ignored.
  mrl::hsl_adjust_buffer(nullptr, 4, 4, 10, 10, 10);
  Bytes px = {1, 2, 3, 4};
  mrl::hsv_adjust_buffer(px.data(), 0, 1, 10, 10, 10);
  mrl::hsv_adjust_buffer(px.data(), 1, -1, 10, 10, 10);
  EXPECT_EQ(px, (Bytes{1, 2, 3, 4}));
}

// Zero shifts give each pixel as the double round trip gives it, alpha kept;
// that is the original within one unit.
TEST(ToneAdjust, ZeroShiftsAreTheRoundTrip) {
  std::mt19937 rng(3);
  Bytes img(64 * 4);
  for (auto& b : img) b = uint8_t(rng());
  Bytes hsl = img, hsv = img;
  mrl::hsl_adjust_buffer(hsl.data(), 64, 1, 0, 0, 0);
  mrl::hsv_adjust_buffer(hsv.data(), 64, 1, 0, 0, 0);
  for (size_t i = 0; i < img.size(); i += 4) {
    double h, s, l;
    uint8_t rt[3];
    mrl::RGBToHSL(img[i], img[i + 1], img[i + 2], h, s, l);
    if (img[i] == img[i + 1] && img[i + 1] == img[i + 2]) h = s = 0;
    mrl::HSLToRGB(h, s, l, rt[0], rt[1], rt[2]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(hsl[i + c], rt[c]) << i;
      EXPECT_NEAR(hsl[i + c], img[i + c], 1) << i;
      EXPECT_NEAR(hsv[i + c], img[i + c], 1) << i;
    }
    EXPECT_EQ(hsl[i + 3], img[i + 3]);
    EXPECT_EQ(hsv[i + 3], img[i + 3]);
  }
}

}  // namespace

}  // namespace tone_adjust_test
