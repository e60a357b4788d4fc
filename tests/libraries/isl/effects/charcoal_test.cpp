// Our own charcoal drawing against MagickWand's CharcoalImage on small
// pictures, over the dialog's range of radius and sigma.
#include <gtest/gtest.h>
#include <wand/MagickWand.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "libraries/isl/charcoal.h"
#include "support/seeded_images.h"
#include "support/threads.h"

namespace charcoal_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Blocks and a ramp under noise; opaque, or with an alpha that varies from
// pixel to pixel.
Bytes drawing(int32_t w, int32_t h, uint32_t seed, bool opaque) {
  return fixtures::drawn_picture(w, h, 4, seed, [&](int32_t x, int32_t y, int32_t c, int r) {
    return c == 3 ? (opaque ? 255 : 150 + (x * 90) / w + (r >> 4 & 63))
                  : ((x / 13 + y / 11 + c) % 3) * 80 + (x * 30) / w + (r & 15);
  });
}

Bytes magick_charcoal(const Bytes& src, int32_t w, int32_t h, double radius, double sigma) {
  MagickWandGenesis();
  MagickWand* wand = NewMagickWand();
  Bytes out(src.size());
  EXPECT_EQ(MagickConstituteImage(wand, size_t(w), size_t(h), "RGBA", CharPixel, src.data()), MagickTrue);
  EXPECT_EQ(MagickCharcoalImage(wand, radius, sigma), MagickTrue);
  EXPECT_EQ(MagickExportImagePixels(wand, 0, 0, size_t(w), size_t(h), "RGBA", CharPixel, out.data()), MagickTrue);
  DestroyMagickWand(wand);
  return out;
}

}  // namespace

// Where a pixel's alpha equals the mean alpha of its edge square, the edge
// map's weights cancel and, unless every alpha there is 0 or 255 (weights
// exactly 0 or 1), MagickWand's value comes from the rounding of its sums;
// the blur spreads it over its reach. Pixels that far from every
// such pixel (all pixels of an opaque picture) agree within a unit, and
// differ at all only where a sum lands within a millionth of a rounding step
// (single-precision blur sums, whose units the normalisation stretches): at
// most 1 in 1000 bytes of an opaque picture, 1 in 100 with alpha weights.
std::vector<bool> away_from_cancelling(const Bytes& src, int32_t w, int32_t h, int32_t side, int32_t reach) {
  const int32_t r = side / 2;
  std::vector<bool> cancelling(size_t(w) * h, false), away(size_t(w) * h, true);
  auto alpha = [&](int32_t x, int32_t y) {
    return int64_t(src[(size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)) * 4 + 3]);
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int64_t sum = 0;
      bool inexact = false;  // an alpha whose weight a / 255 rounds
      for (int32_t v = -r; v <= r; ++v)
        for (int32_t u = -r; u <= r; ++u) {
          const int64_t a = alpha(x + u, y + v);
          sum += a;
          inexact |= a != 0 && a != 255;
        }
      cancelling[size_t(y) * w + x] = inexact && int64_t(side) * side * alpha(x, y) == sum;
    }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (cancelling[size_t(y) * w + x])
        for (int32_t v = -reach; v <= reach; ++v)
          for (int32_t u = -reach; u <= reach; ++u)
            if (x + u >= 0 && x + u < w && y + v >= 0 && y + v < h) away[size_t(y + v) * w + x + u] = false;
  return away;
}

TEST(ImagingCharcoal, MatchesMagickWand) {
  constexpr int32_t W = 80, H = 60;
  const struct {
    double radius, sigma;
  } cases[] = {{2.0, 2.0}, {4.0, 4.0}, {0.0, 0.0}, {1.6, 0.4}, {3.2, 0.0}, {0.0, 2.8}, {4.0, 1.0}};
  for (const bool opaque : {true, false}) {
    const Bytes src = drawing(W, H, 5, opaque);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "radius " << c.radius << " sigma " << c.sigma << (opaque ? "" : " translucent"));
      Bytes got(src.size(), 0xEE);
      ASSERT_TRUE(isl::charcoal_rgba(src.data(), W, H, W * 4, got.data(), W * 4, c.radius, c.sigma));
      const Bytes want = magick_charcoal(src, W, H, c.radius, c.sigma);
      // The edge square's side and the blur's reach (the row for a radius of
      // 0 is about 4 sigma each side).
      const int32_t side = c.radius > 0 ? 2 * int32_t(std::ceil(c.radius)) + 1 : 5;
      const int32_t reach = c.radius >= 1 ? int32_t(c.radius) + 1 : int32_t(std::ceil(c.sigma * 4)) + 1;
      const std::vector<bool> away = away_from_cancelling(src, W, H, side, reach);
      size_t differ = 0, compared = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        if (!away[i / 4]) continue;
        ++compared;
        const int d = std::abs(int(got[i]) - int(want[i]));
        ASSERT_LE(d, 1) << "pixel " << i / 4;
        differ += d != 0;
      }
      EXPECT_LE(differ, compared / (opaque ? 1000 : 100)) << differ;
      EXPECT_GT(compared, got.size() * 3 / 4);
    }
  }
}

// Bad planes, NaN settings and kernels wider than the operator takes fail
// and leave the target as it was.
TEST(ImagingCharcoal, BadArgumentsLeaveTheTarget) {
  constexpr int32_t W = 20, H = 10;
  const Bytes src = drawing(W, H, 2, false);
  Bytes dst(src.size(), 0xEE);
  const Bytes untouched = dst;
  const double nan = std::nan("");
  EXPECT_FALSE(isl::charcoal_rgba(src.data(), W, H, W * 4, dst.data(), W * 4, nan, 1.0));
  EXPECT_FALSE(isl::charcoal_rgba(src.data(), W, H, W * 4, dst.data(), W * 4, 1.0, nan));
  EXPECT_FALSE(isl::charcoal_rgba(src.data(), W, H, W * 4, dst.data(), W * 4, 500.0, 1.0));
  EXPECT_FALSE(isl::charcoal_rgba(src.data(), W, H, W * 4, dst.data(), W * 4 - 1, 1.0, 1.0));
  EXPECT_FALSE(isl::charcoal_rgba(nullptr, W, H, W * 4, dst.data(), W * 4, 1.0, 1.0));
  EXPECT_FALSE(isl::charcoal_rgba(src.data(), 0, H, W * 4, dst.data(), W * 4, 1.0, 1.0));
  EXPECT_EQ(dst, untouched);
  Bytes same = src;
  EXPECT_FALSE(isl::charcoal_rgba(same.data(), W, H, W * 4, same.data(), W * 4, 1.0, 1.0));
  EXPECT_EQ(same, src);
}

TEST(ImagingCharcoal, ResultDoesNotDependOnThreads) {
  const Bytes src = drawing(300, 200, 8, false);
  Bytes one(src.size()), many(src.size());
  ipltest::use_threads(1);
  ASSERT_TRUE(isl::charcoal_rgba(src.data(), 300, 200, 1200, one.data(), 1200, 3.0, 2.5));
  ipltest::use_threads(6);
  ASSERT_TRUE(isl::charcoal_rgba(src.data(), 300, 200, 1200, many.data(), 1200, 3.0, 2.5));
  ipltest::use_threads(0);
  EXPECT_EQ(one, many);
}

}  // namespace charcoal_test
