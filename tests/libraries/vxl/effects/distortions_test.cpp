// The distorting effects of the effect-script layer: twirl, sine distortion
// and kaleidoscope.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "support/effect_run.h"

namespace distortions_test {

namespace {

using namespace effecttest;

Bytes seeded(int32_t w, int32_t h, uint32_t seed = 11) { return seeded_bytes(w, h, seed); }

}  // namespace

TEST(DistortingEffects, NeutralValuesChangeNothing) {
  const int32_t w = 15, h = 11;
  const Bytes img = seeded(w, h);
  EXPECT_EQ(run(VXL_EFFECT_TWIRL, {{3, 0}, {4, 3}, {5, 2}}, img, w, h), img);
  EXPECT_EQ(run(VXL_EFFECT_SINE_DISTORTION, {{3, 0}, {4, 0}, {5, 4}, {6, 4}, {7, 3}, {8, 3}, {9, 1}}, img, w, h), img);
  // Amplitudes with no waves, and waves with no amplitude.
  EXPECT_EQ(run(VXL_EFFECT_SINE_DISTORTION, {{3, 5}, {4, 5}, {5, 0}, {6, 0}}, img, w, h), img);
}

// The alpha-separated blocks run an effect once on an alpha plane carried in
// byte 0 and once on the colour: every byte must move the same way.
TEST(DistortingEffects, AllFourBytesMoveAlike) {
  const int32_t w = 21, h = 17;
  Bytes img = seeded(w, h);
  for (size_t i = 0; i < img.size(); i += 4) img[i + 1] = img[i + 2] = img[i + 3] = img[i];
  const std::pair<int32_t, Values> runs[] = {
      {VXL_EFFECT_TWIRL, {{3, 200}, {4, 2}, {5, 1}, {7, 0}}},
      {VXL_EFFECT_SINE_DISTORTION, {{3, 3}, {4, 2}, {5, 2}, {6, 3}, {7, 1}, {8, 0}, {9, 0}}},
      {VXL_EFFECT_KALEIDOSCOPE, {{3, 4}, {4, -2}, {5, 2}, {6, 1}}},
  };
  for (const auto& [effect, values] : runs) {
    const Bytes out = run(effect, values, img, w, h);
    EXPECT_NE(out, img) << effect;
    for (size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(out[i + 1], out[i]) << effect;
      ASSERT_EQ(out[i + 3], out[i]) << effect;
    }
  }
}

TEST(DistortingEffects, TwirlStaysInItsCellsAndLockTurnsThemAlike) {
  const int32_t w = 20, h = 10;
  const Bytes img = seeded(w, h);
  // Two cells of 10 x 10: the corners of each cell lie outside its ellipse.
  const Bytes alt = run(VXL_EFFECT_TWIRL, {{3, 90}, {4, 2}, {5, 1}, {7, 0}}, img, w, h);
  for (const auto& [x, y] : {std::pair{0, 0}, {9, 0}, {10, 9}, {19, 9}})
    EXPECT_EQ(std::memcmp(at(alt, w, x, y), at(img, w, x, y), 4), 0) << x << "," << y;
  // Alternating cells turn opposite ways; locked they turn alike, which a
  // pattern repeated in both cells shows (away from the cells' common edge,
  // where the samples mix pixels of both).
  Bytes twin(img.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) std::memcpy(&twin[size_t(y * w + x) * 4], at(img, w, x % 10, y), 4);
  const Bytes locked = run(VXL_EFFECT_TWIRL, {{3, 90}, {4, 2}, {5, 1}, {7, 1}}, twin, w, h);
  const Bytes opposed = run(VXL_EFFECT_TWIRL, {{3, 90}, {4, 2}, {5, 1}, {7, 0}}, twin, w, h);
  bool locked_same = true, opposed_same = true;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      if ((x - 4.5) * (x - 4.5) + (y - 4.5) * (y - 4.5) > 9) continue;
      locked_same &= std::memcmp(at(locked, w, x, y), at(locked, w, x + 10, y), 4) == 0;
      opposed_same &= std::memcmp(at(opposed, w, x, y), at(opposed, w, x + 10, y), 4) == 0;
    }
  EXPECT_TRUE(locked_same);
  EXPECT_FALSE(opposed_same);
}

// One wave down an 8-row image, amplitude 2: row 2 (a quarter wave) reads
// two pixels to the right; wrapping brings the left edge in, otherwise the
// incoming pixels are 0.
TEST(DistortingEffects, SineDistortionShiftsRowsAndWrapsOnRequest) {
  const int32_t w = 6, h = 8;
  const Bytes img = seeded(w, h);
  const Bytes wrap = run(VXL_EFFECT_SINE_DISTORTION, {{3, 2}, {6, 1}, {9, 1}}, img, w, h);
  const Bytes open = run(VXL_EFFECT_SINE_DISTORTION, {{3, 2}, {6, 1}, {9, 0}}, img, w, h);
  for (int32_t x = 0; x < w; ++x) {
    EXPECT_EQ(std::memcmp(at(wrap, w, x, 2), at(img, w, (x + 2) % w, 2), 4), 0) << x;
    if (x + 2 < w) {
      EXPECT_EQ(std::memcmp(at(open, w, x, 2), at(img, w, x + 2, 2), 4), 0) << x;
    } else {
      EXPECT_EQ(std::memcmp(at(open, w, x, 2), "\0\0\0\0", 4), 0) << x;
    }
    // Row 6 (three quarters) reads two pixels to the left; rows 0 and 4 stay.
    EXPECT_EQ(std::memcmp(at(wrap, w, x, 6), at(img, w, (x + w - 2) % w, 6), 4), 0) << x;
    EXPECT_EQ(std::memcmp(at(wrap, w, x, 4), at(img, w, x, 4), 4), 0) << x;
  }
}

TEST(DistortingEffects, KaleidoscopeMirrorsAboutTheCentreAndFillsEveryFace) {
  const int32_t w = 25, h = 19;
  Bytes img = seeded(w, h);
  for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
  const Bytes eight = run(VXL_EFFECT_KALEIDOSCOPE, {{3, 5}, {4, 3}, {5, 1}, {6, 0}}, img, w, h);
  const Bytes twelve = run(VXL_EFFECT_KALEIDOSCOPE, {{3, 5}, {4, 3}, {5, 1}, {6, 1}}, img, w, h);
  EXPECT_NE(eight, twelve);
  // Faces mirror their neighbours: the picture is symmetric about the
  // horizontal line through the centre (row 9).
  for (int32_t k = 1; k <= 9; ++k)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        ASSERT_NEAR(at(eight, w, x, 9 - k)[c], at(eight, w, x, 9 + k)[c], 1) << x << "," << k;
        ASSERT_NEAR(at(twelve, w, x, 9 - k)[c], at(twelve, w, x, 9 + k)[c], 1) << x << "," << k;
      }
  // The image repeats beyond its edges: every pixel keeps full alpha.
  for (size_t i = 3; i < eight.size(); i += 4) ASSERT_EQ(eight[i], 255);
  // A zoom below 1 counts as 1.
  EXPECT_EQ(run(VXL_EFFECT_KALEIDOSCOPE, {{3, 5}, {4, 3}, {5, 0}}, img, w, h), eight);
}

// Scripts may use the new effects like any other.
TEST(DistortingEffects, ScriptsRunThem) {
  const std::string p = ::testing::TempDir() + "mrl_fx_distort_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".fx";
  {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("mrlfx 1\nsize 16 16\nlinear 0 0 16 0 #000000 #FFFFFF\neffect 6 3=180 4=1 5=1\neffect 13 3=2 6=2 9=1\neffect 49 5=2\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(VXL_Initialize(), 1);
  ASSERT_EQ(VXL_LoadScriptFromFile(p.c_str()), 1);
  VXL_InitBuffers();
  Bytes px(16 * 16 * 4);
  EXPECT_EQ(VXL_ExecuteScript(px.data()), 1);
  VXL_Finish();
  std::remove(p.c_str());
}

}  // namespace distortions_test
