// File readers and the PNG writer of the imaging layer: round trips per
// format, type detection from content, resolution records, and truncated,
// corrupted and hostile files (every failure leaves the outputs untouched).
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"
#include "support/file_decoders.h"
#include "support/image_fixtures.h"

namespace files_test {

namespace {

using namespace image_fixtures;

// type stays -1 when the file cannot be opened, and rgba stays empty unless ok.
struct Read {
  bool ok = false;
  int32_t type = -1;
  uint32_t w = 0, h = 0;
  Bytes rgba;
};

// Opens, guesses, rewinds and reads as RGBA, the way the engine does.
Read read_image(const std::string& path) {
  Read r;
  ISSource* src = IS3OpenFileSource(path.c_str());
  if (!src) return r;
  r.type = IS3GuessFileType(src);
  // Guessing the type reads from the source, so it must be rewound before the full read.
  IS3Seek(src, 0, 0);
  // These sentinels let read_image verify that a failed read never writes the size outputs.
  uint32_t w = 0xDEAD, h = 0xBEEF;
  void* px = IS3ReadImageToRGBA(src, &w, &h);
  IS3CloseSource(src);
  if (!px) {
    EXPECT_EQ(w, 0xDEADu);  // outputs untouched on failure
    EXPECT_EQ(h, 0xBEEFu);
    return r;
  }
  r.ok = true;
  r.w = w;
  r.h = h;
  r.rgba.assign(static_cast<uint8_t*>(px), static_cast<uint8_t*>(px) + size_t(w) * h * 4);
  // The reader's pixel block is released with GlobalFree after the copy.
  GlobalFree(px);
  return r;
}

// Writes bytes to a temporary file under the given name, reads it back and deletes the file.
Read read_bytes(const std::string& name, const Bytes& b) {
  const std::string p = temp_path(name);
  write_file(p, b);
  Read r = read_image(p);
  std::remove(p.c_str());
  return r;
}

// Big-endian writers for the PSD headers; put16 and put32 from the fixtures write the
// little-endian fields.
void put16be(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
void put32be(Bytes& b, uint32_t v) { put16be(b, v >> 16); put16be(b, v & 0xFFFF); }

// 16-bit RGBA PNG through libpng: each sample is the picture's byte as its
// high byte; the reader keeps the stored values (no gamma conversion).
Bytes make_png16(const Bytes& rgba, uint32_t w, uint32_t h) {
  const std::string p = temp_path("w16.png");
  FILE* f = std::fopen(p.c_str(), "wb");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // Adam7 interlacing is used as well, so the reader must also undo interlacing at 16 bits.
  png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_ADAM7, 0, 0);
  png_write_info(png, info);
  Bytes rows(size_t(w) * h * 8);
  std::vector<png_bytep> rp(h);
  // Each 8-bit value becomes the high byte, with low byte 0x33. Value 200 is stored as 0xC833
  // (51251); keeping the high byte gives 200, while scaling by 255/65535 would give 199.
  for (size_t i = 0; i < size_t(w) * h * 4; ++i) { rows[i * 2] = rgba[i]; rows[i * 2 + 1] = 0x33; }
  for (uint32_t y = 0; y < h; ++y) rp[y] = &rows[size_t(y) * w * 8];
  png_write_image(png, rp.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  Bytes b = read_file(p);
  std::remove(p.c_str());
  return b;
}

// Palette (colour type 3) or grey (0) PNG through our writer.
Bytes make_png_indexed(const Bytes& rgba, uint32_t w, uint32_t h, bool grey) {
  Bytes idx, pal;
  // The grey image uses each pixel's red byte as its level. The palette image collects distinct
  // RGB triples in first-seen order, each with a zero fourth byte, and stores the entry's position
  // as the index.
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    if (grey) { idx.push_back(rgba[i * 4]); continue; }
    size_t k = 0;
    while (k < pal.size() / 4 && std::memcmp(&pal[k * 4], &rgba[i * 4], 3) != 0) ++k;
    if (k == pal.size() / 4) { pal.insert(pal.end(), &rgba[i * 4], &rgba[i * 4] + 3); pal.push_back(0); }
    idx.push_back(uint8_t(k));
  }
  const std::string p = temp_path("wi.png");
  ISDest* d = IS3OpenFileDest(p.c_str(), 0);
  // The rows are passed with a stride of w bytes at depth 8; colour type 0 takes no palette.
  EXPECT_GT(IS3WritePNG(d, idx.data(), int32_t(w), int32_t(h), int32_t(w), 8, grey ? 0 : 3,
                        grey ? nullptr : pal.data(), int32_t(pal.size() / 4), 0.0, nullptr, 0),
            0u);
  IS3CloseDest(d);
  Bytes b = read_file(p);
  std::remove(p.c_str());
  return b;
}

// The giflib output callback appends each chunk to the Bytes held in UserData and reports all len
// bytes as written.
int gif_write(GifFileType* g, const GifByteType* data, int len) {
  auto* out = static_cast<Bytes*>(g->UserData);
  out->insert(out->end(), data, data + len);
  return len;
}

// GIF of the picture's colours; pixels with alpha < 128 use a transparent index.
Bytes make_gif(const Bytes& rgba, uint32_t w, uint32_t h, bool interlace) {
  std::vector<uint32_t> colours;
  Bytes idx;
  const int transparent = 255;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    // Index 255 is reserved for transparency; pixels with alpha below 128 take it, and the same
    // cut is applied in binary_alpha.
    if (rgba[i * 4 + 3] < 128) { idx.push_back(uint8_t(transparent)); continue; }
    const uint32_t c = uint32_t(rgba[i * 4] | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2] << 16);
    size_t k = 0;
    while (k < colours.size() && colours[k] != c) ++k;
    if (k == colours.size()) colours.push_back(c);
    idx.push_back(uint8_t(k));
  }
  Bytes out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gif_write, &err);
  GifColorType cols[256] = {};
  for (size_t k = 0; k < colours.size(); ++k) cols[k] = {uint8_t(colours[k]), uint8_t(colours[k] >> 8), uint8_t(colours[k] >> 16)};
  ColorMapObject* map = GifMakeMapObject(256, cols);
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, int(w), int(h), 8, 0, map);
  // This is the graphic control block body: flag 1 sets transparency, and the last byte names
  // index 255.
  GifByteType gce[4] = {1, 0, 0, uint8_t(transparent)};
  EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, gce);
  EGifPutImageDesc(g, 0, 0, int(w), int(h), interlace, nullptr);
  if (interlace) {
    // Interlaced GIF rows go out in four passes. For 11 rows: 0, 8; then 4; then 2, 6, 10; then 1,
    // 3, 5, 7, 9. EGifPutLine takes lines in file order.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (uint32_t y = uint32_t(start[pass]); y < h; y += uint32_t(step[pass])) EGifPutLine(g, &idx[size_t(y) * w], int(w));
  } else {
    for (uint32_t y = 0; y < h; ++y) EGifPutLine(g, &idx[size_t(y) * w], int(w));
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// A GIF of palette indexes whose LZW code table, once full, is used as it
// stands: no clear code follows the 4096th code (a "deferred clear", which
// the format allows). Codes widen from 9 to 12 bits as the table grows; with
// 256 colours of noise the table fills long before the last pixel. The
// transparent index, when not -1, goes into a graphic control block.
Bytes make_gif_deferred_clear(const Bytes& idx, uint32_t w, uint32_t h, const Bytes& rgb_palette,
                              bool interlace, int transparent) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, w); put16(b, h);
  // 0xF7 sets the global colour table flag with size field 7, that is 2^(7+1) = 256 entries of 3
  // bytes.
  b.push_back(0xF7); b.push_back(0); b.push_back(0);  // 256-colour global table
  b.insert(b.end(), rgb_palette.begin(), rgb_palette.end());
  if (transparent >= 0) {
    const uint8_t gce[] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0};
    b.insert(b.end(), std::begin(gce), std::end(gce));
  }
  b.push_back(0x2C);
  put16(b, 0); put16(b, 0); put16(b, w); put16(b, h);
  b.push_back(interlace ? 0x40 : 0);
  // With a minimum code size of 8, the clear code is 256, the end code is 257 and the first free
  // code is 258, matching next.
  b.push_back(8);  // minimum code size
  // The stream of indexes in the file's row order.
  std::vector<uint32_t> rows;
  if (interlace) {
    static const uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (uint32_t y = start[pass]; y < h; y += step[pass]) rows.push_back(y);
  } else {
    for (uint32_t y = 0; y < h; ++y) rows.push_back(y);
  }
  Bytes stream;
  for (uint32_t y : rows) stream.insert(stream.end(), &idx[size_t(y) * w], &idx[size_t(y) * w] + w);
  Bytes packed;
  uint32_t acc = 0, nbits = 0, width = 9, next = 258;
  // Codes are packed least significant bit first at the current width, and whole bytes are flushed
  // as they fill.
  auto emit = [&](uint32_t code) {
    acc |= code << nbits;
    nbits += width;
    while (nbits >= 8) {
      packed.push_back(uint8_t(acc));
      acc >>= 8;
      nbits -= 8;
    }
  };
  // A dense table of 4096 * 256 entries maps a (prefix code, next byte) pair to its code, with -1
  // for none.
  std::vector<int32_t> table(size_t(4096) * 256, -1);  // (prefix code, byte) -> code
  // The single clear code at the start; none follows later, even once the table is full.
  emit(256);
  uint32_t prefix = stream[0];
  bool full_seen = false;
  for (size_t i = 1; i < stream.size(); ++i) {
    const uint8_t c = stream[i];
    const int32_t known = table[size_t(prefix) * 256 + c];
    if (known >= 0) {
      prefix = uint32_t(known);
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[size_t(prefix) * 256 + c] = int32_t(next++);
      // Width 9 grows to 10 once next passes 512, right after code 512 is assigned. Growth stops
      // at 12 bits.
      if (next > (1u << width) && width < 12) ++width;
    } else {
      // With next at 4096 no entry is added; codes keep being emitted from the full table at 12
      // bits.
      full_seen = true;
    }
    prefix = c;
  }
  emit(prefix);
  emit(257);
  // Leftover bits that do not fill a byte are flushed as a final partial byte.
  if (nbits > 0) packed.push_back(uint8_t(acc));
  EXPECT_TRUE(full_seen) << "the picture does not fill the code table";
  // Image data is split into sub-blocks of at most 255 bytes, each preceded by its length. A
  // zero-length block ends the data, and 0x3B ends the file.
  for (size_t at = 0; at < packed.size(); at += 255) {
    const size_t n = std::min<size_t>(255, packed.size() - at);
    b.push_back(uint8_t(n));
    b.insert(b.end(), packed.begin() + std::ptrdiff_t(at), packed.begin() + std::ptrdiff_t(at + n));
  }
  b.push_back(0);
  b.push_back(0x3B);
  return b;
}

Bytes make_tiff(const Bytes& rgba, uint32_t w, uint32_t h, float dpi) {
  const std::string p = temp_path("w.tif");
  TIFF* t = TIFFOpen(p.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  // The file uses LZW compression with unassociated alpha, and two rows per strip, so the 4-row
  // picture spans two strips.
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 2);
  for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, const_cast<uint8_t*>(&rgba[size_t(y) * w * 4]), y, 0);
  TIFFClose(t);
  Bytes b = read_file(p);
  std::remove(p.c_str());
  return b;
}

// PSD, RGB with the merged alpha (negative layer count), raw or PackBits.
Bytes make_psd(const Bytes& rgba, uint32_t w, uint32_t h, bool rle, uint32_t dpi) {
  Bytes b = {'8', 'B', 'P', 'S'};
  put16be(b, 1); b.insert(b.end(), 6, 0);
  // PSD header after the 6 reserved bytes: 4 channels, height, width, depth 8 and colour mode 3.
  put16be(b, 4); put32be(b, h); put32be(b, w); put16be(b, 8); put16be(b, 3);
  put32be(b, 0);  // colour mode data
  Bytes res = {'8', 'B', 'I', 'M'};
  put16be(res, 1005); res.push_back(0); res.push_back(0);
  // The 16-byte resource body stores each resolution as dpi << 16, a 16.16 fixed-point value, and
  // follows each with two 16-bit fields of 1.
  put32be(res, 16); put32be(res, dpi << 16); put16be(res, 1); put16be(res, 1); put32be(res, dpi << 16); put16be(res, 1); put16be(res, 1);
  put32be(b, uint32_t(res.size())); b.insert(b.end(), res.begin(), res.end());
  // Layer and mask section with only a layer count of -1.
  put32be(b, 8); put32be(b, 2); put16be(b, 0xFFFF); put16be(b, 0);
  put16be(b, rle ? 1 : 0);
  if (!rle) {
    // Raw data is planar: all red bytes, then green, blue and alpha.
    for (int c = 0; c < 4; ++c)
      for (size_t i = 0; i < size_t(w) * h; ++i) b.push_back(rgba[i * 4 + size_t(c)]);
    return b;
  }
  // One literal run per row (rows shorter than 128 pixels).
  Bytes data;
  std::vector<uint32_t> counts;
  for (int c = 0; c < 4; ++c)
    for (uint32_t y = 0; y < h; ++y) {
      // PackBits control byte n (0..127) means n + 1 literal bytes follow. For w = 5, the control
      // byte 4 precedes 5 samples, so each row takes 6 bytes.
      data.push_back(uint8_t(w - 1));
      for (uint32_t x = 0; x < w; ++x) data.push_back(rgba[(size_t(y) * w + x) * 4 + size_t(c)]);
      counts.push_back(w + 1);
    }
  // The 16-bit byte counts, one per channel row, must come before all compressed rows.
  for (uint32_t k : counts) put16be(b, k);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// PCX: 24-bit planar (3 planes) run-length coded.
Bytes make_pcx(const Bytes& rgba, uint32_t w, uint32_t h) {
  Bytes b(128, 0);
  // The header fields are the 0x0A marker, version 5, run-length encoding 1 and 8 bits per plane
  // sample. The window's maximum x and y follow as w - 1 and h - 1, little-endian.
  b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
  b[8] = uint8_t(w - 1); b[9] = uint8_t((w - 1) >> 8); b[10] = uint8_t(h - 1); b[11] = uint8_t((h - 1) >> 8);
  b[65] = 3;
  // Bytes per line are rounded up to even: 5 becomes 6. Each scanline holds its red, green and
  // blue planes in turn, and the padding byte is 0.
  const uint32_t bpl = w + (w & 1);
  b[66] = uint8_t(bpl); b[67] = uint8_t(bpl >> 8);
  for (uint32_t y = 0; y < h; ++y)
    for (int c = 0; c < 3; ++c)
      for (uint32_t x = 0; x < bpl; ++x) {
        const uint8_t v = x < w ? rgba[(size_t(y) * w + x) * 4 + size_t(c)] : 0;
        // A literal byte of 0xC0 or above would be read as a run count, so it is written as a
        // one-byte run, 0xC1 followed by the value.
        if (v >= 0xC0) b.push_back(0xC1);
        b.push_back(v);
      }
  return b;
}

// TGA: 32-bit true colour, bottom-up, raw (type 2) or run-length (type 10).
Bytes make_tga(const Bytes& rgba, uint32_t w, uint32_t h, bool rle) {
  Bytes b = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Descriptor 8 gives 8 alpha bits with bottom-left origin, which is why rows are written from
  // the last one up. Pixels are stored blue, green, red, alpha.
  put16(b, w); put16(b, h); b.push_back(32); b.push_back(8);
  for (uint32_t yy = 0; yy < h; ++yy) {
    const uint32_t y = h - 1 - yy;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      if (rle) b.push_back(0);  // a raw packet of one pixel
      b.push_back(p[2]); b.push_back(p[1]); b.push_back(p[0]); b.push_back(p[3]);
    }
  }
  return b;
}

// GIF keeps only on/off alpha: transparent pixels read back as 0, 0, 0, 0.
Bytes binary_alpha(Bytes g) {
  for (size_t i = 0; i < g.size() / 4; ++i) {
    const bool on = g[i * 4 + 3] >= 128;
    if (!on) g[i * 4] = g[i * 4 + 1] = g[i * 4 + 2] = 0;
    g[i * 4 + 3] = on ? 255 : 0;
  }
  return g;
}

// BMP variants: 8-bit run-length coded (runs of one index), or 16-bit with
// 5-6-5 masks.
Bytes make_bmp_rle8(const Bytes& rgba, uint32_t w, uint32_t h) {
  Bytes plain = make_bmp(rgba, w, h, 8);
  // Byte 46 holds the 8-bit file's palette entry count. Pixel data starts after the 14-byte file
  // header, the 40-byte info header and 4 bytes per entry.
  const uint32_t colours = plain[46];
  const uint32_t off = 14 + 40 + colours * 4;
  const uint32_t row = (w + 3) & ~3u;
  Bytes data;
  for (uint32_t y = 0; y < h; ++y) {  // stream rows bottom first, like the file's rows
    // Each pixel becomes a run of one (1, index). Each row ends with 0, 0, and the bitmap ends
    // with 0, 1; those two bytes are the fixture's optional tail.
    for (uint32_t x = 0; x < w; ++x) { data.push_back(1); data.push_back(plain[off + y * row + x]); }
    data.push_back(0); data.push_back(0);
  }
  data.push_back(0); data.push_back(1);
  Bytes b(plain.begin(), plain.begin() + off);
  // Byte 30 is the compression field; the pixel data copied from the 8-bit file is dropped and
  // replaced by the coded stream.
  b[30] = 1;  // compression: run-length 8
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes make_bmp565(const Bytes& rgba, uint32_t w, uint32_t h) {
  // Rows are padded to 32 bits: w = 5 takes 80 bits, rounded to 96, that is 12 bytes.
  const uint32_t row = ((w * 16 + 31) / 32) * 4;
  const uint32_t off = 14 + 40 + 12;
  Bytes b = {'B', 'M'};
  put32(b, off + row * h); put32(b, 0); put32(b, off);
  put32(b, 40); put32(b, w); put32(b, h); put16(b, 1); put16(b, 16); put32(b, 3);
  put32(b, row * h); put32(b, 0); put32(b, 0); put32(b, 0); put32(b, 0);
  // The three masks after the header, compression 3, give 5 bits of red, 6 of green and 5 of blue.
  // Dropping low bits is why this fixture allows a tolerance of 8.
  put32(b, 0xF800); put32(b, 0x07E0); put32(b, 0x001F);
  for (uint32_t yy = 0; yy < h; ++yy) {
    const uint32_t y = h - 1 - yy;
    Bytes r;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      put16(r, uint32_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)));
    }
    r.resize(row, 0);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

// PCX with 8-bit indexes and the 256-colour palette at the end.
Bytes make_pcx8(const Bytes& rgba, uint32_t w, uint32_t h) {
  const auto [colours, idx] = indexed_colours(rgba, w, h);
  Bytes b(128, 0);
  b[0] = 0x0A; b[1] = 5; b[2] = 1; b[3] = 8;
  // A single plane of 8-bit indexes; the sides here fit in one byte each.
  b[8] = uint8_t(w - 1); b[10] = uint8_t(h - 1); b[65] = 1;
  const uint32_t bpl = w + (w & 1);
  b[66] = uint8_t(bpl);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < bpl; ++x) {
      const uint8_t v = x < w ? idx[size_t(y) * w + x] : 0;
      // Writing every byte as a run of one also covers index values of 0xC0 and above.
      b.push_back(0xC1);  // every byte as a run of one
      b.push_back(v);
    }
  // The 0x0C marker precedes 256 three-byte palette entries, unused ones zero.
  b.push_back(0x0C);
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t c = k < colours.size() ? colours[k] : 0;
    b.push_back(uint8_t(c)); b.push_back(uint8_t(c >> 8)); b.push_back(uint8_t(c >> 16));
  }
  return b;
}

// TGA colour-mapped and run-length coded (type 9), top row first.
Bytes make_tga_mapped(const Bytes& rgba, uint32_t w, uint32_t h) {
  const auto [colours, idx] = indexed_colours(rgba, w, h);
  // Colour map type 1 and image type 9. The map starts at 0, has one entry per colour and 24 bits
  // per entry.
  Bytes b = {0, 1, 9};
  put16(b, 0); put16(b, uint32_t(colours.size())); b.push_back(24);
  // Descriptor 0x20 sets top-left origin, so rows follow in picture order.
  put16(b, 0); put16(b, 0); put16(b, w); put16(b, h); b.push_back(8); b.push_back(0x20);
  for (uint32_t c : colours) { b.push_back(uint8_t(c >> 16)); b.push_back(uint8_t(c >> 8)); b.push_back(uint8_t(c)); }
  // Pairs of equal neighbours would make run packets; here every pixel is a
  // one-pixel run packet.
  for (uint8_t v : idx) { b.push_back(0x80); b.push_back(v); }
  return b;
}

// PSD, 16-bit grey, raw: each sample is the picture's red byte as its high byte.
Bytes make_psd_grey16(const Bytes& rgba, uint32_t w, uint32_t h) {
  Bytes b = {'8', 'B', 'P', 'S'};
  put16be(b, 1); b.insert(b.end(), 6, 0);
  // A 16-bit image with one channel, mode 1. Colour mode, resource and layer sections are empty,
  // and compression is 0.
  put16be(b, 1); put32be(b, h); put32be(b, w); put16be(b, 16); put16be(b, 1);
  put32be(b, 0); put32be(b, 0); put32be(b, 0);
  put16be(b, 0);
  // The low byte 0x55 must be dropped: the read keeps the high byte, the picture's red.
  for (size_t i = 0; i < size_t(w) * h; ++i) { b.push_back(rgba[i * 4]); b.push_back(0x55); }
  return b;
}

// Expected result for grey formats: every channel equals the red byte, fully opaque.
Bytes grey_of_red(Bytes g) {
  for (size_t i = 0; i < g.size() / 4; ++i) { g[i * 4 + 1] = g[i * 4 + 2] = g[i * 4]; g[i * 4 + 3] = 255; }
  return g;
}

struct Fixture {
  const char* name;
  Bytes bytes;
  int32_t type;
  bool alpha;       // the file keeps alpha
  int tolerance;    // per channel (lossy formats)
  // For example, the GIF's final 0 block terminator and 0x3B trailer, which a reader may stop
  // before.
  size_t optional;  // trailing bytes a reader may not need
};

std::vector<Fixture> fixtures() {
  const uint32_t w = 5, h = 4;
  // a keeps alpha and o is opaque; the GIF fixture starts from a already reduced to on/off alpha.
  const Bytes a = picture(w, h, true), o = picture(w, h, false);
  const Bytes g = binary_alpha(a);
  return {
      {"png", make_png(a, w, h, nullptr), IS_TYPE_PNG, true, 0, 0},
      {"bmp24", make_bmp(o, w, h, 24), IS_TYPE_BMP, false, 0, 0},
      {"bmp32", make_bmp(a, w, h, 32), IS_TYPE_BMP, true, 0, 0},
      {"bmp8", make_bmp(o, w, h, 8), IS_TYPE_BMP, false, 0, 0},
      {"jpeg", make_jpeg(o, w, h, 1, 72), IS_TYPE_JPEG, false, 40, 0},
      {"gif", make_gif(g, w, h, false), IS_TYPE_GIF, true, 0, 2},
      {"gif_interlaced", make_gif(binary_alpha(picture(w, 11, true)), w, 11, true), IS_TYPE_GIF, true, 0, 2},
      {"tiff", make_tiff(a, w, h, 300.0f), IS_TYPE_TIFF, true, 0, 0},
      {"psd_raw", make_psd(a, w, h, false, 150), IS_TYPE_PSD, true, 0, 0},
      {"psd_rle", make_psd(a, w, h, true, 150), IS_TYPE_PSD, true, 0, 0},
      {"pcx", make_pcx(o, w, h), IS_TYPE_PCX, false, 0, 0},
      {"tga", make_tga(a, w, h, false), IS_TYPE_TGA, true, 0, 0},
      {"tga_rle", make_tga(a, w, h, true), IS_TYPE_TGA, true, 0, 0},
      {"emf", make_emf(o, w, h), IS_TYPE_EMF, false, 0, 0},
      {"wmf", make_wmf(o, w, h), IS_TYPE_WMF, false, 0, 0},
      {"bmp_rle8", make_bmp_rle8(o, w, h), IS_TYPE_BMP, false, 0, 2},
      {"bmp565", make_bmp565(o, w, h), IS_TYPE_BMP, false, 8, 0},
      {"pcx8", make_pcx8(o, w, h), IS_TYPE_PCX, false, 0, 0},
      {"tga_mapped", make_tga_mapped(o, w, h), IS_TYPE_TGA, false, 0, 0},
      {"psd_grey16", make_psd_grey16(o, w, h), IS_TYPE_PSD, false, 0, 0},
      {"png16", make_png16(a, w, h), IS_TYPE_PNG, true, 0, 0},
      {"png_palette", make_png_indexed(o, w, h, false), IS_TYPE_PNG, false, 0, 0},
      {"png_grey", make_png_indexed(o, w, h, true), IS_TYPE_PNG, false, 0, 0},
  };
}

Bytes expected_pixels(const Fixture& f, uint32_t w, uint32_t h) {
  const std::string n = f.name;
  // A name starting with "gif" gets on/off alpha. This also covers the 11-row fixture, since h is
  // passed in.
  if (n.rfind("gif", 0) == 0) return binary_alpha(picture(w, h, true));
  if (n == "psd_grey16" || n == "png_grey") return grey_of_red(picture(w, h, false));
  return picture(w, h, f.alpha);
}

}  // namespace

TEST(ImagingFiles, EveryFormatRoundTripsWithItsTypeFromContent) {
  for (const auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    // The name says nothing: every fixture is saved as ".dat".
    const Read r = read_bytes(std::string(f.name) + ".dat", f.bytes);
    EXPECT_EQ(r.type, f.type);
    ASSERT_TRUE(r.ok);
    const uint32_t h = std::string(f.name) == "gif_interlaced" ? 11 : 4;
    ASSERT_EQ(r.w, 5u);
    ASSERT_EQ(r.h, h);
    const Bytes want = expected_pixels(f, 5, h);
    int worst = 0;
    // The largest per-byte difference must stay within the fixture's tolerance: 40 for JPEG, 8 for
    // 5-6-5 BMP, 0 otherwise.
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(int(want[i]) - int(r.rgba[i])));
    EXPECT_LE(worst, f.tolerance);
  }
}

TEST(ImagingFiles, TruncatedFilesFailAndLeaveOutputs) {
  for (const auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    const size_t n = f.bytes.size();
    // Every prefix shorter than n - optional must fail, starting with the empty file. For a GIF of
    // n bytes that means lengths 0 up to n - 3.
    for (size_t len = 0; len + f.optional < n; ++len) {
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(len));
      const Read r = read_bytes("cut.dat", cut);
      EXPECT_FALSE(r.ok) << "length " << len << " of " << n;
    }
  }
}

// Rounds of random damage per fixture; MRL_FUZZ_ROUNDS raises it for a long run.
int fuzz_rounds() {
  const char* v = std::getenv("MRL_FUZZ_ROUNDS");
  // A non-numeric value makes atoi return 0, which max raises to 1 round.
  return v ? std::max(1, std::atoi(v)) : 60;
}

// Seeded random damage: readers may fail or succeed, but never touch memory
// outside the file or their result (the sanitizer build checks that).
TEST(ImagingFiles, RandomlyDamagedFilesAreReadSafely) {
  // A fixed seed damages the same bytes on every run, so a failure can be repeated. next yields 15
  // bits.
  uint32_t state = 12345;
  auto next = [&] { state = state * 214013u + 2531011u; return (state >> 16) & 0x7FFF; };
  for (const auto& f : fixtures()) {
    SCOPED_TRACE(f.name);
    for (int round = 0; round < fuzz_rounds(); ++round) {
      Bytes b = f.bytes;
      const int hits = 1 + int(next() % 4);
      // One to four bytes anywhere in the file are overwritten.
      for (int k = 0; k < hits; ++k) b[next() % b.size()] = uint8_t(next());
      const Read r = read_bytes("damaged.dat", b);
      if (r.ok) {
        // On success the pixel block must match the reported size.
        EXPECT_EQ(r.rgba.size(), size_t(r.w) * r.h * 4);
      }
    }
  }
}

TEST(ImagingFiles, HostileHeadersAreRefusedBeforeAllocation) {
  const Bytes a = picture(5, 4, true);
  // Returns a copy of b with bytes overwritten from offset at onward.
  auto patched = [](Bytes b, size_t at, std::initializer_list<uint8_t> v) {
    for (uint8_t x : v) b[at++] = x;
    return b;
  };
  const Bytes png = make_png(a, 5, 4, nullptr);
  const Bytes bmp = make_bmp(a, 5, 4, 24);
  const Bytes psd = make_psd(a, 5, 4, false, 72);
  const Bytes tga = make_tga(a, 5, 4, false);
  const Bytes pcx = make_pcx(a, 5, 4);
  struct Case { const char* what; Bytes bytes; };
  const Case cases[] = {
      // 65536 x 65536 RGBA is 16 GiB: refused although each side is fine.
      {"png 65536 x 65536", patched(png, 16, {0, 1, 0, 0, 0, 1, 0, 0})},
      {"png width 2^31-1", patched(png, 16, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"bmp 100000 x 100000", patched(patched(bmp, 18, {0xA0, 0x86, 0x01, 0}), 22, {0xA0, 0x86, 0x01, 0})},
      {"bmp height INT32_MIN", patched(bmp, 22, {0, 0, 0, 0x80})},
      {"8-bit bmp with 2^31 palette entries", patched(make_bmp(a, 5, 4, 8), 46, {0, 0, 0, 0x80})},
      {"8-bit bmp with 257 palette entries", patched(make_bmp(a, 5, 4, 8), 46, {1, 1, 0, 0})},
      {"bmp bit count 7", patched(bmp, 28, {7, 0})},
      {"bmp pixel offset past the end", patched(bmp, 10, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"psd 2^30 x 4", patched(psd, 14, {0x40, 0, 0, 0})},
      {"psd resource length past the end", patched(psd, 30, {0x7F, 0xFF, 0xFF, 0xFF})},
      {"tga 65535 x 65535 rle", patched(patched(tga, 2, {10}), 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      // A true-colour image may carry a map it does not use, of any entry
      // size: a map of 0-bit entries where the header ends the file is
      // skipped, not decoded from the bytes after it.
      {"run-length tga header with an unused map, no pixels",
       patched(Bytes(tga.begin(), tga.begin() + 18), 1, {1, 10, 0, 0, 1, 0, 0})},
      {"pcx 65535 x 65535", patched(pcx, 8, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"pcx bytes per line too short", patched(pcx, 66, {1, 0})},
  };
  for (const auto& c : cases) EXPECT_FALSE(read_bytes("hostile.dat", c.bytes).ok) << c.what;
}

TEST(ImagingFiles, UnknownContentAndMissingFilesFail) {
  EXPECT_EQ(IS3OpenFileSource(nullptr), nullptr);
  EXPECT_EQ(IS3OpenFileSource(temp_path("does-not-exist").c_str()), nullptr);
  // The ".png" name does not help: content alone decides, and text is unknown.
  const Read text = read_bytes("text.png", Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  EXPECT_EQ(text.type, IS_TYPE_UNKNOWN);
  EXPECT_FALSE(text.ok);
  EXPECT_FALSE(read_bytes("empty.png", Bytes{}).ok);
}

TEST(ImagingFiles, DimensionsCarryTheResolutionRecord) {
  const Bytes a = picture(5, 4, true);
  // 11811 pixels per metre is about 300 per inch (11811 / 39.37).
  const IS3Resolution ppm300 = {11811, 11811, 1};
  struct Case { const char* name; Bytes bytes; int32_t type; IS3Resolution want; };
  const Case cases[] = {
      {"png", make_png(a, 5, 4, &ppm300), IS_TYPE_PNG, {11811, 11811, 1}},
      {"png without pHYs", make_png(a, 5, 4, nullptr), IS_TYPE_PNG, {0, 0, 0}},
      {"bmp", make_bmp(a, 5, 4, 24, 3780), IS_TYPE_BMP, {3780, 3780, 2}},
      {"jpeg dpi", make_jpeg(a, 5, 4, 1, 96), IS_TYPE_JPEG, {96, 96, 1}},
      {"jpeg dpcm", make_jpeg(a, 5, 4, 2, 59), IS_TYPE_JPEG, {59, 59, 2}},
      {"tiff", make_tiff(a, 5, 4, 300.0f), IS_TYPE_TIFF, {300, 300, 2}},
      {"psd", make_psd(a, 5, 4, false, 150), IS_TYPE_PSD, {150, 150, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = temp_path("dims.dat");
    write_file(p, c.bytes);
    ISSource* src = IS3OpenFileSource(p.c_str());
    ASSERT_NE(src, nullptr);
    ASSERT_EQ(IS3GuessFileType(src), c.type);
    IS3Seek(src, 0, 0);
    uint32_t w = 0, h = 0;
    // The sentinel 9s show that a PNG without pHYs sets the record to zeros rather than leaving
    // it.
    IS3Resolution res = {9, 9, 9};
    ASSERT_EQ(IS3GetImageDims(src, c.type, &w, &h, &res), 1);
    EXPECT_EQ(w, 5u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(res.x, c.want.x);
    EXPECT_EQ(res.y, c.want.y);
    EXPECT_EQ(res.unit, c.want.unit);
    // Asking for another type's dimensions fails.
    EXPECT_EQ(IS3GetImageDims(src, c.type == IS_TYPE_PNG ? IS_TYPE_BMP : IS_TYPE_PNG, &w, &h, &res), 0);
    IS3CloseSource(src);
    std::remove(p.c_str());
  }
}

TEST(ImagingFiles, MetafilesRenderAtTheAskedSizeOverTheBackground) {
  // A 2 x 2 bitmap drawn into the left half of a 4 x 2 window.
  Bytes bmp_px = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 255};
  const Bytes dib = make_dib24(bmp_px, 2, 2);
  Bytes b;
  // A placeable header with bounds 0, 0, 4, 2 and 96 units per inch, followed by the standard
  // metafile header.
  put32(b, 0x9AC6CDD7); put16(b, 0); put16(b, 0); put16(b, 0); put16(b, 4); put16(b, 2); put16(b, 96); put32(b, 0); put16(b, 0);
  put16(b, 1); put16(b, 9); put16(b, 0x300); put32(b, 0); put16(b, 0); put32(b, 0); put16(b, 0);
  Bytes r;
  // The record's 32-bit size is left 0 here and patched below, once its length in 16-bit words is
  // known.
  put32(r, 0); put16(r, 0x0F43);
  put32(r, 0x00CC0020); put16(r, 0); put16(r, 2); put16(r, 2); put16(r, 0); put16(r, 0);
  put16(r, 2); put16(r, 2); put16(r, 0); put16(r, 0);
  r.insert(r.end(), dib.begin(), dib.end());
  // Records are counted in 16-bit words, so an odd byte count is padded first.
  if (r.size() & 1) r.push_back(0);
  const uint32_t words = uint32_t(r.size() / 2);
  r[0] = uint8_t(words); r[1] = uint8_t(words >> 8);
  b.insert(b.end(), r.begin(), r.end());
  // The closing 3-word record.
  put32(b, 3); put16(b, 0);
  const std::string p = temp_path("meta.wmf");
  write_file(p, b);
  uint32_t w = 0, h = 0;
  // At 8 x 4 the 4 x 2 window scales by 2, so the 2 x 2 bitmap fills pixels 0..3 of each row. The
  // background 0x332211 reads back low byte first.
  auto* rgb = static_cast<uint8_t*>(IS40_ReadMetafileToRGB(p.c_str(), 8, 4, 0x332211, &w, &h, 0));
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(h, 4u);
  auto px = [&](uint32_t x, uint32_t y) { const uint8_t* q = rgb + (size_t(y) * w + x) * 3; return std::vector<int>{q[0], q[1], q[2]}; };
  EXPECT_EQ(px(0, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(px(3, 0), (std::vector<int>{0, 255, 0}));
  // The bitmap's second row, blue, lands at the bottom of the drawn area.
  EXPECT_EQ(px(1, 3), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(px(7, 3), (std::vector<int>{0x11, 0x22, 0x33}));  // background
  GlobalFree(rgb);
  // A missing file yields null.
  EXPECT_EQ(IS40_ReadMetafileToRGB(temp_path("nothing.wmf").c_str(), 8, 4, 0, &w, &h, 0), nullptr);
  std::remove(p.c_str());
}

TEST(ImagingFiles, PngWriterKeepsAlphaAndRefusesBadInput) {
  const Bytes a = picture(7, 3, true);
  const std::string p = temp_path("alpha.png");
  ISDest* d = IS3OpenFileDest(p.c_str(), 0);
  ASSERT_NE(d, nullptr);
  // Refused calls: bit depth 16, a stride of 21 too short for 7 RGBA pixels, and null data.
  EXPECT_EQ(IS3WritePNG(d, a.data(), 7, 3, 7 * 4, 16, 6, nullptr, 0, 0.0, nullptr, 0), 0u);
  EXPECT_EQ(IS3WritePNG(d, a.data(), 7, 3, 7 * 3, 8, 6, nullptr, 0, 0.0, nullptr, 0), 0u);
  EXPECT_EQ(IS3WritePNG(d, nullptr, 7, 3, 7 * 4, 8, 6, nullptr, 0, 0.0, nullptr, 0), 0u);
  const IS3Resolution res = {2834, 2834, 1};
  EXPECT_GT(IS3WritePNG(d, a.data(), 7, 3, 7 * 4, 8, 6, nullptr, 0, 0.0, &res, 0), 0u);
  // Closing the destination reports 1 after a successful write.
  EXPECT_EQ(IS3CloseDest(d), 1);
  const Read r = read_image(p);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rgba, a);
  // RGB rows with padding.
  Bytes rgb(size_t(7 * 3 + 2) * 3, 0);
  for (size_t y = 0; y < 3; ++y)
    for (size_t x = 0; x < 7; ++x) std::memcpy(&rgb[y * 23 + x * 3], &a[(y * 7 + x) * 4], 3);
  d = IS3OpenFileDest(p.c_str(), 0);
  EXPECT_GT(IS3WritePNG(d, rgb.data(), 7, 3, 23, 8, 2, nullptr, 0, 0.0, nullptr, 0), 0u);
  IS3CloseDest(d);
  const Read r2 = read_image(p);
  ASSERT_TRUE(r2.ok);
  EXPECT_EQ(r2.rgba, picture(7, 3, false));
  std::remove(p.c_str());
}

// Packed bitmaps come from outside too (the clipboard): damaged blocks of
// every bitmap layout are decoded safely or refused.
TEST(ImagingFiles, DamagedPackedBitmapsAreReadSafely) {
  const Bytes a = picture(5, 4, true);
  auto dib = [&](int bits) {
    const Bytes bmp = make_bmp(a, 5, 4, bits);
    // Drops the 14-byte file header to leave the packed block.
    return Bytes(bmp.begin() + 14, bmp.end());
  };
  const Bytes blocks[] = {dib(24), dib(8), dib(32)};
  uint32_t state = 777;
  auto next = [&] { state = state * 214013u + 2531011u; return (state >> 16) & 0x7FFF; };
  for (const Bytes& block : blocks) {
    ASSERT_EQ(IS3DIBWidth(block.data(), uint32_t(block.size())), 5u);
    for (int round = 0; round < fuzz_rounds() * 4; ++round) {
      Bytes b = block;
      const int hits = 1 + int(next() % 3);
      // Damage hits only the first 64 bytes (header and palette start), and the length passed is
      // random from 0 to the full size.
      for (int k = 0; k < hits; ++k) b[next() % std::min<size_t>(b.size(), 64)] = uint8_t(next());
      const uint32_t n = uint32_t(next() % (b.size() + 1));
      const uint32_t w = IS3DIBWidth(b.data(), n), h = IS3DIBHeight(b.data(), n);
      // The output is sized from the reported sides. Blocks that report nothing or more than 2^20
      // pixels are skipped, which keeps the allocation small.
      if (w == 0 || h == 0 || uint64_t(w) * h > 1u << 20) continue;
      Bytes out(size_t(w) * h * 4);
      IS3DIBToRGBA(b.data(), n, 255, out.data());
    }
  }
}

TEST(ImagingFiles, VersionFourReaderCanDropAlpha) {
  const Bytes a = picture(5, 4, true);
  const std::string p = temp_path("v4.png");
  write_file(p, make_png(a, 5, 4, nullptr));
  // keep 1 returns the alpha picture, and 0 returns the same picture fully opaque.
  for (int32_t keep : {1, 0}) {
    ISSource* src = IS40_OpenFileSource(p.c_str());
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(IS40_GuessFileType(src), IS_TYPE_PNG);
    ASSERT_EQ(IS40_Seek(src, 0, 0), 1);
    EXPECT_EQ(IS40_Seek(src, 1, 2), 0);  // past the end
    uint32_t w = 0, h = 0;
    auto* px = static_cast<uint8_t*>(IS40_ReadImageToRGBA(src, &w, &h, keep, 0));
    IS40_CloseSource(src);
    ASSERT_NE(px, nullptr);
    const Bytes got(px, px + size_t(w) * h * 4);
    GlobalFree(px);
    EXPECT_EQ(got, picture(5, 4, keep != 0));
  }
  std::remove(p.c_str());
}

// A GIF whose code table fills up and stays in use without a clear code is
// read like any other: every pixel its palette colour, interlaced or not, the
// transparent index transparent; ImageMagick, another reader, agrees with the
// file. Cut short it still fails.
TEST(ImagingFiles, GifWithADeferredClearIsRead) {
  // 10800 random indexes over 256 colours are enough to fill the 4096-entry code table;
  // make_gif_deferred_clear checks that it did.
  const uint32_t w = 120, h = 90;
  uint32_t state = 99;
  auto next = [&] { state = state * 214013u + 2531011u; return uint8_t(state >> 16); };
  Bytes idx(size_t(w) * h), palette(256 * 3);
  for (uint8_t& v : idx) v = next();
  for (uint8_t& v : palette) v = next();
  for (const bool interlace : {false, true}) {
    SCOPED_TRACE(interlace ? "interlaced" : "in order");
    // With -1 no index is transparent, since a uint8_t never equals -1.
    const int transparent = interlace ? 7 : -1;
    const Bytes gif = make_gif_deferred_clear(idx, w, h, palette, interlace, transparent);
    Bytes want(size_t(w) * h * 4);
    for (size_t i = 0; i < idx.size(); ++i) {
      if (idx[i] == transparent) continue;  // 0, 0, 0, 0
      std::memcpy(&want[i * 4], &palette[size_t(idx[i]) * 3], 3);
      want[i * 4 + 3] = 255;
    }
    const std::string path = temp_path("deferred.gif");
    write_file(path, gif);
    const file_decoders::Picture theirs = file_decoders::magick_decode(path, "gif");
    ASSERT_TRUE(theirs.ok);
    // The other decoder is compared only on opaque pixels. The reader itself must return 0, 0, 0,
    // 0 for index 7.
    for (size_t i = 0; i < idx.size(); ++i) {
      if (idx[i] != transparent) {
        ASSERT_EQ(std::memcmp(&theirs.rgba[i * 4], &want[i * 4], 4), 0) << i;
      }
    }
    const Read r = read_image(path);
    std::remove(path.c_str());
    EXPECT_EQ(r.type, IS_TYPE_GIF);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.w, w);
    ASSERT_EQ(r.h, h);
    EXPECT_EQ(r.rgba, want);
    // Half the file ends inside the image data and must fail.
    const Bytes cut(gif.begin(), gif.begin() + std::ptrdiff_t(gif.size() / 2));
    EXPECT_FALSE(read_bytes("deferred_cut.gif", cut).ok);
  }
}

}  // namespace files_test
