// The neighbourhood statistics of the imaging layer against a plain reference
// that visits every window: the sliding sums, running extremes and running
// histograms must agree with it at the edges, for even sizes, for windows
// beyond the image, with a channel mask and on the threaded path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "libraries/isl/neighbourhood_effects.h"
#include "support/seeded_images.h"

namespace neighbourhood_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Call = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t,
                         uint32_t);

using fixtures::noise;

enum class Stat { arithmetic, geometric, harmonic, maximum, minimum, midpoint, median };

struct Filter {
  const char* name;
  Call call;
  Stat stat;
};
const Filter kFilters[] = {
    {"arithmetic mean", ISE3ArithmeticMeanFilter, Stat::arithmetic},
    {"geometric mean", ISE3GeometricMeanFilter, Stat::geometric},
    {"harmonic mean", ISE3HarmonicMeanFilter, Stat::harmonic},
    {"maximum", ISE3MaximumFilter, Stat::maximum},
    {"minimum", ISE3MinimumFilter, Stat::minimum},
    {"midpoint", ISE3MidpointFilter, Stat::midpoint},
    {"median", ISE3MedianCutImage, Stat::median},
};

// The statistic of the window of (x, y), unrounded where it is a mean.
// Written with plain loops: the sanitizer run visits every window.
double reference(const Bytes& src, int32_t w, int32_t h, int32_t bpp, int32_t c, int32_t x, int32_t y,
                 int32_t size, Stat stat) {
  static int v[4096];
  int n = 0, lo = 255, hi = 0;
  for (int32_t j = std::max(0, y - size / 2); j <= std::min(h - 1, y + (size - 1) / 2); ++j)
    for (int32_t i = std::max(0, x - size / 2); i <= std::min(w - 1, x + (size - 1) / 2); ++i) {
      const int a = src[size_t((j * w + i) * bpp + c)];
      v[n++] = a;
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
  double s = 0;
  switch (stat) {
    case Stat::arithmetic:
      for (int k = 0; k < n; ++k) s += v[k];
      return s / n;
    case Stat::geometric:
      if (lo == 0) return 0;
      for (int k = 0; k < n; ++k) s += std::log(double(v[k]));
      return std::exp(s / n);
    case Stat::harmonic:
      if (lo == 0) return 0;
      for (int k = 0; k < n; ++k) s += 1.0 / v[k];
      return n / s;
    case Stat::maximum: return hi;
    case Stat::minimum: return lo;
    case Stat::midpoint: return (lo + hi + 1) / 2;
    case Stat::median:
      // The lower middle of the sorted values.
      for (int k = 1; k < n; ++k)
        for (int m = k; m > 0 && v[m - 1] > v[m]; --m) std::swap(v[m - 1], v[m]);
      return v[(n - 1) / 2];
  }
  return -1;
}

}  // namespace

TEST(ImagingNeighbourhood, EveryStatisticMatchesThePlainWindow) {
  struct Case {
    int32_t w, h, bpp, size;
    uint32_t mask;
  } cases[] = {
      {13, 11, 4, 3, 15}, {13, 11, 4, 2, 15}, {13, 11, 3, 4, 7},  {9, 12, 1, 5, 1},
      {17, 5, 4, 9, 8},   {6, 5, 1, 40, 1},   {5, 7, 3, 12, 263}, {300, 220, 1, 3, 1},
  };
  for (const Case& c : cases)
    for (const Filter& f : kFilters) {
      // Geometric and harmonic means need windows without zeros to say much.
      Bytes src = noise(size_t(c.w) * c.h * c.bpp, uint32_t(c.w * 31 + c.size));
      if (f.stat == Stat::geometric || f.stat == Stat::harmonic)
        for (size_t i = 0; i < src.size(); i += 97) src[i] = 0;
      Bytes dst(src.size(), 0xA5);
      const int32_t row = c.w * c.bpp;
      ASSERT_EQ(f.call(src.data(), c.w, c.h, dst.data(), c.bpp, row, row, c.size, c.mask), 1) << f.name;
      // Every value is checked; the first that differs is reported.
      std::string first;
      int64_t wrong = 0;
      for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x)
          for (int32_t ch = 0; ch < c.bpp; ++ch) {
            const int got = dst[size_t((y * c.w + x) * c.bpp + ch)];
            const int own = src[size_t((y * c.w + x) * c.bpp + ch)];
            double want = own;
            bool ok = got == own;  // channels outside the mask are copied
            if (c.mask & (1u << ch)) {
              want = reference(src, c.w, c.h, c.bpp, ch, x, y, c.size, f.stat);
              // Means round to the nearest unit; the fixed-point logarithms
              // and inverses may land on the other side of a half.
              const bool near_half = std::abs(want - std::floor(want) - 0.5) < 1e-3;
              ok = near_half ? std::abs(got - want) <= 0.51 : got == int(std::floor(want + 0.5));
            }
            if (!ok && wrong++ == 0)
              first = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(ch) + ": " +
                      std::to_string(got) + " for " + std::to_string(want);
          }
      EXPECT_EQ(wrong, 0) << f.name << " " << c.w << "x" << c.h << " bpp " << c.bpp << " size " << c.size
                          << ", first at " << first;
    }
}

TEST(ImagingNeighbourhood, SmallSizesCopyAndUniformImagesStay) {
  const int32_t w = 8, h = 6;
  const Bytes src = noise(size_t(w) * h * 4, 5);
  for (const Filter& f : kFilters) {
    for (const int32_t size : {1, 0, -7}) {
      Bytes dst(src.size(), 0);
      ASSERT_EQ(f.call(src.data(), w, h, dst.data(), 4, w * 4, w * 4, size, 15), 1) << f.name;
      EXPECT_EQ(dst, src) << f.name << " size " << size;
    }
    for (const uint8_t v : {0, 1, 77, 254, 255})
      for (const int32_t size : {2, 5, 21, 1000000}) {
        const Bytes flat(size_t(w) * h * 3, v);
        Bytes dst(flat.size(), 0);
        ASSERT_EQ(f.call(flat.data(), w, h, dst.data(), 3, w * 3, w * 3, size, 7), 1);
        EXPECT_EQ(dst, flat) << f.name << " value " << int(v) << " size " << size;
      }
  }
}

// A size beyond what the image holds gives what the largest useful one gives.
TEST(ImagingNeighbourhood, HugeSizesCountAsTheWholeImage) {
  const int32_t w = 7, h = 4;
  const Bytes src = noise(size_t(w) * h, 9);
  for (const Filter& f : kFilters) {
    Bytes a(src.size()), b(src.size());
    ASSERT_EQ(f.call(src.data(), w, h, a.data(), 1, w, w, 2 * w - 1, 1), 1);
    ASSERT_EQ(f.call(src.data(), w, h, b.data(), 1, w, w, 0x7FFFFFFF, 1), 1);
    EXPECT_EQ(a, b) << f.name;
  }
}

TEST(ImagingNeighbourhood, BadPlanesFailAndLeaveTheTarget) {
  const int32_t w = 5, h = 5;
  Bytes src = noise(size_t(w) * h * 4, 2);
  for (const Filter& f : kFilters) {
    Bytes dst(src.size(), 7);
    const Bytes before = dst;
    EXPECT_EQ(f.call(nullptr, w, h, dst.data(), 4, w * 4, w * 4, 3, 15), 0) << f.name;
    EXPECT_EQ(f.call(src.data(), w, h, nullptr, 4, w * 4, w * 4, 3, 15), 0) << f.name;
    EXPECT_EQ(f.call(src.data(), w, h, dst.data(), 2, w * 2, w * 2, 3, 15), 0) << f.name;
    EXPECT_EQ(f.call(src.data(), 0, h, dst.data(), 4, w * 4, w * 4, 3, 15), 0) << f.name;
    EXPECT_EQ(f.call(src.data(), w, h, dst.data(), 4, w * 4 - 1, w * 4, 3, 15), 0) << f.name;
    EXPECT_EQ(f.call(src.data(), w, h, src.data() + 4, 4, w * 4, w * 4, 3, 15), 0) << f.name;  // overlapping
    EXPECT_EQ(dst, before) << f.name;
  }
}

}  // namespace neighbourhood_effects_test
