// The imaging layer's edge detector, deinterlacer, image statistics, local
// enhancement and glows on small hand-made images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "libraries/isl/stylize_effects.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A w x h grey plane dark left of column `step` and `level` from it on.
Bytes vertical_step(int32_t w, int32_t h, int32_t step, uint8_t level) {
  Bytes g(size_t(w) * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = step; x < w; ++x) g[size_t(y * w + x)] = level;
  return g;
}

// The columns of row y that are edges.
std::vector<int32_t> edge_columns(const Bytes& e, int32_t w, int32_t y) {
  std::vector<int32_t> cols;
  for (int32_t x = 0; x < w; ++x)
    if (e[size_t(y * w + x)]) cols.push_back(x);
  return cols;
}

// An RGBA image, transparent but for an opaque square of colour (r, g, b).
Bytes square_on_clear(int32_t n, int32_t x0, int32_t side, uint8_t r, uint8_t g, uint8_t b) {
  Bytes img(size_t(n) * n * 4, 0);
  for (int32_t y = x0; y < x0 + side; ++y)
    for (int32_t x = x0; x < x0 + side; ++x) {
      uint8_t* p = &img[size_t(y * n + x) * 4];
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  return img;
}

}  // namespace

// ---- edges ----

// A step becomes one line one pixel wide; nothing else is an edge, and a flat
// plane has none.
TEST(ImagingCanny, StepEdgeGivesOneThinLine) {
  const int32_t w = 12, h = 9;
  for (const double sigma : {0.6, 1.5, 2.4}) {
    Bytes e(size_t(w) * h, 7);
    ASSERT_EQ(ISE3CannyEdgeDetector(vertical_step(w, h, 6, 255).data(), w, h, e.data(), sigma, 0.3, 0.1), 1);
    for (int32_t y = 0; y < h; ++y) {
      const auto cols = edge_columns(e, w, y);
      ASSERT_EQ(cols.size(), 1u) << "sigma " << sigma << " row " << y;
      EXPECT_TRUE(cols[0] == 5 || cols[0] == 6) << cols[0];
      EXPECT_EQ(e[size_t(y * w + cols[0])], 255);
    }
  }
  Bytes flat(size_t(w) * h, 90), e(flat.size(), 7);
  ASSERT_EQ(ISE3CannyEdgeDetector(flat.data(), w, h, e.data(), 1.0, 0.0, 0.0), 1);
  EXPECT_EQ(e, Bytes(flat.size(), 0));
}

// Hysteresis: a step whose contrast fades down the image is one edge as far
// as it stays above the low threshold, because its strong top starts it; a
// faint step that touches no strong one is no edge.
TEST(ImagingCanny, WeakEdgesCountOnlyWhereTheyTouchStrongOnes) {
  const int32_t w = 24, h = 16;
  Bytes g(size_t(w) * h, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (x >= 6 && x < 12) g[size_t(y * w + x)] = uint8_t(240 - 12 * y);  // 240 fading to 60
      if (x >= 18) g[size_t(y * w + x)] = 60;                              // faint throughout
    }
  Bytes e(g.size());
  auto edges_in = [&](int32_t x0, int32_t x1, int32_t y) {
    int n = 0;
    for (int32_t x = x0; x < x1; ++x) n += e[size_t(y * w + x)] != 0;
    return n;
  };
  ASSERT_EQ(ISE3CannyEdgeDetector(g.data(), w, h, e.data(), 0.6, 0.8, 0.1), 1);
  for (int32_t y = 0; y < h; ++y) {
    EXPECT_EQ(edges_in(4, 8, y), 1) << "the fading step, row " << y;
    EXPECT_EQ(edges_in(15, 21, y), 0) << "the faint step alone, row " << y;
  }
  // A low threshold of 0.6 (level 144) ends the line after row 8.
  ASSERT_EQ(ISE3CannyEdgeDetector(g.data(), w, h, e.data(), 0.6, 0.8, 0.6), 1);
  for (int32_t y = 0; y < h; ++y) EXPECT_EQ(edges_in(4, 8, y), y <= 7 ? 1 : y >= 9 ? 0 : edges_in(4, 8, y)) << y;
}

TEST(ImagingCanny, InPlaceAndBadArguments) {
  const int32_t w = 10, h = 6;
  Bytes g = vertical_step(w, h, 5, 200), apart(g.size());
  ASSERT_EQ(ISE3CannyEdgeDetector(g.data(), w, h, apart.data(), 1.0, 0.3, 0.1), 1);
  ASSERT_EQ(ISE3CannyEdgeDetector(g.data(), w, h, g.data(), 1.0, 0.3, 0.1), 1);
  EXPECT_EQ(g, apart);
  EXPECT_EQ(ISE3CannyEdgeDetector(nullptr, w, h, g.data(), 1.0, 0.3, 0.1), 0);
  EXPECT_EQ(ISE3CannyEdgeDetector(g.data(), 0, h, g.data(), 1.0, 0.3, 0.1), 0);
  // NaN settings are clamped, never a failure.
  EXPECT_EQ(ISE3CannyEdgeDetector(apart.data(), w, h, g.data(), std::nan(""), std::nan(""), std::nan("")), 1);
}

// ---- deinterlacing ----

TEST(ImagingDeinterlace, KeepsOneFieldAndRebuildsTheOther) {
  // One pixel a row, rows 10, 20, ... 50.
  struct Case {
    int32_t mode;
    uint8_t want[5];
  } cases[] = {
      {1, {10, 20, 30, 40, 50}},  // even kept, odd rows the mean of their neighbours
      {0, {10, 10, 30, 30, 50}},  // even kept, odd rows copy the row above
      {5, {20, 20, 30, 40, 40}},  // odd kept: row 0 and the last row have one neighbour
      {4, {20, 20, 20, 40, 40}},  // each rebuilt row copies the kept row above (row 0: below)
      {0x101, {10, 20, 30, 40, 50}},  // other bits ignored
  };
  for (const Case& c : cases) {
    Bytes img = {10, 20, 30, 40, 50};
    img[1] = 99, img[3] = 1;  // the odd field, interlaced from another moment
    if (c.mode & 4) img = {99, 20, 1, 40, 250};
    ASSERT_EQ(IS3Deinterlace(img.data(), 1, 5, 1, 1, c.mode), 1);
    EXPECT_EQ(img, Bytes(c.want, c.want + 5)) << "mode " << c.mode;
  }
  Bytes row = {1, 2, 3};  // one row, odd field kept: nothing to rebuild from
  ASSERT_EQ(IS3Deinterlace(row.data(), 1, 1, 3, 3, 5), 1);
  EXPECT_EQ(row, (Bytes{1, 2, 3}));
  EXPECT_EQ(IS3Deinterlace(row.data(), 1, 1, 2, 2, 1), 0);
}

// ---- statistics and local enhancement ----

TEST(ImagingImageStatistics, MeanAndDeviationPerChannel) {
  // Two pixels: red 10 and 30, green 0 and 0, blue 100 and 200, alpha 255.
  const Bytes img = {10, 0, 100, 255, 30, 0, 200, 255};
  double mean[4] = {-1, -1, -1, -1}, dev[4] = {-1, -1, -1, -1};
  ASSERT_EQ(ISE40_FindImageMean(img.data(), 2, 1, 4, 8, mean, 15), 1);
  ASSERT_EQ(ISE40_FindImageStandardDeviation(img.data(), 2, 1, 4, 8, dev, 7), 1);
  EXPECT_DOUBLE_EQ(mean[0], 20.0);
  EXPECT_DOUBLE_EQ(mean[1], 0.0);
  EXPECT_DOUBLE_EQ(mean[2], 150.0);
  EXPECT_DOUBLE_EQ(mean[3], 255.0);
  EXPECT_DOUBLE_EQ(dev[0], 10.0);
  EXPECT_DOUBLE_EQ(dev[2], 50.0);
  EXPECT_DOUBLE_EQ(dev[3], 0.0);  // outside the mask
  EXPECT_EQ(ISE40_FindImageMean(img.data(), 2, 1, 4, 8, nullptr, 15), 0);
}

// A dark patch of some local contrast is amplified; a bright area, a flat
// dark area (below the lower deviation bound) and the unselected channel stay.
TEST(ImagingLocalEnhancement, AmplifiesDarkAreasOfModerateContrast) {
  const int32_t w = 9, h = 3;
  Bytes rgb(size_t(w) * h * 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t v = 200;                                // bright, flat
      if (x < 3) v = uint8_t((x + y) % 2 ? 20 : 30);  // dark, textured
      if (x >= 6) v = 20;                             // dark, flat
      for (int c = 0; c < 3; ++c) rgb[size_t(y * w + x) * 3 + size_t(c)] = v;
    }
  const double means[4] = {100, 100, 100, 0}, devs[4] = {10, 10, 10, 0};
  Bytes out(rgb.size());
  // Red and green: amplified where the mean is at most 40 and the deviation 0.2 .. 9.
  ASSERT_EQ(ISE40_LocalHistogramEnhancement(rgb.data(), w, h, 3, w * 3, out.data(), w * 3, 3, means, devs, 0.4,
                                            0.02, 0.9, 3.0, 3),
            1);
  auto at = [&](const Bytes& b, int32_t x, int c) { return int(b[size_t(w + x) * 3 + size_t(c)]); };
  EXPECT_EQ(at(out, 1, 0), 90);  // dark, textured: 30 x 3
  EXPECT_EQ(at(out, 1, 1), 90);
  EXPECT_EQ(at(out, 4, 0), 200);  // bright
  EXPECT_EQ(at(out, 7, 0), 20);   // flat: deviation 0 is below 0.02 x 10
  EXPECT_EQ(at(out, 1, 2), 30);   // blue is outside the mask
  EXPECT_EQ(ISE40_LocalHistogramEnhancement(rgb.data(), w, h, 3, w * 3, out.data(), w * 3, 3, means, devs,
                                            std::nan(""), 0.02, 0.9, 3.0, 7),
            0);
  EXPECT_EQ(ISE40_LocalHistogramEnhancement(rgb.data(), w, h, 3, w * 3, out.data(), w * 3, 3, nullptr, devs, 0.4,
                                            0.02, 0.9, 3.0, 7),
            0);
}

// ---- glows ----

TEST(ImagingGlows, OuterGlowSurroundsTheShapeAndFades) {
  const int32_t n = 31;
  Bytes img = square_on_clear(n, 10, 11, 0, 0, 255);
  const Bytes before = img;
  ASSERT_EQ(ISE40_OuterGlowRGBA(img.data(), n, n, n * 4, 8, 1.0, 0x0000FF, 0, 0), 1);
  auto pixel = [&](int32_t x, int32_t y) { return &img[size_t(y * n + x) * 4]; };
  // The square itself is untouched.
  for (int32_t y = 10; y < 21; ++y)
    for (int32_t x = 10; x < 21; ++x)
      for (int c = 0; c < 4; ++c) ASSERT_EQ(pixel(x, y)[c], before[size_t(y * n + x) * 4 + size_t(c)]);
  // Red glow beside it, strongest at the edge, gone far away.
  EXPECT_EQ(pixel(9, 15)[0], 255);
  EXPECT_EQ(pixel(9, 15)[2], 0);
  EXPECT_GT(pixel(9, 15)[3], 200);
  EXPECT_GT(pixel(9, 15)[3], pixel(6, 15)[3]);
  EXPECT_GT(pixel(6, 15)[3], pixel(4, 15)[3]);
  EXPECT_EQ(pixel(0, 0)[3], 0);
}

TEST(ImagingGlows, InnerGlowTintsTheEdgesAndKeepsTheAlpha) {
  const int32_t n = 31;
  Bytes img = square_on_clear(n, 5, 21, 0, 0, 255);
  const Bytes before = img;
  ASSERT_EQ(ISE40_InnerGlowRGBA(img.data(), n, n, n * 4, 6, 1.0, 0x0000FF, 0, 0), 1);
  auto pixel = [&](int32_t x, int32_t y) { return &img[size_t(y * n + x) * 4]; };
  for (size_t i = 3; i < img.size(); i += 4) ASSERT_EQ(img[i], before[i]);
  EXPECT_GT(pixel(5, 15)[0], 200);  // at the edge: nearly the glow colour
  EXPECT_LT(pixel(5, 15)[2], 60);
  EXPECT_GT(pixel(5, 15)[0], pixel(8, 15)[0]);
  EXPECT_EQ(pixel(15, 15)[0], 0);   // the middle keeps its colour
  EXPECT_EQ(pixel(15, 15)[2], 255);
}

TEST(ImagingGlows, NoSizeOrOpacityChangesNothing) {
  const int32_t n = 12;
  for (const auto glow : {ISE40_InnerGlowRGBA, ISE40_OuterGlowRGBA})
    for (const auto& [size, opacity] : {std::pair{0, 1.0}, {5, 0.0}, {-3, 1.0}, {5, std::nan("")}}) {
      Bytes img = square_on_clear(n, 3, 5, 9, 8, 7);
      const Bytes before = img;
      ASSERT_EQ(glow(img.data(), n, n, n * 4, size, opacity, 0xFFFFFF, 0, 0), 1);
      EXPECT_EQ(img, before);
    }
  Bytes img(16);
  EXPECT_EQ(ISE40_OuterGlowRGBA(img.data(), 2, 2, 4, 3, 1.0, 0, 0, 0), 0);  // row too short
  EXPECT_EQ(ISE40_InnerGlowRGBA(nullptr, 2, 2, 8, 3, 1.0, 0, 0, 0), 0);
}
