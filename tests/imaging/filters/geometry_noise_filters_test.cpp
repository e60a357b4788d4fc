// Zoom, reduce, tilt, seamless, the noise removers and adders, the glows,
// the pattern and noise generators and the sharpeners run end to end through
// MRL_IPLImageProcess: neutral settings, placement, the calls' arguments
// (checked against direct calls on the layer's pixels), the variant and the
// alpha.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/page/random.h"
#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/noise_effects.h"
#include "libraries/isl/sharpen_effects.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

namespace geometry_noise_filters_test {

using namespace ipltest;
using namespace ipltest::filter_call;

namespace {

class PageFilters : public IplPage {
 protected:
  Pixels after(const Settings& s, int32_t w, int32_t h, const Pixels& img) {
    ready(w, h, img);
    EXPECT_EQ(run(s), 1) << s.name;
    return layer();
  }

  // The colour of `got` is `rgb` and its alpha that of `img`.
  static void expect_colour_and_alpha(const Pixels& got, const Pixels& rgb, const Pixels& img, const std::string& what) {
    ASSERT_EQ(got.size() / 4 * 3, rgb.size());
    for (size_t i = 0; i < got.size() / 4; ++i) {
      ASSERT_EQ(std::memcmp(&got[i * 4], &rgb[i * 3], 3), 0) << what << " pixel " << i;
      ASSERT_EQ(got[i * 4 + 3], img[i * 4 + 3]) << what << " pixel " << i;
    }
  }
};

constexpr int32_t W = 21, H = 15;

}  // namespace

// Every value within `tol` of the other's.
::testing::AssertionResult near(const Pixels& got, const Pixels& want, int tol) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < got.size(); ++i)
    if (std::abs(got[i] - want[i]) > tol)
      return ::testing::AssertionFailure() << "byte " << i << ": " << int(got[i]) << " vs " << int(want[i]);
  return ::testing::AssertionSuccess();
}

// Settings that name no change leave an opaque layer exactly as it is; the
// blocks that end in a blend-mode merge keep it within the merge's one unit.
TEST_F(PageFilters, NeutralSettingsAreTheIdentity) {
  const Pixels img = seeded_rgba(W, H, 21, true);
  const Settings exact[] = {
      with("Reduce", {{1, 0}}),
      with("Tilt"),
      with("Seamless", {{1, 0}}),
      with("Dust and Scratches", {{3, 0}}),
      with("Mosaic", {{1, 39}}),  // size 1
      with("Sharpen", {{1, 0}}),
      with("Sharpen More", {{2, 0}}),
      with("Unsharp Mask", {{2, 0}}),
      with("Adaptive Unsharp Mask", {{2, 0}}),
  };
  for (const Settings& s : exact) {
    EXPECT_EQ(after(s, W, H, img), img) << s.name;
    TearDown();
  }
  const Settings merged[] = {
      with("Add Gaussian Noise", {{1, 0}, {2, 1000}}),
      with("Add Negative Exponential Noise", {{1, 0}, {2, 1000}}),
      with("Add Rayleigh Noise", {{1, 0}, {2, 1000}}),
      with("Add Uniform Noise", {{1, 0}, {2, 1000}}),
      with("Add Uniform Noise", {{1, 700}, {2, 0}}),  // opacity 0
      with("Radiant", {{2, 0}}),
      with("Radiant 2", {{1, 0}}),
  };
  for (const Settings& s : merged) {
    EXPECT_TRUE(near(after(s, W, H, img), img, 1)) << s.name;
    TearDown();
  }
}

// Zoom percent trunc(pct1 x 10 + 1): pct1 is single precision, so slider1 99
// gives 99 % and 100 gives 101 %. About the centre of an odd-sized page the
// middle pixel stays where the sample lands on it; enlarged, every pixel has
// a source (the layer stays opaque); shrunk, the borders become transparent.
TEST_F(PageFilters, ZoomScalesAboutTheCentre) {
  const Pixels img = seeded_rgba(W, H, 29, true);
  const size_t mid = size_t((H / 2) * W + W / 2) * 4;
  for (const int32_t slider : {100, 1000})
    for (const int32_t smooth : {0, 1}) {
      const Pixels got = after(with("Zoom", {{1, slider}}, {{1, smooth}}), W, H, img);
      EXPECT_EQ(std::memcmp(&got[mid], &img[mid], 4), 0) << slider << " " << smooth;
      for (size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], 255) << slider;
      if (slider == 1000) {
        EXPECT_NE(got, img);
      }
      TearDown();
    }
  for (const int32_t smooth : {0, 1}) {
    const Pixels small = after(with("Zoom", {{1, 40}}, {{1, smooth}}), W, H, img);  // 41 %
    EXPECT_EQ(small[3], 0);
    EXPECT_EQ(small[mid + 3], 255);
    if (!smooth) {
      EXPECT_EQ(std::memcmp(&small[mid], &img[mid], 4), 0);
    }
    TearDown();
  }
}

// (The premultiplied blocks are shown on an opaque layer: the pre- and
// post-filter adjustments of a partly transparent colour are not exact
// inverses.)
TEST_F(PageFilters, SharpenersAndDespecklersLeaveUniformLayers) {
  const Pixels opaque = solid_rgba(W, H, 130, 70, 200, 255), clear = solid_rgba(W, H, 130, 70, 200, 180);
  for (const char* name : {"Sharpen", "Sharpen More", "Unsharp Mask", "Adaptive Unsharp Mask", "Adaptive Sharpen",
                           "Enhance Detail", "Despeckle", "Dust and Scratches"}) {
    Settings s = with(name, {{1, 800}, {2, 900}, {3, 700}, {4, 1000}});
    if (std::string(name) == "Dust and Scratches") s.slider[1] = 1000;  // threshold 0
    const bool premultiplied = std::string(name) == "Adaptive Unsharp Mask";
    for (const Pixels* flat : {&opaque, &clear}) {
      if (premultiplied && flat == &clear) continue;
      EXPECT_EQ(after(s, W, H, *flat), *flat) << name;
      TearDown();
    }
  }
}

TEST_F(PageFilters, DespeckleRemovesASingleSpeckAndKeepsAlpha) {
  Pixels img = solid_rgba(W, H, 40, 90, 160, 255);
  for (size_t i = 3; i < img.size(); i += 4) img[i] = uint8_t(100 + i % 150);
  Pixels want = img;
  uint8_t* p = fixtures::px(img, W, 7, 6);
  p[0] = p[1] = p[2] = 250;
  EXPECT_EQ(after(with("Despeckle"), W, H, img), want);
}

// The Part's example: half the size of a 101 x 80 page, centred across and at
// the bottom, is a 50 x 40 image at (25, 40) on transparent black; and at
// full size the layer is redrawn in place.
TEST_F(PageFilters, ReducePlacesTheReducedImage) {
  const int32_t w = 101, h = 80;
  const Pixels img = seeded_rgba(w, h, 22, true);
  const Pixels got = after(with("Reduce", {{1, 500}}, {}, 1, 2), w, h, img);
  Pixels small(50 * 40 * 4);
  ASSERT_EQ(is5_ResizeImage(img.data(), w, h, w * 4, small.data(), 50, 40, 200, 4, IS_RESIZE_LANCZOS3, 0), 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* g = &got[size_t(y * w + x) * 4];
      if (x >= 25 && x < 75 && y >= 40) {
        ASSERT_EQ(std::memcmp(g, &small[size_t((y - 40) * 50 + x - 25) * 4], 4), 0) << x << "," << y;
      } else {
        ASSERT_EQ(g[3], 0) << x << "," << y;
      }
    }
  TearDown();
  // Left / top; and a page narrower than 5 pixels resamples bicubically.
  const Pixels narrow = seeded_rgba(4, 9, 23, true);
  const Pixels top_left = after(with("Reduce", {{1, 300}}), 4, 9, narrow);
  Pixels want(2 * 6 * 4);
  ASSERT_EQ(is5_ResizeImage(narrow.data(), 4, 9, 16, want.data(), 2, 6, 8, 4, IS_RESIZE_BICUBIC, 0), 1);
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(std::memcmp(&top_left[size_t(y * 4) * 4], &want[size_t(y * 2) * 4], 8), 0);
  EXPECT_EQ(top_left[size_t(8 * 4 + 3) * 4 + 3], 0);
}

// Sides never fall below one pixel nor grow beyond the page, and a reduced
// image that cannot be allocated leaves the layer as it was.
TEST_F(PageFilters, ReduceSizesAreBoundedAndAFailedAllocationChangesNothing) {
  const Pixels img = seeded_rgba(W, H, 24, true);
  const Pixels tiny = after(with("Reduce", {{1, 1000}}, {}, 2, 2), W, H, img);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) EXPECT_EQ(tiny[size_t(y * W + x) * 4 + 3], x == W - 1 && y == H - 1 ? 255 : 0);
  TearDown();
  EXPECT_EQ(after(with("Reduce", {{1, -5000}}), W, H, img), img);  // at most the page: a plain redraw
  TearDown();
  ready(W, H, img);
  mrl::set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes == uint64_t(W / 2) * (H / 2) * 4; }, nullptr);
  ASSERT_EQ(run(with("Reduce", {{1, 500}})), 1);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(layer(), img);
}

// "Tilt" at the ends of its sliders tilts as far as a tilt goes: each value
// is limited to the page's side and the pair to the strongest tilt of one
// edge alone, so 1000 and 1000 on a 40 x 20 page tilt by 20 and 10 pixels
// (sliders 510 and 505) instead of folding the picture and doing nothing.
TEST_F(PageFilters, TiltAtItsLimitsIsTheStrongestTilt) {
  const int32_t w = 40, h = 20;
  const Pixels img = seeded_rgba(w, h, 31, true);
  auto tilted = [&](int32_t s1, int32_t s2) {
    const Pixels out = after(with("Tilt", {{1, s1}, {2, s2}}), w, h, img);
    TearDown();
    return out;
  };
  for (const auto& [s1, s2] : {std::pair{1000, 1000}, {800, 800}, {1000, 0}, {0, 1000}, {0, 0}})
    EXPECT_NE(tilted(s1, s2), img) << s1 << ", " << s2;
  EXPECT_EQ(tilted(1000, 1000), tilted(510, 505));
  EXPECT_EQ(tilted(1000, 0), tilted(510, 495));
}

// "Dust and Scratches" passes radius max(trunc(pct1), 2), threshold
// trunc(255 - pct2 x 2.559) and amount pct3 %; "Halftone" and "Mosaic" cells
// of trunc(pct1 / 2), at least 1; the RGB24 blocks keep the alpha.
TEST_F(PageFilters, CallsGetTheBlocksArguments) {
  const Pixels img = seeded_rgba(W, H, 25);
  const Pixels rgb = rgb_of(img);
  struct Case {
    Settings s;
    int32_t radius, threshold;
    double amount;
  } dust[] = {
      {with("Dust and Scratches", {{1, 0}, {2, 1000}, {3, 1000}}), 2, 0, 1.0},
      {with("Dust and Scratches", {{1, 60}, {2, 500}, {3, 500}}), 6, 127, 0.5},
  };
  for (const Case& c : dust) {
    Pixels want(rgb.size());
    ASSERT_EQ(ISE3DustAndScratches(rgb.data(), W, H, want.data(), 3, W * 3, W * 3, c.radius, c.threshold,
                                   static_cast<float>(c.amount), 7),
              1);
    expect_colour_and_alpha(after(c.s, W, H, img), want, img, "Dust and Scratches");
    TearDown();
  }
  for (const auto& [slider, size] : {std::pair{39, 1}, {40, 2}, {1000, 50}}) {
    Pixels want = rgb;
    ASSERT_EQ(ISE3HalftoneImage(want.data(), W, H, 3, W * 3, size, 1), 1);
    expect_colour_and_alpha(after(with("Halftone", {{1, slider}}, {{1, 1}}), W, H, img), want, img,
                            "Halftone " + std::to_string(slider));
    TearDown();
  }
  // Mosaic squares of 2 on an opaque layer: each square its mean.
  const Pixels opaque = seeded_rgba(W, H, 26, true);
  Pixels tiles = opaque;
  ASSERT_EQ(ISE3MosaicImage(tiles.data(), W, H, 4, W * 4, 2), 1);
  EXPECT_EQ(after(with("Mosaic", {{1, 40}}), W, H, opaque), tiles);
  TearDown();
  // Unsharp mask: 1 pass at slider4 0, 10 at 1000, each on the previous result.
  for (const auto& [slider, passes] : {std::pair{0, 1}, {1000, 10}}) {
    Pixels a = rgb, b(rgb.size());
    for (int i = 0; i < passes; ++i) {
      ASSERT_EQ(IS3UnsharpMaskImage(a.data(), W, H, 3, W * 3, b.data(), W * 3, 25, 0.8f, 0.6f, 7), 1);
      a = b;
    }
    // threshold trunc(10 x 2.559) = 25, amount 0.8, sigma 10 x 0.04 + 0.2.
    expect_colour_and_alpha(after(with("Unsharp Mask", {{1, 100}, {2, 800}, {3, 100}, {4, slider}}), W, H, img), b,
                            img, "Unsharp Mask");
    TearDown();
  }
}

// The noise adders, "Color Noise", "Hugo Noise" and "Perlin Noise" draw from
// a generator seeded with the variant; the generators and the
// RGB24 noise keep the alpha, the grey generators make R = G = B.
TEST_F(PageFilters, RandomFiltersFollowTheVariant) {
  const Pixels img = seeded_rgba(W, H, 27);
  const Settings cases[] = {
      with("Add Gaussian Noise", {{1, 300}, {2, 1000}}),
      with("Add Negative Exponential Noise", {{1, 300}, {2, 1000}}, {{1, 1}}),
      with("Add Rayleigh Noise", {{1, 300}, {2, 800}}, {}, 11),
      with("Add Uniform Noise", {{1, 300}, {2, 1000}}),
      with("Color Noise", {{1, 3}}, {}, 2),
      with("Color Noise", {{1, 6}}, {}, 0),
      with("Hugo Noise", {{1, 500}, {2, 300}, {3, 800}}),
      with("Perlin Noise", {{1, 900}}),
  };
  for (const Settings& s : cases) {
    const Pixels a = after(s, W, H, img);
    TearDown();
    const Pixels b = after(s, W, H, img);
    TearDown();
    Settings other = s;
    other.variant = 77;
    const Pixels c = after(other, W, H, img);
    TearDown();
    EXPECT_EQ(a, b) << s.name;
    EXPECT_NE(a, c) << s.name;
    EXPECT_NE(a, img) << s.name;
    const std::string name = s.name;
    if (name.find("Add") == 0) continue;
    for (size_t i = 0; i < a.size(); i += 4) {
      ASSERT_EQ(a[i + 3], img[i + 3]) << name;
      if (name != "Color Noise") {
        ASSERT_TRUE(a[i] == a[i + 1] && a[i] == a[i + 2]) << name;
      }
    }
  }
  // "Color Noise" is the call on the layer's colour with the dialog's colour.
  mrl::engine_srand(5);
  Pixels want = rgb_of(img);
  ASSERT_EQ(ISE3GenerateColoredNoise(want.data(), W, H, W * 3, 40 | 80 << 8 | 120 << 16, 3, 2), 1);
  expect_colour_and_alpha(after(with("Color Noise", {{1, 30}}, {}, 2), W, H, img), want, img, "Color Noise");
}

// "Radiant" merges at opacity trunc(pct2 x 2.5): at most 250, so a full
// overlay still lets a little of the layer through.
TEST_F(PageFilters, RadiantMergesAtMostAt250) {
  const Pixels img = seeded_rgba(W, H, 28, true);
  const Pixels full = after(with("Radiant", {{1, 300}, {2, 1000}}), W, H, img);
  TearDown();
  const Pixels less = after(with("Radiant", {{1, 300}, {2, 900}}), W, H, img);
  EXPECT_NE(full, img);
  EXPECT_NE(full, less);
}

}  // namespace geometry_noise_filters_test
