// The imaging layer's square mean blur, path blurs and bilateral filter:
// hand-worked cases, direct references and invariants.
#include <gtest/gtest.h>
#include "support/threads.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/blur_effects.h"
#include "support/seeded_images.h"

namespace blur_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

// Blocks of three levels under a little noise: edges and flat parts.
Bytes blocks(int w, int h, int bpp, uint32_t seed) {
  return fixtures::drawn_picture(w, h, bpp, seed, [](int32_t x, int32_t y, int32_t c, int r) {
    return ((x / 17 + y / 13 + c) % 3) * 90 + (r & 15);
  });
}

int clampi(int v, int n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

uint8_t round_unit(double v) { return uint8_t(std::fmin(std::fmax(v + 0.5, 0.0), 255.0)); }

}  // namespace

// ---- square mean ----

TEST(ImagingMeanBlur, SpeckSpreadsOverTheSquare) {
  const int n = 7;
  Bytes src(n * n, 0), dst(n * n, 0xEE);
  src[3 * n + 3] = 255;
  ASSERT_EQ(ISE3BlurImage(src.data(), n, n, dst.data(), 1, n, n, 1, 1.0, 15), 1);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      EXPECT_EQ(dst[size_t(y * n + x)], (std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1) ? 28 : 0)
          << x << "," << y;
  // Half strength: the bright pixel keeps half of what it gave away.
  ASSERT_EQ(ISE40_BlurImage(src.data(), n, n, dst.data(), 1, n, n, 1, 0.5, 15), 1);
  EXPECT_EQ(dst[3 * n + 3], 142);  // 255 + (28.33 - 255) / 2
  EXPECT_EQ(dst[3 * n + 4], 14);
  EXPECT_EQ(dst[3 * n + 5], 0);
}

// Against the mean taken afresh over every window, edges repeated: exact.
TEST(ImagingMeanBlur, MatchesDirectMeans) {
  struct Case {
    int bpp;
    uint32_t mask;
    int radius;
    double strength;
  } cases[] = {{1, 15, 1, 1.0}, {3, 15, 2, 1.0}, {4, 15, 5, 0.3}, {4, 7, 3, 1.0}, {3, 15, 40, 0.8}};
  const int w = 23, h = 17;
  for (const Case& t : cases) {
    const Bytes src = noise(size_t(w * h * t.bpp), uint32_t(t.radius * 7 + t.bpp));
    Bytes dst(src.size(), 0);
    ASSERT_EQ(ISE3BlurImage(src.data(), w, h, dst.data(), t.bpp, w * t.bpp, w * t.bpp, t.radius,
                            t.strength, t.mask),
              1);
    const int r = t.radius;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < t.bpp; ++c) {
          const int v = src[size_t((y * w + x) * t.bpp + c)];
          int want = v;
          if ((t.mask >> c) & 1) {
            long sum = 0;
            for (int j = -r; j <= r; ++j)
              for (int i = -r; i <= r; ++i)
                sum += src[size_t((clampi(y + j, h) * w + clampi(x + i, w)) * t.bpp + c)];
            const double mean = double(sum) / ((2.0 * r + 1) * (2.0 * r + 1));
            want = round_unit(v + (mean - v) * t.strength);
          }
          ASSERT_EQ(dst[size_t((y * w + x) * t.bpp + c)], want)
              << "bpp " << t.bpp << " radius " << r << " at " << x << "," << y << " channel " << c;
        }
  }
}

TEST(ImagingMeanBlur, NoBlurValuesCopyAndBadArgumentsFail) {
  const int w = 6, h = 4;
  const Bytes src = noise(w * h * 3, 3);
  for (auto [radius, strength] : {std::pair{0, 1.0}, {-1, 1.0}, {3, 0.0}, {3, std::nan("")}, {3, -2.0}}) {
    Bytes dst(src.size(), 0);
    ASSERT_EQ(ISE3BlurImage(src.data(), w, h, dst.data(), 3, w * 3, w * 3, radius, strength, 15), 1);
    EXPECT_EQ(dst, src) << radius << " " << strength;
  }
  Bytes dst(src.size(), 0x11);
  EXPECT_EQ(ISE3BlurImage(nullptr, w, h, dst.data(), 3, w * 3, w * 3, 1, 1.0, 15), 0);
  EXPECT_EQ(ISE3BlurImage(src.data(), w, h, dst.data(), 2, w * 2, w * 2, 1, 1.0, 15), 0);
  EXPECT_EQ(ISE40_BlurImage(src.data(), w, 0, dst.data(), 3, w * 3, w * 3, 1, 1.0, 15), 0);
  EXPECT_EQ(dst, Bytes(src.size(), 0x11));
}

// ---- path blurs ----

namespace {

// A w x h grey image, zero but for column `col` at 200.
Bytes vertical_line(int w, int h, int col) {
  Bytes b(size_t(w * h), 0);
  for (int y = 0; y < h; ++y) b[size_t(y * w + col)] = 200;
  return b;
}

}  // namespace

// A straight trail of 4 pixels in 5 steps leaves the line behind it: the
// trail of angle 0 reads to the left, so the line spreads to the right.
TEST(ImagingPathBlur, MotionTrailOfAVerticalLine) {
  const int w = 21, h = 5;
  const Bytes src = vertical_line(w, h, 10);
  struct Case {
    double angle;
    int first, last;  // columns that get 200 / 5
  } cases[] = {{0.0, 10, 14}, {180.0, 6, 10}, {-180.0, 6, 10}, {360.0, 10, 14}};
  for (const Case& t : cases) {
    Bytes dst(src.size(), 0xEE);
    ASSERT_EQ(ISE3MotionBlur(src.data(), w, h, w, dst.data(), w, 1, t.angle, 4.0, 5, 0), 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(dst[size_t(y * w + x)], (x >= t.first && x <= t.last) ? 40 : 0)
            << "angle " << t.angle << " at " << x << "," << y;
  }
  // Along the line itself nothing changes.
  Bytes dst(src.size(), 0);
  ASSERT_EQ(ISE3MotionBlur(src.data(), w, h, w, dst.data(), w, 1, 90.0, 4.0, 5, 0), 1);
  EXPECT_EQ(dst, src);
}

TEST(ImagingPathBlur, GaussianTrailFadesBehindTheLine) {
  const int w = 21, h = 3;
  const Bytes src = vertical_line(w, h, 10);
  Bytes dst(src.size(), 0);
  ASSERT_EQ(is5_MotionBlur(src.data(), w, h, 1, w, dst.data(), w, 0.0, 4.0, 271), 1);
  // Weights exp(-t^2 / 8) for t = 0..4, normalised.
  double wsum = 0;
  for (int t = 0; t <= 4; ++t) wsum += std::exp(-t * t / 8.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int t = x - 10;
      const int want = (t >= 0 && t <= 4) ? round_unit(200 * std::exp(-t * t / 8.0) / wsum) : 0;
      ASSERT_EQ(dst[size_t(y * w + x)], want) << x << "," << y;
    }
}

// On the row through the centre a zoom over the whole distance averages a
// linear ramp between the pixel and the centre: (v(x) + v(cx)) / 2.
TEST(ImagingPathBlur, ZoomAveragesTowardsTheCentre) {
  const int w = 41, h = 9;
  Bytes src(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) src[size_t(y * w + x)] = uint8_t(5 * x + 20);
  const ISPoint centre{20, 4};
  Bytes dst(src.size(), 0);
  ASSERT_EQ(is5_ZoomBlur(src.data(), w, h, 1, w, dst.data(), w, 1.0, &centre, 271), 1);
  for (int x = 0; x < w; ++x) EXPECT_NEAR(dst[size_t(4 * w + x)], (5 * x + 5 * 20) / 2.0 + 20, 0.51) << x;
  // The version-3 zoom, about the image centre (20, 4), over 100 %.
  ASSERT_EQ(ISE3MotionBlur(src.data(), w, h, w, dst.data(), w, 1, 0.0, 100.0, 64, 2), 1);
  for (int x = 0; x < w; ++x) EXPECT_NEAR(dst[size_t(4 * w + x)], (5 * x + 5 * 20) / 2.0 + 20, 0.51) << x;
}

// A spin leaves a pattern of rings as it is (up to the bilinear reads) and
// the centre pixel exactly.
TEST(ImagingPathBlur, SpinKeepsRings) {
  const int w = 61, h = 61;
  Bytes src(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      src[size_t(y * w + x)] = uint8_t(128 + 100 * std::cos(std::hypot(x - 30, y - 30) / 6.0));
  const ISPoint centre{30, 30};
  Bytes spun(src.size(), 0), spun3(src.size(), 0);
  ASSERT_EQ(is5_RadialBlur(src.data(), w, h, 1, w, spun.data(), w, 0.25, 1.0, &centre, 271), 1);
  ASSERT_EQ(ISE3MotionBlur(src.data(), w, h, w, spun3.data(), w, 1, 0.0, 90.0, 32, 1), 1);
  for (const Bytes* out : {&spun, &spun3}) {
    EXPECT_EQ((*out)[size_t(30 * w + 30)], src[size_t(30 * w + 30)]);
    for (int y = 5; y < h - 5; ++y)
      for (int x = 5; x < w - 5; ++x)
        if (std::hypot(x - 30, y - 30) < 25) {
          ASSERT_NEAR((*out)[size_t(y * w + x)], src[size_t(y * w + x)], 4) << x << "," << y;
        }
  }
  // A spin does blur what is not a ring: a vertical line through the centre.
  const Bytes line = vertical_line(w, h, 30);
  ASSERT_EQ(is5_RadialBlur(line.data(), w, h, 1, w, spun.data(), w, 0.25, 1.0, &centre, 271), 1);
  EXPECT_LT(spun[size_t(5 * w + 30)], 100);
  EXPECT_GT(spun[size_t(5 * w + 33)], 0);
}

// Every path blur: no strength copies, uniform images stay uniform (an
// all-zero one too), channels outside the mask are copied.
TEST(ImagingPathBlur, InvariantsOfEveryCall) {
  constexpr int w = 30, h = 20;
  using Call = int32_t (*)(const Bytes& src, Bytes& dst, double strength, uint32_t mask);
  const Call calls[] = {
      [](const Bytes& s, Bytes& d, double k, uint32_t) {
        return ISE3MotionBlur(s.data(), w, h, w * 4, d.data(), w * 4, 4, 33.0, 9.0 * k, 12, 0);
      },
      [](const Bytes& s, Bytes& d, double k, uint32_t) {
        return ISE3MotionBlur(s.data(), w, h, w * 4, d.data(), w * 4, 4, 0.0, 40.0 * k, 12, 1);
      },
      [](const Bytes& s, Bytes& d, double k, uint32_t) {
        return ISE3MotionBlur(s.data(), w, h, w * 4, d.data(), w * 4, 4, 0.0, 60.0 * k, 12, 2);
      },
      [](const Bytes& s, Bytes& d, double k, uint32_t m) {
        return is5_MotionBlur(s.data(), w, h, 4, w * 4, d.data(), w * 4, 2.0, 12.0 * k, m);
      },
      [](const Bytes& s, Bytes& d, double k, uint32_t m) {
        const ISPoint c{7, 13};
        return is5_RadialBlur(s.data(), w, h, 4, w * 4, d.data(), w * 4, 0.2 * k, 0.5, &c, m);
      },
      [](const Bytes& s, Bytes& d, double k, uint32_t m) {
        const ISPoint c{7, 13};
        return is5_ZoomBlur(s.data(), w, h, 4, w * 4, d.data(), w * 4, 0.7 * k, &c, m);
      },
  };
  const Bytes src = noise(w * h * 4, 21);
  Bytes uniform(src.size()), zero(src.size(), 0);
  for (size_t i = 0; i < uniform.size(); ++i) uniform[i] = uint8_t(40 + 50 * (i % 4));
  int k = 0;
  for (Call call : calls) {
    Bytes dst(src.size(), 0);
    ASSERT_EQ(call(src, dst, 0.0, 271), 1) << k;
    EXPECT_EQ(dst, src) << "call " << k << " at zero strength";
    ASSERT_EQ(call(uniform, dst, 1.0, 271), 1);
    EXPECT_EQ(dst, uniform) << "call " << k;
    ASSERT_EQ(call(zero, dst, 1.0, 271), 1);
    EXPECT_EQ(dst, zero) << "call " << k;
    ASSERT_EQ(call(src, dst, 1.0, 271), 1);
    EXPECT_NE(dst, src) << "call " << k << " blurs";
    if (k >= 3) {  // the calls with a channel mask: alpha only
      ASSERT_EQ(call(src, dst, 1.0, 264), 1);
      for (size_t i = 0; i < src.size(); ++i)
        if (i % 4 != 3) {
          ASSERT_EQ(dst[i], src[i]) << "call " << k;
        }
    }
    ++k;
  }
}

TEST(ImagingPathBlur, BadArgumentsFail) {
  const Bytes src(64, 1);
  Bytes dst(64, 9);
  const ISPoint c{2, 2};
  EXPECT_EQ(ISE3MotionBlur(src.data(), 4, 4, 4, dst.data(), 4, 1, 0.0, 2.0, 4, 3), 0);
  EXPECT_EQ(ISE3MotionBlur(src.data(), 4, 4, 4, dst.data(), 4, 1, 0.0, 2.0, 4, -1), 0);
  EXPECT_EQ(ISE3MotionBlur(src.data(), 4, 4, 4, nullptr, 4, 1, 0.0, 2.0, 4, 0), 0);
  EXPECT_EQ(is5_RadialBlur(src.data(), 4, 4, 1, 4, dst.data(), 4, 0.1, 1.0, nullptr, 271), 0);
  EXPECT_EQ(is5_ZoomBlur(src.data(), 4, 4, 1, 4, dst.data(), 4, 0.5, nullptr, 271), 0);
  EXPECT_EQ(is5_ZoomBlur(src.data(), 4, 4, 2, 8, dst.data(), 8, 0.5, &c, 271), 0);
  EXPECT_EQ(is5_MotionBlur(src.data(), 4, 4, 4, 16, const_cast<uint8_t*>(src.data()) + 4, 16, 0.0,
                           3.0, 271),
            0);
  EXPECT_EQ(dst, Bytes(64, 9));
  // Absurd sizes are cut, not trusted: a huge trail and NaN angles still run.
  EXPECT_EQ(ISE3MotionBlur(src.data(), 4, 4, 4, dst.data(), 4, 1, std::nan(""), 1e300, 1 << 30, 0), 1);
  EXPECT_EQ(is5_MotionBlur(src.data(), 4, 4, 1, 4, dst.data(), 4, std::nan(""), 1e9, 271), 1);
  EXPECT_EQ(Bytes(dst.begin(), dst.begin() + 16), Bytes(16, 1));
}

// ---- bilateral ----

namespace {

// The exact filter: Gaussian distance weights (sigma radius / 2, out to
// three sigma) times Gaussian value weights, in double.
std::vector<double> bilateral_reference(const Bytes& src, int w, int h, int radius, double sigma) {
  const double ss = radius / 2.0;
  const int reach = int(std::ceil(3 * ss));
  std::vector<double> range(256);
  for (int d = 0; d < 256; ++d) range[size_t(d)] = std::exp(-d * d / (2 * sigma * sigma));
  std::vector<double> out(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = src[size_t(y * w + x)];
      double num = 0, den = 0;
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
          const int v = src[size_t(yy * w + xx)];
          const double wt = std::exp(-(dx * dx + dy * dy) / (2 * ss * ss)) * range[size_t(std::abs(v - c))];
          num += wt * v;
          den += wt;
        }
      out[size_t(y * w + x)] = num / den;
    }
  return out;
}

}  // namespace

// Both ways of computing it (the window for small radii, the grid beyond,
// levels of one unit for small sigma) stay within two units of the exact
// filter, and within half a unit on average.
TEST(ImagingBilateral, MatchesTheExactFilter) {
  const int w = 64, h = 48;
  const Bytes src = blocks(w, h, 1, 5);
  const struct {
    int radius;
    double sigma;
  } cases[] = {{1, 25.0}, {3, 4.0}, {5, 25.0}, {8, 1.0}, {12, 12.5}, {20, 0.3}, {24, 25.0}};
  for (const auto& t : cases) {
    Bytes dst(src.size(), 0);
    ASSERT_EQ(is5_BilateralFilterImage(src.data(), w, h, 1, w, dst.data(), w, t.radius, 0, t.sigma, 271), 1);
    const auto ref = bilateral_reference(src, w, h, t.radius, t.sigma);
    double total = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      const double e = std::fabs(dst[i] - ref[i]);
      ASSERT_LE(e, 2.0) << "radius " << t.radius << " sigma " << t.sigma << " pixel " << i;
      total += e;
    }
    EXPECT_LE(total / double(ref.size()), 0.5) << "radius " << t.radius << " sigma " << t.sigma;
  }
}

// Each channel on its own: an RGB result is the three grey results; alpha
// outside the mask is copied; uniform images stay uniform.
TEST(ImagingBilateral, ChannelsAreFilteredOnTheirOwn) {
  const int w = 40, h = 30;
  for (int radius : {2, 16}) {
    const Bytes rgba = blocks(w, h, 4, uint32_t(radius));
    Bytes out(rgba.size(), 0);
    ASSERT_EQ(is5_BilateralFilterImage(rgba.data(), w, h, 4, w * 4, out.data(), w * 4, radius, 0, 10.0, 263), 1);
    for (int c = 0; c < 4; ++c) {
      Bytes plane(size_t(w * h)), grey(size_t(w * h));
      for (int i = 0; i < w * h; ++i) plane[size_t(i)] = rgba[size_t(i * 4 + c)];
      ASSERT_EQ(is5_BilateralFilterImage(plane.data(), w, h, 1, w, grey.data(), w, radius, 0, 10.0, 271), 1);
      for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(out[size_t(i * 4 + c)], c == 3 ? plane[size_t(i)] : grey[size_t(i)])
            << "radius " << radius << " channel " << c;
    }
    Bytes uniform(size_t(w * h * 3));
    for (size_t i = 0; i < uniform.size(); ++i) uniform[i] = uint8_t(10 + 100 * (i % 3));
    Bytes u(uniform.size(), 0);
    ASSERT_EQ(is5_BilateralFilterImage(uniform.data(), w, h, 3, w * 3, u.data(), w * 3, radius, 0, 0.5, 263), 1);
    EXPECT_EQ(u, uniform);
  }
}

// Bands of rows on several threads give the same bytes as one pass.
TEST(ImagingBilateral, ThreadCountDoesNotChangeTheResult) {
  const int w = 320, h = 240;
  const Bytes src = blocks(w, h, 3, 9);
  for (auto [radius, sigma] : {std::pair{8, 12.5}, {30, 25.0}, {2, 5.0}}) {
    Bytes one(src.size()), many(src.size());
    ipltest::use_threads(1);
    ASSERT_EQ(is5_BilateralFilterImage(src.data(), w, h, 3, w * 3, one.data(), w * 3, radius, 0, sigma, 263), 1);
    ipltest::use_threads(4);
    ASSERT_EQ(is5_BilateralFilterImage(src.data(), w, h, 3, w * 3, many.data(), w * 3, radius, 0, sigma, 263), 1);
    ipltest::use_threads(0);
    EXPECT_EQ(one, many) << "radius " << radius;
  }
}

TEST(ImagingBilateral, NoBlurValuesCopyAndBadArgumentsFail) {
  const int w = 8, h = 5;
  const Bytes src = noise(w * h * 3, 4);
  for (auto [radius, sigma] : {std::pair{0, 5.0}, {-4, 5.0}, {3, 0.05}, {3, std::nan("")}, {3, -1.0}}) {
    Bytes dst(src.size(), 0);
    ASSERT_EQ(is5_BilateralFilterImage(src.data(), w, h, 3, w * 3, dst.data(), w * 3, radius, 0, sigma, 263), 1);
    EXPECT_EQ(dst, src);
  }
  Bytes dst(src.size(), 0x42);
  EXPECT_EQ(is5_BilateralFilterImage(nullptr, w, h, 3, w * 3, dst.data(), w * 3, 3, 0, 5.0, 263), 0);
  EXPECT_EQ(is5_BilateralFilterImage(src.data(), w, h, 3, w * 3 - 1, dst.data(), w * 3, 3, 0, 5.0, 263), 0);
  EXPECT_EQ(dst, Bytes(src.size(), 0x42));
  // Huge radius and sigma are cut to the limits and still run.
  EXPECT_EQ(is5_BilateralFilterImage(src.data(), w, h, 3, w * 3, dst.data(), w * 3, INT32_MAX, 0, 1e300, 263), 1);
}

}  // namespace blur_effects_test
