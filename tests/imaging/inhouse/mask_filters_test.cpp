// "Mask Detail" and "Mask High Low": the mask values they write from the
// page's filter buffers, the image left as it was, and caller images that
// leave the mask alone.
#include <gtest/gtest.h>

#include <vector>

#include "morlith/core/mask/mask.h"
#include "support/inhouse_run.h"
#include "support/page_fixture.h"

namespace mask_filters_test {

namespace {

using namespace inhouse_run;

class InHouseMaskFilters : public ipltest::IplPage {
 protected:
  static constexpr uint16_t kPreset = 0x1234;

  // A page holding `img`, its mask preset to kPreset, the filter buffers ready.
  void ready(int w, int h, const Img& img) {
    page(w, h, img);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    MRL_IPLUpdateSrcBuffer32();
    ASSERT_NE(mrl::g_mask.mask, nullptr);
    std::fill(mrl::g_mask.mask, mrl::g_mask.mask + w * h, kPreset);
  }

  std::vector<uint16_t> mask() const {
    return std::vector<uint16_t>(mrl::g_mask.mask, mrl::g_mask.mask + w_ * h_);
  }

  // Runs on the filter buffers and checks that the image came through as it was.
  void run_kernel(const char* name, const mrl::FilterValues& a) {
    const Img src(mrl::g_imaging.ipl_src32.data, mrl::g_imaging.ipl_src32.data + bytes());
    ASSERT_TRUE(run_on_page(name, a));
    EXPECT_EQ(Img(mrl::g_imaging.ipl_dst32.data, mrl::g_imaging.ipl_dst32.data + bytes()), src)
        << name;
    EXPECT_EQ(Img(mrl::g_imaging.ipl_src32.data, mrl::g_imaging.ipl_src32.data + bytes()), src)
        << name;
  }
};

// Grey 100 everywhere, with the given pixels set to grey 200 in one channel.
Img grey_with(int w, int h, const std::vector<std::pair<int, int>>& marks, int channel = -1) {
  Img img = ipltest::solid_rgba(w, h, 100, 100, 100, 255);
  for (auto [x, y] : marks)
    for (int c = 0; c < 3; ++c)
      if (channel < 0 || c == channel) img[(y * w + x) * 4 + c] = 200;
  return img;
}

// The mask expected: `value` at the marked pixels, the preset elsewhere.
std::vector<uint16_t> marked(int w, int h, const std::vector<std::pair<int, int>>& at,
                             uint16_t value, uint16_t rest) {
  std::vector<uint16_t> m(static_cast<size_t>(w) * h, rest);
  for (auto [x, y] : at) m[y * w + x] = value;
  return m;
}

TEST_F(InHouseMaskFilters, MaskDetailMarksPixelsThatStandOut) {
  const uint16_t P = kPreset;
  struct Case {
    Img img;
    mrl::FilterValues a;
    std::vector<std::pair<int, int>> want;
    uint16_t value;
  } cases[] = {
      // A speck stands out from all its neighbours: marked at the default
      // level (mask 0); the pixels next to it do not.
      {grey_with(5, 5, {{2, 2}}), args({100, 1000}), {{2, 2}}, 0},
      // In one channel is enough; "Mask Level" 500 gives trunc(0.5 x 65535).
      {grey_with(5, 5, {{2, 2}}, 1), args({100, 500}), {{2, 2}}, 32767},
      // A vertical line differs from its left and right neighbours.
      {grey_with(5, 5, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}), args({100, 1000}),
       {{2, 1}, {2, 2}, {2, 3}}, 0},
      // In isolation mode a line is not isolated; a speck still is.
      {grey_with(5, 5, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}), args({100, 1000}, {0, 1}), {}, 0},
      {grey_with(5, 5, {{2, 2}}), args({100, 1000}, {0, 0x40}), {{2, 2}}, 0},
      // A difference of exactly the threshold (trunc(0.392 x 255) = 99 < 100)
      // counts, 100 (trunc(0.393 x 255) = 100) does not.
      {grey_with(5, 5, {{2, 2}}), args({392, 1000}), {{2, 2}}, 0},
      {grey_with(5, 5, {{2, 2}}), args({393, 1000}), {}, 0},
      // The border row and column are never looked at.
      {grey_with(5, 5, {{0, 2}, {4, 4}}), args({100, 1000}), {}, 0},
  };
  for (const Case& c : cases) {
    ready(5, 5, c.img);
    run_kernel("Mask Detail", c.a);
    EXPECT_EQ(mask(), marked(5, 5, c.want, c.value, P)) << c.a.slider[0] << "/" << c.a.flag[1];
    MRL_DeleteImage();
    free_all_buffers();
  }
}

TEST_F(InHouseMaskFilters, MaskHighLowWritesTheBrightAndDarkEnds) {
  // Defaults: a = 242, c = 12. Luminance (R + G + B) / 3 per pixel.
  const std::vector<int> lum = {0, 5, 11, 12, 100, 242, 243, 250, 254, 255};
  const std::vector<uint16_t> want = {0,       27306,   60073, kPreset, kPreset,
                                      kPreset, 60493, 25205, 5041,    0};
  Img img;
  for (int l : lum) img.insert(img.end(), {uint8_t(l), uint8_t(l), uint8_t(l), 255});
  // One pixel whose channels differ: (30 + 0 + 0) / 3 = 10.
  img.insert(img.end(), {30, 0, 0, 255});
  ready(11, 1, img);
  run_kernel("Mask High Low", args({950, 50}));
  std::vector<uint16_t> w = want;
  w.push_back(54612);  // 10 x 255 / 12 = 212.5
  EXPECT_EQ(mask(), w);
}

TEST_F(InHouseMaskFilters, MaskHighLowDivisorsAtLeastOne) {
  // High 1000: a = 255, nothing is brighter. Low 0: c = 0, nothing darker.
  ready(2, 1, {255, 255, 255, 255, 0, 0, 0, 255});
  run_kernel("Mask High Low", args({1000, 0}));
  EXPECT_EQ(mask(), (std::vector<uint16_t>{kPreset, kPreset}));
  // High 999: a = 254, b = 1; low 4: c = 1, d = 1. White gets (255 - 255) x
  // 255 = 0, black 0 x 255 = 0.
  run_kernel("Mask High Low", args({999, 4}));
  EXPECT_EQ(mask(), (std::vector<uint16_t>{0, 0}));
}

TEST_F(InHouseMaskFilters, CallerImagesLeaveTheMaskAlone) {
  const Img img = grey_with(5, 5, {{2, 2}});
  ready(5, 5, img);
  for (const char* name : {"Mask Detail", "Mask High Low"}) {
    EXPECT_EQ(run(name, img, 5, 5, args({100, 1000})), img) << name;
    EXPECT_EQ(mask(), std::vector<uint16_t>(25, kPreset)) << name;
  }
}

TEST_F(InHouseMaskFilters, DispatcherClearsTheMaskFirstWhenAsked) {
  // The bright pixel is marked either way; "Clear Mask First" (flag1 at 1) makes
  // every other value paintable first, any other byte keeps the mask.
  const Img img = grey_with(5, 5, {{2, 2}});
  struct Case {
    const char* name;
    mrl::FilterValues a;
    int at;  // the pixel marked with 0
  } cases[] = {
      {"Mask Detail", args({100, 1000}), 2 * 5 + 2},
      {"Mask High Low", args({950, 50}), -1},
  };
  for (const Case& c : cases)
    for (int clear : {1, 0, 0x100, 3}) {
      ready(5, 5, img);
      mrl::FilterValues a = c.a;
      a.flag[0] = clear;
      ASSERT_EQ(process(c.name, a), 1) << c.name;
      std::vector<uint16_t> want(25, (clear & 0xFF) == 1 ? 0xFFFF : kPreset);
      if (c.at >= 0) want[c.at] = 0;
      EXPECT_EQ(mask(), want) << c.name << " flag " << clear;
      // The kernel leaves the image as it was (the block's load then goes
      // through the new mask's coverage).
      EXPECT_EQ(contents(mrl::g_imaging.ipl_dst32), contents(mrl::g_imaging.ipl_src32)) << c.name;
      MRL_DeleteImage();
      free_all_buffers();
    }
}

TEST_F(InHouseMaskFilters, TinyPagesKeepTheirMaskAndImage) {
  struct Size {
    int w, h;
  };
  for (const Size sz : {Size{1, 1}, {2, 2}, {1, 3}, {3, 1}}) {
    ready(sz.w, sz.h, ipltest::seeded_rgba(sz.w, sz.h, uint32_t(sz.w + 5 * sz.h)));
    // No interior pixel to look at.
    run_kernel("Mask Detail", args({0, 1000}, {0, 1}));
    EXPECT_EQ(mask(), std::vector<uint16_t>(static_cast<size_t>(sz.w) * sz.h, kPreset))
        << size_text(sz.w, sz.h);
    MRL_DeleteImage();
    free_all_buffers();
  }
}

}  // namespace

}  // namespace mask_filters_test
