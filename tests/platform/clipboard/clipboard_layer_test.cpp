// The clipboard layer without a display: the open session, the in-process
// clipboard's ownership of blocks, and the PNG and BMP forms other programs
// get and give.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clipboard/backend.h"
#include "platform/clipboard/clipboard.h"
#include "libraries/isl/isl.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace {

using image_fixtures::Bytes;

// Copies the bytes into a new clipboard block, which belongs to the caller until the clipboard
// accepts it. When clip_alloc refuses, for example for an empty vector (size 0), nothing is copied
// and null comes back.
ClipMemory* block_of(const Bytes& b) {
  ClipMemory* m = clip_alloc(b.size());
  if (m) std::memcpy(clip_data(m), b.data(), b.size());
  return m;
}

// A packed 32-bit bitmap of an RGBA picture.
Bytes packed(const Bytes& rgba, int32_t w, int32_t h) {
  // Room for the pixels plus 4000 bytes for headers, for example 5 x 3 gives 60 + 4000. The vector
  // is then cut to the length IS3RGBAToDIB reports, so a failed conversion leaves it empty.
  Bytes dib(size_t(w) * h * 4 + 4000);
  dib.resize(IS3RGBAToDIB(rgba.data(), w, h, w * 4, dib.data(), uint32_t(dib.size())));
  return dib;
}

TEST(ClipboardLayer, SessionAndOwnership) {
  xvfb::NoDisplay no_display;
  EXPECT_EQ(clip_backend(), CLIP_BACKEND_NONE);
  // Nothing works on a closed clipboard; a block refused stays the caller's.
  ClipMemory* block = block_of({1, 2, 3});
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(clip_empty(), 0);
  EXPECT_EQ(clip_set_bitmap(block), 0);
  EXPECT_EQ(clip_get_bitmap(), nullptr);
  EXPECT_EQ(clip_close(), 0);

  // With no display, opening picks the in-process back end, and a second open while one is open is
  // refused.
  ASSERT_EQ(clip_open(), 1);
  EXPECT_EQ(clip_backend(), CLIP_BACKEND_IN_PROCESS);
  EXPECT_EQ(clip_open(), 0) << "already open";
  EXPECT_EQ(clip_get_bitmap(), nullptr) << "empty";
  EXPECT_EQ(clip_set_bitmap(block), 1);
  // The clipboard hands back the very block it was given, not a copy.
  EXPECT_EQ(clip_get_bitmap(), block);
  EXPECT_EQ(clip_close(), 1);

  ASSERT_EQ(clip_open(), 1);
  const ClipMemory* got = clip_get_bitmap();
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(clip_size(got), 3u);
  EXPECT_EQ(clip_const_data(got)[2], 3);
  // The content outlives close and reopen; emptying drops it, so the next get finds nothing.
  EXPECT_EQ(clip_empty(), 1);
  EXPECT_EQ(clip_get_bitmap(), nullptr);
  clip_close();

  // Zero bytes and 2^33 bytes are both refused.
  EXPECT_EQ(clip_alloc(0), nullptr);
  EXPECT_EQ(clip_alloc((uint64_t(1) << 33)), nullptr);
  clip_free(nullptr);
  // Injected failures make allocation and open fail until clip_reset, which also clears the stored
  // content.
  clip_set_failures(CLIP_FAIL_ALLOC | CLIP_FAIL_OPEN);
  EXPECT_EQ(clip_alloc(4), nullptr);
  EXPECT_EQ(clip_open(), 0);
  clip_reset();
  EXPECT_EQ(clip_open(), 1);
  EXPECT_EQ(clip_get_bitmap(), nullptr) << "reset drops the content";
  clip_close();
}

TEST(ClipboardLayer, FormsForOtherPrograms) {
  const Bytes pic = image_fixtures::picture(5, 3, true);
  // This block only wraps the vector's buffer and was not made by clip_alloc, so dib must outlive
  // it.
  ClipMemory bitmap;
  Bytes dib = packed(pic, 5, 3);
  bitmap.data = dib.data();
  bitmap.size = dib.size();

  test_dirs::TempDir dir("forms");
  std::vector<uint8_t> png, bmp;
  ASSERT_TRUE(clip::bitmap_to_png(bitmap, png));
  image_fixtures::write_file(dir.path("a.png"), png);
  file_decoders::Picture got = file_decoders::magick_decode(dir.path("a.png"), "png");
  ASSERT_TRUE(got.ok);
  // PNG must round-trip exactly, alpha included; the BMP below is compared on RGB alone.
  EXPECT_EQ(got.rgba, pic);
  ASSERT_TRUE(clip::bitmap_to_bmp_file(bitmap, bmp));
  const file_decoders::BmpHeader hdr = file_decoders::bmp_header(bmp);
  EXPECT_TRUE(hdr.ok);
  EXPECT_EQ(hdr.w, 5);
  EXPECT_EQ(hdr.h, 3);
  EXPECT_EQ(hdr.bits, 32);
  image_fixtures::write_file(dir.path("a.bmp"), bmp);
  got = file_decoders::magick_decode(dir.path("a.bmp"), "bmp");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(file_decoders::rgb_of(got.rgba), file_decoders::rgb_of(pic));

  // A bitmap whose alpha is 0 everywhere goes out opaque, never transparent.
  Bytes clear = pic;
  // In RGBA, every fourth byte starting at index 3 is alpha.
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  Bytes dib0 = packed(clear, 5, 3);
  ClipMemory none{dib0.data(), dib0.size()};
  ASSERT_TRUE(clip::bitmap_to_png(none, png));
  image_fixtures::write_file(dir.path("b.png"), png);
  got = file_decoders::magick_decode(dir.path("b.png"), "png");
  EXPECT_EQ(got.rgba, file_decoders::opaque(pic));
  ASSERT_TRUE(clip::bitmap_to_bmp_file(none, bmp));
  // Pixels start after the 14-byte file header and the 40-byte info header; +3 is the first
  // pixel's alpha, then every 4 bytes.
  for (size_t i = 14 + 40 + 3; i < bmp.size(); i += 4) ASSERT_EQ(bmp[i], 255);

  // Files of other programs come in as packed bitmaps with their alpha.
  for (const Bytes& file : {image_fixtures::make_png(pic, 5, 3), image_fixtures::make_bmp(pic, 5, 3, 32)}) {
    const clip::Bitmap in = clip::image_file_to_bitmap(file.data(), file.size());
    ASSERT_NE(in, nullptr);
    Bytes back(pic.size());
    ASSERT_EQ(IS3DIBToRGBA(in->block->data, uint32_t(in->block->size), 255, back.data()), 1);
    EXPECT_EQ(back, pic);
  }
  // Neither a broken file nor a broken bitmap gets through.
  const Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_EQ(clip::image_file_to_bitmap(junk.data(), junk.size()), nullptr);
  EXPECT_EQ(clip::image_file_to_bitmap(nullptr, 0), nullptr);
  // Only the first 30 bytes of a valid bitmap.
  ClipMemory broken{dib.data(), 30};
  EXPECT_FALSE(clip::bitmap_to_png(broken, png));
  EXPECT_FALSE(clip::bitmap_to_bmp_file(broken, bmp));
}

}  // namespace
