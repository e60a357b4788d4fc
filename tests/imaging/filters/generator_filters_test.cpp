// The generator filters run end to end through MRL_IPLImageProcess: the mix
// list's codes, the page counts, the values each block hands its generator
// (checked against a direct run of the effect on the layer's pixels), and
// drawing on an empty layer per variant.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "morlith/imaging/filters/generator_blocks.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/outside/library_calls.h"
#include "libraries/vxl/vxl.h"
#include "support/filter_call.h"
#include "support/threads.h"
#include "support/page_fixture.h"

namespace generator_filters_test {

using namespace ipltest;
using ipltest::filter_call::run;
using ipltest::filter_call::Settings;

namespace {

// The generators draw in the filter colour unless style1 is 0 (white).
Settings with(const char* name, std::initializer_list<std::pair<int, int32_t>> sliders = {},
              std::initializer_list<std::pair<int, int32_t>> flags = {}, int32_t style1 = 1, int32_t style2 = 0) {
  // Puts the flags before style1 and defaults style1 to 1, so the generators draw in the filter
  // colour unless a case passes 0.
  return filter_call::with(name, sliders, flags, style1, style2);
}

class GeneratorFilters : public IplPage {};

}  // namespace

// Dialog index to library code: 0 maps to 12, 1 through 12 shift down by one (6 gives 5, 12 gives
// 11), and 13 and above, like -1, pass through unchanged.
TEST(GeneratorMixMode, DialogListToLibraryCodes) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 12}, {1, 0},   {2, 1},   {6, 5},   {12, 11}, {13, 13},
                                               {14, 14}, {17, 17}, {18, 18}, {40, 40}, {-1, -1}};
  for (const auto& [index, code] : cases) EXPECT_EQ(mrl::GeneratorMixModeFromIndex(index), code) << index;
}

TEST_F(GeneratorFilters, PageCounts) {
  struct Case {
    int32_t w, h;
    int64_t kilo, ten_kilo;
  };
  // Thousands and ten-thousands of pixels, at least 1: 90 x 100 is 9000 pixels, giving 9 and 1; 30
  // x 30 and 1 x 1 give 1 and 1.
  const Case cases[] = {{200, 100, 20, 2}, {400, 50, 20, 2}, {90, 100, 9, 1}, {30, 30, 1, 1}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    ready(c.w, c.h, solid_rgba(c.w, c.h, 0, 0, 0, 0));
    const mrl::PageCounts n = mrl::page_counts();
    EXPECT_EQ(n.kilo_pixels, c.kilo) << c.w << "x" << c.h;
    EXPECT_EQ(n.ten_kilo_pixels, c.ten_kilo) << c.w << "x" << c.h;
    // Freeing the buffers and deleting the image lets the next case's ready build a page of its
    // own size.
    free_all_buffers();
    MRL_DeleteImage();
  }
}

// Each name's values, worked by hand, give exactly the picture the block
// leaves: on a 40 x 25 page (1 kilopixel, 1 ten-kilopixel) and on a 400 x 50
// page (20 kilopixels, 2 ten-kilopixels).
TEST_F(GeneratorFilters, EachBlockHandsItsGeneratorItsValues) {
  // One block: page size, dialog settings, and the effect number and index-value pairs a direct
  // library run needs to reproduce it.
  struct Case {
    int32_t w, h;
    Settings s;
    int32_t effect;
    std::vector<mrl::VxlValue> values;
  };
  // Colour (40, 80, 120) unless style1 is 0 (white); variant 5.
  const Case cases[] = {
      {400, 50, with("Lines", {{1, 1000}, {2, 100}, {3, 0}, {4, 250}, {5, 100}, {6, 500}}, {{1, 257}, {2, 2}}), 1,
       {{14, 12}, {3, 5}, {4, 200}, {5, 100}, {18, 0}, {6, 90}, {7, 2}, {17, 50}, {15, 1}, {16, 2},
        {8, 40}, {9, 80}, {10, 120}}},
      {400, 50, with("Points", {{1, 1000}, {2, 100}, {3, 800}}, {}, 0, 5), 43,
       {{12, 4}, {3, 5}, {4, 2000}, {5, 2}, {14, 80}, {13, 0}, {6, 255}, {7, 255}, {8, 255}}},
      {40, 25, with("Lines", {{1, 300}, {2, 100}, {4, 1000}}), 1,
       {{14, 12}, {3, 5}, {4, 30}, {5, 100}, {18, 50}, {6, 360}, {7, 12}, {17, 50}, {15, 0}, {16, 0},
        {8, 40}, {9, 80}, {10, 120}}},
      {40, 25, with("Points", {{1, 1000}, {2, 100}}), 43,
       {{12, 12}, {3, 5}, {4, 100}, {5, 2}, {14, 50}, {13, 0}, {6, 40}, {7, 80}, {8, 120}}},
      {40, 25, with("Circles", {{1, 50}, {2, 20}, {3, 30}, {4, 80}, {5, 900}}, {{2, 1}}), 2,
       {{14, 12}, {3, 5}, {4, 5}, {5, 20}, {18, 3}, {7, 2}, {17, 90}, {15, 0}, {16, 1}, {8, 40}, {9, 80},
        {10, 120}}},
      {40, 25, with("Rectangles", {{1, 40}, {2, 30}, {3, 15}, {4, 0}, {5, 40}, {6, 1000}}, {{1, 1}}, 1, 13), 3,
       {{14, 13}, {3, 5}, {4, 4}, {5, 30}, {6, 15}, {18, 0}, {7, 1}, {17, 100}, {15, 1}, {16, 0}, {8, 40},
        {9, 80}, {10, 120}}},
      {40, 25, with("Splines", {{1, 30}, {2, 1000}, {3, 50}, {4, 0}, {5, 100}, {6, 500}}), 4,
       {{15, 12}, {3, 5}, {4, 3}, {5, 64}, {7, 50}, {18, 0}, {8, 2}, {17, 50}, {16, 0}, {9, 40}, {10, 80},
        {11, 120}}},
      {40, 25, with("Worms", {{1, 30}, {2, 60}, {3, 333}, {4, 100}, {5, 700}}), 37,
       {{14, 12}, {3, 5}, {4, 3}, {5, 60}, {6, 333}, {7, 2}, {16, 70}, {15, 0}, {8, 40}, {9, 80}, {10, 120}}},
      {40, 25, with("Fibers", {{1, 500}, {2, 30}, {3, 100}, {4, 25}, {5, 40}, {6, 300}}), 59,
       {{16, 12}, {3, 5}, {4, 54}, {5, 30}, {6, 2}, {12, 2}, {7, 1}, {11, 30}, {8, 40}, {9, 80}, {10, 120}}},
      {40, 25, with("Trees", {{1, 20}, {2, 400}, {3, 40}, {4, 1000}, {5, 120}, {6, 900}}), 58,
       {{15, 12}, {3, 5}, {4, 2}, {19, 40}, {5, 40}, {6, 10}, {8, 3}, {17, 90}, {16, 0}, {9, 40}, {10, 80},
        {11, 120}}},
      // Proportional cells: 50 x 0.01 x 400 + 1 and 50 x 0.01 x 50 + 1, and on
      // the small page 50 x 0.01 x 40 + 1 and trunc(50 x 0.01 x 25 + 1).
      {400, 50, with("Generate Noise", {{1, 500}, {2, 500}, {3, 300}}, {{2, 1}}), 21,
       {{13, 12}, {3, 5}, {4, 201}, {5, 26}, {6, 30}, {14, 0}, {7, 40}, {8, 80}, {9, 120}}},
      {40, 25, with("Generate Noise", {{1, 500}, {2, 500}, {3, 300}}, {{2, 3}}), 21,
       {{13, 12}, {3, 5}, {4, 21}, {5, 13}, {6, 30}, {14, 0}, {7, 40}, {8, 80}, {9, 120}}},
      {40, 25, with("Generate Noise", {{1, 99}, {2, 40}, {3, 300}}, {{1, 1}}), 21,
       {{13, 12}, {3, 5}, {4, 10}, {5, 5}, {6, 30}, {14, 1}, {7, 40}, {8, 80}, {9, 120}}},
      {40, 25, with("Blobs", {{1, 40}, {2, 10}}), 20,
       {{13, 12}, {3, 5}, {4, 4}, {5, 10}, {14, 0}, {7, 40}, {8, 80}, {9, 120}}},
      {40, 25, with("Plasma", {{1, 300}}, {{1, 1}}), 5, {{11, 12}, {3, 5}, {4, 150}, {12, 1}, {5, 40}, {6, 80}, {7, 120}}},
      // No variant: index 3 is the first period, trunc(30 x 0.33333334f) = 10.
      {40, 25, with("Sine Plasma", {{1, 300}, {2, 100}, {3, 100}, {4, 7}}), 24,
       {{13, 12}, {3, 10}, {4, 3}, {5, 25}, {6, 1}, {7, 40}, {8, 80}, {9, 120}}},
      {40, 25, with("Fractal Plasma", {}, {{1, 1}}, 1, 8), 55, {{10, 7}, {3, 5}, {11, 1}, {4, 40}, {5, 80}, {6, 120}}},
      {40, 25, with("Generate Perlin Noise", {{1, 99}, {2, 0}}), 11,
       {{12, 12}, {3, 5}, {4, 10}, {5, 1}, {13, 0}, {6, 40}, {7, 80}, {8, 120}}},
      // Amounts below 1 become 1; style1 is the kind; no colour.
      {40, 25, with("Pattern", {{1, 0}, {2, 35}, {3, 200}, {4, 100}, {5, 1000}}, {{1, 1}}, 2, 6), 42,
       {{10, 5}, {3, 1}, {4, 3}, {12, 20}, {5, 2}, {11, 100}, {6, 2}, {13, 1}}},
  };
  // Each case builds its expectation by running the effect directly on a copy of the seeded layer,
  // then runs the block through the filter call on the same layer and compares.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.name);
    // Seed 3 gives every case the same starting pixels for the generator to draw over.
    const Pixels img = seeded_rgba(c.w, c.h, 3);
    ready(c.w, c.h, img);
    Pixels want = layer();
    // Red and blue are swapped before the library run and swapped back after it, so want ends in
    // the layer's channel order; w_ and h_ are the page size ready just set.
    mrl::swap_red_blue(want.data(), w_, h_);
    ASSERT_EQ(VXL_Initialize(), 1);
    // Only one effect is added, so effect 0 in the loop below is that effect and takes every
    // index-value pair of the case.
    ASSERT_EQ(VXL_AddEffect(c.effect, 1), 1);
    for (const mrl::VxlValue& v : c.values) VXL_SetEffectValue(0, v.index, v.value);
    ASSERT_EQ(VXL_ExecuteScriptOnImage(want.data(), w_, h_), 1);
    VXL_Finish();
    mrl::swap_red_blue(want.data(), w_, h_);
    EXPECT_EQ(run(c.s), 1);
    const Pixels got = layer();
    // The block must change the seeded picture, so a match with want cannot come from both leaving
    // it alone.
    EXPECT_NE(got, img);
    EXPECT_TRUE(same_picture(got, want));
    // Each case tears its page down because the next may use the other page size.
    free_all_buffers();
    MRL_DeleteImage();
  }
}

// Variant 7 twice must draw the same picture, and one other than the empty layer; variant 8 must
// differ except for the two names that take no variant.
TEST_F(GeneratorFilters, DrawOnAnEmptyLayerTheSameForTheSameVariant) {
  const Settings names[] = {
      with("Lines", {{1, 300}, {2, 30}}),     with("Points", {{1, 300}, {2, 40}}),
      with("Circles", {{1, 300}, {2, 10}}),   with("Rectangles", {{1, 300}, {2, 10}, {3, 10}}),
      with("Splines", {{1, 300}, {3, 10}}),   with("Worms", {{1, 300}, {2, 5}}),
      with("Fibers"),                         with("Trees", {{1, 1000}, {3, 10}}),
      with("Generate Noise", {{1, 50}, {2, 50}}), with("Blobs", {{1, 1000}, {2, 5}}),
      with("Plasma"),                         with("Sine Plasma"),
      with("Fractal Plasma"),                 with("Generate Perlin Noise"),
      with("Pattern", {{1, 50}, {2, 50}}),
  };
  // 30 x 30 of fully transparent black; any drawing leaves something else.
  const Pixels empty = solid_rgba(30, 30, 0, 0, 0, 0);
  // Settings is taken by value so each call can set its own variant; every call builds a fresh
  // empty page and deletes it again, so no run sees another's output.
  auto drawn = [&](Settings s, int32_t variant) {
    s.variant = variant;
    ready(30, 30, empty);
    EXPECT_EQ(run(s), 1);
    const Pixels out = layer();
    free_all_buffers();
    MRL_DeleteImage();
    return out;
  };
  for (const Settings& s : names) {
    SCOPED_TRACE(s.name);
    const Pixels a = drawn(s, 7);
    EXPECT_NE(a, empty);
    EXPECT_EQ(drawn(s, 7), a);
    // "Sine Plasma" and "Pattern" take no variant.
    const bool seeded = std::string(s.name) != "Sine Plasma" && std::string(s.name) != "Pattern";
    if (seeded) {
      EXPECT_NE(drawn(s, 8), a);
    } else {
      EXPECT_EQ(drawn(s, 8), a);
    }
  }
}

// The shape generators at the dialog's mid and full settings on a 300 x 200
// page hold the pictures they drew on one thread, on one thread and on many.
TEST_F(GeneratorFilters, ShapePicturesDoNotDependOnThreads) {
  // Each case pins a slider value to the fingerprint of the layer the block draws.
  struct Case {
    const char* name;
    int32_t slider;
    uint64_t fingerprint;
  };
  const Case cases[] = {
      {"Points", 500, 0xcc62af427e907812ull},
      {"Points", 1000, 0x81f105a3f1b05760ull},
      {"Circles", 500, 0xa0abd5aa0a9e436aull},
      {"Circles", 1000, 0x27ab3169fafe4017ull},
      {"Rectangles", 500, 0x99e24dab788f60ccull},
      {"Rectangles", 1000, 0xcf8f896436860313ull},
      {"Trees", 500, 0xbc10ddf0b3b424efull},
      {"Trees", 1000, 0x9d714ebc521c0ff7ull},
  };
  constexpr int32_t W = 300, H = 200;
  const Pixels img = seeded_rgba(W, H, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.slider);
    // The same value goes into all six sliders, mid (500) or full (1000).
    Settings s = with(c.name, {{1, c.slider}, {2, c.slider}, {3, c.slider}, {4, c.slider}, {5, c.slider}, {6, c.slider}});
    // One thread first, then 8; both passes compare against the same stored fingerprint, so the
    // picture cannot depend on how the work is split.
    for (const int32_t threads : {1, 8}) {
      ipltest::use_threads(threads);
      ready(W, H, img);
      EXPECT_EQ(run(s), 1);
      // 64-bit FNV-1a over every byte of the layer.
      uint64_t h = 1469598103934665603ull;
      for (uint8_t v : layer()) h = (h ^ v) * 1099511628211ull;
      // Thread count set back to 0 once the layer is hashed, so later cases and tests start
      // without the 8-thread setting.
      ipltest::use_threads(0);
      EXPECT_EQ(h, c.fingerprint) << threads << " threads";
      free_all_buffers();
      MRL_DeleteImage();
    }
  }
}

}  // namespace generator_filters_test
