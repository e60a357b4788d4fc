// The imaging layer's Gaussian blur against a direct double-precision
// convolution, and its invariants.
#include <gtest/gtest.h>
#include "support/threads.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/blur_effects.h"
#include "support/seeded_images.h"

namespace gaussian_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

// Separable convolution with the sampled, normalised Gaussian over +-8 sigma,
// edges repeated, in double; channel c of every bpp-byte pixel, rows w x bpp.
std::vector<double> reference(const Bytes& src, int w, int h, int bpp, int c, double sigma) {
  const int r = int(std::ceil(8 * sigma));
  std::vector<double> k(size_t(2 * r + 1));
  double sum = 0;
  for (int i = -r; i <= r; ++i) sum += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  for (auto& v : k) v /= sum;
  auto clampi = [](int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); };
  std::vector<double> mid(size_t(w * h)), out(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i) a += k[size_t(i + r)] * src[size_t((y * w + clampi(x + i, w)) * bpp + c)];
      mid[size_t(y * w + x)] = a;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double a = 0;
      for (int i = -r; i <= r; ++i) a += k[size_t(i + r)] * mid[size_t(clampi(y + i, h) * w + x)];
      out[size_t(y * w + x)] = a;
    }
  return out;
}

}  // namespace

// Every selected channel within 0.55 of a unit of the exact blur, over the
// range of sigma the filters use (0.6 is the smallest "Gaussian Blur"): by
// the sampled kernel up to sigma 9, by the recursive filter above it.
TEST(ImagingGaussian, MatchesDirectConvolution) {
  struct Case {
    int bpp;
    uint32_t mask;
    double sigma;
  } cases[] = {{1, 271, 0.6}, {1, 271, 3.3}, {3, 263, 1.0}, {4, 271, 0.6}, {4, 271, 2.0},
               {4, 271, 7.5}, {4, 271, 9.0}, {3, 263, 9.5}, {4, 15, 20.0}, {4, 264, 4.0}, {4, 7, 0.45}, {1, 271, 0.2}};
  const int w = 53, h = 41;
  for (const Case& t : cases) {
    // Noise under a few hard-edged blocks: both detail and steps.
    Bytes src = noise(size_t(w * h * t.bpp), uint32_t(t.bpp * 1000 + t.sigma * 10));
    for (int y = 10; y < 25; ++y)
      for (int x = 5; x < 30; ++x) src[size_t((y * w + x) * t.bpp)] = 255;
    Bytes dst(src.size(), 0xCD);
    ASSERT_EQ(is5_GaussianBlurImage(src.data(), w, h, t.bpp, w * t.bpp, dst.data(), w * t.bpp,
                                    t.sigma, t.mask),
              1);
    for (int c = 0; c < t.bpp; ++c) {
      const bool selected = (t.mask >> c) & 1;
      const auto ref = reference(src, w, h, t.bpp, c, t.sigma);
      for (int i = 0; i < w * h; ++i) {
        const int got = dst[size_t(i * t.bpp + c)];
        if (!selected) {
          ASSERT_EQ(got, src[size_t(i * t.bpp + c)]) << "unselected channel " << c;
          continue;
        }
        ASSERT_NEAR(got, ref[size_t(i)], 0.55)
            << "bpp " << t.bpp << " sigma " << t.sigma << " channel " << c << " pixel " << i;
      }
    }
  }
}

TEST(ImagingGaussian, UniformStaysUniformAtEverySigma) {
  for (double sigma : {0.05, 0.6, 2.0, 31.0, 200.0, 1000.0, 1e9})
    for (int bpp : {1, 3, 4}) {
      const int w = 37, h = 23, row = w * bpp + 5;
      Bytes src(size_t(row * h));
      for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i % row % bpp == 0 ? 255 : 3 + 70 * (i % row % bpp));
      Bytes dst(src.size(), 0);
      ASSERT_EQ(is5_GaussianBlurImage(src.data(), w, h, bpp, row, dst.data(), row, sigma, 271), 1);
      for (int y = 0; y < h; ++y)
        ASSERT_EQ(0, std::memcmp(&dst[size_t(y * row)], &src[size_t(y * row)], size_t(w * bpp)))
            << "sigma " << sigma << " bpp " << bpp << " row " << y;
    }
}

// Sigma that means no blur copies; the padding beyond each row is not written.
TEST(ImagingGaussian, NoBlurValuesCopy) {
  const int w = 9, h = 6, row = w * 4 + 3;
  const Bytes src = noise(size_t(row * h), 7);
  for (double sigma : {0.0, -3.0, 0.01, std::nan("")}) {
    Bytes dst(src.size(), 0xEE);
    ASSERT_EQ(is5_GaussianBlurImage(src.data(), w, h, 4, row, dst.data(), row, sigma, 271), 1);
    for (int y = 0; y < h; ++y) {
      ASSERT_EQ(0, std::memcmp(&dst[size_t(y * row)], &src[size_t(y * row)], size_t(w * 4)));
      for (int i = w * 4; i < row && y < h - 1; ++i) ASSERT_EQ(dst[size_t(y * row + i)], 0xEE);
    }
  }
}

TEST(ImagingGaussian, BadArgumentsFailAndLeaveTheTarget) {
  Bytes src(64 * 4, 9), dst(64 * 4, 0x55);
  const Bytes before = dst;
  EXPECT_EQ(is5_GaussianBlurImage(nullptr, 8, 8, 4, 32, dst.data(), 32, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 8, 8, 4, 32, nullptr, 32, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 8, 8, 2, 16, dst.data(), 16, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 8, 8, 4, 31, dst.data(), 32, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 0, 8, 4, 32, dst.data(), 32, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 8, -1, 4, 32, dst.data(), 32, 2.0, 271), 0);
  EXPECT_EQ(is5_GaussianBlurImage(src.data(), 8, 4, 4, 32, src.data() + 64, 32, 2.0, 271), 0);
  EXPECT_EQ(dst, before);
}

// A page split among threads gives the same bytes as one thread.
TEST(ImagingGaussian, ThreadCountDoesNotChangeTheResult) {
  const int w = 320, h = 240;
  const Bytes src = noise(size_t(w * h * 4), 11);
  Bytes one(src.size()), many(src.size());
  ipltest::use_threads(1);
  ASSERT_EQ(is5_GaussianBlurImage(src.data(), w, h, 4, w * 4, one.data(), w * 4, 9.0, 271), 1);
  ipltest::use_threads(4);
  ASSERT_EQ(is5_GaussianBlurImage(src.data(), w, h, 4, w * 4, many.data(), w * 4, 9.0, 271), 1);
  ipltest::use_threads(0);
  EXPECT_EQ(one, many);
}

}  // namespace gaussian_test
