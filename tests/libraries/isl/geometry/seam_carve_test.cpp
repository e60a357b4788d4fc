// Seam carving of the imaging layer: sizes, seam choice, protection and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "libraries/isl/seam_carve.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Grey image whose columns are given values; every row the same.
Bytes columns(const std::vector<uint8_t>& values, int32_t h) {
  Bytes img;
  for (int32_t y = 0; y < h; ++y)
    for (uint8_t v : values) img.insert(img.end(), {v, v, v, 255});
  return img;
}

// Busy grey values 100..255 that never equal the quiet value 10.
Bytes busy_with_quiet_band(int32_t w, int32_t h, int32_t band_x0, int32_t band_x1) {
  Bytes img(size_t(w * h * 4));
  uint32_t s = 7;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      s = s * 214013u + 2531011u;
      const uint8_t v = (x >= band_x0 && x < band_x1) ? 10 : uint8_t(100 + (s >> 16) % 156);
      uint8_t* p = &img[size_t((y * w + x) * 4)];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  return img;
}

int32_t count_in_row(const Bytes& img, int32_t w, int32_t y, uint8_t v) {
  int32_t n = 0;
  for (int32_t x = 0; x < w; ++x) n += img[size_t((y * w + x) * 4)] == v;
  return n;
}

}  // namespace

TEST(SeamCarve, WidthChangesByDeltaAndRowsStayInside) {
  struct Case { int32_t w, delta; };
  for (const Case c : {Case{9, -3}, Case{9, -8}, Case{9, 4}, Case{3, 7}, Case{1, 5}, Case{6, 0}}) {
    const int32_t h = 5, nw = c.w + c.delta, drow = nw * 4 + 4;
    const Bytes src = busy_with_quiet_band(c.w, h, 0, 0);
    Bytes dst(size_t(drow * h), 0xEE);
    ASSERT_EQ(ISE40_SeamCarve(src.data(), c.w, h, 4, c.w * 4, nullptr, 0, dst.data(), drow, c.delta,
                              1000, 1),
              1)
        << c.w << " " << c.delta;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t i = nw * 4; i < drow; ++i) ASSERT_EQ(dst[size_t(y * drow + i)], 0xEE);
    if (c.delta == 0) {
      for (int32_t y = 0; y < h; ++y)
        EXPECT_TRUE(std::equal(src.begin() + y * c.w * 4, src.begin() + (y + 1) * c.w * 4, dst.begin() + y * drow));
    }
  }
}

TEST(SeamCarve, RemovalTakesQuietColumnsAndKeepsEdges) {
  // A sharp stripe at column 5 of a flat image: the seams go around it.
  std::vector<uint8_t> cols(9, 50);
  cols[5] = 250;
  const Bytes src = columns(cols, 6);
  Bytes dst(size_t(5 * 6 * 4));
  ASSERT_EQ(ISE40_SeamCarve(src.data(), 9, 6, 4, 36, nullptr, 0, dst.data(), 20, -4, 1000, 1), 1);
  for (int32_t y = 0; y < 6; ++y) EXPECT_EQ(count_in_row(dst, 5, y, 250), 1) << y;
}

TEST(SeamCarve, ProtectedPixelsSurviveRemoval) {
  // The quiet band is where seams would go; protected by the mask, it stays whole.
  const int32_t w = 12, h = 8;
  const Bytes src = busy_with_quiet_band(w, h, 2, 5);
  std::vector<uint16_t> mask(size_t(w * h), 0xFFFF);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 2; x < 5; ++x) mask[size_t(y * w + x)] = 0;
  Bytes free_run(size_t(8 * h * 4)), kept(size_t(8 * h * 4));
  ASSERT_EQ(ISE40_SeamCarve(src.data(), w, h, 4, w * 4, nullptr, 0, free_run.data(), 32, -4, 1000, 1), 1);
  ASSERT_EQ(ISE40_SeamCarve(src.data(), w, h, 4, w * 4, mask.data(), w, kept.data(), 32, -4, 1000, 1), 1);
  int32_t free_quiet = 0;
  for (int32_t y = 0; y < h; ++y) {
    free_quiet += count_in_row(free_run, 8, y, 10);
    EXPECT_EQ(count_in_row(kept, 8, y, 10), 3) << y;
  }
  EXPECT_LT(free_quiet, 3 * h);  // without protection the seams take the band

  // The same protection given directly (flags 0: values are the protection).
  std::vector<uint16_t> direct(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) direct[i] = uint16_t(0xFFFF - mask[i]);
  Bytes kept2(kept.size());
  ASSERT_EQ(ISE40_SeamCarve(src.data(), w, h, 4, w * 4, direct.data(), w, kept2.data(), 32, -4, 1000, 0), 1);
  EXPECT_EQ(kept2, kept);
  // Weight 0 ignores the map.
  Bytes ignored(kept.size());
  ASSERT_EQ(ISE40_SeamCarve(src.data(), w, h, 4, w * 4, mask.data(), w, ignored.data(), 32, -4, 0, 1), 1);
  EXPECT_EQ(ignored, free_run);
}

TEST(SeamCarve, InsertionKeepsEveryPixelInOrderAndSparesProtection) {
  const int32_t w = 10, h = 6, add = 7;
  const Bytes src = busy_with_quiet_band(w, h, 6, 9);
  std::vector<uint16_t> mask(size_t(w * h), 0xFFFF);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 6; x < 9; ++x) mask[size_t(y * w + x)] = 0;
  const int32_t nw = w + add;
  Bytes dst(size_t(nw * h * 4));
  ASSERT_EQ(ISE40_SeamCarve(src.data(), w, h, 4, w * 4, mask.data(), w, dst.data(), nw * 4, add, 1000, 1), 1);
  for (int32_t y = 0; y < h; ++y) {
    // The source row is a subsequence of the widened row.
    int32_t j = 0;
    for (int32_t x = 0; x < nw && j < w; ++x)
      if (std::equal(&dst[size_t((y * nw + x) * 4)], &dst[size_t((y * nw + x) * 4) + 4], &src[size_t((y * w + j) * 4)])) ++j;
    EXPECT_EQ(j, w) << y;
    EXPECT_EQ(count_in_row(dst, nw, y, 10), 3) << y;  // the protected band is not stretched
  }
  // A flat image stays flat however far it is widened.
  const Bytes flat = columns(std::vector<uint8_t>(3, 77), 2);
  Bytes wide(size_t(20 * 2 * 4));
  ASSERT_EQ(ISE40_SeamCarve(flat.data(), 3, 2, 4, 12, nullptr, 0, wide.data(), 80, 17, 1000, 1), 1);
  for (size_t i = 0; i < wide.size(); ++i) ASSERT_EQ(wide[i], i % 4 == 3 ? 255 : 77);
}

TEST(SeamCarve, RefusedRequestsLeaveTheTargetAlone) {
  const Bytes src = busy_with_quiet_band(6, 4, 0, 0);
  std::vector<uint16_t> mask(24, 0xFFFF);
  Bytes dst(200, 0xEE);
  const Bytes before = dst;
  EXPECT_EQ(ISE40_SeamCarve(src.data(), 6, 4, 4, 24, nullptr, 0, dst.data(), 24, -6, 1000, 1), 0);  // width 0
  EXPECT_EQ(ISE40_SeamCarve(src.data(), 6, 4, 2, 24, nullptr, 0, dst.data(), 24, -1, 1000, 1), 0);  // bpp 2
  EXPECT_EQ(ISE40_SeamCarve(src.data(), 6, 4, 4, 24, mask.data(), 5, dst.data(), 20, -1, 1000, 1), 0);  // map row short
  EXPECT_EQ(ISE40_SeamCarve(src.data(), 6, 4, 4, 24, nullptr, 0, dst.data(), 16, -1, 1000, 1), 0);  // dst row short
  EXPECT_EQ(ISE40_SeamCarve(nullptr, 6, 4, 4, 24, nullptr, 0, dst.data(), 20, -1, 1000, 1), 0);
  EXPECT_EQ(dst, before);
  Bytes same = src;
  EXPECT_EQ(ISE40_SeamCarve(same.data(), 6, 4, 4, 24, nullptr, 0, same.data(), 20, -1, 1000, 1), 0);  // overlap
  EXPECT_EQ(same, src);
}
