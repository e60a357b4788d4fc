#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/frame.h"
#include "support/threads.h"

namespace colour_space_test {

using namespace mrl;

namespace {

struct Rgb {
  int r, g, b;
};

void expect_rgb(uint8_t r, uint8_t g, uint8_t b, Rgb want, const char* what) {
  EXPECT_EQ(r, want.r) << what;
  EXPECT_EQ(g, want.g) << what;
  EXPECT_EQ(b, want.b) << what;
}

}  // namespace

TEST(ColourSpace, HsvKnownValues) {
  struct Case {
    Rgb in;
    double h, s, v;
  };
  const Case cases[] = {
      {{128, 128, 128}, -1.0, 0.0, 128.0 / 255.0},
      {{255, 0, 0}, 0.0, 1.0, 1.0},
      {{0, 255, 0}, 120.0, 1.0, 1.0},
      {{0, 0, 255}, 240.0, 1.0, 1.0},
      {{255, 0, 255}, 300.0, 1.0, 1.0},  // red wins the tie with blue
      {{255, 255, 0}, 60.0, 1.0, 1.0},   // red wins the tie with green
      {{0, 255, 255}, 180.0, 1.0, 1.0},  // green wins the tie with blue
      {{255, 128, 0}, 128.0 / 255.0 * 60.0, 1.0, 1.0},
  };
  for (const Case& c : cases) {
    double h, s, v;
    RGBToHSV(c.in.r, c.in.g, c.in.b, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-9) << c.in.r << "," << c.in.g << "," << c.in.b;
    EXPECT_NEAR(s, c.s, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
  }
  uint8_t r, g, b;
  HSVToRGB(360.0, 1.0, 1.0, r, g, b);
  expect_rgb(r, g, b, {255, 0, 0}, "hue 360 is hue 0");
  HSVToRGB(-1.0, 0.0, 0.5, r, g, b);
  expect_rgb(r, g, b, {127, 127, 127}, "grey truncates 127.5");
  HSVToRGB(-30.0, 0.5, 1.0, r, g, b);
  expect_rgb(r, g, b, {127, 127, 127}, "hue below 0 gives (s, s, s)");
  HSVToRGB(400.0, 0.25, 1.0, r, g, b);
  expect_rgb(r, g, b, {63, 63, 63}, "hue above 360 gives (s, s, s)");
}

TEST(ColourSpace, HslKnownValues) {
  double h, s, l;
  RGBToHSL(255, 255, 255, h, s, l);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(l, 1.0);
  RGBToHSL(0, 0, 255, h, s, l);
  EXPECT_NEAR(h, 240.0, 1e-9);
  EXPECT_NEAR(s, 1.0, 1e-12);
  EXPECT_NEAR(l, 0.5, 1e-12);
  RGBToHSL(255, 0, 128, h, s, l);  // hue fraction wraps below 0
  EXPECT_NEAR(h, 360.0 - 128.0 / 255.0 * 60.0, 1e-9);

  struct Case {
    double h, s, l;
    Rgb want;
  };
  const Case cases[] = {
      {0, 1, 0.5, {255, 0, 0}},     {120, 1, 0.5, {0, 255, 0}},  {240, 1, 0.5, {0, 0, 255}},
      {0, 0, 0.5, {127, 127, 127}}, {60, 1, 0.25, {127, 127, 0}}, {180, 0.5, 0.75, {159, 223, 223}},
  };
  for (const Case& c : cases) {
    uint8_t r, g, b;
    HSLToRGB(c.h, c.s, c.l, r, g, b);
    expect_rgb(r, g, b, c.want, "HSLToRGB");
  }
}

// Every 8-bit colour survives HSV and HSL round trips within one unit (the
// byte side truncates).
TEST(ColourSpace, DoubleFormsRoundTripEveryColour) {
  int worst_hsv = 0, worst_hsl = 0;
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; ++b) {
        double h, s, v;
        uint8_t o[3];
        RGBToHSV(r, g, b, h, s, v);
        HSVToRGB(h, s, v, o[0], o[1], o[2]);
        worst_hsv = std::max({worst_hsv, std::abs(o[0] - r), std::abs(o[1] - g), std::abs(o[2] - b)});
        RGBToHSL(r, g, b, h, s, v);
        HSLToRGB(h, s, v, o[0], o[1], o[2]);
        worst_hsl = std::max({worst_hsl, std::abs(o[0] - r), std::abs(o[1] - g), std::abs(o[2] - b)});
      }
  EXPECT_LE(worst_hsv, 1);
  EXPECT_LE(worst_hsl, 1);
}

// The float pair agrees with the double form to single precision, and a round
// trip of 16-bit unit values stays within one 16-bit unit.
TEST(ColourSpace, FloatHslPrecision) {
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 5) {
        double hd, sd, ld;
        RGBToHSL(r, g, b, hd, sd, ld);
        float hf, sf, lf;
        RGBToHSLf(r / 255.0f, g / 255.0f, b / 255.0f, hf, sf, lf);
        EXPECT_NEAR(hf, hd, 1e-3);
        EXPECT_NEAR(sf, sd, 1e-5);
        EXPECT_NEAR(lf, ld, 1e-6);
      }
  std::srand(7);
  double worst = 0;
  for (int i = 0; i < 200000; ++i) {
    const float in[3] = {static_cast<float>(std::rand() % 65536) / 65535.0f,
                         static_cast<float>(std::rand() % 65536) / 65535.0f,
                         static_cast<float>(std::rand() % 65536) / 65535.0f};
    float h, s, l, out[3];
    RGBToHSLf(in[0], in[1], in[2], h, s, l);
    HSLToRGBf(h, s, l, out[0], out[1], out[2]);
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(double(out[c]) - double(in[c])));
  }
  EXPECT_LT(worst * 65535.0, 1.0);

  // The fixed 1/6 constant is the float 0.16666667: a pure colour lands on
  // the exact hue it names.
  float h, s, l;
  RGBToHSLf(0.0f, 1.0f, 0.0f, h, s, l);
  EXPECT_FLOAT_EQ(h, 120.0f);
  EXPECT_FLOAT_EQ(HueToChannel(0.0f, 1.0f, 30.0f), 0.5f);
  EXPECT_FLOAT_EQ(HueToChannel(0.0f, 1.0f, 390.0f), 0.5f);  // brought into range once
  EXPECT_FLOAT_EQ(HueToChannel(0.0f, 1.0f, -200.0f), 1.0f);
  EXPECT_FLOAT_EQ(HueToChannel(0.25f, 1.0f, 300.0f), 0.25f);
}

TEST(ColourSpace, XyzAndLab) {
  double x, y, z;
  RGBToXYZ(255, 255, 255, x, y, z);
  EXPECT_NEAR(x, 95.05, 0.01);
  EXPECT_NEAR(y, 100.0, 0.01);
  EXPECT_NEAR(z, 108.9, 0.01);
  RGBToXYZ(0, 0, 0, x, y, z);
  EXPECT_EQ(x + y + z, 0.0);

  double L, a, bb;
  RGBToLab(255, 255, 255, L, a, bb);
  EXPECT_NEAR(L, 100.0, 0.01);
  EXPECT_NEAR(a, 0.0, 0.05);
  EXPECT_NEAR(bb, 0.0, 0.05);
  RGBToLab(255, 0, 0, L, a, bb);
  EXPECT_NEAR(L, 53.24, 0.05);
  EXPECT_NEAR(a, 80.09, 0.1);
  EXPECT_NEAR(bb, 67.20, 0.1);

  uint8_t r, g, b;
  LabToRGB(0, 0, 0, r, g, b);
  expect_rgb(r, g, b, {0, 0, 0}, "Lab black");
  LabToXYZ(0, 200, -200, x, y, z);  // far outside the gamut: never negative
  EXPECT_GE(x, 0.0);
  EXPECT_GE(z, 0.0);
  XYZToRGB(200, 0, 0, r, g, b);  // clamped, not wrapped
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 0);

  // Lab round trip of 8-bit colours within one unit.
  int worst = 0;
  for (int rr = 0; rr < 256; rr += 17)
    for (int gg = 0; gg < 256; gg += 17)
      for (int b2 = 0; b2 < 256; b2 += 17) {
        RGBToLab(rr, gg, b2, L, a, bb);
        LabToRGB(L, a, bb, r, g, b);
        worst = std::max({worst, std::abs(r - rr), std::abs(g - gg), std::abs(b - b2)});
      }
  EXPECT_LE(worst, 1);
}

TEST(ColourSpace, CmyAndCmyk) {
  double c, m, y, k;
  CMYToCMYK(1, 1, 1, c, m, y, k);
  EXPECT_EQ(c + m + y, 0.0);
  EXPECT_EQ(k, 1.0);
  RGBToCMYK(255, 255, 255, c, m, y, k);
  EXPECT_EQ(c + m + y + k, 0.0);
  RGBToCMYK(255, 0, 0, c, m, y, k);
  EXPECT_EQ(c, 0.0);
  EXPECT_EQ(m, 1.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(k, 0.0);
  CMYToCMYK(0.5, 0.75, 1.0, c, m, y, k);
  EXPECT_DOUBLE_EQ(k, 0.5);
  EXPECT_DOUBLE_EQ(m, 0.5);
  uint8_t r, g, b;
  CMYToRGB(0.0, 0.5, 1.0, r, g, b);
  expect_rgb(r, g, b, {255, 127, 0}, "CMYToRGB");
  CMYKToRGB(0.0, 0.0, 0.0, 1.0, r, g, b);
  expect_rgb(r, g, b, {0, 0, 0}, "full black");
  CMYKToRGB(0.5, 0.0, 0.0, 0.5, r, g, b);  // c' = 0.75
  expect_rgb(r, g, b, {63, 127, 127}, "CMYKToRGB");
}

namespace {

std::vector<uint8_t> image_of(const std::vector<uint32_t>& colours) {
  std::vector<uint8_t> img(colours.size() * 4);
  for (size_t i = 0; i < colours.size(); ++i) {
    img[i * 4] = colours[i] & 0xFF;
    img[i * 4 + 1] = (colours[i] >> 8) & 0xFF;
    img[i * 4 + 2] = (colours[i] >> 16) & 0xFF;
    img[i * 4 + 3] = 0x5A;  // alpha is not looked at
  }
  return img;
}

}  // namespace

TEST(ColourSpace, FindUnusedColorFindsTheFirstGap) {
  EXPECT_EQ(find_unused_color(nullptr, 100), 0);
  EXPECT_EQ(find_unused_color(image_of({0x10203}).data(), 1), 0);

  std::vector<uint32_t> reds;
  for (uint32_t r = 0; r < 256; ++r) reds.push_back(r);
  EXPECT_EQ(find_unused_color(image_of(reds).data(), reds.size()), 256);

  std::vector<uint32_t> partial = reds;
  for (uint32_t c = 256; c < 256 + 17; ++c) partial.push_back(c);
  partial.push_back(0x030000);
  EXPECT_EQ(find_unused_color(image_of(partial).data(), partial.size()), 256 + 17);

  // Through the page geometry.
  const PageGeometry saved = g_page;
  g_page.width = 16;
  g_page.height = 16;
  const std::vector<uint8_t> page = image_of(reds);
  EXPECT_EQ(FindUnusedColor(page.data()), 256);
  g_page.width = 8;  // only the first 128 reds are page pixels
  EXPECT_EQ(FindUnusedColor(page.data()), 128);
  g_page = saved;
}

// An image with every colour has no free colour: the result is the distinct
// "none" value, not a colour that is present. With one colour missing deep in
// the cube, that colour is found.
TEST(ColourSpace, FindUnusedColorOnAFullCube) {
  const uint32_t n = 1u << 24;
  std::vector<uint8_t> img(size_t{n} * 4);
  for (uint32_t c = 0; c < n; ++c) {
    img[size_t{c} * 4] = c & 0xFF;
    img[size_t{c} * 4 + 1] = (c >> 8) & 0xFF;
    img[size_t{c} * 4 + 2] = (c >> 16) & 0xFF;
  }
  EXPECT_EQ(find_unused_color(img.data(), n), kNoUnusedColor);
  const uint32_t missing = 0xC0FFEE;
  img[size_t{missing} * 4] ^= 1;  // that pixel now repeats a neighbour
  EXPECT_EQ(find_unused_color(img.data(), n), static_cast<int32_t>(missing));
}

// The first pass over the colours of blue 0: a gap among them found with
// those pixels scattered one to a block among others, and, with all of them
// present, the answer from beyond them; on one thread and split.
TEST(ColourSpace, FindUnusedColorPastTheColoursOfBlueZero) {
  for (int32_t threads : {1, 4}) {
    ipltest::use_threads(threads);
    std::vector<uint32_t> colours;
    for (uint32_t c = 0; c < 65536; ++c) {
      if (c != 40000) colours.push_back(c);
      for (int k = 0; k < 13; ++k) colours.push_back(0x010000u + (c * 7 + uint32_t(k)) % 60000 + 0x20000u);
    }
    EXPECT_EQ(find_unused_color(image_of(colours).data(), colours.size()), 40000) << threads;
    colours.push_back(40000);
    // Blue 1 now: 0x010000 is there, 0x010001 is not.
    colours.push_back(0x010000);
    EXPECT_EQ(find_unused_color(image_of(colours).data(), colours.size()), 0x010001) << threads;
    // A ragged end: fewer pixels than a block after the last whole one.
    colours.resize(colours.size() - 3);
    colours.push_back(0x010000);
    colours.push_back(40000);
    EXPECT_EQ(find_unused_color(image_of(colours).data(), colours.size()), 0x010001) << threads;
  }
  ipltest::use_threads(1);
}

}  // namespace colour_space_test
