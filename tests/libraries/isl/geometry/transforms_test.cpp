// The imaging layer's backward maps: the shared resampler, the transform
// list, the quadrilateral and push warps.
#include <gtest/gtest.h>
#include "support/threads.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "libraries/isl/geometry/backward_map.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Quiet NaN, passed as a parameter or a sample coordinate; the tests expect it to give the
// identity map or a background sample, never a crash or an index.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// w x h RGBA pixels, every byte different enough to tell pixels apart.
Bytes seeded(int32_t w, int32_t h, uint32_t seed = 7) {
  // The size is multiplied in size_t, so w x h x 4 is not first formed in 32-bit int.
  Bytes b(size_t(w) * size_t(h) * 4);
  uint32_t s = seed;
  for (auto& v : b) {
    // Linear congruential step. A fixed seed gives the same bytes on every run, so outputs can be
    // compared across calls; the high half is kept because the low bits of such a generator repeat
    // quickly.
    s = s * 214013u + 2531011u;
    v = uint8_t(s >> 16);
  }
  return b;
}

// Address of the RGBA pixel (x, y) in a tightly packed buffer of width w. There is no bounds
// check, so callers keep x and y inside.
const uint8_t* pixel(const Bytes& b, int32_t w, int32_t x, int32_t y) { return &b[size_t(y * w + x) * 4]; }

// Both buffers are read with the same width w, so this only compares images of equal size.
bool same_pixel(const Bytes& a, int32_t ax, int32_t ay, const Bytes& b, int32_t bx, int32_t by, int32_t w) {
  return std::memcmp(pixel(a, w, ax, ay), pixel(b, w, bx, by), 4) == 0;
}

// Processes src through the list as it stands.
Bytes process(const Bytes& src, int32_t w, int32_t h, int32_t mode, uint32_t bg = 0) {
  // Filled with 0xEE so any byte the process fails to write stands out against the source.
  Bytes dst(src.size(), 0xEE);
  // The list is whatever the library holds from earlier add calls. One input plane and one output
  // plane, each 4 bytes a pixel with tight rows, and a success code of 1 is required.
  EXPECT_EQ(is5_TransformProcess(src.data(), w, h, 4, w * 4, dst.data(), w * 4, mode, bg, 0), 1);
  return dst;
}

// Clears the list, adds one transform, processes.
Bytes through(const std::function<int32_t(int32_t, int32_t)>& add, const Bytes& src, int32_t w,
              int32_t h, int32_t mode = 2, uint32_t bg = 0) {
  // The list persists inside the library between calls, so it is cleared on both sides. That keeps
  // exactly one transform in it and leaves nothing for the next test.
  is5_ClearAllTransforms();
  // The callback gets the image size because each add call is made for one size; 1 means it was
  // accepted.
  EXPECT_EQ(add(w, h), 1);
  Bytes out = process(src, w, h, mode, bg);
  is5_ClearAllTransforms();
  return out;
}

}  // namespace

// Worked values for the cases below: 1.5 gives 20/2 + 30/2 = 25; -0.5 gives 10/2 + 200/2 = 105;
// 2.75 gives 30 x 0.25 + 200 x 0.75 = 157.5, rounded to 158.
TEST(BackwardMap, SamplesExactlyOnPixelsAndFollowsTheEdgeRules) {
  // One row 10, 20, 30 (one byte a pixel).
  const uint8_t row[3] = {10, 20, 30};
  // Describes the three bytes above as one row of three one-byte pixels.
  const isl::SourcePlane p{row, 3, 1, 1, 3};
  // Blended in where a bilinear footprint falls past an edge under the default rule, as the -0.5
  // and 2.75 cases show.
  const uint8_t bg[1] = {200};
  uint8_t o = 0;
  // Value-initialised edges act as background on both axes; clamp repeats the nearest edge pixel
  // on both.
  const isl::Edges back{}, clamp{isl::Edge::kClamp, isl::Edge::kClamp};
  // Wraps across x only. At 2.5 the blend is half of the last pixel (30) and half of the first
  // (10), giving 20.
  const isl::Edges wrap{isl::Edge::kWrap, isl::Edge::kClamp};
  struct Case {
    double x;
    isl::Edges e;
    bool inside;
    uint8_t want;
  } cases[] = {
      {1.0, back, true, 20},            // on a pixel centre
      {1.0 + 1e-4, back, true, 20},     // within 1/512 of it: exact
      {1.5, back, true, 25},            // halfway
      {-0.5, back, true, 105},          // half background
      {-1.0, back, false, 0},           // wholly beyond the edge
      {2.75, back, true, 158},          // 30 x 0.25 + 200 x 0.75, rounded
      {-3.0, clamp, true, 10},          // clamped
      {2.5, wrap, true, 20},            // halfway between the last and the first
      {-1.0, wrap, true, 30},           // wraps to the last pixel
  };
  for (const Case& c : cases) {
    // Reset so a value left by the previous case cannot pass for this one.
    o = 0;
    EXPECT_EQ(isl::sample_bilinear(p, c.x, 0.0, c.e, bg, &o), c.inside) << c.x;
    // A false return means the point lies wholly outside, and the test sets no expectation on the
    // output then.
    if (c.inside) {
      EXPECT_EQ(o, c.want) << c.x;
    }
  }
  // Nearest: the pixel whose footprint holds the point.
  EXPECT_TRUE(isl::sample_nearest(p, 1.49, 0, back, &o));
  // 1.49 lies within pixel 1's footprint of 0.5 to 1.5.
  EXPECT_EQ(o, 20);
  EXPECT_TRUE(isl::sample_nearest(p, -0.5, 0, back, &o));
  // -0.5 is exactly the left edge of pixel 0's footprint, so it still counts as inside; -0.51
  // falls outside.
  EXPECT_EQ(o, 10);
  EXPECT_FALSE(isl::sample_nearest(p, -0.51, 0, back, &o));
  // NaN and far points are background, never an index.
  EXPECT_FALSE(isl::sample_bilinear(p, kNaN, 0, back, bg, &o));
  EXPECT_FALSE(isl::sample_nearest(p, 1e300, 0, back, &o));
  // Under clamp even a huge negative coordinate lands on the first pixel.
  EXPECT_TRUE(isl::sample_bilinear(p, -1e300, 0, clamp, bg, &o));
  EXPECT_EQ(o, 10);
}

// The offset on a 3 x 3 image in each of its four wrap modes.
TEST(Transforms, OffsetWrapsAsItsModeSays) {
  const int32_t n = 3;
  const Bytes src = seeded(n, n);
  // The test expects the packed background to appear in a pixel as the bytes 1, 2, 3, 4, lowest
  // byte first.
  const uint32_t bg = 0x04030201u;
  const uint8_t bgb[4] = {1, 2, 3, 4};
  for (int32_t mode = 0; mode < 4; ++mode) {
    // From the expectations: mode 0 wraps nothing, 1 wraps both axes, 2 wraps x only and 3 wraps y
    // only.
    const bool wx = mode == 1 || mode == 2, wy = mode == 1 || mode == 3;
    // An offset of (1, 2) makes destination (x, y) read source (x - 1, y - 2). In mode 0, (0, 0)
    // reads (-1, -2) and gets background; in mode 1 the same point reads (2, 1).
    const Bytes out = through([&](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, 1, 2, mode); },
                              src, n, n, 0, bg);
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) {
        int32_t sx = x - 1, sy = y - 2;
        // Adding n first keeps the C++ remainder non-negative; sx never drops below -1 and sy
        // never below -2 here.
        if (wx) sx = (sx + n) % n;
        if (wy) sy = (sy + n) % n;
        // The shift is positive, so a source coordinate can only leave the image on the low side.
        const bool inside = sx >= 0 && sy >= 0;
        const uint8_t* want = inside ? pixel(src, n, sx, sy) : bgb;
        EXPECT_EQ(std::memcmp(pixel(out, n, x, y), want, 4), 0) << "mode " << mode << " at " << x << "," << y;
      }
  }
  // A shift by the whole size: nothing without wrapping, the image itself with.
  const Bytes gone = through([](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, w, h, 0); }, src, n, n, 0, bg);
  // A shift by the full size (3, 3) makes every source coordinate negative, so each pixel is
  // background.
  for (int32_t i = 0; i < n * n; ++i) EXPECT_EQ(std::memcmp(&gone[size_t(i) * 4], bgb, 4), 0);
  // With both axes wrapping, a shift of one full period maps each pixel onto itself.
  EXPECT_EQ(through([](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, w, h, 1); }, src, n, n, 0, bg), src);
  // The version-3 family runs the same list.
  Bytes v3(src.size(), 0);
  // The version-3 calls order their arguments differently but feed the same list. Their output
  // must match the version-5 run with mode 0 and the same background.
  ASSERT_EQ(ISE3ClearAllTransforms(), 1);
  ASSERT_EQ(ISE3AddOffsetTransform(n, n, 1, 2, 2), 1);
  ASSERT_EQ(ISE3TransformProcess(src.data(), n, n, n * 4, v3.data(), n * 4, 4, 0, bg), 1);
  EXPECT_EQ(v3, through([](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, 1, 2, 2); }, src, n, n, 0, bg));
  // Bilinear at whole-pixel shifts copies exactly too.
  const Bytes smooth = through([](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, -1, 0, 1); }, src, n, n, 2);
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) EXPECT_TRUE(same_pixel(smooth, x, y, src, (x + 1) % n, y, n));
}

namespace {

// A labelled case whose callback adds one transform for a given image size and returns 1 when it
// is accepted.
struct AddCase {
  const char* what;
  std::function<int32_t(int32_t, int32_t)> add;
};

}  // namespace

// Zero amounts and absurd parameters give the identity map: the process
// copies every byte.
TEST(Transforms, ZeroAndAbsurdParametersAreTheIdentity) {
  // Every parameter set below is accepted, returning 1, and yet must leave the image unchanged.
  const AddCase cases[] = {
      {"elliptical radius 0", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 0, 5, 0, 0, 2); }},
      {"elliptical NaN", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, kNaN, 5, 0, 0, 0); }},
      {"elliptical type 9", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 5, 5, 0, 0, 9); }},
      {"lens radius 0", [](int32_t w, int32_t h) { return is5_AddLensTransform(w, h, 0, 0, 0); }},
      {"lens radius -4", [](int32_t w, int32_t h) { return is5_AddLensTransform(w, h, -4, 0, 0); }},
      {"marble amount 0", [](int32_t w, int32_t h) { return is5_AddMarbleTransform(w, h, 0, 10, 10); }},
      {"marble scale 0", [](int32_t w, int32_t h) { return is5_AddMarbleTransform(w, h, 2, 0, 10); }},
      {"perlin amount 0", [](int32_t w, int32_t h) { return is5_AddPerlinDisplacementTransform(w, h, 0, 5, 5); }},
      {"perlin scale NaN", [](int32_t w, int32_t h) { return is5_AddPerlinDisplacementTransform(w, h, 100, 5, kNaN); }},
      {"pinch amount 0", [](int32_t w, int32_t h) { return is5_AddPinchTransform(w, h, 8, 0, 0, 0); }},
      {"pinch radius 0", [](int32_t w, int32_t h) { return is5_AddPinchTransform(w, h, 0, 50, 0, 0); }},
      {"ripple amount 0", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 8, 0, 4, 0, 0, 0); }},
      {"ripple period 0", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 8, 3, 0, 0, 0, 1); }},
      {"ripple mode 5", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 8, 3, 4, 0, 0, 5); }},
      {"ripple centre NaN", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 8, 3, 4, kNaN, 0, 0); }},
      {"spin angle 0", [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 8, 0, 0, 0); }},
      {"spin radius 0", [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 0, 90, 0, 0); }},
      {"spin wave period 0", [](int32_t w, int32_t h) { return is5_AddSpinWaveTransform(w, h, 8, 90, 0, 0, 0); }},
      {"spin wave angle 0", [](int32_t w, int32_t h) { return is5_AddSpinWaveTransform(w, h, 8, 0, 4, 0, 0); }},
      {"wave distance 0", [](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 0, 6, 2); }},
      {"wave period 0", [](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 3, 0, 0); }},
      {"wave style 4", [](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 3, 6, 4); }},
      {"wow radius 0", [](int32_t w, int32_t h) { return is5_AddWowTransform(w, h, 0, 0); }},
      {"wow mode 2", [](int32_t w, int32_t h) { return is5_AddWowTransform(w, h, 8, 2); }},
      {"zig zag distance 0", [](int32_t w, int32_t h) { return is5_AddZigZagTransform(w, h, 0, 6, 1); }},
      {"zig zag period 0", [](int32_t w, int32_t h) { return is5_AddZigZagTransform(w, h, 3, 0, 0); }},
      {"random amount 0", [](int32_t w, int32_t h) { return is5_AddRandomTransform(w, h, 0); }},
      {"random NaN", [](int32_t w, int32_t h) { return is5_AddRandomTransform(w, h, kNaN); }},
      {"offset 0, 0", [](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, 0, 0, 0); }},
      {"offset NaN", [](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, kNaN, 1, 1); }},
      {"bump strength 0", [](int32_t w, int32_t h) {
         // Static, so the map is built once and its data pointer stays valid after the lambda
         // returns.
         static const Bytes map = seeded(3, 3);
         return is5_AddBumpMapDisplacementTransform(w, h, 0, map.data(), 3, 3);
       }},
  };
  // An odd, non-square size, so an identity that swapped or halved axes would not go unnoticed.
  const int32_t w = 13, h = 11;
  const Bytes src = seeded(w, h);
  for (const AddCase& c : cases) {
    // The nearest (0) and bilinear (2) paths must both copy every byte, alpha included.
    for (int32_t mode : {0, 2}) EXPECT_EQ(through(c.add, src, w, h, mode), src) << c.what << " mode " << mode;
  }
}

// Every add call refuses a bad image size; the bump map needs its map.
TEST(Transforms, BadSizesAndMissingMapsFail) {
  // A 4 x 4 one-byte map, every value 9.
  const Bytes map(16, 9);
  const std::function<int32_t(int32_t, int32_t)> adds[] = {
      [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 5, 5, 0, 0, 2); },
      [](int32_t w, int32_t h) { return is5_AddLensTransform(w, h, 5, 0, 0); },
      [](int32_t w, int32_t h) { return is5_AddMarbleTransform(w, h, 2, 10, 10); },
      [](int32_t w, int32_t h) { return is5_AddPerlinDisplacementTransform(w, h, 100, 5, 5); },
      [](int32_t w, int32_t h) { return is5_AddPinchTransform(w, h, 8, 50, 0, 0); },
      [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 8, 3, 4, 0, 0, 0); },
      [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 8, 90, 0, 0); },
      [](int32_t w, int32_t h) { return is5_AddSpinWaveTransform(w, h, 8, 90, 4, 0, 0); },
      [](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 3, 6, 0); },
      [](int32_t w, int32_t h) { return is5_AddWowTransform(w, h, 8, 0); },
      [](int32_t w, int32_t h) { return is5_AddZigZagTransform(w, h, 3, 6, 0); },
      [](int32_t w, int32_t h) { return is5_AddRandomTransform(w, h, 3); },
      [](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, 1, 1, 0); },
      [&](int32_t w, int32_t h) { return is5_AddBumpMapDisplacementTransform(w, h, 9, map.data(), 4, 4); },
  };
  // Cleared first, so the process call further down is what shows that no refused add left
  // anything behind.
  is5_ClearAllTransforms();
  for (const auto& add : adds) {
    // Zero width, negative height and a width one past 1 << 20 (1048577) must all be refused.
    EXPECT_EQ(add(0, 5), 0);
    EXPECT_EQ(add(5, -1), 0);
    EXPECT_EQ(add((1 << 20) + 1, 5), 0);
  }
  // The bump map also needs a non-null map and a non-zero map size.
  EXPECT_EQ(is5_AddBumpMapDisplacementTransform(4, 4, 9, nullptr, 4, 4), 0);
  EXPECT_EQ(is5_AddBumpMapDisplacementTransform(4, 4, 9, map.data(), 0, 4), 0);
  // Nothing was added: the process has no list to run.
  Bytes src = seeded(4, 4), dst(src.size(), 0);
  // With an empty list the process reports 0, and the untouched destination shows it wrote
  // nothing.
  EXPECT_EQ(is5_TransformProcess(src.data(), 4, 4, 4, 16, dst.data(), 16, 2, 0, 0), 0);
  EXPECT_EQ(dst, Bytes(src.size(), 0));
}

// Each real transform moves pixels, leaves what lies outside its radius, and
// keeps a transparent image transparent with a transparent background.
TEST(Transforms, EachTransformMovesOnlyItsRegion) {
  const int32_t w = 41, h = 33;
  // The centre of the pixel grid, (20, 16) for 41 x 33; radii below are measured from here.
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  struct Case {
    const char* what;
    std::function<int32_t(int32_t, int32_t)> add;
    // A pixel this far from the centre or farther must be unchanged; 0 sets no such limit.
    double radius;  // 0: the whole image may change
  } cases[] = {
      {"elliptical h", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 12, 10, 0, 0, 0); }, 12},
      {"elliptical v", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 12, 10, 0, 0, 1); }, 12},
      {"elliptical both", [](int32_t w, int32_t h) { return is5_AddEllipticalTransform(w, h, 12, 10, 0, 0, 2); }, 12},
      {"lens", [](int32_t w, int32_t h) { return is5_AddLensTransform(w, h, 12, 0, 0); }, 12},
      {"pinch", [](int32_t w, int32_t h) { return is5_AddPinchTransform(w, h, 12, 60, 0, 0); }, 12},
      {"bulging pinch", [](int32_t w, int32_t h) { return is5_AddPinchTransform(w, h, 12, -60, 0, 0); }, 12},
      {"ripple", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 12, 2, 5, 0, 0, 0); }, 12},
      {"ripple linear", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 12, 2, 5, 0, 0, 1); }, 12},
      {"ripple square", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 12, 2, 5, 0, 0, 2); }, 12},
      {"ripple sine", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 12, 2, 5, 0, 0, 3); }, 12},
      {"ripple cosine", [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 12, 2, 5, 0, 0, 4); }, 12},
      {"spin", [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 12, 120, 0, 0); }, 12},
      {"spin wave", [](int32_t w, int32_t h) { return is5_AddSpinWaveTransform(w, h, 12, 60, 6, 0, 0); }, 12},
      {"wow", [](int32_t w, int32_t h) { return is5_AddWowTransform(w, h, 12, 0); }, 12},
      {"wow stretch", [](int32_t w, int32_t h) { return is5_AddWowTransform(w, h, 12, 1); }, 0},
      {"wave", [](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 3, 8, 1); }, 0},
      {"zig zag", [](int32_t w, int32_t h) { return is5_AddZigZagTransform(w, h, 3, 8, 0); }, 0},
      {"marble", [](int32_t w, int32_t h) { return is5_AddMarbleTransform(w, h, 1.5, 10, 10); }, 0},
      {"perlin", [](int32_t w, int32_t h) { return is5_AddPerlinDisplacementTransform(w, h, 40, 8, 8); }, 0},
      {"random", [](int32_t w, int32_t h) { return is5_AddRandomTransform(w, h, 2); }, 0},
  };
  const Bytes src = seeded(w, h);
  // A second seed gives different colours; the alpha bytes zeroed next make every pixel
  // transparent.
  Bytes clear = seeded(w, h, 3);
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  for (const Case& c : cases) {
    const Bytes out = through(c.add, src, w, h);
    // Each case must actually change something, which rules out parameters that quietly become the
    // identity.
    EXPECT_NE(out, src) << c.what;
    // A centred transform of radius 12 must leave untouched every pixel whose distance from the
    // centre is 12 or more.
    if (c.radius > 0)
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          if (std::hypot(x - cx, y - cy) >= c.radius) {
            EXPECT_TRUE(same_pixel(out, x, y, src, x, y, w)) << c.what << " at " << x << "," << y;
          }
    // The same values give the same pixels.
    EXPECT_EQ(through(c.add, src, w, h), out) << c.what;
    // The background's top byte, its alpha by the byte order above, is 0. Neither the moved pixels
    // nor pixels read from past an edge can then add opacity.
    const Bytes still_clear = through(c.add, clear, w, h, 2, 0x00FFFFFFu);
    // ASSERT stops at the first opaque byte, so one broken case does not flood the log.
    for (size_t i = 3; i < still_clear.size(); i += 4) ASSERT_EQ(still_clear[i], 0) << c.what;
  }
}

// Waves hand-worked at their crests: wave and zig zag with style 0 move
// column x by distance x f(x / period) down the source.
TEST(Transforms, WavesPeakWhereTheirFormsDo) {
  const int32_t w = 16, h = 12;
  const Bytes src = seeded(w, h);
  // Distance 2 and period 8 with nearest sampling, so each crest moves by exactly two whole rows.
  const Bytes wave = through([](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 2, 8, 0); }, src, w, h, 0);
  const Bytes zig = through([](int32_t w, int32_t h) { return is5_AddZigZagTransform(w, h, 2, 8, 0); }, src, w, h, 0);
  // Style 3 shifts rows sideways with a cosine of y rather than shifting columns down.
  const Bytes cosw = through([](int32_t w, int32_t h) { return is5_AddWaveTransform(w, h, 2, 8, 3); }, src, w, h, 0);
  // Rows 3 to 8 keep y - 2 and y + 2 inside the 12 rows, so no background is read.
  for (int32_t y = 3; y < 9; ++y) {
    // x = 2 is a quarter period: sin and the triangle are +1; x = 6 gives -1.
    EXPECT_TRUE(same_pixel(wave, 2, y, src, 2, y + 2, w));
    EXPECT_TRUE(same_pixel(wave, 6, y, src, 6, y - 2, w));
    EXPECT_TRUE(same_pixel(zig, 2, y, src, 2, y + 2, w));
    EXPECT_TRUE(same_pixel(zig, 6, y, src, 6, y - 2, w));
    // Column 4 is half a period, where the triangle wave is 0, so the column is unmoved.
    EXPECT_TRUE(same_pixel(zig, 4, y, src, 4, y, w));
    // Style 3: rows shift sideways by 2 cos(2 pi y / 8).
    if (y == 4) {
      // At y = 4 the cosine is -1, so destination x 5 reads source x 5 - 2 = 3; at y = 8 it is +1
      // and reads x 7.
      EXPECT_TRUE(same_pixel(cosw, 5, y, src, 3, y, w));
    }
    if (y == 8) {
      EXPECT_TRUE(same_pixel(cosw, 5, y, src, 7, y, w));
    }
  }
}

TEST(Transforms, RandomReadsWithinItsReach) {
  const int32_t w = 20, h = 20;
  Bytes src(size_t(w) * h * 4);
  // Each pixel holds its own coordinates, so the source it came from is known.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &src[size_t(y * w + x) * 4];
      // Red and green store the pixel's own x and y; values up to 19 fit in a byte.
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = 0;
      p[3] = 255;
    }
  // Amount 3.9 with nearest sampling. The background alpha byte is 1, so a pixel read from past an
  // edge is told apart by alpha not being 255.
  const Bytes out = through([](int32_t w, int32_t h) { return is5_AddRandomTransform(w, h, 3.9); }, src, w, h, 0, 0x01000000u);
  int moved = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = pixel(out, w, x, y);
      if (p[3] != 255) continue;  // read beyond the edge: the background
      // Every read must come from within 3 pixels on each axis of the destination pixel.
      EXPECT_LE(std::abs(p[0] - x), 3);
      EXPECT_LE(std::abs(p[1] - y), 3);
      moved += p[0] != x || p[1] != y;
    }
  // More than 200 of the 400 pixels must have moved, so a near-identity result fails.
  EXPECT_GT(moved, w * h / 2);
}

// A grey ramp of slope 5 per pixel and strength 51 moves everything by
// exactly one pixel (51 x 5 / 255); a flat map moves nothing.
TEST(Transforms, BumpMapDisplacesBySlope) {
  const int32_t w = 9, h = 5;
  const Bytes src = seeded(w, h);
  // The ramp rises by 5 per column, 0 to 40; the flat map has no slope anywhere.
  Bytes ramp(size_t(w) * h), flat(size_t(w) * h, 77);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) ramp[size_t(y * w + x)] = uint8_t(5 * x);
  // A strength of 51 on a slope of 5 gives 51 x 5 / 255 = 1 pixel. The background alpha byte is
  // 127 so edge reads can be recognised.
  const Bytes out = through([&](int32_t w, int32_t h) { return is5_AddBumpMapDisplacementTransform(w, h, 51, ramp.data(), w, h); },
                            src, w, h, 2, 0x7F000000u);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x + 1 < w; ++x) EXPECT_TRUE(same_pixel(out, x, y, src, x + 1, y, w)) << x << "," << y;
  // The last column, x = 8, reads x = 9, which lies past the edge.
  EXPECT_EQ(pixel(out, w, w - 1, 0)[3], 127);  // the right edge reads the background
  // A zero slope gives no displacement, even at strength 500.
  EXPECT_EQ(through([&](int32_t w, int32_t h) { return is5_AddBumpMapDisplacementTransform(w, h, 500, flat.data(), w, h); }, src, w, h),
            src);
  // The map is copied when added: changing it afterwards changes nothing.
  is5_ClearAllTransforms();
  ASSERT_EQ(is5_AddBumpMapDisplacementTransform(w, h, 51, ramp.data(), w, h), 1);
  // Zeroing the caller's map after the add must not change the result, so the list holds its own
  // copy.
  std::fill(ramp.begin(), ramp.end(), 0);
  EXPECT_EQ(process(src, w, h, 2, 0x7F000000u), out);
  is5_ClearAllTransforms();
}

TEST(Transforms, ProcessRefusesBadPlanes) {
  Bytes src = seeded(4, 4), dst(src.size(), 0);
  is5_ClearAllTransforms();
  ASSERT_EQ(is5_AddSpinTransform(4, 4, 3, 90, 0, 0), 1);
  // Two bytes a pixel is refused, as are a null source and a destination that overlaps the source
  // 4 bytes in.
  EXPECT_EQ(is5_TransformProcess(src.data(), 4, 4, 2, 8, dst.data(), 8, 2, 0, 0), 0);
  EXPECT_EQ(is5_TransformProcess(nullptr, 4, 4, 4, 16, dst.data(), 16, 2, 0, 0), 0);
  EXPECT_EQ(is5_TransformProcess(src.data(), 4, 4, 4, 16, src.data() + 4, 16, 2, 0, 0), 0);
  // None of the refused calls wrote to dst.
  EXPECT_EQ(dst, Bytes(src.size(), 0));
  // One, three and four bytes a pixel all process.
  EXPECT_EQ(is5_TransformProcess(src.data(), 4, 4, 1, 4, dst.data(), 4, 2, 0, 0), 1);
  EXPECT_EQ(is5_TransformProcess(src.data(), 4, 3, 3, 12, dst.data(), 12, 2, 0, 0), 1);
  is5_ClearAllTransforms();
}

// Large images split rows over threads; the result is the single thread's.
TEST(Transforms, ThreadsDoNotChangeTheResult) {
  // Large enough for the process to split rows across threads.
  const int32_t w = 300, h = 240;
  const Bytes src = seeded(w, h);
  const auto spin = [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 150, 75, 10, -5); };
  // The thread count is forced for each run and reset to 0 once both have finished.
  ipltest::use_threads(8);
  const Bytes threaded = through(spin, src, w, h);
  ipltest::use_threads(1);
  const Bytes serial = through(spin, src, w, h);
  ipltest::use_threads(0);
  EXPECT_EQ(serial, threaded);
}

// ---- quadrilateral warp ----

namespace {

struct Quad {
  // The four corners as x, y pairs in the order given; rect below builds an axis-aligned quad in
  // that order.
  int32_t p[8];  // top left, bottom left, top right, bottom right
};

Quad rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0, x0, y1, x1, y0, x1, y1}}; }

}  // namespace

TEST(PolygonWarp, EqualQuadsCopyExactly) {
  const int32_t w = 17, h = 13;
  const Bytes src = seeded(w, h);
  // The full image and an inner rectangle. With equal source and destination quads the map is the
  // identity.
  for (const Quad& q : {rect(0, 0, w - 1, h - 1), rect(3, 2, 11, 9)}) {
    for (int32_t mode : {0, 2}) {
      Bytes dst(src.size(), 0x55);
      // 32 here and 8 for the one-byte image further down are accepted; 16 is refused in the
      // degenerate test.
      ASSERT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, q.p, q.p, 32, 0, 0, mode, 0), 1);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          // Corners are inclusive; every pixel outside the quad must keep the 0x55 fill.
          const bool inside = x >= q.p[0] && x <= q.p[4] && y >= q.p[1] && y <= q.p[3];
          if (inside) EXPECT_TRUE(same_pixel(dst, x, y, src, x, y, w)) << x << "," << y;
          else EXPECT_EQ(pixel(dst, w, x, y)[0], 0x55) << "outside the quad untouched at " << x << "," << y;
        }
    }
  }
}

TEST(PolygonWarp, MapsCornersAndScales) {
  const int32_t w = 17, h = 9;
  const Bytes src = seeded(w, h);
  // The whole image onto its left half (x halves: dst x reads src 2x).
  const Quad from = rect(0, 0, 16, 8), to = rect(0, 0, 8, 8);
  Bytes dst(src.size(), 0);
  ASSERT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, from.p, to.p, 32, 0, 0, 0, 0), 1);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x <= 8; ++x) EXPECT_TRUE(same_pixel(dst, x, y, src, 2 * x, y, w)) << x << "," << y;
    // Columns 9 to 16 lie outside the target quad and keep the zero fill, alpha included.
    for (int32_t x = 9; x < w; ++x) EXPECT_EQ(pixel(dst, w, x, y)[3], 0);
  }
  // A perspective trapezoid keeps its corners: each destination corner shows
  // the source corner.
  const Quad trap{{4, 0, 0, 8, 12, 0, 16, 8}};
  Bytes t(src.size(), 0);
  ASSERT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, t.data(), w, h, w * 4, from.p, trap.p, 32, 0, 0, 2, 0), 1);
  EXPECT_TRUE(same_pixel(t, 4, 0, src, 0, 0, w));
  EXPECT_TRUE(same_pixel(t, 12, 0, src, 16, 0, w));
  EXPECT_TRUE(same_pixel(t, 0, 8, src, 0, 8, w));
  EXPECT_TRUE(same_pixel(t, 16, 8, src, 16, 8, w));
  // (0, 0) is left of the top edge, which starts at x 4, so it is not written.
  EXPECT_EQ(pixel(t, w, 0, 0)[3], 0);  // outside the trapezoid
  // One and three bytes a pixel.
  Bytes g(size_t(w) * h, 1), g2(g.size(), 0);
  EXPECT_EQ(is5_PolygonWarpImage(g.data(), w, h, w, g2.data(), w, h, w, from.p, trap.p, 8, 0, 0, 2, 0), 1);
  // (8, 4) lies inside the trapezoid, so it takes the source's value 1.
  EXPECT_EQ(g2[size_t(4 * w + 8)], 1);
}

TEST(PolygonWarp, DegenerateAndBadArguments) {
  const int32_t w = 8, h = 8;
  const Bytes src = seeded(w, h);
  // A zero-width rectangle, the vertical line x = 3.
  const Quad full = rect(0, 0, 7, 7), line = rect(3, 0, 3, 7);
  Bytes dst(src.size(), 0x33);
  // Onto a line: no pixel centre is covered, success.
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, full.p, line.p, 32, 0, 0, 2, 0), 1);
  EXPECT_EQ(dst, Bytes(src.size(), 0x33));
  // From a line: nothing to map.
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, line.p, full.p, 32, 0, 0, 2, 0), 0);
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, full.p, full.p, 16, 0, 0, 2, 0), 0);
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, nullptr, full.p, 32, 0, 0, 2, 0), 0);
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, nullptr, w, h, w * 4, full.p, full.p, 32, 0, 0, 2, 0), 0);
  EXPECT_EQ(dst, Bytes(src.size(), 0x33));
  // Corners far off the image are fine: only the covered pixels are written.
  const Quad huge = rect(-100000, -100000, 100000, 100000);
  // The destination quad reaches far past the image, yet only the 8 x 8 pixels it covers are
  // written.
  EXPECT_EQ(is5_PolygonWarpImage(src.data(), w, h, w * 4, dst.data(), w, h, w * 4, full.p, huge.p, 32, 0, 0, 2, 0), 1);
}

// ---- push ----

TEST(PushWarp, CarriesTheMarkedPixelToTheTarget) {
  const int32_t w = 24, h = 20;
  Bytes src(size_t(w) * h * 4, 0);
  for (size_t i = 3; i < src.size(); i += 4) src[i] = 255;
  // The push runs from (8, 9) to (12, 6), dx 4 and dy -3, a length of 5.
  const int32_t from[2] = {8, 9}, to[2] = {12, 6};
  uint8_t* mark = &src[size_t(from[1] * w + from[0]) * 4];
  mark[0] = 250;
  mark[1] = 10;
  Bytes dst(src.size(), 0);
  // The target is passed before the origin; the marked pixel must appear at the target.
  ASSERT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, dst.data(), 0, 0, to, from, 0), 1);
  EXPECT_TRUE(same_pixel(dst, to[0], to[1], src, from[0], from[1], w));
  // Twice the push's length (5) from the target and beyond, nothing moves.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (std::hypot(x - to[0], y - to[1]) >= 10) {
        EXPECT_TRUE(same_pixel(dst, x, y, src, x, y, w)) << x << "," << y;
      }
  // A push of no length copies.
  EXPECT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, dst.data(), 0, 0, from, from, 0), 1);
  EXPECT_EQ(dst, src);
}

TEST(PushWarp, PointsOffThePageAreClippedToIt) {
  const int32_t w = 10, h = 6;
  const Bytes src = seeded(w, h);
  // x = -7 lies off the page; it must act exactly like x = 0 on the same row.
  const int32_t off_from[2] = {-7, 2}, from[2] = {0, 2}, to[2] = {3, 2};
  // y = 200 must act like the last row, h - 1 = 5.
  const int32_t off_to[2] = {3, 200}, edge_to[2] = {3, h - 1};
  Bytes a(src.size()), b(src.size());
  ASSERT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, a.data(), 0, 0, to, off_from, 0), 1);
  ASSERT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, b.data(), 0, 0, to, from, 0), 1);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(same_pixel(a, 3, 2, src, 0, 2, w));
  ASSERT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, a.data(), 0, 0, off_to, from, 0), 1);
  ASSERT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, b.data(), 0, 0, edge_to, from, 0), 1);
  EXPECT_EQ(a, b);
  // Bad arguments leave dst alone.
  Bytes keep(src.size(), 0x11);
  EXPECT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, keep.data(), 0, 0, nullptr, from, 0), 0);
  EXPECT_EQ(is5_PushImage(src.data(), w, h, 2, w * 2, keep.data(), 0, 0, to, from, 0), 0);
  // Two bytes a pixel, a null point and a destination that is the source are each refused before
  // writing.
  EXPECT_EQ(is5_PushImage(src.data(), w, h, 4, w * 4, const_cast<uint8_t*>(src.data()), 0, 0, to, from, 0), 0);
  EXPECT_EQ(keep, Bytes(src.size(), 0x11));
}
