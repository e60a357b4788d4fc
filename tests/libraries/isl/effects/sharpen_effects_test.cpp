// The imaging layer's sharpening calls: neutral settings, uniform images, a
// step edge gaining contrast, thresholds, channel masks and alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "libraries/isl/blur_effects.h"
#include "libraries/isl/sharpen_effects.h"
#include "support/seeded_images.h"

namespace sharpen_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

constexpr int32_t W = 16, H = 6, B = 4;

// A vertical step from 80 to 170 in the colour, the alpha a ramp.
Bytes step() {
  Bytes b(size_t(W) * H * B);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      uint8_t* p = &b[size_t(y * W + x) * B];
      p[0] = p[1] = p[2] = x < W / 2 ? 80 : 170;
      p[3] = uint8_t(60 + 10 * x);
    }
  return b;
}

using Call = std::function<int32_t(const uint8_t* src, uint8_t* dst)>;
struct Sharpener {
  const char* name;
  Call strong;   // a setting that sharpens
  Call neutral;  // a setting that copies
};

const Sharpener kSharpeners[] = {
    {"ISE3SharpenImage",
     [](const uint8_t* s, uint8_t* d) { return ISE3SharpenImage(s, W, H, d, B, W * B, W * B, 2, 0.8, 7); },
     [](const uint8_t* s, uint8_t* d) { return ISE3SharpenImage(s, W, H, d, B, W * B, W * B, 0, 0.8, 7); }},
    {"IS3UnsharpMaskImage",
     [](const uint8_t* s, uint8_t* d) { return IS3UnsharpMaskImage(s, W, H, B, W * B, d, W * B, 0, 1.0, 1.5, 7); },
     [](const uint8_t* s, uint8_t* d) { return IS3UnsharpMaskImage(s, W, H, B, W * B, d, W * B, 0, 0.0, 1.5, 7); }},
    {"is5_AdaptiveUnsharpMask",
     [](const uint8_t* s, uint8_t* d) { return is5_AdaptiveUnsharpMask(s, W, H, B, W * B, d, W * B, 10, 1.0, 2, 0); },
     [](const uint8_t* s, uint8_t* d) { return is5_AdaptiveUnsharpMask(s, W, H, B, W * B, d, W * B, 10, std::nan(""), 2, 0); }},
    {"is6_EnhanceDetails",
     [](const uint8_t* s, uint8_t* d) { return is6_EnhanceDetails(s, W, H, B, W * B, d, W * B, 150, 60.0, 0); },
     [](const uint8_t* s, uint8_t* d) { return is6_EnhanceDetails(s, W, H, B, W * B, d, W * B, 0, 60.0, 0); }},
};

}  // namespace

// Every sharpener: a neutral setting and a uniform picture copy exactly; a
// step gains contrast on both sides, far from it nothing moves, and the alpha
// of 4-byte pixels is copied.
TEST(ImagingSharpeners, StepsGainContrastUniformAndNeutralStay) {
  const Bytes img = step(), rnd = noise(img.size(), 3);
  const Bytes flat(img.size(), 123);
  for (const Sharpener& s : kSharpeners) {
    Bytes out(img.size(), 0);
    ASSERT_EQ(s.neutral(rnd.data(), out.data()), 1) << s.name;
    EXPECT_EQ(out, rnd) << s.name;
    ASSERT_EQ(s.strong(flat.data(), out.data()), 1) << s.name;
    EXPECT_EQ(out, flat) << s.name;
    ASSERT_EQ(s.strong(img.data(), out.data()), 1) << s.name;
    for (int32_t y = 0; y < H; ++y) {
      const uint8_t* o = &out[size_t(y * W) * B];
      EXPECT_LT(o[(W / 2 - 1) * B], 80) << s.name;
      EXPECT_GT(o[(W / 2) * B + 1], 170) << s.name;
      EXPECT_EQ(o[0], 80) << s.name;
      EXPECT_EQ(o[(W - 1) * B + 2], 170) << s.name;
      for (int32_t x = 0; x < W; ++x) ASSERT_EQ(o[x * B + 3], img[size_t(y * W + x) * B + 3]) << s.name;
    }
    EXPECT_EQ(s.strong(img.data(), const_cast<uint8_t*>(img.data())), 0) << s.name;  // in place is refused
  }
}

TEST(ImagingSharpeners, UnsharpMaskLeavesDifferencesUpToTheThreshold) {
  const Bytes img = step();
  Bytes low(img.size()), high(img.size());
  ASSERT_EQ(IS3UnsharpMaskImage(img.data(), W, H, B, W * B, low.data(), W * B, 0, 1.0, 1.0, 7), 1);
  ASSERT_EQ(IS3UnsharpMaskImage(img.data(), W, H, B, W * B, high.data(), W * B, 255, 1.0, 1.0, 7), 1);
  EXPECT_NE(low, img);
  EXPECT_EQ(high, img);
  // A threshold between the nearest pixel's difference from its blur and the
  // next one's keeps the next one.
  Bytes blurred(img.size());
  is5_GaussianBlurImage(img.data(), W, H, B, W * B, blurred.data(), W * B, 1.0, 7);
  const int d1 = blurred[(W / 2 - 1) * B] - 80, d2 = blurred[(W / 2 - 2) * B] - 80;
  ASSERT_GT(d1, d2);
  Bytes mid(img.size());
  ASSERT_EQ(IS3UnsharpMaskImage(img.data(), W, H, B, W * B, mid.data(), W * B, d2, 1.0, 1.0, 7), 1);
  EXPECT_EQ(mid[(W / 2 - 2) * B], 80);
  EXPECT_EQ(mid[(W / 2 - 1) * B], 80 - d1);
}

// Faint detail is left nearly alone by the adaptive mask and fully sharpened
// without a threshold; the channel masks of the plain calls keep the others.
TEST(ImagingSharpeners, AdaptiveSparesFaintDetailAndMasksKeepChannels) {
  Bytes faint(size_t(W) * H * 3, 100);
  faint[size_t(3 * W + 5) * 3] = 104;
  Bytes a(faint.size()), b(faint.size());
  ASSERT_EQ(is5_AdaptiveUnsharpMask(faint.data(), W, H, 3, W * 3, a.data(), W * 3, 200, 1.0, 1, 0), 1);
  ASSERT_EQ(is5_AdaptiveUnsharpMask(faint.data(), W, H, 3, W * 3, b.data(), W * 3, 0, 1.0, 1, 0), 1);
  EXPECT_EQ(a[size_t(3 * W + 5) * 3], 104);  // 3.6 x 3.6 / 203.6 rounds away
  EXPECT_EQ(b[size_t(3 * W + 5) * 3], 108);  // 104 + (104 - 100.4)

  const Bytes img = step();
  Bytes sharp(img.size()), unsharp(img.size());
  ASSERT_EQ(ISE3SharpenImage(img.data(), W, H, sharp.data(), B, W * B, W * B, 1, 1.0, 2), 1);
  ASSERT_EQ(IS3UnsharpMaskImage(img.data(), W, H, B, W * B, unsharp.data(), W * B, 0, 1.0, 1.0, 2), 1);
  EXPECT_NE(sharp, img);
  EXPECT_NE(unsharp, img);
  for (size_t i = 0; i < img.size(); ++i) {
    if (i % B == 1) continue;
    ASSERT_EQ(sharp[i], img[i]) << i;
    ASSERT_EQ(unsharp[i], img[i]) << i;
  }
}

}  // namespace sharpen_effects_test
