// File destinations and the PNG writer (libpng).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include "standins/imaging/imaging.h"
#include "standins/imaging/internal.h"

// One open output file; failed stays set once any write fails, and written counts the bytes added
// by every successful write, which IS3WritePNG uses to report its own output size.
struct ISDest {
  FILE* f = nullptr;
  bool failed = false;
  uint64_t written = 0;
};

namespace {

ISDest* open_dest(const char* path, int32_t append) {
  if (!path || !*path) return nullptr;
  FILE* f = std::fopen(path, append ? "ab" : "wb");
  if (!f) return nullptr;
  auto* d = new (std::nothrow) ISDest;
  // Closes the file when the object cannot be allocated, so a failed open leaves no handle behind.
  if (!d) {
    std::fclose(f);
    return nullptr;
  }
  d->f = f;
  return d;
}

int32_t close_dest(ISDest* d) {
  if (!d) return 0;
  // Reports success only when the close succeeds and no earlier write failed; the object is freed
  // in both cases.
  const bool ok = std::fclose(d->f) == 0 && !d->failed;
  delete d;
  return ok ? 1 : 0;
}

void png_write_cb(png_structp png, png_bytep data, size_t len) {
  auto* d = static_cast<ISDest*>(png_get_io_ptr(png));
  // A short write marks the destination failed and raises a libpng error, which does not return
  // here, so written counts only bytes that reached the file.
  if (std::fwrite(data, 1, len, d->f) != len) {
    d->failed = true;
    png_error(png, "write failed");
  }
  d->written += len;
}
void png_flush_cb(png_structp) {}
// libpng error handlers must not return, so this jumps back to the setjmp in write_png.
void png_error_cb(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_warning_cb(png_structp, png_const_charp) {}

struct PngWrite {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // Frees whatever structs were created, on every return path including after an error jump.
  ~PngWrite() { png_destroy_write_struct(&png, &info); }
};

bool write_png(PngWrite& pw, ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row,
               int32_t color_type, const uint8_t* palette, int32_t palette_colors, double gamma,
               const IS3Resolution* res) {
  // Every later libpng error lands here and makes the write report false.
  if (setjmp(png_jmpbuf(pw.png))) return false;
  png_set_write_fn(pw.png, d, png_write_cb, png_flush_cb);
  png_set_IHDR(pw.png, pw.info, uint32_t(w), uint32_t(h), 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    png_color pal[256];
    // Palette entries are 4 bytes apart; the first three give red, green and blue, and the fourth
    // is not read.
    for (int32_t i = 0; i < palette_colors; ++i)
      pal[i] = {palette[i * 4], palette[i * 4 + 1], palette[i * 4 + 2]};
    png_set_PLTE(pw.png, pw.info, pal, palette_colors);
  }
  if (gamma > 0.0) png_set_gAMA(pw.png, pw.info, gamma);
  // The physical size is written only when both densities are nonzero and the unit is 0 (no unit)
  // or 1 (per metre).
  if (res && res->x && res->y && res->unit <= 1)
    png_set_pHYs(pw.png, pw.info, res->x, res->y,
                 res->unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
  png_write_info(pw.png, pw.info);
  for (int32_t y = 0; y < h; ++y) png_write_row(pw.png, px + int64_t(y) * row);
  png_write_end(pw.png, pw.info);
  return !d->failed;
}

}  // namespace

extern "C" {

ISDest* IS3OpenFileDest(const char* path, int32_t append) { return open_dest(path, append); }
ISDest* IS40_OpenFileDest(const char* path, int32_t append) { return open_dest(path, append); }
ISDest* is5_OpenFileDest(const char* path, int32_t append) { return open_dest(path, append); }
int32_t IS3CloseDest(ISDest* d) { return close_dest(d); }
int32_t IS40_CloseDest(ISDest* d) { return close_dest(d); }
int32_t is5_CloseDest(ISDest* d) { return close_dest(d); }

uint32_t IS3WritePNG(ISDest* d, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bit_depth, int32_t color_type, const uint8_t* palette,
                     int32_t palette_colors, double gamma, const IS3Resolution* res, uint32_t) {
  if (!d || bit_depth != 8) return 0;
  int32_t bpp;
  // PNG colour types 0 grey, 2 RGB, 3 palette index and 6 RGBA, at 8 bits a sample, give the bytes
  // per pixel.
  switch (color_type) {
    case 0: bpp = 1; break;
    case 2: bpp = 3; break;
    case 3: bpp = 1; break;
    case 6: bpp = 4; break;
    default: return 0;
  }
  if (!isl::plane_ok(px, w, h, bpp, row)) return 0;
  if (color_type == 3 && (!palette || palette_colors < 1 || palette_colors > 256)) return 0;
  PngWrite pw;
  pw.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_cb, png_warning_cb);
  if (!pw.png) return 0;
  pw.info = png_create_info_struct(pw.png);
  if (!pw.info) return 0;
  const uint64_t before = d->written;
  if (!write_png(pw, d, px, w, h, row, color_type, palette, palette_colors, gamma, res)) {
    d->failed = true;
    return 0;
  }
  // The size of this PNG alone: with 1000 bytes written before and 3500 after, it returns 2500.
  return uint32_t(d->written - before);
}

}  // extern "C"
