// The relief and texture effects of the imaging layer: bevelled bands, the
// emboss of a height map, crackle, fingerprint ridges and gauze, on small
// hand-made pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "libraries/isl/relief_effects.h"
#include "support/seeded_images.h"
#include "support/test_random.h"

namespace relief_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using fixtures::noise;

Bytes uniform(size_t n, uint8_t v) { return Bytes(n, v); }

// A w x h grey plane dark (lo) left of column `at` and light (hi) from it on.
Bytes step_plane(int32_t w, int32_t h, int32_t at, uint8_t lo = 0, uint8_t hi = 255) {
  Bytes b(size_t(w) * size_t(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b[size_t(y * w + x)] = x < at ? lo : hi;
  return b;
}

Bytes bevel(Bytes img, int32_t w, int32_t h, int32_t bpp, int32_t width, double l, double t, double r, double b,
            double smooth) {
  EXPECT_EQ(ISE3ShadeBevelEdge(img.data(), w, h, w * bpp, width, bpp, 0, l, t, r, b, smooth), 1);
  return img;
}

}  // namespace

// No width, or every band at the neutral level 128 (NaN counts as it),
// leaves the picture as it is.
TEST(ImagingBevel, NoWidthOrNeutralLightChangesNothing) {
  const int32_t w = 9, h = 7;
  const Bytes img = noise(size_t(w) * h * 3, 3);
  EXPECT_EQ(bevel(img, w, h, 3, 0, 255, 0, 255, 0, 0), img);
  EXPECT_EQ(bevel(img, w, h, 3, -5, 255, 0, 255, 0, 0), img);
  EXPECT_EQ(bevel(img, w, h, 3, 3, 128, 128, 128, 128, 250), img);
  EXPECT_EQ(bevel(img, w, h, 3, 3, kNaN, kNaN, kNaN, kNaN, kNaN), img);
}

// Each band takes its own edge's light by (level - 128) / 127 of the way to
// white or black; a mitre pixel as near to two edges takes their mean; the
// middle stays. Alpha bytes of 4-byte pixels stay.
TEST(ImagingBevel, BandsTakeTheirEdgesLightAndMitreAtTheCorners) {
  const int32_t w = 12, h = 8;
  Bytes img(size_t(w) * h * 4);
  for (size_t i = 0; i < img.size(); i += 4) img[i] = img[i + 1] = img[i + 2] = 100, img[i + 3] = uint8_t(i);
  const Bytes out = bevel(img, w, h, 4, 2, 255, 1, 128, 64, 0);
  auto grey = [&](int32_t x, int32_t y) {
    const uint8_t* p = &out[size_t(y * w + x) * 4];
    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
    return int32_t(p[0]);
  };
  struct Case {
    int32_t x, y, want;
  } cases[] = {
      {0, 3, 255}, {1, 3, 255}, {2, 3, 100},   // left band, then the middle
      {5, 0, 0},   {5, 1, 0},   {1, 0, 0},     // top
      {5, 7, 50},  {5, 6, 50},                 // bottom: 100 x (1 - 64 / 127)
      {11, 3, 100}, {10, 3, 100},              // right: neutral
      {0, 0, 100}, {1, 1, 100},                // left and top cancel
      {0, 7, 138}, {1, 6, 138},                // left and bottom: (1 - 0.504) / 2 toward white
      {11, 0, 50},                             // top and right: half way to black
      {11, 7, 75},                             // right and bottom
  };
  for (const Case& c : cases) EXPECT_EQ(grey(c.x, c.y), c.want) << c.x << "," << c.y;
  for (int32_t y = 2; y < h - 2; ++y)
    for (int32_t x = 2; x < w - 2; ++x) EXPECT_EQ(grey(x, y), 100);
  for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], img[i]);
}

// Smoothness fades the light toward the band's inner edge: the outermost
// pixel is lit almost fully, the innermost hardly at all; without it the
// band is flat. Absurd widths count as half the smaller side.
TEST(ImagingBevel, SmoothnessRoundsTheBandAndWidthsAreClamped) {
  const int32_t w = 20, h = 20;
  const Bytes grey = uniform(size_t(w) * h, 100);
  const Bytes flat = bevel(grey, w, h, 1, 4, 255, 128, 128, 128, 0);
  const Bytes round = bevel(grey, w, h, 1, 4, 255, 128, 128, 128, 500);
  const int32_t y = h / 2;
  for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(flat[size_t(y * w + x)], 255);
  EXPECT_GE(round[size_t(y * w + 0)], 245);
  EXPECT_LE(round[size_t(y * w + 3)], 108);
  EXPECT_GT(round[size_t(y * w + 1)], round[size_t(y * w + 2)]);
  EXPECT_EQ(round[size_t(y * w + 4)], 100);

  const Bytes huge = bevel(grey, w, h, 1, 1 << 30, 255, 255, 255, 255, 1e300);
  EXPECT_EQ(huge, bevel(grey, w, h, 1, 10, 255, 255, 255, 255, 500));
}

TEST(ImagingBevel, RefusesBadPlanes) {
  Bytes img = uniform(4 * 4 * 3, 9);
  const Bytes before = img;
  EXPECT_EQ(ISE3ShadeBevelEdge(nullptr, 4, 4, 12, 1, 3, 0, 255, 0, 0, 0, 0), 0);
  EXPECT_EQ(ISE3ShadeBevelEdge(img.data(), 4, 4, 12, 1, 2, 0, 255, 0, 0, 0, 0), 0);
  EXPECT_EQ(ISE3ShadeBevelEdge(img.data(), 4, 4, 11, 1, 3, 0, 255, 0, 0, 0, 0), 0);
  EXPECT_EQ(ISE3ShadeBevelEdge(img.data(), 0, 4, 12, 1, 3, 0, 255, 0, 0, 0, 0), 0);
  EXPECT_EQ(img, before);
}

namespace {

Bytes emboss(const Bytes& height, int32_t w, int32_t h, double az, double el, int32_t depth, const Bytes& rgb) {
  Bytes out(rgb.size(), 0xEE);
  EXPECT_EQ(IS3EmbossRGB(height.data(), w, h, w, az, el, depth, rgb.data(), w * 3, out.data(), w * 3), 1);
  return out;
}

}  // namespace

// A flat map, or depth 0, keeps the colours exactly under any light,
// NaN and absurd angles included.
TEST(ImagingEmboss, FlatMapsAndNoDepthKeepTheColours) {
  const int32_t w = 11, h = 6;
  const Bytes rgb = noise(size_t(w) * h * 3, 5);
  const Bytes flat = uniform(size_t(w) * h, 77);
  const Bytes bumpy = noise(size_t(w) * h, 6);
  const double lights[][2] = {{0, 0}, {1, kPi / 4}, {4, kPi / 2}, {2, kPi}, {kNaN, kNaN}, {1e300, -7}};
  for (const auto& l : lights) {
    EXPECT_EQ(emboss(flat, w, h, l[0], l[1], 255, rgb), rgb);
    EXPECT_EQ(emboss(bumpy, w, h, l[0], l[1], 0, rgb), rgb);
    EXPECT_EQ(emboss(bumpy, w, h, l[0], l[1], -40, rgb), rgb);
  }
}

// A step rising to the right faces left: lit from the left it brightens, from
// the right it darkens, from straight above it darkens too; only the two
// columns beside the step change, all channels alike.
TEST(ImagingEmboss, AStepEdgeIsLitFromTheLightsSide) {
  const int32_t w = 10, h = 5;
  const Bytes height = step_plane(w, h, 5);
  const Bytes rgb = uniform(size_t(w) * h * 3, 120);
  const Bytes from_left = emboss(height, w, h, kPi, kPi / 4, 2, rgb);
  const Bytes from_right = emboss(height, w, h, 0, kPi / 4, 2, rgb);
  const Bytes above = emboss(height, w, h, 0.3, kPi / 2, 2, rgb);
  // Slope 1 (depth 2 over the Sobel half-step): the normal points straight
  // at a light from the left at 45 degrees.
  const int32_t lit = int32_t(std::lround(120 + 255 * (1 - std::sin(kPi / 4))));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const size_t i = size_t(y * w + x) * 3 + c;
        if (x == 4 || x == 5) {
          EXPECT_EQ(from_left[i], lit) << x;
          EXPECT_EQ(from_right[i], 0) << x;  // faces away, unlit: 255 sin 45 below, clamped
          EXPECT_LT(above[i], 120) << x;
        } else {
          EXPECT_EQ(from_left[i], 120);
          EXPECT_EQ(from_right[i], 120);
          EXPECT_EQ(above[i], 120);
        }
      }
}

// The colour source may be the destination itself; the map may not overlap
// it, and a refused call leaves the destination alone.
TEST(ImagingEmboss, InPlaceWorksAndOverlapsAreRefused) {
  const int32_t w = 8, h = 8;
  const Bytes height = noise(size_t(w) * h, 9);
  const Bytes rgb = noise(size_t(w) * h * 3, 10);
  Bytes in_place = rgb;
  ASSERT_EQ(IS3EmbossRGB(height.data(), w, h, w, 2.0, 0.7, 30, in_place.data(), w * 3, in_place.data(), w * 3), 1);
  EXPECT_EQ(in_place, emboss(height, w, h, 2.0, 0.7, 30, rgb));

  Bytes both(size_t(w) * h * 3);
  const Bytes before = both;
  EXPECT_EQ(IS3EmbossRGB(both.data(), w, h, w, 2.0, 0.7, 30, rgb.data(), w * 3, both.data(), w * 3), 0);
  EXPECT_EQ(IS3EmbossRGB(height.data(), w, h, w, 2.0, 0.7, 30, both.data() + 3, w * 3, both.data(), w * 3), 0);
  EXPECT_EQ(IS3EmbossRGB(nullptr, w, h, w, 2.0, 0.7, 30, rgb.data(), w * 3, both.data(), w * 3), 0);
  EXPECT_EQ(both, before);
}

namespace {

Bytes crackle(const Bytes& rgb, int32_t w, int32_t h, int32_t mode, int32_t amount, int32_t relief, uint32_t seed) {
  test_random::use(seed);
  Bytes out(rgb.size());
  EXPECT_EQ(ISE3CrackleRGB(rgb.data(), w, h, w * 3, out.data(), w * 3, mode, amount, relief), 1);
  return out;
}

}  // namespace

// The cracks follow the random source: the same state repeats them, another
// moves them. Plain cracks only darken, down to black at their middle with
// full strength, and leave most of each cell alone; relief also lightens the
// rims facing the light. Strength 0 copies.
TEST(ImagingCrackle, CracksFollowTheSourceAndOnlyTheReliefLightens) {
  const int32_t w = 40, h = 32;
  const Bytes rgb = uniform(size_t(w) * h * 3, 150);
  const Bytes a = crackle(rgb, w, h, 0, 100, 0, 4);
  EXPECT_EQ(crackle(rgb, w, h, 0, 100, 0, 4), a);
  EXPECT_NE(crackle(rgb, w, h, 0, 100, 0, 5), a);
  EXPECT_EQ(crackle(rgb, w, h, 1, 0, 1, 4), rgb);

  size_t dark = 0, black = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_LE(a[i], 150);
    dark += a[i] < 150;
    black += a[i] == 0;
  }
  EXPECT_GT(black, 0u);
  EXPECT_GT(dark, a.size() / 20);
  EXPECT_LT(dark, a.size() / 2);

  const Bytes tiles = crackle(rgb, w, h, 0, 100, 1, 4);
  size_t light = 0;
  for (uint8_t v : tiles) light += v > 150;
  EXPECT_GT(light, 0u);

  // Coarser modes draw fewer, wider cells; modes beyond the list clamp.
  EXPECT_EQ(crackle(rgb, w, h, 7, 60, 0, 4), crackle(rgb, w, h, 2, 60, 0, 4));
  EXPECT_EQ(crackle(rgb, w, h, -3, 60, 0, 4), crackle(rgb, w, h, 0, 60, 0, 4));
}

namespace {

Bytes fingerprint(const Bytes& grey, int32_t w, int32_t h, double density, int32_t smoothing, int32_t hard) {
  Bytes out(grey.size());
  EXPECT_EQ(ISE3Fingerprint(grey.data(), w, h, w, out.data(), w, density, smoothing, hard), 1);
  return out;
}

// How often the soft ridges cross mid grey along the first row.
int crossings(const Bytes& out, int32_t w) {
  int n = 0;
  for (int32_t x = 1; x < w; ++x) n += (out[size_t(x - 1)] >= 128) != (out[size_t(x)] >= 128);
  return n;
}

}  // namespace

// Along a ramp over the whole range the profile has 2 + 0.3 x density
// ridges: twice as many crossings of mid grey. A flat plane stays flat at
// its profile value; hard ridges are only black and white.
TEST(ImagingFingerprint, RidgesFollowTheGreyLevelsAtTheirDensity) {
  const int32_t w = 256, h = 2;
  Bytes ramp(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ramp[size_t(y * w + x)] = uint8_t(x);
  EXPECT_EQ(crossings(fingerprint(ramp, w, h, 0, 0, 0), w), 4);
  EXPECT_EQ(crossings(fingerprint(ramp, w, h, 10, 0, 0), w), 10);
  EXPECT_EQ(crossings(fingerprint(ramp, w, h, 100, 0, 0), w), 64);
  EXPECT_EQ(fingerprint(ramp, w, h, kNaN, 0, 0), fingerprint(ramp, w, h, 0, 0, 0));
  EXPECT_EQ(fingerprint(ramp, w, h, 1e9, 0, 0), fingerprint(ramp, w, h, 100, 0, 0));
  for (uint8_t v : fingerprint(ramp, w, h, 40, 0, 1)) ASSERT_TRUE(v == 0 || v == 255);

  const Bytes flat = uniform(size_t(w) * h, 51);
  const uint8_t want = uint8_t(std::lround(127.5 + 127.5 * std::cos(2 * kPi * 2 * 51 / 255.0)));
  EXPECT_EQ(fingerprint(flat, w, h, 0, 7, 0), uniform(flat.size(), want));
}

// Smoothing spreads a speck over its box before the ridges are drawn; the
// result may be written over the grey plane itself.
TEST(ImagingFingerprint, SmoothingSpreadsAndInPlaceMatches) {
  const int32_t w = 15, h = 15;
  Bytes speck = uniform(size_t(w) * h, 0);
  speck[size_t(7 * w + 7)] = 100;
  const Bytes sharp = fingerprint(speck, w, h, 20, 0, 0);
  const Bytes soft = fingerprint(speck, w, h, 20, 2, 0);
  const uint8_t background = sharp[0];
  int changed_sharp = 0, changed_soft = 0;
  for (size_t i = 0; i < sharp.size(); ++i) {
    changed_sharp += sharp[i] != background;
    changed_soft += soft[i] != background;
  }
  EXPECT_EQ(changed_sharp, 1);
  EXPECT_GT(changed_soft, 9);
  EXPECT_LE(changed_soft, 81);  // within the two boxes' reach of 4 pixels

  Bytes in_place = speck;
  ASSERT_EQ(ISE3Fingerprint(in_place.data(), w, h, w, in_place.data(), w, 20, 2, 0), 1);
  EXPECT_EQ(in_place, soft);
  EXPECT_EQ(ISE3Fingerprint(speck.data(), w, h, w - 1, in_place.data(), w, 20, 2, 0), 0);
}

namespace {

Bytes gauzy(const Bytes& rgb, int32_t w, int32_t h, double blur, double sharp, double clarity, int32_t mode) {
  Bytes out(rgb.size());
  EXPECT_EQ(ISE3GauzyRGB(rgb.data(), w, h, w * 3, out.data(), w * 3, blur, sharp, clarity, mode), 1);
  return out;
}

}  // namespace

// Full sharpness without clarity keeps the picture in every mode. On a
// uniform picture the blurred copy is the picture itself, so each mode's
// formula shows directly: screen, multiply, normal, and the contrast step.
TEST(ImagingGauzy, ModesOnAUniformPictureAndFullSharpness) {
  const int32_t w = 9, h = 8;
  const Bytes img = noise(size_t(w) * h * 3, 21);
  for (int32_t mode : {0, 1, 2, 9}) EXPECT_EQ(gauzy(img, w, h, 0.5, 1.0, 0.0, mode), img) << mode;

  const Bytes flat = uniform(size_t(w) * h * 3, 100);
  struct Case {
    int32_t mode;
    double sharp, clarity;
    uint8_t want;
  } cases[] = {
      {0, 0.0, 0.0, 161},  // 255 - 155 x 155 / 255
      {1, 0.0, 0.0, 39},   // 100 x 100 / 255
      {2, 0.0, 0.0, 100},
      {1, 0.5, 0.0, 70},   // halfway back from 39.2 to 100
      {2, 0.0, 1.0, 73},   // 127.5 + (100 - 127.5) x 2
      {5, 0.0, 0.0, 161},  // unknown modes screen
      {1, kNaN, kNaN, 39},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gauzy(flat, w, h, 0.3, c.sharp, c.clarity, c.mode), uniform(flat.size(), c.want)) << c.mode;
}

// The blur softens a speck more the larger it is; NaN counts as the least.
TEST(ImagingGauzy, BlurSpreadsBySize) {
  const int32_t w = 31, h = 1;
  Bytes speck = uniform(size_t(w) * 3, 0);
  speck[15 * 3] = speck[15 * 3 + 1] = speck[15 * 3 + 2] = 255;
  const Bytes little = gauzy(speck, w, h, 0.01, 0.0, 0.0, 2);
  const Bytes more = gauzy(speck, w, h, 0.2, 0.0, 0.0, 2);
  EXPECT_GT(little[15 * 3], more[15 * 3]);
  EXPECT_LT(little[10 * 3], more[10 * 3]);
  EXPECT_EQ(gauzy(speck, w, h, kNaN, 0.0, 0.0, 2), little);
  Bytes out(speck.size());
  EXPECT_EQ(ISE3GauzyRGB(speck.data(), w, h, w * 3, speck.data(), w * 3, 0.2, 0, 0, 2), 0);
}

}  // namespace relief_effects_test
