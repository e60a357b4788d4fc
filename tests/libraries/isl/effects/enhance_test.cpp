// Our own EnhanceImage against MagickWand's on small pictures: the same bytes.
#include <gtest/gtest.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "libraries/isl/enhance.h"
#include "support/seeded_images.h"
#include "support/threads.h"

namespace enhance_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Flat patches (where neighbours count) beside noise (where they do not),
// alpha flat or varying.
Bytes patches(int32_t w, int32_t h, uint32_t seed, bool opaque) {
  // The callback gets the pixel's x, y, channel c (3 is alpha) and random bits r, and returns that
  // byte's value.
  return fixtures::drawn_picture(w, h, 4, seed, [&](int32_t x, int32_t y, int32_t c, int r) {
    const int noise = r & 255;
    // Blocks are 9 wide and 7 high, and the level steps by channel; for example x=9, y=0, c=0
    // gives (1+0+0)%4=1, so level 60, plus up to 3 from the noise.
    const int level = ((x / 9 + y / 7 + c) % 4) * 60;
    // One block in three by block-index sum is pure noise; the block at the top left, with sum 0,
    // is noisy.
    const bool noisy = (x / 9 + y / 7) % 3 == 0;
    // Translucent alpha ranges from 200 to 231, so it varies per pixel.
    return c == 3 ? (opaque ? 255 : 200 + (noise & 31)) : (noisy ? noise : level + (noise & 3));
  });
}

Bytes magick_enhance(const Bytes& src, int32_t w, int32_t h) {
  MagickWandGenesis();
  MagickWand* wand = NewMagickWand();
  Bytes out(src.size());
  // EXPECT rather than ASSERT lets the comparison in the caller still run and report.
  EXPECT_EQ(MagickConstituteImage(wand, size_t(w), size_t(h), "RGBA", CharPixel, src.data()), MagickTrue);
  EXPECT_EQ(MagickEnhanceImage(wand), MagickTrue);
  EXPECT_EQ(MagickExportImagePixels(wand, 0, 0, size_t(w), size_t(h), "RGBA", CharPixel, out.data()), MagickTrue);
  DestroyMagickWand(wand);
  return out;
}

}  // namespace

TEST(ImagingEnhance, SameBytesAsMagickWand) {
  for (const auto& [w, h] : {std::pair{60, 40}, std::pair{5, 5}, std::pair{7, 31}}) {
    for (const bool opaque : {true, false}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (opaque ? " opaque" : " translucent"));
      const Bytes src = patches(w, h, 3, opaque);
      // The 0xEE fill makes any byte the filter leaves unwritten show up as a mismatch.
      Bytes got(src.size(), 0xEE);
      ASSERT_TRUE(isl::enhance_rgba(src.data(), w, h, w * 4, got.data(), w * 4));
      EXPECT_EQ(got, magick_enhance(src, w, h));
      // This guards against a pass where both sides simply return the input.
      EXPECT_NE(got, src);
    }
  }
}

TEST(ImagingEnhance, SmallPicturesAndBadPlanesFail) {
  const Bytes src = patches(8, 8, 1, true);
  Bytes dst(src.size(), 0xEE);
  EXPECT_FALSE(isl::enhance_rgba(src.data(), 4, 8, 16, dst.data(), 16));
  EXPECT_FALSE(isl::enhance_rgba(src.data(), 8, 4, 32, dst.data(), 32));
  EXPECT_FALSE(isl::enhance_rgba(nullptr, 8, 8, 32, dst.data(), 32));
  EXPECT_FALSE(isl::enhance_rgba(src.data(), 8, 8, 31, dst.data(), 32));
  // None of the refused calls may have written to dst.
  EXPECT_EQ(dst, Bytes(src.size(), 0xEE));
}

TEST(ImagingEnhance, ResultDoesNotDependOnThreads) {
  const Bytes src = patches(300, 200, 9, false);
  Bytes one(src.size()), many(src.size());
  ipltest::use_threads(1);
  ASSERT_TRUE(isl::enhance_rgba(src.data(), 300, 200, 1200, one.data(), 1200));
  ipltest::use_threads(6);
  ASSERT_TRUE(isl::enhance_rgba(src.data(), 300, 200, 1200, many.data(), 1200));
  ipltest::use_threads(0);
  EXPECT_EQ(one, many);
}

}  // namespace enhance_test
