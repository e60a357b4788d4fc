// Clipboard exchange on the in-process clipboard: the alpha conventions,
// copies and pastes round trip, bitmaps of other programs (good, without
// alpha, corrupt), the busy or refusing clipboard, the pastes into layers
// (offset, centred, scaled, rotated, cached, stretched, into the paint layer,
// with coverage), the flip and the conversions into files, the image brush
// and brush-shape pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/image_brush.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/clipboard/clipboard.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/seeded_images.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace {

using fixtures::Pixels;
using fixtures::seeded_rgba;
using fixtures::solid_rgba;
using image_fixtures::Bytes;
using image_fixtures::put16;
using image_fixtures::put32;

// Puts bytes on the clipboard as another program would.
void offer_bitmap(const Bytes& bytes) {
  // Every clipboard step is asserted, so a test stops at the first call that fails. The block is a
  // bare bitmap without the 14-byte file header, which is why callers skip the first 14 bytes of
  // make_bmp output.
  ASSERT_EQ(clip_open(), 1);
  ASSERT_EQ(clip_empty(), 1);
  ClipMemory* block = clip_alloc(bytes.size());
  ASSERT_NE(block, nullptr);
  std::memcpy(clip_data(block), bytes.data(), bytes.size());
  ASSERT_EQ(clip_set_bitmap(block), 1);
  clip_close();
}

// The clipboard's bitmap as the copy left it, for another program's view.
Bytes clipboard_bytes() {
  // Empty when the clipboard cannot be opened or holds no bitmap. Otherwise the whole block is
  // copied, header included, so pixel bytes start at offset 40 for a 40-byte header.
  Bytes out;
  if (!clip_open()) return out;
  if (const ClipMemory* b = clip_get_bitmap())
    out.assign(clip_const_data(b), clip_const_data(b) + clip_size(b));
  clip_close();
  return out;
}

struct Image {
  int32_t w = 0, h = 0;
  Pixels px;
  bool operator==(const Image&) const = default;
};

// What a paste reads into the import buffer (freed again).
Image pasted() {
  // A failed paste gives a 0 x 0 image. After a successful one the import buffer is freed, so
  // tests can later expect g_new_rgba.pixels to be null.
  Image img;
  if (MRL_FromClipboard() != 1) return img;
  img.w = MRL_GetNewRGBAWidth();
  img.h = MRL_GetNewRGBAHeight();
  img.px.resize(size_t(img.w) * img.h * 4);
  MRL_GetNewRGBA32(img.px.data());
  MRL_DeleteNewRGBA();
  return img;
}

// Every fourth byte starting at index 3, one alpha per RGBA pixel.
Pixels alphas(const Pixels& px) {
  Pixels a;
  for (size_t i = 3; i < px.size(); i += 4) a.push_back(px[i]);
  return a;
}

// Row r of the result starts at byte ((y + r) x w + x) x 4 of the source. For example, crop(img,
// 8, 1, 1, 6, 4) takes 24 bytes from each of rows 1 to 4, starting at column 1.
Pixels crop(const Pixels& px, int32_t w, int32_t x, int32_t y, int32_t cw, int32_t ch) {
  Pixels out;
  for (int32_t r = 0; r < ch; ++r) {
    const uint8_t* s = &px[(size_t(y + r) * w + x) * 4];
    out.insert(out.end(), s, s + size_t(cw) * 4);
  }
  return out;
}

// A page with one current layer; the in-process clipboard (no display).
class ClipboardTest : public ::testing::Test {
 protected:
  // The layer slot that every page of these tests creates and makes current.
  static constexpr int32_t kSlot = 3;

  // Frees the tool source buffer and the page and clears the last error, so no state carries into
  // the next test.
  void TearDown() override {
    MRL_ToolFreeSrcBuffer32();
    MRL_DeleteImage();
    MRL_SetLastError("");
  }

  // Creates the page, the layer at kSlot, makes it current and loads the 8-bit image with stride w
  // x 4. FittingIntoASquare passes a max_dab of 128 for its 100-pixel brush.
  void page(int32_t w, int32_t h, const Pixels& image, int32_t max_dab = 16) {
    w_ = w;
    h_ = h;
    MRL_CreateImage(nullptr, w, h, max_dab, 0);
    ASSERT_EQ(MRL_CreateLayer(kSlot, w, h), 1);
    MRL_SetLayer(kSlot);
    MRL_LoadRGBA32(image.data(), w * 4, 0);
  }

  // The current layer read back as 8-bit RGBA with stride w_ x 4.
  Pixels layer() const {
    Pixels out(size_t(w_) * h_ * 4, 0);
    MRL_GetRGBA32(out.data(), w_ * 4);
    return out;
  }

  // Puts an image on the clipboard through the caller-image copy.
  static void copy_image(Pixels img, int32_t w, int32_t h) {
    // The image is taken by value because this copy rewrites alpha in the buffer it is given (see
    // CallerImageCopyChangesTheImageInPlace), so the caller's pixels stay as they were.
    MRL_RGBA32ToClipboardRect(img.data(), 0, 0, w, h, 0);
  }

  xvfb::NoDisplay no_display_;
  int32_t w_ = 0, h_ = 0;
};

// The copy side turns an all-opaque image into all-zero alpha. The paste side turns all-zero alpha
// back into opaque. A fully transparent image therefore keeps one alpha of 1, so it does not come
// back opaque. Any other mix passes both ways unchanged.
TEST(ClipboardAlpha, CopyAndPasteConventions) {
  struct Case {
    const char* name;
    Pixels alpha, prepared, fixed;
  } cases[] = {
      {"opaque goes out with alpha 0", {255, 255, 255}, {0, 0, 0}, {255, 255, 255}},
      {"transparent keeps one alpha of 1", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
      {"0 and 255 mixed stay", {255, 0, 255}, {255, 0, 255}, {255, 0, 255}},
      {"a partial alpha stays", {255, 128, 255}, {255, 128, 255}, {255, 128, 255}},
      {"one pixel", {255}, {0}, {255}},
  };
  for (const Case& c : cases) {
    Pixels px;
    for (uint8_t a : c.alpha) px.insert(px.end(), {10, 20, 30, a});
    mrl::PrepareClipboardAlpha(px.data(), c.alpha.size());
    EXPECT_EQ(alphas(px), c.prepared) << c.name;
    mrl::FixPastedAlpha(px.data(), c.alpha.size());
    EXPECT_EQ(alphas(px), c.fixed) << c.name;
    EXPECT_EQ(px[0], 10) << c.name;  // colour untouched
  }
  // A null image or a count of 0 must return without touching memory.
  mrl::PrepareClipboardAlpha(nullptr, 3);  // nothing to do
  Pixels empty;
  mrl::PrepareClipboardAlpha(empty.data(), 0);
}

TEST_F(ClipboardTest, RectangleCopiesRoundTrip) {
  Pixels img = seeded_rgba(8, 6, 11);
  // An opaque block at (0, 0)-(3, 3) and a transparent one at (4, 3)-(7, 5).
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      uint8_t* p = fixtures::px(img, 8, x, y);
      if (x < 4 && y < 4) p[3] = 255;
      if (x >= 4 && y >= 3) p[0] = p[1] = p[2] = p[3] = 0;
    }
  page(8, 6, img);

  // The rectangle's right and bottom edges are exclusive: (0, 0)-(4, 4) copies 4 x 4 pixels.
  MRL_ToClipboardRect(0, 0, 4, 4);
  // Other programs see the opaque copy with alpha 0 everywhere.
  const Bytes sent = clipboard_bytes();
  ASSERT_GT(sent.size(), 40u + 64u);
  // After the 40-byte header, the 16 pixels take 64 bytes, and their alpha bytes sit at 43, 47,
  // and so on up to 103.
  for (size_t i = 40 + 3; i < 40 + 64; i += 4) EXPECT_EQ(sent[i], 0);
  Image back = pasted();
  EXPECT_EQ(back, (Image{4, 4, crop(img, 8, 0, 0, 4, 4)}));
  // The copy frees its tool source buffer when it is done.
  EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);

  // The fully transparent block goes out with one alpha of 1, and the paste keeps it. So only the
  // first of the 4 x 3 = 12 alphas is non-zero.
  MRL_ToClipboardRect(4, 3, 8, 6);
  back = pasted();
  ASSERT_EQ(back.w, 4);
  ASSERT_EQ(back.h, 3);
  Pixels want(12, 0);
  want[0] = 1;
  EXPECT_EQ(alphas(back.px), want);

  // Mixed alpha comes back exactly; corners in either order give the same.
  MRL_ToClipboardRect(1, 1, 7, 5);
  const Image mixed = pasted();
  EXPECT_EQ(mixed, (Image{6, 4, crop(img, 8, 1, 1, 6, 4)}));
  MRL_ToClipboardRect(7, 5, 1, 1);
  EXPECT_EQ(pasted(), mixed);
  MRL_ToClipboardRect(7, 1, 1, 5);
  EXPECT_EQ(pasted(), mixed);
}

TEST_F(ClipboardTest, RectanglesAreCutToThePageAndEmptyOnesCopyNothing) {
  const Pixels img = seeded_rgba(6, 5, 3);
  page(6, 5, img);
  // (-3, -2)-(2, 3) is cut to (0, 0)-(2, 3), a 2 x 3 copy from the page's corner.
  MRL_ToClipboardRect(-3, -2, 2, 3);
  EXPECT_EQ(pasted(), (Image{2, 3, crop(img, 6, 0, 0, 2, 3)}));
  // (4, 3)-(100, 100) is cut to the page's last 2 x 2 pixels.
  MRL_ToClipboardRect(4, 3, 100, 100);
  EXPECT_EQ(pasted(), (Image{2, 2, crop(img, 6, 4, 3, 2, 2)}));
  // The loop copies rectangles of zero width, zero height, starting at the right edge, ending at
  // the origin and starting at the bottom edge. Each must leave the clipboard holding this image.
  const Image before = pasted();
  for (auto r : {std::vector<int32_t>{2, 2, 2, 4}, {1, 3, 4, 3}, {6, 0, 9, 5}, {-5, -5, 0, 0},
                 {0, 5, 6, 9}})
    MRL_ToClipboardRect(r[0], r[1], r[2], r[3]);
  EXPECT_EQ(pasted(), before);
}

TEST_F(ClipboardTest, WholeLayerCopyAppliesTheMaskOnlyWhenAsked) {
  const Pixels img = solid_rgba(4, 2, 9, 8, 7, 255);
  page(4, 2, img);
  // The left half protected (white), the right half paintable.
  Bytes mask(4 * 2 * 3, 0);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) std::memset(&mask[(y * 4 + x) * 3], 255, 3);
  // The mask is 3 bytes per pixel with a stride of 4 x 3 = 12. White marks protected pixels.
  MRL_LoadMask(mask.data(), 12, 4, 2);
  MRL_EnableMask(0);

  // Without the convention: an opaque layer goes out with alpha 255.
  MRL_ToClipboard(1);
  const Bytes sent = clipboard_bytes();
  ASSERT_GE(sent.size(), 40u + 32u);
  EXPECT_EQ(sent[40 + 3], 255);
  EXPECT_EQ(pasted(), (Image{4, 2, img}));  // mask not enabled

  MRL_EnableMask(1);
  // 0x100 has a low byte of 0, so the mask is not applied even though it is enabled.
  MRL_ToClipboard(0x100);  // only the low byte counts
  EXPECT_EQ(pasted(), (Image{4, 2, img}));
  MRL_ToClipboard(1);
  const Image masked = pasted();
  // The protected left two columns of each row go out with alpha 0.
  EXPECT_EQ(alphas(masked.px), (Pixels{0, 0, 255, 255, 0, 0, 255, 255}));
  EXPECT_EQ(layer(), img);  // the layer itself is left alone
  EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);

  // No current layer (a new page): nothing copied.
  MRL_CreateImage(nullptr, 4, 2, 16, 0);
  copy_image(solid_rgba(1, 1, 1, 2, 3, 128), 1, 1);
  MRL_ToClipboard(1);
  MRL_ToClipboardRect(0, 0, 2, 2);
  EXPECT_EQ(pasted(), (Image{1, 1, solid_rgba(1, 1, 1, 2, 3, 128)}));
}

TEST_F(ClipboardTest, CallerImageCopyChangesTheImageInPlace) {
  // A transparent page, so only the mask decides which image pixels lose their alpha.
  page(6, 4, solid_rgba(6, 4, 0, 0, 0, 0));
  Bytes mask(6 * 4 * 3, 0);
  std::memset(&mask[(1 * 6 + 3) * 3], 255, 3);  // page pixel (3, 1) protected
  MRL_LoadMask(mask.data(), 18, 6, 4);
  MRL_EnableMask(1);

  Pixels img = solid_rgba(2, 2, 50, 60, 70, 200);
  MRL_RGBA32ToClipboardRect(img.data(), 2, 1, 2, 2, 1);
  // (3, 1) of the page is pixel (1, 0) of the image.
  EXPECT_EQ(alphas(img), (Pixels{200, 0, 200, 200}));
  // The paste matches the image as rewritten by the copy, not the original alphas.
  EXPECT_EQ(pasted(), (Image{2, 2, img}));

  // An opaque image is sent with alpha 0 and pastes opaque.
  Pixels opaque = solid_rgba(3, 1, 1, 2, 3, 255);
  // With flag 0 there is no mask, so only the opaque-image rule applies: alphas become 0 in the
  // caller's buffer, and the paste turns them back into 255.
  MRL_RGBA32ToClipboardRect(opaque.data(), 0, 0, 3, 1, 0);
  EXPECT_EQ(alphas(opaque), (Pixels{0, 0, 0}));
  EXPECT_EQ(pasted(), (Image{3, 1, solid_rgba(3, 1, 1, 2, 3, 255)}));

  // Nothing for a null image or an empty size.
  MRL_RGBA32ToClipboardRect(nullptr, 0, 0, 3, 1, 0);
  MRL_RGBA32ToClipboardRect(opaque.data(), 0, 0, 0, 1, 0);
  MRL_RGBA32ToClipboardRect(opaque.data(), 0, 0, 3, -1, 0);
  EXPECT_EQ(pasted().w, 3);
}

TEST_F(ClipboardTest, BitmapsOfOtherProgramsPaste) {
  // make_bmp output is cut after its 14-byte file header to give the bare block that another
  // program would offer.
  const Bytes pic = image_fixtures::picture(3, 2, true);
  // A 32-bit bitmap whose alpha is 0 everywhere: opaque.
  Bytes transparent_pic = pic;
  for (size_t i = 3; i < transparent_pic.size(); i += 4) transparent_pic[i] = 0;
  const Bytes bmp32 = image_fixtures::make_bmp(transparent_pic, 3, 2, 32);
  offer_bitmap(Bytes(bmp32.begin() + 14, bmp32.end()));
  // A 32-bit bitmap whose alpha is 0 everywhere is read as opaque.
  EXPECT_EQ(pasted(), (Image{3, 2, file_decoders::opaque(pic)}));
  // A 24-bit one, and a palette one.
  offer_bitmap(image_fixtures::make_dib24(pic, 3, 2));
  EXPECT_EQ(pasted(), (Image{3, 2, file_decoders::opaque(pic)}));
  const Bytes bmp8 = image_fixtures::make_bmp(pic, 3, 2, 8);
  offer_bitmap(Bytes(bmp8.begin() + 14, bmp8.end()));
  EXPECT_EQ(pasted(), (Image{3, 2, file_decoders::opaque(pic)}));
  // A 32-bit one with alpha keeps it.
  const Bytes bmpa = image_fixtures::make_bmp(pic, 3, 2, 32);
  offer_bitmap(Bytes(bmpa.begin() + 14, bmpa.end()));
  // A 32-bit bitmap with real alpha keeps it.
  EXPECT_EQ(pasted(), (Image{3, 2, pic}));
}

// A bitmap header of 40 bytes (or `size`), then `rest`.
Bytes header(int32_t w, int32_t h, uint16_t bits, uint32_t comp, uint32_t colours = 0,
             uint32_t size = 40) {
  Bytes b;
  // The fields follow the usual 40-byte bitmap info header: size, width, height, planes, bit
  // count, compression, image size, two resolutions, colours used and colours important.
  put32(b, size);
  put32(b, uint32_t(w));
  put32(b, uint32_t(h));
  put16(b, 1);
  put16(b, bits);
  put32(b, comp);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, colours);
  put32(b, 0);
  // A `size` above 40 pads the header with zeros up to that size. A `size` below 40 still writes
  // all 40 bytes.
  b.resize(std::max<size_t>(b.size(), size), 0);
  return b;
}

// Appends `extra` bytes of `fill`, used as rows or a palette whose content does not matter, only
// its length.
Bytes with(Bytes b, size_t extra, uint8_t fill = 0x5A) {
  b.resize(b.size() + extra, fill);
  return b;
}

TEST_F(ClipboardTest, CorruptBitmapsAreRefused) {
  const Pixels img = seeded_rgba(4, 4, 5);
  page(4, 4, img);
  // 40 header bytes plus 256 four-byte palette entries make 1024 padding bytes. The run {4, 1} is
  // followed by 0, 0, the run-length end of line, and no end-of-bitmap marker follows.
  Bytes rle_no_end = with(header(4, 2, 8, 1), 1024);  // header and palette
  for (uint8_t v : {4, 1, 0, 0}) rle_no_end.push_back(v);  // one row, then the data stops
  // Compression 3 needs its colour masks after the 40-byte header, and the block stops 4 bytes in.
  Bytes masks_cut = header(2, 2, 32, 3);
  masks_cut.resize(44);
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty block", Bytes{0}},
      {"header size unknown", with(header(2, 2, 32, 0, 0, 41), 16)},
      {"header size beyond the block", Bytes{124, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 32, 0}},
      {"rows cut short", with(header(4, 4, 32, 0), 63)},
      {"top-down rows cut short", with(header(4, -4, 24, 0), 47)},
      {"height beyond any image", with(header(4, INT32_MIN, 32, 0), 64)},
      {"width 0", with(header(0, 4, 32, 0), 64)},
      {"negative width", with(header(-4, 4, 32, 0), 64)},
      {"bit depth 7", with(header(4, 4, 7, 0), 64)},
      {"bit depth 0", with(header(4, 4, 0, 0), 64)},
      {"JPEG compression", with(header(4, 4, 24, 4), 64)},
      {"PNG compression", with(header(4, 4, 32, 5), 64)},
      {"unknown compression", with(header(4, 4, 32, 99), 64)},
      {"run-length at 24 bits", with(header(4, 4, 24, 1), 64)},
      {"top-down run-length", with(header(4, -4, 8, 1), 1100)},
      {"run-length without its end", rle_no_end},
      {"palette of 300 colours", with(header(2, 2, 8, 0, 300), 2000)},
      {"palette beyond the block", with(header(2, 2, 8, 0, 200), 100)},
      {"masks cut off", masks_cut},
      {"core header cut", Bytes{12, 0, 0, 0, 2, 0, 2, 0}},
      {"colour table of a true-colour bitmap beyond the block", with(header(2, 2, 32, 0, 0xFFFFFFF0u), 16)},
  };
  // Each corrupt block must fail all four paste paths, leave the import buffer empty and leave the
  // layer as it was. The return values of the last two are not checked, only their effect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offer_bitmap(c.bytes);
    EXPECT_EQ(MRL_FromClipboard(), 0);
    EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
    EXPECT_EQ(MRL_FromClipboardInto(0, 0, 0), 0);
    MRL_FromClipboardIntoEX2(0, 0, 4, 0, 0, 1, 255, 0, 0);
    MRL_FromClipboardWarpSize(0, 0, 4, 4, 1, 255, 0, 0);
    EXPECT_EQ(layer(), img);
  }
}

TEST_F(ClipboardTest, TrueColourBitmapsSkipTheirColourTable) {
  // A 24-bit bitmap with a table of 300 colours before its rows.
  const Bytes pic = image_fixtures::picture(2, 2, false);
  // A 24-bit bitmap that declares 300 colours gets 300 x 4 = 1200 bytes of table before its rows.
  // The rows must be read after the table.
  Bytes dib = header(2, 2, 24, 0, 300);
  dib.insert(dib.end(), 1200, 0xCC);
  const Bytes rows = image_fixtures::make_dib24(pic, 2, 2);
  // make_dib24 output starts with its own 40-byte header, so only the rows after it are appended.
  dib.insert(dib.end(), rows.begin() + 40, rows.end());
  offer_bitmap(dib);
  EXPECT_EQ(pasted(), (Image{2, 2, pic}));
}

TEST_F(ClipboardTest, BusyOrRefusingClipboardChangesNothing) {
  page(2, 2, solid_rgba(2, 2, 1, 2, 3, 255));
  copy_image(solid_rgba(1, 1, 9, 9, 9, 40), 1, 1);
  const Image before = pasted();
  ASSERT_EQ(before.w, 1);
  // With opening or allocation failing, each copy path must leave the clipboard holding the 1 x 1
  // image.
  for (uint32_t failure : {CLIP_FAIL_OPEN, CLIP_FAIL_ALLOC}) {
    clip_set_failures(failure);
    MRL_ToClipboard(0);
    MRL_ToClipboardRect(0, 0, 2, 2);
    copy_image(solid_rgba(2, 2, 5, 5, 5, 5), 2, 2);
    clip_set_failures(0);
    EXPECT_EQ(pasted(), before) << failure;
  }
  // A clipboard that was emptied and then refused the block stays empty
  // (the block is freed: the leak checker sees it).
  clip_set_failures(CLIP_FAIL_SET);
  MRL_ToClipboardRect(0, 0, 2, 2);
  clip_set_failures(0);
  EXPECT_EQ(MRL_FromClipboard(), 0);
  clip_set_failures(CLIP_FAIL_OPEN);
  EXPECT_EQ(MRL_FromClipboard(), 0);
  EXPECT_EQ(MRL_FromClipboardInto(0, 0, 0), 0);
  clip_set_failures(0);
  // None of the failed pastes may touch the layer.
  EXPECT_EQ(layer(), solid_rgba(2, 2, 1, 2, 3, 255));
}

TEST_F(ClipboardTest, EmptyClipboardPastesNothing) {
  page(3, 3, solid_rgba(3, 3, 4, 5, 6, 255));
  EXPECT_EQ(MRL_FromClipboard(), 0);
  EXPECT_EQ(MRL_FromClipboardInto(1, 1, 0), 0);
  // Every paste path returns 0, and neither the flip nor the image brush leaves a picture or a
  // cache behind.
  EXPECT_EQ(MRL_FromClipboardIntoEX2(0, 0, 3, 0, 0, 1, 255, 0, 0), 0);
  EXPECT_EQ(MRL_FromClipboardWarpSize(0, 0, 3, 3, 1, 255, 0, 0), 0);
  MRL_ClipboardFlip(1);
  MRL_FromClipboardToImageBrush(4);
  EXPECT_EQ(mrl::g_image_brush.picture, nullptr);
  EXPECT_EQ(mrl::g_clip_ex2_cache.pixels, nullptr);
  EXPECT_EQ(layer(), solid_rgba(3, 3, 4, 5, 6, 255));
}

TEST_F(ClipboardTest, PasteIntoPlacesTheImageOverTheLayer) {
  const Pixels base = seeded_rgba(6, 5, 21, true);
  page(6, 5, base);
  // 3 x 2: opaque except a fully transparent middle column.
  Pixels clip = solid_rgba(3, 2, 200, 100, 50, 255);
  // The transparent middle column lets the layer below show through, so the expected image leaves
  // those pixels as the base.
  fixtures::px(clip, 3, 1, 0)[3] = 0;
  fixtures::px(clip, 3, 1, 1)[3] = 0;
  copy_image(clip, 3, 2);

  struct Case {
    const char* name;
    int32_t x, y, centred, left, top;
  } cases[] = {
      {"at a point", 2, 1, 0, 2, 1},
      {"centred", 4, 3, 1, 3, 2},     // 4 - 3 / 2, 3 - 2 / 2
      {"centred by the low byte", 4, 3, 0x101, 3, 2},
      {"out over the edge", 5, -1, 0, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The base is reloaded each time because each paste writes into the layer.
    MRL_LoadRGBA32(base.data(), 6 * 4, 0);
    EXPECT_EQ(MRL_FromClipboardInto(c.x, c.y, c.centred), 1);
    Pixels want = base;
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 3; ++x) {
        const int32_t px = c.left + x, py = c.top + y;
        // Pixels landing outside the 6 x 5 page are dropped. With (5, -1), only clip pixel (0, 1)
        // lands on the page, at (5, 0).
        if (x == 1 || px < 0 || py < 0 || px >= 6 || py >= 5) continue;
        std::memcpy(fixtures::px(want, 6, px, py), fixtures::px(clip, 3, x, y), 4);
      }
    EXPECT_EQ(layer(), want);
    // Both the import buffer and the tool source buffer are freed after each paste.
    EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
    EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);
  }
  // Without a current layer (a new page) there is nothing to paste into.
  MRL_CreateImage(nullptr, 6, 5, 16, 0);
  EXPECT_EQ(MRL_FromClipboardInto(0, 0, 0), 0);
}

TEST_F(ClipboardTest, PasteIntoKeepsTheRestOfTheLayerAt16Bits) {
  page(4, 4, solid_rgba(4, 4, 0, 0, 0, 0));
  std::vector<uint16_t> fine(4 * 4 * 4);
  for (size_t i = 0; i < fine.size(); ++i) fine[i] = uint16_t(0x1234 + i * 0x101);
  // The layer is set with 16-bit channels and a stride of 4 x 8 bytes per row.
  MRL_SetRGBA64Layer(fine.data(), 4 * 8, kSlot);
  copy_image(solid_rgba(1, 1, 255, 0, 0, 255), 1, 1);
  ASSERT_EQ(MRL_FromClipboardInto(3, 3, 0), 1);
  std::vector<uint16_t> after(fine.size());
  MRL_GetRGBA64Layer(after.data(), 4 * 8, kSlot);
  for (size_t i = 0; i < fine.size(); ++i)
    if (i / 4 != 15) {
      EXPECT_EQ(after[i], fine[i]) << i;
    }
  // Index 60 is the red channel of pixel 15. The 8-bit 255 becomes 0xFF00, the value shifted up by
  // 8.
  EXPECT_EQ(after[60], 0xFF00);
}

class ClipboardEx2Test : public ClipboardTest {
 protected:
  // A transparent page; the pastes are read back from the layer.
  void SetUp() override { page(8, 8, solid_rgba(8, 8, 0, 0, 0, 0)); }
  // Empties the layer again between pastes.
  void clear_layer() { MRL_LoadRGBA32(solid_rgba(8, 8, 0, 0, 0, 0).data(), 8 * 4, 0); }
};

TEST_F(ClipboardEx2Test, CacheHoldsTheFirstImageUntilCleared) {
  copy_image(solid_rgba(2, 2, 255, 0, 0, 255), 2, 2);
  // The first call reads the clipboard and keeps a 2 x 2 copy in the cache.
  EXPECT_EQ(MRL_FromClipboardIntoEX2(0, 0, 2, 0, 0, 1, 256, 0, 0), 0);
  EXPECT_EQ(mrl::g_clip_ex2_cache.width, 2);
  copy_image(solid_rgba(2, 2, 0, 0, 255, 255), 2, 2);
  clear_layer();
  // The sixth argument of 1 uses the cache, so the red image is pasted although blue is now on the
  // clipboard.
  MRL_FromClipboardIntoEX2(0, 0, 2, 0, 0, 1, 256, 0, 0);
  Pixels got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 0, 0)[0], 255) << "the cached red image";
  // Other values, or a cleared cache, read the clipboard again.
  clear_layer();
  // With 0 in the sixth argument the clipboard is read again, so the blue channel is set.
  MRL_FromClipboardIntoEX2(0, 0, 2, 0, 0, 0, 256, 0, 0);
  got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 0, 0)[2], 255);
  copy_image(solid_rgba(2, 2, 0, 255, 0, 255), 2, 2);
  // Clearing the cache frees its pixels and zeroes its size. The next paste then shows the green
  // copy.
  MRL_ClearClipEX2Cache();
  EXPECT_EQ(mrl::g_clip_ex2_cache.pixels, nullptr);
  EXPECT_EQ(mrl::g_clip_ex2_cache.size, 0);
  clear_layer();
  MRL_FromClipboardIntoEX2(0, 0, 2, 0, 0, 0, 256, 0, 0);
  got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 0, 0)[1], 255);
  // The cache survives the page.
  MRL_DeleteImage();
  // Deleting the page leaves the cache in place.
  EXPECT_NE(mrl::g_clip_ex2_cache.pixels, nullptr);
}

TEST_F(ClipboardEx2Test, ScalesTheLongerSideToSize) {
  struct Case {
    int32_t w, h, size, want_w, want_h;
  } cases[] = {
      {400, 200, 100, 100, 50}, {200, 400, 100, 50, 100}, {3, 2, 6, 6, 4},
      {3, 3, 3, 3, 3},          {50, 1, 10, 10, 1},       {7, 3, 0, 1, 1},
  };
  // The longer side becomes `size` and the other follows in proportion: 400 x 200 to 100 gives 100
  // x 50, and 3 x 2 to 6 gives 6 x 4. A side that would fall below 1 stays 1 (50 x 1 to 10 gives
  // 10 x 1), and size 0 gives 1 x 1.
  for (const Case& c : cases) {
    copy_image(seeded_rgba(c.w, c.h, 4, true), c.w, c.h);
    MRL_ClearClipEX2Cache();
    MRL_FromClipboardIntoEX2(0, 0, c.size, 0, 0, 1, 256, 0, 0);
    EXPECT_EQ(mrl::g_clip_ex2_cache.width, c.want_w) << c.w << "x" << c.h << " to " << c.size;
    EXPECT_EQ(mrl::g_clip_ex2_cache.height, c.want_h) << c.w << "x" << c.h << " to " << c.size;
  }
}

TEST_F(ClipboardEx2Test, AbsurdValuesAreSafe) {
  const Pixels clip = seeded_rgba(3, 2, 9, true);
  copy_image(clip, 3, 2);
  // Extreme positions, sizes, angles and opacities go through every clipboard path. The test only
  // requires that they return.
  for (int32_t v : {INT32_MIN, -1, INT32_MAX}) {
    MRL_ClearClipEX2Cache();
    MRL_FromClipboardIntoEX2(v, v, INT32_MAX, v, v, v, v, v, v);
    MRL_FromClipboardIntoEX2(v, 0, 3, v, 1, 1, 256, 0, 0);
    MRL_FromClipboardWarpSize(v, v, INT32_MAX, INT32_MAX, v, v, v, v);
    MRL_FromClipboardWarpSize(0, 0, INT32_MAX, 2, 1, 256, 0, 0);
    MRL_FromClipboardToImageBrush(v);
    MRL_FromClipboardToShapeFile(nullptr, v, v);
  }
  // A size too large to scale to leaves the image as it was.
  clear_layer();
  MRL_ClearClipEX2Cache();
  // With size INT32_MAX the image is not scaled, so the 3 x 2 picture lands as it is.
  MRL_FromClipboardIntoEX2(0, 0, INT32_MAX, 0, 0, 1, 256, 0, 0);
  EXPECT_EQ(mrl::g_clip_ex2_cache.width, 3);
  EXPECT_EQ(crop(layer(), 8, 0, 0, 3, 2), clip);
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
}

TEST_F(ClipboardEx2Test, AnglesTurnCounterClockwise) {
  // 2 x 1: red left, blue right.
  Pixels clip = solid_rgba(2, 1, 255, 0, 0, 255);
  fixtures::px(clip, 2, 1, 0)[0] = 0;
  fixtures::px(clip, 2, 1, 0)[2] = 255;
  copy_image(clip, 2, 1);
  // An angle of 36000 is a full turn and leaves the 2 x 1 image as it was, just like 0.
  for (int32_t angle : {0, 36000}) {
    clear_layer();
    MRL_FromClipboardIntoEX2(0, 0, 2, angle, 0, 0, 256, 0, 0);
    EXPECT_EQ(mrl::g_clip_ex2_cache.width, 2) << angle;
    EXPECT_EQ(crop(layer(), 8, 0, 0, 2, 1), clip) << angle;
  }
  clear_layer();
  // 9000 is a quarter turn, and it turns the 2 x 1 image into 1 x 2.
  MRL_FromClipboardIntoEX2(0, 0, 2, 9000, 0, 0, 256, 0, 0);
  ASSERT_EQ(mrl::g_clip_ex2_cache.width, 1);
  ASSERT_EQ(mrl::g_clip_ex2_cache.height, 2);
  // A quarter turn counter-clockwise puts the right end on top.
  Pixels want = clip;
  // Swapping the first two pixels puts blue on the top row and red below it.
  std::swap_ranges(want.begin(), want.begin() + 4, want.begin() + 4);
  EXPECT_EQ(crop(layer(), 8, 0, 0, 1, 2), want);
}

TEST_F(ClipboardEx2Test, OffsetPastesAreCutToThePage) {
  Pixels big = seeded_rgba(10, 10, 8, true);
  copy_image(big, 10, 10);
  // The lower-right 5 x 5 of the image at the page's top-left corner.
  MRL_FromClipboardIntoEX2(-5, -5, 10, 0, 0, 1, 256, 0, 0);
  Pixels got = layer();
  EXPECT_EQ(crop(got, 8, 0, 0, 5, 5), crop(big, 10, 5, 5, 5, 5));
  EXPECT_EQ(crop(got, 8, 5, 0, 3, 8), crop(solid_rgba(8, 8, 0, 0, 0, 0), 8, 0, 0, 3, 8));
  // Centred at (8, 8): the upper-left quarter at (3, 3).
  clear_layer();
  // Centred at (8, 8), the 10 x 10 image starts at (3, 3), and its upper-left 5 x 5 fills the page
  // to its corner.
  MRL_FromClipboardIntoEX2(8, 8, 10, 0, 1, 1, 256, 0, 0);
  got = layer();
  EXPECT_EQ(crop(got, 8, 3, 3, 5, 5), crop(big, 10, 0, 0, 5, 5));
  EXPECT_EQ(crop(got, 8, 0, 0, 8, 3), Pixels(8 * 3 * 4, 0));
  // Entirely off the page: nothing.
  clear_layer();
  // At x = 8 the image starts past the right edge, and at x = -10 it ends at column 0, so neither
  // touches the layer.
  MRL_FromClipboardIntoEX2(8, 0, 10, 0, 0, 1, 256, 0, 0);
  MRL_FromClipboardIntoEX2(-10, 0, 10, 0, 0, 1, 256, 0, 0);
  EXPECT_EQ(layer(), solid_rgba(8, 8, 0, 0, 0, 0));
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
}

TEST_F(ClipboardEx2Test, PaintLayerOpacityAndCoverage) {
  copy_image(solid_rgba(2, 2, 255, 255, 255, 255), 2, 2);
  MRL_CreatePaintLayer(100, 100, "Normal");
  MRL_SetPaintLayerExtents(3, 3, 4, 4);
  // The eighth argument sends the paste to the paint layer. Its extents afterwards cover the whole
  // 8 x 8 page.
  MRL_FromClipboardIntoEX2(1, 1, 2, 0, 0, 1, 256, 1, 0);
  const mrl::LayerRecord& paint = mrl::g_layers.paint;
  EXPECT_EQ(paint.x0, 0);
  EXPECT_EQ(paint.y0, 0);
  EXPECT_EQ(paint.x1, 8);
  EXPECT_EQ(paint.y1, 8);
  const uint16_t* p = paint.pixels + (1 * 8 + 1) * 4;
  // The opaque white pixel at (1, 1) is stored in the paint layer as 16-bit alpha 0xFF00.
  EXPECT_EQ(p[3], 0xFF00);
  EXPECT_EQ(layer(), solid_rgba(8, 8, 0, 0, 0, 0)) << "the layer is left alone";
  MRL_DeletePaintLayer();

  // Without a paint layer the flag pastes into the current layer; opacity
  // 128 of 256 gives half the alpha.
  MRL_FromClipboardIntoEX2(0, 0, 2, 0, 0, 1, 128, 1, 0);
  Pixels got = layer();
  EXPECT_NEAR(fixtures::px(got, 8, 0, 0)[3], 127, 1);
  // Column 2 lies outside the 2 x 2 image and stays transparent.
  EXPECT_EQ(fixtures::px(got, 8, 2, 0)[3], 0);

  // Coverage: the mask protects page pixel (5, 5).
  clear_layer();
  Bytes mask(8 * 8 * 3, 0);
  std::memset(&mask[(5 * 8 + 5) * 3], 255, 3);
  MRL_LoadMask(mask.data(), 24, 8, 8);
  MRL_EnableMask(1);
  MRL_FromClipboardIntoEX2(4, 4, 2, 0, 0, 1, 256, 0, 0);
  got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 5, 5)[3], 255) << "coverage not asked for";
  clear_layer();
  // A coverage value of 0x201 makes the mask hold back page pixel (5, 5), while (4, 4) next to it
  // is pasted.
  MRL_FromClipboardIntoEX2(4, 4, 2, 0, 0, 1, 256, 0, 0x201);
  got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 5, 5)[3], 0);
  EXPECT_EQ(fixtures::px(got, 8, 4, 4)[3], 255);
}

TEST_F(ClipboardEx2Test, WarpSizeStretches) {
  copy_image(solid_rgba(2, 2, 10, 20, 30, 255), 2, 2);
  // The 2 x 2 image is stretched to 5 x 3 at (1, 2), filling columns 1 to 5 and rows 2 to 4 with
  // its one colour.
  MRL_FromClipboardWarpSize(1, 2, 5, 3, 1, 256, 0, 0);
  Pixels got = layer();
  Pixels want = solid_rgba(8, 8, 0, 0, 0, 0);
  for (int32_t y = 2; y < 5; ++y)
    for (int32_t x = 1; x < 6; ++x) std::memcpy(fixtures::px(want, 8, x, y), "\x0a\x14\x1e\xff", 4);
  EXPECT_EQ(got, want);
  EXPECT_EQ(mrl::g_clip_ex2_cache.pixels, nullptr) << "no cache";
  // Sizes below 1 become 1; no centring.
  clear_layer();
  // A width of 0 and a height of -4 both become 1. The single pixel lands at (7, 7) itself, not
  // around it.
  MRL_FromClipboardWarpSize(7, 7, 0, -4, 0, 256, 0, 0);
  got = layer();
  EXPECT_EQ(fixtures::px(got, 8, 7, 7)[3], 255);
  EXPECT_EQ(fixtures::px(got, 8, 6, 7)[3], 0);
  EXPECT_EQ(fixtures::px(got, 8, 7, 6)[3], 0);
}

TEST_F(ClipboardTest, FlipMirrorsTheClipboard) {
  page(2, 2, solid_rgba(2, 2, 0, 0, 0, 0));
  Pixels img(16);
  for (size_t i = 0; i < 16; ++i) img[i] = uint8_t(i * 10 + 5);
  copy_image(img, 2, 2);
  MRL_ClipboardFlip(1);
  // Flip 1 swaps the two pixels of each row: the first row becomes pixel 1 (45 to 75) then pixel 0
  // (5 to 35).
  const Pixels h = {45, 55, 65, 75, 5, 15, 25, 35, 125, 135, 145, 155, 85, 95, 105, 115};
  EXPECT_EQ(pasted(), (Image{2, 2, h}));
  MRL_ClipboardFlip(2);
  // Flip 2, applied to the mirrored clipboard, swaps the rows.
  const Pixels v = {125, 135, 145, 155, 85, 95, 105, 115, 45, 55, 65, 75, 5, 15, 25, 35};
  EXPECT_EQ(pasted(), (Image{2, 2, v}));
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
}

TEST_F(ClipboardTest, PasteToFileAndCopyFromFile) {
  test_dirs::TempDir dir("clip");
  page(2, 2, solid_rgba(2, 2, 0, 0, 0, 0));
  const Bytes pic = image_fixtures::picture(3, 2, true);
  copy_image(pic, 3, 2);
  const std::string png = dir.path("out.png");
  // The type is matched regardless of case. The last argument is 96.
  MRL_FromClipboardToFile(png.c_str(), ".PNG", 96);
  const file_decoders::Picture got = file_decoders::magick_decode(png, "png");
  ASSERT_TRUE(got.ok);
  EXPECT_EQ(got.rgba, pic);
  // No bmp file is written, so the directory still holds only out.png.
  MRL_FromClipboardToFile(dir.path("out.bmp").c_str(), ".bmp", 96);  // not an RGBA32 type
  EXPECT_EQ(dir.files(), std::set<std::string>{"out.png"});

  // A file onto the clipboard: an opaque picture goes out with alpha 0.
  const std::string src = dir.path("opaque.png");
  image_fixtures::write_file(src, image_fixtures::make_png(file_decoders::opaque(pic), 3, 2));
  MRL_ToClipboardFromFile(src.c_str());
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
  const Bytes sent = clipboard_bytes();
  ASSERT_GE(sent.size(), 40u + 24u);
  // The opaque file goes out with alpha 0 in its first pixel, just after the 40-byte header.
  EXPECT_EQ(sent[40 + 3], 0);
  EXPECT_EQ(pasted(), (Image{3, 2, file_decoders::opaque(pic)}));
  // A missing file leaves the clipboard as it was.
  MRL_ToClipboardFromFile(dir.path("missing.png").c_str());
  EXPECT_EQ(pasted(), (Image{3, 2, file_decoders::opaque(pic)}));
}

TEST_F(ClipboardTest, FittingIntoASquare) {
  test_dirs::TempDir dir("square");
  page(4, 4, solid_rgba(4, 4, 0, 0, 0, 0), 128);
  // 400 x 200 fitted into a 100 square: 100 x 50 at (0, 25).
  copy_image(solid_rgba(400, 200, 30, 60, 90, 255), 400, 200);
  // A 400 x 200 image fitted into 100 becomes 100 x 50 in a 100 x 100 square, at rows 25 to 74,
  // with transparent rows above and below.
  MRL_FromClipboardToImageBrush(100);
  const mrl::ImageBrush& b = mrl::g_image_brush;
  ASSERT_NE(b.picture, nullptr);
  ASSERT_EQ(b.width, 100);
  ASSERT_EQ(b.height, 100);
  for (int32_t y : {0, 24, 25, 74, 75, 99}) {
    const uint16_t* p = b.picture + size_t(y) * 100 * 4 + 50 * 4;
    const bool inside = y >= 25 && y < 75;
    EXPECT_EQ(p[3], inside ? 0xFF00 : 0) << y;
    if (inside) {
      // The 8-bit colour 30 is stored as 30 << 8 in the brush's 16-bit channels.
      EXPECT_EQ(p[0], 30 << 8) << y;
    }
  }
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);

  const std::string file = dir.path("brush.png");
  MRL_FromClipboardToImageBrushFile(file.c_str(), 100);
  const file_decoders::Picture got = file_decoders::magick_decode(file, "png");
  ASSERT_TRUE(got.ok);
  ASSERT_EQ(got.w, 100u);
  // Row 10 lies in the transparent band and row 50 in the picture, at column 50.
  EXPECT_EQ(got.rgba[(10 * 100 + 50) * 4 + 3], 0);
  EXPECT_EQ(got.rgba[(50 * 100 + 50) * 4 + 3], 255);
  EXPECT_EQ(MRL_GetDPIFromFile(file.c_str()), 300);
  // No square of size 0 or less.
  MRL_FromClipboardToImageBrush(0);
  EXPECT_EQ(b.width, 100);
}

TEST_F(ClipboardTest, ShapeFilesAreGreyPicturesOfTheShape) {
  test_dirs::TempDir dir("shape");
  page(2, 2, solid_rgba(2, 2, 0, 0, 0, 0));
  struct Case {
    const char* name;
    Pixels clip;
    uint8_t grey;
  } cases[] = {
      {"opaque white: no shape", solid_rgba(4, 4, 255, 255, 255, 255), 0},
      {"opaque black: full shape", solid_rgba(4, 4, 0, 0, 0, 255), 255},
      {"opaque mid-grey", solid_rgba(4, 4, 128, 128, 128, 255), 127},
      {"opaque colour: the mean", solid_rgba(4, 4, 255, 0, 1, 255), 170},
      {"a picture with alpha: its alpha", solid_rgba(4, 4, 255, 255, 255, 90), 90},
  };
  const std::string file = dir.path("shape.png");
  for (const Case& c : cases) {
    copy_image(c.clip, 4, 4);
    MRL_FromClipboardToShapeFile(file.c_str(), 4, 0);
    const file_decoders::Picture got = file_decoders::magick_decode(file, "png");
    ASSERT_TRUE(got.ok) << c.name;
    EXPECT_EQ(got.rgba, solid_rgba(4, 4, c.grey, c.grey, c.grey, 255)) << c.name;
  }
  // Turned a quarter: a 4 x 2 black bar becomes 2 x 4, centred in the square.
  copy_image(solid_rgba(4, 2, 0, 0, 0, 255), 4, 2);
  // A 4 x 2 bar turned by 9000 becomes 2 x 4, centred in the 4-pixel square at columns 1 and 2.
  // Row 2 is checked across.
  MRL_FromClipboardToShapeFile(file.c_str(), 4, 9000);
  const file_decoders::Picture got = file_decoders::magick_decode(file, "png");
  ASSERT_TRUE(got.ok);
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(got.rgba[(2 * 4 + x) * 4], (x == 1 || x == 2) ? 255 : 0) << x;
}

}  // namespace
