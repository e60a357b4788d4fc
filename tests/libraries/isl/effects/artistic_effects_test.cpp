// The imaging layer's oil paint, stipple, scribble (and its ink lines), halftone and mosaic:
// a plain reference for the sliding oil-paint histogram, exact filter
// tables on black-and-white pictures, exact cell geometry and the random
// source's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libraries/isl/artistic_effects.h"
#include "support/test_random.h"
#include "support/seeded_images.h"

namespace artistic_effects_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

Bytes solid(int32_t w, int32_t h, int32_t bpp, uint8_t v) { return Bytes(size_t(w) * h * bpp, v); }

int luma(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8; }

// Oil paint written out per pixel: a fresh histogram of the clipped square.
Bytes oil_reference(const Bytes& src, int32_t w, int32_t h, int32_t r, int32_t levels, uint32_t options) {
  Bytes out(src.size());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      std::vector<uint64_t> count(size_t(levels), 0), sum(size_t(levels) * 3, 0);
      uint64_t total[3] = {}, area = 0;
      for (int32_t j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j)
        for (int32_t i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i) {
          const uint8_t* p = &src[size_t(j * w + i) * 3];
          const int b = luma(p) * levels / 256;
          ++count[b];
          ++area;
          for (int c = 0; c < 3; ++c) sum[size_t(b * 3 + c)] += p[c], total[c] += p[c];
        }
      int best = 0;
      for (int b = 1; b < levels; ++b)
        if (count[size_t(b)] > count[size_t(best)]) best = b;
      uint64_t n = count[size_t(best)], s[3] = {sum[size_t(best * 3)], sum[size_t(best * 3 + 1)], sum[size_t(best * 3 + 2)]};
      if (options & 1)
        for (int nb : {best - 1, best + 1})
          if (nb >= 0 && nb < levels) {
            n += count[size_t(nb)];
            for (int c = 0; c < 3; ++c) s[c] += sum[size_t(nb * 3 + c)];
          }
      for (int c = 0; c < 3; ++c) {
        uint8_t& o = out[size_t(y * w + x) * 3 + c];
        if (!(options & 2)) {
          o = uint8_t((s[c] + n / 2) / n);
        } else {
          const double v = double(s[c]) / double(n), m = double(total[c]) / double(area);
          o = uint8_t(std::clamp(v + (v - m) / 4 + 0.5, 0.0, 255.0));
        }
      }
    }
  return out;
}

}  // namespace

// ---- oil paint ----

TEST(ImagingOilPaint, MatchesAPlainHistogramPerPixel) {
  struct Case {
    int32_t w, h, r, levels;
    uint32_t options;
  } cases[] = {{17, 13, 2, 8, 0}, {17, 13, 3, 256, 1}, {9, 21, 1, 20, 2}, {12, 9, 5, 6, 3}, {5, 4, 12, 1, 0},
               {300, 220, 2, 16, 0}};
  for (const Case& c : cases) {
    // Blocks under mild noise, so bins are well filled.
    Bytes src = noise(size_t(c.w) * c.h * 3, uint32_t(c.r * 7 + c.levels));
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        for (int k = 0; k < 3; ++k) {
          uint8_t& v = src[size_t(y * c.w + x) * 3 + k];
          v = uint8_t(((x / 4 + y / 3 + k) % 3) * 100 + v % 40);
        }
    Bytes dst(src.size(), 0);
    ASSERT_EQ(ISE3OilPaintRGB(src.data(), c.w, c.h, c.w * 3, dst.data(), c.w * 3, c.r, c.levels, c.options), 1);
    EXPECT_EQ(dst, oil_reference(src, c.w, c.h, c.r, c.levels, c.options))
        << c.w << "x" << c.h << " r" << c.r << " levels " << c.levels << " options " << c.options;
  }
}

TEST(ImagingOilPaint, UniformStaysAndSettingsAreClamped) {
  const int32_t w = 8, h = 6;
  const Bytes flat = solid(w, h, 3, 77);
  Bytes dst(flat.size());
  for (const uint32_t o : {0u, 1u, 2u, 3u}) {
    ASSERT_EQ(ISE3OilPaintRGB(flat.data(), w, h, w * 3, dst.data(), w * 3, 4, 255, o), 1);
    EXPECT_EQ(dst, flat);
  }
  const Bytes src = noise(size_t(w) * h * 3, 2);
  Bytes a(src.size()), b(src.size());
  ISE3OilPaintRGB(src.data(), w, h, w * 3, a.data(), w * 3, -4, 0, 0);
  ISE3OilPaintRGB(src.data(), w, h, w * 3, b.data(), w * 3, 1, 1, 0);
  EXPECT_EQ(a, b);
  ISE3OilPaintRGB(src.data(), w, h, w * 3, a.data(), w * 3, 1 << 30, 1 << 30, 0);
  ISE3OilPaintRGB(src.data(), w, h, w * 3, b.data(), w * 3, 100, 256, 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(ISE3OilPaintRGB(src.data(), w, h, w * 3, const_cast<uint8_t*>(src.data()), w * 3, 2, 8, 0), 0);
}

// ---- stipple ----

// Black and white pixels keep their colour through the dot step, so on a
// white picture with one black pixel the filters give exact squares; with
// the filter first the dots then scatter the filtered greys (each pixel its
// filtered value or paper).
TEST(ImagingStipple, FiltersOverTheSquareOnBlackAndWhite) {
  const int32_t w = 7, h = 7;
  Bytes src = solid(w, h, 3, 255);
  std::memset(&src[size_t(3 * w + 3) * 3], 0, 3);
  struct Case {
    int32_t type;
    uint8_t near_speck, speck;
  } cases[] = {
      {0, 227, 227},  // mean: 8 x 255 / 9
      {1, 0, 0},      // minimum: the black pixel grows to 3 x 3
      {2, 255, 255},  // maximum: the black pixel vanishes
      {3, 137, 137},  // geometric: 256^(8/9) - 1
      {4, 240, 240},  // quadratic: 255 sqrt(8 / 9)
  };
  for (const Case& c : cases)
    for (const int32_t mode : {0, 1}) {
      Bytes dst(src.size());
      test_random::use(3);
      ASSERT_EQ(ISE3Stipple(src.data(), w, h, w * 3, dst.data(), w * 3, 10, c.type, mode), 1);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const bool near = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
          const uint8_t want = x == 3 && y == 3 ? c.speck : near ? c.near_speck : 255;
          const uint8_t got = dst[size_t(y * w + x) * 3 + 1];
          if (mode == 0) {
            ASSERT_EQ(got, want) << c.type << " " << x << "," << y;
          } else {
            ASSERT_TRUE(got == want || got == 255) << c.type << " " << x << "," << y;
          }
        }
    }
  Bytes dst(src.size());
  EXPECT_EQ(ISE3Stipple(src.data(), w, h, w * 3, dst.data(), w * 3, 10, 5, 0), 0);
}

// Without a filter every pixel is either its own colour or paper white,
// darker pixels stay more often, and the same source state gives the same dots.
TEST(ImagingStipple, DotsKeepDarkPixelsMoreOften) {
  const int32_t w = 40, h = 30;
  Bytes src(size_t(w) * h * 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &src[size_t(y * w + x) * 3];
      p[0] = x < w / 2 ? 40 : 200;
      p[1] = uint8_t(p[0] + 10);
      p[2] = uint8_t(p[0] - 20);
    }
  Bytes a(src.size()), b(src.size()), c(src.size());
  test_random::use(8);
  ASSERT_EQ(ISE3Stipple(src.data(), w, h, w * 3, a.data(), w * 3, 5, 0, 0), 1);
  test_random::use(8);
  ISE3Stipple(src.data(), w, h, w * 3, b.data(), w * 3, 9, 2, 1);  // radius 0 either way
  test_random::use(9);
  ISE3Stipple(src.data(), w, h, w * 3, c.data(), w * 3, 5, 0, 0);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  int kept_dark = 0, kept_light = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    const bool kept = std::memcmp(&a[i], &src[i], 3) == 0;
    ASSERT_TRUE(kept || (a[i] == 255 && a[i + 1] == 255 && a[i + 2] == 255));
    ((i / 3) % w < size_t(w / 2) ? kept_dark : kept_light) += kept;
  }
  EXPECT_GT(kept_dark, 3 * kept_light);
  EXPECT_GT(kept_light, 0);
}

// ---- scribble ----

TEST(ImagingScribble, StrokesOnWhitePaperFollowTheMode) {
  const int32_t w = 64, h = 64;
  const Bytes white = solid(w, h, 3, 255);
  Bytes out(white.size(), 0);
  ASSERT_EQ(ISE3Scribble(white.data(), w, h, out.data(), 0, 0, 100), 1);
  EXPECT_EQ(out, white);

  Bytes grey = solid(w, h, 3, 110);
  for (size_t i = 0; i < grey.size(); i += 3) grey[i] = 160;
  auto scribble = [&](uint32_t seed, int32_t mode, int32_t darkness) {
    Bytes o(grey.size());
    test_random::use(seed);
    EXPECT_EQ(ISE3Scribble(grey.data(), w, h, o.data(), mode, 0, darkness), 1);
    return o;
  };
  EXPECT_EQ(scribble(4, 1, 50), scribble(4, 1, 50));
  EXPECT_NE(scribble(4, 1, 50), scribble(5, 1, 50));
  // Full darkness draws black strokes; none draws the picture's colour.
  for (const auto& [darkness, r, g] : {std::tuple{100, 0, 0}, {0, 160, 110}}) {
    const Bytes o = scribble(4, 0, darkness);
    int ink = 0;
    for (size_t i = 0; i < o.size(); i += 3) {
      const bool paper = o[i] == 255 && o[i + 1] == 255 && o[i + 2] == 255;
      ASSERT_TRUE(paper || (o[i] == r && o[i + 1] == g && o[i + 2] == g)) << darkness;
      ink += !paper;
    }
    EXPECT_GT(ink, w * h / 10);
  }
  // Horizontal strokes join mostly side by side, vertical ones above each other.
  auto runs = [&](const Bytes& o) {
    int across = 0, down = 0;
    for (int32_t y = 0; y + 1 < h; ++y)
      for (int32_t x = 0; x + 1 < w; ++x) {
        const bool ink = o[size_t(y * w + x) * 3] == 0;
        across += ink && o[size_t(y * w + x + 1) * 3] == 0;
        down += ink && o[size_t((y + 1) * w + x) * 3] == 0;
      }
    return std::pair{across, down};
  };
  // Sparse strokes (light paper) keep them apart.
  Bytes light = solid(w, h, 3, 225);
  auto sparse = [&](int32_t mode) {
    Bytes o(light.size());
    test_random::use(2);
    ISE3Scribble(light.data(), w, h, o.data(), mode, 0, 100);
    return runs(o);
  };
  const auto [h_across, h_down] = sparse(1);
  const auto [v_across, v_down] = sparse(2);
  EXPECT_GT(h_across, 3 * h_down);
  EXPECT_GT(v_down, 3 * v_across);
  EXPECT_EQ(ISE3Scribble(grey.data(), w, h, grey.data(), 0, 0, 50), 0);
}

// Ink lines (mode 4): strokes only along edges, on mid-grey paper, in the
// direction of the edge; flat areas and grain stay paper; smoothing first
// leaves fewer of them.
TEST(ImagingScribble, InkLinesFollowTheEdgesOnGreyPaper) {
  const int32_t w = 96, h = 64;
  auto ink_lines = [&](const Bytes& pic, int32_t filter_first) {
    Bytes o(pic.size());
    test_random::use(3);
    EXPECT_EQ(ISE3Scribble(pic.data(), w, h, o.data(), 4, filter_first, 100), 1);
    return o;
  };
  auto inked = [](const Bytes& o) {
    int n = 0;
    for (size_t i = 0; i < o.size(); i += 3) n += o[i] != 128;
    return n;
  };
  // Grain of +-16 on a flat grey: paper only.
  Bytes grain = noise(size_t(w) * h * 3, 8);
  for (uint8_t& v : grain) v = uint8_t(100 + v % 32);
  EXPECT_EQ(ink_lines(grain, 0), Bytes(grain.size(), 128));
  // A dark left half, a light right half, the same grain: black ink near the
  // step only, in strokes that run down it.
  Bytes step = grain;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = w / 2; x < w; ++x)
      for (int c = 0; c < 3; ++c) step[size_t(y * w + x) * 3 + c] = uint8_t(step[size_t(y * w + x) * 3 + c] + 100);
  const Bytes lines = ink_lines(step, 0);
  int near = 0;  // ink within 3 pixels of the step: strokes along it, not across
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = &lines[size_t(y * w + x) * 3];
      if (p[0] == 128) continue;
      ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << x << "," << y;
      near += std::abs(x - w / 2) <= 3;
    }
  EXPECT_GT(inked(lines), h / 2);
  EXPECT_GT(near * 10, inked(lines) * 9);
  // Fine detail (stripes two pixels wide, in the left quarter) makes lines,
  // smoothed first fewer.
  Bytes stripes = grain;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w / 4; ++x)
      if ((x / 2) % 2)
        for (int c = 0; c < 3; ++c) stripes[size_t(y * w + x) * 3 + c] = uint8_t(stripes[size_t(y * w + x) * 3 + c] + 60);
  EXPECT_LT(inked(ink_lines(stripes, 1)), inked(ink_lines(stripes, 0)) / 2);
}

// ---- halftone and mosaic ----

TEST(ImagingMosaic, EachSquareTakesItsMean) {
  const int32_t w = 7, h = 5, s = 3;
  const Bytes src = noise(size_t(w) * h * 4, 6);
  Bytes img = src;
  ASSERT_EQ(ISE3MosaicImage(img.data(), w, h, 4, w * 4, s), 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        const int32_t x0 = x / s * s, y0 = y / s * s, x1 = std::min(w, x0 + s), y1 = std::min(h, y0 + s);
        uint32_t sum = 0, n = 0;
        for (int32_t j = y0; j < y1; ++j)
          for (int32_t i = x0; i < x1; ++i) sum += src[size_t(j * w + i) * 4 + c], ++n;
        ASSERT_EQ(img[size_t(y * w + x) * 4 + c], (sum + n / 2) / n) << x << "," << y << "," << c;
      }
  img = src;
  ASSERT_EQ(ISE3MosaicImage(img.data(), w, h, 4, w * 4, 0), 1);  // size 1
  EXPECT_EQ(img, src);
  ASSERT_EQ(ISE3MosaicImage(img.data(), w, h, 4, w * 4, 1 << 30), 1);  // one square
  for (size_t i = 4; i < img.size(); ++i) ASSERT_EQ(img[i], img[i % 4]);
}

TEST(ImagingHalftone, DotsCoverTheShareOfInkAndKeepAlpha) {
  const int32_t w = 40, h = 40;
  // Paper and full ink stay exactly, smooth or not.
  for (const uint8_t v : {uint8_t(0), uint8_t(255)})
    for (const int32_t smooth : {0, 1}) {
      Bytes img = solid(w, h, 3, v);
      ASSERT_EQ(ISE3HalftoneImage(img.data(), w, h, 3, w * 3, 4, smooth), 1);
      EXPECT_EQ(img, solid(w, h, 3, v));
    }
  // Three tones: the ink share of each dot follows the tone; alpha stays.
  for (const uint8_t v : {uint8_t(64), uint8_t(128), uint8_t(192)}) {
    Bytes img(size_t(w) * h * 4);
    for (size_t i = 0; i < img.size(); i += 4) img[i] = img[i + 1] = img[i + 2] = v, img[i + 3] = uint8_t(i);
    const Bytes before = img;
    ASSERT_EQ(ISE3HalftoneImage(img.data(), w, h, 4, w * 4, 5, 0), 1);
    int ink = 0;
    for (size_t i = 0; i < img.size(); i += 4) {
      ASSERT_TRUE(img[i] == 0 || img[i] == 255);
      ASSERT_EQ(img[i + 3], before[i + 3]);
      ink += img[i] == 0;
    }
    EXPECT_NEAR(double(ink) / (w * h), 1.0 - v / 255.0, 0.06) << int(v);
    // Every 10 x 10 cell holds the same dot, inked from its middle.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) ASSERT_EQ(img[size_t(y * w + x) * 4], img[size_t((y % 10) * w + x % 10) * 4]);
    EXPECT_EQ(img[size_t(5 * w + 5) * 4], 0);
  }
  // Smoothing shades only the rims: it stays within one unit of ink where
  // the hard screen is inside a dot's interior.
  Bytes hard = solid(w, h, 1, 128), soft = hard;
  ISE3HalftoneImage(hard.data(), w, h, 1, w, 5, 0);
  ISE3HalftoneImage(soft.data(), w, h, 1, w, 5, 1);
  EXPECT_NE(hard, soft);
  EXPECT_EQ(soft[size_t(5 * w + 5)], 0);
  EXPECT_EQ(soft[0], 255);
}

}  // namespace artistic_effects_test
