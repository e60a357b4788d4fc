// Decoders that owe nothing to the imaging layer, for checking what its
// writers wrote: MagickWand for the pixels of every format it reads, libpng,
// libjpeg, libtiff and giflib for their formats' records, and small parsers for
// the BMP header and the enhanced metafile.
#pragma once

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace file_decoders {

using image_fixtures::Bytes;

// ok is true only when ImageMagick both read the file and exported its pixels; w and h are already
// set when only the export fails.
struct Picture {
  bool ok = false;
  uint32_t w = 0, h = 0;
  Bytes rgba;  // R, G, B, A rows, top first
};

// Reads through ImageMagick; `coder` names the format ("tga", "pcx", ...)
// since some have no signature of their own.
inline Picture magick_decode(const std::string& path, const std::string& coder) {
  Picture img;
  MagickWand* wand = NewMagickWand();
  const std::string name = coder + ":" + path;
  if (MagickReadImage(wand, name.c_str()) == MagickTrue) {
    img.w = uint32_t(MagickGetImageWidth(wand));
    img.h = uint32_t(MagickGetImageHeight(wand));
    // Four one-byte channels a pixel, as the "RGBA" CharPixel export writes them: a 3 x 2 picture
    // takes 24 bytes.
    img.rgba.resize(size_t(img.w) * img.h * 4);
    img.ok = MagickExportImagePixels(wand, 0, 0, img.w, img.h, "RGBA", CharPixel, img.rgba.data()) ==
             MagickTrue;
  }
  // The wand is destroyed on every path; a failed read leaves ok false and rgba empty.
  DestroyMagickWand(wand);
  return img;
}

// The largest difference of any byte; -1 when the sizes differ.
inline int worst_difference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size()) return -1;
  int worst = 0;
  // Each byte pair is compared as ints, so 10 against 250 counts as 240.
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// Keeps the first three bytes of each four, so 8 RGBA bytes become 6; it expects whole pixels.
inline Bytes rgb_of(const Bytes& rgba) {
  Bytes out;
  for (size_t i = 0; i < rgba.size(); i += 4) out.insert(out.end(), &rgba[i], &rgba[i] + 3);
  return out;
}

// Takes its own copy, so the caller's bytes keep their alpha; every fourth byte from index 3
// becomes 255.
inline Bytes opaque(Bytes rgba) {
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return rgba;
}

// present stays false when the file has no resolution record; x and y are in the file's own unit,
// and unit stays -1 until one is read.
struct Resolution {
  bool present = false;
  double x = 0, y = 0;
  int unit = -1;
};

// A PNG file's rows as libpng reads them, with no transformation: its
// colour type and the bytes of its rows back to back (ok false when libpng
// refuses the file, a checksum, or warns about it: data after the image's,
// too little of it).
struct PngRows {
  bool ok = false;
  uint32_t w = 0, h = 0;
  int color_type = -1, bit_depth = 0;
  Bytes px;
};

inline PngRows png_decode(const Bytes& file) {
  PngRows r;
  // The flag goes in as libpng's error pointer, and the warning callback sets it through
  // png_get_error_ptr; with no error handler given, libpng's default one longjmps to png_jmpbuf.
  bool warned = false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &warned, nullptr, [](png_structp p, png_const_charp) {
    *static_cast<bool*>(png_get_error_ptr(p)) = true;
  });
  png_infop info = png_create_info_struct(png);
  // Feeds libpng from the bytes in memory; at is the offset of the next unread byte and never
  // passes the size.
  struct Reader {
    const Bytes* b;
    size_t at;
  } reader{&file, 0};
  // A png_error anywhere below lands back here with a nonzero value, so ok stays false and the
  // struct is still destroyed after the block.
  if (!setjmp(png_jmpbuf(png))) {
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t n) {
      Reader& rd = *static_cast<Reader*>(png_get_io_ptr(p));
      // Compared as a remainder rather than at + n so that the sum cannot wrap; asking past the
      // end raises the "truncated" error.
      if (n > rd.b->size() - rd.at) png_error(p, "truncated");
      std::memcpy(out, rd.b->data() + rd.at, n);
      rd.at += n;
    });
    png_read_info(png, info);
    r.w = png_get_image_width(png, info);
    r.h = png_get_image_height(png, info);
    r.color_type = png_get_color_type(png, info);
    r.bit_depth = png_get_bit_depth(png, info);
    // Row bytes with no transformation: an 8-bit RGBA row 3 pixels wide is 12 bytes, and 16-bit
    // samples keep both bytes.
    const size_t row = png_get_rowbytes(png, info);
    r.px.resize(row * r.h);
    for (uint32_t y = 0; y < r.h; ++y) png_read_row(png, &r.px[row * y], nullptr);
    // Reads the chunks after the image data too, so problems there raise warnings or errors that
    // decide ok.
    png_read_end(png, nullptr);
    r.ok = !warned;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return r;
}

inline Resolution png_resolution(const std::string& path) {
  Resolution r;
  FILE* f = std::fopen(path.c_str(), "rb");
  // A file that cannot be opened gives present false, as does one with no pHYs chunk or one libpng
  // rejects.
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // Under the PNG standard, unit 1 means pixels a metre and 0 an unknown unit.
    if (png_get_pHYs(png, info, &x, &y, &unit)) r = {true, double(x), double(y), unit};
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

struct JpegHeader {
  bool ok = false;
  bool jfif = false;
  int density_unit = -1, x_density = 0, y_density = 0;
  int h_samp[3] = {}, v_samp[3] = {};
};

inline JpegHeader jpeg_header(const Bytes& b) {
  JpegHeader j;
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, b.data(), static_cast<unsigned long>(b.size()));
  // Only the header is read; the density fields come from the JFIF marker.
  if (jpeg_read_header(&c, TRUE) == JPEG_HEADER_OK) {
    j.ok = true;
    j.jfif = c.saw_JFIF_marker;
    j.density_unit = c.density_unit;
    j.x_density = c.X_density;
    j.y_density = c.Y_density;
    // At most three components are copied: a greyscale file fills only index 0 of each sampling
    // array.
    for (int i = 0; i < 3 && i < c.num_components; ++i) {
      j.h_samp[i] = c.comp_info[i].h_samp_factor;
      j.v_samp[i] = c.comp_info[i].v_samp_factor;
    }
  }
  jpeg_destroy_decompress(&c);
  return j;
}

struct TiffHeader {
  bool ok = false;
  Resolution res;
  uint16_t compression = 0, samples = 0, extra = 0;
};

inline TiffHeader tiff_header(const std::string& path) {
  TiffHeader t;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return t;
  // ok means only that libtiff opened the file; the fields below keep their zero values when
  // absent.
  t.ok = true;
  float x = 0, y = 0;
  uint16_t unit = 0, n_extra = 0, *extra = nullptr;
  // A resolution counts only when both X and Y are present; the unit then falls back to the TIFF
  // default when the tag is missing.
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y)) {
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    t.res = {true, x, y, unit};
  }
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &t.samples);
  // Kept only when there is exactly one extra sample, as in a four-sample RGBA file.
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &n_extra, &extra) && n_extra == 1) t.extra = extra[0];
  TIFFClose(tif);
  return t;
}

struct Gif {
  bool ok = false;
  int w = 0, h = 0, frames = 0, transparent = -1;
  Bytes indexes;
  Bytes rgba;  // through the colour table; transparent pixels 0, 0, 0, 0
};

inline Gif gif_decode(const std::string& path) {
  Gif g;
  int err = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &err);
  if (!gif) return g;
  // Only the first frame is decoded; its own colour table wins over the global one.
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount >= 1) {
    const SavedImage& im = gif->SavedImages[0];
    const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock gcb;
    // transparent stays -1 when the first frame has no graphics control block.
    if (DGifSavedExtensionToGCB(gif, 0, &gcb) == GIF_OK) g.transparent = gcb.TransparentColor;
    g.ok = map != nullptr;
    g.w = im.ImageDesc.Width;
    g.h = im.ImageDesc.Height;
    g.frames = gif->ImageCount;
    g.indexes.assign(im.RasterBits, im.RasterBits + size_t(g.w) * g.h);
    for (uint8_t v : g.indexes) {
      // Indexes past the table, or equal to the transparent one, become four zero bytes.
      if (!map || v >= map->ColorCount || v == g.transparent) {
        g.rgba.insert(g.rgba.end(), {0, 0, 0, 0});
      } else {
        g.rgba.insert(g.rgba.end(), {map->Colors[v].Red, map->Colors[v].Green, map->Colors[v].Blue, 255});
      }
    }
  }
  DGifCloseFile(gif, &err);
  return g;
}

inline uint32_t le32(const Bytes& b, size_t at) {
  // The top byte is widened to uint32 before its shift so it never reaches the sign bit of an int;
  // bytes 40, 0, 0, 0 give 40.
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}
inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

struct BmpHeader {
  bool ok = false;
  int32_t w = 0, h = 0;
  uint16_t bits = 0;
  uint32_t compression = 0;
  int32_t x_ppm = 0, y_ppm = 0;
};

inline BmpHeader bmp_header(const Bytes& b) {
  BmpHeader r;
  // 54 bytes is the 14-byte file header plus the 40-byte info header, whose size field sits at
  // offset 14.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || le32(b, 14) != 40) return r;
  // The fields are still filled when the stored file size disagrees with the real length; only ok
  // reports it.
  r.ok = le32(b, 2) == b.size();
  r.w = int32_t(le32(b, 18));
  r.h = int32_t(le32(b, 22));
  r.bits = le16(b, 28);
  r.compression = le32(b, 30);
  r.x_ppm = int32_t(le32(b, 38));
  r.y_ppm = int32_t(le32(b, 42));
  return r;
}

// An enhanced metafile of a header, stretch-DIB records of 24-bit bitmaps and
// the end record: the first bitmap's pixels and the header's bounds.
struct Emf {
  bool ok = false;
  int32_t bounds_w = 0, bounds_h = 0;
  uint32_t w = 0, h = 0;
  Bytes rgba;
};

inline Emf emf_decode(const Bytes& b) {
  Emf e;
  // The header record must be type 1, carry the signature at offset 40 and state the file's real
  // size at 48; offset 52 holds the record count checked at the end.
  if (b.size() < 88 || le32(b, 0) != 1 || le32(b, 40) != 0x464D4520 || le32(b, 48) != b.size()) return e;
  // The bounds are inclusive, so a left of 0 and a right of 99 give 100.
  e.bounds_w = int32_t(le32(b, 16)) - int32_t(le32(b, 8)) + 1;
  e.bounds_h = int32_t(le32(b, 20)) - int32_t(le32(b, 12)) + 1;
  bool ended = false, got = false;
  uint32_t records = 0;
  for (size_t at = 0; at + 8 <= b.size();) {
    const uint32_t type = le32(b, at), len = le32(b, at + 4);
    // Each record must be at least 8 bytes long, a multiple of 4 and inside the file, or decoding
    // stops with ok false.
    if (len < 8 || len % 4 || at + len > b.size()) return e;
    ++records;
    // The end record counts only when it is the file's last.
    if (type == 14) ended = at + len == b.size();
    if (type == 81 && !got) {
      // The offsets at 48 and 56 in the stretch-DIB record are relative to the record's start.
      const size_t bmi = at + le32(b, at + 48), bits = at + le32(b, at + 56);
      const int32_t w = int32_t(le32(b, bmi + 4)), h = int32_t(le32(b, bmi + 8));
      if (le16(b, bmi + 14) != 24 || w <= 0 || h <= 0) return e;
      // Rows are padded to four bytes: width 5 takes 15 bytes, rounded up to 16.
      const size_t line = (size_t(w) * 3 + 3) / 4 * 4;
      if (bits + line * size_t(h) > at + len) return e;
      e.w = uint32_t(w);
      e.h = uint32_t(h);
      for (int32_t y = 0; y < h; ++y) {
        const size_t r = bits + line * size_t(h - 1 - y);  // bottom row first
        // Stored as blue, green, red; reordered here to R, G, B with alpha 255.
        for (int32_t x = 0; x < w; ++x)
          e.rgba.insert(e.rgba.end(), {b[r + size_t(x) * 3 + 2], b[r + size_t(x) * 3 + 1], b[r + size_t(x) * 3], 255});
      }
      got = true;
    }
    at += len;
  }
  // ok needs a bitmap, a final end record and a record count that matches the header's.
  e.ok = got && ended && records == le32(b, 52);
  return e;
}

}  // namespace file_decoders
