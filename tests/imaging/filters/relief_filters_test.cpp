// Relief and texture filters run end to end through MRL_IPLImageProcess: the
// values they pass (checked against direct calls on the layer's pixels), the
// embosses' flat shade and lit side, the settings that mean none, the random
// ones following the variant, and transparent layers staying transparent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "morlith/core/page/page_buffers.h"
#include "morlith/core/page/random.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/relief_effects.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

using namespace ipltest;
using namespace ipltest::filter_call;

namespace {

// Opaque grey, dark left of the middle column and light from it on.
Pixels step_rgba(int32_t w, int32_t h) {
  Pixels img = solid_rgba(w, h, 60, 60, 60, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = w / 2; x < w; ++x) std::memset(fixtures::px(img, w, x, y), 180, 3);
  return img;
}

constexpr const char* kAll[] = {"Bevel", "Crackle", "Emboss",  "Fingerprint", "Gausy",   "Scribble", "Edge",
                                "Bump",  "Emboss2", "Emboss3", "Emboss4",     "Maximum", "Minimum"};

class ReliefFilters : public IplPage {
 protected:
  static constexpr int32_t W = 21, H = 15;

  void ready(const Pixels& img, int32_t w = W, int32_t h = H) {
    page(w, h, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  Pixels after(const Settings& s, const Pixels& img, int32_t w = W, int32_t h = H) {
    ready(img, w, h);
    EXPECT_EQ(run(s), 1) << s.name;
    Pixels out = layer();
    TearDown();
    return out;
  }

  // The colour of `got` is `rgb` and its alpha that of `img`.
  static void expect_colour_and_alpha(const Pixels& got, const Pixels& rgb, const Pixels& img, const char* what) {
    ASSERT_EQ(got.size() / 4, rgb.size() / 3);
    for (size_t i = 0; i < got.size() / 4; ++i) {
      ASSERT_EQ(std::memcmp(&got[i * 4], &rgb[i * 3], 3), 0) << what << " pixel " << i;
      ASSERT_EQ(got[i * 4 + 3], img[i * 4 + 3]) << what << " pixel " << i;
    }
  }
};

}  // namespace

// A uniform layer under each emboss: the colour embossers keep it, the grey
// shading of "Emboss4" is 255 sin(elevation), the bump keeps it under its
// even light (128 at brightness 500), "Emboss3" one dodged colour whatever
// its contrast and angle.
TEST_F(ReliefFilters, UniformLayersTakeTheFlatShadeUnderEveryEmboss) {
  const Pixels flat = solid_rgba(W, H, 70, 130, 200, 255);
  for (const Settings& s : {with("Emboss", {{1, 130}, {2, 240}, {3, 1000}}), with("Emboss2", {{1, 1000}, {4, 900}}),
                            with("Emboss2", {{3, 0}})})
    EXPECT_EQ(after(s, flat), flat) << s.name;

  for (int32_t elevation : {300, 450, 900}) {
    const int32_t grey = int32_t(std::lround(255 * std::sin(elevation * 0.1 * 3.14159265358979 / 180)));
    const Pixels out = after(with("Emboss4", {{1, 200}, {2, elevation}}), flat);
    for (size_t i = 0; i < out.size(); i += 4) {
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(out[i + c], grey, 1) << elevation;
      ASSERT_EQ(out[i + 3], 255);
    }
  }

  EXPECT_EQ(after(with("Bump", {{1, 500}, {3, 1000}}), flat), flat);

  const Pixels dodged = after(with("Emboss3", {{1, 0}, {2, 0}}), flat);
  EXPECT_NE(dodged, flat);
  EXPECT_EQ(dodged, solid_rgba(W, H, dodged[0], dodged[1], dodged[2], 255));
  EXPECT_EQ(after(with("Emboss3", {{1, 1000}, {2, 370}}), flat), dodged);
}

// "Bump" lights the picture by its relief: at mid settings the depth is 0
// and the light even and neutral, so the picture stays as it is; with depth
// the colours stay colours (no grey relief in their place), lit and shaded
// only beside the step.
TEST_F(ReliefFilters, BumpLightsThePictureItself) {
  const Pixels img = seeded_rgba(W, H, 8, true);
  EXPECT_EQ(after(with("Bump"), img), img);
  Pixels coloured = step_rgba(W, H);
  for (size_t i = 0; i < coloured.size(); i += 4) coloured[i + 2] = uint8_t(coloured[i + 2] / 2);  // less blue
  const Pixels deep = after(with("Bump", {{3, 900}}), coloured);
  EXPECT_NE(deep, coloured);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint8_t* p = &deep[size_t(y * W + x) * 4];
      const uint8_t* q = &coloured[size_t(y * W + x) * 4];
      if (std::abs(x - W / 2) > 1) {
        ASSERT_EQ(std::memcmp(p, q, 4), 0) << x << "," << y;
      }
      EXPECT_LT(p[2], p[0]) << x << "," << y;
    }
}

// A step rising to the right faces left: each emboss brightens it beside the
// step when its light comes from the left (angle 180 degrees) and darkens it
// when the light comes from the right (angle 0); far from the step the colour
// embossers keep the layer.
TEST_F(ReliefFilters, AStepEdgeIsLitFromTheSettingsDirection) {
  const Pixels img = step_rgba(W, H);
  struct Case {
    const char* name;
    int32_t angle_slider;           // which slider holds the angle
    int32_t from_left, from_right;  // its values for 180 and 0 degrees
    Settings base;
    bool keeps_flat;
  } cases[] = {
      {"Emboss", 1, 500, 0, with("Emboss", {{2, 250}, {3, 100}}), true},
      {"Emboss2", 2, 500, 0, with("Emboss2", {{1, 300}, {3, 250}, {4, 10}}), true},
      {"Emboss4", 1, 500, 0, with("Emboss4", {{2, 450}}), false},
  };
  const int32_t y = H / 2, beside = W / 2, far = 2;
  for (Case& c : cases) {
    Settings left = c.base, right = c.base;
    left.slider[c.angle_slider - 1] = c.from_left;
    right.slider[c.angle_slider - 1] = c.from_right;
    const Pixels lit = after(left, img), unlit = after(right, img);
    EXPECT_GT(lit[(y * W + beside) * 4], unlit[(y * W + beside) * 4] + 40) << c.name;
    EXPECT_GT(lit[(y * W + beside - 1) * 4], unlit[(y * W + beside - 1) * 4] + 40) << c.name;
    if (c.keeps_flat) {
      EXPECT_GT(lit[(y * W + beside) * 4], 180) << c.name;
      EXPECT_LT(unlit[(y * W + beside - 1) * 4], 60) << c.name;
      EXPECT_EQ(lit[(y * W + far) * 4], 60) << c.name;
      EXPECT_EQ(unlit[(y * W + W - far) * 4], 180) << c.name;
    }
  }
}

// "Emboss" passes azimuth and elevation in radians at single precision and
// depth trunc(pct3 x 0.5), over the grey of the layer's own colour.
TEST_F(ReliefFilters, EmbossPassesItsAnglesAndDepth) {
  const Pixels img = seeded_rgba(W, H, 31);
  const Pixels rgb = rgb_of(img);
  Pixels grey(size_t(W) * H);
  ASSERT_EQ(IS3ImageToGrayScale8Bit(rgb.data(), W, H, 3, W * 3, grey.data(), W, 0), 1);
  const struct {
    int32_t s1, s2, s3;
  } cases[] = {{0, 0, 40}, {333, 250, 1000}, {1000, 1000, 517}};
  for (const auto& c : cases) {
    const float a = float(float(c.s1 * 0.1) * 3.6 * 0.002777777777777778 * 6.28);
    const float e = float(float(c.s2 * 0.1) * 3.6 * 0.002777777777777778 * 3.14);
    Pixels want(rgb.size());
    ASSERT_EQ(IS3EmbossRGB(grey.data(), W, H, W, a, e, int32_t(float(c.s3 * 0.1) * 0.5), rgb.data(), W * 3,
                           want.data(), W * 3),
              1);
    expect_colour_and_alpha(after(with("Emboss", {{1, c.s1}, {2, c.s2}, {3, c.s3}}), img), want, img, "Emboss");
  }
}

// "Bevel" passes width trunc(pct1), or with flag1 (any bit of its low byte)
// trunc(pct1 x 0.01 x (min(W, H) / 2)): 100 on a 300 x 200 page at 1000.
TEST_F(ReliefFilters, BevelWidthInPixelsOrRelativeToThePage) {
  struct Case {
    int32_t w, h, slider1, flag1, width;
  } cases[] = {{300, 200, 1000, 1, 100}, {31, 20, 60, 0, 6}, {31, 20, 500, 2, 5}};
  for (const Case& c : cases) {
    const Pixels img = seeded_rgba(c.w, c.h, 32);
    Pixels want = rgb_of(img);
    ASSERT_EQ(ISE3ShadeBevelEdge(want.data(), c.w, c.h, c.w * 3, c.width, 3, 0, 255, 204, 51, 0, 150), 1);
    Settings s = with("Bevel", {{1, c.slider1}, {2, 1000}, {3, 800}, {4, 200}, {5, 0}, {6, 300}}, {{1, c.flag1}});
    expect_colour_and_alpha(after(s, img, c.w, c.h), want, img, "Bevel");
  }
}

// "Gausy" passes blur pct1 x 0.01 but at least 0.01, sharpness and clarity
// pct x 0.01 and the mode.
TEST_F(ReliefFilters, GausyPassesItsValues) {
  const Pixels img = seeded_rgba(W, H, 33);
  const Pixels rgb = rgb_of(img);
  const struct {
    int32_t s1, s2, s3, mode;
    double blur;
  } cases[] = {{0, 0, 0, 0, 0.01}, {400, 300, 700, 1, 0.4}, {1000, 500, 0, 2, 1.0}};
  for (const auto& c : cases) {
    Pixels want(rgb.size());
    ASSERT_EQ(ISE3GauzyRGB(rgb.data(), W, H, W * 3, want.data(), W * 3, float(c.blur), float(float(c.s2 * 0.1) * 0.01),
                           float(float(c.s3 * 0.1) * 0.01), c.mode),
              1);
    expect_colour_and_alpha(after(with("Gausy", {{1, c.s1}, {2, c.s2}, {3, c.s3}}, {}, c.mode), img), want, img,
                            "Gausy");
  }
}

// "Fingerprint" reads IPLSrcBuffer32 as the application left it, not the
// layer, and loads the ridges as grey colour with the layer's alpha.
TEST_F(ReliefFilters, FingerprintReadsTheSourceAsLeft) {
  const Pixels img = seeded_rgba(W, H, 34);
  const Pixels left_there = seeded_rgba(W, H, 35);
  ready(img);
  MRL_IPLSetSrcBuffer32(left_there.data());
  ASSERT_EQ(run(with("Fingerprint", {{1, 370}, {2, 480}}, {{1, 1}})), 1);
  const Pixels got = layer();

  Pixels grey(size_t(W) * H), ridges(grey.size());
  ASSERT_EQ(IS3ImageToGrayScale8Bit(left_there.data(), W, H, 4, W * 4, grey.data(), W, 0), 1);
  ASSERT_EQ(ISE3Fingerprint(grey.data(), W, H, W, ridges.data(), W, 37.0, 4, 1), 1);
  Pixels want(grey.size() * 3);
  for (size_t i = 0; i < grey.size(); ++i) want[i * 3] = want[i * 3 + 1] = want[i * 3 + 2] = ridges[i];
  expect_colour_and_alpha(got, want, img, "Fingerprint");
}

// Settings that mean none leave the layer as it was: no bevel width, no
// crackle or edge strength, no emboss depth, full gauze sharpness without
// clarity, maximum and minimum of size 1.
TEST_F(ReliefFilters, NoStrengthMeansNoChange) {
  const Pixels img = seeded_rgba(W, H, 36, true);
  for (const Settings& s : {with("Bevel", {{1, 0}}), with("Bevel", {{1, 0}}, {{1, 1}}), with("Crackle", {{1, 0}}, {{1, 1}}, 2),
                            with("Edge", {{2, 0}}), with("Emboss", {{3, 0}}), with("Gausy", {{2, 1000}, {3, 0}}),
                            with("Maximum", {{1, 0}}), with("Minimum", {{1, 0}})})
    EXPECT_EQ(after(s, img), img) << s.name;
}

// The random ones draw from the engine's generator seeded with the variant:
// the same variant repeats them exactly, another changes them.
TEST_F(ReliefFilters, RandomFiltersFollowTheVariant) {
  constexpr int32_t kSide = 31;  // room for some cells and strokes
  const Pixels img = seeded_rgba(kSide, kSide, 37, true);
  for (Settings s : {with("Crackle", {{1, 800}}, {{1, 1}}, 0), with("Scribble", {{1, 400}}, {}, 1)}) {
    const Pixels a = after(s, img, kSide, kSide);
    EXPECT_NE(a, img) << s.name;
    EXPECT_EQ(after(s, img, kSide, kSide), a) << s.name;
    s.variant = 6;
    EXPECT_NE(after(s, img, kSide, kSide), a) << s.name;
  }
}

// "Crackle" passes the mode, trunc(pct1) and flag1's low byte after seeding
// the generator with the variant.
TEST_F(ReliefFilters, CracklePassesItsValues) {
  constexpr int32_t kSide = 31;
  const Pixels img = seeded_rgba(kSide, kSide, 38);
  const Pixels rgb = rgb_of(img);
  mrl::engine_srand(5);
  Pixels want(rgb.size());
  ASSERT_EQ(ISE3CrackleRGB(rgb.data(), kSide, kSide, kSide * 3, want.data(), kSide * 3, 1, 73, 1), 1);
  expect_colour_and_alpha(after(with("Crackle", {{1, 735}}, {{1, 257}}, 1), img, kSide, kSide), want, img, "Crackle");
}

// Every filter of the family keeps a fully transparent layer transparent,
// whatever it does to the colour.
TEST_F(ReliefFilters, TransparentLayersStayTransparent) {
  const Pixels clear = solid_rgba(W, H, 0, 0, 0, 0);
  for (const char* name : kAll) {
    const Pixels out = after(with(name, {{1, 700}, {2, 300}, {3, 900}}, {{1, 1}}), clear);
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 0) << name;
  }
}

// Where the imaging layer's buffers or planes cannot be had, the layer is
// left as it was and the run still returns 1.
TEST_F(ReliefFilters, FailedAllocationsLeaveTheLayer) {
  const Pixels img = seeded_rgba(W, H, 39);
  for (const char* name : {"Bevel", "Crackle", "Emboss", "Fingerprint", "Gausy", "Scribble"}) {
    ready(img);
    mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
    EXPECT_EQ(run(with(name, {{1, 700}, {3, 900}})), 1) << name;
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_EQ(layer(), img) << name;
    TearDown();
  }
}

// "Maximum" grows a translucent block on a transparent layer by one pixel all
// round at size 2 (slider1 40: trunc(4 x 0.25 + 1)); "Minimum" works on
// premultiplied colour, so the block shrinks by one pixel with its colour
// and alpha kept together (to the unit the premultiply round trip keeps).
TEST_F(ReliefFilters, MaximumGrowsAndMinimumShrinksTheLayer) {
  Pixels img = solid_rgba(W, H, 0, 0, 0, 0);
  for (int32_t y = 5; y < 10; ++y)
    for (int32_t x = 8; x < 13; ++x) std::memcpy(fixtures::px(img, W, x, y), "\xC8\x64\x32\x80", 4);
  const Pixels grown = after(with("Maximum", {{1, 40}}), img);
  const Pixels shrunk = after(with("Minimum", {{1, 40}}), img);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const uint8_t* g = &grown[size_t(y * W + x) * 4];
      const uint8_t* s = &shrunk[size_t(y * W + x) * 4];
      const bool in_grown = x >= 7 && x < 14 && y >= 4 && y < 11;
      const bool in_shrunk = x >= 9 && x < 12 && y >= 6 && y < 9;
      EXPECT_EQ(g[3], in_grown ? 128 : 0) << x << "," << y;
      if (in_grown) {
        EXPECT_EQ(std::memcmp(g, "\xC8\x64\x32", 3), 0) << x << "," << y;
      }
      EXPECT_EQ(s[3], in_shrunk ? 128 : 0) << x << "," << y;
      if (in_shrunk) {
        EXPECT_NEAR(s[0], 200, 1);
        EXPECT_NEAR(s[1], 100, 1);
        EXPECT_NEAR(s[2], 50, 1);
      }
    }
}
