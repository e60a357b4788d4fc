// Colour replacement, flood fill, colour-match masks and gradient fills of the
// imaging layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libraries/isl/fills.h"
#include "libraries/isl/gradients.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs a colour with red in the lowest byte, then green, blue and alpha; for example, pack(200,
// 200, 201) is 0x00C9C8C8.
uint32_t pack(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

// A picture drawn with one character a pixel: '.' light, '#' wall, 'x' a
// colour near the light one; alpha 200 everywhere.
struct Picture {
  int32_t w = 0, h = 0;
  Bytes px;
  // Width comes from the first row alone, so every row must be as long. Pixels are stored four
  // bytes each in red, green, blue, alpha order, with a row stride of w * 4.
  explicit Picture(const std::vector<std::string>& rows) : w(int32_t(rows[0].size())), h(int32_t(rows.size())) {
    for (const auto& r : rows)
      for (char c : r) {
        if (c == '#') px.insert(px.end(), {20, 20, 20, 200});
        else if (c == 'x') px.insert(px.end(), {203, 198, 200, 200});
        else px.insert(px.end(), {200, 200, 200, 200});
      }
  }
  // No bounds check: callers keep x in [0, w) and y in [0, h).
  const uint8_t* at(int32_t x, int32_t y) const { return &px[size_t((y * w + x) * 4)]; }
};

// Walls split this into regions joined only through side neighbours. The top-left room holds the
// near colour at (2, 1). The right-hand region runs down to (4, 3). The pixel at (5, 4) and the
// one at (3, 4) each touch open pixels only diagonally.
const std::vector<std::string> kRooms = {
    "...#..",
    "..x#..",
    "####..",
    "...#.#",
    "..#.#.",
};

}  // namespace

// The test image holds 9 light pixels, 1 near pixel and 5 wall pixels. Tolerance 13 takes the near
// pixel, so the bound is inclusive. 195075 is 3 x 255^2, the largest squared distance, so all 15
// pixels are replaced.
TEST(ColorReplace, ToleranceIsTheSquaredDistanceAndAlphaNeedsTheFlag) {
  // (203, 198, 200) lies 9 + 4 + 0 = 13 from (200, 200, 200).
  struct Case { uint32_t tolerance, flags; int32_t replaced; uint8_t alpha; };
  for (const Case c : {Case{0, 0, 9, 200}, Case{12, 0, 9, 200}, Case{13, 0, 10, 200},
                       Case{13, IS_REPLACE_WITH_ALPHA, 10, 255}, Case{195075, 0, 15, 200}}) {
    // Made fresh for each case because the replace works in place.
    Picture p({"....x", "#####", "....."});
    // The target's alpha byte is 0 while the pixels hold 200, yet they still match, so alpha takes
    // no part in the comparison.
    ASSERT_EQ(IS3ColorReplaceImage(p.px.data(), p.w, p.h, 4, p.w * 4, pack(200, 200, 200), pack(1, 2, 3, 255),
                                   c.tolerance, c.flags),
              1);
    int32_t n = 0;
    for (int32_t i = 0; i < p.w * p.h; ++i) {
      const uint8_t* q = &p.px[size_t(i * 4)];
      if (q[0] == 1 && q[1] == 2 && q[2] == 3) {
        ++n;
        EXPECT_EQ(q[3], c.alpha);
      } else {
        EXPECT_EQ(q[3], 200);
      }
    }
    EXPECT_EQ(n, c.replaced) << c.tolerance;
  }
  Bytes rgb = {10, 10, 10, 99, 99, 99};
  // Three-byte pixels take the same packed colours. The second pixel lies outside tolerance 0 and
  // is left alone.
  ASSERT_EQ(IS3ColorReplaceImage(rgb.data(), 2, 1, 3, 6, pack(10, 10, 10), pack(7, 8, 9), 0, 0), 1);
  EXPECT_EQ(rgb, (Bytes{7, 8, 9, 99, 99, 99}));
  // With one byte a pixel the call returns 0.
  EXPECT_EQ(IS3ColorReplaceImage(rgb.data(), 2, 1, 1, 2, 0, 0, 0, 0), 0);
}

// The fill colour differs from the seed colour in blue alone (201 against 200), so filled pixels
// are told apart by their blue byte. Untouched ones are compared byte for byte with a copy.
TEST(FloodFill, FillsOnlyTheEdgeConnectedRegion) {
  struct Case { int32_t x, y; uint32_t tolerance; std::vector<std::string> expect; };
  const Case cases[] = {
      // Top-left room; the near colour x is outside tolerance 0.
      {0, 0, 0, {"FFF#..", "FFx#..", "####..", "...#.#", "..#.#."}},
      {0, 0, 13, {"FFF#..", "FFF#..", "####..", "...#.#", "..#.#."}},
      // The right-hand region; the diagonal gaps at the bottom do not connect.
      {5, 0, 0, {"...#FF", "..x#FF", "####FF", "...#F#", "..#.#."}},
      {3, 4, 0, {"...#..", "..x#..", "####..", "...#.#", "..#F#."}},
      // Within the squared distance of the wall (20 vs 200: 3 x 180^2).
      {0, 4, 97200, {"FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF"}},
  };
  for (const Case& c : cases) {
    Picture p(kRooms);
    const Picture before = p;
    // The fill colour matches the seed colour: the fill must still end.
    ASSERT_EQ(IS3FloodFillImage(p.px.data(), p.w, p.h, 4, p.w * 4, c.x, c.y, pack(200, 200, 201), 1,
                                c.tolerance, 0),
              1);
    for (int32_t y = 0; y < p.h; ++y)
      for (int32_t x = 0; x < p.w; ++x) {
        const bool filled = c.expect[size_t(y)][size_t(x)] == 'F';
        const uint8_t* q = p.at(x, y);
        if (filled) {
          EXPECT_EQ(q[2], 201) << c.x << "," << c.y << " at " << x << "," << y;
        } else {
          EXPECT_TRUE(std::equal(q, q + 4, before.at(x, y))) << c.x << "," << c.y << " at " << x << "," << y;
        }
        // The fill colour's alpha is 0, yet every pixel keeps 200, so with flags 0 the fill writes
        // no alpha.
        EXPECT_EQ(q[3], 200);
      }
  }
  Picture p(kRooms);
  // x equal to the width is one past the last column, so the call is refused.
  EXPECT_EQ(IS3FloodFillImage(p.px.data(), p.w, p.h, 4, p.w * 4, p.w, 0, 0, 1, 0, 0), 0);
  EXPECT_EQ(IS3FloodFillImage(p.px.data(), p.w, p.h, 4, p.w * 4, 0, -1, 0, 1, 0, 0), 0);
  // Neither refused call may have touched the image.
  EXPECT_EQ(p.px, Picture(kRooms).px);
}

TEST(ColorMatchMask, MarksTheRegionOverThePickedChannelsAndClearsTheRest) {
  // A grey picture of an alpha plane: only the first channel is compared.
  const int32_t w = 4, h = 3;
  // The seed (0, 0) reaches (1, 0) and (0, 1) but not (2, 1), which touches them only diagonally.
  // At tolerance 100, the value 10 is in, since 10^2 = 100, and so is 9, since 9^2 = 81. Tolerance
  // 0 drops the 9 at the bottom right.
  const uint8_t alpha[] = {0, 0, 255, 0,  //
                           10, 255, 0, 0,  //
                           255, 0, 0, 9};
  Bytes grey;
  for (uint8_t a : alpha) grey.insert(grey.end(), {a, uint8_t(a / 2), uint8_t(255 - a)});  // green, blue ignored
  // Filled with 7 so the expectations prove that every mask byte is rewritten to 0 or 1.
  Bytes mask(size_t(w * h), 7);  // stale bytes
  struct Case { int32_t x, y; uint32_t tolerance; Bytes expect; };
  const Case cases[] = {
      {0, 0, 100, {1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},  // 10 is within 100; the diagonal is not a path
      {3, 0, 100, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1}},
      {3, 0, 0, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    // The channel mask 0xff0000ff selects the red and alpha bytes. A three-byte pixel has no
    // alpha, so only the first channel counts.
    ASSERT_EQ(IS3GetColorMatchMaskFromImage(grey.data(), w, h, 3, w * 3, c.x, c.y, 0xff0000ffu, 1, c.tolerance,
                                            mask.data(), w, 0),
              1);
    EXPECT_EQ(mask, c.expect) << c.x << " " << c.tolerance;
  }
  // The same region as the flood fill's on a colour picture.
  Picture p(kRooms);
  Bytes m(size_t(p.w * p.h));
  // The mask is taken before the fill, because the fill changes the pixels it compares. The
  // 0x00ffffff mask compares red, green and blue at the flood fill's tolerance 13.
  ASSERT_EQ(IS3GetColorMatchMaskFromImage(p.px.data(), p.w, p.h, 4, p.w * 4, 0, 0, 0x00ffffffu, 1, 13, m.data(), p.w, 0), 1);
  ASSERT_EQ(IS3FloodFillImage(p.px.data(), p.w, p.h, 4, p.w * 4, 0, 0, pack(1, 1, 1), 1, 13, 0), 1);
  // Filled pixels now have red 1, so they must be exactly the pixels marked 1 in the mask.
  for (int32_t i = 0; i < p.w * p.h; ++i) EXPECT_EQ(m[size_t(i)] == 1, p.px[size_t(i * 4)] == 1) << i;

  const Bytes before = mask;
  // The refusals are an empty channel mask, a seed row equal to the height, and a mask stride
  // shorter than the width.
  EXPECT_EQ(IS3GetColorMatchMaskFromImage(grey.data(), w, h, 3, w * 3, 0, 0, 0, 1, 0, mask.data(), w, 0), 0);
  EXPECT_EQ(IS3GetColorMatchMaskFromImage(grey.data(), w, h, 3, w * 3, 0, 3, 0xffu, 1, 0, mask.data(), w, 0), 0);
  EXPECT_EQ(IS3GetColorMatchMaskFromImage(grey.data(), w, h, 3, w * 3, 0, 0, 0xffu, 1, 0, mask.data(), w - 1, 0), 0);
  EXPECT_EQ(mask, before);
}

namespace {

// Takes red first and reorders into the struct's blue, green, red, alpha fields. Image bytes still
// come out red first.
ISGradientStop stop(double pos, uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {pos, b, g, r, a}; }

}  // namespace

// Positions 0 to 100 span x 2 to x 12, 10 pixels. At x 4 the position is 20, which is 40 % of the
// first segment: red 0.4 x 100 = 40, green 80, blue 16, alpha 102. Past the end both pad settings
// take the last stop. Before the start, only pad 1 paints the first stop.
TEST(GradientFill, LinearIsExactAtItsStopsAndPadsPastTheEnd) {
  const ISGradientStop stops[] = {stop(0, 0, 0, 0, 0), stop(50, 100, 200, 40, 255), stop(100, 200, 0, 240, 10)};
  // From x 2 to x 12 on a row of 16: stops at x 2, 7 and 12.
  const int32_t w = 16, h = 2;
  for (const int32_t pad : {0, 1}) {
    Bytes img(size_t(w * h * 4), 33);
    ASSERT_EQ(ISE3GradientFillImageLinear(img.data(), w, h, 4, w * 4, 2, 0, 12, 0, stops, 3, pad, 1.0, 0), 1);
    for (int32_t y = 0; y < h; ++y) {
      auto px = [&](int32_t x) { return Bytes(&img[size_t((y * w + x) * 4)], &img[size_t((y * w + x) * 4) + 4]); };
      EXPECT_EQ(px(2), (Bytes{0, 0, 0, 0}));
      EXPECT_EQ(px(7), (Bytes{100, 200, 40, 255}));
      EXPECT_EQ(px(12), (Bytes{200, 0, 240, 10}));
      EXPECT_EQ(px(15), (Bytes{200, 0, 240, 10}));
      EXPECT_EQ(px(4), (Bytes{40, 80, 16, 102}));     // 40 % of the way to the middle stop
      EXPECT_EQ(px(9), (Bytes{140, 120, 120, 157}));  // 40 % on: 255 - 0.4 x 245 = 157
      EXPECT_EQ(px(0), pad ? (Bytes{0, 0, 0, 0}) : (Bytes{33, 33, 33, 33}));
    }
  }
  // Opacity mixes into what is there; RGB images take three channels.
  Bytes rgb(3 * 3, 100);
  const ISGradientStop two[] = {stop(0, 200, 0, 50, 0), stop(100, 200, 0, 50, 0)};
  ASSERT_EQ(ISE3GradientFillImageLinear(rgb.data(), 3, 1, 3, 9, 0, 0, 2, 0, two, 2, 1, 0.5, 0), 1);
  // Each channel lies halfway between the stop and 100: (200 + 100) / 2 = 150, (0 + 100) / 2 = 50,
  // (50 + 100) / 2 = 75.
  EXPECT_EQ(rgb, (Bytes{150, 50, 75, 150, 50, 75, 150, 50, 75}));
}

TEST(GradientFill, RadialRunsFromTheCentreAndFourStopsEndAt99) {
  const ISGradientStop stops[] = {stop(0, 10, 0, 0, 0), stop(33, 20, 0, 0, 0), stop(66, 30, 0, 0, 0),
                                  stop(99, 40, 0, 0, 0)};
  const int32_t w = 120, h = 1;
  Bytes img(size_t(w * 4), 0);
  ASSERT_EQ(ISE3GradientFillImageRadial(img.data(), w, h, 4, w * 4, 100, 0, 0, stops, 4, 0, 1.0, 0), 1);
  auto red = [&](int32_t x) { return img[size_t(x * 4)]; };
  EXPECT_EQ(red(0), 10);
  EXPECT_EQ(red(33), 20);
  EXPECT_EQ(red(66), 30);
  EXPECT_EQ(red(99), 40);
  EXPECT_EQ(red(100), 40);
  EXPECT_EQ(red(119), 40);
  // Position 50 is 17/33 of the way from 33 to 66, so red is 20 + 10 x 17 / 33 = 25.15, which
  // rounds to 25.
  EXPECT_EQ(red(50), 25);  // halfway between 33 and 66 (25.15 rounds to 25)
}

TEST(GradientFill, DegenerateRequestsFailAndLeaveTheImage) {
  const ISGradientStop stops[] = {stop(0, 1, 2, 3, 4), stop(100, 5, 6, 7, 8)};
  const ISGradientStop backwards[] = {stop(60, 1, 2, 3, 4), stop(40, 5, 6, 7, 8)};
  Bytes img(4 * 4 * 4, 9);
  const Bytes before = img;
  // The refusals are a zero-length line, a zero radius, stops in falling order, no stops, an
  // infinite end point and two-byte pixels.
  EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 4, 4, 4, 16, 1, 1, 1, 1, stops, 2, 1, 1.0, 0), 0);
  EXPECT_EQ(ISE3GradientFillImageRadial(img.data(), 4, 4, 4, 16, 0, 1, 1, stops, 2, 0, 1.0, 0), 0);
  EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 4, 4, 4, 16, 0, 0, 3, 0, backwards, 2, 1, 1.0, 0), 0);
  EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 4, 4, 4, 16, 0, 0, 3, 0, stops, 0, 1, 1.0, 0), 0);
  EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 4, 4, 4, 16, 0, 0, 3.0 / 0.0, 0, stops, 2, 1, 1.0, 0), 0);
  EXPECT_EQ(ISE3GradientFillImageLinear(img.data(), 4, 4, 2, 16, 0, 0, 3, 0, stops, 2, 1, 1.0, 0), 0);
  EXPECT_EQ(img, before);
}
