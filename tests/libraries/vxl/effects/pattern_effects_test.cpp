// The pattern effects of the effect-script layer: waves, divider, carpet,
// voxel, glass and scratches.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "libraries/vxl/vxl.h"
#include "support/effect_run.h"

namespace pattern_effects_test {

namespace {

using namespace effecttest;

Bytes seeded(int32_t w, int32_t h, uint32_t seed = 23) { return seeded_bytes(w, h, seed); }

bool same_pixel(const Bytes& a, int32_t ax, int32_t ay, const Bytes& b, int32_t bx, int32_t by, int32_t w) {
  return std::memcmp(at(a, w, ax, ay), at(b, w, bx, by), 4) == 0;
}

struct EffectRun {
  int32_t effect;
  Values values;
};

// Settings that move something, one or more per effect.
const EffectRun kMoving[] = {
    {VXL_EFFECT_WAVES, {{3, 25}, {4, 7}, {6, 30}, {5, 0}}},
    {VXL_EFFECT_WAVES, {{3, -40}, {4, 0}, {6, 200}, {5, 1}}},
    {VXL_EFFECT_DIVIDER, {{3, 3}, {4, 2}}},
    {VXL_EFFECT_CARPET, {{3, 6}, {4, 5}}},
    {VXL_EFFECT_VOXEL, {{3, 7}}},
    {VXL_EFFECT_GLASS, {{3, 99}, {4, 30}, {5, 2}}},
    {VXL_EFFECT_SCRATCHES, {{3, 5}, {4, 100}, {5, 12}, {6, 40}, {7, 1}, {9, 0}}},
    {VXL_EFFECT_SCRATCHES, {{3, 6}, {4, 60}, {5, 30}, {6, 90}, {7, 0}, {9, 1}}},
};

}  // namespace

TEST(PatternEffects, NeutralValuesChangeNothing) {
  const int32_t w = 17, h = 13;
  const Bytes img = seeded(w, h);
  const EffectRun neutral[] = {
      {VXL_EFFECT_WAVES, {{3, 0}, {4, 20}, {6, 45}, {5, 1}}},
      {VXL_EFFECT_DIVIDER, {{3, 0}, {4, 0}}},
      {VXL_EFFECT_DIVIDER, {{3, 1}, {4, -5}}},
      {VXL_EFFECT_CARPET, {{3, 0}, {4, 1}}},
      {VXL_EFFECT_VOXEL, {{3, 1}}},
      {VXL_EFFECT_VOXEL, {{3, -9}}},
      {VXL_EFFECT_GLASS, {{3, 4}, {4, 0}, {5, 3}}},
      {VXL_EFFECT_SCRATCHES, {{3, 4}, {4, 0}, {5, 40}}},
      {VXL_EFFECT_SCRATCHES, {{3, 4}, {4, 80}, {5, 0}}},
  };
  for (const EffectRun& r : neutral) EXPECT_EQ(run(r.effect, r.values, img, w, h), img) << r.effect;
}

// The alpha-separated blocks run each effect once on an alpha plane carried
// in byte 0 and once on the colour: every byte must move the same way.
TEST(PatternEffects, AllFourBytesMoveAlike) {
  const int32_t w = 23, h = 19;
  Bytes img = seeded(w, h);
  for (size_t i = 0; i < img.size(); i += 4) img[i + 1] = img[i + 2] = img[i + 3] = img[i];
  for (const EffectRun& r : kMoving) {
    const Bytes out = run(r.effect, r.values, img, w, h);
    EXPECT_NE(out, img) << r.effect;
    for (size_t i = 0; i < out.size(); i += 4) {
      ASSERT_EQ(out[i + 1], out[i]) << r.effect;
      ASSERT_EQ(out[i + 2], out[i]) << r.effect;
      ASSERT_EQ(out[i + 3], out[i]) << r.effect;
    }
  }
}

TEST(PatternEffects, SameValuesSameResultAndTheSeedChangesTheRandomOnes) {
  const int32_t w = 20, h = 16;
  const Bytes img = seeded(w, h);
  for (const EffectRun& r : kMoving) EXPECT_EQ(run(r.effect, r.values, img, w, h), run(r.effect, r.values, img, w, h));
  for (const int32_t effect : {VXL_EFFECT_GLASS, VXL_EFFECT_SCRATCHES}) {
    const Values a = {{3, 1}, {4, 50}, {5, 10}}, b = {{3, 2}, {4, 50}, {5, 10}};
    EXPECT_NE(run(effect, a, img, w, h), run(effect, b, img, w, h)) << effect;
  }
}

// Waves of length 8 and amplitude 2 pixels, wrapping: a quarter wave from the
// centre the picture moves by the whole amplitude across the waves' direction,
// on the centre line and half a wave away not at all.
TEST(PatternEffects, WavesMoveAcrossTheirDirection) {
  const int32_t w = 9, h = 9;  // centre (4, 4)
  const Bytes img = seeded(w, h);
  const Bytes along_x = run(VXL_EFFECT_WAVES, {{3, 20}, {4, 8}, {6, 0}, {5, 1}}, img, w, h);
  const Bytes along_y = run(VXL_EFFECT_WAVES, {{3, 20}, {4, 8}, {6, 90}, {5, 1}}, img, w, h);
  const Bytes open = run(VXL_EFFECT_WAVES, {{3, 20}, {4, 8}, {6, 0}, {5, 0}}, img, w, h);
  for (int32_t k = 0; k < 9; ++k) {
    // Travelling along +x: column 6 reads two rows down, column 2 two up.
    EXPECT_TRUE(same_pixel(along_x, 6, k, img, 6, (k + 2) % h, w)) << k;
    EXPECT_TRUE(same_pixel(along_x, 2, k, img, 2, (k + h - 2) % h, w)) << k;
    EXPECT_TRUE(same_pixel(along_x, 4, k, img, 4, k, w)) << k;
    EXPECT_TRUE(same_pixel(along_x, 0, k, img, 0, k, w)) << k;
    // Travelling up the screen: row 2 (a quarter wave on) reads two pixels right.
    EXPECT_TRUE(same_pixel(along_y, k, 2, img, (k + 2) % w, 2, w)) << k;
    // Without wrapping what comes in from beyond the edge is 0.
    if (k + 2 < h) {
      EXPECT_TRUE(same_pixel(open, 6, k, img, 6, k + 2, w)) << k;
    } else {
      EXPECT_EQ(std::memcmp(at(open, w, 6, k), "\0\0\0\0", 4), 0) << k;
    }
  }
}

// Two columns of an 8-wide picture: each half shows the whole picture at half
// the width, every pixel the rounded mean of the two it covers.
TEST(PatternEffects, DividerShowsTheWholePictureInEveryCell) {
  const int32_t w = 8, h = 5;
  const Bytes img = seeded(w, h);
  const Bytes out = run(VXL_EFFECT_DIVIDER, {{3, 2}, {4, 1}}, img, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_TRUE(same_pixel(out, x, y, out, x + 4, y, w)) << x << "," << y;
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(at(out, w, x, y)[c], (at(img, w, 2 * x, y)[c] + at(img, w, 2 * x + 1, y)[c] + 1) / 2);
    }
  // Cells smaller than a pixel are not made: 100 rows of a 5-row picture are 5.
  EXPECT_EQ(run(VXL_EFFECT_DIVIDER, {{3, 1}, {4, 100}}, img, w, h),
            run(VXL_EFFECT_DIVIDER, {{3, 1}, {4, 5}}, img, w, h));
}

// Cells of 3 x 4 on an 8 x 5 picture: columns 0 1 0 | 3 4 3 | 6 6 and rows
// 0 1 1 0 | 4, the last cells clipped at the edges.
TEST(PatternEffects, CarpetMirrorsEachCellAboutItsMiddle) {
  const int32_t w = 8, h = 5;
  const Bytes img = seeded(w, h);
  const Bytes out = run(VXL_EFFECT_CARPET, {{3, 3}, {4, 4}}, img, w, h);
  const int32_t col[8] = {0, 1, 0, 3, 4, 3, 6, 6}, row[5] = {0, 1, 1, 0, 4};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_TRUE(same_pixel(out, x, y, img, col[x], row[y], w)) << x << "," << y;
  // A cell of 1 along a side leaves that side alone.
  const Bytes rows_only = run(VXL_EFFECT_CARPET, {{3, 1}, {4, 4}}, img, w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_TRUE(same_pixel(rows_only, x, y, img, x, row[y], w));
}

// Each cell breaks into five facets (front, top, side and two corners of
// ground), each the rounded mean of the pixels it covers: grouping a cell's
// pixels by their new value gives back those means, the front face is the
// (s - d) square at the lower left, and a flat picture stays as it was.
TEST(PatternEffects, VoxelFacetsTakeTheMeanOfWhatTheyCover) {
  const int32_t s = 8, w = 16, h = 8;  // two cells; depth 2, front 6 x 6
  const Bytes img = seeded(w, h);
  const Bytes out = run(VXL_EFFECT_VOXEL, {{3, s}}, img, w, h);
  for (int32_t cell = 0; cell < 2; ++cell) {
    std::map<uint32_t, std::vector<std::pair<int32_t, int32_t>>> groups;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = cell * s; x < cell * s + s; ++x) {
        uint32_t key;
        std::memcpy(&key, at(out, w, x, y), 4);
        groups[key].push_back({x, y});
      }
    EXPECT_EQ(groups.size(), 5u) << cell;
    for (const auto& [key, pts] : groups) {
      uint32_t sum[4] = {};
      for (const auto& [x, y] : pts)
        for (int c = 0; c < 4; ++c) sum[c] += at(img, w, x, y)[c];
      const uint8_t* got = at(out, w, pts[0].first, pts[0].second);
      for (int c = 0; c < 4; ++c) EXPECT_EQ(got[c], (sum[c] + pts.size() / 2) / pts.size()) << cell;
    }
    uint32_t front;
    std::memcpy(&front, at(out, w, cell * s, h - 1), 4);
    EXPECT_EQ(groups[front].size(), 36u);
    for (int32_t y = 2; y < 8; ++y)
      for (int32_t x = 0; x < 6; ++x) EXPECT_TRUE(same_pixel(out, cell * s + x, y, out, cell * s, h - 1, w));
  }
  Bytes flat(img.size());
  for (size_t i = 0; i < flat.size(); i += 4) std::memcpy(&flat[i], "\x20\x40\x60\xFF", 4);
  EXPECT_EQ(run(VXL_EFFECT_VOXEL, {{3, 5}}, flat, w, h), flat);
}

// Glass moves pixels within its distortion and repeats the edges, so an
// opaque picture stays opaque; a smoother grid moves neighbours more alike.
TEST(PatternEffects, GlassMovesLocallyAndKeepsEdgesFilled) {
  const int32_t w = 24, h = 20;
  Bytes img = seeded(w, h);
  for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
  const Bytes out = run(VXL_EFFECT_GLASS, {{3, 7}, {4, 1000}, {5, 0}}, img, w, h);
  for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 255);
  // A column ramp: with moves of at most 1.5 pixels each pixel stays within
  // 1.5 columns' worth of its own value.
  Bytes ramp(img.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) std::memset(&ramp[size_t(y * w + x) * 4], x * 10, 4);
  const Bytes moved = run(VXL_EFFECT_GLASS, {{3, 7}, {4, 15}, {5, 3}}, ramp, w, h);
  EXPECT_NE(moved, ramp);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_NEAR(at(moved, w, x, y)[0], x * 10, 15.5) << x << "," << y;
}

// Locked horizontal scratches without gradient: every changed pixel copies a
// pixel further left on its own row (the start of its line); more fullness
// scratches more pixels.
TEST(PatternEffects, ScratchesDragTheirStartPixelAlongTheLine) {
  const int32_t w = 40, h = 30;
  const Bytes img = seeded(w, h);
  auto changed = [&](const Bytes& out) {
    int32_t n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        if (same_pixel(out, x, y, img, x, y, w)) continue;
        ++n;
        bool found = false;
        for (int32_t x0 = 0; x0 < x && !found; ++x0) found = same_pixel(out, x, y, img, x0, y, w);
        EXPECT_TRUE(found) << x << "," << y;
      }
    return n;
  };
  const int32_t some = changed(run(VXL_EFFECT_SCRATCHES, {{3, 3}, {4, 20}, {5, 10}, {6, 0}, {9, 1}}, img, w, h));
  const int32_t more = changed(run(VXL_EFFECT_SCRATCHES, {{3, 3}, {4, 100}, {5, 10}, {6, 0}, {9, 1}}, img, w, h));
  EXPECT_GT(some, 0);
  EXPECT_GT(more, some);
  // Gradient lines on a flat picture change nothing (start and end agree).
  Bytes flat(img.size(), 77);
  EXPECT_EQ(run(VXL_EFFECT_SCRATCHES, {{3, 3}, {4, 100}, {5, 10}, {7, 1}}, flat, w, h), flat);
}

}  // namespace pattern_effects_test
