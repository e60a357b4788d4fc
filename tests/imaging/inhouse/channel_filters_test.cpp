// The in-house per-pixel channel filters ("Channel", "Adjust RGBA", "Clamp")
// and the "Fader" ramps: exact tables, neutral settings over every byte value.
#include <gtest/gtest.h>

#include <vector>

#include "support/inhouse_run.h"
#include "support/page_fixture.h"

namespace channel_filters_test {

namespace {

using namespace inhouse_run;

// One pixel of every byte value in every channel: (v, v, v, v) for v = 0..255.
Img every_byte() {
  Img v;
  for (int b = 0; b < 256; ++b) v.insert(v.end(), {uint8_t(b), uint8_t(b), uint8_t(b), uint8_t(b)});
  return v;
}

// A 256 x 1 image whose pixel v is (v, 255 - v, v ^ 0x5A, v).
Img byte_mix() {
  Img v;
  for (int b = 0; b < 256; ++b)
    v.insert(v.end(), {uint8_t(b), uint8_t(255 - b), uint8_t(b ^ 0x5A), uint8_t(b)});
  return v;
}

// ---- "Channel" ----

TEST(InHouseChannel, EveryFlagCombination) {
  const Img in = {10, 200, 30, 255, 10, 0, 30, 255, 0, 5, 0, 77};
  const Img zero(12, 0);
  struct Case {
    int r, g, b;
    Img want;
  } cases[] = {
      {0, 0, 0, in},
      {1, 0, 0, {255, 0, 0, 10, 255, 0, 0, 10, 0, 0, 0, 0}},
      {0, 1, 0, {0, 255, 0, 200, 0, 0, 0, 0, 0, 255, 0, 5}},
      {0, 0, 1, {0, 0, 255, 30, 0, 0, 255, 30, 0, 0, 0, 0}},
      // Later steps see the zeros of the earlier ones.
      {1, 1, 0, zero},
      {1, 0, 1, zero},
      {0, 1, 1, zero},
      {1, 1, 1, zero},
      // Only a low byte of 1 counts; the fourth flag is not read.
      {2, 0x101, 0, {0, 255, 0, 200, 0, 0, 0, 0, 0, 255, 0, 5}},
  };
  for (const Case& c : cases) {
    mrl::FilterValues a = args({}, {c.r, c.g, c.b, 1});
    EXPECT_EQ(run("Channel", in, 3, 1, a), c.want) << c.r << c.g << c.b;
  }
}

// ---- "Adjust RGBA" ----

TEST(InHouseAdjustRGBA, MiddleSettingKeepsEveryByteValue) {
  const Img all = every_byte();
  EXPECT_EQ(run("Adjust RGBA", all, 256, 1, args({500, 500, 500, 500})), all);
  const Img mix = byte_mix();
  EXPECT_EQ(run("Adjust RGBA", mix, 16, 16, args({500, 500, 500, 500})), mix);
}

TEST(InHouseAdjustRGBA, EndsAndHalfWays) {
  const Img all = every_byte();
  // 0 takes the channel to 0, 1000 to full.
  EXPECT_EQ(run("Adjust RGBA", all, 256, 1, args({0, 0, 0, 0})), Img(all.size(), 0));
  EXPECT_EQ(run("Adjust RGBA", all, 256, 1, args({1000, 1000, 1000, 1000})), Img(all.size(), 255));
  // Each channel has its own slider: red halved, green pulled half way to
  // full, blue kept, alpha cleared.
  const Img in = {200, 0, 77, 255, 0, 255, 0, 9};
  EXPECT_EQ(run("Adjust RGBA", in, 2, 1, args({250, 750, 500, 0})),
            (Img{100, 127, 77, 0, 0, 255, 0, 0}));
  // Beyond the range the values are clamped when written.
  EXPECT_EQ(run("Adjust RGBA", in, 2, 1, args({-1000, 2000, 500, 500})),
            (Img{0, 255, 77, 255, 0, 255, 0, 9}));
}

// ---- "Clamp" ----

TEST(InHouseClamp, ThresholdsAndChosenChannels) {
  const Img all = every_byte();
  // Defaults: red, green and blue chosen, thresholds at the ends: no change.
  EXPECT_EQ(run("Clamp", all, 256, 1, args({0, 0, 1000, 1000}, {1, 1, 1, 0})), all);

  struct Case {
    std::vector<int> sliders, flags;
    uint8_t (*want)(int v, int c);
  } cases[] = {
      // Low 500 / value 1000: below 127.5 becomes 255, and the high test then
      // sees 255 (not above 1000 x 255). Alpha is not chosen.
      {{500, 1000, 1000, 1000}, {1, 1, 1, 0},
       [](int v, int c) { return uint8_t(c < 3 && v <= 127 ? 255 : v); }},
      // High 800 / value 200: above 204 becomes trunc(0.2 x 255) = 51; on alpha only.
      {{0, 0, 800, 200}, {0, 0, 0, 1}, [](int v, int c) { return uint8_t(c == 3 && v > 204 ? 51 : v); }},
      // Both on green: below 51 becomes 255, then above 204 becomes 0.
      {{200, 1000, 800, 0}, {0, 1, 0, 0},
       [](int v, int c) { return uint8_t(c == 1 && (v < 51 || v > 204) ? 0 : v); }},
      // A flag byte of 2 does not choose its channel.
      {{500, 1000, 1000, 1000}, {2, 0, 0, 0}, [](int v, int) { return uint8_t(v); }},
  };
  for (const Case& c : cases) {
    mrl::FilterValues a;
    for (size_t i = 0; i < 4; ++i) {
      a.slider[i] = c.sliders[i];
      a.flag[i] = c.flags[i];
    }
    const Img out = run("Clamp", all, 256, 1, a);
    for (int v = 0; v < 256; ++v)
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(out[v * 4 + ch], c.want(v, ch))
            << c.sliders[0] << "/" << c.sliders[2] << " v " << v << " channel " << ch;
  }
  // Values beyond 0..255 are clamped when written.
  EXPECT_EQ(run("Clamp", {3, 3, 3, 3}, 1, 1, args({500, 3000, 5000, 1000}, {1, 1, 1, 1})),
            (Img{255, 255, 255, 255}));
  EXPECT_EQ(run("Clamp", {3, 3, 3, 3}, 1, 1, args({500, -3000, 5000, 1000}, {1, 1, 1, 1})),
            (Img{0, 0, 0, 0}));
}

// ---- "Fader" ----

Img alpha_image(int w, int h, uint8_t alpha) { return ipltest::solid_rgba(w, h, 90, 60, 30, alpha); }

std::vector<int> alphas_of(const Img& img) {
  std::vector<int> a;
  for (size_t i = 3; i < img.size(); i += 4) a.push_back(img[i]);
  return a;
}

TEST(InHouseFader, AlphaRampsAcrossAndDown) {
  struct Case {
    int w, h;
    std::vector<int> sliders;  // top, bottom, left, right
    std::vector<int> want;
  } cases[] = {
      {5, 1, {500, 500, 0, 500}, {0, 50, 100, 150, 200}},
      {5, 1, {500, 500, 500, 0}, {200, 150, 100, 50, 0}},
      {1, 5, {0, 500, 500, 500}, {0, 50, 100, 150, 200}},
      // The two ramps multiply: left 0 to right 1, top 1 to bottom 0.
      {3, 3, {500, 0, 0, 500}, {0, 100, 200, 0, 50, 100, 0, 0, 0}},
      // Above 1 the alpha is clamped.
      {3, 1, {500, 500, 500, 1000}, {200, 255, 255}},
      // One column or one row has no ramp across it: the factor stays at
      // its start (left 0.5 here, top 0.25).
      {1, 1, {125, 1000, 250, 1000}, {25}},
      {1, 3, {500, 500, 250, 1000}, {100, 100, 100}},
      // Defaults change nothing.
      {4, 3, {500, 500, 500, 500}, std::vector<int>(12, 200)},
  };
  for (const Case& c : cases) {
    const mrl::FilterValues a = args({c.sliders[0], c.sliders[1], c.sliders[2], c.sliders[3]},
                                    {0, 0, 0, 1});
    EXPECT_EQ(alphas_of(run("Fader", alpha_image(c.w, c.h, 200), c.w, c.h, a)), c.want)
        << size_text(c.w, c.h) << " " << c.sliders[0] << "/" << c.sliders[1] << "/"
        << c.sliders[2] << "/" << c.sliders[3];
  }
}

TEST(InHouseFader, SaturationAndLuminanceThroughHSL) {
  const Img red = ipltest::solid_rgba(3, 1, 255, 0, 0, 99);
  // Left 0: the left pixel loses all saturation (grey), the right keeps it.
  // Alpha is not chosen and stays.
  const Img sat = run("Fader", red, 3, 1, args({500, 500, 0, 500}, {0, 1, 0, 0}));
  EXPECT_EQ(sat[0], sat[1]);
  EXPECT_EQ(sat[1], sat[2]);
  EXPECT_EQ(Img(sat.begin() + 8, sat.end()), (Img{255, 0, 0, 99}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(sat[i * 4 + 3], 99);
  // Luminance times 0 is black; any non-zero byte chooses.
  const Img lum = run("Fader", red, 3, 1, args({500, 500, 0, 500}, {0, 0, 0x80, 0}));
  EXPECT_EQ(Img(lum.begin(), lum.begin() + 4), (Img{0, 0, 0, 99}));
  EXPECT_EQ(Img(lum.begin() + 8, lum.end()), (Img{255, 0, 0, 99}));
}

class InHouseFaderPage : public ipltest::IplPage {};

TEST_F(InHouseFaderPage, IsolateObjectRampsOverTheLayersVisiblePixels) {
  // Visible pixels only in x 1..3, y 1..2 of a 6 x 4 layer.
  Img img = ipltest::solid_rgba(6, 4, 0, 0, 0, 0);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 3; ++x) {
      uint8_t* p = &img[(y * 6 + x) * 4];
      p[0] = 50;
      p[3] = 200;
    }
  page(6, 4, img);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLUpdateSrcBuffer32();
  ASSERT_TRUE(run_on_page("Fader", args({500, 500, 0, 500}, {1, 0, 0, 1})));
  const std::vector<int> a = alphas_of(Img(mrl::g_imaging.ipl_dst32.data,
                                           mrl::g_imaging.ipl_dst32.data + bytes()));
  const std::vector<int> want = {0, 0, 0,   0, 0, 0,  //
                                 0, 0, 100, 200, 0, 0,  //
                                 0, 0, 100, 200, 0, 0,  //
                                 0, 0, 0,   0, 0, 0};
  EXPECT_EQ(a, want);
  // A layer with nothing visible has an empty region: nothing changes.
  put_layer(ipltest::solid_rgba(6, 4, 0, 0, 0, 0));
  MRL_IPLUpdateSrcBuffer32();
  ASSERT_TRUE(run_on_page("Fader", args({0, 0, 0, 0}, {1, 1, 1, 1})));
  EXPECT_EQ(Img(mrl::g_imaging.ipl_dst32.data, mrl::g_imaging.ipl_dst32.data + bytes()),
            ipltest::solid_rgba(6, 4, 0, 0, 0, 0));
}

// ---- the dispatcher names ----

class InHouseChannelDispatch : public inhouse_run::KernelNamesPage {};

TEST_F(InHouseChannelDispatch, NamesRunTheirKernelOnTheLayerAsItIs) {
  // The kernel on the layer's colours as they are (no premultiplication).
  const int w = 9, h = 6;
  expect_each_runs_its_kernel(ipltest::seeded_rgba(w, h, 77), w, h,
                              {{"Channel", args({}, {0, 1, 0})},
                               {"Fader", args({0, 1000, 250, 750}, {0, 0, 0, 1})},
                               {"Adjust RGBA", args({200, 800, 500, 300})},
                               {"Clamp", args({500, 1000, 800, 200}, {1, 1, 1, 1})}});
}

// ---- tiny images ----

TEST(InHouseChannelFilters, TinyImagesAtTheirDefaults) {
  struct Size {
    int w, h;
  };
  for (const Size sz : {Size{1, 1}, {2, 2}, {1, 3}, {3, 1}}) {
    const Img src = ipltest::seeded_rgba(sz.w, sz.h, uint32_t(sz.w * 7 + sz.h));
    EXPECT_EQ(run("Adjust RGBA", src, sz.w, sz.h, args({500, 500, 500, 500})), src);
    EXPECT_EQ(run("Clamp", src, sz.w, sz.h, args({0, 0, 1000, 1000}, {1, 1, 1, 0})), src);
    EXPECT_EQ(run("Fader", src, sz.w, sz.h, args({500, 500, 500, 500}, {0, 0, 0, 1})), src);
    EXPECT_EQ(run("Channel", src, sz.w, sz.h, {}), src);
  }
}

}  // namespace

}  // namespace channel_filters_test
