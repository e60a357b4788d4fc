// Blur filters run end to end through MRL_IPLImageProcess, and the RGB24
// buffer blur export.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "morlith/core/page/alloc.h"
#include "morlith/outside/wand.h"
#include "libraries/isl/blur_effects.h"
#include "support/page_fixture.h"

namespace blur_filters_test {

using namespace ipltest;

namespace {

struct Settings {
  const char* name;
  int32_t slider[6] = {};
  int32_t flag1 = 0;
};

int32_t run(const Settings& s) {
  return MRL_IPLImageProcess(0, s.name, 5, s.slider[0], s.slider[1], s.slider[2], s.slider[3], s.slider[4],
                             s.slider[5], 0, 0, s.flag1, 0, 0, 0, 0, 0, 0, 0, 0, "");
}

Settings with(const char* name, std::initializer_list<int32_t> sliders, int32_t flag1 = 0) {
  Settings s{name};
  int i = 0;
  for (int32_t v : sliders) s.slider[i++] = v;
  s.flag1 = flag1;
  return s;
}

using PageCall = std::function<int32_t(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h)>;

// What a library block leaves: the call on the premultiplied image,
// un-premultiplied.
Pixels premultiplied_call(const Pixels& img, int32_t w, int32_t h, const PageCall& call) {
  Pixels src = img, dst(img.size(), 0);
  MRL_AdjustRGBA32PreFilter(src.data(), w, h);
  EXPECT_EQ(call(src.data(), dst.data(), w, h), 1);
  MRL_AdjustRGBA32PostFilter(dst.data(), w, h);
  return dst;
}

// What the RGB24 block leaves: the call on the colour as stored, alpha kept.
Pixels colour_call(const Pixels& img, int32_t w, int32_t h, const PageCall& call) {
  const size_t n = size_t(w) * size_t(h);
  Pixels rgb(n * 3), out(n * 3);
  for (size_t i = 0; i < n; ++i) std::memcpy(&rgb[i * 3], &img[i * 4], 3);
  EXPECT_EQ(call(rgb.data(), out.data(), w, h), 1);
  Pixels res = img;
  for (size_t i = 0; i < n; ++i) std::memcpy(&res[i * 4], &out[i * 3], 3);
  return res;
}

class Blurs : public IplPage {};

// Each new block at settings that blur, and whether it premultiplies.
struct Blurring {
  Settings s;
  bool premultiplied;
};
const Blurring kBlurring[] = {
    {with("Blur More", {100, 1000}), true},
    {with("Gaussian Blur", {50}), true},
    {with("Motion Blur", {500, 300, 100}), true},
    {with("Motion Blur 2", {500, 300}), true},
    {with("Radial Blur", {500, 400}), true},
    {with("Radial Blur 2", {1000, 500, 500, 500}), true},
    {with("Zoom Blur", {1000, 400}), true},
    {with("Zoom Blur 2", {600, 800, 500}), true},
    {with("Surface Blur", {500, 1000}, 1), false},
    {with("Noise Reduction 2", {500, 1000}, 1), false},
    {with("Haze Blur", {30, 500}), false},
};

}  // namespace

// Each block hands the imaging layer the values its dialog settings stand for.
TEST_F(Blurs, EachBlockMakesItsCallWithTheDialogValues) {
  struct Case {
    Settings s;
    int32_t w, h;
    bool premultiplied;  // else the colour as stored
    PageCall call;
  };
  auto blur_more = [](int32_t r, double k) {
    return [=](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) { return ISE40_BlurImage(s, w, h, d, 4, w * 4, w * 4, r, k, 15); };
  };
  auto gaussian = [](double sigma) {
    return [=](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) { return is5_GaussianBlurImage(s, w, h, 4, w * 4, d, w * 4, sigma, 271); };
  };
  auto path = [](double angle, double amount, int32_t steps, int32_t kind) {
    return [=](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) {
      return ISE3MotionBlur(s, w, h, w * 4, d, w * 4, 4, angle, amount, steps, kind);
    };
  };
  auto bilateral = [](int32_t radius, double sigma) {
    return [=](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) {
      return is5_BilateralFilterImage(s, w, h, 3, w * 3, d, w * 3, radius, 0, sigma, 263);
    };
  };
  const Case cases[] = {
      {with("Blur More", {250, 600}), 23, 17, true, blur_more(5, double(0.6f))},
      {with("Blur More", {40, 1000}), 23, 17, true, blur_more(0, 1.0)},
      {with("Gaussian Blur", {0}), 23, 17, true, gaussian(double(0.6f))},
      {with("Gaussian Blur", {300}), 23, 17, true, gaussian(double(12.6f))},
      // "Proportional": 100 % of a twentieth of the longer side; any low byte counts.
      {with("Gaussian Blur", {1000}, 2), 400, 300, true, gaussian(20.0)},
      {with("Gaussian Blur", {1000}, 0x100), 400, 300, true, gaussian(double(40.6f))},
      {with("Motion Blur", {500, 200, 50}), 23, 17, true, path(0.0, 4.0, 5, 0)},
      {with("Motion Blur", {750, 450, 1000}), 23, 17, true, path(90.0, 9.0, 100, 0)},
      {with("Motion Blur 2", {250, 300}), 23, 17, true,
       [](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) {
         return is5_MotionBlur(s, w, h, 4, w * 4, d, w * 4, double(-90.0f * 0.0174532925f), 8.0, 15);
       }},
      {with("Radial Blur", {300, 400}), 23, 17, true, path(0.0, 6.0, 40, 1)},
      {with("Zoom Blur", {500, 100}), 23, 17, true, path(0.0, 10.0, 10, 2)},
      // Centred on (W / 2, H / 2), truncated.
      {with("Radial Blur 2", {900, 500, 500, 500}), 23, 17, true,
       [](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) {
         const ISPoint c{11, 8};
         return is5_RadialBlur(s, w, h, 4, w * 4, d, w * 4, double(90.0f * 0.0027777778f), 0.5, &c, 15);
       }},
      {with("Zoom Blur 2", {600, 250, 750}), 23, 17, true,
       [](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) {
         const ISPoint c{5, 12};
         return is5_ZoomBlur(s, w, h, 4, w * 4, d, w * 4, double(60.0f * 0.01f), &c, 15);
       }},
      // Both sliders 0: radius 1, sigma 0.1.
      {with("Surface Blur", {0, 0}), 23, 17, false, bilateral(1, double(0.1f))},
      {with("Surface Blur", {100, 400}), 23, 17, false, bilateral(2, 10.0)},
      {with("Noise Reduction 2", {100, 400}, 1), 23, 17, false, bilateral(10, 10.0)},
      {with("Noise Reduction 2", {100, 400}, 2), 23, 17, false, bilateral(2, 10.0)},
  };
  for (const Case& c : cases) {
    const Pixels img = seeded_rgba(c.w, c.h, 40);
    ready(c.w, c.h, img);
    const Pixels want = c.premultiplied ? premultiplied_call(img, c.w, c.h, c.call) : colour_call(img, c.w, c.h, c.call);
    ASSERT_EQ(run(c.s), 1);
    EXPECT_TRUE(same_picture(layer(), want)) << c.s.name << " slider1 " << c.s.slider[0];
    TearDown();
  }
}

// "Haze Blur" is MagickWand's adaptive blur of the layer as it is.
TEST_F(Blurs, HazeBlurIsMagickWandsAdaptiveBlur) {
  const int32_t w = 19, h = 13;
  const Pixels img = seeded_rgba(w, h, 41, true);
  ready(w, h, img);
  ASSERT_EQ(run(with("Haze Blur", {40, 700})), 1);  // radius 4, sigma 2 + 4
  MagickWand* wand = NewMagickWand();
  ASSERT_TRUE(mrl::MagickConstituteRGBA32(wand, img.data(), w, h));
  ASSERT_NE(MagickAdaptiveBlurImage(wand, 4.0, 6.0), MagickFalse);
  Pixels want(img.size());
  ASSERT_TRUE(mrl::MagickExportRGBA32(wand, want.data(), w, h));
  DestroyMagickWand(wand);
  EXPECT_TRUE(same_picture(layer(), want));
}

// Settings that name no blur leave an opaque layer exactly as it was.
TEST_F(Blurs, ZeroStrengthIsTheIdentity) {
  const Settings cases[] = {
      with("Blur More", {0, 1000}),         with("Blur More", {600, 0}),
      with("Motion Blur", {300, 0, 500}),   with("Motion Blur", {300, 500, 10}),
      with("Radial Blur", {0, 500}),        with("Radial Blur 2", {0, 500, 300, 300}),
      with("Zoom Blur", {0, 500}),          with("Zoom Blur 2", {0, 500, 500}),
      with("Surface Blur", {0, 0}),         with("Noise Reduction 2", {0, 0}, 1),
      with("Haze Blur", {0, 500}),
  };
  const int32_t w = 17, h = 11;
  const Pixels img = seeded_rgba(w, h, 42, true);
  for (const Settings& s : cases) {
    ready(w, h, img);
    ASSERT_EQ(run(s), 1);
    EXPECT_EQ(layer(), img) << s.name;
    TearDown();
  }
}

// A uniform layer stays uniform, a fully transparent one transparent.
TEST_F(Blurs, UniformAndTransparentLayersStaySo) {
  const int32_t w = 16, h = 12;
  for (const Blurring& b : kBlurring) {
    for (uint8_t alpha : {uint8_t(255), uint8_t(128)}) {
      const Pixels img = solid_rgba(w, h, 30, 140, 220, alpha);
      ready(w, h, img);
      ASSERT_EQ(run(b.s), 1);
      const Pixels out = layer();
      if (alpha == 255) {
        EXPECT_EQ(out, img) << b.s.name;
      }
      for (size_t i = 4; i < out.size(); ++i) ASSERT_EQ(out[i], out[i % 4]) << b.s.name << " alpha " << int(alpha);
      TearDown();
    }
    ready(w, h, solid_rgba(w, h, 0, 0, 0, 0));
    ASSERT_EQ(run(b.s), 1);
    const Pixels out = layer();
    for (size_t i = 3; i < out.size(); i += 4) ASSERT_EQ(out[i], 0) << b.s.name;
    TearDown();
  }
}

// Opaque red left of a quarter of the page, green at alpha 64 right of it.
// Where a blur mixes a share f of red into a pixel its alpha is
// 64 + 191 f; on premultiplied colour red : green is then 255 f : 64 (1 - f),
// where a blur of the colour as stored would give f : (1 - f). The blocks on
// the colour alone keep the alpha and mix the colour as stored (the colours
// here are close enough for the edge-preserving ones to mix them).
TEST_F(Blurs, HalfTransparentEdgesShowThePremultiplication) {
  const int32_t w = 32, h = 20;
  auto edge = [&](const char* left, const char* right) {
    Pixels img(size_t(w) * h * 4);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) std::memcpy(fixtures::px(img, w, x, y), x < w / 4 ? left : right, 4);
    return img;
  };
  const Pixels red_green = edge("\xFF\x00\x00\xFF", "\x00\xFF\x00\x40");
  const Pixels close = edge("\x96\x64\x00\xFF", "\x64\x96\x00\x40");  // (150, 100) and (100, 150)
  for (const Blurring& b : kBlurring) {
    if (std::string(b.s.name) == "Haze Blur") continue;  // MagickWand's own arithmetic
    const Pixels& img = b.premultiplied ? red_green : close;
    ready(w, h, img);
    ASSERT_EQ(run(b.s), 1);
    const Pixels out = layer();
    int mixed = 0;
    for (size_t i = 0; i < out.size(); i += 4) {
      const double red = out[i], green = out[i + 1], a = out[i + 3];
      if (!b.premultiplied) {
        ASSERT_EQ(a, img[i + 3]) << b.s.name;
        if (red > 100 && red < 150 && red != img[i]) ++mixed;
        continue;
      }
      if (a < 80 || a > 240) continue;
      const double f = (a - 64) / 191;
      ++mixed;
      EXPECT_NEAR(red * 64 * (1 - f), green * 255 * f, 3 * 255 * f + 3 * 64)
          << b.s.name << " pixel " << i / 4 << " alpha " << a;
    }
    EXPECT_GT(mixed, 0) << b.s.name;
    TearDown();
  }
}

TEST_F(Blurs, BlurMoreSpreadsASpeckOverItsSquare) {
  const int32_t n = 7;
  Pixels img = solid_rgba(n, n, 0, 0, 0, 255);
  std::memcpy(fixtures::px(img, n, 3, 3), "\xFF\xFF\xFF\xFF", 4);
  ready(n, n, img);
  ASSERT_EQ(run(with("Blur More", {50, 1000})), 1);  // radius 1, full strength
  const Pixels out = layer();
  for (int32_t y = 0; y < n; ++y)
    for (int32_t x = 0; x < n; ++x) {
      const uint8_t* p = &out[size_t(y * n + x) * 4];
      const int want = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1 ? 28 : 0;  // 255 / 9
      EXPECT_EQ(p[0], want) << x << "," << y;
      EXPECT_EQ(p[2], want);
      EXPECT_EQ(p[3], 255);
    }
}

TEST_F(Blurs, HorizontalMotionBlurTrailsAVerticalLine) {
  const int32_t w = 21, h = 5;
  Pixels img = solid_rgba(w, h, 0, 0, 0, 255);
  for (int32_t y = 0; y < h; ++y) std::memcpy(fixtures::px(img, w, 10, y), "\xC8\xC8\xC8\xFF", 4);
  ready(w, h, img);
  ASSERT_EQ(run(with("Motion Blur", {500, 200, 50})), 1);  // angle 0, 4 pixels, 5 steps
  const Pixels out = layer();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(out[size_t(y * w + x) * 4], x >= 10 && x <= 14 ? 40 : 0) << x << "," << y;
}

// ---- MRL_BlurMoreBufferRGB24 ----

namespace {

Pixels rgb_noise(int32_t w, int32_t h, uint32_t seed) {
  Pixels v(size_t(w) * size_t(h) * 3);
  for (auto& b : v) {
    seed = seed * 214013u + 2531011u;
    b = uint8_t(seed >> 16);
  }
  return v;
}

bool fail_everything(uint64_t, void*) { return true; }

}  // namespace

TEST(BlurMoreBuffer, BlursWithAFifthOfTheRadius) {
  const int32_t w = 31, h = 29;
  const Pixels src = rgb_noise(w, h, 3);
  Pixels buf = src, want(src.size());
  MRL_BlurMoreBufferRGB24(buf.data(), w, h, 55, 100);
  ASSERT_EQ(ISE3BlurImage(src.data(), w, h, want.data(), 3, w * 3, w * 3, 11, 1.0, 15), 1);
  EXPECT_EQ(buf, want);
  buf = src;
  MRL_BlurMoreBufferRGB24(buf.data(), w, h, 12, 40);
  ASSERT_EQ(ISE3BlurImage(src.data(), w, h, want.data(), 3, w * 3, w * 3, 2, double(0.4f), 15), 1);
  EXPECT_EQ(buf, want);
}

// Radius 4 passes 0 and -9 passes -1: neither blurs. Null buffers, empty or
// oversized pages and a failed allocation leave the buffer alone.
TEST(BlurMoreBuffer, WhatDoesNothing) {
  const int32_t w = 9, h = 7;
  const Pixels src = rgb_noise(w, h, 4);
  for (int32_t radius : {4, -9, 0}) {
    Pixels buf = src;
    MRL_BlurMoreBufferRGB24(buf.data(), w, h, radius, 100);
    EXPECT_EQ(buf, src) << radius;
  }
  MRL_BlurMoreBufferRGB24(nullptr, w, h, 55, 100);
  Pixels buf = src;
  for (auto [bw, bh] : {std::pair{0, h}, {w, -1}, {INT32_MAX, INT32_MAX}, {1 << 30, 1}}) {
    MRL_BlurMoreBufferRGB24(buf.data(), bw, bh, 55, 100);
    EXPECT_EQ(buf, src) << bw << " x " << bh;
  }
  mrl::set_alloc_fail_hook(fail_everything, nullptr);
  MRL_BlurMoreBufferRGB24(buf.data(), w, h, 55, 100);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(buf, src);
}

}  // namespace blur_filters_test
