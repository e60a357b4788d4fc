// zlib buffers, overlay, one-pass blur and the transform list of the imaging layer.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "libraries/isl/isl.h"

namespace {

// Deterministic test bytes: the low byte of i*mul xored with i>>5. For example i=33, mul=7 gives
// 231 ^ 1 = 230. Different mul values give source and destination different contents, so a copy in
// the wrong place shows up as a mismatch.
std::vector<uint8_t> ramp(size_t n, uint32_t mul = 7) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * mul) ^ (i >> 5));
  return v;
}

}  // namespace

// Levels 42 and -7 lie outside zlib's -1..9 range, and the test still requires a non-empty stream
// for them.
TEST(ImagingZlib, RoundTripsAndWritesStandardStreams) {
  const auto data = ramp(10000);
  // compressBound is zlib's worst-case deflated size, so every level's output fits in packed.
  std::vector<uint8_t> packed(compressBound(10000));
  for (int level : {-1, 0, 1, 9, 42, -7}) {
    const uint32_t n = IS3ZDeflateBuffer(data.data(), 10000, packed.data(),
                                         uint32_t(packed.size()), level);
    ASSERT_GT(n, 0u) << level;
    // A standard zlib stream: plain zlib reads it back.
    std::vector<uint8_t> back(10000);
    uLongf len = 10000;
    // Plain zlib's uncompress reads the stream back, which proves the wrapper writes a standard
    // zlib stream. len goes in as the capacity and comes back as the byte count.
    ASSERT_EQ(uncompress(back.data(), &len, packed.data(), n), Z_OK);
    EXPECT_EQ(back, data);
    std::vector<uint8_t> ours(10000, 0);
    // The inflater returns the number of bytes it wrote, here all 10000.
    EXPECT_EQ(IS3ZInflateBuffer(packed.data(), n, ours.data(), 10000, 0), 10000u);
    EXPECT_EQ(ours, data);
  }
  // And a stream made by plain zlib inflates.
  uLongf zl = uLongf(packed.size());
  // packed is reused, and zl goes in as its capacity and comes back as the stream's real length.
  ASSERT_EQ(compress(packed.data(), &zl, data.data(), 10000), Z_OK);
  std::vector<uint8_t> ours(10000);
  EXPECT_EQ(IS3ZInflateBuffer(packed.data(), uint32_t(zl), ours.data(), 10000, 0), 10000u);
  EXPECT_EQ(ours, data);
}

TEST(ImagingZlib, FailuresLeaveTheTargetUntouched) {
  const auto data = ramp(4096, 131);
  std::vector<uint8_t> packed(compressBound(4096));
  const uint32_t n =
      IS3ZDeflateBuffer(data.data(), 4096, packed.data(), uint32_t(packed.size()), 6);
  // n must exceed 10 so that n - 1, n / 2 and the last byte all fall inside a real stream.
  ASSERT_GT(n, 10u);
  // Too small a destination for the deflated stream.
  std::vector<uint8_t> small(n - 1, 0xAB);
  // The target is one byte short. Besides returning 0, the writer must leave every 0xAB filler
  // byte, so it may not stream partial output into the target.
  EXPECT_EQ(IS3ZDeflateBuffer(data.data(), 4096, small.data(), n - 1, 6), 0u);
  EXPECT_EQ(small, std::vector<uint8_t>(n - 1, 0xAB));

  struct Case { const char* what; std::vector<uint8_t> stream; uint32_t cap; };
  std::vector<uint8_t> corrupt(packed.begin(), packed.begin() + n);
  corrupt[n / 2] ^= 0x55;
  std::vector<uint8_t> bad_adler(packed.begin(), packed.begin() + n);
  // The last bytes of a zlib stream hold its Adler-32 trailer, so flipping the lowest bit of the
  // final byte leaves the data intact but makes the checksum fail.
  bad_adler[n - 1] ^= 1;
  const Case cases[] = {
      {"truncated", std::vector<uint8_t>(packed.begin(), packed.begin() + n / 2), 4096},
      {"corrupt body", corrupt, 4096},
      {"bad checksum", bad_adler, 4096},
      {"bad header", std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78}, 4096},
      {"more than the capacity", std::vector<uint8_t>(packed.begin(), packed.begin() + n), 4095},
  };
  for (const auto& c : cases) {
    // 0xCD filler shows whether a failing call wrote anything at all.
    std::vector<uint8_t> out(4096, 0xCD);
    EXPECT_EQ(IS3ZInflateBuffer(c.stream.data(), uint32_t(c.stream.size()), out.data(), c.cap, 0),
              0u)
        << c.what;
    EXPECT_EQ(out, std::vector<uint8_t>(4096, 0xCD)) << c.what;
  }
}

// Overlay with flag 0 at opacity 1.0 is a clipped byte copy for every pixel
// size, at every placement (also partly and wholly outside).
TEST(ImagingOverlay, FlagZeroIsAClippedByteCopy) {
  for (int32_t bpp : {1, 2, 3, 4, 8}) {
    const int32_t dw = 7, dh = 5, sw = 4, sh = 3;
    // Both strides carry padding beyond width * bpp (for bpp 4: 31 and 17), so the overlay has to
    // walk rows by stride, not by width.
    const int32_t drow = dw * bpp + 3, srow = sw * bpp + 1;
    const auto src = ramp(size_t(srow) * sh, 13);
    // The placements run from fully left and above (x = -5 covers columns -5..-2) to fully right
    // and below (x = 8 >= dw). This covers no overlap, partial overlap and full overlap.
    for (int32_t y = -4; y <= 6; ++y)
      for (int32_t x = -5; x <= 8; ++x) {
        std::vector<uint8_t> dst = ramp(size_t(drow) * dh, 3);
        std::vector<uint8_t> want = dst;
        // The expected result copies only the source pixels that land inside the destination;
        // padding bytes keep their ramp values.
        for (int32_t r = 0; r < sh; ++r)
          for (int32_t c = 0; c < sw; ++c) {
            const int32_t dx = x + c, dy = y + r;
            if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
            std::memcpy(&want[size_t(dy) * drow + size_t(dx) * bpp], &src[size_t(r) * srow + size_t(c) * bpp],
                        size_t(bpp));
          }
        // The call returns 1 even when nothing overlaps, so success does not mean that something
        // was drawn.
        ASSERT_EQ(IS3OverlayImage(dst.data(), dw, dh, bpp, drow, src.data(), sw, sh, srow, x, y,
                                  1.0, 0),
                  1);
        ASSERT_EQ(dst, want) << "bpp " << bpp << " at " << x << "," << y;
      }
  }
}

TEST(ImagingOverlay, RejectsBadArgumentsAndBlendsByOpacity) {
  std::vector<uint8_t> dst(16, 100), src(16, 200);
  // Refused calls: a null destination, a destination stride of 7 below 2 * 4, a pixel size of 5,
  // and a negative width. The next check shows that none of them touched dst.
  EXPECT_EQ(IS3OverlayImage(nullptr, 2, 2, 4, 8, src.data(), 2, 2, 8, 0, 0, 1.0, 0), 0);
  EXPECT_EQ(IS3OverlayImage(dst.data(), 2, 2, 4, 7, src.data(), 2, 2, 8, 0, 0, 1.0, 0), 0);
  EXPECT_EQ(IS3OverlayImage(dst.data(), 2, 2, 5, 8, src.data(), 2, 2, 8, 0, 0, 1.0, 0), 0);
  EXPECT_EQ(IS3OverlayImage(dst.data(), -2, 2, 4, 8, src.data(), 2, 2, 8, 0, 0, 1.0, 0), 0);
  EXPECT_EQ(dst, std::vector<uint8_t>(16, 100));
  // Half opacity mixes every byte halfway.
  EXPECT_EQ(IS3OverlayImage(dst.data(), 2, 2, 4, 8, src.data(), 2, 2, 8, 0, 0, 0.5, 0), 1);
  // Half opacity: 100 + (200 - 100) * 0.5 = 150 in every byte, alpha included.
  EXPECT_EQ(dst, std::vector<uint8_t>(16, 150));
  // Flag 1: a transparent source pixel leaves the destination, an opaque one replaces it.
  std::vector<uint8_t> d = {10, 20, 30, 255, 10, 20, 30, 255};
  const std::vector<uint8_t> s = {200, 200, 200, 0, 1, 2, 3, 255};
  // The first source pixel has alpha 0 and the second alpha 255. Only the second reaches the
  // destination.
  EXPECT_EQ(IS40_OverlayImage(d.data(), 2, 1, 4, 8, s.data(), 2, 1, 8, 0, 0, 1.0, 0.0, 1, 0), 1);
  EXPECT_EQ(d, (std::vector<uint8_t>{10, 20, 30, 255, 1, 2, 3, 255}));
}

TEST(ImagingOverlay, CopiesWithinOneBuffer) {
  // Shifting a region down by one row inside the same buffer must not smear.
  const int32_t w = 4, h = 4;
  std::vector<uint8_t> buf = ramp(size_t(w) * h, 11);
  const auto orig = buf;
  // The source is rows 0..2 of the same buffer, drawn at y = 1. Copying top-down in place would
  // overwrite row 1 before it is read and smear row 0 downward; the check expects each row y to
  // hold the original row y - 1.
  ASSERT_EQ(IS3OverlayImage(buf.data(), w, h, 1, w, buf.data(), w, 3, w, 0, 1, 1.0, 0), 1);
  for (int32_t y = 1; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(buf[size_t(y) * w + x], orig[size_t(y - 1) * w + x]);
  // And right by one pixel within the same rows.
  buf = orig;
  // This is the horizontal counterpart: a 3-wide source drawn at x = 1 must shift each row right
  // by one without smearing.
  ASSERT_EQ(IS3OverlayImage(buf.data(), w, h, 1, w, buf.data(), 3, h, w, 1, 0, 1.0, 0), 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 1; x < w; ++x) EXPECT_EQ(buf[size_t(y) * w + x], orig[size_t(y) * w + x - 1]);
}

TEST(ImagingBlur, BlursSelectedChannelsByAmount) {
  // A single bright speck in a one-channel plane spreads by 1 2 1 weights.
  const int32_t w = 5, h = 5;
  std::vector<uint8_t> plane(25, 0), out(25, 9);
  plane[12] = 160;
  // At amount 100 the 1-2-1 weights apply in both directions, for a total of 16. The centre gets
  // 160 * 2 * 2 / 16 = 40, an edge neighbour 160 * 2 * 1 / 16 = 20, and a diagonal 160 / 16 = 10.
  // out starts at 9, so the corner's 0 shows that it was written.
  ASSERT_EQ(IS3BlurImage(plane.data(), w, h, 1, w, out.data(), w, 100, 1), 1);
  EXPECT_EQ(out[12], 40);  // 160 x 4 / 16
  EXPECT_EQ(out[11], 20);
  EXPECT_EQ(out[6], 10);
  EXPECT_EQ(out[0], 0);
  // Amount 0 copies; a uniform plane stays uniform at any amount.
  ASSERT_EQ(IS3BlurImage(plane.data(), w, h, 1, w, out.data(), w, 0, 1), 1);
  EXPECT_EQ(out, plane);
  std::vector<uint8_t> flat(25, 77);
  // With the weights summing to 16, a flat plane of 77 comes back as 77 at a partial amount too.
  ASSERT_EQ(IS3BlurImage(flat.data(), w, h, 1, w, out.data(), w, 63, 1), 1);
  EXPECT_EQ(out, flat);
  // Channel mask 1 on RGBA pixels blurs only red; the rest is copied.
  std::vector<uint8_t> rgba(4 * 9, 0), o4(4 * 9, 0);
  for (int i = 0; i < 9; ++i) rgba[size_t(i) * 4 + 1] = uint8_t(i * 20);
  rgba[4 * 4] = 160;
  // The red speck sits in the centre pixel (index 4 of 3 x 3) and spreads to 40. Channel mask 1
  // selects byte 0 only, so the green gradient is copied unchanged.
  ASSERT_EQ(IS3BlurImage(rgba.data(), 3, 3, 4, 12, o4.data(), 12, 100, 1), 1);
  EXPECT_EQ(o4[16], 160 * 4 / 16);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(o4[size_t(i) * 4 + 1], i * 20);
  // Overlapping or bad planes fail and leave the output.
  EXPECT_EQ(IS3BlurImage(plane.data(), w, h, 1, w, plane.data(), w, 100, 1), 0);
  EXPECT_EQ(IS3BlurImage(plane.data(), w, h, 2, w * 2, out.data(), w * 2, 100, 1), 0);
}

TEST(ImagingTransforms, OffsetShiftsWrapsAndFillsBackground) {
  const int32_t w = 4, h = 3;
  std::vector<uint8_t> src(size_t(w) * h * 4);
  for (int32_t i = 0; i < w * h; ++i) for (int c = 0; c < 4; ++c) src[size_t(i) * 4 + c] = uint8_t(i * 10 + c);
  std::vector<uint8_t> dst(src.size(), 0);
  is5_ClearAllTransforms();
  // With the transform list empty, processing reports 0.
  EXPECT_EQ(is5_TransformProcess(src.data(), w, h, 4, w * 4, dst.data(), w * 4, 0, 0, 0), 0);
  // This is offset (1, 2) with wrapping. dst(x, y) takes src((x - 1) mod w, (y - 2) mod h), so for
  // example dst(0, 0) comes from src(3, 1).
  ASSERT_EQ(is5_AddOffsetTransform(w, h, 1.0, 2.0, 1), 1);
  ASSERT_EQ(is5_TransformProcess(src.data(), w, h, 4, w * 4, dst.data(), w * 4, 0, 0, 0), 1);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = (x - 1 + w) % w, sy = (y - 2 + h) % h;
      EXPECT_EQ(dst[size_t(y * w + x) * 4], src[size_t(sy * w + sx) * 4]);
    }
  is5_ClearAllTransforms();
  ASSERT_EQ(is5_AddOffsetTransform(w, h, 1.0, 0.0, 0), 1);
  // Without wrapping, column 0 is uncovered and takes the background 0x04030201, low byte first:
  // dst bytes 1, 2, 3, 4. Pixel 1 then holds source pixel 0.
  ASSERT_EQ(is5_TransformProcess(src.data(), w, h, 4, w * 4, dst.data(), w * 4, 0, 0x04030201u, 0), 1);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[3], 4);
  EXPECT_EQ(dst[4], src[0]);
  // The transform list is global, so it is cleared again to keep later tests from inheriting this
  // one's offset.
  is5_ClearAllTransforms();
}

TEST(ImagingDib, PackAndUnpackKeepEveryByte) {
  const int32_t w = 5, h = 3;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 37 + 1);
  // The room is 4000 bytes larger than needed, so the test can check that the writer reports the
  // exact size: a 40-byte header plus w * h * 4.
  std::vector<uint8_t> dib(size_t(w) * h * 4 + 4000, 0xEE);
  const uint32_t n = IS3RGBAToDIB(rgba.data(), w, h, w * 4, dib.data(), uint32_t(dib.size()));
  ASSERT_EQ(n, 40u + uint32_t(w * h * 4));
  EXPECT_EQ(IS3DIBWidth(dib.data(), n), uint32_t(w));
  EXPECT_EQ(IS3DIBHeight(dib.data(), n), uint32_t(h));
  std::vector<uint8_t> back(rgba.size(), 0);
  ASSERT_EQ(IS3DIBToRGBA(dib.data(), n, 255, back.data()), 1);
  EXPECT_EQ(back, rgba);
  // Too little room, a cut block, or no block at all.
  EXPECT_EQ(IS3RGBAToDIB(rgba.data(), w, h, w * 4, dib.data(), n - 1), 0u);
  // One byte short of the full block, the width query already fails: the query checks the block's
  // whole length, not only the header.
  EXPECT_EQ(IS3DIBWidth(dib.data(), n - 1), 0u);
  EXPECT_EQ(IS3DIBWidth(nullptr, n), 0u);
  std::vector<uint8_t> untouched(rgba.size(), 7);
  // Pixel data cut by four bytes is refused, and the output keeps its 7s.
  EXPECT_EQ(IS3DIBToRGBA(dib.data(), n - 4, 255, untouched.data()), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(rgba.size(), 7));
}

TEST(ImagingDib, BitmapsWithoutAlphaGetTheDefault) {
  // 2 x 1 32-bit bitmap whose alpha bytes are all 0, and a 24-bit one.
  std::vector<uint8_t> d32 = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0};
  d32.resize(40, 0);
  for (uint8_t v : {3, 2, 1, 0, 6, 5, 4, 0}) d32.push_back(v);
  std::vector<uint8_t> out(8, 0);
  ASSERT_EQ(IS3DIBToRGBA(d32.data(), uint32_t(d32.size()), 255, out.data()), 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
  // Height -1 (all 0xFF bytes) marks rows as top-down. The 24-bit row of 6 bytes is padded to 8.
  std::vector<uint8_t> d24 = {40, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 24, 0};  // top-down
  d24.resize(40, 0);
  for (uint8_t v : {3, 2, 1, 6, 5, 4, 0, 0}) d24.push_back(v);
  ASSERT_EQ(IS3DIBToRGBA(d24.data(), uint32_t(d24.size()), 255, out.data()), 1);
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}));
}
