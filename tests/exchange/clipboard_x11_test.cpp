// The clipboard exports on the X11 clipboard under a private Xvfb, with the
// clipboard peer as the other program: a copied layer rectangle reaches it as
// a PNG (opaque, not with the alpha 0 the packed bitmap carries), and its PNG
// pastes into the layer; copies in quick succession each replace the last,
// for us and for the other program. Skipped when Xvfb cannot start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "morlith.h"
#include "platform/clipboard/clipboard.h"
#include "support/clipboard_peer.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace {

class ClipboardX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.running()) GTEST_SKIP() << display_.why();
  }
  void TearDown() override {
    MRL_DeleteImage();
    clip_reset();  // before the display goes
  }
  xvfb::XvfbDisplay display_{64, 64};
  test_dirs::TempDir dir_{"clipx11"};
};

TEST_F(ClipboardX11Test, RoundTripWithAnotherProgram) {
  const int32_t w = 12, h = 10;
  const fixtures::Pixels img = fixtures::seeded_rgba(w, h, 31, true);
  MRL_CreateImage(nullptr, w, h, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(3, w, h), 1);
  MRL_SetLayer(3);
  MRL_LoadRGBA32(img.data(), w * 4, 0);

  MRL_ToClipboardRect(2, 1, 9, 7);
  const std::string out = dir_.path("copy.png");
  ASSERT_EQ(clipboard_peer::run({"read", "image/png", out}).status, 0);
  const file_decoders::Picture got = file_decoders::magick_decode(out, "png");
  ASSERT_TRUE(got.ok);
  ASSERT_EQ(got.w, 7u);
  ASSERT_EQ(got.h, 6u);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 7; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(got.rgba[(y * 7 + x) * 4 + c], img[((y + 1) * w + x + 2) * 4 + c]) << x << "," << y;

  // The peer's picture pasted at (1, 1).
  const image_fixtures::Bytes theirs = image_fixtures::picture(3, 2, false);
  const std::string in = dir_.path("theirs.png");
  image_fixtures::write_file(in, image_fixtures::make_png(theirs, 3, 2));
  clipboard_peer::Process owner({"own", "image/png", in});
  ASSERT_TRUE(owner.wait_for_line("ready", 10000)) << owner.output();
  ASSERT_EQ(MRL_FromClipboardInto(1, 1, 0), 1);
  fixtures::Pixels layer(size_t(w) * h * 4);
  MRL_GetRGBA32(layer.data(), w * 4);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(layer[((y + 1) * w + x + 1) * 4 + c], theirs[(y * 3 + x) * 4 + c]);
  EXPECT_EQ(layer[0], img[0]);
}

// Every copy replaces the one before at once, while we already own the
// clipboard: emptying it first must not make the serving thread drop the new
// copy. Each kind of copy in turn, copies back to back, each read back as
// its first byte and width; the other program sees an image after each kind.
TEST_F(ClipboardX11Test, SuccessiveCopiesEachReplaceTheLast) {
  const int32_t w = 100, h = 100;
  MRL_CreateImage(nullptr, w, h, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(3, w, h), 1);
  MRL_SetLayer(3);
  fixtures::Pixels page = fixtures::seeded_rgba(w, h, 5, true);
  MRL_LoadRGBA32(page.data(), w * 4, 0);
  MRL_GetRGBA32(page.data(), w * 4);  // as the layer holds it

  // The import buffer's width and first byte after MRL_FromClipboard.
  auto pasted = [](int32_t& width, uint8_t& first) {
    width = 0;
    first = 0;
    if (MRL_FromClipboard() != 1) return false;
    width = MRL_GetNewRGBAWidth();
    std::vector<uint8_t> px(size_t(width) * size_t(MRL_GetNewRGBAHeight()) * 4);
    MRL_GetNewRGBA32(px.data());
    first = px.empty() ? 0 : px[0];
    MRL_DeleteNewRGBA();
    return true;
  };
  auto others_see_an_image = [] {
    const clipboard_peer::Result r = clipboard_peer::run({"targets"});
    return r.status == 0 && r.out.find("image/png\n") != std::string::npos;
  };

  constexpr int kCopies = 40;
  int lost = 0;
  for (int i = 0; i < kCopies; ++i) {
    const int32_t cw = 20 + i;
    std::vector<uint8_t> img(size_t(cw) * 10 * 4, 200);
    img[0] = uint8_t(i + 1);
    MRL_RGBA32ToClipboardRect(img.data(), 0, 0, cw, 10, 0);
    int32_t got_w = 0;
    uint8_t got_first = 0;
    if (!pasted(got_w, got_first) || got_w != cw || got_first != uint8_t(i + 1)) ++lost;
  }
  EXPECT_EQ(lost, 0) << "caller images";
  EXPECT_TRUE(others_see_an_image());

  lost = 0;
  for (int i = 0; i < kCopies; ++i) {
    const int32_t x0 = i % 7, x1 = 50 + i;
    MRL_ToClipboardRect(x0, 0, x1, 10);
    int32_t got_w = 0;
    uint8_t got_first = 0;
    if (!pasted(got_w, got_first) || got_w != x1 - x0 || got_first != page[size_t(x0) * 4]) ++lost;
  }
  EXPECT_EQ(lost, 0) << "layer rectangles";
  EXPECT_TRUE(others_see_an_image());

  // Each flip mirrors the last copy left to right: the first byte alternates.
  MRL_ToClipboardRect(0, 0, 30, 10);
  lost = 0;
  for (int i = 0; i < kCopies; ++i) {
    MRL_ClipboardFlip(1);
    const uint8_t want = page[size_t(i % 2 == 0 ? 29 : 0) * 4];
    int32_t got_w = 0;
    uint8_t got_first = 0;
    if (!pasted(got_w, got_first) || got_w != 30 || got_first != want) ++lost;
  }
  EXPECT_EQ(lost, 0) << "flips";
  EXPECT_TRUE(others_see_an_image());
}

}  // namespace
