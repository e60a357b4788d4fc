// Resampler invariants, geometry and channel calls of the imaging layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "libraries/isl/isl.h"
#include "support/seeded_images.h"

namespace geometry_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The method codes that every resize test walks through. The bad-call test below expects -1, 9,
// 14, 16 and 19 to be refused, so a newly accepted code is covered only once it is added here.
const int32_t kCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 15, 17, 18};

using fixtures::noise;

}  // namespace

// Source and destination rows are padded differently (3 extra bytes and 1 extra byte), so a
// resampler that ignored either stride would shift rows. Each bpp and code pair gets its own seed;
// for example, bpp 3 with code 7 uses seed 307.
TEST(ImagingResize, EqualSizesCopyEveryByteForEveryMethod) {
  for (int32_t bpp : {1, 2, 3, 4, 8})
    for (int32_t code : kCodes) {
      const int32_t w = 7, h = 5, srow = w * bpp + 3, drow = w * bpp + 1;
      const Bytes src = noise(size_t(srow) * h, uint32_t(bpp * 100 + code));
      Bytes dst(size_t(drow) * h, 0xAA);
      ASSERT_EQ(is5_ResizeImage(src.data(), w, h, srow, dst.data(), w, h, drow, bpp, code, 0), 1);
      // Only the first w*bpp bytes of each row are compared, so padding filled with 0xAA is never
      // checked.
      for (int32_t y = 0; y < h; ++y)
        ASSERT_EQ(0, std::memcmp(&dst[size_t(y) * drow], &src[size_t(y) * srow], size_t(w * bpp)))
            << "bpp " << bpp << " code " << code;
    }
}

TEST(ImagingResize, UniformImagesStayUniform) {
  // Each row is {source width, source height, destination width, destination height}. Together
  // they cover shrinking, growing, a 1x1 source, a one-axis change, and a collapse to 1x1.
  const int32_t sizes[][4] = {{9, 7, 3, 2}, {3, 2, 17, 11}, {1, 1, 6, 4}, {10, 3, 10, 8}, {40, 1, 1, 1}};
  for (int32_t code : kCodes)
    for (const auto& s : sizes) {
      // 8-bit RGBA.
      Bytes src(static_cast<size_t>(s[0] * s[1] * 4));
      // Every pixel is (37, 127, 217, 255), since i % 4 picks the channel. For example, i % 4 = 2
      // gives 37 + 180.
      for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i % 4 == 3 ? 255 : 37 + 90 * (i % 4));
      Bytes dst(static_cast<size_t>(s[2] * s[3] * 4), 0);
      ASSERT_EQ(is5_ResizeImage(src.data(), s[0], s[1], s[0] * 4, dst.data(), s[2], s[3], s[2] * 4, 4, code, 0), 1);
      // Equality is exact, so weights that do not sum to one after rounding show up as an
      // off-by-one.
      for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], src[i % 4]) << "code " << code;
      // 16-bit channels: near the top of the range, where ringing would clip.
      std::vector<uint16_t> s16(static_cast<size_t>(s[0] * s[1] * 4)), d16(static_cast<size_t>(s[2] * s[3] * 4), 0);
      // The channels are 65535, 1234, 2468 and 3702, so any overshoot on the first channel would
      // saturate or wrap.
      for (size_t i = 0; i < s16.size(); ++i) s16[i] = uint16_t(i % 4 == 0 ? 65535 : 1234 * (i % 4));
      // A bpp of 8 is read here as four 16-bit channels, so both strides are width times 8 bytes.
      ASSERT_EQ(is5_ResizeImage(reinterpret_cast<uint8_t*>(s16.data()), s[0], s[1], s[0] * 8,
                                reinterpret_cast<uint8_t*>(d16.data()), s[2], s[3], s[2] * 8, 8, code, 0),
                1);
      for (size_t i = 0; i < d16.size(); ++i) ASSERT_EQ(d16[i], s16[i % 4]) << "code " << code;
    }
}

// Area averaging by whole factors is the mean of each block, rounded.
TEST(ImagingResize, AreaAverageOfWholeBlocksIsTheirMean) {
  const int32_t w = 6, h = 4;
  const Bytes src = noise(size_t(w) * h, 7);
  Bytes dst(6, 0);
  // A 6x4 image into 3x2 halves both axes, so each output pixel covers exactly one 2x2 block.
  ASSERT_EQ(is5_ResizeImage(src.data(), w, h, w, dst.data(), 3, 2, 3, 1, IS_RESIZE_AREA_AVERAGE, 0), 1);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) {
      const int sum = src[size_t(2 * y * w + 2 * x)] + src[size_t(2 * y * w + 2 * x + 1)] +
                      src[size_t((2 * y + 1) * w + 2 * x)] + src[size_t((2 * y + 1) * w + 2 * x + 1)];
      // The tolerance accepts either rounding of a .5 mean. For example, a block sum of 402 gives
      // 100.5, and both 100 and 101 pass.
      EXPECT_NEAR(dst[size_t(y * 3 + x)], sum / 4.0, 0.5 + 1e-9);
    }
  // The decimator is the same reduction.
  Bytes dec(6, 0);
  ASSERT_EQ(IS3DecimateImage(src.data(), w, h, w, dec.data(), 3, 2, 3, 1, 1), 1);
  // The decimator must match the area average byte for byte.
  EXPECT_EQ(dec, dst);
}

// Against a plain double-precision bilinear reference (pixel centres aligned,
// edges repeated), enlarging and shrinking by non-integer factors.
TEST(ImagingResize, BilinearMatchesAPlainReference) {
  const int32_t sw = 7, sh = 5;
  const Bytes src = noise(size_t(sw) * sh * 3, 99);
  for (auto [dw, dh] : {std::pair{11, 8}, std::pair{13, 5}, std::pair{7, 9}}) {
    Bytes dst(size_t(dw) * dh * 3, 0);
    ASSERT_EQ(IS3ResizeImage(src.data(), sw, sh, sw * 3, dst.data(), dw, dh, dw * 3, 3), 1);
    for (int32_t y = 0; y < dh; ++y)
      for (int32_t x = 0; x < dw; ++x)
        for (int c = 0; c < 3; ++c) {
          auto at = [&](int xx, int yy) {
            xx = std::clamp(xx, 0, sw - 1);
            yy = std::clamp(yy, 0, sh - 1);
            return double(src[size_t((yy * sw + xx) * 3 + c)]);
          };
          // This maps the destination pixel centre into source coordinates. For 7 to 11 at x = 0:
          // 0.5*7/11 - 0.5 is about -0.18, the floor is -1 and ax is 0.82. The clamp in at() turns
          // -1 into 0, so both taps read column 0, which is the edge repeat.
          const double fx = (x + 0.5) * sw / dw - 0.5, fy = (y + 0.5) * sh / dh - 0.5;
          const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
          const double ax = fx - x0, ay = fy - y0;
          const double want = (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) +
                              (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
          // One level of slack allows fixed-point rounding. The 13x5 case keeps the height, so fy
          // equals y exactly and only the horizontal weights are tested.
          ASSERT_NEAR(dst[size_t((y * dw + x) * 3 + c)], want, 1.0) << dw << "x" << dh << " at " << x << "," << y;
        }
  }
}

// Four-channel images take the vector path, split over threads; it must give
// what each channel resampled on its own gives, for every method and for
// shrinking, growing and one-axis changes.
TEST(ImagingResize, FourChannelPathMatchesChannelByChannel) {
  struct Case { int32_t code, w, h, nw, nh; };
  std::vector<Case> cases;
  for (int32_t code : kCodes)
    for (const auto& s : {Case{0, 37, 23, 11, 9}, Case{0, 37, 23, 80, 51}, Case{0, 300, 7, 301, 19},
                          Case{0, 5, 200, 3, 1}, Case{0, 1, 1, 9, 4}, Case{0, 64, 64, 64, 31}, Case{0, 1000, 3, 7, 3}})
      cases.push_back({code, s.w, s.h, s.nw, s.nh});
  // Large enough to be split over threads.
  cases.push_back({IS_RESIZE_LANCZOS3, 260, 300, 300, 250});
  cases.push_back({IS_RESIZE_AREA_AVERAGE, 600, 200, 290, 260});
  for (const Case& cs : cases) {
    const int32_t code = cs.code, w = cs.w, h = cs.h, nw = cs.nw, nh = cs.nh;
    // Each case gets its own seed, code*7 + w.
    const Bytes src = noise(size_t(w * h * 4), uint32_t(code * 7 + w));
    Bytes all(size_t(nw * nh * 4));
    ASSERT_EQ(is5_ResizeImage(src.data(), w, h, w * 4, all.data(), nw, nh, nw * 4, 4, code, 0), 1);
    for (int32_t c = 0; c < 4; ++c) {
      Bytes plane(size_t(w * h)), out(size_t(nw * nh));
      // Each channel is pulled into a packed 1-byte plane and resized alone. The four-channel
      // result must then reproduce that scalar rounding bit for bit.
      for (int32_t i = 0; i < w * h; ++i) plane[size_t(i)] = src[size_t(i * 4 + c)];
      ASSERT_EQ(is5_ResizeImage(plane.data(), w, h, w, out.data(), nw, nh, nw, 1, code, 0), 1);
      for (int32_t i = 0; i < nw * nh; ++i)
        ASSERT_EQ(out[size_t(i)], all[size_t(i * 4 + c)]) << "code " << code << " " << w << "x" << h << " -> " << nw << "x" << nh;
    }
  }
}

TEST(ImagingResize, RampsStayRampsAndBadCallsFail) {
  // A horizontal ramp keeps its interior values under the interpolating kernels.
  const int32_t w = 32;
  Bytes ramp(w);
  // The ramp rises by 8 per pixel. Doubling the width maps output x to source (x + 0.5)/2 - 0.5;
  // for example, x = 20 gives 9.75, so the expected value is 78.
  for (int32_t x = 0; x < w; ++x) ramp[size_t(x)] = uint8_t(x * 8);
  for (int32_t code : {IS_RESIZE_LANCZOS3, IS_RESIZE_CATROM, IS_RESIZE_BILINEAR, IS_RESIZE_CUBIC2}) {
    Bytes dst(64, 0);
    ASSERT_EQ(is5_ResizeImage(ramp.data(), w, 1, w, dst.data(), 64, 1, 64, 1, code, 0), 1);
    // The outer 8 columns on each side are skipped because the repeated edges bend the ramp there.
    for (int32_t x = 8; x < 56; ++x) EXPECT_NEAR(dst[size_t(x)], ((x + 0.5) / 2 - 0.5) * 8, 1.0) << code;
  }
  Bytes src(16, 5), dst(16, 9);
  for (int32_t code : {-1, 9, 14, 16, 19}) EXPECT_EQ(is5_ResizeImage(src.data(), 2, 2, 8, dst.data(), 2, 2, 8, 4, code, 0), 0);
  // A destination stride of 7 is shorter than 2 pixels of 4 bytes.
  EXPECT_EQ(is5_ResizeImage(src.data(), 2, 2, 8, dst.data(), 2, 2, 7, 4, 8, 0), 0);      // short row
  // The destination starts 4 bytes into the source, inside its buffer.
  EXPECT_EQ(is5_ResizeImage(src.data(), 2, 2, 8, src.data() + 4, 2, 2, 8, 4, 8, 0), 0);  // overlap
  EXPECT_EQ(is5_ResizeImage(nullptr, 2, 2, 8, dst.data(), 2, 2, 8, 4, 8, 0), 0);
  // dst still holds its original 9s, so none of the refused calls that were given dst as their
  // destination wrote to it.
  EXPECT_EQ(dst, Bytes(16, 9));
}

TEST(ImagingGeometry, CropTakesTheRectangleOrRefuses) {
  const int32_t w = 5, h = 4;
  const Bytes src = noise(size_t(w) * h * 4, 3);
  Bytes dst(64, 0);
  // The rectangle is left 1, top 2, right 4, bottom 4, with right and bottom excluded. That gives
  // 3 pixels (12 bytes) per row over rows 2 and 3.
  ASSERT_EQ(IS3CropImage(src.data(), w, h, 4, w * 4, dst.data(), 3 * 4, 1, 2, 4, 4), 1);
  for (int y = 0; y < 2; ++y) EXPECT_EQ(0, std::memcmp(&dst[size_t(y) * 12], &src[size_t((2 + y) * w + 1) * 4], 12));
  // The bad rectangles are a negative left, a right past width 5, zero width, a bottom past height
  // 4, and right before left.
  const int32_t bad[][4] = {{-1, 0, 2, 2}, {0, 0, 6, 2}, {2, 2, 2, 3}, {0, 3, 2, 5}, {3, 1, 1, 2}};
  for (const auto& r : bad) {
    Bytes d(64, 7);
    EXPECT_EQ(IS3CropImage(src.data(), w, h, 4, w * 4, d.data(), 20, r[0], r[1], r[2], r[3]), 0);
    // Each refused crop must leave the destination untouched.
    EXPECT_EQ(d, Bytes(64, 7));
  }
}

TEST(ImagingGeometry, MirrorsAndQuarterTurnsMoveEveryPixel) {
  const int32_t w = 3, h = 2;
  // Pixel value = its index, 4 bytes a pixel.
  Bytes img(size_t(w) * h * 4);
  // Byte i holds pixel index times 10 plus its channel, so px() divides by 10 to recover which
  // source pixel landed at a position.
  for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i / 4 * 10 + i % 4);
  auto px = [](const Bytes& b, int32_t stride_px, int32_t x, int32_t y) { return b[size_t(y * stride_px + x) * 4] / 10; };
  Bytes m = img;
  ASSERT_EQ(IS3HorizontalFlipImage(m.data(), w, h, 4, w * 4), 1);
  for (int32_t y = 0; y < h; ++y) for (int32_t x = 0; x < w; ++x) EXPECT_EQ(px(m, w, x, y), px(img, w, w - 1 - x, y));
  m = img;
  // A vertical flip needs only the row length in bytes and the height.
  ASSERT_EQ(IS3VerticalFlipImage(m.data(), w * 4, h), 1);
  for (int32_t y = 0; y < h; ++y) for (int32_t x = 0; x < w; ++x) EXPECT_EQ(px(m, w, x, y), px(img, w, x, h - 1 - y));
  // Clockwise: the bottom-left pixel comes to the top-left.
  Bytes cw(img.size()), ccw(img.size()), half(img.size());
  // Mode 0 turns clockwise, 2 counter-clockwise and 1 by half. A quarter turn writes an h-wide,
  // w-tall image, so its stride is h*4.
  ASSERT_EQ(IS3QuickRotateImage(img.data(), w, h, 4, w * 4, cw.data(), h * 4, 0), 1);
  ASSERT_EQ(IS3QuickRotateImage(img.data(), w, h, 4, w * 4, ccw.data(), h * 4, 2), 1);
  ASSERT_EQ(IS3QuickRotateImage(img.data(), w, h, 4, w * 4, half.data(), w * 4, 1), 1);
  for (int32_t y = 0; y < w; ++y)
    for (int32_t x = 0; x < h; ++x) {
      // Clockwise, output (x, y) comes from source (y, h-1-x). For example, output (0, 0) reads
      // source (0, 1), the bottom-left pixel.
      EXPECT_EQ(px(cw, h, x, y), px(img, w, y, h - 1 - x));
      EXPECT_EQ(px(ccw, h, x, y), px(img, w, w - 1 - y, x));
    }
  for (int32_t y = 0; y < h; ++y) for (int32_t x = 0; x < w; ++x) EXPECT_EQ(px(half, w, x, y), px(img, w, w - 1 - x, h - 1 - y));
  // Mode 3 is refused.
  EXPECT_EQ(IS3QuickRotateImage(img.data(), w, h, 4, w * 4, cw.data(), h * 4, 3), 0);
}

TEST(ImagingGeometry, FreeRotationSizesAndTurns) {
  int32_t rw = 0, rh = 0;
  ASSERT_EQ(is5_GetRotatedImageSize(30, 10, 0.0, &rw, &rh), 1);
  EXPECT_EQ(rw, 30); EXPECT_EQ(rh, 10);
  ASSERT_EQ(is5_GetRotatedImageSize(30, 10, M_PI / 2, &rw, &rh), 1);
  EXPECT_EQ(rw, 10); EXPECT_EQ(rh, 30);
  ASSERT_EQ(is5_GetRotatedImageSize(10, 10, M_PI / 4, &rw, &rh), 1);
  // A 10x10 square at 45 degrees spans 10*cos + 10*sin, about 14.14, which comes out as 15.
  EXPECT_EQ(rw, 15); EXPECT_EQ(rh, 15);
  EXPECT_EQ(is5_GetRotatedImageSize(0, 10, 1.0, &rw, &rh), 0);
  // No turn copies exactly; a quarter turn is the counter-clockwise quarter turn.
  const int32_t w = 4, h = 3;
  const Bytes src = noise(size_t(w) * h * 4, 11);
  Bytes out(src.size(), 0), quarter(src.size(), 0), want(src.size(), 0);
  for (uint32_t flags : {0x80000u, 0x80001u}) {
    ASSERT_EQ(is5_RotateImage(src.data(), w, h, 4, w * 4, out.data(), w, h, w * 4, 0, 0, 0.0, flags), 1);
    EXPECT_EQ(out, src);
    ASSERT_EQ(is5_RotateImage(src.data(), w, h, 4, w * 4, quarter.data(), h, w, h * 4, 0, 0, M_PI / 2, flags), 1);
    ASSERT_EQ(IS3QuickRotateImage(src.data(), w, h, 4, w * 4, want.data(), h * 4, 2), 1);
    // Without the low flag bit the quarter turn must equal the exact turn; with it, each byte may
    // differ by 1.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(quarter[i], want[i], flags & 1 ? 1 : 0);
  }
  // Corners of a turned image outside the source get the background.
  Bytes white(size_t(8) * 8 * 4, 255), turned(size_t(12) * 12 * 4, 0);
  // The corners of the 12x12 output fall outside the turned 8x8 square. The checks show the
  // background word's lowest byte goes to the first channel and its highest to the fourth, while
  // the centre stays white.
  ASSERT_EQ(is5_RotateImage(white.data(), 8, 8, 4, 32, turned.data(), 12, 12, 48, 0x01020304u, 0, M_PI / 4, 1), 1);
  EXPECT_EQ(turned[0], 4); EXPECT_EQ(turned[3], 1);
  EXPECT_EQ(turned[(6 * 12 + 6) * 4], 255);
}

TEST(ImagingChannels, ReorderGreySplitAndCombine) {
  const int32_t w = 3, h = 2;
  const Bytes src = noise(size_t(w) * h * 4, 5);
  Bytes a = src, b = src;
  ASSERT_EQ(IS3RGBAToBGRA(a.data(), w, h, w * 4), 1);
  const int32_t order[4] = {2, 1, 0, 3};
  // A null destination reorders in place. The order {2, 1, 0, 3} swaps the first and third
  // channels, which is what IS3RGBAToBGRA must match.
  ASSERT_EQ(IS40_ReorderChannels(b.data(), w, h, 4, w * 4, nullptr, w * 4, order, 4), 1);
  EXPECT_EQ(a, b);
  for (size_t i = 0; i < a.size(); i += 4) { EXPECT_EQ(a[i], src[i + 2]); EXPECT_EQ(a[i + 2], src[i]); }
  // Index 4 does not exist among 4 channels, so this order is refused.
  const int32_t bad_order[4] = {0, 1, 4, 3};
  EXPECT_EQ(IS40_ReorderChannels(b.data(), w, h, 4, w * 4, nullptr, w * 4, bad_order, 4), 0);

  // The six pixels are white, black, red, green, blue and (10, 20, 30), with varying alpha that
  // the grey conversion ignores.
  const Bytes px = {255, 255, 255, 0, 0, 0, 0, 255, 255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 10, 20, 30, 40};
  Bytes grey(6, 0);
  ASSERT_EQ(IS3ImageToGrayScale8Bit(px.data(), 6, 1, 4, 24, grey.data(), 6, 0), 1);
  // The weights 77, 150 and 29 sum to 256, and (v + 128) >> 8 rounds the result. Green gives
  // (150*255 + 128) >> 8 = 149, and the last pixel gives 4768 >> 8 = 18.
  EXPECT_EQ(grey, (Bytes{255, 0, 77, 149, 29, uint8_t((77 * 10 + 150 * 20 + 29 * 30 + 128) >> 8)}));

  // Split into planes and combine back; a null plane leaves its channel.
  Bytes p0(6), p1(6), p2(6), p3(6);
  uint8_t* planes[4] = {p0.data(), p1.data(), p2.data(), p3.data()};
  // Each plane has stride w and receives one channel, so p3 collects the alphas.
  ASSERT_EQ(IS3SplitImage(src.data(), w, h, 4, w * 4, planes, w), 1);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(p3[i], src[i * 4 + 3]);
  Bytes rebuilt(src.size(), 0);
  const uint8_t* cplanes[4] = {p0.data(), p1.data(), p2.data(), p3.data()};
  ASSERT_EQ(IS3CombineImageChannels(cplanes, w, h, 4, w, rebuilt.data(), w * 4), 1);
  EXPECT_EQ(rebuilt, src);
  Bytes only_first(src.size(), 0x55);
  // Only channel 0 gets a plane, here the alpha plane. The channels with null planes keep the 0x55
  // already in the buffer.
  const uint8_t* first[4] = {p3.data(), nullptr, nullptr, nullptr};
  ASSERT_EQ(IS3CombineImageChannels(first, w, h, 4, w, only_first.data(), w * 4), 1);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(only_first[i * 4], src[i * 4 + 3]);
    EXPECT_EQ(only_first[i * 4 + 1], 0x55);
  }
}

}  // namespace geometry_test
