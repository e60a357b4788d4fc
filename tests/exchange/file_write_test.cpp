// Image files written by the engine: the buffer writers by extension, the page
// savers that stream the flattened page, thumbnails and web pictures. Files
// are read back by decoders of their own; an existing file survives every
// failed write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "libraries/isl/codecs/encoder.h"
#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "platform/threads/parallel.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace file_write_test {

namespace {

using namespace image_fixtures;
using namespace file_decoders;

// Each test starts with the last-error text cleared and ends with the allocation hook removed, the
// page deleted and the text cleared again. A test that stops midway therefore cannot leave a
// failing hook or a page behind for the next test.
class FileWrite : public ::testing::Test {
 protected:
  void SetUp() override { MRL_SetLastError(""); }
  // The hook goes first, so no later allocation in this or the next test meets a hook left set by
  // a test that stopped early.
  void TearDown() override {
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
    MRL_SetLastError("");
  }
  std::string path(const std::string& name) const { return tmp_.path(name); }
  // The names now in the test folder. Tests compare this set to show that no temporary or partial
  // file is left beside the one written.
  std::set<std::string> files() const { return tmp_.files(); }
  // A source file of the picture for the thumbnail makers.
  std::string source(const std::string& name, const Bytes& rgba, uint32_t w, uint32_t h) {
    // The picture is written as a PNG, so the thumbnail and web-picture makers decode it from disk
    // as they would any file.
    const std::string p = path(name);
    write_file(p, make_png(rgba, w, h));
    return p;
  }

  test_dirs::TempDir tmp_{"filewrite"};
};

constexpr int32_t kW = 7, kH = 5;
// Three bytes written over the target before each refused write; reading them back unchanged shows
// the write left the file alone.
const Bytes kOld{'o', 'l', 'd'};

// The page decoded as a format stores it: pixels of the given coder, or the
// enhanced metafile through its parser.
Picture decode(const std::string& p, const std::string& coder) {
  // The metafile is parsed from its bytes rather than decoded as pixels by a general decoder.
  if (coder == "emf") {
    const Emf e = emf_decode(read_file(p));
    return {e.ok, e.w, e.h, e.rgba};
  }
  if (coder == "gif") {
    const Gif g = gif_decode(p);
    // The GIF decoder's signed sizes are cast to match the other decoders' unsigned ones.
    return {g.ok, uint32_t(g.w), uint32_t(g.h), g.rgba};
  }
  return magick_decode(p, coder);
}

TEST_F(FileWrite, Rgb24WriterWritesEveryListedExtension) {
  const Bytes o = picture(kW, kH, false);  // 35 colours: the GIF keeps them
  const Bytes rgb = rgb_of(o);
  // `tolerance` is the largest channel difference allowed against the source; only the lossy JPEG
  // cases allow one.
  struct Case { const char* ext; const char* coder; int tolerance; };
  const Case cases[] = {
      {".bmp", "bmp", 0}, {".png", "png", 0}, {".emf", "emf", 0}, {".gif", "gif", 0},
      {".jpg", "jpeg", 40}, {".pcx", "pcx", 0}, {".psd", "psd", 0},
      {".wmf", "emf", 0},  // an enhanced metafile under the other name
      {".PNG", "png", 0},  {".Jpg", "jpeg", 40},
  };
  // Every case writes the same name, so each write replaces the last, and the check after the loop
  // expects that single file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const std::string p = path("out");
    // These writers report success with a positive count; the page savers below report it with 0.
    EXPECT_GT(MRL_WriteToFileRGB24(rgb.data(), kW, kH, p.c_str(), c.ext, 300), 0);
    const Picture img = decode(p, c.coder);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.w, uint32_t(kW));
    EXPECT_EQ(img.h, uint32_t(kH));
    EXPECT_LE(worst_difference(img.rgba, o), c.tolerance);
    EXPECT_GE(worst_difference(img.rgba, o), 0);
  }
  // One file and nothing else: no temporary file survives any of the ten writes.
  EXPECT_EQ(files(), std::set<std::string>{"out"});
  EXPECT_STREQ(MRL_GetLastError(), "");
}

TEST_F(FileWrite, Rgba32WriterKeepsTheAlpha) {
  const Bytes a = picture(kW, kH, true);
  // `.TGA` is the same format as `.tga`; only the spelling of the extension differs.
  for (const char* ext : {".png", ".tga", ".tif", ".TGA"}) {
    SCOPED_TRACE(ext);
    const std::string p = path("out");
    EXPECT_GT(MRL_WriteToFileRGBA32(a.data(), kW, kH, p.c_str(), ext, 96), 0);
    const std::string e = ext;
    const Picture img = magick_decode(p, e == ".png" ? "png" : e == ".tif" ? "tiff" : "tga");
    ASSERT_TRUE(img.ok);
    // Exact equality: the alpha channel and the colours come back byte for byte.
    EXPECT_EQ(img.rgba, a);
  }
}

TEST_F(FileWrite, ResolutionRecordsReadBackAsTheDpiWritten) {
  const Bytes a = picture(kW, kH, true), rgb = rgb_of(a);
  // Each resolution goes through every format that records one, and must read back as the same
  // whole number.
  for (int32_t dpi : {96, 300, 600}) {
    SCOPED_TRACE(dpi);
    for (const char* ext : {".bmp", ".png", ".jpg"}) {
      const std::string p = path(std::string("rgb") + ext);
      ASSERT_GT(MRL_WriteToFileRGB24(rgb.data(), kW, kH, p.c_str(), ext, dpi), 0);
      EXPECT_EQ(MRL_GetDPIFromFile(p.c_str()), dpi) << ext;
    }
    for (const char* ext : {".png", ".tif"}) {
      const std::string p = path(std::string("rgba") + ext);
      ASSERT_GT(MRL_WriteToFileRGBA32(a.data(), kW, kH, p.c_str(), ext, dpi), 0);
      EXPECT_EQ(MRL_GetDPIFromFile(p.c_str()), dpi) << ext;
    }
  }
  // The records themselves: pixels per metre, truncated, for BMP and PNG; dots
  // per inch for JPEG and TIFF.
  ASSERT_GT(MRL_WriteToFileRGB24(rgb.data(), kW, kH, path("r.bmp").c_str(), ".bmp", 300), 0);
  // 300 dots per inch is 300 / 0.0254 = 11811.02 pixels per metre, stored as 11811.
  EXPECT_EQ(bmp_header(read_file(path("r.bmp"))).x_ppm, 11811);
  ASSERT_GT(MRL_WriteToFileRGB24(rgb.data(), kW, kH, path("r.png").c_str(), ".png", 96), 0);
  // 96 / 0.0254 = 3779.53 pixels per metre. Truncation gives 3779, where rounding would have given
  // 3780.
  EXPECT_EQ(png_resolution(path("r.png")).x, 3779);
  ASSERT_GT(MRL_WriteToFileRGB24(rgb.data(), kW, kH, path("r.jpg").c_str(), ".jpg", 300), 0);
  const JpegHeader j = jpeg_header(read_file(path("r.jpg")));
  // In the JFIF header, a density unit of 1 means the densities are dots per inch.
  EXPECT_EQ(j.density_unit, 1);
  EXPECT_EQ(j.x_density, 300);
  ASSERT_GT(MRL_WriteToFileRGBA32(a.data(), kW, kH, path("r.tif").c_str(), ".tif", 150), 0);
  const TiffHeader t = tiff_header(path("r.tif"));
  EXPECT_EQ(t.res.x, 150);
  EXPECT_EQ(t.res.unit, RESUNIT_INCH);
  EXPECT_EQ(t.compression, COMPRESSION_NONE);
}

TEST_F(FileWrite, RefusedWritesLeaveAnExistingFileAsItWas) {
  const Bytes a = picture(kW, kH, true), rgb = rgb_of(a);
  const std::string p = path("keep");
  // Each case lambda captures this pointer into `p`, which outlives them all.
  const char* const target = p.c_str();
  struct Case { const char* what; std::function<int32_t()> write; };
  const Case cases[] = {
      {"rgb24 .tif", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, kH, target, ".tif", 72); }},
      {"rgb24 .tga", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, kH, target, ".tga", 72); }},
      {"rgb24 .png.", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, kH, target, ".png.", 72); }},
      {"rgb24 png", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, kH, target, "png", 72); }},
      {"rgb24 no extension", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, kH, target, nullptr, 72); }},
      {"rgb24 null buffer", [&] { return MRL_WriteToFileRGB24(nullptr, kW, kH, target, ".bmp", 72); }},
      {"rgb24 width 0", [&] { return MRL_WriteToFileRGB24(rgb.data(), 0, kH, target, ".bmp", 72); }},
      {"rgb24 height -1", [&] { return MRL_WriteToFileRGB24(rgb.data(), kW, -1, target, ".gif", 72); }},
      {"rgb24 psd too wide", [&] { return MRL_WriteToFileRGB24(rgb.data(), 30001, 1, target, ".psd", 72); }},
      {"rgba32 .bmp", [&] { return MRL_WriteToFileRGBA32(a.data(), kW, kH, target, ".bmp", 72); }},
      {"rgba32 .jpg", [&] { return MRL_WriteToFileRGBA32(a.data(), kW, kH, target, ".jpg", 72); }},
      {"rgba32 null buffer", [&] { return MRL_WriteToFileRGBA32(nullptr, kW, kH, target, ".png", 72); }},
      {"rgba32 height 0", [&] { return MRL_WriteToFileRGBA32(a.data(), kW, 0, target, ".tga", 72); }},
      {"rgba32 tga too wide", [&] { return MRL_WriteToFileRGBA32(a.data(), 65536, 1, target, ".tga", 72); }},
  };
  // Sizes past the size rule, whose rows of 3 or 4 bytes a pixel would leave
  // 32 bits, are refused before any format sees them.
  std::vector<Case> huge;
  // Each RGB24 extension meets three sizes: the widest, one pixel past 1 << 20 wide, and the
  // tallest.
  for (const char* ext : {".bmp", ".png", ".emf", ".gif", ".jpg", ".pcx", ".psd", ".wmf"})
    for (const std::pair<int32_t, int32_t>& size :
         {std::pair{INT32_MAX, 2}, std::pair{(1 << 20) + 1, 1}, std::pair{2, INT32_MAX}})
      huge.push_back({ext, [&, ext, size] {
                        return MRL_WriteToFileRGB24(rgb.data(), size.first, size.second, target, ext, 96);
                      }});
  for (const char* ext : {".png", ".tga", ".tif"})
    huge.push_back(
        {ext, [&, ext] { return MRL_WriteToFileRGBA32(a.data(), INT32_MAX, 2, target, ext, 96); }});
  for (const Case& c : huge) {
    // The old bytes are restored before every case, so each check tests only its own write.
    write_file(p, kOld);
    EXPECT_EQ(c.write(), 0) << "huge " << c.what;
    EXPECT_EQ(read_file(p), kOld) << "huge " << c.what;
  }
  for (const Case& c : cases) {
    write_file(p, kOld);
    EXPECT_EQ(c.write(), 0) << c.what;
    EXPECT_EQ(read_file(p), kOld) << c.what;
  }
  // No path at all is refused as well, and this case has no file to keep.
  EXPECT_EQ(MRL_WriteToFileRGB24(rgb.data(), kW, kH, nullptr, ".bmp", 72), 0);
  EXPECT_EQ(files(), std::set<std::string>{"keep"});
  // None of these refusals sets the last-error text.
  EXPECT_STREQ(MRL_GetLastError(), "");
}

// Every writer of whole files writes a valid name of any length: its
// temporary file has a short name of its own in the same folder, so a name
// of 249 to 255 bytes (the longest a folder takes) is written like any
// other, and nothing else is left beside it.
TEST_F(FileWrite, NamesUpToTheLongestAreWrittenByEveryWholeFileWriter) {
  const Bytes a = picture(kW, kH, true), rgb = rgb_of(a);
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(1, kW, kH), 1);
  // The second argument shows layer 1, as the hidden-layer test's 0 hides it. The page savers then
  // have a visible layer to flatten.
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  const std::string src = source("src.png", a, kW, kH);
  struct Case {
    const char* ext;
    std::function<void(const char*)> write;
  };
  // Each case writes to whatever name it is given. The AVI and GIF writers go through open, one
  // frame and close; the PDF maker adds a PNG file and then makes the document.
  const Case cases[] = {
      {".bmp", [&](const char* p) { MRL_WriteToFileRGB24(rgb.data(), kW, kH, p, ".bmp", 72); }},
      {".png", [&](const char* p) { MRL_WriteToFileRGBA32(a.data(), kW, kH, p, ".png", 72); }},
      {".jpg", [&](const char* p) { MRL_SavePageToFileRGB24(p, ".jpg", 72); }},
      {".tga", [&](const char* p) { MRL_SavePageToFileRGB32(p, ".tga", 72); }},
      {".bmp", [&](const char* p) { MRL_MakeThumbnail(src.c_str(), p, 20); }},
      {".jpg", [&](const char* p) { MRL_MakeWebPic(src.c_str(), p, 20, 20); }},
      {".avi",
       [&](const char* p) {
         MRL_CreateAVI(p, 40);
         MRL_WriteAVI_RGB24(rgb.data(), kW, kH);
         MRL_CloseAVI();
       }},
      {".gif",
       [&](const char* p) {
         MRL_CreateGIF(p, 40, nullptr);
         MRL_WriteGIF_RGB24(rgb.data(), kW, kH);
         MRL_CloseGIF();
       }},
      {".pdf",
       [&](const char* p) {
         const std::string pic = path("pic.png");
         write_file(pic, make_png(a, kW, kH));
         MRL_I2PDF_AddImage(pic.c_str());
         MRL_I2PDF_MakePDF(p);
       }},
  };
  for (const size_t length : {249u, 255u})
    for (const Case& c : cases) {
      // The 'n' padding makes the whole name exactly `length` bytes. For example, 255 - 4 gives
      // 251 'n's before ".bmp".
      const std::string name = std::string(length - std::strlen(c.ext), 'n') + c.ext;
      SCOPED_TRACE(std::to_string(length) + " bytes, " + c.ext);
      c.write(path(name).c_str());
      EXPECT_GT(read_file(path(name)).size(), 0u);
      // Only the source and the new file: no temporary file is left beside a long name.
      EXPECT_EQ(files(), (std::set<std::string>{"src.png", name}));
      // The file is removed so the next case's folder check sees only its own output.
      std::remove(path(name).c_str());
    }
}

TEST_F(FileWrite, GifOfManyColoursIsQuantisedTo256) {
  const int32_t w = 64, h = 64;
  Bytes rgb;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t(x ^ y)});
  const std::string p = path("many.gif");
  ASSERT_GT(MRL_WriteToFileRGB24(rgb.data(), w, h, p.c_str(), ".gif", 72), 0);
  const Gif g = gif_decode(p);
  ASSERT_TRUE(g.ok);
  // One frame and no transparent index, the -1 meaning none.
  EXPECT_EQ(g.frames, 1);
  EXPECT_EQ(g.transparent, -1);
  double sum = 0;
  for (size_t i = 0; i < size_t(w) * h; ++i)
    for (int c = 0; c < 3; ++c) sum += std::abs(int(g.rgba[i * 4 + size_t(c)]) - int(rgb[i * 3 + size_t(c)]));
  // The mean absolute error over every channel of every pixel must stay under 6 after quantising
  // to 256 colours.
  EXPECT_LT(sum / double(w * h * 3), 6.0);
}

// ---- page savers -----------------------------------------------------------

class PageSave : public FileWrite {
 protected:
  static constexpr int32_t W = 9, H = 6;

  // Two half-transparent layers, the upper one with red and blue swapped.
  void SetUp() override {
    // The base SetUp clears the last-error text before the page is built.
    FileWrite::SetUp();
    MRL_CreateImage(nullptr, W, H, 16, 0);
    ASSERT_EQ(MRL_CreateLayer(1, W, H), 1);
    MRL_SetLayer(1);
    MRL_LoadRGBA32(picture(W, H, true).data(), W * 4, 0);
    MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
    ASSERT_EQ(MRL_CreateLayer(4, W, H), 1);
    MRL_SetLayer(4);
    Bytes top = picture(W, H, true);
    // Swapping red and blue makes the upper layer differ from the lower, so a flattened page
    // differs from either layer alone.
    for (size_t i = 0; i < top.size(); i += 4) std::swap(top[i], top[i + 2]);
    MRL_LoadRGBA32(top.data(), W * 4, 0);
    MRL_SetLayerOptions(4, 1, 0, 100, "Normal");
  }

  // The flattened page as 8-bit RGBA: the high byte of each 16-bit channel.
  static Bytes flattened() {
    std::vector<uint16_t> page(size_t(W) * H * 4);
    // `MRL_Merge` fills the buffer with the flattened page as 16-bit RGBA.
    MRL_Merge(page.data());
    Bytes out(page.size());
    // The shift keeps the high byte, so 0xABCD becomes 0xAB, the way the 8-bit savers reduce each
    // channel.
    for (size_t i = 0; i < page.size(); ++i) out[i] = uint8_t(page[i] >> 8);
    return out;
  }
};

TEST_F(PageSave, EveryFormatHoldsTheFlattenedPageTheSameWayUp) {
  const Bytes want = flattened();
  // Alpha that is not all opaque means the RGB24 cases really test that the alpha is dropped.
  ASSERT_NE(worst_difference(opaque(want), want), 0);  // the flattened page has alpha to drop
  std::vector<uint16_t> base(size_t(W) * H * 4);
  MRL_GetRGBA64Layer(base.data(), W * 8, 1);
  Bytes base8(base.size());
  for (size_t i = 0; i < base.size(); ++i) base8[i] = uint8_t(base[i] >> 8);
  // Since the page differs from the lower layer by more than 8, a saver that wrote only that layer
  // would fail.
  ASSERT_GT(worst_difference(base8, want), 8);  // and both layers in it
  struct Case { bool rgb32; const char* ext; const char* coder; int tolerance; };
  const Case cases[] = {
      {false, ".bmp", "bmp", 0}, {false, ".png", "png", 0}, {false, ".jpg", "jpeg", 12},
      {false, ".BMP", "bmp", 0}, {true, ".png", "png", 0},  {true, ".tga", "tga", 0},
      {true, ".tif", "tiff", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + (c.rgb32 ? " rgb32" : " rgb24"));
    const std::string p = path("page");
    write_file(p, kOld);
    // Either saver is called through one expression. For these page savers, 0 is success.
    EXPECT_EQ((c.rgb32 ? MRL_SavePageToFileRGB32 : MRL_SavePageToFileRGB24)(p.c_str(), c.ext, 300), 0);
    const Picture img = magick_decode(p, c.coder);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.w, uint32_t(W));
    EXPECT_EQ(img.h, uint32_t(H));
    // The RGB24 saver drops the flattened alpha.
    EXPECT_LE(worst_difference(img.rgba, c.rgb32 ? want : opaque(want)), c.tolerance);
    // A TGA reads back as 72 whatever resolution was passed; every other format reads back the 300
    // given.
    EXPECT_EQ(MRL_GetDPIFromFile(p.c_str()), c.coder == std::string("tga") ? 72 : 300);
  }
  EXPECT_STREQ(MRL_GetLastError(), "");
  // Seven saves over the same name leave that file alone in the folder.
  EXPECT_EQ(files(), std::set<std::string>{"page"});
}

TEST_F(PageSave, EncoderSettingsOfTheLineWriters) {
  ASSERT_EQ(MRL_SavePageToFileRGB24(path("p.jpg").c_str(), ".jpg", 96), 0);
  const JpegHeader j = jpeg_header(read_file(path("p.jpg")));
  ASSERT_TRUE(j.ok);
  for (int c = 0; c < 3; ++c) {
    // A sampling factor of 1 for every component means the chroma is kept at full resolution.
    EXPECT_EQ(j.h_samp[c], 1);  // no chroma subsampling
    EXPECT_EQ(j.v_samp[c], 1);
  }
  EXPECT_EQ(j.x_density, 96);
  ASSERT_EQ(MRL_SavePageToFileRGB32(path("p.tif").c_str(), ".tif", 150), 0);
  const TiffHeader t = tiff_header(path("p.tif"));
  EXPECT_EQ(t.compression, COMPRESSION_ADOBE_DEFLATE);
  EXPECT_EQ(t.res.x, 150);
  // The TIFF marks its alpha as unassociated, so the colours are not premultiplied.
  EXPECT_EQ(t.extra, EXTRASAMPLE_UNASSALPHA);
  ASSERT_EQ(MRL_SavePageToFileRGB24(path("p.bmp").c_str(), ".bmp", 300), 0);
  const BmpHeader b = bmp_header(read_file(path("p.bmp")));
  EXPECT_TRUE(b.ok);
  // A positive height in a BMP means its rows are stored from the bottom up.
  EXPECT_EQ(b.h, H);  // bottom row first
  // 300 dpi is stored as 11811 pixels per metre, as for the buffer writer.
  EXPECT_EQ(b.x_ppm, 11811);
}

TEST_F(PageSave, HiddenLayersSaveAsTransparentBlack) {
  MRL_SetLayerOptions(1, 0, 0, 100, "Normal");
  MRL_SetLayerOptions(4, 0, 0, 100, "Normal");
  const std::string p = path("hidden.png");
  MRL_SavePageToFileRGB32(p.c_str(), ".png", 72);
  const Picture img = magick_decode(p, "png");
  ASSERT_TRUE(img.ok);
  // With both layers hidden, every byte of the PNG is 0, alpha included.
  EXPECT_EQ(img.rgba, Bytes(size_t(W) * H * 4, 0));
}

// Allocation hook state: it records the largest request and, from the call numbered `fail_from`,
// makes each request fail.
struct AllocLog {
  uint64_t largest = 0;
  int calls = 0;
  int fail_from = -1;  // the call from which allocations fail; -1 for none
  static bool hook(uint64_t bytes, void* ctx) {
    auto* log = static_cast<AllocLog*>(ctx);
    log->largest = std::max(log->largest, bytes);
    // A true result fails the allocation. With `fail_from` at -1, `calls` is never counted and
    // nothing fails. With 1, the first call counts up to 1 and passes, and the second fails.
    return log->fail_from >= 0 && log->calls++ >= log->fail_from;
  }
};

TEST_F(PageSave, OnlyTwoRowsAreAllocated) {
  AllocLog log;
  mrl::set_alloc_fail_hook(&AllocLog::hook, &log);
  MRL_SavePageToFileRGB32(path("p.png").c_str(), ".png", 72);
  MRL_SavePageToFileRGB24(path("p.bmp").c_str(), ".bmp", 72);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  // 9 pixels x 4 channels x 2 bytes = 72 bytes, one 16-bit row. No request was larger, so the page
  // is never flattened whole.
  EXPECT_EQ(log.largest, uint64_t(W) * 8);
  EXPECT_TRUE(magick_decode(path("p.png"), "png").ok);
}

// Beside its two rows the PNG saver holds the encoder's batch of row blocks
// and its coders, at most what the encoder states, however tall the page.
TEST_F(PageSave, APngSaveHoldsAtMostItsStatedBytes) {
  constexpr int32_t kThreads = 4, w = 400, h = 900;  // two batches of four blocks
  // Four threads make the encoder's batches four row blocks each.
  par::set_max_threads(kThreads);
  MRL_CreateImage(nullptr, w, h, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(1, w, h), 1);
  MRL_SetLayer(1);
  const Bytes px = picture(w, h, true);
  MRL_LoadRGBA32(px.data(), w * 4, 0);
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  // The first take is thrown away; only the one after the save is compared.
  isl::take_png_encoder_peak();
  AllocLog log;
  mrl::set_alloc_fail_hook(&AllocLog::hook, &log);
  MRL_SavePageToFileRGB32(path("tall.png").c_str(), ".png", 72);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  const uint64_t held = isl::take_png_encoder_peak();
  const uint64_t stated = isl::png_encoder_bytes_bound(w, h, 6, kThreads);
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, stated);
  EXPECT_EQ(log.largest, uint64_t(w) * 8);
  // The bound for a page 1000 times taller is the same, so the encoder's memory does not grow with
  // height.
  EXPECT_EQ(isl::png_encoder_bytes_bound(w, h * 1000, 6, kThreads), stated);
  // A 4000 x 3000 page: the rows, blocks and coders are a small part of the
  // flattened page.
  const uint64_t big = isl::png_encoder_bytes_bound(4000, 3000, 6, 8) + 4000 * (8 + 4);
  // 4000 x 3000 x 4 / 3 is 16,000,000 bytes, a third of the 48,000,000-byte 8-bit page.
  EXPECT_LT(big, uint64_t(4000) * 3000 * 4 / 3) << big;
  const file_decoders::PngRows got = file_decoders::png_decode(read_file(path("tall.png")));
  ASSERT_TRUE(got.ok);
  std::vector<uint16_t> page(size_t(w) * h * 4);
  MRL_Merge(page.data());
  Bytes want(page.size());
  for (size_t i = 0; i < page.size(); ++i) want[i] = uint8_t(page[i] >> 8);
  // The decoded PNG equals the high bytes of the merged page, however the rows were split into
  // blocks.
  EXPECT_TRUE(got.px == want);
}

TEST_F(PageSave, FailuresSetTheTextAndKeepTheFile) {
  const std::string p = path("keep");
  struct Case { const char* what; std::function<void()> run; const char* text; };
  // `first` fails the first allocation, the merge row. `second` lets that one through and fails
  // the next, the output row.
  AllocLog first{0, 0, 0}, second{0, 0, 1};
  // GIF and TGA are not RGB24 page formats, and JPEG is not an RGB32 one. Each is refused with the
  // saver's own text.
  const Case cases[] = {
      {"rgb24 .gif", [&] { MRL_SavePageToFileRGB24(p.c_str(), ".gif", 72); }, "MRL_SavePageToFileRGB24 Excpt"},
      {"rgb24 .tga", [&] { MRL_SavePageToFileRGB24(p.c_str(), ".tga", 72); }, "MRL_SavePageToFileRGB24 Excpt"},
      {"rgb32 .jpg", [&] { MRL_SavePageToFileRGB32(p.c_str(), ".jpg", 72); }, "MRL_SavePageToFileRGB32 Excpt"},
      {"rgb32 no extension", [&] { MRL_SavePageToFileRGB32(p.c_str(), nullptr, 72); }, "MRL_SavePageToFileRGB32 Excpt"},
      {"rgb24 no path", [&] { MRL_SavePageToFileRGB24(nullptr, ".bmp", 72); }, "MRL_SavePageToFileRGB24 Excpt"},
      {"no merge row", [&] {
         mrl::set_alloc_fail_hook(&AllocLog::hook, &first);
         MRL_SavePageToFileRGB24(p.c_str(), ".png", 72);
       }, "MRL_SavePageToFileRGB24 Excpt"},
      {"no output row", [&] {
         mrl::set_alloc_fail_hook(&AllocLog::hook, &second);
         MRL_SavePageToFileRGB32(p.c_str(), ".tif", 72);
       }, "MRL_SavePageToFileRGB32 Excpt"},
  };
  for (const Case& c : cases) {
    write_file(p, kOld);
    MRL_SetLastError("");
    c.run();
    // The hook is removed after every case, so the following cases and checks allocate normally.
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_STREQ(MRL_GetLastError(), c.text) << c.what;
    EXPECT_EQ(read_file(p), kOld) << c.what;
  }
  EXPECT_EQ(files(), std::set<std::string>{"keep"});
}

// This fixture makes no page. The saver's 0 is also its success value, so only the error text
// tells the failure apart.
TEST_F(FileWrite, PageSaversWithoutAPageWriteNothing) {
  const std::string p = path("keep");
  write_file(p, kOld);
  EXPECT_EQ(MRL_SavePageToFileRGB32(p.c_str(), ".png", 72), 0);
  EXPECT_STREQ(MRL_GetLastError(), "MRL_SavePageToFileRGB32 Excpt");
  EXPECT_EQ(read_file(p), kOld);
}

// ---- thumbnails and web pictures -------------------------------------------

TEST_F(FileWrite, ThumbnailsGetTheirLongerSideAtTheSize) {
  struct Case { uint32_t w, h; int32_t size; int32_t tw, th; };
  // The longer side becomes `size` and the shorter one scales with it, even upward: 50 x 30 at 100
  // gives 100 x 60. For 300 x 2, the shorter side is 2/3 and is written as 1.
  const Case cases[] = {
      {400, 100, 100, 100, 25}, {100, 400, 100, 25, 100}, {50, 30, 100, 100, 60},
      {64, 64, 100, 100, 100},  {300, 2, 100, 100, 1},    {2, 300, 100, 1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::string src = source("src.png", picture(c.w, c.h, false), c.w, c.h);
    const std::string dst = path("thumb.bmp");
    EXPECT_EQ(MRL_MakeThumbnail(src.c_str(), dst.c_str(), c.size), 0);
    const BmpHeader b = bmp_header(read_file(dst));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.w, c.tw);
    EXPECT_EQ(b.h, c.th);
    EXPECT_EQ(b.bits, 24);
    EXPECT_EQ(b.x_ppm, 0);  // no resolution record
  }
}

// A thumbnail larger than a page can be is not made: nothing is asked of the
// allocator for it and nothing is written.
TEST_F(FileWrite, ThumbnailsLargerThanAPageAreNotMade) {
  const std::string src = source("src.png", picture(50, 30, false), 50, 30);
  const std::string dst = path("thumb.bmp");
  // 10001 is the smallest size refused.
  for (const int32_t size : {10001, 20000, INT32_MAX}) {
    SCOPED_TRACE(size);
    AllocLog log{0, 0, -1};
    mrl::set_alloc_fail_hook(
        [](uint64_t bytes, void* ctx) {
          AllocLog::hook(bytes, ctx);
          // Any request over 64 MiB is logged and then fails, so a huge thumbnail buffer could
          // never actually be made.
          return bytes > (uint64_t(64) << 20);  // not even tried
        },
        &log);
    EXPECT_EQ(MRL_MakeThumbnail(src.c_str(), dst.c_str(), size), 0);
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    // 50 x 30 x 4 = 6000 bytes, the decoded source. Nothing was requested for a thumbnail.
    EXPECT_LE(log.largest, uint64_t(50) * 30 * 4);
    EXPECT_EQ(files(), std::set<std::string>{"src.png"});
  }
}

TEST_F(FileWrite, ThumbnailPixelsAreTheImageWithTransparencyWhite) {
  // Same size: the resampler copies, so the pixels show exactly.
  Bytes px = picture(20, 10, true);
  // Stepping 12 bytes makes every third pixel fully transparent.
  for (size_t i = 0; i < px.size(); i += 4 * 3) px[i + 3] = 0;  // every third pixel transparent
  const std::string src = source("src.png", px, 20, 10);
  const std::string dst = path("thumb.bmp");
  MRL_MakeThumbnail(src.c_str(), dst.c_str(), 20);
  const Picture img = magick_decode(dst, "bmp");
  ASSERT_TRUE(img.ok);
  Bytes want = px;
  for (size_t i = 0; i < want.size(); i += 4) {
    // Only fully transparent pixels become white; partly transparent ones keep their colours as
    // they are, and every pixel ends opaque.
    if (want[i + 3] == 0) want[i] = want[i + 1] = want[i + 2] = 255;
    want[i + 3] = 255;
  }
  EXPECT_EQ(img.rgba, want);
  // Reduced: decimation averages, and a uniform image stays uniform.
  const std::string grey = source("grey.png", Bytes(40 * 30 * 4, 0x80), 40, 30);
  MRL_MakeThumbnail(grey.c_str(), dst.c_str(), 8);
  const Picture small = magick_decode(dst, "bmp");
  ASSERT_TRUE(small.ok);
  EXPECT_EQ(small.w, 8u);
  // 40 x 30 reduced to a longer side of 8 gives 8 x 6.
  EXPECT_EQ(small.h, 6u);
  EXPECT_EQ(small.rgba, opaque(Bytes(8 * 6 * 4, 0x80)));
}

TEST_F(FileWrite, WebPicturesFitTheBoxWithoutEnlarging) {
  struct Case { uint32_t w, h; int32_t box_w, box_h; uint32_t tw, th; };
  // The box only shrinks a picture: 1200 x 800 in 600 x 600 gives 600 x 400, 40 x 60 in 30 x 30
  // gives 20 x 30, and 300 x 2 gives 30 x 1.
  const Case cases[] = {
      {300, 200, 600, 600, 300, 200}, {1200, 800, 600, 600, 600, 400},
      {40, 60, 30, 30, 20, 30},       {60, 40, 30, 30, 30, 20},
      // The same aspect as the box: the width limits.
      {60, 30, 20, 10, 20, 10},       {7, 3, 100, 100, 7, 3},
      {300, 2, 30, 30, 30, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const std::string src = source("src.png", picture(c.w, c.h, true), c.w, c.h);
    const std::string dst = path("web_to_pdf.jpg");
    EXPECT_EQ(MRL_MakeWebPic(src.c_str(), dst.c_str(), c.box_w, c.box_h), 0);
    const Bytes jpg = read_file(dst);
    const JpegHeader j = jpeg_header(jpg);
    ASSERT_TRUE(j.ok);
    // A density unit of 0 with no resolution is what these JPEGs carry.
    EXPECT_EQ(j.density_unit, 0);  // no resolution record
    const Picture img = magick_decode(dst, "jpeg");
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.w, c.tw);
    EXPECT_EQ(img.h, c.th);
  }
  // Not enlarged: the colours come through at quality 75.
  const Bytes px = picture(7, 3, false);
  const std::string src = source("src.png", px, 7, 3);
  MRL_MakeWebPic(src.c_str(), path("web.jpg").c_str(), 100, 100);
  // The source's size and colours survive, within 48 for each channel.
  EXPECT_LE(worst_difference(magick_decode(path("web.jpg"), "jpeg").rgba, px), 48);
}

TEST_F(FileWrite, ReducedCopiesOfNothingWriteNothing) {
  const std::string src = source("src.png", picture(8, 8, false), 8, 8);
  const std::string dst = path("keep");
  struct Case { const char* what; std::function<void()> run; };
  const Case cases[] = {
      {"thumbnail size 0", [&] { MRL_MakeThumbnail(src.c_str(), dst.c_str(), 0); }},
      {"thumbnail size -3", [&] { MRL_MakeThumbnail(src.c_str(), dst.c_str(), -3); }},
      {"thumbnail of a missing file", [&] { MRL_MakeThumbnail(path("none.png").c_str(), dst.c_str(), 100); }},
      {"thumbnail of no path", [&] { MRL_MakeThumbnail(nullptr, dst.c_str(), 100); }},
      {"web picture box 0 wide", [&] { MRL_MakeWebPic(src.c_str(), dst.c_str(), 0, 600); }},
      {"web picture box -1 high", [&] { MRL_MakeWebPic(src.c_str(), dst.c_str(), 600, -1); }},
      {"web picture of text", [&] { MRL_MakeWebPic(dst.c_str(), dst.c_str(), 600, 600); }},
  };
  for (const Case& c : cases) {
    write_file(dst, kOld);
    c.run();
    EXPECT_EQ(read_file(dst), kOld) << c.what;
  }
  // With no destination, nothing is written, as the folder check below shows.
  EXPECT_EQ(MRL_MakeThumbnail(src.c_str(), nullptr, 100), 0);
  EXPECT_EQ(files(), (std::set<std::string>{"keep", "src.png"}));
  // None of these cases sets the last-error text.
  EXPECT_STREQ(MRL_GetLastError(), "");
}

}  // namespace

}  // namespace file_write_test
