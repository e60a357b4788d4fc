// The import buffer and the image file readers: each reader's pixels from
// files the tests write, the import buffer's life, truncated, corrupted and
// missing files (nothing partial or stale reaches the buffer or the caller),
// the MagickWand reader on a type the imaging layer does not read, and the
// resolution and PNG size probes.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "libraries/isl/camera_raw.h"
#include "libraries/isl/isl.h"
#include "support/image_fixtures.h"
#include "support/raw_fixture.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/exchange/file_probe.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/outside/magick.h"
#include "morlith/outside/wand.h"
#include "support/hostile_files.h"

namespace import_test {

namespace {

using namespace image_fixtures;

// A file that removes itself at the end of the test.
struct TempFile {
  std::string path;
  TempFile(const std::string& name, const Bytes& b) : path(temp_path(name)) {
    write_file(path, b);
  }
  ~TempFile() { std::remove(path.c_str()); }
  const char* c_str() const { return path.c_str(); }
};

Bytes rgb_of(const Bytes& rgba) {
  Bytes out;
  for (size_t i = 0; i < rgba.size() / 4; ++i) out.insert(out.end(), &rgba[i * 4], &rgba[i * 4] + 3);
  return out;
}

// The reference decode of a JPEG: libjpeg's defaults, R, G, B rows.
Bytes decode_jpeg(const Bytes& file) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  Bytes out(size_t(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rp = &out[size_t(d.output_scanline) * d.output_width * 3];
    jpeg_read_scanlines(&d, &rp, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return out;
}

// Binary PPM (P6): a type the imaging layer does not read.
Bytes make_ppm(const Bytes& rgba, uint32_t w, uint32_t h) {
  const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  Bytes b(head.begin(), head.end());
  const Bytes rgb = rgb_of(rgba);
  b.insert(b.end(), rgb.begin(), rgb.end());
  return b;
}

// XPM of two colours: also outside the imaging layer's types.
Bytes make_xpm() {
  const std::string s =
      "/* XPM */\nstatic char *img[] = {\n\"3 2 2 1\",\n\"a c #FF0000\",\n\"b c #0000FF\",\n"
      "\"aba\",\n\"bab\"\n};\n";
  return Bytes(s.begin(), s.end());
}

Bytes patched(Bytes b, size_t at, std::initializer_list<uint8_t> v) {
  for (uint8_t x : v) b.at(at++) = x;
  return b;
}

Bytes cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(std::min(n, b.size()))); }

// The import buffer's contents.
Bytes import_pixels() {
  const mrl::NewRGBA& img = mrl::g_new_rgba;
  if (!img.pixels) return {};
  return Bytes(img.pixels, img.pixels + size_t(img.width) * img.height * 4);
}

// A known import image, to see that a failed read leaves it alone.
void seed_import_buffer() {
  uint8_t* px = mrl::CreateNewRGBA(3, 2);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < 24; ++i) px[i] = uint8_t(200 + i);
}

// ---- the import buffer -------------------------------------------------

TEST(ImportBuffer, EachImageReplacesThePreviousAndFreeingKeepsTheSize) {
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 0);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
  ASSERT_NE(mrl::CreateNewRGBA(4, 3), nullptr);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 4);
  EXPECT_EQ(MRL_GetNewRGBAHeight(), 3);

  // A refused size frees the old image first and keeps the new size.
  EXPECT_EQ(mrl::CreateNewRGBA(-1, 5), nullptr);
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), -1);
  EXPECT_EQ(MRL_GetNewRGBAHeight(), 5);

  ASSERT_NE(mrl::CreateNewRGBA(2, 2), nullptr);
  std::memset(mrl::g_new_rgba.pixels, 9, 16);
  MRL_DeleteNewRGBA();
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 2);
  EXPECT_EQ(MRL_GetNewRGBAHeight(), 2);
  MRL_DeleteNewRGBA();  // twice is harmless

  // Without an image every copy leaves its destination alone.
  Bytes dst(64, 0xA5);
  MRL_GetNewRGBA32(dst.data());
  MRL_GetNewRGBA24(dst.data());
  MRL_GetNewBGR24(dst.data(), 8);
  MRL_GetResizedNewRGBA24(dst.data(), 2, 2);
  EXPECT_EQ(dst, Bytes(64, 0xA5));
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
}

TEST(ImportBuffer, AbsurdSizesAreRefusedBeforeAllocating) {
  static uint64_t asked = 0;
  mrl::set_alloc_fail_hook([](uint64_t, void*) { ++asked; return false; }, nullptr);
  struct Case { int32_t w, h; } cases[] = {
      {0, 5}, {5, 0}, {-3, -3}, {INT32_MIN, 1}, {65536, 65536}, {INT32_MAX, INT32_MAX}, {1 << 30, 1}};
  for (const Case& c : cases) {
    asked = 0;
    EXPECT_EQ(mrl::CreateNewRGBA(c.w, c.h), nullptr) << c.w << " x " << c.h;
    EXPECT_EQ(asked, 0u) << c.w << " x " << c.h;
    EXPECT_EQ(MRL_GetNewRGBAWidth(), c.w);
  }
  mrl::set_alloc_fail_hook(nullptr, nullptr);
}

TEST(ImportBuffer, CopiesOutInEveryForm) {
  const uint32_t w = 5, h = 3;
  const Bytes pic = picture(w, h, true);
  uint8_t* px = mrl::CreateNewRGBA(w, h);
  ASSERT_NE(px, nullptr);
  std::memcpy(px, pic.data(), pic.size());
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 1);

  Bytes rgba(pic.size() + 4, 0xEE);
  MRL_GetNewRGBA32(rgba.data());
  EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + long(pic.size())), pic);
  EXPECT_EQ(rgba.back(), 0xEE);

  Bytes rgb(w * h * 3 + 4, 0xEE);
  MRL_GetNewRGBA24(rgb.data());
  EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + w * h * 3), rgb_of(pic));
  EXPECT_EQ(rgb.back(), 0xEE);

  // BGR rows at the caller's pitch; the gap between rows stays as it was.
  const int32_t pitch = int32_t(w * 3 + 5);
  Bytes bgr(size_t(pitch) * h, 0xEE);
  MRL_GetNewBGR24(bgr.data(), pitch);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* s = &pic[(y * w + x) * 4];
      const uint8_t* d = &bgr[size_t(y) * pitch + x * 3];
      EXPECT_EQ(d[0], s[2]);
      EXPECT_EQ(d[1], s[1]);
      EXPECT_EQ(d[2], s[0]);
    }
    for (int32_t k = int32_t(w * 3); k < pitch; ++k) EXPECT_EQ(bgr[size_t(y) * pitch + size_t(k)], 0xEE);
  }

  // All opaque: not transparent.
  for (uint32_t i = 0; i < w * h; ++i) px[i * 4 + 3] = 255;
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
  px[(w * h - 1) * 4 + 3] = 254;  // the last pixel counts too
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 1);
}

// The resized copy is the resampler's result with the code the sizes call
// for, reduced to R, G, B.
TEST(ImportBuffer, ResizedCopyPicksBicubicForSmallSidesElseLanczos) {
  struct Case { uint32_t sw, sh; int32_t dw, dh, method; } cases[] = {
      {200, 200, 100, 100, IS_RESIZE_LANCZOS3}, {200, 200, 4, 4, IS_RESIZE_BICUBIC},
      {4, 50, 30, 30, IS_RESIZE_BICUBIC},       {40, 30, 7, 5, IS_RESIZE_LANCZOS3},
      {40, 30, 7, 4, IS_RESIZE_BICUBIC}};
  for (const Case& c : cases) {
    Bytes pic(size_t(c.sw) * c.sh * 4);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint8_t((i * 7919) >> 3);
    uint8_t* px = mrl::CreateNewRGBA(int32_t(c.sw), int32_t(c.sh));
    ASSERT_NE(px, nullptr);
    std::memcpy(px, pic.data(), pic.size());
    Bytes want32(size_t(c.dw) * c.dh * 4), other32(want32.size());
    ASSERT_EQ(is5_ResizeImage(pic.data(), int32_t(c.sw), int32_t(c.sh), int32_t(c.sw * 4), want32.data(),
                              c.dw, c.dh, c.dw * 4, 4, c.method, 0),
              1);
    const int32_t other = c.method == IS_RESIZE_BICUBIC ? IS_RESIZE_LANCZOS3 : IS_RESIZE_BICUBIC;
    is5_ResizeImage(pic.data(), int32_t(c.sw), int32_t(c.sh), int32_t(c.sw * 4), other32.data(), c.dw,
                    c.dh, c.dw * 4, 4, other, 0);
    ASSERT_NE(want32, other32) << "the case does not tell the two codes apart";
    Bytes got(size_t(c.dw) * c.dh * 3 + 3, 0xEE);
    MRL_GetResizedNewRGBA24(got.data(), c.dw, c.dh);
    EXPECT_EQ(Bytes(got.begin(), got.end() - 3), rgb_of(want32)) << c.sw << " x " << c.sh << " to " << c.dw;
    EXPECT_EQ(got.back(), 0xEE);
  }
  // Refused targets write nothing.
  Bytes dst(16, 0xA5);
  for (int32_t bad : {0, -4, INT32_MIN}) MRL_GetResizedNewRGBA24(dst.data(), bad, 2);
  EXPECT_EQ(dst, Bytes(16, 0xA5));
}

TEST(ImportBuffer, ResizedCopyWritesNothingWhenItsBufferCannotBeHad) {
  ASSERT_NE(mrl::CreateNewRGBA(8, 8), nullptr);
  std::memset(mrl::g_new_rgba.pixels, 7, 8 * 8 * 4);
  mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  Bytes dst(4 * 4 * 3, 0xA5);
  MRL_GetResizedNewRGBA24(dst.data(), 4, 4);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(dst, Bytes(4 * 4 * 3, 0xA5));
  MRL_GetResizedNewRGBA24(dst.data(), 4, 4);
  EXPECT_EQ(dst, Bytes(4 * 4 * 3, 7));  // a uniform image stays uniform
}

// Loading into the current layer is the coverage load of the whole image at
// (0, 0): the same as loading the image into another slot by hand.
TEST(ImportBuffer, SetInLoadsTheImageIntoTheCurrentLayer) {
  MRL_CreateImage(nullptr, 8, 6, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(2, 8, 6), 1);
  ASSERT_EQ(MRL_CreateLayer(3, 8, 6), 1);
  const uint32_t w = 5, h = 4;  // smaller than the page: the rest stays
  const Bytes pic = picture(w, h, true);
  ASSERT_NE(mrl::CreateNewRGBA(w, h), nullptr);
  std::memcpy(mrl::g_new_rgba.pixels, pic.data(), pic.size());

  MRL_SetInNewRGBA();  // no current layer yet: nothing happens
  Bytes before(8 * 6 * 4);
  MRL_GetRGBA32Layer(before.data(), 8 * 4, 2);

  MRL_SetLayer(2);
  MRL_SetInNewRGBA();
  MRL_LoadRGBA32Into(pic.data(), int32_t(w * 4), 3, 0, 0, int32_t(w), int32_t(h));
  Bytes got(8 * 6 * 4), want(8 * 6 * 4);
  MRL_GetRGBA32Layer(got.data(), 8 * 4, 2);
  MRL_GetRGBA32Layer(want.data(), 8 * 4, 3);
  EXPECT_EQ(got, want);
  EXPECT_NE(got, before);
  // Opaque pixels of the image arrive exactly.
  EXPECT_EQ(got[0], pic[0]);
  EXPECT_EQ(got[3], pic[3]);
  MRL_DeleteImage();
}

// ---- the general reader and the readers into caller buffers ------------

TEST(ImportRead, PngBmpAndJpegArriveWithTheirPixels) {
  const uint32_t w = 6, h = 4;
  const Bytes alpha = picture(w, h, true), opaque = picture(w, h, false);
  struct Case { const char* name; Bytes file; Bytes want; bool transparent; } cases[] = {
      {"a.png", make_png(alpha, w, h), alpha, true},
      {"b.bmp", make_bmp(opaque, w, h, 24), opaque, false},
      {"c.bmp", make_bmp(alpha, w, h, 32), alpha, true},
  };
  for (const Case& c : cases) {
    const TempFile f(c.name, c.file);
    ASSERT_EQ(MRL_ReadFromFile(f.c_str()), 1) << c.name;
    EXPECT_EQ(MRL_GetNewRGBAWidth(), int32_t(w));
    EXPECT_EQ(MRL_GetNewRGBAHeight(), int32_t(h));
    EXPECT_EQ(import_pixels(), c.want) << c.name;
    EXPECT_EQ(MRL_IsNewRGBA32Transparent(), c.transparent ? 1 : 0) << c.name;

    // The readers into caller buffers give the same pixels.
    Bytes rgba(w * h * 4, 0), rgb(w * h * 3, 0);
    EXPECT_EQ(MRL_ReadFromFileRGBA32(rgba.data(), int32_t(w), int32_t(h), f.c_str()), 1);
    EXPECT_EQ(MRL_ReadFromFileRGB24(rgb.data(), int32_t(w), int32_t(h), f.c_str()), 1);
    EXPECT_EQ(rgba, c.want);
    EXPECT_EQ(rgb, rgb_of(c.want));
  }
  // JPEG: the pixels libjpeg itself decodes, opaque.
  const Bytes jpg = make_jpeg(picture(16, 16, false), 16, 16, 1, 72, 90);
  const TempFile f("d.jpg", jpg);
  ASSERT_EQ(MRL_ReadFromFile(f.c_str()), 1);
  const Bytes ref = decode_jpeg(jpg);
  const Bytes got = import_pixels();
  ASSERT_EQ(got.size(), 16u * 16 * 4);
  EXPECT_EQ(rgb_of(got), ref);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
}

TEST(ImportRead, CallerBufferIsFilledOnlyAtItsExactSize) {
  const uint32_t w = 6, h = 4;
  const TempFile f("s.png", make_png(picture(w, h, true), w, h));
  seed_import_buffer();
  const Bytes seeded = import_pixels();
  struct Case { int32_t w, h; } wrong[] = {{7, 4}, {5, 4}, {6, 3}, {6, 5}, {4, 6}, {0, 0}, {-6, -4}};
  for (const Case& c : wrong) {
    Bytes buf(64 * 4, 0xA5);
    EXPECT_EQ(MRL_ReadFromFileRGB24(buf.data(), c.w, c.h, f.c_str()), 0) << c.w << " x " << c.h;
    EXPECT_EQ(MRL_ReadFromFileRGBA32(buf.data(), c.w, c.h, f.c_str()), 0) << c.w << " x " << c.h;
    EXPECT_EQ(buf, Bytes(64 * 4, 0xA5));
  }
  EXPECT_EQ(MRL_ReadFromFileRGB24(nullptr, 6, 4, f.c_str()), 0);
  // They never touch the import buffer.
  Bytes buf(w * h * 4);
  EXPECT_EQ(MRL_ReadFromFileRGBA32(buf.data(), 6, 4, f.c_str()), 1);
  EXPECT_EQ(import_pixels(), seeded);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
}

// A metafile is rendered at the page size over the brush colour, opaque.
TEST(ImportRead, MetafileIsRenderedAtThePageSizeOverTheBrushColour) {
  MRL_CreateImage(nullptr, 40, 30, 16, 0);
  MRL_SetColor(10, 120, 250);
  // A 2 x 2 picture drawn into the top-left 4 x 3 of an 8 x 6 frame: on the
  // 40 x 30 page it covers 20 x 15 pixels, 10 x 7.5 for each source pixel.
  const Bytes pic = picture(2, 2, false);
  const TempFile f("m.emf", make_emf(pic, 2, 2, 8, 6, 4, 3));
  ASSERT_EQ(MRL_ReadFromFile(f.c_str()), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), 40);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), 30);
  const Bytes got = import_pixels();
  auto at = [&](int x, int y) { return Bytes(&got[size_t(y * 40 + x) * 4], &got[size_t(y * 40 + x) * 4] + 4); };
  auto want = [&](int sx, int sy) { return Bytes{pic[size_t(sy * 2 + sx) * 4], pic[size_t(sy * 2 + sx) * 4 + 1], pic[size_t(sy * 2 + sx) * 4 + 2], 255}; };
  EXPECT_EQ(at(2, 2), want(0, 0));
  EXPECT_EQ(at(15, 3), want(1, 0));
  EXPECT_EQ(at(4, 12), want(0, 1));
  EXPECT_EQ(at(17, 13), want(1, 1));
  const Bytes background{10, 120, 250, 255};
  EXPECT_EQ(at(30, 5), background);
  EXPECT_EQ(at(5, 25), background);
  EXPECT_EQ(at(39, 29), background);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);

  // The readers into caller buffers render at the page size too.
  Bytes rgb(40 * 30 * 3), rgba(40 * 30 * 4);
  EXPECT_EQ(MRL_ReadFromFileRGB24(rgb.data(), 40, 30, f.c_str()), 1);
  EXPECT_EQ(MRL_ReadFromFileRGBA32(rgba.data(), 40, 30, f.c_str()), 1);
  EXPECT_EQ(rgb, rgb_of(got));
  EXPECT_EQ(rgba, got);
  Bytes own(8 * 6 * 3, 0xA5);
  EXPECT_EQ(MRL_ReadFromFileRGB24(own.data(), 8, 6, f.c_str()), 0);  // its own size is not asked for
  EXPECT_EQ(own, Bytes(8 * 6 * 3, 0xA5));
  MRL_DeleteImage();
}

TEST(ImportRead, WmfIsStretchedToThePageSize) {
  MRL_CreateImage(nullptr, 40, 30, 16, 0);
  const Bytes pic = picture(2, 2, false);
  const TempFile f("m.wmf", make_wmf(pic, 2, 2));
  ASSERT_EQ(MRL_ReadFromFile(f.c_str()), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), 40);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), 30);
  const Bytes got = import_pixels();
  struct Probe { int x, y, sx, sy; } probes[] = {{0, 0, 0, 0}, {19, 14, 0, 0}, {20, 0, 1, 0}, {0, 15, 0, 1}, {39, 29, 1, 1}};
  for (const Probe& p : probes) {
    const uint8_t* g = &got[size_t(p.y * 40 + p.x) * 4];
    const uint8_t* s = &pic[size_t(p.sy * 2 + p.sx) * 4];
    EXPECT_EQ(Bytes(g, g + 4), (Bytes{s[0], s[1], s[2], 255})) << p.x << ", " << p.y;
  }
  MRL_DeleteImage();
}

TEST(ImportRead, FailedAllocationLeavesTheBufferEmptyWithTheNewSize) {
  const TempFile f("alloc.png", make_png(picture(6, 4, true), 6, 4));
  seed_import_buffer();
  mrl::set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes == 6 * 4 * 4; }, nullptr);
  EXPECT_EQ(MRL_ReadFromFile(f.c_str()), 0);
  EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 0);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 6);
  EXPECT_EQ(MRL_GetNewRGBAHeight(), 4);
}

// Files that cannot be read leave the import buffer and the caller's buffer
// exactly as they were, through every reader.
TEST(ImportRead, BrokenFilesChangeNothing) {
  const uint32_t w = 6, h = 4;
  const Bytes pic = picture(w, h, true);
  const Bytes png = make_png(pic, w, h), bmp = make_bmp(pic, w, h, 24);
  const Bytes jpg = make_jpeg(pic, w, h, 1, 72, 90);
  Bytes png_bad_data = png;  // inside the first image-data record
  for (size_t i = 0; i + 4 < png.size(); ++i)
    if (std::memcmp(&png[i], "IDAT", 4) == 0) {
      for (size_t k = i + 6; k < i + 14; ++k) png_bad_data[k] ^= 0x5A;
      break;
    }
  struct Case { const char* name; Bytes file; } cases[] = {
      {"empty", {}},
      {"garbage", Bytes(300, 0x37)},
      {"png signature only", cut(png, 8)},
      {"png cut in its header", cut(png, 20)},
      {"png cut in its data", cut(png, png.size() - 30)},
      {"png data corrupted", png_bad_data},
      {"png 2^31 wide", patched(png, 16, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"bmp cut in its rows", cut(bmp, bmp.size() - 10)},
      {"bmp cut in its header", cut(bmp, 30)},
      {"bmp 100000 x 100000", patched(patched(bmp, 18, {0xA0, 0x86, 0x01, 0}), 22, {0xA0, 0x86, 0x01, 0})},
      {"jpeg cut in its header", cut(jpg, 100)},
      {"jpeg cut in its data", cut(jpg, jpg.size() - 40)},
      {"emf cut short", cut(make_emf(pic, w, h, w, h, w, h), 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFile f("broken", c.file);
    seed_import_buffer();
    const Bytes seeded = import_pixels();
    const uint8_t* seeded_at = mrl::g_new_rgba.pixels;
    EXPECT_EQ(MRL_ReadFromFile(f.c_str()), 0);
    EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 0);
    EXPECT_EQ(MRL_ImportFromFile(f.c_str()), 0);
    EXPECT_EQ(MRL_ReadFromFileRAW_OLD(f.c_str()), 0);
    EXPECT_EQ(mrl::g_new_rgba.pixels, seeded_at);
    EXPECT_EQ(import_pixels(), seeded);
    EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
    Bytes buf(w * h * 4, 0xA5);
    EXPECT_EQ(MRL_ReadFromFileRGB24(buf.data(), int32_t(w), int32_t(h), f.c_str()), 0);
    EXPECT_EQ(MRL_ReadFromFileRGBA32(buf.data(), int32_t(w), int32_t(h), f.c_str()), 0);
    EXPECT_EQ(buf, Bytes(w * h * 4, 0xA5));
  }
}

// Seeded random damage to valid files: every read either yields a whole
// image of a sane size or fails with the import buffer exactly as it was.
TEST(ImportRead, DamagedFilesEitherReadWholeOrChangeNothing) {
  const uint32_t w = 9, h = 7;
  const Bytes pic = picture(w, h, true);
  const Bytes files[] = {make_png(pic, w, h), make_bmp(pic, w, h, 32), make_jpeg(pic, w, h, 1, 96, 90),
                         make_emf(pic, w, h, w, h, w, h), make_ppm(pic, w, h)};
  std::mt19937 gen(20261215);
  for (const Bytes& good : files) {
    for (int round = 0; round < 400; ++round) {
      Bytes b = good;
      if (round % 3 == 0) {
        b.resize(std::uniform_int_distribution<size_t>(0, b.size() - 1)(gen));
      } else {
        const int hits = 1 + round % 4;
        for (int k = 0; k < hits; ++k)
          b[std::uniform_int_distribution<size_t>(0, b.size() - 1)(gen)] = uint8_t(gen());
      }
      const TempFile f("fuzz", b);
      for (int reader = 0; reader < 2; ++reader) {
        seed_import_buffer();
        const Bytes seeded = import_pixels();
        const uint8_t* seeded_at = mrl::g_new_rgba.pixels;
        const int32_t ok = reader == 0 ? MRL_ReadFromFile(f.c_str()) : MRL_ReadFromFileRAW(f.c_str());
        if (ok) {
          ASSERT_NE(mrl::g_new_rgba.pixels, nullptr);
          ASSERT_TRUE(mrl::import_size_ok(MRL_GetNewRGBAWidth(), MRL_GetNewRGBAHeight()));
          ASSERT_EQ(import_pixels().size(), size_t(MRL_GetNewRGBAWidth()) * MRL_GetNewRGBAHeight() * 4);
        } else {
          ASSERT_EQ(mrl::g_new_rgba.pixels, seeded_at) << "round " << round << " reader " << reader;
          ASSERT_EQ(import_pixels(), seeded);
          ASSERT_EQ(MRL_GetNewRGBAWidth(), 3);
        }
      }
    }
  }
}

TEST(ImportRead, MissingFilesAndOtherPathsGiveZero) {
  const std::string missing = temp_path("does_not_exist.png");
  const std::string dir = ::testing::TempDir();
  seed_import_buffer();
  const Bytes seeded = import_pixels();
  for (const char* p : {missing.c_str(), dir.c_str(), "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(MRL_ReadFromFile(p), 0);
    EXPECT_EQ(MRL_ReadFromFileRAW(p), 0);
    EXPECT_EQ(MRL_ReadFromFileRAW_OLD(p), 0);
    Bytes buf(16, 0xA5);
    EXPECT_EQ(MRL_ReadFromFileRGB24(buf.data(), 1, 1, p), 0);
    EXPECT_EQ(buf, Bytes(16, 0xA5));
    EXPECT_EQ(MRL_GetDPIFromFile(p), 72);
    EXPECT_EQ(MRL_GetWidthFromPNG(p), 0);
  }
  EXPECT_EQ(import_pixels(), seeded);
  EXPECT_STREQ(MRL_GetLastError(), "");
}

// ---- the reader through ImageMagick -------------------------------------

TEST(ImportMagick, ReadsTypesTheImagingLayerDoesNot) {
  const uint32_t w = 5, h = 3;
  const Bytes pic = picture(w, h, false);
  const TempFile ppm("p.ppm", make_ppm(pic, w, h));
  EXPECT_EQ(MRL_ReadFromFile(ppm.c_str()), 0);  // not a type of the imaging layer
  ASSERT_EQ(MRL_ReadFromFileRAW(ppm.c_str()), 1);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), int32_t(w));
  EXPECT_EQ(MRL_GetNewRGBAHeight(), int32_t(h));
  EXPECT_EQ(import_pixels(), pic);

  const TempFile xpm("x.xpm", make_xpm());
  ASSERT_EQ(MRL_ImportFromFile(xpm.c_str()), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), 3);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), 2);
  const Bytes red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  Bytes want;
  for (const Bytes* p : {&red, &blue, &red, &blue, &red, &blue}) want.insert(want.end(), p->begin(), p->end());
  EXPECT_EQ(import_pixels(), want);
}

TEST(ImportMagick, KeepsAlphaAndReadsRelativePaths) {
  const uint32_t w = 4, h = 4;
  const Bytes pic = picture(w, h, true);
  const TempFile f("alpha.png", make_png(pic, w, h));
  ASSERT_EQ(MRL_ReadFromFileRAW(f.c_str()), 1);
  EXPECT_EQ(import_pixels(), pic);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 1);

  // A relative path names the file below the working folder.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  const std::string rel = "mrl_import_rel_" + std::to_string(getpid()) + ".ppm";
  {
    std::ofstream out(rel, std::ios::binary);
    const Bytes b = make_ppm(picture(2, 2, false), 2, 2);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  EXPECT_EQ(MRL_ReadFromFileRAW(rel.c_str()), 1);
  EXPECT_EQ(import_pixels(), picture(2, 2, false));
  std::remove(rel.c_str());
}

// ImageMagick runs "|command" names and takes "coder:" prefixes; only a
// regular file of that name is read.
TEST(ImportMagick, NamesThatAreNotFilesAreNotRun) {
  const std::string marker = temp_path("ran");
  std::remove(marker.c_str());
  const std::string pipe = "|touch " + marker;
  seed_import_buffer();
  EXPECT_EQ(MRL_ReadFromFileRAW(pipe.c_str()), 0);
  EXPECT_EQ(MRL_ReadFromFileRAW("xc:red"), 0);
  EXPECT_EQ(MRL_ReadFromFileRAW("rose:"), 0);
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
}

// ImageMagick gets the bytes with a raster coder chosen from their signature:
// content that would draw another file, run a delegate or a script is not read.
TEST(ImportMagick, OnlyRasterContentIsRead) {
  const TempFile other("other.png", make_png(picture(2, 2, false), 2, 2));
  const std::string o = other.path;
  const std::string texts[] = {
      "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"2\" height=\"2\">"
      "<image xlink:href=\"" + o + "\" width=\"2\" height=\"2\"/></svg>\n",
      "push graphic-context\nviewbox 0 0 2 2\nimage over 0,0 2,2 '" + o + "'\npop graphic-context\n",
      "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 2 2\nnewpath 0 0 moveto 2 2 lineto stroke showpage\n",
      "<?xml version=\"1.0\"?><image><read filename=\"" + o + "\"/></image>\n",
      "@" + o + "\n",
  };
  seed_import_buffer();
  const Bytes seeded = import_pixels();
  for (const std::string& t : texts) {
    const TempFile f("content.dat", Bytes(t.begin(), t.end()));
    EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 0) << t;
  }
  // Raster files whose headers claim far more than their bytes can hold, or
  // than the limits allow, or too many images (ImageMagick's own reader of
  // these loses memory on each such header: the sanitizer run sees it).
  std::string many;
  for (int i = 0; i < 20; ++i) many += "P1\n2 1\n0 1\n";
  for (const std::string& huge :
       {"P6\n30000 30000\n255\n" + std::string(64, 'x'),
        std::string("P4\n2000000 1\n") + std::string(64, 'x'),
        std::string("P7\nWIDTH 3000000\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n"), many}) {
    const TempFile h("huge.ppm", Bytes(huge.begin(), huge.end()));
    EXPECT_EQ(MRL_ReadFromFileRAW(h.c_str()) == 1, huge == many) << huge.substr(0, 12);
    if (huge == many) seed_import_buffer();
  }
  EXPECT_EQ(import_pixels(), seeded);
}

// LZW codes of 3 bits (minimum code size 2), low bits first, a clear code
// before each index so that the code width never grows.
Bytes gif_indices(uint8_t index, size_t n) {
  std::vector<int> codes;
  for (size_t i = 0; i < n; ++i) codes.insert(codes.end(), {4, index});
  codes.push_back(5);
  Bytes data;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= uint32_t(c) << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) data.push_back(uint8_t(acc));
  Bytes b = {2, uint8_t(data.size())};
  b.insert(b.end(), data.begin(), data.end());
  b.push_back(0);
  return b;
}

// A 5 x 4 GIF of two frames: red 3 x 2 at the origin, then blue 5 x 4.
Bytes gif_two_frames() {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, 5);
  put16(b, 4);
  b.insert(b.end(), {0x80, 0, 0, 255, 0, 0, 0, 0, 255});
  for (const auto& [w, h, index] : {std::tuple{3, 2, 0}, std::tuple{5, 4, 1}}) {
    b.push_back(0x2C);
    put16(b, 0);
    put16(b, 0);
    put16(b, uint32_t(w));
    put16(b, uint32_t(h));
    b.push_back(0);
    const Bytes lzw = gif_indices(uint8_t(index), size_t(w * h));
    b.insert(b.end(), lzw.begin(), lzw.end());
  }
  b.push_back(0x3B);
  return b;
}

// A TIFF of two pages, red 3 x 2 then blue 5 x 4, written by MagickWand.
Bytes tiff_two_pages() {
  mrl::WandHolder m;
  PixelWand* colour = NewPixelWand();
  PixelSetColor(colour, "red");
  MagickNewImage(m.wand, 3, 2, colour);
  PixelSetColor(colour, "blue");
  MagickNewImage(m.wand, 5, 4, colour);
  DestroyPixelWand(colour);
  MagickResetIterator(m.wand);
  MagickSetFormat(m.wand, "TIFF");
  size_t n = 0;
  unsigned char* blob = MagickGetImagesBlob(m.wand, &n);
  Bytes b = blob ? Bytes(blob, blob + n) : Bytes{};
  if (blob) MagickRelinquishMemory(blob);
  return b;
}

// Files of several frames import their first, as a painting program opens an
// animated GIF or a multi-page TIFF; the later frames are never decoded.
TEST(ImportMagick, AFileOfSeveralFramesGivesItsFirst) {
  for (const Bytes& file : {gif_two_frames(), tiff_two_pages()}) {
    const TempFile f("frames", file);
    ASSERT_EQ(MRL_ReadFromFileRAW(f.c_str()), 1);
    EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
    EXPECT_EQ(MRL_GetNewRGBAHeight(), 2);
    EXPECT_EQ(Bytes(mrl::g_new_rgba.pixels, mrl::g_new_rgba.pixels + 4), (Bytes{255, 0, 0, 255}));
  }
}

// A read is given up when the coder reports progress past its deadline; the
// import buffer stays as it was. The limits of the size rule are in force,
// and the time limit (which would end the process) is not set.
TEST(ImportMagick, AReadPastItsDeadlineFailsAndTheLimitsHold) {
  const uint32_t w = 64, h = 48;
  const TempFile f("deadline.png", make_png(picture(w, h, true), w, h));
  seed_import_buffer();
  mrl::magick_set_deadline_scale(1e-12);
  EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 0);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
  mrl::magick_set_deadline_scale(1);
  EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 1);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), int32_t(w));
  EXPECT_LE(GetMagickResourceLimit(WidthResource), MagickSizeType(1) << 20);
  EXPECT_LE(GetMagickResourceLimit(HeightResource), MagickSizeType(1) << 20);
  EXPECT_LE(GetMagickResourceLimit(AreaResource), MagickSizeType(1) << 30);
  EXPECT_LE(GetMagickResourceLimit(ListLengthResource), MagickSizeType(16));
  EXPECT_EQ(GetMagickResourceLimit(TimeResource), MagickResourceInfinity);
}

// Formats of other trades are not imported, whatever they hold: FITS and
// MIFF pictures, even small and honest ones.
TEST(ImportMagick, ScientificAndImageMagicksOwnFormatsAreNotRead) {
  seed_import_buffer();
  for (const Bytes& b : {hostile_files::fits_claim(4, 4), hostile_files::miff_claim(2, 1),
                         hostile_files::fits_claim(65535, 65535)}) {
    const TempFile f("other_trade", b);
    EXPECT_EQ(MRL_ReadFromFileRAW(f.c_str()), 0);
  }
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
}

// ---- camera raw ---------------------------------------------------------

TEST(ImportRaw, HooksReachTheRawReaderWhichTakesOnlyRawFiles) {
  void* hooks = is5_GetExtensionHooks(0);
  ASSERT_NE(hooks, nullptr);
  EXPECT_EQ(SARAW_SetImgSourceHooks(hooks), 1);
  GlobalFree(hooks);
  EXPECT_EQ(is5_GetExtensionHooks(1), nullptr);
  EXPECT_EQ(SARAW_SetImgSourceHooks(nullptr), 0);

  const TempFile f("r.png", make_png(picture(2, 2, false), 2, 2));
  seed_import_buffer();
  EXPECT_EQ(MRL_ReadFromFileRAW_OLD(f.c_str()), 0);
  EXPECT_EQ(MRL_GetNewRGBAWidth(), 3);
}

TEST(ImportRaw, SmallSensorFileArrivesDemosaicedAndOpaque) {
  const std::string path = temp_path("sensor.dng");
  ASSERT_TRUE(raw_fixture::write_flat_dng(path, 32, 24));
  ASSERT_EQ(MRL_ReadFromFileRAW_OLD(path.c_str()), 1);
  ASSERT_EQ(MRL_GetNewRGBAWidth(), 32);
  ASSERT_EQ(MRL_GetNewRGBAHeight(), 24);
  const Bytes px = import_pixels();
  // A flat sensor gives a flat picture (its border too), red above green and
  // blue, every alpha 255.
  int worst = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(px[i + c]) - int(px[c])));
    EXPECT_EQ(px[i + 3], 255);
  }
  EXPECT_LE(worst, 2);
  EXPECT_GT(px[0], px[1]);
  EXPECT_GT(px[0], px[2]);
  EXPECT_EQ(MRL_IsNewRGBA32Transparent(), 0);
  std::remove(path.c_str());
}

TEST(ImportRaw, DamagedAndHugeRawFilesChangeNothing) {
  const std::string path = temp_path("sensor.dng");
  ASSERT_TRUE(raw_fixture::write_flat_dng(path, 32, 24));
  const Bytes good = read_file(path);
  seed_import_buffer();
  const Bytes seeded = import_pixels();
  // A sensor of 30000 x 30000 claimed by a 2 KB file, and files cut short.
  Bytes huge = good;
  for (size_t i = 8; i + 12 <= huge.size(); i += 2) {
    const uint16_t tag = uint16_t(huge[i] | huge[i + 1] << 8);
    if ((tag == 256 || tag == 257) && huge[i + 2] == 3) { huge[i + 8] = 0x30; huge[i + 9] = 0x75; }
    if ((tag == 256 || tag == 257) && huge[i + 2] == 4) { huge[i + 8] = 0x30; huge[i + 9] = 0x75; huge[i + 10] = 0; huge[i + 11] = 0; }
  }
  const TempFile big("huge.dng", huge);
  EXPECT_EQ(MRL_ReadFromFileRAW_OLD(big.c_str()), 0);
  // The sensor data placed so that they run past the end of the file.
  Bytes late = good;
  for (size_t i = 8; i + 12 <= late.size(); i += 2)
    if (uint16_t(late[i] | late[i + 1] << 8) == 273 && late[i + 2] == 4) {
      const uint32_t at = uint32_t(late.size() - 100);
      for (int k = 0; k < 4; ++k) late[i + 8 + size_t(k)] = uint8_t(at >> (8 * k));
    }
  ASSERT_NE(late, good);
  const TempFile past("past.dng", late);
  EXPECT_EQ(MRL_ReadFromFileRAW_OLD(past.c_str()), 0);
  for (size_t n : {size_t(0), size_t(8), size_t(300), good.size() / 2}) {
    const TempFile cut_file("cut.dng", cut(good, n));
    EXPECT_EQ(MRL_ReadFromFileRAW_OLD(cut_file.c_str()), 0) << n;
  }
  EXPECT_EQ(import_pixels(), seeded);
  std::remove(path.c_str());
}

// ---- probes -------------------------------------------------------------

TEST(ImportProbe, ResolutionOfFiles) {
  const Bytes pic = picture(4, 4, false);
  const IS3Resolution png300{11811, 11811, 1}, png96{3780, 3780, 1}, aspect{1, 1, 0};
  struct Case { const char* name; Bytes file; int32_t dpi; } cases[] = {
      {"png 11811 per metre", make_png(pic, 4, 4, &png300), 300},
      {"png 3780 per metre", make_png(pic, 4, 4, &png96), 96},
      {"png aspect only", make_png(pic, 4, 4, &aspect), 72},
      {"png without resolution", make_png(pic, 4, 4), 72},
      {"bmp 3780 per metre", make_bmp(pic, 4, 4, 24, 3780), 96},
      {"bmp 5906 per metre", make_bmp(pic, 4, 4, 24, 5906), 150},
      {"bmp 0 per metre", make_bmp(pic, 4, 4, 24, 0), 72},
      {"jpeg 72 per inch", make_jpeg(pic, 4, 4, 1, 72, 90), 72},
      {"jpeg 300 per inch", make_jpeg(pic, 4, 4, 1, 300, 90), 300},
      {"jpeg 118 per cm", make_jpeg(pic, 4, 4, 2, 118, 90), 300},
      {"jpeg 236 per cm", make_jpeg(pic, 4, 4, 2, 236, 90), 600},
      {"jpeg aspect only", make_jpeg(pic, 4, 4, 0, 1, 90), 72},
      {"jpeg 250 per inch", make_jpeg(pic, 4, 4, 1, 250, 90), 72},
      {"ppm", make_ppm(pic, 4, 4), 72},
      {"png cut in its header", cut(make_png(pic, 4, 4, &png300), 20), 72},
  };
  for (const Case& c : cases) {
    const TempFile f("dpi", c.file);
    EXPECT_EQ(MRL_GetDPIFromFile(f.c_str()), c.dpi) << c.name;
  }
}

// The conversion and snap table, including the units no test file gives.
TEST(ImportProbe, ResolutionRulesAndSnapping) {
  struct Case { int32_t type; uint32_t unit, value; int32_t dpi; } cases[] = {
      {IS_TYPE_BMP, 1, 118, 300}, {IS_TYPE_BMP, 2, 3780, 96},
      {IS_TYPE_JPEG, 1, 95, 96},  {IS_TYPE_JPEG, 1, 97, 96},  {IS_TYPE_JPEG, 1, 94, 72},
      {IS_TYPE_JPEG, 1, 98, 72},  {IS_TYPE_JPEG, 1, 149, 150}, {IS_TYPE_JPEG, 1, 201, 200},
      {IS_TYPE_JPEG, 1, 449, 450}, {IS_TYPE_JPEG, 1, 601, 600}, {IS_TYPE_JPEG, 1, 602, 72},
      {IS_TYPE_JPEG, 1, 0xFFFFFFFFu, 72}, {IS_TYPE_JPEG, 3, 300, 72},
      {IS_TYPE_PNG, 1, 11811, 300}, {IS_TYPE_PNG, 2, 300, 72},
      {IS_TYPE_TIFF, 2, 300, 300}, {IS_TYPE_TIFF, 3, 118, 300}, {IS_TYPE_TIFF, 1, 300, 72},
      {IS_TYPE_PSD, 2, 150, 150}, {IS_TYPE_PSD, 3, 59, 150},
      {IS_TYPE_GIF, 1, 300, 72},  {IS_TYPE_TGA, 2, 300, 72},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mrl::dpi_from_resolution(c.type, c.unit, c.value), c.dpi)
        << c.type << " " << c.unit << " " << c.value;
}

TEST(ImportProbe, PngSize) {
  const Bytes pic = picture(7, 5, true);
  const Bytes png = make_png(pic, 7, 5);
  const TempFile good("size.png", png);
  EXPECT_EQ(MRL_GetWidthFromPNG(good.c_str()), 7);
  EXPECT_EQ(MRL_GetHeightFromPNG(good.c_str()), 5);
  struct Case { const char* name; Bytes file; } others[] = {
      {"bmp", make_bmp(pic, 7, 5, 24)}, {"jpeg", make_jpeg(pic, 7, 5, 1, 72, 90)},
      {"png signature only", cut(png, 8)}, {"png cut in its header", cut(png, 20)},
      {"png 2^31 wide", patched(png, 16, {0x80, 0, 0, 0})},
  };
  for (const Case& c : others) {
    const TempFile f("size", c.file);
    EXPECT_EQ(MRL_GetWidthFromPNG(f.c_str()), 0) << c.name;
    EXPECT_EQ(MRL_GetHeightFromPNG(f.c_str()), 0) << c.name;
  }
}

}  // namespace

}  // namespace import_test
