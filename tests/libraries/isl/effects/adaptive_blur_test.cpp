// The adaptive blur and adaptive sharpen against MagickWand's own operators
// on small pictures, and what the function does with odd arguments and with
// any number of threads.
#include <gtest/gtest.h>
#include <wand/MagickWand.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "libraries/isl/adaptive_blur.h"
#include "support/seeded_images.h"
#include "support/threads.h"

namespace adaptive_blur_test {

namespace {

using Bytes = std::vector<uint8_t>;
using isl::Adaptive;

// Blocks and discs of several levels over a gradient, under noise: edges,
// flat parts and soft parts; opaque, or with an alpha that varies from pixel
// to pixel over a ramp.
Bytes scene(int32_t w, int32_t h, uint32_t seed, bool opaque = false) {
  return fixtures::drawn_picture(w, h, 4, seed, [&](int32_t x, int32_t y, int32_t c, int r) {
    const int noise = r & 15;
    const int dx = x - w / 3, dy = y - h / 2;
    const bool disc = dx * dx + dy * dy < (h / 4) * (h / 4);
    const int block = ((x / 23 + y / 17 + c) % 3) * 70;
    const int ramp = (x * 60) / w;
    return c == 3 ? (opaque ? 255 : 120 + (x * 135) / w + noise * 7) : (disc ? 200 - c * 40 : block + ramp) + noise;
  });
}

// MagickWand's operator on the picture.
Bytes magick(const Bytes& src, int32_t w, int32_t h, double radius, double sigma, Adaptive kind) {
  MagickWandGenesis();
  MagickWand* wand = NewMagickWand();
  Bytes out(src.size());
  EXPECT_EQ(MagickConstituteImage(wand, size_t(w), size_t(h), "RGBA", CharPixel, src.data()), MagickTrue);
  const MagickBooleanType done = kind == Adaptive::blur ? MagickAdaptiveBlurImage(wand, radius, sigma)
                                                        : MagickAdaptiveSharpenImage(wand, radius, sigma);
  EXPECT_EQ(done, MagickTrue);
  EXPECT_EQ(MagickExportImagePixels(wand, 0, 0, size_t(w), size_t(h), "RGBA", CharPixel, out.data()), MagickTrue);
  DestroyMagickWand(wand);
  return out;
}

Bytes ours(const Bytes& src, int32_t w, int32_t h, double radius, double sigma, Adaptive kind) {
  Bytes out(src.size(), 0xEE);
  EXPECT_TRUE(isl::adaptive_filter(src.data(), w, h, w * 4, out.data(), w * 4, radius, sigma, kind));
  return out;
}

struct Difference {
  int worst = 0;
  size_t differ = 0, beyond_one = 0;
  double mean = 0;
};

Difference difference(const Bytes& a, const Bytes& b) {
  Difference d;
  for (size_t i = 0; i < a.size(); ++i) {
    const int e = std::abs(int(a[i]) - int(b[i]));
    d.worst = std::max(d.worst, e);
    d.differ += e != 0;
    d.beyond_one += e > 1;
    d.mean += e;
  }
  d.mean /= double(a.size());
  return d;
}

struct Setting {
  Adaptive kind;
  double radius, sigma;
};

// The dialog's ends and middles, a radius of 0 (the width chosen from sigma),
// a sigma beyond the radius, a fractional radius (an even edge-map blur row)
// and the negative sigma a low "Sigma Adjust" gives the sharpen.
const Setting kSettings[] = {
    {Adaptive::blur, 1.0, 1.0},        {Adaptive::blur, 3.0, 4.5},       {Adaptive::blur, 10.0, 10.0},
    {Adaptive::blur, 25.0, 30.0},      {Adaptive::blur, 0.0, 2.0},       {Adaptive::blur, 2.5, 0.7},
    {Adaptive::blur, 50.0, 55.0},      {Adaptive::blur, 37.7, 38.2},     {Adaptive::sharpen, 1.0, 1.0},
    {Adaptive::sharpen, 3.0, 1.5},     {Adaptive::sharpen, 10.0, 10.0},  {Adaptive::sharpen, 25.0, 20.0},
    {Adaptive::sharpen, 0.0, 2.0},     {Adaptive::sharpen, 0.0, -3.0},   {Adaptive::sharpen, 2.0, -1.5},
    {Adaptive::sharpen, 50.0, 55.0},   {Adaptive::sharpen, 12.3, 9.9},
};

testing::Message describe(const Setting& c) {
  return testing::Message() << (c.kind == Adaptive::blur ? "blur" : "sharpen") << " radius " << c.radius
                            << " sigma " << c.sigma;
}

}  // namespace

// Opaque pictures: bytes agree within one unit, and differ at all only where
// a value lies within a millionth of a rounding step (single-precision sums):
// at most 1 in 2000 bytes.
TEST(ImagingAdaptiveFilter, MatchesMagickWandOnOpaquePictures) {
  constexpr int32_t W = 96, H = 72;
  const Bytes src = scene(W, H, 7, true);
  for (const Setting& c : kSettings) {
    SCOPED_TRACE(describe(c));
    const Bytes got = ours(src, W, H, c.radius, c.sigma, c.kind);
    const Difference d = difference(got, magick(src, W, H, c.radius, c.sigma, c.kind));
    EXPECT_LE(d.worst, 1);
    EXPECT_LE(d.differ, got.size() / 2000) << d.differ << " of " << got.size();
    EXPECT_NE(got, src);
  }
}

// With alpha the edge map weights colours by alpha. Where a pixel's alpha
// equals its square's mean the weights cancel, and MagickWand's value there
// comes from the rounding of its sums (0 or 65535 either way round); ours
// takes the exact sum. Such pixels are rare when alpha varies: at most 1 in
// 500 bytes differ by more than a unit, the mean difference stays below 0.02.
TEST(ImagingAdaptiveFilter, MatchesMagickWandOnTranslucentPictures) {
  constexpr int32_t W = 96, H = 72;
  const Bytes src = scene(W, H, 7);
  for (const Setting& c : kSettings) {
    SCOPED_TRACE(describe(c));
    const Bytes got = ours(src, W, H, c.radius, c.sigma, c.kind);
    const Difference d = difference(got, magick(src, W, H, c.radius, c.sigma, c.kind));
    EXPECT_LE(d.beyond_one, got.size() / 500) << d.beyond_one << " of " << got.size();
    EXPECT_LT(d.mean, 0.02);
    for (size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], src[i]) << "alpha is copied";
  }
}

TEST(ImagingAdaptiveFilter, NoSigmaCopiesAndBadArgumentsLeaveTheTarget) {
  constexpr int32_t W = 20, H = 10;
  const Bytes src = scene(W, H, 3);
  EXPECT_EQ(ours(src, W, H, 5.0, 0.0, Adaptive::blur), src);
  EXPECT_EQ(ours(src, W, H, 5.0, 1e-13, Adaptive::sharpen), src);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Bytes dst(src.size(), 0xEE);
  const Bytes untouched = dst;
  EXPECT_FALSE(isl::adaptive_filter(src.data(), W, H, W * 4, dst.data(), W * 4, nan, 1.0, Adaptive::blur));
  EXPECT_FALSE(isl::adaptive_filter(src.data(), W, H, W * 4, dst.data(), W * 4, 1.0, nan, Adaptive::blur));
  EXPECT_FALSE(isl::adaptive_filter(src.data(), W, H, W * 4, dst.data(), W * 4, 500.0, 5.0, Adaptive::sharpen));
  EXPECT_FALSE(isl::adaptive_filter(src.data(), W, H, W * 4, dst.data(), W * 4 - 1, 1.0, 1.0, Adaptive::blur));
  EXPECT_FALSE(isl::adaptive_filter(nullptr, W, H, W * 4, dst.data(), W * 4, 1.0, 1.0, Adaptive::blur));
  EXPECT_EQ(dst, untouched);
  Bytes same = src;
  EXPECT_FALSE(isl::adaptive_filter(same.data(), W, H, W * 4, same.data(), W * 4, 1.0, 1.0, Adaptive::blur));
  EXPECT_EQ(same, src);
}

// One pixel, one row, one column and kernels wider than the picture: the
// edges repeat in every direction.
TEST(ImagingAdaptiveFilter, ThinPicturesMatchMagickWand) {
  for (const auto& [w, h] : {std::pair{1, 1}, std::pair{37, 1}, std::pair{1, 29}, std::pair{3, 40}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const Bytes src = scene(w, h, 11, true);
    for (const Adaptive kind : {Adaptive::blur, Adaptive::sharpen}) {
      const Difference d = difference(ours(src, w, h, 6.0, 6.5, kind), magick(src, w, h, 6.0, 6.5, kind));
      EXPECT_LE(d.worst, 1);
    }
  }
}

TEST(ImagingAdaptiveFilter, ResultDoesNotDependOnThreads) {
  constexpr int32_t W = 400, H = 300;
  const Bytes src = scene(W, H, 5);
  for (const Adaptive kind : {Adaptive::blur, Adaptive::sharpen}) {
    ipltest::use_threads(1);
    const Bytes one = ours(src, W, H, 12.0, 12.5, kind);
    ipltest::use_threads(7);
    const Bytes seven = ours(src, W, H, 12.0, 12.5, kind);
    ipltest::use_threads(0);
    EXPECT_EQ(one, seven);
  }
}

}  // namespace adaptive_blur_test
