// Image files made by the tests themselves: small pictures and writers for
// the formats the readers take, shared by the reader and import tests.
#pragma once

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "libraries/isl/isl.h"

namespace image_fixtures {

using Bytes = std::vector<uint8_t>;

// Test processes run in parallel: every file name carries the process id.
inline std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "mrl_fx_" + std::to_string(getpid()) + "_" + name;
}

inline void write_file(const std::string& path, const Bytes& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

inline Bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); }
inline void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }

// A small test picture: distinct colours and alphas per pixel.
inline Bytes picture(uint32_t w, uint32_t h, bool alpha) {
  Bytes px(size_t(w) * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 4];
      p[0] = uint8_t(x * 40 + 5);
      p[1] = uint8_t(y * 50 + 7);
      p[2] = uint8_t((x + y) * 23);
      p[3] = alpha ? uint8_t(255 - (x * 17 + y * 31) % 200) : 255;
    }
  return px;
}

inline Bytes make_png(const Bytes& rgba, uint32_t w, uint32_t h, const IS3Resolution* res = nullptr) {
  const std::string p = temp_path("w.png");
  ISDest* d = IS3OpenFileDest(p.c_str(), 0);
  EXPECT_NE(d, nullptr);
  EXPECT_GT(IS3WritePNG(d, rgba.data(), int32_t(w), int32_t(h), int32_t(w * 4), 8, 6, nullptr, 0,
                        0.0, res, 0),
            0u);
  EXPECT_EQ(IS3CloseDest(d), 1);
  Bytes b = read_file(p);
  std::remove(p.c_str());
  return b;
}

// The distinct colours of an RGBA picture in the order they first appear
// (0xBBGGRR), and each pixel's index among them: the palette of the
// colour-mapped formats (at most 256 colours).
struct IndexedColours {
  std::vector<uint32_t> colours;
  Bytes idx;
};
inline IndexedColours indexed_colours(const Bytes& rgba, uint32_t w, uint32_t h) {
  IndexedColours out;
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const uint32_t c = uint32_t(rgba[i * 4] | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2] << 16);
    size_t k = 0;
    while (k < out.colours.size() && out.colours[k] != c) ++k;
    if (k == out.colours.size()) out.colours.push_back(c);
    out.idx.push_back(uint8_t(k));
  }
  return out;
}

// BMP: 24-bit (bits 24), 32-bit with alpha (32) or 8-bit palette of the
// picture's distinct colours (8); bottom-up rows.
inline Bytes make_bmp(const Bytes& rgba, uint32_t w, uint32_t h, int bits, uint32_t ppm = 3780) {
  Bytes pal;
  const IndexedColours indexed = bits == 8 ? indexed_colours(rgba, w, h) : IndexedColours{};
  const std::vector<uint32_t>& colours = indexed.colours;
  const Bytes& idx = indexed.idx;
  if (bits == 8) {
    for (uint32_t c : colours) { pal.push_back(uint8_t(c >> 16)); pal.push_back(uint8_t(c >> 8)); pal.push_back(uint8_t(c)); pal.push_back(0); }
  }
  const uint32_t row = ((w * uint32_t(bits) + 31) / 32) * 4;
  const uint32_t off = 14 + 40 + uint32_t(pal.size());
  Bytes b = {'B', 'M'};
  put32(b, off + row * h); put32(b, 0); put32(b, off);
  put32(b, 40); put32(b, w); put32(b, h); put16(b, 1); put16(b, uint32_t(bits)); put32(b, 0);
  put32(b, row * h); put32(b, ppm); put32(b, ppm); put32(b, uint32_t(colours.size())); put32(b, 0);
  b.insert(b.end(), pal.begin(), pal.end());
  for (uint32_t yy = 0; yy < h; ++yy) {
    const uint32_t y = h - 1 - yy;
    Bytes r;
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      if (bits == 8) r.push_back(idx[size_t(y) * w + x]);
      else { r.push_back(p[2]); r.push_back(p[1]); r.push_back(p[0]); if (bits == 32) r.push_back(p[3]); }
    }
    r.resize(row, 0);
    b.insert(b.end(), r.begin(), r.end());
  }
  return b;
}

inline Bytes make_jpeg(const Bytes& rgba, uint32_t w, uint32_t h, int density_unit, int density,
                        int quality = 100) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long len = 0;
  jpeg_mem_dest(&c, &mem, &len);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  c.density_unit = uint8_t(density_unit);
  c.X_density = uint16_t(density);
  c.Y_density = uint16_t(density);
  jpeg_start_compress(&c, TRUE);
  Bytes row(size_t(w) * 3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) std::memcpy(&row[x * 3], &rgba[(size_t(y) * w + x) * 4], 3);
    JSAMPROW rp = row.data();
    jpeg_write_scanlines(&c, &rp, 1);
  }
  jpeg_finish_compress(&c);
  Bytes b(mem, mem + len);
  jpeg_destroy_compress(&c);
  free(mem);
  return b;
}

// A packed 24-bit DIB (header + rows) of an RGBA picture, bottom-up.
inline Bytes make_dib24(const Bytes& rgba, uint32_t w, uint32_t h) {
  Bytes bmp = make_bmp(rgba, w, h, 24);
  return Bytes(bmp.begin() + 14, bmp.end());
}

// EMF whose frame is fw x fh device units, with one stretch-DIB record that
// draws a 24-bit picture of w x h into the device rectangle (0, 0)-(dw-1, dh-1).
inline Bytes make_emf(const Bytes& rgba, uint32_t w, uint32_t h, uint32_t fw, uint32_t fh, uint32_t dw,
                      uint32_t dh) {
  const Bytes dib = make_dib24(rgba, w, h);
  Bytes b;
  put32(b, 1); put32(b, 88);
  put32(b, 0); put32(b, 0); put32(b, fw - 1); put32(b, fh - 1);  // bounds
  put32(b, 0); put32(b, 0); put32(b, fw * 26); put32(b, fh * 26);  // frame, 0.01 mm
  put32(b, 0x464D4520); put32(b, 0x10000); put32(b, 0); put32(b, 3);
  put16(b, 1); put16(b, 0); put32(b, 0); put32(b, 0); put32(b, 0);
  put32(b, 1024); put32(b, 768); put32(b, 270); put32(b, 203);
  EXPECT_EQ(b.size(), 88u);
  Bytes r;
  const uint32_t rec_len = uint32_t(80 + dib.size() + 3) & ~3u;
  put32(r, 81); put32(r, rec_len);
  put32(r, 0); put32(r, 0); put32(r, dw - 1); put32(r, dh - 1);
  put32(r, 0); put32(r, 0); put32(r, 0); put32(r, 0); put32(r, w); put32(r, h);
  put32(r, 80); put32(r, 40); put32(r, 120); put32(r, uint32_t(dib.size() - 40));
  put32(r, 0); put32(r, 0x00CC0020); put32(r, dw); put32(r, dh);
  r.insert(r.end(), dib.begin(), dib.end());
  r.resize(rec_len, 0);
  b.insert(b.end(), r.begin(), r.end());
  put32(b, 14); put32(b, 20); put32(b, 0); put32(b, 16); put32(b, 20);
  return b;
}

// The same with the frame and the device rectangle the picture's size.
inline Bytes make_emf(const Bytes& rgba, uint32_t w, uint32_t h) { return make_emf(rgba, w, h, w, h, w, h); }

// Placeable WMF with a window of w x h and one stretch-DIB record.
inline Bytes make_wmf(const Bytes& rgba, uint32_t w, uint32_t h) {
  const Bytes dib = make_dib24(rgba, w, h);
  Bytes b;
  put32(b, 0x9AC6CDD7); put16(b, 0); put16(b, 0); put16(b, 0); put16(b, w); put16(b, h); put16(b, 96); put32(b, 0); put16(b, 0);
  put16(b, 1); put16(b, 9); put16(b, 0x300); put32(b, 0); put16(b, 0); put32(b, 0); put16(b, 0);
  Bytes r;
  put32(r, 0); put16(r, 0x0F43);
  put32(r, 0x00CC0020); put16(r, 0); put16(r, h); put16(r, w); put16(r, 0); put16(r, 0);
  put16(r, h); put16(r, w); put16(r, 0); put16(r, 0);
  r.insert(r.end(), dib.begin(), dib.end());
  if (r.size() & 1) r.push_back(0);
  const uint32_t words = uint32_t(r.size() / 2);
  r[0] = uint8_t(words); r[1] = uint8_t(words >> 8); r[2] = uint8_t(words >> 16); r[3] = uint8_t(words >> 24);
  b.insert(b.end(), r.begin(), r.end());
  put32(b, 3); put16(b, 0);
  return b;
}

}  // namespace image_fixtures
