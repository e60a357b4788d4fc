// Small files whose headers claim huge images, made by the tests: a GIF
// screen, run-length bitmaps, PackBits PSDs, a metafile window, a progressive
// JPEG, PNG, FITS and MIFF headers, each at any claimed size, and the set of
// reproducers the file-reading exports are measured on.
#pragma once

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/image_fixtures.h"

namespace hostile_files {

using image_fixtures::Bytes;
using image_fixtures::put16;
using image_fixtures::put32;

inline void put16be(Bytes& b, uint32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); }
inline void put32be(Bytes& b, uint32_t v) { put16be(b, v >> 16); put16be(b, v & 0xFFFF); }

// A logical screen of w x h with one 1 x 1 frame at (0, 0).
inline Bytes gif_screen(uint32_t w, uint32_t h) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, w);
  put16(b, h);
  b.insert(b.end(), {0x80, 0, 0});              // a global table of two colours
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});
  b.push_back(0x2C);
  put16(b, 0); put16(b, 0); put16(b, 1); put16(b, 1);
  b.push_back(0);
  // LZW, minimum code size 2: clear (4), index 0, end (5) in 3-bit codes.
  b.insert(b.end(), {2, 2, 0x44, 0x01, 0, 0x3B});
  return b;
}

// A run-length bitmap (8 or 4 bits) whose stream ends at once.
inline Bytes bmp_rle(uint32_t w, uint32_t h, int bits) {
  Bytes b = {'B', 'M'};
  put32(b, 64); put32(b, 0); put32(b, 14 + 40 + 8);
  put32(b, 40); put32(b, w); put32(b, h); put16(b, 1); put16(b, uint32_t(bits));
  put32(b, bits == 8 ? 1 : 2);  // RLE8 / RLE4
  put32(b, 2); put32(b, 0); put32(b, 0); put32(b, 2); put32(b, 0);
  b.insert(b.end(), {10, 20, 30, 0, 40, 50, 60, 0});
  b.insert(b.end(), {0, 1});  // end of bitmap
  return b;
}

// A grey PackBits PSD whose every row count is `count` bytes of one run
// (0x81 v: 128 copies of v).
inline Bytes psd_grey_rle(uint32_t w, uint32_t h, uint32_t count) {
  Bytes b = {'8', 'B', 'P', 'S'};
  put16be(b, 1);
  b.insert(b.end(), 6, 0);
  put16be(b, 1);  // channels
  put32be(b, h);
  put32be(b, w);
  put16be(b, 8);
  put16be(b, 1);  // grey
  put32be(b, 0); put32be(b, 0); put32be(b, 0);
  put16be(b, 1);  // PackBits
  for (uint32_t y = 0; y < h; ++y) put16be(b, count);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t k = 0; k + 1 < count; k += 2) b.insert(b.end(), {0x81, 0x80});
  return b;
}

// A Windows metafile whose window is w x h and which draws nothing.
inline Bytes wmf_window(uint32_t w, uint32_t h) {
  Bytes b;
  put16(b, 1); put16(b, 9); put16(b, 0x300);
  put32(b, 17); put16(b, 0); put32(b, 5); put16(b, 0);  // size in words, objects, largest record
  put32(b, 5); put16(b, 0x020C); put16(b, h); put16(b, w);  // SetWindowExt
  put32(b, 3); put16(b, 0);                                  // end
  return b;
}

// A progressive grey JPEG of 16 x 16 with its frame header claiming w x h:
// the scans stop long before such a size is filled.
inline Bytes progressive_jpeg(uint32_t w, uint32_t h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long len = 0;
  jpeg_mem_dest(&c, &mem, &len);
  c.image_width = 16;
  c.image_height = 16;
  c.input_components = 1;
  c.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  uint8_t row[16];
  for (int x = 0; x < 16; ++x) row[x] = uint8_t(x * 16);
  JSAMPROW rp = row;
  while (c.next_scanline < c.image_height) jpeg_write_scanlines(&c, &rp, 1);
  jpeg_finish_compress(&c);
  Bytes b(mem, mem + len);
  jpeg_destroy_compress(&c);
  std::free(mem);
  for (size_t i = 2; i + 9 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == 0xC2) {
      b[i + 5] = uint8_t(h >> 8); b[i + 6] = uint8_t(h);
      b[i + 7] = uint8_t(w >> 8); b[i + 8] = uint8_t(w);
      break;
    }
  return b;
}

// A small PNG whose header (its checksum mended) claims w x h.
inline Bytes png_with_size(uint32_t w, uint32_t h) {
  Bytes b = image_fixtures::make_png(image_fixtures::picture(2, 2, false), 2, 2);
  b[16] = uint8_t(w >> 24); b[17] = uint8_t(w >> 16); b[18] = uint8_t(w >> 8); b[19] = uint8_t(w);
  b[20] = uint8_t(h >> 24); b[21] = uint8_t(h >> 16); b[22] = uint8_t(h >> 8); b[23] = uint8_t(h);
  const uint32_t crc = uint32_t(crc32(0, &b[12], 17));
  b[29] = uint8_t(crc >> 24); b[30] = uint8_t(crc >> 16); b[31] = uint8_t(crc >> 8); b[32] = uint8_t(crc);
  return b;
}

inline void png_chunk(Bytes& b, const char* type, const Bytes& data) {
  put32be(b, uint32_t(data.size()));
  const size_t at = b.size();
  b.insert(b.end(), type, type + 4);
  b.insert(b.end(), data.begin(), data.end());
  put32be(b, uint32_t(crc32(0, &b[at], uInt(b.size() - at))));
}

inline Bytes deflated(const Bytes& raw) {
  uLongf n = compressBound(uLong(raw.size()));
  Bytes out(n);
  compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9);
  out.resize(n);
  return out;
}

// A PNG whose header claims w x h at the bit depth and colour type (and
// interlace method), followed by `idat` and the end: a few dozen bytes.
inline Bytes png_claim(uint32_t w, uint32_t h, int depth, int colour_type, int interlace, const Bytes& idat,
                       const Bytes& extra_chunks = {}) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  put32be(ihdr, w);
  put32be(ihdr, h);
  ihdr.insert(ihdr.end(), {uint8_t(depth), uint8_t(colour_type), 0, 0, uint8_t(interlace)});
  png_chunk(b, "IHDR", ihdr);
  b.insert(b.end(), extra_chunks.begin(), extra_chunks.end());
  png_chunk(b, "IDAT", idat);
  png_chunk(b, "IEND", {});
  return b;
}

// A FITS file of 8-bit samples whose one header block claims w x h, with
// 16 bytes of data.
inline Bytes fits_claim(uint32_t w, uint32_t h) {
  const std::string cards[] = {
      "SIMPLE  =                    T",
      "BITPIX  =                    8",
      "NAXIS   =                    2",
      "NAXIS1  = " + std::string(20 - std::to_string(w).size(), ' ') + std::to_string(w),
      "NAXIS2  = " + std::string(20 - std::to_string(h).size(), ' ') + std::to_string(h),
      "END"};
  std::string text;
  for (const std::string& c : cards) text += c + std::string(80 - c.size(), ' ');
  text.resize(2880, ' ');
  Bytes b(text.size() + 16, 0);
  std::copy(text.begin(), text.end(), b.begin());
  return b;
}

// An ImageMagick MIFF header claiming w x h, with a few bytes of pixels.
inline Bytes miff_claim(uint32_t w, uint32_t h) {
  const std::string head = "id=ImageMagick\nclass=DirectClass columns=" + std::to_string(w) +
                           " rows=" + std::to_string(h) + " depth=8\n\f\n:\x1a";
  Bytes b(head.size() + 8, 0);
  std::copy(head.begin(), head.end(), b.begin());
  return b;
}

struct Reproducer {
  std::string name;
  Bytes bytes;
};

// The hostile files the reading exports are measured on: PNG headers of
// 2^31 - 1 x 2^31 - 1 at 16-bit grey, 1 bit (plain and interlaced) and 16-bit
// RGBA; a real 24 x 20 picture whose header was changed to claim 16000 x
// 30000, 23000 x 21000 and 2^20 x 2^20, or with a chunk claiming 1.5 GB;
// FITS and MIFF headers of 65535 x 65535; and, for comparison, the real
// picture.
inline std::vector<Reproducer> reproducers() {
  constexpr uint32_t kHuge = 0x7FFFFFFF;
  const Bytes zeros = deflated(Bytes(1000, 0));
  Bytes gamma;
  png_chunk(gamma, "gAMA", {0, 0, 0xB1, 0x8F});
  png_chunk(gamma, "sRGB", {0});
  Bytes raw;
  for (uint32_t y = 0; y < 20; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < 24 * 3; ++x) raw.push_back(uint8_t(x * 10 + y * 3));
  }
  const Bytes real = deflated(raw);
  // A text chunk whose header claims 1.5 GB ("ZZZZ", 0x5A5A5A5A bytes), with
  // 16 bytes of it.
  const std::string long_text = "ZZZZtEXt" + std::string(16, 'Z');
  const Bytes long_chunk(long_text.begin(), long_text.end());
  return {
      {"png_grey16_huge.png", png_claim(kHuge, kHuge, 16, 0, 0, zeros)},
      {"png_bit1_huge.png", png_claim(kHuge, kHuge, 1, 0, 0, zeros, gamma)},
      {"png_bit1_interlaced_huge.png", png_claim(kHuge, kHuge, 1, 0, 1, zeros)},
      {"png_rgba16_huge.png", png_claim(kHuge, kHuge, 16, 6, 0, zeros)},
      {"png_mutant_16000x30000.png", png_claim(16000, 30000, 8, 2, 0, real)},
      {"png_mutant_23000x21000.png", png_claim(23000, 21000, 8, 6, 0, real)},
      {"png_mutant_2p20.png", png_claim(1u << 20, 1u << 20, 8, 2, 0, real)},
      {"png_long_chunk.png", png_claim(24, 20, 8, 2, 0, real, long_chunk)},
      {"fits_65535.fits", fits_claim(65535, 65535)},
      {"miff_65535.miff", miff_claim(65535, 65535)},
      {"png_real_24x20.png", png_claim(24, 20, 8, 2, 0, real)},
  };
}

}  // namespace hostile_files
