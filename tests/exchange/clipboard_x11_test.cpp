// The clipboard exports on the X11 clipboard under a private Xvfb, with the
// clipboard peer as the other program: a copied layer rectangle reaches it as
// a PNG (opaque, not with the alpha 0 the packed bitmap carries), and its PNG
// pastes into the layer. Skipped when Xvfb cannot start.
#include <gtest/gtest.h>

#include <string>

#include "morlith.h"
#include "standins/clipboard/clipboard.h"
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

}  // namespace
