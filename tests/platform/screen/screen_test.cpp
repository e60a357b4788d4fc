// The screen layer under a private X server: the copy's pixels, channel order
// and position against a pattern on the root window, the primary monitor
// alone when XRandR lists several, and no display at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/screen/screen.h"
#include "support/x_root_suite.h"

namespace screen_test {

namespace {

// The root window is 40 x 30, and every monitor rectangle below is checked against these sizes.
// For example, a monitor at (30, 20) cut to the root leaves 10 x 10.
constexpr int kRootW = 40, kRootH = 30;

// Lets Picture own a ScreenPicture and release it through screen_free_picture when the pointer
// goes out of scope, so a failing ASSERT does not leak the copy.
struct PictureDeleter {
  void operator()(ScreenPicture* p) const { screen_free_picture(p); }
};
using Picture = std::unique_ptr<ScreenPicture, PictureDeleter>;

// Converts a picture to packed RGBA, 4 bytes per pixel, row after row. The conversion must report
// 1. If it does not, the zero-filled buffer is still returned, and expect_pattern then finds every
// pixel wrong.
std::vector<uint8_t> rgba_of(const ScreenPicture* pic) {
  std::vector<uint8_t> px(size_t(screen_picture_width(pic)) * screen_picture_height(pic) * 4, 0);
  EXPECT_EQ(screen_picture_to_rgba(pic, px.data()), 1);
  return px;
}

// Every pixel of a w x h picture is the root pattern from (x0, y0) on, opaque.
void expect_pattern(const std::vector<uint8_t>& px, int w, int h, int x0, int y0) {
  // Mismatches are counted rather than asserted one by one, so a wrong copy gives one failure
  // instead of up to 1200.
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t want[3];
      // Adding (x0, y0) maps picture coordinates back to the root. A copy of a monitor at (12, 4)
      // compares its pixel (0, 0) with root pixel (12, 4).
      xroot::pattern_at(x0 + x, y0 + y, want);
      const uint8_t* p = &px[(size_t(y) * w + x) * 4];
      // Bytes 0 to 2 must match the pattern in R, G, B order, which catches a swapped channel
      // order. Byte 3 must be fully opaque.
      if (p[0] != want[0] || p[1] != want[1] || p[2] != want[2] || p[3] != 255) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels that differ from the root pattern at (" << x0 << ", " << y0 << ")";
}

class ScreenLayer : public xroot::RootSuite<kRootW, kRootH> {
 protected:
  void SetUp() override {
    RootSuite::SetUp();
    // Paints only when the base suite reports the server ready. The expected bytes rely on the
    // standard visual, so that is asserted before painting.
    if (!ready()) return;
    ASSERT_TRUE(root_->standard_visual());
    root_->paint_pattern();
  }
};

TEST_F(ScreenLayer, OneMonitorCopiesTheWholeRootPixelForPixel) {
  // The outputs start at values the call must overwrite, so a success that leaves them untouched
  // still fails.
  int32_t x = -1, y = -1, w = 0, h = 0;
  ASSERT_EQ(screen_primary_rect(&x, &y, &w, &h), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, kRootW);
  EXPECT_EQ(h, kRootH);

  Picture pic(screen_copy_primary());
  ASSERT_TRUE(pic);
  ASSERT_EQ(screen_picture_width(pic.get()), kRootW);
  ASSERT_EQ(screen_picture_height(pic.get()), kRootH);
  expect_pattern(rgba_of(pic.get()), kRootW, kRootH, 0, 0);
}

TEST_F(ScreenLayer, SeveralMonitorsCopyThePrimaryOneOnly) {
  // The left monitor is not primary. The right one at (12, 4), 20 x 18, is flagged primary and is
  // the only one that must be reported and copied.
  root_->add_monitor("MORLITH-LEFT", 0, 0, 12, kRootH, false);
  root_->add_monitor("MORLITH-RIGHT", 12, 4, 20, 18, true);

  int32_t x = -1, y = -1, w = 0, h = 0;
  ASSERT_EQ(screen_primary_rect(&x, &y, &w, &h), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 4);
  EXPECT_EQ(w, 20);
  EXPECT_EQ(h, 18);

  Picture pic(screen_copy_primary());
  ASSERT_TRUE(pic);
  ASSERT_EQ(screen_picture_width(pic.get()), 20);
  ASSERT_EQ(screen_picture_height(pic.get()), 18);
  expect_pattern(rgba_of(pic.get()), 20, 18, 12, 4);
}

TEST_F(ScreenLayer, PrimaryMonitorReachingPastTheRootIsCutToIt) {
  // The primary monitor starts at (30, 20) and asks for 64 x 64. Only 40 - 30 = 10 by 30 - 20 = 10
  // pixels lie inside the root, so the copy is 10 x 10.
  root_->add_monitor("MORLITH-WIDE", 30, 20, 64, 64, true);
  Picture pic(screen_copy_primary());
  ASSERT_TRUE(pic);
  ASSERT_EQ(screen_picture_width(pic.get()), kRootW - 30);
  ASSERT_EQ(screen_picture_height(pic.get()), kRootH - 20);
  expect_pattern(rgba_of(pic.get()), kRootW - 30, kRootH - 20, 30, 20);
}

TEST_F(ScreenLayer, NullArgumentsAreRefused) {
  Picture pic(screen_copy_primary());
  ASSERT_TRUE(pic);
  // Filled with 7 so that a refused conversion can be seen to write nothing.
  std::vector<uint8_t> px(4, 7);
  EXPECT_EQ(screen_picture_to_rgba(nullptr, px.data()), 0);
  EXPECT_EQ(screen_picture_to_rgba(pic.get(), nullptr), 0);
  EXPECT_EQ(px, std::vector<uint8_t>(4, 7));
  EXPECT_EQ(screen_picture_width(nullptr), 0);
  EXPECT_EQ(screen_picture_height(nullptr), 0);
  screen_free_picture(nullptr);
}

TEST(ScreenLayerWithoutDisplay, NothingIsCopied) {
  xvfb::NoDisplay none;
  // w starts at 5 so the test can show that a failed query writes no output, even when the other
  // pointers are null.
  int32_t w = 5;
  EXPECT_EQ(screen_primary_rect(nullptr, nullptr, &w, nullptr), 0);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(screen_copy_primary(), nullptr);
}

}  // namespace

}  // namespace screen_test
