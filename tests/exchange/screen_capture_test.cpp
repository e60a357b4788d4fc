// Screen capture under a private X server whose root has a known colour: the
// picture in the import buffer, the paste into pages equal to, smaller and
// larger than the screen, and the calls without a display or a layer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/exchange/import_buffer.h"
#include "support/earlier_import.h"
#include "support/x_root_suite.h"

namespace screen_capture_test {

namespace {

constexpr int kScreenW = 32, kScreenH = 24;
constexpr uint8_t kRoot[3] = {10, 200, 77};
constexpr int32_t kSlot = 2;

using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// A 2 x 1 import image the failing calls must leave alone.
void put_earlier_import() { earlier_import::put(2, 1); }
void expect_earlier_import() { earlier_import::expect(2, 1); }

// A w x h page whose current layer holds 16-bit values that 8 bits cannot
// carry, so any pixel that goes through an 8-bit copy shows.
Words make_page(int32_t w, int32_t h) {
  MRL_CreateImage(nullptr, w, h, 16, 0);
  EXPECT_EQ(MRL_CreateLayer(kSlot, w, h), 1);
  MRL_SetLayer(kSlot);
  Words px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t(0x1234 + i * 97);
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 0x8123;  // partly transparent
  MRL_SetRGBA64Layer(px.data(), w * 8, kSlot);
  return px;
}
Words layer_words(int32_t w, int32_t h) {
  Words px(size_t(w) * h * 4);
  MRL_GetRGBA64Layer(px.data(), w * 8, kSlot);
  return px;
}

class ScreenCapture : public xroot::RootSuite<kScreenW, kScreenH> {
 protected:
  void SetUp() override {
    RootSuite::SetUp();
    if (ready()) root_->fill(kRoot[0], kRoot[1], kRoot[2]);
  }
  void TearDown() override {
    RootSuite::TearDown();
    MRL_DeleteImage();
  }
};

TEST_F(ScreenCapture, PictureArrivesInTheImportBufferOpaque) {
  put_earlier_import();
  ASSERT_EQ(MRL_ScreenCapture(), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), kScreenW);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), kScreenH);
  Bytes px(size_t(kScreenW) * kScreenH * 4);
  MRL_GetNewRGBA32(px.data());
  int wrong = 0;
  for (size_t i = 0; i < px.size(); i += 4)
    wrong += px[i] != kRoot[0] || px[i + 1] != kRoot[1] || px[i + 2] != kRoot[2] || px[i + 3] != 255;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
  EXPECT_STREQ(MRL_GetLastError(), "");
}

TEST_F(ScreenCapture, PasteCoversThePageUpToTheScreenSizeAndNothingElse) {
  struct Case {
    const char* what;
    int32_t w, h;
  };
  for (const Case& c : {Case{"page of the screen's size", kScreenW, kScreenH},
                        Case{"smaller page", 20, 10}, Case{"larger page", 50, 40},
                        Case{"wider, lower page", 45, 7}}) {
    SCOPED_TRACE(c.what);
    const Words before = make_page(c.w, c.h);
    MRL_ToolAllocSrcBuffer32();
    ASSERT_EQ(MRL_ScreenCaptureInto(), 1);
    const Words after = layer_words(c.w, c.h);
    int pasted_wrong = 0, kept_wrong = 0;
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x) {
        const size_t i = (size_t(y) * c.w + x) * 4;
        if (x < kScreenW && y < kScreenH) {
          pasted_wrong += (after[i] >> 8) != kRoot[0] || (after[i + 1] >> 8) != kRoot[1] ||
                          (after[i + 2] >> 8) != kRoot[2] || (after[i + 3] >> 8) != 255;
        } else {
          kept_wrong += std::memcmp(&after[i], &before[i], 8) != 0;
        }
      }
    EXPECT_EQ(pasted_wrong, 0);
    EXPECT_EQ(kept_wrong, 0);
    // Both scratch images are gone afterwards.
    EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
    EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);
    MRL_DeleteImage();
  }
}

TEST_F(ScreenCapture, PasteWithoutACurrentLayerChangesNothing) {
  MRL_CreateImage(nullptr, 8, 8, 16, 0);
  put_earlier_import();
  EXPECT_EQ(MRL_ScreenCaptureInto(), 0);
  expect_earlier_import();
}

TEST(ScreenCaptureWithoutDisplay, BothCallsGiveZeroAndChangeNothing) {
  xvfb::NoDisplay none;
  const Words before = make_page(6, 5);
  put_earlier_import();
  EXPECT_EQ(MRL_ScreenCapture(), 0);
  expect_earlier_import();
  EXPECT_EQ(MRL_ScreenCaptureInto(), 0);
  expect_earlier_import();
  EXPECT_EQ(layer_words(6, 5), before);
  EXPECT_STREQ(MRL_GetLastError(), "");
  MRL_DeleteImage();
}

}  // namespace

}  // namespace screen_capture_test
