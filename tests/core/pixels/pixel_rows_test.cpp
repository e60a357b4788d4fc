// The conversions' lane kernels against their plain versions at every lane
// level the processor has: every alpha and colour of the premultiply pair,
// and seeded rows of every length around the lanes' block sizes.
#include "morlith/core/pixels/pixel_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "libraries/isl/lane_level.h"

namespace {

// Holds a lane level's name, used in failure messages, and its kernel table, held by reference.
struct Level {
  const char* name;
  const mrl::PixelRowKernels& k;
};

// Lists only the levels that isl::best_lane_level reports. On a processor below avx2 the list is
// empty and the loops below check nothing.
std::vector<Level> lane_levels() {
  std::vector<Level> v;
  if (isl::best_lane_level() >= isl::LaneLevel::avx2) v.push_back({"avx2", mrl::avx2_pixel_rows()});
  if (isl::best_lane_level() >= isl::LaneLevel::avx512) v.push_back({"avx512", mrl::avx512_pixel_rows()});
  return v;
}

// A seeded linear congruential generator; each value keeps bits 8 to 23 of the state, so the same
// seed always yields the same row.
std::vector<uint16_t> words(size_t n, uint32_t seed) {
  std::vector<uint16_t> v(n);
  for (auto& x : v) {
    seed = seed * 214013u + 2531011u;
    x = uint16_t(seed >> 8);
  }
  return v;
}

// Lengths just below, at and just above 4, 8, 16, 32 and 64 pixels, plus 0 and two longer rows, so
// each kernel's tail handling is reached.
const int64_t kLengths[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 257};

TEST(PixelRows, PremultiplyPairOfEveryAlphaAndColour) {
  // 256 x 256 pixels: alpha a and colour c in every channel.
  std::vector<uint8_t> all(256 * 256 * 4);
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c = 0; c < 256; ++c) {
      // Pixel index a x 256 + c holds alpha a with colour c, its complement 255 - c, and c XOR
      // 0x5A.
      uint8_t* p = &all[(a * 256 + c) * 4];
      p[0] = uint8_t(c);
      p[1] = uint8_t(255 - c);
      p[2] = uint8_t(c ^ 0x5A);
      p[3] = uint8_t(a);
    }
  std::vector<uint8_t> pre = all, post = all;
  mrl::premultiply_plain(pre.data(), 256 * 256);
  mrl::unpremultiply_plain(post.data(), 256 * 256);
  for (const Level& lv : lane_levels()) {
    std::vector<uint8_t> a = all, b = all;
    lv.k.premultiply(a.data(), 256 * 256);
    lv.k.unpremultiply(b.data(), 256 * 256);
    EXPECT_EQ(a, pre) << lv.name;
    EXPECT_EQ(b, post) << lv.name;
  }
}

TEST(PixelRows, RowsOfEveryLength) {
  for (const Level& lv : lane_levels())
    for (int64_t n : kLengths) {
      // The row is seeded by its length and has 8 spare values after it.
      const std::vector<uint16_t> layer = words(size_t(n * 4) + 8, uint32_t(n));
      // The outputs are a few bytes longer than a row needs and prefilled with 1, so a kernel that
      // writes past its row no longer matches the plain version.
      std::vector<uint8_t> a(size_t(n * 4) + 3, 1), b = a;
      // narrow counts values (n x 4), while narrow_rgb and widen_rgb count pixels.
      mrl::narrow_plain(layer.data(), n * 4, a.data());
      lv.k.narrow(layer.data(), n * 4, b.data());
      ASSERT_EQ(a, b) << lv.name << " narrow " << n;
      std::vector<uint8_t> ra(size_t(n * 3) + 2, 1), rb = ra;
      mrl::narrow_rgb_plain(layer.data(), n, ra.data());
      lv.k.narrow_rgb(layer.data(), n, rb.data());
      ASSERT_EQ(ra, rb) << lv.name << " narrow to RGB24 " << n;
      // Both widen targets start as copies of the seeded layer, so the words past the n pixels are
      // compared as well.
      std::vector<uint16_t> wa = layer, wb = layer;
      mrl::widen_rgb_plain(ra.data(), n, wa.data());
      lv.k.widen_rgb(ra.data(), n, wb.data());
      ASSERT_EQ(wa, wb) << lv.name << " widen from RGB24 " << n;
    }
}

}  // namespace
