// The in-house "Box Blur" against a plain reference that sums the 2r + 1
// samples of every pixel afresh.
#include <gtest/gtest.h>
#include "support/threads.h"

#include <cstdint>
#include <random>
#include <vector>

#include "morlith/imaging/inhouse/divide_u16.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"

namespace box_blur_test {

namespace {

using Pixels = std::vector<uint8_t>;

Pixels seeded(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  Pixels v(static_cast<size_t>(w) * h * 4);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

mrl::FilterValues box_args(int32_t slider1, int32_t flag1) {
  mrl::FilterValues a;
  a.slider[0] = slider1;
  a.flag[0] = flag1;
  return a;
}

// One pass along x (horizontal) or y (vertical), read from src, written to dst.
void ref_pass(const Pixels& src, Pixels& dst, int32_t w, int32_t h, int64_t r, bool seamless,
              bool vertical) {
  const int64_t n = vertical ? h : w;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        const int64_t i = vertical ? y : x;
        int64_t sum = 0, count = 0;
        for (int64_t k = i - r; k <= i + r; ++k) {
          int64_t j = k;
          if (seamless) {
            if (j < 0) j = std::max<int64_t>(j + n - 1, 0);
            if (j >= n) j = std::min<int64_t>(j - n + 1, n - 1);
          } else if (j < 0 || j >= n) {
            continue;
          }
          const int64_t px = vertical ? j * w + x : int64_t{y} * w + j;
          sum += src[static_cast<size_t>(px * 4 + c)];
          ++count;
        }
        const int64_t div = seamless ? 2 * r + 1 : count;
        dst[(static_cast<size_t>(y) * w + x) * 4 + c] = static_cast<uint8_t>(sum / div);
      }
}

Pixels ref_box_blur(const Pixels& image, int32_t w, int32_t h, int32_t slider1, int32_t flag1) {
  const int64_t r = static_cast<int64_t>(slider1 * 0.001 * 100.0 + 1.0);
  Pixels src = image, dst = image;
  if (r <= 0) return dst;
  const bool seamless = (flag1 & 0xFF) == 1;
  for (int round = 0; round < 3; ++round) {
    if (round > 0) src = dst;
    ref_pass(src, dst, w, h, r, seamless, true);
    src = dst;
    ref_pass(src, dst, w, h, r, seamless, false);
  }
  return dst;
}

Pixels run_box_blur(const Pixels& image, int32_t w, int32_t h, int32_t slider1, int32_t flag1,
                    int32_t in_place = 0) {
  // In place, the source holds unrelated bytes: only the destination counts.
  Pixels src = in_place ? seeded(w, h, 4242) : image;
  Pixels dst = in_place ? image : Pixels(image.size(), 0);
  mrl::RunInHouseFilterOnBuffers(src.data(), dst.data(), w, h, "Box Blur", in_place, 0,
                                 box_args(slider1, flag1));
  return dst;
}

}  // namespace

TEST(BoxBlur, MatchesTheReferenceOverSizesRadiiAndEdgeRules) {
  struct Case {
    int32_t w, h, slider, flag;
  };
  const Case cases[] = {
      {1, 1, 0, 0},   {1, 1, 0, 1},    {1, 9, 20, 1},  {10, 1, 0, 1},   {10, 1, 0, 0},
      {5, 4, 0, 0},   {5, 4, 10, 1},   {7, 6, 30, 0},  {7, 6, 30, 1},   {9, 5, 1000, 0},
      {9, 5, 1000, 1}, {6, 7, 257, 2}, {6, 7, 20, 257}, {40, 31, 20, 0}, {40, 31, 45, 1},
      {4, 3, 5000, 1}, {4, 3, 5000, 0}, {3, 2, 99999, 1},
      // The widest windows with 16-bit sums (257 samples) and the next ones.
      {300, 3, 1270, 1}, {300, 3, 1270, 0}, {300, 3, 1280, 0}, {3, 300, 1280, 1}, {12, 9, 9000, 0},
  };
  for (const Case& c : cases) {
    const Pixels img = seeded(c.w, c.h, static_cast<uint32_t>(c.w * 100 + c.h + c.slider));
    EXPECT_EQ(run_box_blur(img, c.w, c.h, c.slider, c.flag), ref_box_blur(img, c.w, c.h, c.slider, c.flag))
        << c.w << "x" << c.h << " slider " << c.slider << " flag " << c.flag;
  }
}

TEST(BoxBlur, RadiusBelowOneLeavesTheCopyAndUniformImagesStayUniform) {
  const Pixels img = seeded(6, 5, 3);
  for (int32_t slider : {-5, -10, -1000, INT32_MIN})  // r = trunc(slider / 10 + 1) <= 0
    EXPECT_EQ(run_box_blur(img, 6, 5, slider, 0), img) << slider;
  Pixels flat(6 * 5 * 4);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<uint8_t>(40 + (i % 4) * 50);
  for (int32_t flag : {0, 1})
    for (int32_t slider : {0, 100, 1000, INT32_MAX / 1000})
      EXPECT_EQ(run_box_blur(flat, 6, 5, slider, flag), flat) << slider << " " << flag;
}

// The seamless rule on a 10-pixel row: the sample at -1 comes from index 8,
// the one at 10 from index 1. With r = 1 and one bright pixel at 8, pixel 0
// picks it up and pixel 9 does not (its right sample is index 1).
TEST(BoxBlur, SeamlessSamplesComeFromTheOtherEnd) {
  Pixels row(10 * 4, 0);
  row[8 * 4] = 243;
  Pixels ref = ref_box_blur(row, 10, 1, 0, 1);
  EXPECT_EQ(run_box_blur(row, 10, 1, 0, 1), ref);
  // After the first horizontal pass pixel 0 holds 243 / 3 = 81 and pixel 9
  // also 81 (neighbour 8); pixel 1 nothing. Three rounds spread it further,
  // but pixel 0 must end up brighter than without the seamless rule.
  const Pixels cut = run_box_blur(row, 10, 1, 0, 0);
  EXPECT_GT(ref[0], cut[0]);
  EXPECT_EQ(cut, ref_box_blur(row, 10, 1, 0, 0));
}

TEST(BoxBlur, SameResultOnOneAndEightThreadsAndInPlaceReadsTheDestination) {
  const int32_t w = 97, h = 61;
  const Pixels img = seeded(w, h, 9);
  ipltest::use_threads(1);
  const Pixels one = run_box_blur(img, w, h, 60, 1);
  ipltest::use_threads(8);
  const Pixels eight = run_box_blur(img, w, h, 60, 1);
  const Pixels eight_cut = run_box_blur(img, w, h, 60, 0);
  ipltest::use_threads(0);
  EXPECT_EQ(one, eight);
  EXPECT_EQ(eight, ref_box_blur(img, w, h, 60, 1));
  EXPECT_EQ(eight_cut, ref_box_blur(img, w, h, 60, 0));
  // Entered in place, the filter takes the destination as its input.
  EXPECT_EQ(run_box_blur(img, w, h, 60, 1, 1), eight);
}

// The passes alternate between the two images, but both end as if the
// destination had been copied into the source before each pass: the source
// holds the input of the last (horizontal) pass.
TEST(BoxBlur, TheSourceEndsAsTheInputOfTheLastPass) {
  for (int32_t flag : {0, 1})
    for (int32_t slider : {0, 30, 5000}) {
      const int32_t w = 13, h = 9;
      const Pixels img = seeded(w, h, static_cast<uint32_t>(slider + flag));
      const int64_t r = static_cast<int64_t>(slider * 0.001 * 100.0 + 1.0);
      Pixels src = img, dst = img;
      for (int round = 0; round < 3; ++round) {
        if (round > 0) src = dst;
        ref_pass(src, dst, w, h, r, flag == 1, true);
        src = dst;
        if (round < 2) ref_pass(src, dst, w, h, r, flag == 1, false);
      }
      Pixels s = img, d(img.size(), 0);
      mrl::RunInHouseFilterOnBuffers(s.data(), d.data(), w, h, "Box Blur", 0, 0, box_args(slider, flag));
      EXPECT_EQ(s, src) << slider << " " << flag;
      EXPECT_EQ(d, ref_box_blur(img, w, h, slider, flag));
    }
}

// The 16-bit division the narrow passes use, for every numerator and every
// sample count they can meet.
TEST(BoxBlur, SixteenBitDivisionIsExact) {
  for (uint32_t d = 1; d <= 257; ++d) {
    const mrl::DivideU16 div(d);
    for (uint32_t n = 0; n < 65536; ++n) ASSERT_EQ(div(static_cast<uint16_t>(n)), n / d) << n << " / " << d;
  }
  for (uint32_t d : {1000u, 4097u, 65535u}) {
    const mrl::DivideU16 div(d);
    for (uint32_t n = 0; n < 65536; n += 7) ASSERT_EQ(div(static_cast<uint16_t>(n)), n / d) << n << " / " << d;
  }
}

}  // namespace box_blur_test
