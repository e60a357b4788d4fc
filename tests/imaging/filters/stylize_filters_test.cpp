// The stylize and edge blocks end to end through the dispatcher: the
// neighbourhood statistics against their calls on the layer's pixels, specks,
// uniform layers, a drop shadow placed and blurred, a step edge, the glows,
// feathering, the flags each block reads, and failed calls that must leave the
// layer alone.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/dispatcher.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/stylize_effects.h"
#include "libraries/isl/transform_list.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"
#include "support/refused_allocations.h"

namespace stylize_filters_test {

using namespace ipltest;

namespace {

using filter_call::Settings;
using filter_call::with;

// Runs the settings through the dispatcher; returns what the blocks noted as failed.
std::string failures_of(const Settings& s) {
  mrl::FilterRun r;
  r.s.name = s.name;
  r.s.variant = 5;
  for (int i = 0; i < 6; ++i) {
    r.s.slider[i] = s.slider[i];
    r.s.flag[i] = s.flag[i];
  }
  r.s.style1 = s.style1;
  EXPECT_EQ(mrl::image_process(r), 1) << s.name;
  return r.failures;
}

using StatisticCall = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                  uint32_t);
struct StatisticRow {
  const char* name;
  StatisticCall call;
  bool refilled;  // refilled and premultiplied, else IPLSrcBuffer32 as the application left it
};
const StatisticRow kStatistics[] = {
    {"Arithmetic Mean", ISE3ArithmeticMeanFilter, true}, {"Geometric Mean", ISE3GeometricMeanFilter, false},
    {"Harmonic Mean", ISE3HarmonicMeanFilter, false},    {"Maximum2", ISE3MaximumFilter, false},
    {"Minimum2", ISE3MinimumFilter, false},              {"Midpoint", ISE3MidpointFilter, true},
    {"Median", ISE3MedianCutImage, false},
};

// A w x h image, transparent but for an opaque w x h square of colour at (x0, y0).
Pixels square_on_clear(int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t side, uint8_t r, uint8_t g, uint8_t b) {
  Pixels img(size_t(w) * h * 4, 0);
  for (int32_t y = y0; y < y0 + side; ++y)
    for (int32_t x = x0; x < x0 + side; ++x) {
      uint8_t* p = fixtures::px(img, w, x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  return img;
}

class StylizeFilters : public IplPage {
 protected:
  Pixels after(const Settings& s, int32_t w, int32_t h, const Pixels& img) {
    ready(w, h, img);
    failures_of(s);
    return layer();
  }

  // The layer holds `want` as a load writes it: alpha exact, colour exact
  // wherever the alpha is not 0.
  void expect_loaded(const Pixels& want, const std::string& what) {
    const Pixels got = layer();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i += 4) {
      ASSERT_EQ(got[i + 3], want[i + 3]) << what << " alpha of pixel " << i / 4;
      if (want[i + 3] == 0) continue;
      for (size_t c = 0; c < 3; ++c) ASSERT_EQ(got[i + c], want[i + c]) << what << " pixel " << i / 4 << "." << c;
    }
  }
};

}  // namespace

// ---- neighbourhood statistics ----

// Each block runs its call over windows of trunc(pct1 x 0.2) on every channel:
// the premultiplied refill for the arithmetic mean and the midpoint, the
// source buffer as it was left for the others (the layer changes in between
// to tell them apart).
TEST_F(StylizeFilters, StatisticsRunTheirCallsOnTheirSources) {
  const int32_t w = 13, h = 9;
  const Pixels left = seeded_rgba(w, h, 11), layer_now = seeded_rgba(w, h, 12);
  for (const StatisticRow& row : kStatistics)
    for (const int32_t slider : {150, 500, 1000}) {
      ready(w, h, left);
      put_layer(layer_now);
      Pixels src = row.refilled ? layer_now : left;
      if (row.refilled) mrl::adjust_rgba32_pre_filter(src.data(), w, h);
      Pixels want(src.size());
      ASSERT_EQ(row.call(src.data(), w, h, want.data(), 4, w * 4, w * 4, mrl::trunc_i32(mrl::slider_percent(slider) * 0.2f), 15), 1);
      if (row.refilled) mrl::adjust_rgba32_post_filter(want.data(), w, h);
      EXPECT_EQ(failures_of(with(row.name, {{1, slider}})), "");
      expect_loaded(want, std::string(row.name) + " " + std::to_string(slider));
    }
}

TEST_F(StylizeFilters, MedianRemovesASpeckThatMaximumGrows) {
  const int32_t n = 9;
  Pixels img = solid_rgba(n, n, 100, 100, 100, 255);
  uint8_t* speck = fixtures::px(img, n, 4, 4);
  speck[0] = speck[1] = speck[2] = 250;
  const Pixels flat = solid_rgba(n, n, 100, 100, 100, 255);
  // slider 150: windows of 3.
  EXPECT_EQ(after(with("Median", {{1, 150}}), n, n, img), flat);
  EXPECT_EQ(after(with("Minimum2", {{1, 150}}), n, n, img), flat);
  const Pixels grown = after(with("Maximum2", {{1, 150}}), n, n, img);
  Pixels want = flat;
  for (int32_t y = 3; y <= 5; ++y)
    for (int32_t x = 3; x <= 5; ++x) std::memset(fixtures::px(want, n, x, y), 250, 3);
  EXPECT_EQ(grown, want);
}

// Uniform layers stay as they are at any size; sliders below 50 give size 0
// (and 50 size 1), which changes no layer.
TEST_F(StylizeFilters, UniformLayersAndSmallSizesStay) {
  const int32_t w = 10, h = 7;
  const Pixels flat = solid_rgba(w, h, 90, 140, 200, 255), noisy = seeded_rgba(w, h, 3, true);
  for (const StatisticRow& row : kStatistics) {
    for (const int32_t slider : {0, 150, 500, 1000, 100000})
      EXPECT_EQ(after(with(row.name, {{1, slider}}), w, h, flat), flat) << row.name << " " << slider;
    for (const int32_t slider : {0, 49, 50})
      EXPECT_EQ(after(with(row.name, {{1, slider}}), w, h, noisy), noisy) << row.name << " " << slider;
    EXPECT_NE(after(with(row.name, {{1, 100}}), w, h, noisy), noisy) << row.name;
  }
}

// "Frosted Glass" and "HDRI" read the source buffer as it was left;
// "Deinterlace" refills it. Each is its call (or calls) on those pixels.
TEST_F(StylizeFilters, LibraryBlocksRunTheirCallsOnTheirSources) {
  const int32_t w = 16, h = 11;
  const Pixels left = seeded_rgba(w, h, 31), layer_now = seeded_rgba(w, h, 32);
  struct Case {
    Settings s;
    bool refilled;
    std::function<void(const Pixels& src, Pixels& want)> call;
  } cases[] = {
      {with("Frosted Glass", {{1, 300}}), false,
       [](const Pixels& src, Pixels& want) {
         is5_ClearAllTransforms();
         ASSERT_EQ(is5_AddRandomTransform(w, h, 15.0), 1);
         ASSERT_EQ(is5_TransformProcess(src.data(), w, h, 4, w * 4, want.data(), w * 4, 0, 0, 0), 1);
       }},
      {with("HDRI", {{1, 400}, {2, 200}, {3, 400}, {4, 800}}), false,
       [](const Pixels& src, Pixels& want) {
         double m[4], d[4];
         ASSERT_EQ(ISE40_FindImageMean(src.data(), w, h, 4, w * 4, m, 15), 1);
         ASSERT_EQ(ISE40_FindImageStandardDeviation(src.data(), w, h, 4, w * 4, d, 15), 1);
         ASSERT_EQ(ISE40_LocalHistogramEnhancement(src.data(), w, h, 4, w * 4, want.data(), w * 4, 3, m, d,
                                                   static_cast<float>(40.0 * 0.01), static_cast<float>(20.0 * 0.001),
                                                   static_cast<float>(40.0 * 0.01), 80.0f * 0.05f, 15),
                   1);
       }},
      {with("Deinterlace", {}, {{1, 1}}), true,
       [](const Pixels& src, Pixels& want) {
         want = src;
         ASSERT_EQ(IS3Deinterlace(want.data(), w, h, 4, w * 4, 1), 1);
       }},
      {with("Deinterlace"), true,
       [](const Pixels& src, Pixels& want) {
         want = src;
         ASSERT_EQ(IS3Deinterlace(want.data(), w, h, 4, w * 4, 5), 1);
       }},
  };
  for (const Case& c : cases) {
    ready(w, h, left);
    put_layer(layer_now);
    Pixels want(left.size());
    c.call(c.refilled ? layer_now : left, want);
    EXPECT_EQ(failures_of(c.s), "");
    expect_loaded(want, c.s.name);
  }
  EXPECT_EQ(after(with("Frosted Glass", {{1, 0}}), w, h, left), left);
}

// ---- shadows ----

// A 9 x 9 square with the shadow 8 right and 4 down (sliders 600, 550 on a
// 40 x 40 page), softness 100 (sigma 10 x 0.4 + 0.6), full opacity: the
// square stays on top and the shadow is its black silhouette, moved and
// blurred.
TEST_F(StylizeFilters, DropShadowIsTheMovedBlurredSilhouetteUnderTheLayer) {
  const int32_t n = 40, x0 = 12, side = 9, dx = 8, dy = 4;
  const Pixels img = square_on_clear(n, n, x0, x0, side, 200, 30, 30);
  Pixels shadow = square_on_clear(n, n, x0 + dx, x0 + dy, side, 0, 0, 0), blurred(shadow.size());
  const double sigma = static_cast<double>(10.0f * 0.4f) + 0.6;
  ASSERT_EQ(is5_GaussianBlurImage(shadow.data(), n, n, 4, n * 4, blurred.data(), n * 4, sigma, 271), 1);
  ready(n, n, img);
  EXPECT_EQ(failures_of(with("Drop Shadow", {{1, 600}, {2, 550}, {3, 100}, {4, 1000}})), "");
  const Pixels got = layer();
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const uint8_t* p = &got[size_t(y * n + x) * 4];
      const bool in_square = x >= x0 && x < x0 + side && y >= x0 && y < x0 + side;
      if (in_square) {
        ASSERT_EQ(std::memcmp(p, &img[size_t(y * n + x) * 4], 4), 0) << x << "," << y;
        continue;
      }
      ASSERT_NEAR(p[3], blurred[size_t(y * n + x) * 4 + 3], 1) << x << "," << y;
      if (p[3]) {
        ASSERT_EQ(p[0] + p[1] + p[2], 0) << x << "," << y;
      }
    }
}

// Sliders 500, 500 put the shadow straight under: only a fringe shows, the
// same on every side.
TEST_F(StylizeFilters, DropShadowAtTheMiddleIsStraightUnder) {
  const int32_t n = 21;
  const Pixels got = after(with("Drop Shadow", {{1, 500}, {2, 500}, {3, 50}, {4, 1000}}), n, n,
                           square_on_clear(n, n, 6, 6, 9, 0, 0, 200));
  auto alpha = [&](int32_t x, int32_t y) { return got[size_t(y * n + x) * 4 + 3]; };
  EXPECT_GT(alpha(5, 10), 0);
  EXPECT_EQ(alpha(5, 10), alpha(15, 10));
  EXPECT_EQ(alpha(10, 5), alpha(10, 15));
  EXPECT_EQ(alpha(5, 10), alpha(10, 5));
  EXPECT_EQ(alpha(0, 0), 0);
}

// ---- edges ----

TEST_F(StylizeFilters, Edge2DrawsAStepAsOneWhiteLine) {
  const int32_t w = 12, h = 8;
  Pixels img = solid_rgba(w, h, 0, 0, 0, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 6; x < w; ++x) std::memset(fixtures::px(img, w, x, y), 255, 3);
  const Pixels got = after(with("Edge2", {{1, 0}, {2, 0}, {3, 0}}), w, h, img);
  for (int32_t y = 0; y < h; ++y) {
    int32_t lit = 0;
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &got[size_t(y * w + x) * 4];
      ASSERT_EQ(p[3], 255);
      ASSERT_TRUE(p[0] == p[1] && p[1] == p[2] && (p[0] == 0 || p[0] == 255));
      if (p[0]) {
        ++lit;
        EXPECT_TRUE(x == 5 || x == 6) << x;
      }
    }
    EXPECT_EQ(lit, 1) << "row " << y;
  }
}

// A flat layer has nothing to sketch: "Edge3" dodges it to white (to the
// unit of the 16-bit dodge).
TEST_F(StylizeFilters, Edge3TurnsAFlatLayerWhite) {
  const Pixels got = after(with("Edge3"), 6, 5, solid_rgba(6, 5, 100, 40, 220, 255));
  for (size_t i = 0; i < got.size(); ++i) ASSERT_GE(got[i], 254) << i;
}

// The inverse blurred and laid over at opacity 128 whatever the sliders: a
// flat layer v goes to v + (255 - 2 v) x 128 / 255, near mid-grey, never to
// its inverse.
TEST_F(StylizeFilters, HighPassMergesAtHalfOpacity) {
  const uint8_t v[3] = {100, 40, 220};
  for (const int32_t radius : {0, 300, 1000}) {
    const Pixels got = after(with("High Pass", {{1, radius}}), 6, 5, solid_rgba(6, 5, v[0], v[1], v[2], 255));
    for (size_t i = 0; i < got.size(); i += 4) {
      for (size_t c = 0; c < 3; ++c) ASSERT_NEAR(got[i + c], v[c] + (255.0 - 2.0 * v[c]) * 128.0 / 255.0, 1.5) << radius;
      ASSERT_EQ(got[i + 3], 255);
    }
  }
}

// ---- glows and the alpha ----

// The glow colour from sliders 1..3 (1000, 0, 0: pure red), size pct4 and
// opacity pct5 percent, as a direct call on the layer.
TEST_F(StylizeFilters, GlowsTakeTheirColourSizeAndOpacity) {
  const int32_t n = 24;
  const Pixels img = square_on_clear(n, n, 6, 6, 12, 0, 0, 255);
  using GlowCall = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, int32_t, double, uint32_t, int32_t, int32_t);
  const std::pair<const char*, GlowCall> glows[] = {{"Glow Inner", ISE40_InnerGlowRGBA},
                                                    {"Glow Outer", ISE40_OuterGlowRGBA}};
  for (const auto& [name, call] : glows) {
    Pixels want = img;
    ASSERT_EQ(call(want.data(), n, n, n * 4, 5, static_cast<float>(80.0 * 0.01), 0x0000FF, 0, 0), 1);
    ready(n, n, img);
    EXPECT_EQ(failures_of(with(name, {{1, 1000}, {2, 0}, {3, 0}, {4, 50}, {5, 800}})), "");
    expect_loaded(want, name);
  }
  // Inner: the square's edge turns red, its middle stays (nearly) blue.
  const Pixels inner = after(with("Glow Inner", {{1, 1000}, {2, 0}, {3, 0}, {4, 50}, {5, 1000}}), n, n, img);
  EXPECT_GT(inner[size_t(12 * n + 6) * 4 + 0], 200);
  EXPECT_EQ(inner[size_t(12 * n + 6) * 4 + 1], 0);
  EXPECT_GE(inner[size_t(12 * n + 12) * 4 + 2], 250);
}

TEST_F(StylizeFilters, FeatherSoftensTheAlphaAloneAndNeedsASize) {
  const int32_t n = 24;
  const Pixels img = square_on_clear(n, n, 4, 4, 16, 30, 160, 90);
  EXPECT_EQ(after(with("Feather", {{1, 0}}), n, n, img), img);
  // slider 60: a minimum over windows of 6, then a Gaussian of sigma 1.2 on the alpha.
  Pixels shrunk(img.size()), want(img.size());
  ASSERT_EQ(ISE3MinimumFilter(img.data(), n, n, shrunk.data(), 4, n * 4, n * 4, 6, 8), 1);
  ASSERT_EQ(is5_GaussianBlurImage(shrunk.data(), n, n, 4, n * 4, want.data(), n * 4, static_cast<double>(6.0f * 0.2f),
                                  264),
            1);
  const Pixels got = after(with("Feather", {{1, 60}}), n, n, img);
  for (size_t i = 0; i < got.size(); i += 4) {
    ASSERT_EQ(got[i + 3], want[i + 3]) << i / 4;
    if (got[i + 3]) {
      ASSERT_EQ(std::memcmp(&got[i], &img[i], 3), 0) << i / 4;
    }
  }
  EXPECT_LT(got[size_t(4 * n + 4) * 4 + 3], 255);  // the corner went soft
}

// ---- the flags ----

// flag1 of "Glow", "Glow Inner", "Glow Outer" and "Deinterlace" counts when
// its low byte is not 0; "Outliner 2" hands it whole to the photo pop, which
// counts a low byte of 1 only.
TEST_F(StylizeFilters, FlagsCountAsEachBlockReadsThem) {
  struct Case {
    const char* name;
    int32_t like_set, like_clear;
  } cases[] = {
      {"Glow", 2, 256}, {"Glow Inner", 2, 256}, {"Glow Outer", 2, 256}, {"Deinterlace", 2, 256}, {"Outliner 2", 257, 2},
  };
  const int32_t n = 16;
  const Pixels img = seeded_rgba(n, n, 21);
  auto result = [&](const char* name, int32_t flag) {
    MRL_SetColor(0, 90, 250);  // the brush colour the glows take when flag1 counts
    return after(with(name, {{1, 1000}, {2, 0}, {3, 0}, {4, 30}, {5, 1000}}, {{1, flag}}), n, n, img);
  };
  for (const Case& c : cases) {
    const Pixels set = result(c.name, 1), clear = result(c.name, 0);
    EXPECT_NE(set, clear) << c.name;
    EXPECT_EQ(result(c.name, c.like_set), set) << c.name << " " << c.like_set;
    EXPECT_EQ(result(c.name, c.like_clear), clear) << c.name << " " << c.like_clear;
  }
}

// ---- failures ----

// When a call of the imaging layer fails for want of memory, "Drop Shadow",
// "Feather" and "HDRI" stop there: nothing of what the destination buffer
// held goes into the layer.
TEST_F(StylizeFilters, AFailedCallLeavesTheLayerAlone) {
  const int32_t w = 64, h = 16;
  const Pixels img = square_on_clear(w, h, 20, 3, 9, 10, 200, 30);
  for (const Settings& s : {with("Drop Shadow", {{1, 600}}), with("Feather", {{1, 60}}), with("HDRI")}) {
    ready(w, h, img);
    std::memset(mrl::g_imaging.ipl_dst32.data, 0x7F, mrl::g_imaging.ipl_dst32.size);  // stale
    std::string failures;
    {
      fixtures::RefuseLargeAllocations refuse(512);
      failures = failures_of(s);
    }
    EXPECT_NE(failures, "") << s.name;
    EXPECT_EQ(layer(), img) << s.name;
  }
}

}  // namespace stylize_filters_test
