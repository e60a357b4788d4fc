// Tone and colour filters run end to end through MRL_IPLImageProcess, and the
// three tone exports.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include <wand/MagickWand.h>

#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "libraries/isl/tone_effects.h"
#include "support/page_fixture.h"

namespace tone_filters_test {

using namespace ipltest;
using mrl::g_imaging;

namespace {

struct Settings {
  const char* name;
  int32_t slider[6] = {};
  int32_t style1 = 0;
  int32_t flag[6] = {};
};

int32_t run(const Settings& r) {
  return MRL_IPLImageProcess(0, r.name, 5, r.slider[0], r.slider[1], r.slider[2], r.slider[3],
                             r.slider[4], r.slider[5], r.style1, 0, r.flag[0], r.flag[1], r.flag[2],
                             r.flag[3], r.flag[4], r.flag[5], 0, 0, 0, "");
}

Pixels grey_row(std::initializer_list<int> values, uint8_t alpha = 255) {
  Pixels v;
  for (int g : values) v.insert(v.end(), {uint8_t(g), uint8_t(g), uint8_t(g), alpha});
  return v;
}

class ToneFilters : public IplPage {
 protected:
  // The layer after one run of the filter on `img`.
  Pixels after(const Pixels& img, const Settings& r) {
    put_layer(img);
    EXPECT_EQ(run(r), 1) << r.name;
    return layer();
  }
};

}  // namespace

// Every neutral setting leaves the layer as it is: exactly where the path is a
// table of bytes, within a unit where it goes through floating point.
TEST_F(ToneFilters, NeutralSettingsKeepTheLayer) {
  const Pixels img = seeded_rgba(9, 6, 41, true);
  ready(9, 6, img);
  struct Case {
    Settings r;
    int tolerance;
  };
  const Case cases[] = {
      {{"Brightness and Contrast", {500, 500}}, 0},
      {{"Gamma", {500}}, 0},
      {{"Hyper Saturation", {500}}, 0},
      {{"Tint", {500}}, 0},
      {{"Vibrance", {500}}, 0},
      {{"Threshold", {0, 1000}}, 0},
      {{"Adjust Color Balance", {1000, 0, 1000, 500}}, 0},  // no tonal range chosen
      {{"Adjust Color Balance", {500, 500, 500, 500}, 0, {1, 1, 1}}, 0},
      {{"Levels", {0, 1000, 0, 1000}}, 0},                  // no channel chosen
      {{"Watercolor Tint", {0}, 0, {1, 1}}, 0},
      {{"Adjust HSL", {500, 500, 500}}, 1},
      {{"Adjust HSV", {500, 500, 500}}, 1},
  };
  for (const Case& c : cases) {
    const Pixels out = after(img, c.r);
    for (size_t i = 0; i < img.size(); ++i)
      ASSERT_NEAR(out[i], img[i], c.tolerance) << c.r.name << " byte " << i;
  }
}

TEST_F(ToneFilters, LevelsTables) {
  // Red runs 0..255 (as x), green and blue 7, alpha 200.
  Pixels img;
  for (int x = 0; x < 256; ++x) img.insert(img.end(), {uint8_t(x), 7, 7, 200});
  ready(256, 1, img);

  // Full input range, red only: 0..127 stay, 128..254 lose up to one unit, 255 stays.
  Pixels out = after(img, {"Levels", {0, 1000, 0, 1000}, 0, {1}});
  for (int x = 0; x < 256; ++x) {
    const uint8_t* p = &out[size_t(x) * 4];
    const int want = x <= 127 ? x : x == 255 ? 255 : 127 + (x - 127) * 127 / 128;
    ASSERT_EQ(p[0], want) << x;
    ASSERT_EQ(std::make_tuple(p[1], p[2], p[3]), std::make_tuple(7, 7, 200)) << x;
  }
  EXPECT_EQ(out[254 * 4], 253);

  // lo = hi = 127 on every channel with flag values 257 and 2 (any low bit
  // counts): a threshold at 127.
  out = after(img, {"Levels", {500, 500, 0, 1000}, 0, {257, 2, 1, 1}});
  for (int x = 0; x < 256; ++x) {
    const uint8_t* p = &out[size_t(x) * 4];
    ASSERT_EQ(p[0], x < 127 ? 0 : 255) << x;
    ASSERT_EQ(p[1], 0);
    ASSERT_EQ(p[3], 255) << "alpha 200 is above the threshold";
  }

  // The output range alone on green: 7 becomes 64 + 7 x 128 / 255.
  out = after(img, {"Levels", {0, 1000, 250, 750}, 0, {0, 1}});
  EXPECT_EQ(out[1], 63 + 7 * 128 / 255);  // ol = int(25 x 2.559) = 63, oh = 191
  EXPECT_EQ(out[0], 0);
  // Inverted output range: the chosen channel runs backwards.
  out = after(img, {"Levels", {0, 1000, 1000, 0}, 0, {0, 0, 1}});
  EXPECT_EQ(out[2], 255 - 7);

  // Sliders far outside the dialog's range are clamped to the table.
  out = after(img, {"Levels", {-9000, 9000, -5, 5000}, 0, {1}});
  EXPECT_EQ(out, after(img, {"Levels", {0, 1000, 0, 1000}, 0, {1}}));
}

TEST_F(ToneFilters, AutomaticLevels) {
  // All white: bin 255 is never counted, so the range is 0..255 and white stays.
  // All black: one brightness only, nothing to stretch: it stays black.
  for (uint8_t v : {255, 0}) {
    const Pixels img = solid_rgba(10, 10, v, v, v, 255);
    ready(10, 10, img);
    EXPECT_EQ(after(img, {"Levels", {0, 1000, 0, 1000}, 0, {1, 1, 1, 0, 1}}), img) << int(v);
  }
  // A page of 100 pixels 50..149: T = 1, lo = 51 (the sum 2 exceeds 1), hi = 148.
  Pixels img;
  for (int i = 0; i < 100; ++i) img.insert(img.end(), {uint8_t(50 + i), uint8_t(50 + i), uint8_t(50 + i), 255});
  ready(100, 1, img);
  const Pixels out = after(img, {"Levels", {0, 1000, 0, 1000}, 0, {1, 1, 1, 0, 1}});
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[98 * 4], 255);
  EXPECT_EQ(out[(75 - 50) * 4], (75 - 51) * 127 / 48);  // mid = 51 + 97 / 2 = 99
  EXPECT_EQ(out[(99 - 50) * 4], 127);
}

TEST_F(ToneFilters, NegativeTwiceIsTheIdentityAndKeepsAlpha) {
  const Pixels img = seeded_rgba(7, 5, 42);
  ready(7, 5, img);
  const Pixels once = after(img, {"Negative"});
  for (size_t i = 0; i < img.size(); ++i) ASSERT_EQ(once[i], i % 4 == 3 ? img[i] : 255 - img[i]) << i;
  put_layer(once);
  ASSERT_EQ(run({"Negative"}), 1);
  EXPECT_EQ(layer(), img);
}

TEST_F(ToneFilters, GreyStaysGreyUnderSaturation) {
  const Pixels img = grey_row({0, 1, 64, 127, 128, 200, 255});
  ready(7, 1, img);
  for (const Settings& r : {Settings{"Hyper Saturation", {1000}}, Settings{"Hyper Saturation", {0}},
                       Settings{"Adjust HSL", {500, 1000, 500}}, Settings{"Adjust HSV", {900, 1000, 500}},
                       Settings{"Vibrance", {1000}}, Settings{"Tint", {123}}})
    EXPECT_EQ(after(img, r), img) << r.name;
  // Colour is gone at the lowest hyper-saturation of 0 only through its
  // factor -10: a colour pixel turns to the opposite side of grey.
  Pixels colour = {200, 100, 50, 255};
  ready(1, 1, colour);
  const Pixels out = after(colour, {"Hyper Saturation", {0}});
  EXPECT_LT(out[0], out[2]);
}

TEST_F(ToneFilters, HueShiftTurnsRedIntoGreen) {
  const Pixels red = solid_rgba(2, 2, 255, 0, 0, 99);
  ready(2, 2, red);
  // slider 834: 83.4 x 3.6 - 180 = 120.24, truncated to 120 degrees.
  EXPECT_EQ(after(red, {"Adjust HSL", {834, 500, 500}}), solid_rgba(2, 2, 0, 255, 0, 99));
  EXPECT_EQ(after(red, {"Adjust HSV", {834, 500, 500}}), solid_rgba(2, 2, 0, 255, 0, 99));
  // Lightness and value at their ends.
  EXPECT_EQ(after(red, {"Adjust HSL", {500, 500, 1000}}), solid_rgba(2, 2, 255, 255, 255, 99));
  EXPECT_EQ(after(red, {"Adjust HSV", {500, 500, 0}}), solid_rgba(2, 2, 0, 0, 0, 99));
}

TEST_F(ToneFilters, TheBufferExports) {
  Pixels buf = {255, 0, 0, 7, 128, 128, 128, 8};
  MRL_ProcessBuffer_HSLAdjust(buf.data(), 2, 1, 120, 100, 0);
  EXPECT_EQ(buf, (Pixels{0, 255, 0, 7, 128, 128, 128, 8}));
  MRL_ProcessBuffer_HSVAdjust(buf.data(), 2, 1, -120, 0, 0);
  EXPECT_EQ(buf, (Pixels{255, 0, 0, 7, 128, 128, 128, 8}));
  MRL_ProcessBuffer_HSLAdjust(nullptr, 2, 1, 120, 100, 0);
  MRL_ProcessBuffer_HSVAdjust(buf.data(), 0, 1, 120, 100, 0);
  MRL_ProcessBuffer_HSVAdjust(buf.data(), 2, -3, 120, 100, 0);
  EXPECT_EQ(buf, (Pixels{255, 0, 0, 7, 128, 128, 128, 8}));
}

TEST_F(ToneFilters, PhotoPop) {
  const Pixels img = seeded_rgba(8, 6, 43, true);
  ready(8, 6, img);
  // Without the filter buffers the export does nothing at all.
  mrl::free_filter_buffers();
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLPhotoPop(800, 90.0, 1);
  EXPECT_EQ(layer(), img);
  MRL_IPLAllocDstBuffer32();

  // The block is the export with slider1, pct2 and flag1.
  const Pixels by_block = after(img, {"Photo Pop", {700, 800}, 0, {1}});
  EXPECT_NE(by_block, img);
  put_layer(img);
  MRL_IPLPhotoPop(700, 80.0, 1);
  EXPECT_EQ(layer(), by_block);
  // Only a low byte of 1 runs the extra contrast pass.
  for (auto [a, b] : {std::pair{257, 1}, std::pair{2, 0}}) {
    put_layer(img);
    MRL_IPLPhotoPop(600, 60.0, a);
    const Pixels first = layer();
    put_layer(img);
    MRL_IPLPhotoPop(600, 60.0, b);
    EXPECT_EQ(layer(), first) << a;
  }

  // A flat page has nothing to sharpen; at saturation 50 (factor 1) the layer
  // and IPLSrcBuffer32 end as the contrast pass leaves them in IPLDstBuffer32.
  const Pixels flat = solid_rgba(8, 6, 90, 140, 200, 255);
  put_layer(flat);
  MRL_IPLPhotoPop(500, 50.0, 0);
  Pixels want(flat.size());
  mrl::FilterValues v;
  v.slider[0] = 500;
  mrl::RunInHouseFilterOnBuffers(const_cast<uint8_t*>(flat.data()), want.data(), 8, 6, "Hyper Contrast", 0, 0, v);
  EXPECT_EQ(layer(), want);
  EXPECT_EQ(contents(g_imaging.ipl_dst32), want);
  EXPECT_EQ(contents(g_imaging.ipl_src32), want);
  EXPECT_EQ(g_imaging.ipl_src24.data, nullptr) << "the RGB24 buffers are freed";
}

// "Grayscale" reads IPLSrcBuffer32 as the caller left it and changes only the
// layer's colour.
TEST_F(ToneFilters, GrayscaleUsesTheSourceBufferAsItStands) {
  const Pixels stale = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30};
  ready(3, 1, stale);
  const Pixels now = {9, 9, 9, 100, 9, 9, 9, 110, 9, 9, 9, 120};
  put_layer(now);
  ASSERT_EQ(run({"Grayscale"}), 1);
  EXPECT_EQ(layer(), (Pixels{77, 77, 77, 100, 149, 149, 149, 110, 29, 29, 29, 120}));
}

// Without a style of 0 or 1 there is no merge: "Color Contrast" is then
// "Hyper Contrast" with the same strength.
TEST_F(ToneFilters, ColorContrastStyles) {
  const Pixels img = seeded_rgba(6, 6, 44, true);
  ready(6, 6, img);
  const Pixels hyper = after(img, {"Hyper Contrast", {650}});
  EXPECT_EQ(after(img, {"Color Contrast", {650}, 7}), hyper);
  EXPECT_NE(after(img, {"Color Contrast", {650}, 0}), hyper);
  EXPECT_NE(after(img, {"Color Contrast", {650}, 1}), after(img, {"Color Contrast", {650}, 0}));
}

TEST_F(ToneFilters, LibraryBlocksOnKnownImages) {
  const Pixels ramp = grey_row({0, 50, 100, 150, 200, 255}, 77);
  ready(6, 1, ramp);
  struct Case {
    Settings r;
    Pixels want;
  };
  const Case cases[] = {
      // Two levels per channel, alpha kept.
      {{"Posterize"}, grey_row({0, 0, 0, 255, 255, 255}, 77)},
      // Values above mid-grey fold over.
      {{"Solarize"}, grey_row({0, 50, 100, 105, 55, 0}, 77)},
      // Below 25.5% black, above 74.5% white (int(x 2.55): 63 and 189).
      {{"Threshold", {250, 750}}, grey_row({0, 0, 100, 150, 255, 255}, 77)},
      // Four grey values spread over the whole range by the equalisation.
      {{"Histogram Equalize", {0, 1000}}, grey_row({0, 51, 102, 153, 204, 255}, 77)},
      {{"Histogram Stretch", {0, 1000}}, ramp},
      {{"Brightness and Contrast", {1000, 500}}, grey_row({255, 255, 255, 255, 255, 255}, 77)},
      {{"Gamma", {1000}}, grey_row({0, 113, 160, 196, 226, 255}, 77)},  // gamma 2
  };
  for (const Case& c : cases) EXPECT_EQ(after(ramp, c.r), c.want) << c.r.name;

  // Duotone at hue 0: black through (191, 63, 63) to white.
  ready(3, 1, grey_row({0, 0, 0}));
  const Pixels duo = after(grey_row({0, 127, 255}), {"Duotone", {0}});
  EXPECT_EQ(duo, (Pixels{0, 0, 0, 255, 191, 63, 63, 255, 255, 255, 255, 255}));
  // Colorize with pure red: the grey ramp keeps its lightness in red's hue.
  const Pixels red = after(grey_row({0, 51, 255}, 60), {"Colorize", {1000, 0, 0}});
  EXPECT_EQ(red, (Pixels{0, 0, 0, 60, 102, 0, 0, 60, 255, 255, 255, 60}));
}

TEST_F(ToneFilters, ReduceColorsCountsAndTheDefault) {
  Pixels img;
  for (int i = 0; i < 64; ++i) img.insert(img.end(), {uint8_t(i * 4), uint8_t(255 - i * 3), uint8_t(i * 2), 255});
  ready(8, 8, img);
  auto colours = [](const Pixels& p) {
    std::set<uint32_t> c;
    for (size_t i = 0; i < p.size(); i += 4) c.insert(p[i] | p[i + 1] << 8 | p[i + 2] << 16);
    return c.size();
  };
  EXPECT_LE(colours(after(img, {"Reduce Colors", {}, 0})), 2u);
  EXPECT_LE(colours(after(img, {"Reduce Colors", {}, 3})), 8u);
  for (int32_t style : {-1, 9, 1000})
    EXPECT_EQ(after(img, {"Reduce Colors", {}, style}), after(img, {"Reduce Colors", {}, 2})) << style;
  EXPECT_LE(colours(after(img, {"Reduce Colors", {}, 9})), 4u);
  EXPECT_GT(colours(after(img, {"Reduce Colors", {}, 9})), 1u);
}

// What the MagickWand blocks rely on: the wand's quantum range, and a
// sigmoidal midpoint of 10.0 that MagickWand reads in quantum units (so the
// curve is centred near black and mid-grey is pushed up).
TEST_F(ToneFilters, MagickWandConventions) {
  size_t range = 0;
  MagickGetQuantumRange(&range);
  EXPECT_EQ(range, 65535u);

  const Pixels grey = grey_row({64, 128, 192});
  ready(3, 1, grey);
  auto sigmoid = [](double a, double b, double u) { return 1.0 / (1.0 + std::exp(a * (b - u))); };
  const double a = 10.0, b = 10.0 / 65535.0;  // slider 500: contrast 50 x 0.2
  const Pixels up = after(grey, {"Sigmoidal Contrast", {500}, 0, {1}});
  for (int i = 0; i < 3; ++i) {
    const double u = grey[i * 4] / 255.0;
    const double want = (sigmoid(a, b, u) - sigmoid(a, b, 0)) / (sigmoid(a, b, 1) - sigmoid(a, b, 0));
    EXPECT_NEAR(up[i * 4], want * 255.0, 1.0) << i;
  }
  EXPECT_GT(up[4], 240);
  // Without "Sharpen" the inverse curve: mid-grey falls toward black.
  const Pixels down = after(grey, {"Sigmoidal Contrast", {500}, 0, {0}});
  for (int i = 0; i < 3; ++i) {
    const double u = grey[i * 4] / 255.0, s0 = sigmoid(a, b, 0), s1 = sigmoid(a, b, 1);
    const double want = b - std::log(1.0 / (s0 + u * (s1 - s0)) - 1.0) / a;
    EXPECT_NEAR(down[i * 4], want * 255.0, 1.0) << i;
  }
  EXPECT_LT(down[4], 40);

  // Normalize spreads a narrow range; "Darkness" at 0 changes nothing visible
  // in a grey but keeps the alpha.
  Pixels narrow;
  for (int i = 0; i < 50; ++i) narrow.insert(narrow.end(), {uint8_t(100 + i), uint8_t(100 + i), uint8_t(100 + i), 255});
  ready(50, 1, narrow);
  const Pixels spread = after(narrow, {"Normalize"});
  EXPECT_LT(spread[0], 10);
  EXPECT_GT(spread[49 * 4], 245);
  const Pixels dark = after(narrow, {"Darkness", {500}});
  EXPECT_LT(dark[25 * 4], narrow[25 * 4]);
  EXPECT_EQ(dark[25 * 4 + 3], 255);
}

namespace {

// Left half dark, right half bright, opaque.
Pixels two_halves(int32_t w, int32_t h, uint8_t dark, uint8_t bright) {
  Pixels v = solid_rgba(w, h, dark, dark, dark, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = w / 2; x < w; ++x) {
      uint8_t* p = fixtures::px(v, w, x, y);
      p[0] = p[1] = p[2] = bright;
    }
  return v;
}

}  // namespace

TEST_F(ToneFilters, ContrastMaskStyles) {
  const int32_t w = 24, h = 6;
  const Pixels img = two_halves(w, h, 40, 215);
  ready(w, h, img);
  auto dark = [&](const Pixels& p) { return int(p[(2 * w + 1) * 4]); };
  auto bright = [&](const Pixels& p) { return int(p[(2 * w + w - 2) * 4]); };

  // Style 0 is the imaging layer's mask at sigma pct1 / 18 + 2, with the
  // flag's low byte as "higher contrast".
  for (int32_t flag : {0, 1, 0x300}) {
    Pixels want = img;
    ASSERT_EQ(is5_ContrastMaskImage(want.data(), w, h, 4, w * 4, uint8_t(flag), 36.0 / 18.0 + 2.0, 0), 1);
    EXPECT_EQ(after(img, {"Contrast Mask", {360}, 0, {flag}}), want) << flag;
  }
  // The blurred and the smoothed inverted grey lift the shadows and hold back
  // the highlights.
  for (int32_t style : {1, 2}) {
    const Pixels out = after(img, {"Contrast Mask", {300}, style});
    EXPECT_GT(dark(out), 40) << style;
    EXPECT_LT(bright(out), 215) << style;
  }
  // "Linear Adjust" (and every unlisted style): a flat grey in soft light,
  // mid-grey at 500 nearly neutral, brighter above, darker below.
  const Pixels mid = after(img, {"Contrast Mask", {500}, 3});
  EXPECT_NEAR(dark(mid), 40, 1);
  EXPECT_NEAR(bright(mid), 215, 1);
  EXPECT_GT(dark(after(img, {"Contrast Mask", {1000}, 3})), 60);
  EXPECT_LT(dark(after(img, {"Contrast Mask", {0}, 3})), 20);
  EXPECT_EQ(after(img, {"Contrast Mask", {800}, -4}), after(img, {"Contrast Mask", {800}, 3}));
}

TEST_F(ToneFilters, PhotoDetailerAndToneMapping) {
  const int32_t w = 24, h = 6;
  const Pixels img = seeded_rgba(w, h, 45, true);
  ready(w, h, img);
  // The contrast mask of style 0 never gets the check box's byte here.
  const Pixels plain = after(img, {"Photo Detailer", {300, 600, 700, 500}, 0});
  EXPECT_NE(plain, img);
  EXPECT_EQ(after(img, {"Photo Detailer", {300, 600, 700, 500}, 0, {1}}), plain);
  for (int32_t style : {1, 2, 3}) EXPECT_NE(after(img, {"Photo Detailer", {300, 600, 700, 500}, style}), img);

  // Tone mapping brings the halves closer and leaves the alpha.
  Pixels halves = two_halves(w, h, 30, 225);
  for (size_t i = 3; i < halves.size(); i += 4) halves[i] = 140;
  const Pixels mapped = after(halves, {"Tone Mapping", {500, 100, 1000}});
  EXPECT_LT(mapped[(w - 2) * 4] - mapped[4], 225 - 30);
  for (size_t i = 3; i < mapped.size(); i += 4) ASSERT_EQ(mapped[i], 140);
}

}  // namespace tone_filters_test
