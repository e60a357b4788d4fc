// The edge, bump and extreme effects of the effect-script layer, and the
// relief's distance, on small BGRA pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "platform/threads/parallel.h"
#include "support/effect_run.h"
#include "support/seeded_images.h"

namespace edge_bump_effects_test {

namespace {

using namespace effecttest;

Bytes seeded(int32_t w, int32_t h, uint32_t seed = 7) { return seeded_bytes(w, h, seed); }

// Grey BGRA, lo left of column `at` and hi from it on; alpha varies.
Bytes step(int32_t w, int32_t h, int32_t at, uint8_t lo, uint8_t hi) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &b[size_t(y * w + x) * 4];
      p[0] = p[1] = p[2] = x < at ? lo : hi;
      p[3] = uint8_t(40 + 10 * x + y);
    }
  return b;
}

// Every pixel b, g, r, a.
Bytes uniform(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return fixtures::solid_rgba(w, h, b, g, r, a);
}

}  // namespace

// The edges of a 60 | 180 step have size 120 in the two columns beside it:
// the amount mixes them in, the threshold drops edges up to it, the gain
// multiplies them; flat areas are black at full amount. Alpha stays.
TEST(EdgeEffect, EdgesOfAStepByThresholdAmountAndGain) {
  const int32_t w = 10, h = 4;
  const Bytes img = step(w, h, 5, 60, 180);
  struct Case {
    Values values;
    int32_t beside_low, beside_high, flat_low;  // x = 4, x = 5, x = 0
  } cases[] = {
      {{{3, 0}, {4, 100}, {5, 0}}, 120, 120, 0},
      {{{3, 119}, {4, 100}, {5, 0}}, 120, 120, 0},
      {{{3, 120}, {4, 100}, {5, 0}}, 0, 0, 0},
      {{{3, 0}, {4, 100}, {5, 25}}, 240, 240, 0},   // gain 2
      {{{3, 0}, {4, 100}, {5, 100}}, 255, 255, 0},  // gain 5, limited
      {{{3, 0}, {4, 50}, {5, 0}}, 90, 150, 30},     // half way from the picture
  };
  for (const Case& c : cases) {
    const Bytes out = run(VXL_EFFECT_EDGES, c.values, img, w, h);
    for (int32_t y = 0; y < h; ++y) {
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(at(out, w, 4, y)[ch], c.beside_low);
        EXPECT_EQ(at(out, w, 5, y)[ch], c.beside_high);
        EXPECT_EQ(at(out, w, 0, y)[ch], c.flat_low);
      }
      for (int32_t x = 0; x < w; ++x) EXPECT_EQ(at(out, w, x, y)[3], at(img, w, x, y)[3]);
    }
  }
  const Bytes any = seeded(w, h);
  EXPECT_EQ(run(VXL_EFFECT_EDGES, {{3, 10}, {4, 0}, {5, 50}}, any, w, h), any);
}

// The picture lit by its relief: a flat picture, or depth 0, keeps its
// colours under an even light, the brightness value over 128 (256 counts as
// 255) with its alpha; a step rising to the right faces the light from the
// top left and brightens beside the step, and darkens with the depth turned
// inside out; contrast 0 flattens it.
TEST(BumpEffect, ThePictureUnderTheLightOfItsRelief) {
  const int32_t w = 10, h = 5;
  const Bytes flat = uniform(w, h, 30, 160, 90, 77);
  EXPECT_EQ(run(VXL_EFFECT_BUMP, {{3, 128}, {4, 26}, {5, 25}}, flat, w, h), flat);
  EXPECT_EQ(run(VXL_EFFECT_BUMP, {{3, 64}, {4, 26}, {5, 25}}, flat, w, h), uniform(w, h, 15, 80, 45, 77));
  EXPECT_EQ(run(VXL_EFFECT_BUMP, {{3, 256}, {4, 26}, {5, 25}}, flat, w, h), uniform(w, h, 60, 255, 179, 77));
  const Bytes any = seeded(w, h);
  EXPECT_EQ(run(VXL_EFFECT_BUMP, {{3, 128}, {4, 26}, {5, 0}}, any, w, h), any);

  const Bytes img = step(w, h, 5, 60, 180);
  const Bytes none = run(VXL_EFFECT_BUMP, {{3, 100}, {4, 26}, {5, 0}}, img, w, h);
  const Bytes up = run(VXL_EFFECT_BUMP, {{3, 100}, {4, 26}, {5, 10}}, img, w, h);
  const Bytes down = run(VXL_EFFECT_BUMP, {{3, 100}, {4, 26}, {5, -10}}, img, w, h);
  const Bytes dull = run(VXL_EFFECT_BUMP, {{3, 100}, {4, 0}, {5, 10}}, img, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool beside = x == 4 || x == 5;
      const int even = int(std::floor(at(img, w, x, y)[0] * 100.0 / 128.0 + 0.5));
      EXPECT_EQ(at(none, w, x, y)[0], even);
      EXPECT_EQ(at(dull, w, x, y)[0], even);
      if (beside) {
        EXPECT_GT(at(up, w, x, y)[0], even) << x;
        EXPECT_LT(at(down, w, x, y)[0], even) << x;
      } else {
        EXPECT_EQ(at(up, w, x, y)[0], even) << x;
        EXPECT_EQ(at(down, w, x, y)[0], even) << x;
      }
      EXPECT_EQ(at(up, w, x, y)[0], at(up, w, x, y)[2]);
      EXPECT_EQ(at(up, w, x, y)[3], at(img, w, x, y)[3]);
    }
}

// The relief's distance widens the band a step shows as: 0 and 1 touch only
// the columns beside it, 3 reaches three columns either side.
TEST(ReliefEffect, DistanceWidensTheStepsBand) {
  const int32_t w = 14, h = 3;
  const Bytes img = step(w, h, 7, 60, 180);
  const Bytes near = run(VXL_EFFECT_RELIEF, {{3, 64}, {4, 180}, {5, 45}}, img, w, h);
  EXPECT_EQ(run(VXL_EFFECT_RELIEF, {{3, 64}, {4, 180}, {5, 45}, {7, 1}}, img, w, h), near);
  const Bytes wide = run(VXL_EFFECT_RELIEF, {{3, 64}, {4, 180}, {5, 45}, {7, 3}}, img, w, h);
  for (int32_t x = 0; x < w; ++x) {
    const bool changed_near = at(near, w, x, 1)[0] != at(img, w, x, 1)[0];
    const bool changed_wide = at(wide, w, x, 1)[0] != at(img, w, x, 1)[0];
    EXPECT_EQ(changed_near, x == 6 || x == 7) << x;
    EXPECT_EQ(changed_wide, x >= 4 && x <= 9) << x;
  }
}

namespace {

// The relief written out per pixel: the slopes as sums over the distance,
// the edges repeated, and the light of the effect.
Bytes relief_reference(const Bytes& img, int32_t w, int32_t h, int32_t depth_value, int32_t angle, int32_t elevation,
                       int32_t d) {
  constexpr double kPi = 3.14159265358979323846;
  auto lum = [&](int64_t x, int64_t y) {
    const uint8_t* p = at(img, w, int32_t(std::clamp<int64_t>(x, 0, w - 1)), int32_t(std::clamp<int64_t>(y, 0, h - 1)));
    return int64_t((77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8);
  };
  const double depth = depth_value / 16.0, az = angle * kPi / 180.0, el = elevation * kPi / 180.0;
  const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);
  const double scale = 1.0 / (255.0 * 2.0 * d * double(d + 1) * double(d + 1));
  Bytes out = img;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int64_t sx = 0, sy = 0;
      for (int32_t j = -d; j <= d; ++j)
        for (int32_t k = 1; k <= d; ++k) {
          const int64_t wj = d + 1 - std::abs(j);
          sx += wj * (lum(x + k, y + j) - lum(x - k, y + j));
          sy += wj * (lum(x + j, y + k) - lum(x + j, y - k));
        }
      const double nx = -depth * double(sx) * scale, ny = -depth * double(sy) * scale;
      const double k = std::max(0.0, (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0)) / lz;
      uint8_t* p = at(out, w, x, y);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255.0, std::floor(p[c] * k + 0.5)));
    }
  return out;
}

}  // namespace

// The slopes over the distance match sums written out, at the nearest
// distance (the 3 x 3 Sobel slopes) and wider ones, on a picture of noise.
TEST(ReliefEffect, SlopesOverTheDistanceMatchTheWrittenOutSums) {
  const int32_t w = 23, h = 17;
  const Bytes img = seeded(w, h, 41);
  for (const int32_t d : {1, 2, 5, 30})
    EXPECT_EQ(run(VXL_EFFECT_RELIEF, {{3, 200}, {4, 135}, {5, 40}, {7, d}}, img, w, h),
              relief_reference(img, w, h, 200, 135, 40, d))
        << d;
  // A picture large enough to be cut into bands of rows for four threads.
  const int32_t bw = 320, bh = 240;
  const Bytes big = seeded(bw, bh, 42);
  par::set_max_threads(4);
  for (const int32_t d : {1, 7})
    EXPECT_EQ(run(VXL_EFFECT_RELIEF, {{3, 256}, {4, 300}, {5, 30}, {7, d}}, big, bw, bh),
              relief_reference(big, bw, bh, 256, 300, 30, d))
        << d;
  par::set_max_threads(0);
}

// A wide distance widens the relief of a small bright square instead of
// repeating it: the shading reaches out to the distance all the way from the
// square, and never beyond.
TEST(ReliefEffect, AWideDistanceWidensRatherThanRepeats) {
  const int32_t w = 90, h = 90, d = 20, c = 45;
  Bytes img = uniform(w, h, 100, 100, 100, 255);
  for (int32_t y = c - 1; y <= c + 1; ++y)
    for (int32_t x = c - 1; x <= c + 1; ++x) std::fill_n(at(img, w, x, y), 3, uint8_t(220));
  const Bytes out = run(VXL_EFFECT_RELIEF, {{3, 256}, {4, 0}, {5, 45}, {7, d}}, img, w, h);
  auto changed = [&](int32_t x, int32_t y) { return at(out, w, x, y)[0] != at(img, w, x, y)[0]; };
  for (int32_t x = c + 2; x < c + d; ++x) EXPECT_TRUE(changed(x, c)) << x;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (std::max(std::abs(x - c), std::abs(y - c)) > d + 1) {
        ASSERT_FALSE(changed(x, y)) << x << "," << y;
      }
    }
}

// Value 3 counts the half side with the pixel itself: 1 changes nothing, 2
// takes the 3 x 3 square. The maximum grows an opaque speck on transparent
// black into that square, the minimum shrinks an opaque block by one pixel
// all round; all four bytes alike, cut at the image's edges.
TEST(ExtremeEffects, MaximumGrowsAndMinimumShrinksAllFourBytes) {
  const int32_t w = 9, h = 8;
  const Bytes any = seeded(w, h);
  for (int32_t effect : {VXL_EFFECT_MAXIMUM, VXL_EFFECT_MINIMUM}) {
    EXPECT_EQ(run(effect, {}, any, w, h), any);
    EXPECT_EQ(run(effect, {{3, 1}}, any, w, h), any);
    EXPECT_EQ(run(effect, {{3, -4}}, any, w, h), any);
  }

  Bytes speck(size_t(w) * h * 4, 0);
  const uint8_t colour[4] = {20, 140, 230, 255};
  std::copy(colour, colour + 4, &speck[size_t(3 * w + 4) * 4]);
  const Bytes grown = run(VXL_EFFECT_MAXIMUM, {{3, 2}}, speck, w, h);
  Bytes block(size_t(w) * h * 4, 0);
  for (int32_t y = 2; y <= 4; ++y)
    for (int32_t x = 3; x <= 5; ++x) std::copy(colour, colour + 4, &block[size_t(y * w + x) * 4]);
  EXPECT_EQ(grown, block);
  EXPECT_EQ(run(VXL_EFFECT_MINIMUM, {{3, 2}}, block, w, h), speck);

  // At the edge the window is cut, not padded: an opaque picture stays opaque.
  const Bytes opaque = uniform(w, h, 9, 99, 199, 255);
  EXPECT_EQ(run(VXL_EFFECT_MINIMUM, {{3, 3}}, opaque, w, h), opaque);
  EXPECT_EQ(run(VXL_EFFECT_MAXIMUM, {{3, 30}}, opaque, w, h), opaque);
}

}  // namespace edge_bump_effects_test
