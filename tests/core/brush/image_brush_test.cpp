// Image brushes: loading from files and RGBA32 buffers, strips of frames, the
// copies to and from the selected blend buffer, sizing, rotation with its
// separate alpha, one-colour brushes and the PNG round trip.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/brush/image_brush.h"

namespace {

using namespace mrl;

// SetUp sets the page's max_dab to this, and blend buffers are made max_dab pixels wide, so loops
// over kN rows and columns cover the whole buffer and kN + 1 is the smallest size the loaders
// refuse.
constexpr int32_t kN = 16;  // maximum dab size of the test page

using Pixels64 = std::vector<uint16_t>;
using Pixels32 = std::vector<uint8_t>;

// Writes w x h RGBA32 pixels as a PNG file through the imaging layer.
bool write_png(const std::string& path, const Pixels32& px, int32_t w, int32_t h) {
  ISDest* d = IS3OpenFileDest(path.c_str(), 0);
  if (!d) return false;
  // The stride is four bytes per pixel with no row padding; 8 and 6 are the bit depth and the RGBA
  // colour type that the saving test later reads back from the header.
  const uint32_t n = IS3WritePNG(d, px.data(), w, h, 4 * w, 8, 6, nullptr, 0, 0.0, nullptr, 0);
  // The close is evaluated first, so the destination is closed even when writing failed; both the
  // close and a nonzero write count are needed for success.
  return IS3CloseDest(d) != 0 && n != 0;
}

// A w x h picture whose bytes differ from pixel to pixel and channel to channel.
Pixels32 pattern32(int32_t w, int32_t h, uint32_t salt = 0) {
  Pixels32 px(size_t(w) * size_t(h) * 4);
  // The i >> 2 term keeps neighbouring channels from repeating with a short period, and salt
  // shifts the whole pattern; for example i = 5, salt 0 gives 185 + 1 = 186.
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37u + salt * 11u + (i >> 2)) & 0xFF);
  return px;
}

Pixels64 widen(const Pixels32& px) {
  Pixels64 out(px.size());
  // Each byte goes to the high byte with a zero low byte (0xAB becomes 0xAB00), which is what
  // loading from files and RGBA32 buffers is expected to give; the fill and colour calls instead
  // expect the byte repeated, x * 257.
  for (size_t i = 0; i < px.size(); ++i) out[i] = uint16_t(px[i] << 8);
  return out;
}

Pixels64 picture() {
  const ImageBrush& b = g_image_brush;
  // An empty vector when there is no picture, so comparisons fail cleanly instead of reading
  // through a null pointer.
  if (!b.picture) return {};
  // Copies width x height pixels of four 16-bit channels.
  return Pixels64(b.picture, b.picture + size_t(b.width) * size_t(b.height) * 4);
}

Pixels64 sized_copy() {
  const ImageBrush& b = g_image_brush;
  // The same for the sized copy, which has its own width and height.
  if (!b.sized) return {};
  return Pixels64(b.sized, b.sized + size_t(b.sized_width) * size_t(b.sized_height) * 4);
}

// Pixel (r, c) channel ch of the selected blend buffer.
uint16_t& buffer_at(int32_t r, int32_t c, int32_t ch) {
  LayerRecord* bb = selected_blend_buffer();
  // row_stride counts 16-bit values, not bytes or pixels, so a pixel's four channels start at c *
  // 4 within the row.
  return bb->pixels[int64_t(r) * bb->row_stride + int64_t(c) * 4 + ch];
}

void fill_buffer(uint16_t v) {
  LayerRecord* bb = selected_blend_buffer();
  // Covers height x row_stride values, so any padding past the row's pixels is filled too.
  for (int64_t i = 0; i < int64_t(bb->height) * bb->row_stride; ++i) bb->pixels[i] = v;
}

// A page of N = kN with two blend buffers (the second selected) and an empty
// image brush; a temporary folder for files.
class ImageBrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved because tests change max_dab; TearDown puts it back.
    saved_page_ = g_page;
    g_page.max_dab = kN;
    g_brush = BrushState{};
    free_image_brush();
    // Two buffers with the second selected, so a copy that wrongly used the first buffer would not
    // show up in buffer_at.
    set_blend_buffer_count(2);
    g_blend.selected = 1;
    ASSERT_NE(selected_blend_buffer(), nullptr);
    // mkdtemp rewrites the X characters in place, so the template must be a writable array, not a
    // literal.
    char tmpl[] = "/tmp/image_brush_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Cleared first so that a test stopped by a failed assertion while allocations were failing
    // does not carry the hook into TearDown or the next test.
    set_alloc_fail_hook(nullptr, nullptr);
    free_image_brush();
    set_blend_buffer_count(0);
    g_brush = BrushState{};
    g_page = saved_page_;
    // Only paths handed out by file() are removed; unlinking one that was never written just
    // fails, and rmdir then removes the emptied folder.
    for (const auto& f : files_) unlink(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string file(const char* name) {
    // The path is recorded before use, so it is cleaned up whether or not the test writes it.
    files_.push_back(dir_ + "/" + name);
    return files_.back();
  }

  PageGeometry saved_page_;
  std::string dir_;
  std::vector<std::string> files_;
};

// ---- one-colour brushes ----

TEST_F(ImageBrushTest, FillAndColourGiveExactValuesInTheBlendBuffer) {
  set_size(5);
  // The fill makes a picture of the current brush size, here 5 x 5.
  MRL_FillImageBrush(255, 0, 0);
  ASSERT_EQ(g_image_brush.width, 5);
  ASSERT_EQ(g_image_brush.height, 5);
  fill_buffer(7);
  // At percent 0 the brush overwrites the buffer's top-left size x size pixels and leaves the
  // rest.
  MRL_CopyFromImageBrush(0);
  for (int32_t r = 0; r < kN; ++r)
    for (int32_t c = 0; c < kN; ++c) {
      const bool in = r < 5 && c < 5;
      // 255 reaches the buffer as 255 x 257 = 65535, and the alpha is opaque.
      const uint16_t want[4] = {uint16_t(in ? 65535 : 7), uint16_t(in ? 0 : 7),
                                uint16_t(in ? 0 : 7), uint16_t(in ? 65535 : 7)};
      for (int ch = 0; ch < 4; ++ch) ASSERT_EQ(buffer_at(r, c, ch), want[ch]) << r << "," << c;
    }

  // Recolouring the existing picture; the copy must be made again for the buffer to change.
  MRL_ColorImageBrush(0, 0, 255);
  MRL_CopyFromImageBrush(0);
  const uint16_t blue[4] = {0, 0, 65535, 65535};
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(buffer_at(4, 4, ch), blue[ch]);
}

TEST_F(ImageBrushTest, ColourKeepsEachPixelsAlphaAndMakesWhiteWhenEmpty) {
  const Pixels32 px = pattern32(3, 2);
  MRL_LoadImageBrushFromRGBA32(px.data(), 3, 2);
  MRL_ColorImageBrush(10, 20, 30);
  const Pixels64 got = picture();
  for (size_t i = 0; i < got.size(); i += 4) {
    // Colours are repeated into both bytes, 10 x 257 = 2570, while alpha keeps the loaded value
    // with its zero low byte.
    EXPECT_EQ(got[i], 10 * 257);
    EXPECT_EQ(got[i + 1], 20 * 257);
    EXPECT_EQ(got[i + 2], 30 * 257);
    EXPECT_EQ(got[i + 3], px[i + 3] << 8);
  }

  free_image_brush();
  set_size(4);
  // With no picture, colouring makes an opaque picture of the brush size in the given colour.
  MRL_ColorImageBrush(1, 2, 3);
  ASSERT_EQ(g_image_brush.width, 4);
  for (size_t i = 0; i < picture().size(); i += 4) {
    EXPECT_EQ(picture()[i], 257);
    EXPECT_EQ(picture()[i + 3], 65535);
  }
}

// ---- the blend-buffer mix ----

TEST_F(ImageBrushTest, CopyPercentWeighsTheBufferAgainstTheBrush) {
  set_size(3);
  MRL_FillImageBrush(0x40, 0x80, 0xFF);
  // The fill's bytes repeated into both halves, 0x40 x 257 = 0x4040.
  const uint16_t sized[4] = {0x4040, 0x8080, 0xFFFF, 0xFFFF};
  const uint16_t buf = 50000;
  // percent, buffer weight t (trunc(percent x 2.559), percent clamped)
  const struct { int32_t percent, t; } cases[] = {
      {0, 0}, {1, 2}, {50, 127}, {99, 253}, {100, 255}, {150, 255}, {-20, 0}, {INT32_MAX, 255}};
  for (const auto& k : cases) {
    fill_buffer(buf);
    MRL_CopyFromImageBrush(k.percent);
    for (int ch = 0; ch < 4; ++ch) {
      const uint32_t want =
          k.t == 0 ? sized[ch] : (uint32_t(buf) * uint32_t(k.t) + sized[ch] * (255u - k.t)) >> 8;
      EXPECT_EQ(buffer_at(2, 2, ch), want) << "percent " << k.percent << " ch " << ch;
    }
    // Pixel (3, 3) lies outside the 3 x 3 brush and must keep the buffer value.
    EXPECT_EQ(buffer_at(3, 3, 0), buf);  // outside the brush
  }
}

TEST_F(ImageBrushTest, BufferRoundTripThroughTheImageBrush) {
  set_size(6);
  LayerRecord* bb = selected_blend_buffer();
  for (int64_t i = 0; i < int64_t(bb->height) * bb->row_stride; ++i)
    bb->pixels[i] = uint16_t(i * 977 + 13);
  Pixels64 want;
  for (int32_t r = 0; r < 6; ++r)
    for (int32_t c = 0; c < 6; ++c)
      for (int ch = 0; ch < 4; ++ch) want.push_back(buffer_at(r, c, ch));

  // Captures the top-left size x size pixels of the selected buffer.
  MRL_CopyToImageBrush();
  ASSERT_EQ(g_image_brush.width, 6);
  ASSERT_EQ(g_image_brush.height, 6);
  EXPECT_EQ(picture(), want);

  fill_buffer(0);
  // At percent 0 every 16-bit value must come back unchanged, so the capture keeps low bytes.
  MRL_CopyFromImageBrush(0);
  Pixels64 back;
  for (int32_t r = 0; r < 6; ++r)
    for (int32_t c = 0; c < 6; ++c)
      for (int ch = 0; ch < 4; ++ch) back.push_back(buffer_at(r, c, ch));
  EXPECT_EQ(back, want);
}

TEST_F(ImageBrushTest, CopiesStayInsideABufferSmallerThanTheBrush) {
  // A brush size chosen on a page of N = 16; the buffers are then remade for
  // a page of N = 8 while the size stays.
  set_size(kN);
  // The buffers are remade for N = 8 while the brush size stays 16.
  g_page.max_dab = 8;
  set_blend_buffer_count(2);
  // The second buffer is selected again after the buffers are remade.
  select_blend_buffer(1);
  ASSERT_NE(selected_blend_buffer(), nullptr);
  ASSERT_EQ(selected_blend_buffer()->width, 8);
  ASSERT_EQ(g_brush.size, kN);
  fill_buffer(0x1234);
  MRL_CopyToImageBrush();
  ASSERT_EQ(g_image_brush.width, kN);
  const Pixels64 pic = picture();
  for (int32_t r = 0; r < kN; ++r)
    for (int32_t c = 0; c < kN; ++c)
      EXPECT_EQ(pic[(size_t(r) * kN + size_t(c)) * 4], (r < 8 && c < 8) ? 0x1234 : 0)
          << r << "," << c;

  MRL_FillImageBrush(1, 2, 3);
  MRL_CopyFromImageBrush(0);
  // Pixel (7, 7) is the last one inside the smaller buffer; the copy writes 1 x 257 = 257 there.
  EXPECT_EQ(buffer_at(7, 7, 0), 257);
  MRL_RotateImageBrush(0);
  MRL_CopyFromImageBrushRotate(0);
  // 256, not 257, because the rotated copy keeps only high bytes: 1 << 8.
  EXPECT_EQ(buffer_at(7, 7, 0), 256);
}

TEST_F(ImageBrushTest, CopyToImageBrushWithoutABufferGivesAClearPicture) {
  set_size(4);
  MRL_FillImageBrush(9, 9, 9);
  set_blend_buffer_count(0);
  MRL_CopyToImageBrush();
  ASSERT_EQ(g_image_brush.width, 4);
  // Without a buffer the capture gives a zero picture of the brush size and does not keep the
  // earlier fill.
  EXPECT_EQ(picture(), Pixels64(4 * 4 * 4, 0));
}

// ---- loading ----

TEST_F(ImageBrushTest, LoadFromRGBA32ConvertsAndRefusesBadSizes) {
  const Pixels32 px = pattern32(kN, 3);
  // A width of exactly kN is accepted.
  MRL_LoadImageBrushFromRGBA32(px.data(), kN, 3);
  ASSERT_EQ(g_image_brush.width, kN);
  ASSERT_EQ(g_image_brush.height, 3);
  EXPECT_EQ(picture(), widen(px));

  const Pixels32 big = pattern32(kN + 1, kN + 1, 5);
  const struct { const uint8_t* px; int32_t w, h; } refused[] = {
      {nullptr, 2, 2}, {big.data(), 0, 2}, {big.data(), 2, 0}, {big.data(), -1, 2},
      {big.data(), 2, -4}, {big.data(), kN + 1, 1}, {big.data(), 1, kN + 1}};
  for (const auto& k : refused) {
    MRL_LoadImageBrushFromRGBA32(k.px, k.w, k.h);
    // Each refused load leaves the earlier picture in place.
    EXPECT_EQ(g_image_brush.width, kN) << k.w << " x " << k.h;
    EXPECT_EQ(picture(), widen(px)) << k.w << " x " << k.h;
  }
}

TEST_F(ImageBrushTest, LoadFileTakesPicturesUpToN) {
  // Raised so that 999 x 999 fits and the 1000-wide picture is the one refused.
  g_page.max_dab = 999;
  const std::string wide = file("wide.png"), square = file("square.png");
  ASSERT_TRUE(write_png(wide, pattern32(1000, 10), 1000, 10));
  const Pixels32 sq = pattern32(999, 999, 3);
  ASSERT_TRUE(write_png(square, sq, 999, 999));

  MRL_LoadImageBrush(wide.c_str());
  // The brush was empty before, and the refused load leaves it empty.
  EXPECT_EQ(g_image_brush.picture, nullptr);
  MRL_LoadImageBrush(square.c_str());
  ASSERT_EQ(g_image_brush.width, 999);
  ASSERT_EQ(g_image_brush.height, 999);
  EXPECT_EQ(picture(), widen(sq));

  // Too large, missing or unreadable: the brush stays.
  const std::string junk = file("junk.png");
  FILE* f = std::fopen(junk.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not a picture", f);
  std::fclose(f);
  // Too wide, a file that does not exist, and a file that is not a picture.
  for (const std::string& p : {wide, dir_ + "/missing.png", junk}) {
    MRL_LoadImageBrush(p.c_str());
    EXPECT_EQ(g_image_brush.width, 999) << p;
  }
  MRL_LoadImageBrush(nullptr);
  EXPECT_EQ(g_image_brush.width, 999);
}

// ---- strips ----

// A strip of `frames` square frames of side s (plus `extra` columns), frame k
// coloured (k x 40, 255 - k, row, column).
Pixels32 strip32(int32_t frames, int32_t s, int32_t extra = 0) {
  // The extra columns make a partial frame, numbered frames, past the whole ones.
  const int32_t w = frames * s + extra;
  Pixels32 px(size_t(w) * size_t(s) * 4);
  for (int32_t r = 0; r < s; ++r)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(r) * size_t(w) + size_t(x)) * 4];
      // Frame index x / s picks red and green, blue is the row and alpha the column within the
      // frame; for s = 4 and x = 9, red is 80, green 253 and alpha 1.
      p[0] = uint8_t((x / s) * 40);
      p[1] = uint8_t(255 - x / s);
      p[2] = uint8_t(r);
      p[3] = uint8_t(x % s);
    }
  return px;
}

Pixels64 frame64(const Pixels32& strip, int32_t strip_w, int32_t s, int32_t k) {
  Pixels64 out;
  for (int32_t r = 0; r < s; ++r)
    for (int32_t c = 0; c < s; ++c)
      for (int ch = 0; ch < 4; ++ch)
        out.push_back(uint16_t(strip[(size_t(r) * strip_w + size_t(k * s + c)) * 4 + ch] << 8));
  return out;
}

TEST_F(ImageBrushTest, StripFrameSelection) {
  const std::string path = file("strip.png");
  // 23 pixels wide: five whole frames of 4 and three leftover columns.
  const int32_t s = 4, w = 5 * s + 3;  // five whole frames and a partial one
  const Pixels32 strip = strip32(5, s, 3);
  ASSERT_TRUE(write_png(path, strip, w, s));
  MRL_LoadImageBrushArray(path.c_str());
  // floor(23 / 4) = 5; the partial frame is not counted.
  ASSERT_EQ(g_image_brush.frame_count, 5);
  ASSERT_EQ(g_image_brush.width, s);
  ASSERT_EQ(g_image_brush.height, s);
  // Loading a strip gives a clear picture of one frame's size until a frame is copied out.
  EXPECT_EQ(picture(), Pixels64(size_t(s) * s * 4, 0));  // clear until a frame is picked

  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct { float t; int32_t frame; } cases[] = {
      {0.0f, 0}, {0.5f, 2}, {0.99f, 4}, {1.0f, 4}, {0.2f, 1}, {0.79f, 3},
      {-0.5f, 0}, {7.0f, 4}, {1e30f, 4}, {-1e30f, 0}, {nan, 0}};
  for (const auto& k : cases) {
    MRL_CopyFromImageBrushArray(k.t);
    EXPECT_EQ(picture(), frame64(strip, w, s, k.frame)) << "t " << k.t;
  }
}

TEST_F(ImageBrushTest, StripFrameReplacesAPictureOfAnotherSize) {
  const std::string path = file("strip.png");
  const Pixels32 strip = strip32(3, 4);
  ASSERT_TRUE(write_png(path, strip, 12, 4));
  MRL_LoadImageBrushArray(path.c_str());
  // A wider capture replaces the picture; picking a frame must not read the
  // strip with the capture's size.
  const Pixels32 cap = pattern32(10, 10);
  MRL_LoadImageBrushFromRGBA32(cap.data(), 10, 10);
  // 0.9 x 3 frames = 2.7, frame 2; the picture goes back to the 4 x 4 frame size.
  MRL_CopyFromImageBrushArray(0.9f);
  ASSERT_EQ(g_image_brush.width, 4);
  ASSERT_EQ(g_image_brush.height, 4);
  EXPECT_EQ(picture(), frame64(strip, 12, 4, 2));
}

TEST_F(ImageBrushTest, StripsWithoutAWholeFrameOrTooHighAreRefused) {
  const std::string good = file("good.png");
  const Pixels32 strip = strip32(2, 4);
  ASSERT_TRUE(write_png(good, strip, 8, 4));
  MRL_LoadImageBrushArray(good.c_str());
  // 0.6 x 2 = 1.2, frame 1.
  MRL_CopyFromImageBrushArray(0.6f);
  const Pixels64 frame1 = frame64(strip, 8, 4, 1);
  ASSERT_EQ(picture(), frame1);

  const std::string narrow = file("narrow.png"), high = file("high.png");
  // A 3-wide strip of height 4 holds no whole square frame.
  ASSERT_TRUE(write_png(narrow, pattern32(3, 4), 3, 4));
  // Two frames whose side, 17, exceeds N = 16.
  ASSERT_TRUE(write_png(high, pattern32(2 * (kN + 1), kN + 1), 2 * (kN + 1), kN + 1));
  // Every refusal keeps the strip, its frame count and the picture.
  for (const std::string& p : {narrow, high, dir_ + "/missing.png"}) {
    MRL_LoadImageBrushArray(p.c_str());
    EXPECT_EQ(g_image_brush.frame_count, 2) << p;
    EXPECT_EQ(g_image_brush.strip_width, 8) << p;
    EXPECT_EQ(picture(), frame1) << p;
  }
  MRL_CopyFromImageBrushArray(0.0f);
  // The kept strip still gives its other frames.
  EXPECT_EQ(picture(), frame64(strip, 8, 4, 0));
}

TEST_F(ImageBrushTest, ImageBrushSurvivesThePage) {
  MRL_CreateImage(nullptr, 8, 8, kN, 0);
  set_size(3);
  MRL_FillImageBrush(1, 2, 3);
  const Pixels64 before = picture();
  // Resizing and deleting the page must not free or change the image brush.
  MRL_NewSize(nullptr, 12, 10, 8, 0);
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, 5, 5, 4, 0);
  EXPECT_EQ(picture(), before);
  MRL_DeleteImage();
}

// ---- sizing ----

TEST_F(ImageBrushTest, SizingCopiesResamplesAndKeepsUniformPicturesUniform) {
  // Exactly the brush size: an exact copy.
  const Pixels32 px = pattern32(5, 5);
  MRL_LoadImageBrushFromRGBA32(px.data(), 5, 5);
  set_size(5);
  // Same size as the picture: an exact copy.
  MRL_SizeImageBrush();
  ASSERT_EQ(g_image_brush.sized_width, 5);
  EXPECT_EQ(sized_copy(), widen(px));

  // Halving averages 2 x 2 blocks; the 16-bit values are averaged as they are.
  Pixels64 blocks(4 * 4 * 4);
  Pixels32 blocks8(blocks.size());
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 4; ++c)
      for (int ch = 0; ch < 4; ++ch)
        blocks8[(size_t(r) * 4 + size_t(c)) * 4 + ch] = uint8_t(((r / 2) * 2 + c / 2) * 60 + ch);
  MRL_LoadImageBrushFromRGBA32(blocks8.data(), 4, 4);
  set_size(2);
  MRL_SizeImageBrush();
  ASSERT_EQ(g_image_brush.sized_width, 2);
  const Pixels64 half = sized_copy();
  for (int32_t r = 0; r < 2; ++r)
    for (int32_t c = 0; c < 2; ++c)
      for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(half[(size_t(r) * 2 + size_t(c)) * 4 + ch], uint16_t(((r * 2 + c) * 60 + ch) << 8));

  // A uniform picture stays uniform growing and shrinking.
  for (int32_t size : {1, 3, 7, 16}) {
    set_size(6);
    // Filled again each round because the fill makes the picture at the current size.
    MRL_FillImageBrush(0x12, 0x34, 0x56);
    set_size(size);
    MRL_SizeImageBrush();
    ASSERT_EQ(g_image_brush.sized_width, size);
    ASSERT_EQ(g_image_brush.sized_height, size);
    const Pixels64 got = sized_copy();
    for (size_t i = 0; i < got.size(); i += 4) {
      ASSERT_EQ(got[i], 0x1212) << size;
      ASSERT_EQ(got[i + 1], 0x3434) << size;
      ASSERT_EQ(got[i + 2], 0x5656) << size;
      ASSERT_EQ(got[i + 3], 0xFFFF) << size;
    }
  }
}

TEST_F(ImageBrushTest, SizingRefusesEmptySizesAndStopsWhenItCannotAllocate) {
  set_size(4);
  MRL_FillImageBrush(200, 100, 50);
  fill_buffer(3);

  // Size 0: no sized copy is made and nothing reaches the buffer.
  set_size(0);
  MRL_SizeImageBrush();
  EXPECT_EQ(g_image_brush.sized, nullptr);
  MRL_CopyFromImageBrush(0);
  EXPECT_EQ(buffer_at(0, 0, 0), 3);

  // A new size whose copy cannot be allocated: no copy, no stale pixels.
  set_size(4);
  MRL_SizeImageBrush();
  // A rotation at size 4 is made ready so that a later failure has something stale to discard.
  MRL_RotateImageBrush(0);
  ASSERT_EQ(g_image_brush.rotation_ready, 1);
  set_size(5);
  // Every allocation is made to fail while the copy needs a new 5 x 5 sized copy.
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_CopyFromImageBrush(0);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(g_image_brush.sized, nullptr);
  // The old rotation is marked not ready, so the 4 x 4 rotated copy cannot reach the buffer
  // either.
  EXPECT_EQ(g_image_brush.rotation_ready, 0);
  EXPECT_EQ(buffer_at(0, 0, 0), 3);
  MRL_CopyFromImageBrushRotate(0);
  EXPECT_EQ(buffer_at(0, 0, 0), 3);

  // Failed loads keep the brush.
  const Pixels32 px = pattern32(2, 2);
  // The load, the fill and the capture are all made while allocations fail; none may replace or
  // damage the 4 x 4 picture.
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_LoadImageBrushFromRGBA32(px.data(), 2, 2);
  MRL_FillImageBrush(0, 0, 0);
  MRL_CopyToImageBrush();
  set_alloc_fail_hook(nullptr, nullptr);
  ASSERT_EQ(g_image_brush.width, 4);
  EXPECT_EQ(picture()[0], 200 * 257);
}

// ---- rotation ----

// Rotated copy pixel (r, c) channel ch.
uint8_t rotated_at(int32_t r, int32_t c, int32_t ch) {
  const ImageBrush& b = g_image_brush;
  // The rotated copy holds one byte per channel, rotation_width pixels to a row.
  return b.rotated[(size_t(r) * size_t(b.rotation_width) + size_t(c)) * 4 + size_t(ch)];
}

TEST_F(ImageBrushTest, RotationByWholeTurnsMovesPixelsExactly) {
  const int32_t s = 6;
  const Pixels32 px = pattern32(s, s, 9);
  MRL_LoadImageBrushFromRGBA32(px.data(), s, s);
  set_size(s);
  MRL_SizeImageBrush();
  // Source bytes, which are also the high bytes of the sized copy.
  auto src = [&](int32_t r, int32_t c, int32_t ch) { return px[(size_t(r) * s + size_t(c)) * 4 + ch]; };

  // degrees, where source pixel (r, c) lands for a clockwise turn
  const struct { int32_t degrees; int32_t (*row)(int32_t, int32_t); int32_t (*col)(int32_t, int32_t); } turns[] = {
      {0, [](int32_t r, int32_t) { return r; }, [](int32_t, int32_t c) { return c; }},
      {360, [](int32_t r, int32_t) { return r; }, [](int32_t, int32_t c) { return c; }},
      {90, [](int32_t, int32_t c) { return c; }, [](int32_t r, int32_t) { return 5 - r; }},
      {180, [](int32_t r, int32_t) { return 5 - r; }, [](int32_t, int32_t c) { return 5 - c; }},
      {-90, [](int32_t, int32_t c) { return 5 - c; }, [](int32_t r, int32_t) { return r; }},
      {450, [](int32_t, int32_t c) { return c; }, [](int32_t r, int32_t) { return 5 - r; }},
  };
  for (const auto& t : turns) {
    MRL_RotateImageBrush(t.degrees);
    ASSERT_EQ(g_image_brush.rotation_ready, 1);
    ASSERT_EQ(g_image_brush.rotation_width, s);
    for (int32_t r = 0; r < s; ++r)
      for (int32_t c = 0; c < s; ++c)
        for (int ch = 0; ch < 4; ++ch)
          ASSERT_EQ(rotated_at(t.row(r, c), t.col(r, c), ch), src(r, c, ch))
              << t.degrees << " deg at " << r << "," << c << " ch " << ch;
  }
  // The rotation source is the sized copy's high bytes.
  EXPECT_EQ(Pixels32(g_image_brush.rotation_source, g_image_brush.rotation_source + px.size()), px);
}

TEST_F(ImageBrushTest, RotationTurnsColoursAndAlphaAlike) {
  // A transparent picture with an opaque bar: after any turn each pixel's
  // alpha is the turned alpha, and a fully opaque centre stays opaque.
  const int32_t s = 12;
  Pixels32 px(size_t(s) * s * 4, 0);
  // An opaque bar over rows 4 to 7 and columns 1 to 10 of a fully transparent picture.
  for (int32_t r = 4; r < 8; ++r)
    for (int32_t c = 1; c < 11; ++c) {
      uint8_t* p = &px[(size_t(r) * s + size_t(c)) * 4];
      p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 255;
    }
  MRL_LoadImageBrushFromRGBA32(px.data(), s, s);
  set_size(s);
  MRL_SizeImageBrush();
  for (int32_t degrees : {30, 45, 90, 137}) {
    MRL_RotateImageBrush(degrees);
    // The whole picture turned by the effect on its own, as the reference.
    Pixels32 ref = px;
    // The reference is turned by 360 - degrees, which must match the brush's turn by degrees byte
    // for byte.
    ASSERT_TRUE(rotate_by_effect(ref.data(), s, s, 360 - degrees));
    for (size_t i = 0; i < ref.size(); ++i)
      ASSERT_EQ(g_image_brush.rotated[i], ref[i]) << degrees << " at " << i;
    // (5, 5) lies well inside the bar for every angle tried, and the corner (0, 0) is outside it.
    EXPECT_EQ(rotated_at(5, 5, 3), 255);
    EXPECT_EQ(rotated_at(0, 0, 3), 0);
  }
  // 90 degrees turns the bar upright.
  MRL_RotateImageBrush(90);
  // At 90 degrees rows 4 to 7 become columns 4 to 7 and columns 1 to 10 become rows 1 to 10, so
  // (1, 5) is in the bar and (5, 1) is not.
  EXPECT_EQ(rotated_at(1, 5, 3), 255);
  EXPECT_EQ(rotated_at(5, 1, 3), 0);
}

TEST_F(ImageBrushTest, RotatedCopyReachesTheBufferOnlyWhileReady) {
  set_size(4);
  const Pixels32 px = pattern32(4, 4);
  MRL_LoadImageBrushFromRGBA32(px.data(), 4, 4);
  // There is no sized copy yet, so there is nothing to rotate.
  MRL_RotateImageBrush(0);  // no sized copy yet: nothing
  EXPECT_EQ(g_image_brush.rotated, nullptr);

  MRL_SizeImageBrush();
  MRL_RotateImageBrush(0);
  const uint16_t buf = 40000;
  fill_buffer(buf);
  MRL_CopyFromImageBrushRotate(50);
  for (int ch = 0; ch < 4; ++ch) {
    const uint32_t v = uint32_t(px[4 + ch]) * 256u;
    // At 50 percent the buffer weighs 127 and the brush 128; with px[4] = 149, v = 38144 and
    // (38144 x 128 + 40000 x 127) >> 8 = 38915.
    EXPECT_EQ(buffer_at(0, 1, ch), (v * 128u + buf * 127u) >> 8);
  }
  MRL_CopyFromImageBrushRotate(0);
  // At percent 0 the rotated copy's bytes land as byte x 256.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(buffer_at(0, 1, ch), px[4 + ch] * 256);

  // Remaking the sized copy makes the rotated copy stale until rotated again.
  fill_buffer(buf);
  // Remaking the sized copy makes the rotation not ready, so the rotated copy leaves the buffer as
  // it was.
  MRL_SizeImageBrush();
  MRL_CopyFromImageBrushRotate(0);
  EXPECT_EQ(buffer_at(0, 1, 0), buf);
}

// ---- saving ----

TEST_F(ImageBrushTest, SavedPngLoadsBackWithItsResolution) {
  const int32_t w = 7, h = 5;
  const Pixels32 px = pattern32(w, h, 21);
  MRL_LoadImageBrushFromRGBA32(px.data(), w, h);
  // Low bytes are dropped when saving.
  g_image_brush.picture[0] |= 0xFF;
  const std::string path = file("saved.png");
  MRL_SaveImageBrush(path.c_str());

  ISSource* src = IS3OpenFileSource(path.c_str());
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(IS3GuessFileType(src), IS_TYPE_PNG);
  uint32_t fw = 0, fh = 0;
  IS3Resolution res{};
  ASSERT_EQ(IS3GetImageDims(src, IS_TYPE_PNG, &fw, &fh, &res), 1);
  IS3CloseSource(src);
  EXPECT_EQ(fw, uint32_t(w));
  EXPECT_EQ(fh, uint32_t(h));
  // 2834 pixels per metre, unit 1 being the metre in PNG, which is about 72 per inch.
  EXPECT_EQ(res.x, 2834u);
  EXPECT_EQ(res.y, 2834u);
  EXPECT_EQ(res.unit, 1u);
  // 8 bits per channel, colour type 6 (RGBA) in the header record.
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The eight-byte signature, the IHDR length and type, then width and height put the bit depth at
  // 24 and the colour type at 25.
  unsigned char head[26] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  EXPECT_EQ(head[24], 8);
  EXPECT_EQ(head[25], 6);

  set_size(3);
  // Replaced first so that the load has to bring back the saved picture.
  MRL_FillImageBrush(0, 0, 0);
  MRL_LoadImageBrush(path.c_str());
  ASSERT_EQ(g_image_brush.width, w);
  ASSERT_EQ(g_image_brush.height, h);
  EXPECT_EQ(picture(), widen(px));
}

TEST_F(ImageBrushTest, SaveWithoutPictureOrPlaceWritesNothing) {
  const std::string path = file("none.png");
  // No picture yet: no file is written.
  MRL_SaveImageBrush(path.c_str());
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);

  set_size(2);
  MRL_FillImageBrush(1, 1, 1);
  MRL_SaveImageBrush(nullptr);
  // A folder that does not exist; neither call may disturb the brush.
  MRL_SaveImageBrush((dir_ + "/no/such/folder.png").c_str());
  EXPECT_EQ(g_image_brush.width, 2);
}


// ---- through a pick-up dab ----

// A 64 x 48 page with layer 2 current and one blend buffer; solid image-brush
// dabs of size 9 with pick-up on, over a transparent layer.
class ImageBrushDab : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 64, kH = 48, kPageN = 40, kSize = 9;
  void SetUp() override {
    // Freed first because the image brush outlives pages.
    free_image_brush();
    MRL_CreateImage(nullptr, kW, kH, kPageN, 0);
    ASSERT_TRUE(MRL_CreateLayer(1, kW, kH));
    ASSERT_TRUE(MRL_CreateLayer(2, kW, kH));
    MRL_SetLayer(2);
    MRL_SetBlendBufferCount(1);
    ASSERT_NE(selected_blend_buffer(), nullptr);
    g_brush = BrushState{};
    MRL_SetSize(kSize);
    MRL_SetDensity(256);
    MRL_SetAlpha(100);
    MRL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    MRL_SetMixMode(32, 256);
    MRL_SetSolidBrushMode(1);
    MRL_SetImageBrushMode(1);
    MRL_SetBlendStrength(128);
  }
  void TearDown() override {
    free_image_brush();
    MRL_DeleteImage();
    g_brush = BrushState{};
  }
  static const uint16_t* layer_at(int32_t x, int32_t y) {
    // Layer 2's pixels are read with rows exactly kW pixels long, four 16-bit channels each.
    return g_layers.slots[2].pixels + (int64_t{y} * kW + x) * 4;
  }
  static void clear_layer() {
    // Eight bytes a pixel: four 16-bit channels.
    std::memset(g_layers.slots[2].pixels, 0, size_t(kW) * kH * 8);
  }
};

TEST_F(ImageBrushDab, FillAndColourPaintTheirValues) {
  MRL_FillImageBrush(255, 0, 0);
  MRL_CopyFromImageBrush(0);
  MRL_DrawDabGrit(20, 20, 0, 0xFF00, 0);
  const uint16_t* p = layer_at(20, 20);
  EXPECT_EQ(p[0], 65535);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  // Full coverage of an opaque source gives 65534, not 65535.
  EXPECT_EQ(p[3], 65534);  // full coverage of an opaque source: (65535 x 65535) >> 16

  clear_layer();
  MRL_ColorImageBrush(0, 0, 255);
  MRL_CopyFromImageBrush(0);
  MRL_DrawDabGrit(20, 20, 0xFF00, 0, 0);
  p = layer_at(20, 20);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 65535);
  EXPECT_EQ(p[3], 65534);
}

TEST_F(ImageBrushDab, EachPaintedPixelTakesItsBrushPixel) {
  Pixels32 px = pattern32(kSize, kSize, 4);
  // Every pixel made opaque, so a painted pixel's colour is the brush colour unblended.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  MRL_LoadImageBrushFromRGBA32(px.data(), kSize, kSize);
  MRL_CopyFromImageBrush(0);
  // A size-9 dab is centred, so brush pixel (r, c) lands at (x0 + c, y0 + r); here x0 = 26 and y0
  // = 21.
  const int32_t x = 30, y = 25, x0 = x - kSize / 2, y0 = y - kSize / 2;
  MRL_DrawDabGrit(x, y, 0, 0, 0);
  int32_t painted = 0;
  for (int32_t r = 0; r < kSize; ++r)
    for (int32_t c = 0; c < kSize; ++c) {
      const uint16_t* p = layer_at(x0 + c, y0 + r);
      // Pixels the dab did not paint are skipped.
      if (p[3] == 0) continue;
      ++painted;
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(p[ch], px[(size_t(r) * kSize + size_t(c)) * 4 + ch] << 8) << r << "," << c;
    }
  // More than 40 of the 81 pixels must be painted, and the centre always.
  EXPECT_GT(painted, kSize * kSize / 2);
  EXPECT_NE(layer_at(x, y)[3], 0);
}

}  // namespace
