// The X11 back end under a private Xvfb, with the clipboard peer as the other
// program: what we copy others read in each of the three forms (large ones in
// increments), what others offer we read (PNG in increments, BMP), another
// owner taking the clipboard over, and an empty clipboard. Skipped when Xvfb
// cannot start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard/backend.h"
#include "platform/clipboard/clipboard.h"
#include "libraries/isl/isl.h"
#include "support/clipboard_peer.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace {

using image_fixtures::Bytes;

Bytes packed(const Bytes& rgba, int32_t w, int32_t h) {
  Bytes dib(size_t(w) * h * 4 + 4000, 0);
  EXPECT_GT(IS3RGBAToDIB(rgba.data(), w, h, w * 4, dib.data(), uint32_t(dib.size())), 0u);
  return dib;
}

// Puts a packed bitmap on the clipboard; false when the X11 back end did not take it.
bool copy(const Bytes& dib) {
  if (!clip_open()) return false;
  const bool x11 = clip_backend() == CLIP_BACKEND_X11;
  ClipMemory* block = clip_alloc(dib.size());
  std::memcpy(clip_data(block), dib.data(), dib.size());
  const bool taken = clip_empty() && clip_set_bitmap(block);
  if (!taken) clip_free(block);
  clip_close();
  return x11 && taken;
}

// The clipboard's image as RGBA32, with its size; empty when there is none.
Bytes paste(uint32_t& w, uint32_t& h) {
  Bytes out;
  w = h = 0;
  if (!clip_open()) return out;
  if (const ClipMemory* b = clip_get_bitmap()) {
    const uint32_t n = uint32_t(clip_size(b));
    w = IS3DIBWidth(clip_const_data(b), n);
    h = IS3DIBHeight(clip_const_data(b), n);
    out.resize(size_t(w) * h * 4);
    if (!IS3DIBToRGBA(clip_const_data(b), n, 255, out.data())) out.clear();
  }
  clip_close();
  return out;
}

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.running()) GTEST_SKIP() << display_.why();
  }
  // The back end lets go of the display before Xvfb stops.
  void TearDown() override { clip_reset(); }

  std::string read_as(const std::string& target, const std::string& name, int* status = nullptr) {
    const std::string path = dir_.path(name);
    const clipboard_peer::Result r = clipboard_peer::run({"read", target, path});
    if (status) *status = r.status;
    return r.status == 0 ? path : std::string();
  }

  xvfb::XvfbDisplay display_{64, 64};
  test_dirs::TempDir dir_{"x11clip"};
};

TEST_F(X11ClipboardTest, OthersReadEachFormAndLargeOnesInIncrements) {
  // 300 x 300 packed is larger than one property: it goes in increments.
  const int32_t w = 300, h = 300;
  const Bytes pic = fixtures::seeded_rgba(w, h, 17);
  const Bytes dib = packed(pic, w, h);
  ASSERT_TRUE(copy(dib));

  const clipboard_peer::Result targets = clipboard_peer::run({"targets"});
  ASSERT_EQ(targets.status, 0);
  for (const char* t : {"TARGETS", "image/x-packed-dib", "image/png", "image/bmp"})
    EXPECT_NE(targets.out.find(std::string(t) + "\n"), std::string::npos) << t;

  const std::string raw = read_as("image/x-packed-dib", "raw");
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(image_fixtures::read_file(raw), dib);

  const std::string png = read_as("image/png", "out.png");
  ASSERT_FALSE(png.empty());
  file_decoders::Picture got = file_decoders::magick_decode(png, "png");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.w, uint32_t(w));
  EXPECT_EQ(got.rgba, pic);

  const std::string bmp = read_as("image/bmp", "out.bmp");
  ASSERT_FALSE(bmp.empty());
  got = file_decoders::magick_decode(bmp, "bmp");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(file_decoders::rgb_of(got.rgba), file_decoders::rgb_of(pic));

  int status = 0;
  EXPECT_TRUE(read_as("text/plain", "text", &status).empty());
  EXPECT_EQ(status, 2) << "a form we do not offer is refused";

  // Our own copy reads back without a round trip through the server.
  uint32_t pw = 0, ph = 0;
  EXPECT_EQ(paste(pw, ph), pic);
}

TEST_F(X11ClipboardTest, OthersNeverReceiveAnImageWithoutAlphaAsTransparent) {
  Bytes pic = image_fixtures::picture(3, 2, false);
  Bytes clear = pic;
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  ASSERT_TRUE(copy(packed(clear, 3, 2)));
  const std::string png = read_as("image/png", "opaque.png");
  ASSERT_FALSE(png.empty());
  const file_decoders::Picture got = file_decoders::magick_decode(png, "png");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.rgba, pic);
}

TEST_F(X11ClipboardTest, WeReadWhatOthersOffer) {
  // A PNG of noise larger than the peer's property size: it comes in increments.
  const int32_t w = 200, h = 160;
  const Bytes pic = fixtures::seeded_rgba(w, h, 23);
  const std::string png = dir_.path("offer.png");
  image_fixtures::write_file(png, image_fixtures::make_png(pic, w, h));
  ASSERT_GT(image_fixtures::read_file(png).size(), 64u * 1024);
  {
    clipboard_peer::Process owner({"own", "image/png", png});
    ASSERT_TRUE(owner.wait_for_line("ready", 10000)) << owner.output();
    uint32_t pw = 0, ph = 0;
    const Bytes got = paste(pw, ph);
    EXPECT_EQ(pw, uint32_t(w));
    EXPECT_EQ(ph, uint32_t(h));
    EXPECT_EQ(got, pic);
  }
  // A BMP-only owner.
  const Bytes small = image_fixtures::picture(4, 3, false);
  const std::string bmp = dir_.path("offer.bmp");
  image_fixtures::write_file(bmp, image_fixtures::make_bmp(small, 4, 3, 24));
  clipboard_peer::Process owner({"own", "image/bmp", bmp});
  ASSERT_TRUE(owner.wait_for_line("ready", 10000)) << owner.output();
  uint32_t pw = 0, ph = 0;
  EXPECT_EQ(paste(pw, ph), small);
}

TEST_F(X11ClipboardTest, AnotherOwnerTakesOver) {
  ASSERT_TRUE(copy(packed(image_fixtures::picture(2, 2, true), 2, 2)));
  const Bytes theirs = image_fixtures::picture(3, 3, false);
  const std::string png = dir_.path("theirs.png");
  image_fixtures::write_file(png, image_fixtures::make_png(theirs, 3, 3));
  clipboard_peer::Process owner({"own", "image/png", png});
  ASSERT_TRUE(owner.wait_for_line("ready", 10000)) << owner.output();
  uint32_t w = 0, h = 0;
  // We learn of the new owner when the server tells our thread.
  Bytes got;
  for (int i = 0; i < 100 && got != theirs; ++i) {
    got = paste(w, h);
    if (got != theirs) usleep(20000);
  }
  EXPECT_EQ(got, theirs);
  // And taking it back works.
  ASSERT_TRUE(copy(packed(image_fixtures::picture(2, 2, true), 2, 2)));
  EXPECT_EQ(owner.finish(5000), 0) << "the peer saw it lost the clipboard";
  EXPECT_EQ(paste(w, h), image_fixtures::picture(2, 2, true));
}

TEST_F(X11ClipboardTest, EmptyClipboard) {
  uint32_t w = 0, h = 0;
  EXPECT_TRUE(paste(w, h).empty());
  int status = 0;
  EXPECT_TRUE(read_as("image/png", "none.png", &status).empty());
  EXPECT_EQ(status, 2);
  // Emptying gives the selection up.
  ASSERT_TRUE(copy(packed(image_fixtures::picture(2, 2, true), 2, 2)));
  ASSERT_EQ(clip_open(), 1);
  clip_empty();
  clip_close();
  EXPECT_TRUE(read_as("image/png", "none.png", &status).empty());
  EXPECT_EQ(status, 2);
}

TEST(X11ClipboardChoice, WithoutADisplayTheClipboardIsInProcess) {
  xvfb::NoDisplay none;
  ASSERT_EQ(clip_open(), 1);
  EXPECT_EQ(clip_backend(), CLIP_BACKEND_IN_PROCESS);
  clip_close();
  // A display name that does not answer.
  setenv("DISPLAY", ":987", 1);
  ASSERT_EQ(clip_open(), 1);
  EXPECT_EQ(clip_backend(), CLIP_BACKEND_IN_PROCESS);
  clip_close();
  unsetenv("DISPLAY");
}

TEST(X11ClipboardLost, TheServerGoingAwayEndsOnlyTheConnection) {
  std::unique_ptr<clip::X11Clipboard> x11;
  {
    xvfb::XvfbDisplay display(64, 64);
    if (!display.running()) GTEST_SKIP() << display.why();
    x11 = clip::connect_x11(display.name());
    ASSERT_NE(x11, nullptr);
    const Bytes dib = packed(image_fixtures::picture(2, 2, true), 2, 2);
    ClipMemory* block = clip_alloc(dib.size());
    std::memcpy(clip_data(block), dib.data(), dib.size());
    ASSERT_TRUE(x11->own(block));
    EXPECT_TRUE(x11->alive());
  }  // Xvfb stops while the back end holds the selection
  bool alive = true;
  for (int i = 0; i < 200 && alive; ++i) {
    alive = x11->alive();
    if (alive) usleep(10000);
  }
  EXPECT_FALSE(alive);
  // Nothing more can be copied or read, and letting it go does not hang.
  ClipMemory* block = clip_alloc(16);
  EXPECT_FALSE(x11->own(block));
  clip_free(block);
  EXPECT_EQ(x11->read(), nullptr);
  x11.reset();
}

}  // namespace
