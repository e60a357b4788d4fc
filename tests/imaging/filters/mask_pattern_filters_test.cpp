// "Mask Generate HSL", "Patternizer" and the pattern distortions run end to
// end through MRL_IPLImageProcess.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "morlith/imaging/filters/patternizer_blocks.h"
#include "morlith/outside/library_calls.h"
#include "libraries/vxl/vxl.h"
#include "support/page_fixture.h"

namespace mask_pattern_filters_test {

using namespace ipltest;

namespace {

struct Settings {
  const char* name;
  int32_t variant = 5;
  int32_t slider[6] = {};
  int32_t style1 = 0;
  int32_t flag[6] = {};
};

Settings with(const char* name, std::initializer_list<std::pair<int, int32_t>> sliders,
              std::initializer_list<std::pair<int, int32_t>> flags = {}, int32_t variant = 5) {
  Settings s{name, variant};
  for (const auto& [n, v] : sliders) s.slider[n - 1] = v;
  for (const auto& [n, v] : flags) s.flag[n - 1] = v;
  return s;
}

int32_t run(const Settings& s) {
  return MRL_IPLImageProcess(0, s.name, s.variant, s.slider[0], s.slider[1], s.slider[2], s.slider[3],
                             s.slider[4], s.slider[5], s.style1, 0, s.flag[0], s.flag[1], s.flag[2], s.flag[3],
                             s.flag[4], s.flag[5], 0, 0, 0, "");
}

// One effect on an RGBA32 copy, as the tile transforms and the alpha-separated
// blocks run it (no byte swap: the effects treat all four bytes alike).
Pixels effect(int32_t number, std::initializer_list<mrl::VxlValue> values, Pixels img, int32_t w, int32_t h) {
  EXPECT_TRUE(mrl::run_vxl_effect(number, values, img.data(), w, h)) << number;
  return img;
}

void opaque(Pixels& img) {
  for (size_t i = 3; i < img.size(); i += 4) img[i] = 255;
}

class MaskPatternFilters : public IplPage {
 protected:
  std::vector<uint16_t> mask() const { return {mrl::g_mask.mask, mrl::g_mask.mask + w_ * h_}; }
};

// ---- Mask Generate HSL ----

// Key colour pure red (hue 0, saturation 1, lightness 0.5); tolerances 10 %:
// 18 degrees of hue, 0.1 of saturation and of lightness.
TEST_F(MaskPatternFilters, MaskGenerateHslMarksTheMatchingPixelsOfTheSourceBuffer) {
  const uint8_t colours[6][3] = {
      {255, 0, 0},    // the key
      {250, 10, 10},  // saturation 0.96, lightness 0.51: inside
      {255, 70, 0},   // hue 16.5 degrees: inside
      {255, 80, 0},   // hue 18.8 degrees: outside
      {0, 255, 0},    // green
      {128, 128, 128} // grey (saturation 0)
  };
  const bool marked[6] = {true, true, true, false, false, false};
  Pixels fixture(6 * 4);
  for (int i = 0; i < 6; ++i) {
    std::memcpy(&fixture[size_t(i) * 4], colours[i], 3);
    fixture[size_t(i) * 4 + 3] = 255;
  }
  const Pixels layer_image = solid_rgba(6, 1, 0, 255, 0, 255);  // the layer is not read
  constexpr uint16_t kPreset = 0x7F00;
  struct Case {
    int32_t flag1, style1;
    uint16_t others, hits;
  } cases[] = {
      {1, 1, 0xFFFF, 0xFF00},     // cleared first, then marked as removed
      {1, 0, 0xFFFF, 0},          // cleared first, then fully masked
      {2, 0, kPreset, 0},         // only a low byte of 1 clears
      {0x101, 1, 0xFFFF, 0xFF00}, // ... whatever the higher bytes
      {0, 7, kPreset, 0xFF00},    // any mode but 0 removes
  };
  for (const Case& c : cases) {
    ready(6, 1, layer_image);
    std::fill(mrl::g_mask.mask, mrl::g_mask.mask + 6, kPreset);
    std::memcpy(mrl::g_imaging.ipl_src32.data, fixture.data(), fixture.size());
    Settings s = with("Mask Generate HSL", {{1, 0}, {2, 100}, {3, 1000}, {4, 100}, {5, 500}, {6, 100}},
                      {{1, c.flag1}});
    s.style1 = c.style1;
    ASSERT_EQ(run(s), 1);
    std::vector<uint16_t> want(6);
    for (int i = 0; i < 6; ++i) want[size_t(i)] = marked[i] ? c.hits : c.others;
    EXPECT_EQ(mask(), want) << "flag " << c.flag1 << " style " << c.style1;
    // Neither the layer nor the source buffer changes.
    EXPECT_EQ(layer(), layer_image);
    EXPECT_EQ(contents(mrl::g_imaging.ipl_src32), fixture);
    TearDown();
  }
}

// ---- Patternizer ----

// With scale 100 % and every transform neutral, the page is one copy of the
// layer through the kaleidoscope at the variant's offset, made opaque.
TEST_F(MaskPatternFilters, PatternizerUnscaledIsTheKaleidoscopeMadeOpaque) {
  const int32_t w = 14, h = 10;
  const Pixels img = seeded_rgba(w, h, 8);
  for (const int32_t zoom_out : {0, 1}) {
    ready(w, h, img);
    ASSERT_EQ(run(with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}}, {{1, zoom_out}}, 20000)), 1);
    const mrl::TileOffset o = mrl::tile_offset(20000, w, h);
    Pixels want = effect(49, {{3, o.x}, {4, o.y}, {5, zoom_out ? 2 : 1}, {6, 0}}, img, w, h);
    opaque(want);
    EXPECT_EQ(layer(), want) << zoom_out;
    TearDown();
  }
}

// Scale 1 % of a 100 x 60 page is a 5 x 5 tile (raised to the minimum) placed
// 20 x 12 times from the top left; every pixel ends up opaque.
TEST_F(MaskPatternFilters, PatternizerTilesTheScaledCopy) {
  const int32_t w = 100, h = 60;
  ready(w, h, seeded_rgba(w, h, 2));
  ASSERT_EQ(run(with("Patternizer", {{4, 500}, {5, 500}, {6, 10}})), 1);
  const Pixels out = layer();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &out[size_t(y * w + x) * 4];
      ASSERT_EQ(std::memcmp(p, &out[size_t((y % 5) * w + x % 5) * 4], 4), 0) << x << "," << y;
      ASSERT_EQ(p[3], 255);
    }
}

// Each transform runs when its setting leaves the neutral value; the variant
// alone chooses the kaleidoscope's offset, so the same variant repeats. (The
// tilt's amounts step by a fiftieth of the tile's side, so the page is at
// least 50 pixels each way.)
TEST_F(MaskPatternFilters, PatternizerTransformsFollowTheirSettingsAndTheVariant) {
  const int32_t w = 60, h = 50;
  const Pixels img = seeded_rgba(w, h, 4, true);
  auto pattern = [&](Settings s) {
    ready(w, h, img);
    EXPECT_EQ(run(s), 1);
    Pixels out = layer();
    TearDown();
    return out;
  };
  const Settings neutral = with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}});
  const Pixels base = pattern(neutral);
  const Settings each[] = {
      with("Patternizer", {{4, 620}, {5, 500}, {6, 1000}}),                  // rotate
      with("Patternizer", {{1, 30}, {4, 500}, {5, 500}, {6, 1000}}),         // waves
      with("Patternizer", {{3, 500}, {4, 500}, {5, 500}, {6, 1000}}),        // sine distortion
      with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}}, {{2, 1}}),        // twirl
      with("Patternizer", {{4, 500}, {5, 800}, {6, 1000}}),                  // tilt
      with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}}, {{1, 1}}),        // zoomed out
      with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}}, {}, 9000),        // another variant
  };
  for (size_t i = 0; i < std::size(each); ++i) EXPECT_NE(pattern(each[i]), base) << i;
  const Settings all = with("Patternizer", {{1, 40}, {2, 300}, {3, 200}, {4, 700}, {5, 300}, {6, 600}},
                            {{1, 1}, {2, 1}}, 1234);
  EXPECT_EQ(pattern(all), pattern(all));
  Settings other = all;
  other.variant = 4321;
  EXPECT_NE(pattern(other), pattern(all));
}

// The variant is a fraction of the tile (a real division, not an integer
// one), and offsets from any variant, negative ones too, land inside the tile.
TEST(PatternTileOffset, VariantFractionOfTheTileWrappedInside) {
  struct Case {
    int32_t variant, tw, th, x, y;
  } cases[] = {
      {16383, 10, 10, 9, 4},       // p = 49
      {32766, 100, 60, 99, 39},    // p = 5999: 5999 / 60 = 99, wrapped to 39
      {-16383, 10, 10, 1, 6},      // p = -49
      {INT_MAX, 5, 5, 0, 0},       // p = 1638450
      {-20000, 9, 7, 7, 2},        // p = -38: -38 / 7 = -5
      {INT_MIN, 7, 3, 0, 0},       // p = -1376298 = 7 x 3 x -65538
      {1, 7, 3, 0, 0},             // p = 0
  };
  for (const Case& c : cases) {
    const mrl::TileOffset o = mrl::tile_offset(c.variant, c.tw, c.th);
    EXPECT_EQ(o.x, c.x) << c.variant;
    EXPECT_EQ(o.y, c.y) << c.variant;
  }
}

// Without memory for the scaled tile the block goes on with the full-size
// one; without memory for the tile itself the layer stays as it was.
TEST_F(MaskPatternFilters, PatternizerMemoryFailures) {
  const int32_t w = 20, h = 10;
  const Pixels img = seeded_rgba(w, h, 6);
  static uint64_t fail_size;
  auto fail = [](uint64_t bytes, void*) { return bytes == fail_size; };

  ready(w, h, img);
  ASSERT_EQ(run(with("Patternizer", {{4, 500}, {5, 500}, {6, 1000}})), 1);
  const Pixels unscaled = layer();
  TearDown();

  ready(w, h, img);
  fail_size = 10 * 5 * 4;  // the 50 % copy
  mrl::set_alloc_fail_hook(fail, nullptr);
  ASSERT_EQ(run(with("Patternizer", {{4, 500}, {5, 500}, {6, 500}})), 1);
  EXPECT_EQ(layer(), unscaled);
  TearDown();

  ready(w, h, img);
  fail_size = uint64_t(w) * h * 4;
  mrl::set_alloc_fail_hook(fail, nullptr);
  ASSERT_EQ(run(with("Patternizer", {{4, 500}, {5, 500}, {6, 500}})), 1);
  EXPECT_EQ(layer(), img);
}

// ---- the pattern distortions ----

// Each block hands its effect the values its sliders, flags and variant give;
// on an opaque layer the result is the effect applied to the layer.
TEST_F(MaskPatternFilters, DistortionsPassTheirValues) {
  const int32_t w = 18, h = 14;
  const Pixels img = seeded_rgba(w, h, 12, true);
  struct Case {
    Settings s;
    int32_t number;
    std::vector<mrl::VxlValue> values;
  } cases[] = {
      {with("Scratch", {{1, 600}, {2, 100}, {3, 250}}, {{1, 1}, {2, 1}}), 56,
       {{3, 5}, {4, 60}, {5, 40}, {6, 90}, {7, 1}, {9, 1}}},
      {with("Scratch", {{1, 900}, {2, 40}, {3, 100}}, {{1, 0x100}, {2, 2}}), 56,
       {{3, 5}, {4, 90}, {5, 16}, {6, 36}, {7, 0}, {9, 2}}},
      {with("Waves", {{1, 40}, {2, 20}, {3, 250}}, {{1, 1}}), 16, {{3, 40}, {4, 10}, {6, 90}, {5, 1}}},
      {with("Divider", {{1, 30}, {2, 20}}), 17, {{3, 3}, {4, 2}}},
      {with("Carpet", {{1, 8}, {2, 12}}), 18, {{3, 4}, {4, 6}}},
      {with("Glass", {{1, 25}, {2, 200}}), 39, {{3, 5}, {4, 25}, {5, 5}}},
      {with("Voxel", {{1, 0}}), 22, {{3, 4}}},
      {with("Voxel", {{1, 30}}), 22, {{3, 7}}},
  };
  for (const Case& c : cases) {
    ready(w, h, img);
    ASSERT_EQ(run(c.s), 1);
    // The effect run by hand with the values in the order listed.
    Pixels want = img;
    ASSERT_EQ(VXL_Initialize(), 1);
    ASSERT_EQ(VXL_AddEffect(c.number, 1), 1);
    for (const mrl::VxlValue& v : c.values) VXL_SetEffectValue(0, v.index, v.value);
    ASSERT_EQ(VXL_ExecuteScriptOnImage(want.data(), w, h), 1);
    VXL_Finish();
    EXPECT_NE(want, img) << c.s.name;
    EXPECT_EQ(layer(), want) << c.s.name;
    TearDown();
  }
}

// White opaque pixels among transparent ones: the alpha pass and the colour
// pass move them alike, so wherever alpha ends up the colour went too.
TEST_F(MaskPatternFilters, DistortionsMoveTheAlphaWithTheColour) {
  const int32_t w = 21, h = 17;
  Pixels img = seeded_rgba(w, h, 3);
  for (size_t i = 0; i < img.size(); i += 4) {
    const uint8_t v = img[i] & 1 ? 255 : 0;
    std::memset(&img[i], v, 4);
  }
  const Settings cases[] = {
      with("Scratch", {{1, 1000}, {2, 30}, {3, 100}}, {{1, 1}}),
      with("Waves", {{1, 25}, {2, 14}, {3, 70}}),
      with("Divider", {{1, 20}, {2, 30}}),
      with("Carpet", {{1, 7}, {2, 9}}),
      with("Glass", {{1, 30}, {2, 8}}),
      with("Voxel", {{1, 40}}),
  };
  for (const Settings& s : cases) {
    ready(w, h, img);
    ASSERT_EQ(run(s), 1);
    const Pixels out = layer();
    EXPECT_NE(out, img) << s.name;
    for (size_t i = 0; i < out.size(); i += 4) {
      if (out[i + 3] == 0) continue;
      if (std::string(s.name) == "Waves") {
        // Premultiplied around the effect: the colour comes back white.
        ASSERT_GE(out[i], 254) << s.name << " pixel " << i / 4;
      } else {
        ASSERT_EQ(out[i], out[i + 3]) << s.name << " pixel " << i / 4;
      }
    }
    TearDown();
  }
}

TEST_F(MaskPatternFilters, TransparentLayersStayTransparent) {
  const int32_t w = 12, h = 10;
  Pixels clear = seeded_rgba(w, h, 4);
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  for (const char* name : {"Scratch", "Waves", "Divider", "Carpet", "Glass", "Voxel"}) {
    ready(w, h, clear);
    ASSERT_EQ(run(with(name, {{1, 700}, {2, 300}, {3, 650}}, {{1, 1}, {2, 1}})), 1);
    const Pixels got = layer();
    for (size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], 0) << name;
    TearDown();
  }
}

}  // namespace

}  // namespace mask_pattern_filters_test
