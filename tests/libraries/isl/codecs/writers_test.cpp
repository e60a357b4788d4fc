// File writers of the imaging layer: every format read back by a decoder of
// its own, resolution records in each format's units, line writers against
// the whole-image writers, destinations that keep an existing file until a
// write has succeeded, refused settings, and the colour quantiser.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"
#include "libraries/isl/quantize.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace {

using namespace image_fixtures;
using namespace file_decoders;

// Packed pixels of bpp bytes into rows of `row` bytes (the rest of each row 0xEE).
Bytes with_row(const Bytes& rgba, uint32_t w, uint32_t h, int bpp, size_t row) {
  // Each row starts filled with 0xEE, and only the first bpp bytes of each RGBA pixel are copied,
  // so bpp 3 drops alpha; with w 7, bpp 3 and row 26, bytes 21 to 25 of every row stay 0xEE, and a
  // writer that reads them corrupts its output.
  Bytes out(row * h, 0xEE);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) std::memcpy(&out[y * row + x * size_t(bpp)], &rgba[(y * w + x) * 4], size_t(bpp));
  return out;
}

using WriteFn = std::function<uint32_t(ISDest*)>;

// Writes through a fresh destination; true when both the write and the close succeed.
bool write_to(const std::string& path, const WriteFn& fn) {
  ISDest* d = IS3OpenFileDest(path.c_str(), 0);
  if (!d) return false;
  const uint32_t n = fn(d);
  // The close runs even when the write failed, so no destination is left open, and a case passes
  // only when both calls report success.
  return (IS3CloseDest(d) == 1) && n > 0;
}

// Gives each test its own temporary directory; files() lists what is in it, so a test can check
// that no temporary file was left behind.
class WriterDir : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return tmp_.path(name); }
  std::set<std::string> files() const { return tmp_.files(); }
  test_dirs::TempDir tmp_{"writers"};
};

constexpr uint32_t kW = 7, kH = 5;  // odd: rows of 21 bytes need padding in BMP, PCX and EMF

// Few distinct colours: a GIF keeps them all.
Bytes few_colours(uint32_t w, uint32_t h) {
  Bytes px = picture(w, h, false);
  // Keeping only the top 4 bits of red and the top 2 bits of green leaves few enough colours for a
  // palette.
  for (size_t i = 0; i < px.size(); i += 4) { px[i] &= 0xF0; px[i + 1] &= 0xC0; }
  return px;
}

TEST_F(WriterDir, EveryWriterIsReadBackByAnIndependentDecoder) {
  const Bytes a = picture(kW, kH, true), o = picture(kW, kH, false), g = few_colours(kW, kH);
  // Rows padded by 5 and 8 bytes past their pixels make every writer honour the stride rather than
  // the width.
  const Bytes rgb = with_row(o, kW, kH, 3, kW * 3 + 5), rgba = with_row(a, kW, kH, 4, kW * 4 + 8);
  const int32_t r3 = kW * 3 + 5, r4 = kW * 4 + 8;
  struct Case {
    const char* name;
    const char* coder;  // ImageMagick's name for the format; "" for the metafile
    WriteFn write;
    Bytes want;
    // This is the largest per-channel difference allowed: 0 for the lossless formats and 40 for
    // JPEG at quality 97.
    int tolerance;
  };
  const Case cases[] = {
      {"png rgb", "png", [&](ISDest* d) { return IS3WritePNG(d, rgb.data(), kW, kH, r3, 8, 2, nullptr, 0, 0.0, nullptr, 0); }, o, 0},
      {"png rgba", "png", [&](ISDest* d) { return IS3WritePNG(d, rgba.data(), kW, kH, r4, 8, 6, nullptr, 0, 0.0, nullptr, 0); }, a, 0},
      {"bmp", "bmp", [&](ISDest* d) { return IS3WriteBMP(d, rgb.data(), kW, kH, r3, 24, nullptr, 0, nullptr, 0); }, o, 0},
      {"jpeg", "jpeg", [&](ISDest* d) { return IS3WriteJPG(d, rgb.data(), kW, kH, r3, 97, 24, nullptr, 0); }, o, 40},
      {"pcx", "pcx", [&](ISDest* d) { return IS3WritePCX(d, rgb.data(), kW, kH, r3, 24, nullptr, 0); }, o, 0},
      {"psd", "psd", [&](ISDest* d) { return IS3WritePSD(d, rgb.data(), kW, kH, r3, 24, nullptr, 0); }, o, 0},
      {"tga", "tga", [&](ISDest* d) { return IS3WriteTGA(d, rgba.data(), kW, kH, r4, 32, nullptr, 0); }, a, 0},
      {"tiff", "tiff", [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), kW, kH, r4, 32, nullptr, 0, nullptr, 0); }, a, 0},
      {"tiff deflate", "tiff", [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), kW, kH, r4, 32, nullptr, 8, nullptr, 0); }, a, 0},
      {"emf", "", [&](ISDest* d) { return IS3WriteEMF(d, rgb.data(), kW, kH, r3, 0); }, o, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case writes to the same path "out", each replacing the last; with no extension, the
    // readers below must find the type from the content.
    const std::string p = path("out");
    ASSERT_TRUE(write_to(p, c.write));
    Picture img;
    // A non-empty coder goes to ImageMagick; the metafile, whose coder is "", goes to the EMF
    // decoder, which also gives its bounds.
    if (*c.coder) {
      img = magick_decode(p, c.coder);
    } else {
      const Emf e = emf_decode(read_file(p));
      img = {e.ok, e.w, e.h, e.rgba};
      EXPECT_EQ(e.bounds_w, int32_t(kW));
      EXPECT_EQ(e.bounds_h, int32_t(kH));
    }
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.w, kW);
    EXPECT_EQ(img.h, kH);
    const int worst = worst_difference(img.rgba, c.want);
    EXPECT_GE(worst, 0);
    EXPECT_LE(worst, c.tolerance);
    // Our own readers agree, through the type found in the content.
    ISSource* src = IS3OpenFileSource(p.c_str());
    ASSERT_NE(src, nullptr);
    uint32_t w = 0, h = 0;
    void* px = IS3ReadImageToRGBA(src, &w, &h);
    IS3CloseSource(src);
    ASSERT_NE(px, nullptr);
    EXPECT_LE(worst_difference(Bytes(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + size_t(w) * h * 4), c.want),
              c.tolerance);
    // The pixels returned by IS3ReadImageToRGBA are released with GlobalFree.
    GlobalFree(px);
  }
}

TEST_F(WriterDir, GifKeepsThePaletteAndTheTransparentIndex) {
  const Bytes g = few_colours(kW, kH);
  const Bytes rgb = rgb_of(g);
  Bytes idx(kW * kH), pal(1024);
  // A colour limit of 0 with method 1 and 20 passes keeps every distinct colour of this image, as
  // the quantiser test below shows.
  const int32_t used = is5_QuantizeRGBTo8Bit(rgb.data(), kW, kH, kW * 3, idx.data(), pal.data(), 1, 20, 0);
  ASSERT_GT(used, 0);
  for (int32_t transparent : {-1, 3}) {
    SCOPED_TRACE(transparent);
    const std::string p = path("out.gif");
    ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 0, 0, transparent, 8, pal.data()); }));
    const Bytes file = read_file(p);
    // A transparent index needs the GIF89a graphic control extension, so the signature changes
    // with it.
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), transparent < 0 ? "GIF87a" : "GIF89a");
    const Gif gif = gif_decode(p);
    ASSERT_TRUE(gif.ok);
    EXPECT_EQ(gif.w, int(kW));
    EXPECT_EQ(gif.h, int(kH));
    EXPECT_EQ(gif.frames, 1);
    EXPECT_EQ(gif.transparent, transparent);
    EXPECT_EQ(gif.indexes, idx);
    // Decoded colours are compared only without transparency, because pixels of index 3 would
    // otherwise decode as transparent.
    if (transparent < 0) {
      EXPECT_EQ(gif.rgba, g);
    }
  }
}

TEST_F(WriterDir, ResolutionRecordsAreWrittenInEachFormatsUnits) {
  const Bytes rgb = rgb_of(picture(kW, kH, false)), rgba = picture(kW, kH, true);
  // Each record carries the unit code of the format it goes to: 0 with pixels per metre for BMP, 1
  // (metre) for PNG, 1 (inch) or 2 (centimetre) for JFIF, and 2 (inch) for TIFF; 11811 per metre
  // is about 300 per inch.
  const IS3Resolution ppm{11811, 11811, 1}, ppm_bmp{3780, 3779, 0}, dpi{300, 150, 1}, dpcm{118, 118, 2},
      tif{300, 300, 2};
  const std::string p = path("out");

  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteBMP(d, rgb.data(), kW, kH, kW * 3, 24, nullptr, 0, &ppm_bmp, 0); }));
  BmpHeader bmp = bmp_header(read_file(p));
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(bmp.h, int32_t(kH));  // positive: bottom row first
  // The unequal 3780 and 3779 would reveal x and y swapped.
  EXPECT_EQ(bmp.x_ppm, 3780);
  EXPECT_EQ(bmp.y_ppm, 3779);
  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteBMP(d, rgb.data(), kW, kH, kW * 3, 24, nullptr, 0, nullptr, 0); }));
  bmp = bmp_header(read_file(p));
  // Without a record, BMP's two density fields are 0.
  EXPECT_EQ(bmp.x_ppm, 0);
  EXPECT_EQ(bmp.y_ppm, 0);

  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WritePNG(d, rgba.data(), kW, kH, kW * 4, 8, 6, nullptr, 0, 0.0, &ppm, 0); }));
  Resolution r = png_resolution(p);
  EXPECT_TRUE(r.present);
  EXPECT_EQ(r.x, 11811);
  EXPECT_EQ(r.unit, PNG_RESOLUTION_METER);
  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WritePNG(d, rgba.data(), kW, kH, kW * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0); }));
  EXPECT_FALSE(png_resolution(p).present);

  struct JpegCase { const IS3Resolution* res; int unit, x, y; };
  // With no record, the JPEG still has a JFIF header, with unit 0 and a 1:1 density.
  for (const JpegCase& c : {JpegCase{&dpi, 1, 300, 150}, JpegCase{&dpcm, 2, 118, 118}, JpegCase{nullptr, 0, 1, 1}}) {
    ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteJPG(d, rgb.data(), kW, kH, kW * 3, 75, 24, c.res, 0); }));
    const JpegHeader j = jpeg_header(read_file(p));
    ASSERT_TRUE(j.ok);
    EXPECT_TRUE(j.jfif);
    EXPECT_EQ(j.density_unit, c.unit);
    EXPECT_EQ(j.x_density, c.x);
    EXPECT_EQ(j.y_density, c.y);
  }

  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), kW, kH, kW * 4, 32, nullptr, 0, &tif, 0); }));
  TiffHeader t = tiff_header(p);
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.res.present);
  EXPECT_EQ(t.res.x, 300);
  EXPECT_EQ(t.res.unit, RESUNIT_INCH);
  // Four samples, with the extra one marked as unassociated alpha, mean the alpha is stored as
  // given and not premultiplied.
  EXPECT_EQ(t.samples, 4);
  EXPECT_EQ(t.extra, EXTRASAMPLE_UNASSALPHA);
  // The compression argument uses TIFF's own codes: 0 writes none, 8 writes Adobe deflate, and 5
  // (LZW) is refused further down.
  EXPECT_EQ(t.compression, COMPRESSION_NONE);
  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), kW, kH, kW * 4, 32, nullptr, 8, nullptr, 0); }));
  t = tiff_header(p);
  EXPECT_FALSE(t.res.present);
  EXPECT_EQ(t.compression, COMPRESSION_ADOBE_DEFLATE);
}

// Feeds the rows one call at a time, in the order the file stores them.
uint32_t feed(ISLineWriter* lw, const Bytes& px, uint32_t h, size_t row, bool bottom_up) {
  // A failed init yields 0, which write_to counts as a failed write.
  if (!lw) return 0;
  for (uint32_t i = 0; i < h; ++i) {
    // Bottom-up feeding reverses the order; with h 6, the first call gets row 5.
    const uint32_t y = bottom_up ? h - 1 - i : i;
    if (IS40_WriteNextLine(lw, &px[y * row]) != 1) ADD_FAILURE() << "row " << y;
  }
  // The value returned by destroying the writer is the byte count the whole-image writers return,
  // or 0 on failure.
  return IS40_DestroyLineWriter(lw);
}

TEST_F(WriterDir, LineWritersWriteWhatTheWholeImageWritersWrite) {
  const uint32_t w = 9, h = 6;
  const Bytes rgb = rgb_of(picture(w, h, false)), rgba = picture(w, h, true);
  const IS3Resolution r3{3780, 3780, 0}, png_r3{3780, 3780, 1}, jpg_r3{96, 96, 1}, tif_r3{96, 96, 2};
  // The line writers take doubles; because the files are compared byte for byte, 3780.9 must be
  // written just as the whole writer writes 3780.
  const IS40_Resolution r4{3780.9, 3780.9, 0}, png_r4{3780.9, 3780.9, 1}, jpg_r4{96, 96, 1}, tif_r4{96, 96, 2};
  struct Case {
    const char* name;
    WriteFn whole, lines;
  };
  const Case cases[] = {
      {"bmp", [&](ISDest* d) { return IS3WriteBMP(d, rgb.data(), w, h, w * 3, 24, nullptr, 0, &r3, 0); },
       [&](ISDest* d) { return feed(IS40_InitWriteBMPLines(d, w, h, 24, nullptr, 0, &r4, 0), rgb, h, w * 3, true); }},
      {"png", [&](ISDest* d) { return IS3WritePNG(d, rgba.data(), w, h, w * 4, 8, 6, nullptr, 0, 0.0, &png_r3, 0); },
       [&](ISDest* d) { return feed(IS40_InitWritePNGLines(d, w, h, w * 4, 8, 6, nullptr, 0, 0.0, &png_r4, 0), rgba, h, w * 4, false); }},
      {"jpeg", [&](ISDest* d) { return IS3WriteJPG(d, rgb.data(), w, h, w * 3, 90, 24, &jpg_r3, 0); },
       [&](ISDest* d) { return feed(IS40_InitWriteJPGLines(d, w, h, 90, 24, &jpg_r4, 0), rgb, h, w * 3, false); }},
      {"tga", [&](ISDest* d) { return IS3WriteTGA(d, rgba.data(), w, h, w * 4, 32, nullptr, 0); },
       [&](ISDest* d) { return feed(IS40_InitWriteTGALines(d, w, h, 32, nullptr, 0), rgba, h, w * 4, false); }},
      {"tiff", [&](ISDest* d) { return IS3WriteTIFF(d, rgba.data(), w, h, w * 4, 32, nullptr, 8, &tif_r3, 0); },
       [&](ISDest* d) { return feed(IS40_InitWriteTIFFLines(d, w, h, 32, nullptr, 8, &tif_r4, 0), rgba, h, w * 4, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_to(path("whole"), c.whole));
    ASSERT_TRUE(write_to(path("lines"), c.lines));
    const Bytes whole = read_file(path("whole"));
    // The whole-image file must not be empty, so two empty files cannot pass as equal.
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(read_file(path("lines")), whole);
  }
}

TEST_F(WriterDir, JpegCoderSettingsReachTheLineWriterOnly) {
  const uint32_t w = 16, h = 16;
  const Bytes rgb = rgb_of(picture(w, h, false));
  const int32_t ones[10] = {1, 1, 1};
  // The call takes no writer, so its settings hold for later line writers; here they give each of
  // the three components sampling factors of 1.
  ASSERT_EQ(IS40_SetJPGOptions(3, 0, ones, ones), 1);
  const std::string p = path("out.jpg");
  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return feed(IS40_InitWriteJPGLines(d, w, h, 97, 24, nullptr, 0), rgb, h, w * 3, false); }));
  const JpegHeader lines = jpeg_header(read_file(p));
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(lines.h_samp[c], 1);
    EXPECT_EQ(lines.v_samp[c], 1);
  }
  const Picture img = magick_decode(p, "jpeg");
  ASSERT_TRUE(img.ok);
  EXPECT_LE(worst_difference(rgb_of(img.rgba), rgb), 12);  // quality 97, no chroma subsampling

  // The version-3 writer keeps libjpeg's standard 2 x 2 luminance sampling.
  ASSERT_TRUE(write_to(p, [&](ISDest* d) { return IS3WriteJPG(d, rgb.data(), w, h, w * 3, 97, 24, nullptr, 0); }));
  EXPECT_EQ(jpeg_header(read_file(p)).h_samp[0], 2);

  const int32_t five[10] = {5, 1, 1};
  // A first argument of 4, a second of 101, and a sampling factor of 5 (JPEG allows 1 to 4) are
  // each refused with 0.
  EXPECT_EQ(IS40_SetJPGOptions(4, 0, ones, ones), 0);
  EXPECT_EQ(IS40_SetJPGOptions(0, 101, ones, ones), 0);
  EXPECT_EQ(IS40_SetJPGOptions(0, 0, five, ones), 0);
}

TEST_F(WriterDir, LineWritersTakeExactlyTheirRows) {
  const uint32_t w = 4, h = 3;
  const Bytes rgba = picture(w, h, true);
  const std::string p = path("page.png");
  // The old contents let the test see whether a failed writer touched the file.
  write_file(p, Bytes{'o', 'l', 'd'});
  // Rows missing: the writer fails, the file stays as it was.
  ISDest* d = IS40_OpenFileDest(p.c_str(), 0);
  ISLineWriter* lw = IS40_InitWritePNGLines(d, w, h, w * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0);
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(IS40_WriteNextLine(lw, rgba.data()), 1);
  // A null row is refused and counts as no row, so only one of three rows was written.
  EXPECT_EQ(IS40_WriteNextLine(lw, nullptr), 0);
  EXPECT_EQ(IS40_DestroyLineWriter(lw), 0u);
  // Closing after the failure returns 0 and leaves the old bytes in place.
  EXPECT_EQ(IS40_CloseDest(d), 0);
  EXPECT_EQ(read_file(p), (Bytes{'o', 'l', 'd'}));
  // One row too many is refused; the file is complete with the rows it has.
  d = IS40_OpenFileDest(p.c_str(), 0);
  lw = IS40_InitWriteTGALines(d, w, h, 32, nullptr, 0);
  for (uint32_t y = 0; y < h; ++y) EXPECT_EQ(IS40_WriteNextLine(lw, &rgba[y * w * 4]), 1);
  // A fourth row of three is refused without spoiling the three already written.
  EXPECT_EQ(IS40_WriteNextLine(lw, rgba.data()), 0);
  // A TGA is an 18-byte header plus 4 bytes a pixel: 18 + 4 x 3 x 4 = 66.
  EXPECT_EQ(IS40_DestroyLineWriter(lw), 18u + w * h * 4);
  EXPECT_EQ(IS40_CloseDest(d), 1);
  EXPECT_EQ(magick_decode(p, "tga").rgba, rgba);
  EXPECT_EQ(IS40_WriteNextLine(nullptr, rgba.data()), 0);
  EXPECT_EQ(IS40_DestroyLineWriter(nullptr), 0u);
  EXPECT_EQ(files(), std::set<std::string>{"page.png"});
}

TEST_F(WriterDir, AFileIsReplacedOnlyWhenTheDestinationClosesAfterAGoodWrite) {
  const Bytes rgb = rgb_of(picture(kW, kH, false));
  const std::string p = path("keep.bmp");
  const Bytes old{'o', 'l', 'd'};
  write_file(p, old);
  // A mode other than the default shows whether the replacement keeps the old file's mode.
  ASSERT_EQ(chmod(p.c_str(), 0640), 0);
  auto bmp = [&](ISDest* d) { return IS3WriteBMP(d, rgb.data(), kW, kH, kW * 3, 24, nullptr, 0, nullptr, 0); };

  // Nothing written, or only a refused call: no change.
  ISDest* d = IS3OpenFileDest(p.c_str(), 0);
  ASSERT_NE(d, nullptr);
  // Closing with nothing written returns 0.
  EXPECT_EQ(IS3CloseDest(d), 0);
  d = IS3OpenFileDest(p.c_str(), 0);
  // A 32-bit BMP is refused, and the close that follows also returns 0.
  EXPECT_EQ(IS3WriteBMP(d, rgb.data(), kW, kH, kW * 3, 32, nullptr, 0, nullptr, 0), 0u);
  EXPECT_EQ(IS3CloseDest(d), 0);
  EXPECT_EQ(read_file(p), old);

  // A good write: the old file stays until the close, which keeps its mode.
  d = IS3OpenFileDest(p.c_str(), 0);
  EXPECT_GT(bmp(d), 0u);
  // After a good write the path still holds the old bytes; they change only at the close.
  EXPECT_EQ(read_file(p), old);
  EXPECT_EQ(IS3CloseDest(d), 1);
  EXPECT_TRUE(bmp_header(read_file(p)).ok);
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(files(), std::set<std::string>{"keep.bmp"});  // no temporary file left

  // A directory is no destination.
  EXPECT_EQ(IS3OpenFileDest(tmp_.dir().c_str(), 0), nullptr);
  // A path whose parent directory does not exist cannot be opened.
  EXPECT_EQ(IS3OpenFileDest(path("missing/x.bmp").c_str(), 0), nullptr);
  EXPECT_EQ(IS3OpenFileDest(nullptr, 0), nullptr);
  EXPECT_EQ(IS3CloseDest(nullptr), 0);
}

TEST_F(WriterDir, AppendingAddsToTheFileAndAFailureCutsItBack) {
  const Bytes rgba = picture(3, 2, true);
  const std::string p = path("log.bin");
  const Bytes old{'h', 'e', 'a', 'd'};
  write_file(p, old);
  // An append argument of 1 adds to the end of the existing file.
  ISDest* d = IS3OpenFileDest(p.c_str(), 1);
  ASSERT_NE(d, nullptr);
  const uint32_t n = IS3WriteTGA(d, rgba.data(), 3, 2, 12, 32, nullptr, 0);
  // This is the 18-byte TGA header plus 3 x 2 x 4 pixel bytes.
  EXPECT_EQ(n, 18u + 24u);
  EXPECT_EQ(IS3CloseDest(d), 1);
  EXPECT_EQ(read_file(p).size(), old.size() + n);
  // A TIFF counts its offsets from where it starts, so it can follow other data.
  d = IS3OpenFileDest(p.c_str(), 1);
  EXPECT_GT(IS3WriteTIFF(d, rgba.data(), 3, 2, 12, 32, nullptr, 0, nullptr, 0), 0u);
  EXPECT_EQ(IS3CloseDest(d), 1);
  const Bytes all = read_file(p);
  const std::string tif = path("tail.tif");
  // The bytes after the head and the TGA are cut out and decoded alone, which works only if the
  // TIFF offsets count from the TIFF's own start.
  write_file(tif, Bytes(all.begin() + std::ptrdiff_t(old.size() + n), all.end()));
  EXPECT_EQ(magick_decode(tif, "tiff").rgba, rgba);
  std::remove(tif.c_str());
  // A failed line writer: the file goes back to its old length.
  d = IS3OpenFileDest(p.c_str(), 1);
  ISLineWriter* lw = IS40_InitWriteTGALines(d, 3, 2, 32, nullptr, 0);
  // Only one of two rows is written, so the writer fails.
  IS40_WriteNextLine(lw, rgba.data());
  EXPECT_EQ(IS40_DestroyLineWriter(lw), 0u);
  EXPECT_EQ(IS3CloseDest(d), 0);
  // The file matches what it was before this append, with no partial TGA tail.
  EXPECT_EQ(read_file(p), all);
}

TEST_F(WriterDir, WritersRefuseWhatTheyDoNotWriteAndLeaveTheDestination) {
  const Bytes rgb = rgb_of(picture(kW, kH, false)), rgba = picture(kW, kH, true);
  // Index and palette buffers of zeros suffice, because every call is refused on its arguments.
  const Bytes idx(kW * kH, 0), pal(1024, 0);
  const uint8_t* p3 = rgb.data();
  const uint8_t* p4 = rgba.data();
  const IS3Resolution res{300, 300, 2};
  struct Case { const char* what; WriteFn write; };
  // The buffers hold only 7 x 5 pixels, so the 65501- and 30001-column cases must be refused from
  // their arguments before any pixel is read; "rows too short" gives a stride of 20 for 21 bytes,
  // and "png lines too short" gives 21 for 28.
  const Case cases[] = {
      {"bmp of 32 bits", [&](ISDest* d) { return IS3WriteBMP(d, p3, kW, kH, kW * 3, 32, nullptr, 0, nullptr, 0); }},
      {"bmp run-length", [&](ISDest* d) { return IS3WriteBMP(d, p3, kW, kH, kW * 3, 24, nullptr, 1, nullptr, 0); }},
      {"png of 16 bits", [&](ISDest* d) { return IS3WritePNG(d, p4, kW, kH, kW * 4, 16, 6, nullptr, 0, 0.0, nullptr, 0); }},
      {"png colour type 4", [&](ISDest* d) { return IS3WritePNG(d, p4, kW, kH, kW * 4, 8, 4, nullptr, 0, 0.0, nullptr, 0); }},
      {"png palette missing", [&](ISDest* d) { return IS3WritePNG(d, idx.data(), kW, kH, kW, 8, 3, nullptr, 0, 0.0, nullptr, 0); }},
      {"jpeg of 8 bits", [&](ISDest* d) { return IS3WriteJPG(d, p3, kW, kH, kW * 3, 90, 8, nullptr, 0); }},
      {"jpeg of 65501 columns", [&](ISDest* d) { return IS3WriteJPG(d, p3, 65501, 1, 65501 * 3, 90, 24, nullptr, 0); }},
      {"gif of 9 bits", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 0, 0, -1, 9, pal.data()); }},
      {"gif interlaced", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 1, 0, -1, 8, pal.data()); }},
      {"gif transparent 256", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 0, 0, 256, 8, pal.data()); }},
      {"gif background 16 of 16", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 0, 16, -1, 4, pal.data()); }},
      {"gif without palette", [&](ISDest* d) { return IS3Write8BitToGIF(d, idx.data(), kW, kH, kW, 0, 0, -1, 8, nullptr); }},
      {"pcx of 32 bits", [&](ISDest* d) { return IS3WritePCX(d, p4, kW, kH, kW * 4, 32, nullptr, 0); }},
      {"psd of 30001 columns", [&](ISDest* d) { return IS3WritePSD(d, p3, 30001, 1, 30001 * 3, 24, nullptr, 0); }},
      {"psd packbits", [&](ISDest* d) { return IS3WritePSD(d, p3, kW, kH, kW * 3, 24, nullptr, 1); }},
      {"tga of 24 bits", [&](ISDest* d) { return IS3WriteTGA(d, p3, kW, kH, kW * 3, 24, nullptr, 0); }},
      {"tga run-length", [&](ISDest* d) { return IS3WriteTGA(d, p4, kW, kH, kW * 4, 32, nullptr, 1); }},
      {"tiff lzw", [&](ISDest* d) { return IS3WriteTIFF(d, p4, kW, kH, kW * 4, 32, nullptr, 5, &res, 0); }},
      {"null pixels", [&](ISDest* d) { return IS3WriteTGA(d, nullptr, kW, kH, kW * 4, 32, nullptr, 0); }},
      {"width 0", [&](ISDest* d) { return IS3WriteTGA(d, p4, 0, kH, kW * 4, 32, nullptr, 0); }},
      {"negative height", [&](ISDest* d) { return IS3WriteBMP(d, p3, kW, -1, kW * 3, 24, nullptr, 0, nullptr, 0); }},
      {"rows too short", [&](ISDest* d) { return IS3WriteEMF(d, p3, kW, kH, kW * 3 - 1, 0); }},
      {"bmp lines of 8 bits", [&](ISDest* d) { return IS40_DestroyLineWriter(IS40_InitWriteBMPLines(d, kW, kH, 8, nullptr, 0, nullptr, 0)); }},
      {"png lines too short", [&](ISDest* d) { return IS40_DestroyLineWriter(IS40_InitWritePNGLines(d, kW, kH, kW * 3, 8, 6, nullptr, 0, 0.0, nullptr, 0)); }},
  };
  const std::string p = path("keep.png");
  write_file(p, Bytes{'o', 'l', 'd'});
  for (const Case& c : cases) {
    ISDest* d = IS3OpenFileDest(p.c_str(), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(c.write(d), 0u) << c.what;
    // The destination is still good for a write.
    EXPECT_GT(IS3WriteTGA(d, p4, 1, 1, 4, 32, nullptr, 0), 0u) << c.what;
    IS3CloseDest(d);
    // The close replaced the file with the TGA, so the old bytes are restored for the next case.
    write_file(p, Bytes{'o', 'l', 'd'});
  }
  EXPECT_EQ(IS3WriteBMP(nullptr, p3, kW, kH, kW * 3, 24, nullptr, 0, nullptr, 0), 0u);
  EXPECT_EQ(IS40_InitWriteTGALines(nullptr, kW, kH, 32, nullptr, 0), nullptr);
  // After all the cases, no temporary file is left beside the kept one.
  EXPECT_EQ(files(), std::set<std::string>{"keep.png"});
}

// ---- the colour quantiser --------------------------------------------------

struct Quantised {
  int32_t used = 0;
  Bytes idx, pal;
};

Quantised quantise(const Bytes& rgb, int32_t w, int32_t h, int32_t colours, int32_t passes = 20) {
  Quantised q;
  q.idx.assign(size_t(w) * h, 0xAA);
  // The 0xAA fill makes untouched bytes visible, so the check of unused palette entries proves the
  // quantiser wrote zeros there.
  q.pal.assign(1024, 0xAA);
  q.used = is5_QuantizeRGBTo8Bit(rgb.data(), w, h, w * 3, q.idx.data(), q.pal.data(), 1, passes, colours);
  return q;
}

Bytes through_palette(const Quantised& q) {
  Bytes out;
  // Each index maps to the first three bytes of its four-byte entry; the fourth byte is ignored.
  for (uint8_t i : q.idx) out.insert(out.end(), &q.pal[size_t(i) * 4], &q.pal[size_t(i) * 4] + 3);
  return out;
}

// A smooth image of 64 x 64 distinct colours.
Bytes gradient(int32_t w, int32_t h) {
  Bytes rgb;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      rgb.insert(rgb.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2)});
  return rgb;
}

TEST_F(WriterDir, MemoryDestinationsAndSourcesHoldWhatFilesHold) {
  const Bytes px = picture(kW, kH, true);
  const auto png = [&](ISDest* d) {
    return IS3WritePNG(d, px.data(), kW, kH, kW * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0);
  };
  ASSERT_TRUE(write_to(path("a.png"), png));
  ISDest* mem = IS3OpenMemoryDest();
  ASSERT_NE(mem, nullptr);
  ASSERT_GT(png(mem), 0u);
  uint32_t n = 0;
  // The returned buffer holds n bytes and is released with GlobalFree.
  void* bytes = IS3CloseMemoryDest(mem, &n);
  ASSERT_NE(bytes, nullptr);
  const Bytes in_memory(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + n);
  GlobalFree(bytes);
  EXPECT_EQ(in_memory, read_file(path("a.png")));
  // Writing to memory creates no file.
  EXPECT_EQ(files(), std::set<std::string>{"a.png"});

  // A source over memory reads like one over the file.
  ISSource* src = IS3OpenMemorySource(in_memory.data(), uint32_t(in_memory.size()));
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(IS3GuessFileType(src), IS_TYPE_PNG);
  uint32_t w = 0, h = 0;
  void* rgba = IS3ReadImageToRGBA(src, &w, &h);
  IS3CloseSource(src);
  ASSERT_NE(rgba, nullptr);
  // The pixels decode back exactly, alpha included.
  EXPECT_EQ(Bytes(static_cast<uint8_t*>(rgba), static_cast<uint8_t*>(rgba) + px.size()), px);
  GlobalFree(rgba);
  EXPECT_EQ(IS3OpenMemorySource(nullptr, 4), nullptr);
  EXPECT_EQ(IS3OpenMemorySource(in_memory.data(), 0), nullptr);

  // Nothing written, a write refused midway, or a file destination: no bytes.
  n = 7;
  EXPECT_EQ(IS3CloseMemoryDest(IS3OpenMemoryDest(), &n), nullptr);
  mem = IS3OpenMemoryDest();
  EXPECT_EQ(IS40_WriteNextLine(nullptr, px.data()), 0);
  ISLineWriter* lw = IS40_InitWritePNGLines(mem, kW, kH, kW * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0);
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(IS40_WriteNextLine(lw, px.data()), 1);
  EXPECT_EQ(IS40_DestroyLineWriter(lw), 0u);  // rows missing
  EXPECT_EQ(IS3CloseMemoryDest(mem, &n), nullptr);
  EXPECT_EQ(n, 7u);
  ISDest* file = IS3OpenFileDest(path("b.png").c_str(), 0);
  ASSERT_GT(png(file), 0u);
  // A file destination passed here is closed, and its file written, but no bytes are returned.
  EXPECT_EQ(IS3CloseMemoryDest(file, &n), nullptr);
  EXPECT_EQ(read_file(path("b.png")), in_memory) << "a file destination is closed as by IS3CloseDest";
  // Closed the ordinary way, a memory destination just lets its bytes go.
  mem = IS3OpenMemoryDest();
  ASSERT_GT(png(mem), 0u);
  // Closed with IS3CloseDest, a memory destination that holds a good write returns 1.
  EXPECT_EQ(IS3CloseDest(mem), 1);
}

TEST(Quantiser, AnImageOfFewColoursKeepsThemExactly) {
  const Bytes rgb = rgb_of(few_colours(kW, kH));
  std::set<uint32_t> distinct;  // colours packed as 0xRRGGBB
  // Each colour is packed into 24 bits, so equal colours collapse in the set.
  for (size_t i = 0; i < rgb.size(); i += 3) distinct.insert(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  ASSERT_LT(distinct.size(), 256u);
  const Quantised q = quantise(rgb, kW, kH, 0);
  // With a limit of 0, the palette gets exactly one entry for each distinct colour.
  EXPECT_EQ(q.used, int32_t(distinct.size()));
  EXPECT_EQ(through_palette(q), rgb);
  for (size_t i = size_t(q.used) * 4; i < 1024; ++i) EXPECT_EQ(q.pal[i], 0) << i;  // unused entries
  for (uint8_t i : q.idx) EXPECT_LT(i, q.used);
  // Exactly 256 colours still fit.
  Bytes all;
  // The first channel takes all 256 values, so the 16 x 16 image has 256 distinct colours.
  for (int v = 0; v < 256; ++v) all.insert(all.end(), {uint8_t(v), uint8_t(255 - v), uint8_t(v * 7)});
  const Quantised q256 = quantise(all, 16, 16, 256);
  EXPECT_EQ(q256.used, 256);
  EXPECT_EQ(through_palette(q256), all);
}

TEST(Quantiser, ManyColoursAreReducedWithASmallError) {
  const int32_t w = 64, h = 64;
  const Bytes rgb = gradient(w, h);
  for (int32_t colours : {256, 16}) {
    SCOPED_TRACE(colours);
    const Quantised q = quantise(rgb, w, h, colours);
    // A gradient of 4096 colours fills every allowed entry.
    ASSERT_EQ(q.used, colours);
    for (uint8_t i : q.idx) ASSERT_LT(i, colours);
    const Bytes got = through_palette(q);
    double sum = 0;
    // The sum is the mean absolute error per channel, compared below.
    for (size_t i = 0; i < rgb.size(); ++i) sum += std::abs(int(got[i]) - int(rgb[i]));
    // Squares of 4 x 4 (or 16 x 16) pixels a colour average about 3.5 (or 14)
    // here; a uniform 6 x 7 x 6 palette about 12.
    EXPECT_LT(sum / double(rgb.size()), colours == 256 ? 3.75 : 15.0);
    // The same input gives the same result.
    const Quantised again = quantise(rgb, w, h, colours);
    EXPECT_EQ(again.idx, q.idx);
    EXPECT_EQ(again.pal, q.pal);
  }
  // Refinement passes lower the error.
  auto error = [&](int32_t passes) {
    const Bytes got = through_palette(quantise(rgb, w, h, 16, passes));
    double sum = 0;
    // Squared error weighs large misses more; the operands are promoted to int, so negative
    // differences square correctly.
    for (size_t i = 0; i < rgb.size(); ++i) sum += double(got[i] - rgb[i]) * double(got[i] - rgb[i]);
    return sum;
  };
  // LE rather than LT: the passes must not make the result worse.
  EXPECT_LE(error(20), error(0));
}

TEST(Quantiser, BadArgumentsAreRefused) {
  const Bytes rgb = gradient(8, 8);
  Bytes idx(64), pal(1024);
  // A method of 2 is refused, while 1 is accepted elsewhere.
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 24, idx.data(), pal.data(), 2, 20, 0), 0);  // method
  // 101 passes are refused, while 20 are accepted.
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 24, idx.data(), pal.data(), 1, 101, 0), 0);
  // 257 colours are more than a palette of 1024 bytes holds.
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 24, idx.data(), pal.data(), 1, 20, 257), 0);
  // A stride of 23 is shorter than 8 pixels of 3 bytes.
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 23, idx.data(), pal.data(), 1, 20, 0), 0);  // row
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(nullptr, 8, 8, 24, idx.data(), pal.data(), 1, 20, 0), 0);
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 24, nullptr, pal.data(), 1, 20, 0), 0);
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(rgb.data(), 8, 8, 24, idx.data(), nullptr, 1, 20, 0), 0);
  Bytes shared(64 * 3 + 64);
  // An index buffer that begins inside the pixels, at byte 100 of 192, is refused.
  EXPECT_EQ(is5_QuantizeRGBTo8Bit(shared.data(), 8, 8, 24, shared.data() + 100, pal.data(), 1, 20, 0), 0);
  // None of the refused calls wrote to idx, which still holds its initial zeros.
  EXPECT_EQ(idx, Bytes(64, 0));
}

}  // namespace
