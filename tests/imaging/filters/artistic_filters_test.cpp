// Artistic filters run end to end through MRL_IPLImageProcess: the library
// calls they make (checked against direct calls on the layer's pixels), their
// random choices following the variant, and the alpha they keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "morlith/core/page/random.h"
#include "libraries/isl/artistic_effects.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

using namespace ipltest;
using namespace ipltest::filter_call;

namespace {

class ArtisticFilters : public IplPage {
 protected:
  static constexpr int32_t W = 23, H = 17;

  void ready(const Pixels& img) {
    page(W, H, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  // The layer after the filter, from the given picture.
  Pixels after(const Settings& s, const Pixels& img) {
    ready(img);
    EXPECT_EQ(run(s), 1) << s.name;
    return layer();
  }

  // The colour of `got` is `rgb` and its alpha that of `img`.
  static void expect_colour_and_alpha(const Pixels& got, const Pixels& rgb, const Pixels& img, const char* what) {
    for (size_t i = 0; i < got.size() / 4; ++i) {
      ASSERT_EQ(std::memcmp(&got[i * 4], &rgb[i * 3], 3), 0) << what << " pixel " << i;
      ASSERT_EQ(got[i * 4 + 3], img[i * 4 + 3]) << what << " pixel " << i;
    }
  }
};

}  // namespace

// "Oil Paint" passes radius trunc(pct1 x 0.1 + 2), levels trunc(pct2 x 2.55)
// and the two flags as options 1 and 2 (a flag counts when its low byte is
// 1); the colour changes as the call says and the alpha stays.
TEST_F(ArtisticFilters, OilPaintPassesItsSettingsAndKeepsAlpha) {
  const Pixels img = seeded_rgba(W, H, 11);
  const Pixels rgb = rgb_of(img);
  struct Case {
    Settings s;
    int32_t radius, levels;
    uint32_t options;
  } cases[] = {
      {with("Oil Paint", {{1, 0}, {2, 0}}), 2, 0, 0},
      {with("Oil Paint", {{1, 1000}, {2, 1000}}, {{1, 1}, {2, 1}}), 12, 255, 3},
      {with("Oil Paint", {{1, 500}, {2, 500}}, {{1, 257}, {2, 2}}), 7, 127, 1},
      {with("Oil Paint", {{1, 250}, {2, 40}}, {{2, 1}}), 4, 10, 2},
  };
  for (const Case& c : cases) {
    Pixels want(rgb.size());
    ASSERT_EQ(ISE3OilPaintRGB(rgb.data(), W, H, W * 3, want.data(), W * 3, c.radius, c.levels, c.options), 1);
    expect_colour_and_alpha(after(c.s, img), want, img, "Oil Paint");
    TearDown();
  }
  const Pixels flat = solid_rgba(W, H, 90, 140, 30, 200);
  EXPECT_EQ(after(with("Oil Paint", {{1, 800}}), flat), flat);
}

// "Stipple" draws its dots from a generator seeded with the variant (the
// engine's formula): the same variant repeats them, another moves them.
TEST_F(ArtisticFilters, StippleFollowsTheVariantAndKeepsAlpha) {
  const Pixels img = seeded_rgba(W, H, 12);
  Settings s = with("Stipple", {{1, 200}}, {}, 1, 0);
  const Pixels a = after(s, img);
  TearDown();
  const Pixels b = after(s, img);
  TearDown();
  s.variant = 6;
  const Pixels c = after(s, img);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  mrl::engine_srand(5);
  const Pixels rgb = rgb_of(img);
  Pixels want(rgb.size());
  ASSERT_EQ(ISE3Stipple(rgb.data(), W, H, W * 3, want.data(), W * 3, 20, 1, 0), 1);
  expect_colour_and_alpha(a, want, img, "Stipple");
}

// Every chain runs to the end and repeats itself exactly; those that draw
// random numbers repeat for the same variant and change with another.
TEST_F(ArtisticFilters, ChainsAreRepeatableAndRandomOnesFollowTheVariant) {
  const Pixels img = seeded_rgba(W, H, 13, true);
  struct Case {
    Settings s;
    bool random;
  } cases[] = {
      {with("Charcoal", {{1, 300}, {2, 700}}), false},
      {with("Charcoal 2", {{1, 400}, {2, 600}}), false},
      {with("Color Pencil", {{1, 300}, {2, 800}}, {}, 1), false},
      {with("Color Pencil 2", {{1, 600}}), false},
      {with("Crayon", {{1, 300}, {2, 700}, {3, 200}}, {}, 2), false},
      {with("Pointillism", {{1, 300}, {2, 700}, {3, 200}, {4, 300}}), true},
      // On this picture of noise alone no edge stands out for ink lines.
      {with("Watercolor and Ink", {{1, 300}, {2, 600}, {3, 400}}, {{1, 1}}), false},
  };
  for (const Case& c : cases) {
    const Pixels a = after(c.s, img);
    TearDown();
    const Pixels b = after(c.s, img);
    TearDown();
    EXPECT_NE(a, img) << c.s.name;
    EXPECT_EQ(a, b) << c.s.name;
    if (!c.random) continue;
    Settings other = c.s;
    other.variant = 9;
    EXPECT_NE(after(other, img), a) << c.s.name;
    TearDown();
  }
}

// The pencil's relief of a flat layer is flat, so on a uniform opaque layer
// "Color Pencil 2" is the dodge of the colour by its inverted grey alone:
// the same as with no contrast at all.
TEST_F(ArtisticFilters, ColorPencil2ReliefLeavesFlatAreas) {
  const Pixels flat = solid_rgba(W, H, 60, 120, 90, 255);
  const Pixels strong = after(with("Color Pencil 2", {{1, 1000}}), flat);
  TearDown();
  EXPECT_EQ(after(with("Color Pencil 2", {{1, 0}}), flat), strong);
}

namespace {

// A small scene: a sky from mid blue to light, a dark house with a light
// window, a bright sun, grain of +-12 over all.
Pixels scene(int32_t w, int32_t h) {
  Pixels px(size_t(w) * h * 4);
  uint32_t state = 17;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t r = 70 + 80 * y / h, g = 100 + 60 * y / h, b = 170;
      if (x > w / 5 && x < w / 2 && y > h / 2) r = 150, g = 110, b = 80;
      if (x > w / 3 && x < w / 2 - 3 && y > h / 2 + 4 && y < h / 2 + 10) r = g = b = 230;
      if ((x - 3 * w / 4) * (x - 3 * w / 4) + (y - h / 4) * (y - h / 4) < 40) r = 250, g = 230, b = 120;
      state = state * 214013u + 2531011u;
      const int32_t n = int32_t((state >> 16) % 25) - 12;
      uint8_t* p = &px[size_t(y * w + x) * 4];
      p[0] = uint8_t(std::clamp(r + n, 0, 255));
      p[1] = uint8_t(std::clamp(g + n, 0, 255));
      p[2] = uint8_t(std::clamp(b + n, 0, 255));
      p[3] = 255;
    }
  return px;
}

double mean_brightness(const Pixels& px) {
  double sum = 0;
  for (size_t i = 0; i < px.size(); i += 4) sum += (77 * px[i] + 150 * px[i + 1] + 29 * px[i + 2] + 128) >> 8;
  return sum / double(px.size() / 4);
}

}  // namespace

// "Watercolor and Ink" lays ink lines along the edges over its wash (the
// photo-pop chain with the same settings): the picture keeps the wash's
// brightness but for the lines, and "Fewer Lines" leaves fewer of them.
TEST_F(ArtisticFilters, WatercolorAndInkKeepsTheBrightnessOfItsWash) {
  const int32_t w = 96, h = 72;
  const Pixels img = scene(w, h);
  auto filtered = [&](const Settings& s) {
    page(w, h, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    EXPECT_EQ(run(s), 1) << s.name;
    const Pixels out = layer();
    TearDown();
    return out;
  };
  const double wash = mean_brightness(filtered(with("Photo Pop")));
  const Pixels inked = filtered(with("Watercolor and Ink"));
  const Pixels fewer = filtered(with("Watercolor and Ink", {}, {{2, 1}}));
  EXPECT_GT(mean_brightness(inked), 0.8 * wash);
  EXPECT_LT(mean_brightness(inked), wash);
  EXPECT_GT(mean_brightness(fewer), mean_brightness(inked));
  EXPECT_LT(mean_brightness(fewer), wash + 2.0);  // the paper's grey is neutral to half a level
  // The lines' strokes follow the variant.
  Settings other = with("Watercolor and Ink");
  other.variant = 9;
  EXPECT_NE(filtered(other), inked);
}
