// The relief, zoom, seamless and tilt effects of the effect-script layer.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "support/effect_run.h"

namespace surface_effects_test {

namespace {

using namespace effecttest;

Bytes seeded(int32_t w, int32_t h, uint32_t seed = 7) { return seeded_bytes(w, h, seed); }

// BGRA with the left half dark and the right half light.
Bytes step(int32_t w, int32_t h) {
  Bytes b(size_t(w) * size_t(h) * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = at(b, w, x, y);
      p[0] = p[1] = p[2] = x < w / 2 ? 60 : 180;
      p[3] = uint8_t(100 + x);
    }
  return b;
}

}  // namespace

TEST(SurfaceEffects, NeutralValuesChangeNothing) {
  const int32_t w = 13, h = 9;
  const Bytes img = seeded(w, h);
  const std::pair<int32_t, Values> cases[] = {
      {VXL_EFFECT_RELIEF, {{3, 0}, {4, 30}, {5, 45}}},
      {VXL_EFFECT_ZOOM, {}},  // the zoom's own 100 percent
      {VXL_EFFECT_ZOOM, {{3, 100}, {7, 1}}},
      {VXL_EFFECT_SEAMLESS, {{3, 0}}},
      {VXL_EFFECT_TILT, {{3, 0}, {4, 0}}},
  };
  for (const auto& [effect, values] : cases) EXPECT_EQ(run(effect, values, img, w, h), img) << effect;
}

// Flat areas keep their colour at any depth and light; a rising step darkens
// when lit from the side it faces away from, brightens when lit from the
// side it faces, and darkens under a light from straight above. Alpha stays.
TEST(SurfaceEffects, ReliefShadesSlopesAndKeepsFlatAreasAndAlpha) {
  const int32_t w = 12, h = 5;
  const Bytes img = step(w, h);
  const Bytes from_right = run(VXL_EFFECT_RELIEF, {{3, 128}, {4, 0}, {5, 45}}, img, w, h);
  const Bytes from_left = run(VXL_EFFECT_RELIEF, {{3, 128}, {4, 180}, {5, 45}}, img, w, h);
  const Bytes above = run(VXL_EFFECT_RELIEF, {{3, 128}, {4, 77}, {5, 90}}, img, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool flat = x < w / 2 - 1 || x > w / 2;
      for (const Bytes* out : {&from_right, &from_left, &above}) {
        EXPECT_EQ(at(*out, w, x, y)[3], at(img, w, x, y)[3]);
        if (flat) {
          EXPECT_EQ(std::memcmp(at(*out, w, x, y), at(img, w, x, y), 4), 0) << x;
        }
      }
      if (flat) continue;
      // The surface rises towards +x: its slope faces -x.
      EXPECT_LT(at(from_right, w, x, y)[1], at(img, w, x, y)[1]) << x;
      EXPECT_GT(at(from_left, w, x, y)[1], at(img, w, x, y)[1]) << x;
      EXPECT_LT(at(above, w, x, y)[1], at(img, w, x, y)[1]) << x;
    }
  const Bytes solid(size_t(w) * h * 4, 140);
  EXPECT_EQ(run(VXL_EFFECT_RELIEF, {{3, 256}, {4, 33}, {5, 1}}, solid, w, h), solid);
}

// Zoom 200 % about the centre of a 9-pixel-wide image: output column 2k shows
// source column 2 + k; an offset moves what the centre shows; beyond the
// source everything is 0.
TEST(SurfaceEffects, ZoomScalesAboutTheCentreAndMovesByTheOffset) {
  const int32_t w = 9, h = 9;
  const Bytes img = seeded(w, h);
  const Bytes twice = run(VXL_EFFECT_ZOOM, {{3, 200}}, img, w, h);
  for (int32_t j = 0; j <= 4; ++j)
    for (int32_t k = 0; k <= 4; ++k)
      EXPECT_EQ(std::memcmp(at(twice, w, 2 * k, 2 * j), at(img, w, 2 + k, 2 + j), 4), 0) << k << "," << j;
  const Bytes moved = run(VXL_EFFECT_ZOOM, {{3, 100}, {4, 2}, {5, -1}}, img, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool inside = x + 2 < w && y - 1 >= 0;
      EXPECT_EQ(std::memcmp(at(moved, w, x, y), inside ? at(img, w, x + 2, y - 1) : (const uint8_t*)"\0\0\0\0", 4), 0)
          << x << "," << y;
    }
  // Shrinking a uniform image keeps it uniform where the picture lands, with
  // or without smoothing; the rest is 0.
  const Bytes solid(size_t(w) * h * 4, 90);
  for (const int32_t smooth : {0, 1}) {
    const Bytes small = run(VXL_EFFECT_ZOOM, {{3, 30}, {7, smooth}}, solid, w, h);
    EXPECT_EQ(at(small, w, 4, 4)[0], 90);
    EXPECT_EQ(std::memcmp(at(small, w, 0, 0), "\0\0\0\0", 4), 0);
  }
}

// Along the seam of two copies side by side (the right edge next to the left
// edge) the seamless picture shows neighbouring pixels of the source shifted
// by half its width; pixels farther than the band from every edge stay.
TEST(SurfaceEffects, SeamlessJoinsOppositeEdgesAndKeepsTheMiddle) {
  const int32_t w = 16;
  const Bytes row = seeded(w, 1);
  const Bytes out = run(VXL_EFFECT_SEAMLESS, {{3, 4}}, row, w, 1);
  EXPECT_EQ(std::memcmp(at(out, w, 0, 0), at(row, w, w / 2, 0), 4), 0);
  EXPECT_EQ(std::memcmp(at(out, w, w - 1, 0), at(row, w, w / 2 - 1, 0), 4), 0);
  for (int32_t x = 4; x < w - 4; ++x) EXPECT_EQ(std::memcmp(at(out, w, x, 0), at(row, w, x, 0), 4), 0) << x;

  const int32_t h = 12;
  const Bytes img = seeded(w, h);
  const Bytes both = run(VXL_EFFECT_SEAMLESS, {{3, 3}}, img, w, h);
  for (int32_t y = 3; y < h - 3; ++y)
    for (int32_t x = 3; x < w - 3; ++x) EXPECT_EQ(std::memcmp(at(both, w, x, y), at(img, w, x, y), 4), 0);
  // Top and bottom edges join the same way as left and right.
  for (int32_t x = 3; x < w - 3; ++x) {
    EXPECT_EQ(std::memcmp(at(both, w, x, 0), at(img, w, x, h / 2), 4), 0) << x;
    EXPECT_EQ(std::memcmp(at(both, w, x, h - 1), at(img, w, x, h / 2 - 1), 4), 0) << x;
  }
  // A band wider than half the side is cut to half of it.
  EXPECT_EQ(run(VXL_EFFECT_SEAMLESS, {{3, 1000}}, img, w, h), run(VXL_EFFECT_SEAMLESS, {{3, 8}}, img, w, h));
}

// Tilting keeps a left-right mirrored picture mirrored, empties the corners
// of the edge that narrows, moves every byte alike, and the other axis
// behaves the same turned by a quarter.
TEST(SurfaceEffects, TiltNarrowsOneEdgeInPerspective) {
  const int32_t w = 16, h = 12;
  Bytes img = seeded(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = at(img, w, x, y);
      std::memcpy(p, at(img, w, w - 1 - x < x ? w - 1 - x : x, y), 4);
      p[1] = p[2] = p[3] = p[0];
    }
  const Bytes wider_below = run(VXL_EFFECT_TILT, {{3, 8}}, img, w, h);
  EXPECT_NE(wider_below, img);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = at(wider_below, w, x, y);
      ASSERT_EQ(std::memcmp(p, at(wider_below, w, w - 1 - x, y), 4), 0) << x << "," << y;
      ASSERT_TRUE(p[1] == p[0] && p[2] == p[0] && p[3] == p[0]);
    }
  // The top edge is 4 pixels narrower: its outer pixels have no source; the
  // bottom edge is wider, so it is covered to the corners.
  EXPECT_EQ(std::memcmp(at(wider_below, w, 0, 0), "\0\0\0\0", 4), 0);
  EXPECT_NE(at(wider_below, w, 0, h - 1)[3], 0);
  const Bytes taller_right = run(VXL_EFFECT_TILT, {{4, 6}}, img, w, h);
  EXPECT_EQ(std::memcmp(at(taller_right, w, 0, 0), "\0\0\0\0", 4), 0);
  EXPECT_NE(at(taller_right, w, w - 1, 0)[3], 0);
  // Values beyond the width count as the width.
  EXPECT_EQ(run(VXL_EFFECT_TILT, {{3, 100000}}, img, w, h), run(VXL_EFFECT_TILT, {{3, w}}, img, w, h));
  // Together the two count up to one side's worth: a pair beyond is scaled
  // down to it, in either direction, and still tilts (at both limits the
  // picture would fold onto a line).
  for (const int32_t sign : {1, -1}) {
    const Bytes half = run(VXL_EFFECT_TILT, {{3, w / 2}, {4, sign * h / 2}}, img, w, h);
    EXPECT_NE(half, img);
    EXPECT_EQ(run(VXL_EFFECT_TILT, {{3, w}, {4, sign * h}}, img, w, h), half) << sign;
    EXPECT_EQ(run(VXL_EFFECT_TILT, {{3, 100000}, {4, sign * 100000}}, img, w, h), half) << sign;
  }
}

}  // namespace surface_effects_test
