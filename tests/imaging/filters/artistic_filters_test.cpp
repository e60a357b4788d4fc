// Artistic filters run end to end through MRL_IPLImageProcess: the library
// calls they make (checked against direct calls on the layer's pixels), their
// random choices following the variant, and the alpha they keep.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "morlith/core/page/random.h"
#include "standins/imaging/artistic_effects.h"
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

// "Stipple" draws its dots from the engine's generator seeded with the
// variant: the same variant repeats them, another moves them.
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
      {with("Watercolor and Ink", {{1, 300}, {2, 600}, {3, 400}}, {{1, 1}}), true},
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
