// The imaging layer's noise adders, speck and dust removal and noise
// patterns: neutral settings, statistics of the added noise, hand-worked
// specks, a brute-force median reference and the random source's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/noise_effects.h"
#include "support/test_random.h"
#include "support/seeded_images.h"

namespace noise_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

using Adder = int32_t (*)(uint8_t*, int32_t, int32_t, int32_t, int32_t, double, int32_t, uint32_t);
int32_t gaussian(uint8_t* p, int32_t w, int32_t h, int32_t bpp, int32_t row, double v, int32_t mono, uint32_t m) {
  return ISE3AddGaussianNoise(p, w, h, bpp, row, v, 0.0, mono, m);
}
int32_t uniform(uint8_t* p, int32_t w, int32_t h, int32_t bpp, int32_t row, double v, int32_t mono, uint32_t m) {
  return ISE3AddUniformNoise(p, w, h, bpp, row, v, 0.0, mono, m);
}
struct Kind {
  const char* name;
  Adder add;
};
const Kind kAdders[] = {
    {"gaussian", gaussian},
    {"negative exponential", ISE3AddNegativeExpNoise},
    {"rayleigh", ISE3AddRayleighNoise},
    {"uniform", uniform},
};

}  // namespace

// ---- noise adders ----

TEST(ImagingNoiseAdders, NoVarianceChangesNothing) {
  const Bytes img = noise(9 * 7 * 4, 3);
  for (const Kind& k : kAdders)
    for (const double v : {0.0, -5.0, std::nan("")}) {
      Bytes out = img;
      ASSERT_EQ(k.add(out.data(), 9, 7, 4, 36, v, 0, 15), 1) << k.name;
      EXPECT_EQ(out, img) << k.name << " " << v;
    }
}

// Mid-grey under noise of variance 100: every kind keeps the mean and adds
// the variance it was asked for.
TEST(ImagingNoiseAdders, EachKindHasZeroMeanAndTheGivenVariance) {
  const int32_t w = 96, h = 64;
  for (const Kind& k : kAdders) {
    test_random::use(17);
    Bytes img(size_t(w) * h * 3, 128);
    ASSERT_EQ(k.add(img.data(), w, h, 3, w * 3, 100.0, 0, 7), 1);
    double sum = 0, sq = 0;
    for (const uint8_t v : img) {
      sum += v - 128.0;
      sq += (v - 128.0) * (v - 128.0);
    }
    const double n = double(img.size()), mean = sum / n, var = sq / n - mean * mean;
    EXPECT_NEAR(mean, 0.0, 0.4) << k.name;
    // Rounding to whole units adds 1/12.
    EXPECT_NEAR(var, 100.0 + 1.0 / 12, 6.0) << k.name;
  }
}

TEST(ImagingNoiseAdders, SameSourceSamePixelsMonoIsGreyAndUnselectedChannelsStay) {
  const int32_t w = 12, h = 10;
  Bytes grey(size_t(w) * h * 4);
  for (size_t i = 0; i < grey.size(); i += 4) grey[i] = grey[i + 1] = grey[i + 2] = grey[i + 3] = uint8_t(60 + i % 97);
  for (const Kind& k : kAdders) {
    Bytes a = grey, b = grey, c = grey, mono = grey;
    test_random::use(5);
    k.add(a.data(), w, h, 4, w * 4, 400.0, 0, 7);
    test_random::use(5);
    k.add(b.data(), w, h, 4, w * 4, 400.0, 0, 7);
    test_random::use(6);
    k.add(c.data(), w, h, 4, w * 4, 400.0, 0, 7);
    test_random::use(5);
    k.add(mono.data(), w, h, 4, w * 4, 400.0, 0x101, 7);  // low byte 1
    EXPECT_EQ(a, b) << k.name;
    EXPECT_NE(a, c) << k.name;
    bool colour_noise = false;
    for (size_t i = 0; i < a.size(); i += 4) {
      ASSERT_EQ(a[i + 3], grey[i + 3]) << k.name;
      ASSERT_EQ(mono[i + 3], grey[i + 3]) << k.name;
      colour_noise |= a[i] != a[i + 1] || a[i + 1] != a[i + 2];
      // Mono noise moves the three channels of a grey pixel alike (up to
      // where the channel clips).
      if (mono[i] > 0 && mono[i] < 255) {
        ASSERT_TRUE(mono[i] == mono[i + 1] && mono[i] == mono[i + 2]) << k.name;
      }
    }
    EXPECT_TRUE(colour_noise) << k.name;
    EXPECT_NE(mono, grey) << k.name;
  }
}

TEST(ImagingNoiseAdders, MeanShiftsAndClipsAndBadPlanesFail) {
  Bytes img = {10, 250, 128};
  ASSERT_EQ(ISE3AddGaussianNoise(img.data(), 1, 1, 3, 3, 0.0, 10.0, 0, 7), 1);
  EXPECT_EQ(img, (Bytes{20, 255, 138}));
  ASSERT_EQ(ISE3AddUniformNoise(img.data(), 1, 1, 3, 3, 0.0, -30.0, 0, 7), 1);
  EXPECT_EQ(img, (Bytes{0, 225, 108}));
  EXPECT_EQ(ISE3AddRayleighNoise(nullptr, 1, 1, 3, 3, 10.0, 0, 7), 0);
  EXPECT_EQ(ISE3AddNegativeExpNoise(img.data(), 1, 1, 2, 3, 10.0, 0, 7), 0);
  EXPECT_EQ(ISE3AddGaussianNoise(img.data(), 2, 1, 3, 3, 10.0, 0.0, 0, 7), 0);  // row too short
}

// ---- despeckle ----

TEST(ImagingDespeckle, LoneSpecksTakeTheirSurroundingsAndShapesStay) {
  const int32_t w = 9, h = 7;
  Bytes img(size_t(w) * h, 100);
  img[3 * w + 2] = 255;  // bright speck
  img[1 * w + 6] = 0;    // dark speck
  img[6 * w + 8] = 200;  // speck in a corner
  ASSERT_EQ(IS3DespeckleImage(img.data(), w, h, 1, w, 1), 1);
  EXPECT_EQ(img, Bytes(size_t(w) * h, 100));

  // On a varied background a speck drops to the brightest of its neighbours.
  Bytes var = noise(size_t(w) * h, 4);
  for (auto& v : var) v = uint8_t(v % 150);
  var[3 * w + 4] = 250;
  uint8_t most = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) most = std::max(most, var[size_t((3 + dy) * w + 4 + dx)]);
  ASSERT_EQ(IS3DespeckleImage(var.data(), w, h, 1, w, 1), 1);
  EXPECT_EQ(var[3 * w + 4], most);

  // A one-pixel line, a step edge and a uniform area keep every value.
  Bytes shapes(size_t(w) * h, 40);
  for (int32_t x = 0; x < w; ++x) shapes[size_t(3 * w + x)] = 220;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 6; x < w; ++x) shapes[size_t(y * w + x)] = 160;
  Bytes out = shapes;
  ASSERT_EQ(IS3DespeckleImage(out.data(), w, h, 1, w, 1), 1);
  EXPECT_EQ(out, shapes);
}

TEST(ImagingDespeckle, OnlyTheMaskedChannels) {
  const int32_t w = 5, h = 5;
  Bytes img(size_t(w) * h * 4, 90);
  uint8_t* p = &img[size_t(2 * w + 2) * 4];
  p[0] = p[1] = p[2] = p[3] = 250;
  ASSERT_EQ(IS3DespeckleImage(img.data(), w, h, 4, w * 4, 7), 1);
  EXPECT_EQ(p[0], 90);
  EXPECT_EQ(p[2], 90);
  EXPECT_EQ(p[3], 250);
  Bytes one = {7, 8, 9};
  EXPECT_EQ(IS3DespeckleImage(one.data(), 1, 1, 3, 3, 7), 1);
  EXPECT_EQ(one, (Bytes{7, 8, 9}));
  EXPECT_EQ(IS3DespeckleImage(one.data(), 1, 1, 2, 3, 7), 0);
}

// ---- dust and scratches ----

namespace {

// The lower middle value of the square around (x, y) inside the image.
uint8_t median_at(const Bytes& img, int32_t w, int32_t h, int32_t bpp, int32_t c, int32_t x, int32_t y, int32_t r) {
  std::vector<uint8_t> v;
  for (int32_t j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j)
    for (int32_t i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i) v.push_back(img[size_t((j * w + i) * bpp + c)]);
  std::nth_element(v.begin(), v.begin() + (v.size() - 1) / 2, v.end());
  return v[(v.size() - 1) / 2];
}

}  // namespace

// With threshold 0 and the whole amount every value becomes its median; the
// running histograms must agree with sorting every square, at the borders,
// with a radius beyond the image and on the threaded path.
TEST(ImagingDustAndScratches, FullAmountIsTheMedianOfTheSquare) {
  struct Case {
    int32_t w, h, bpp, r;
  } cases[] = {{23, 17, 3, 1}, {23, 17, 3, 2}, {19, 31, 4, 5}, {6, 5, 1, 40}, {300, 220, 1, 1}};
  for (const Case& c : cases) {
    const Bytes src = noise(size_t(c.w) * c.h * c.bpp, uint32_t(c.w + c.r));
    Bytes dst(src.size(), 0);
    ASSERT_EQ(ISE3DustAndScratches(src.data(), c.w, c.h, dst.data(), c.bpp, c.w * c.bpp, c.w * c.bpp, c.r, 0, 1.0,
                                   15),
              1);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        for (int32_t ch = 0; ch < c.bpp; ++ch)
          ASSERT_EQ(dst[size_t((y * c.w + x) * c.bpp + ch)], median_at(src, c.w, c.h, c.bpp, ch, x, y, c.r))
              << c.w << "x" << c.h << " r" << c.r << " at " << x << "," << y << "," << ch;
  }
}

TEST(ImagingDustAndScratches, ThresholdAmountAndNeutralSettings) {
  const int32_t w = 7, h = 7;
  Bytes src(size_t(w) * h, 100);
  src[3 * w + 3] = 180;  // stands out by 80
  src[1 * w + 1] = 130;  // stands out by 30
  Bytes dst(src.size());
  ASSERT_EQ(ISE3DustAndScratches(src.data(), w, h, dst.data(), 1, w, w, 2, 50, 1.0, 1), 1);
  EXPECT_EQ(dst[3 * w + 3], 100);
  EXPECT_EQ(dst[1 * w + 1], 130);
  ASSERT_EQ(ISE3DustAndScratches(src.data(), w, h, dst.data(), 1, w, w, 2, 0, 0.5, 1), 1);
  EXPECT_EQ(dst[3 * w + 3], 140);
  EXPECT_EQ(dst[1 * w + 1], 115);
  // Nothing changes with threshold 255, amount 0, radius 0 or no channel.
  for (const auto& [r, t, a, m] : {std::tuple{2, 255, 1.0, 1u}, {2, 0, 0.0, 1u}, {0, 0, 1.0, 1u}, {2, 0, 1.0, 0u}}) {
    std::fill(dst.begin(), dst.end(), 0);
    ASSERT_EQ(ISE3DustAndScratches(src.data(), w, h, dst.data(), 1, w, w, r, t, a, m), 1);
    EXPECT_EQ(dst, src);
  }
  EXPECT_EQ(ISE3DustAndScratches(src.data(), w, h, src.data(), 1, w, w, 2, 0, 1.0, 1), 0);  // overlapping
}

// ---- noise patterns ----

TEST(ImagingNoisePatterns, GeneratorsFollowTheSourceAndTheirScale) {
  const int32_t w = 64, h = 48;
  auto plane = [&](uint32_t seed, auto gen) {
    Bytes g(size_t(w) * h, 0);
    test_random::use(seed);
    EXPECT_EQ(gen(g.data()), 1);
    return g;
  };
  auto perlin = [&](double scale) { return [=](uint8_t* g) { return ISE3GeneratePerlinNoise(g, w, h, w, scale); }; };
  auto hugo = [&](int32_t oct, double smooth, double scale) {
    return [=](uint8_t* g) { return ISE3GenerateHugoNoise(g, w, h, w, oct, smooth, scale); };
  };
  // Mean step between neighbours: larger features change more slowly.
  auto roughness = [&](const Bytes& g) {
    double s = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 1; x < w; ++x) s += std::abs(g[size_t(y * w + x)] - g[size_t(y * w + x - 1)]);
    return s / (h * (w - 1));
  };
  const auto gens = {perlin(0.0), perlin(0.3)};
  for (const auto& gen : gens) {
    const Bytes a = plane(3, gen), b = plane(3, gen), c = plane(4, gen);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    EXPECT_GT(*hi - *lo, 60);
  }
  EXPECT_LT(roughness(plane(3, perlin(0.3))), roughness(plane(3, perlin(0.0))));
  const Bytes hugo_a = plane(9, hugo(5, 2.0, 0.2)), hugo_b = plane(9, hugo(5, 2.0, 0.2));
  EXPECT_EQ(hugo_a, hugo_b);
  EXPECT_NE(hugo_a, plane(10, hugo(5, 2.0, 0.2)));
  // More weight on the fine layers (less smoothness) makes it rougher; one
  // layer is plain gradient noise.
  EXPECT_GT(roughness(plane(9, hugo(5, 0.0, 0.2))), roughness(plane(9, hugo(5, 10.0, 0.2))));
  EXPECT_EQ(plane(9, hugo(1, 3.0, 0.3)), plane(9, perlin(0.3)));
  EXPECT_EQ(ISE3GeneratePerlinNoise(nullptr, w, h, w, 0.5), 0);
  Bytes g(4);
  EXPECT_EQ(ISE3GenerateHugoNoise(g.data(), 4, 1, 3, 2, 1.0, 1.0), 0);
}

TEST(ImagingNoisePatterns, ColouredNoiseMixesTowardsTheColourInCells) {
  const int32_t w = 10, h = 7;
  // A picture already of the colour stays as it is, whatever the noise.
  const Bytes solid = [&] {
    Bytes b(size_t(w) * h * 3);
    for (size_t i = 0; i < b.size(); i += 3) b[i] = 30, b[i + 1] = 120, b[i + 2] = 210;
    return b;
  }();
  const uint32_t colour = 30 | 120 << 8 | 210 << 16;
  for (int32_t type = 0; type <= 5; ++type) {
    Bytes out = solid;
    ASSERT_EQ(ISE3GenerateColoredNoise(out.data(), w, h, w * 3, colour, 4, type), 1) << type;
    EXPECT_EQ(out, solid) << type;
  }
  // Black towards white: one noise value a 3 x 3 cell for the drawn kinds.
  for (int32_t type = 2; type <= 5; ++type) {
    Bytes out(size_t(w) * h * 3, 0);
    test_random::use(uint32_t(type));
    ASSERT_EQ(ISE3GenerateColoredNoise(out.data(), w, h, w * 3, 0xFFFFFF, 3, type), 1);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = &out[size_t(y * w + x) * 3];
        ASSERT_EQ(p[0], out[size_t((y / 3 * 3) * w + x / 3 * 3) * 3]) << type << " " << x << "," << y;
        ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]);
      }
    EXPECT_NE(out, Bytes(out.size(), 0)) << type;
  }
  Bytes out = solid;
  EXPECT_EQ(ISE3GenerateColoredNoise(out.data(), w, h, w * 3, 0, 4, 6), 0);
  EXPECT_EQ(ISE3GenerateColoredNoise(out.data(), w, h, w * 3, 0, 4, -1), 0);
  EXPECT_EQ(out, solid);
}

}  // namespace noise_effects_test
