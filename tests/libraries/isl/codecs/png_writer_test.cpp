// The PNG writer compresses blocks of rows on the threads and joins them into
// one zlib stream: libpng reads back every row exactly, whatever the size
// against a block (the rows of one) and a batch (a block a thread), for every
// colour type it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "libraries/isl/codecs/encoder.h"
#include "libraries/isl/isl.h"
#include "support/file_decoders.h"
#include "support/test_random.h"
#include "support/threads.h"

namespace png_writer_test {

namespace {

using file_decoders::PngRows;
using image_fixtures::Bytes;

constexpr int32_t kThreads = 2;  // a batch of two blocks

// Bands the filters handle differently: flat, gradients, noise, and rows that
// repeat the row above.
Bytes rows_of(uint32_t w, uint32_t h, int bpp) {
  Bytes px(size_t(w) * h * size_t(bpp));
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int c = 0; c < bpp; ++c) {
        uint8_t& v = px[(size_t(y) * w + x) * size_t(bpp) + size_t(c)];
        switch ((y / 7 + x / 64) % 4) {
          case 0: v = uint8_t(40 * c); break;
          case 1: v = uint8_t(x * 3 + y * (c + 1)); break;
          case 2: v = uint8_t(test_random::next()); break;
          default: v = y ? px[(size_t(y - 1) * w + x) * size_t(bpp) + size_t(c)] : uint8_t(x); break;
        }
      }
  return px;
}

Bytes write_png(const Bytes& px, uint32_t w, uint32_t h, int32_t color_type, int bpp, const uint8_t* palette) {
  ISDest* d = IS3OpenMemoryDest();
  EXPECT_NE(d, nullptr);
  const uint32_t n = IS3WritePNG(d, px.data(), int32_t(w), int32_t(h), int32_t(w) * bpp, 8, color_type, palette,
                                 palette ? 16 : 0, 0.0, nullptr, 0);
  uint32_t size = 0;
  uint8_t* file = static_cast<uint8_t*>(IS3CloseMemoryDest(d, &size));
  EXPECT_GT(n, 0u);
  Bytes out(file, file + (file ? size : 0));
  std::free(file);
  return out;
}

TEST(PngWriter, LibpngReadsEveryRowBackAroundBlocksAndBatches) {
  ipltest::use_threads(kThreads);
  test_random::use(11);
  uint8_t palette[16 * 4] = {};
  for (int i = 0; i < 64; ++i) palette[i] = uint8_t(i * 13);
  // Heights as (blocks, extra rows): a block's rows times the first, plus the second.
  struct Height {
    int64_t blocks, rows;
  };
  struct Shape {
    const char* name;
    uint32_t w;
    int32_t color_type;
    int bpp;
    std::vector<Height> heights;
  };
  const Shape shapes[] = {
      {"rgba, one column", 1, 6, 4, {{0, 1}, {0, 2}, {1, 1}}},
      {"rgb, one column", 1, 2, 3, {{0, 1}, {1, 1}}},
      {"rgba", 1000, 6, 4, {{1, 0}, {1, 1}, {kThreads, 0}, {kThreads, 1}}},
      {"rgb", 777, 2, 3, {{0, 1}, {1, -1}, {kThreads, 1}}},
      {"rgb, one long row", 5000, 2, 3, {{0, 1}}},
      {"grey", 300, 0, 1, {{1, 1}}},
      {"palette", 100, 3, 1, {{0, 5}, {1, 1}}},
  };
  for (const Shape& s : shapes) {
    const int64_t block = isl::png_rows_per_block(int32_t(s.w), s.color_type);
    for (const Height& hh : s.heights) {
      const uint32_t h = uint32_t(block * hh.blocks + hh.rows);
      SCOPED_TRACE(std::string(s.name) + ", " + std::to_string(s.w) + " x " + std::to_string(h));
      Bytes px = rows_of(s.w, h, s.bpp);
      if (s.color_type == 3)
        for (uint8_t& v : px) v &= 15;
      const PngRows got = file_decoders::png_decode(write_png(px, s.w, h, s.color_type, s.bpp, palette));
      ASSERT_TRUE(got.ok);
      EXPECT_EQ(got.w, s.w);
      EXPECT_EQ(got.h, h);
      EXPECT_EQ(got.color_type, s.color_type);
      EXPECT_EQ(got.bit_depth, 8);
      EXPECT_TRUE(got.px == px);
    }
  }
}

}  // namespace

}  // namespace png_writer_test
