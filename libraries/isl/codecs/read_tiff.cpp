// TIFF reader (libtiff over the in-memory file); the first directory, any
// layout libtiff's RGBA interface handles.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

// These callbacks let libtiff read the MemoryFile as a file; reads come from read_some.
tmsize_t mem_read(thandle_t h, void* buf, tmsize_t size) {
  return tmsize_t(static_cast<MemoryFile*>(h)->read_some(buf, size));
}
// No bytes are ever written; the file is opened with mode "rm", read-only with no memory mapping.
tmsize_t mem_write(thandle_t, void*, tmsize_t) { return 0; }
// Moves the position relative to the start, the current position or the end (n), as whence says,
// and returns it.
toff_t mem_seek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->n : 0;
  m->pos = base + off;
  return m->pos;
}
int mem_close(thandle_t) { return 0; }
toff_t mem_size(thandle_t h) { return static_cast<MemoryFile*>(h)->n; }
// Returning 0 tells libtiff that no mapping is available.
int mem_map(thandle_t, void**, toff_t*) { return 0; }
void mem_unmap(thandle_t, void*, toff_t) {}

// Undoes premultiplication as c*255/a, rounded and capped at 255. For example, a = 128 and c = 64
// give (16320 + 64) / 128 = 128. Alpha of 0 or 255 leaves the pixel unchanged.
void unpremultiply(uint8_t* p) {
  const uint32_t a = p[3];
  if (a == 0 || a == 255) return;
  for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min<uint32_t>(255, (p[c] * 255u + a / 2) / a));
}

// The common layouts read row by row, exactly: 8-bit contiguous grey or RGB,
// with or without one alpha sample, in strips. false: use the RGBA interface.
bool read_plain(TIFF* tif, uint32_t w, uint32_t h, Block& out) {
  uint16_t bits = 0, spp = 0, photo = 0, planar = 0, n_extra = 0, *extra = nullptr;
  // Defaulted fields take libtiff's default when absent. Photometric gets no default, and a file
  // without it falls back to the RGBA interface.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &n_extra, &extra);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo) || TIFFIsTiled(tif) || bits != 8 ||
      planar != PLANARCONFIG_CONTIG)
    return false;
  const bool grey = photo == PHOTOMETRIC_MINISBLACK;
  const uint16_t colour = grey ? 1 : 3;
  if (!grey && photo != PHOTOMETRIC_RGB) return false;
  // spp must equal the colour sample count, or one more with exactly one extra sample, which is
  // read as alpha. For example, RGB with spp 4 and n_extra 1 qualifies.
  if (spp != colour && !(spp == colour + 1 && n_extra == 1)) return false;
  const bool has_alpha = spp == colour + 1;
  // Associated alpha means premultiplied colour, which unpremultiply undoes per pixel.
  const bool assoc = has_alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
  const tmsize_t line = TIFFScanlineSize(tif);
  // A scanline must hold at least w*spp bytes, because the loop indexes it up to that.
  if (line < tmsize_t(uint64_t(w) * spp)) return false;
  std::vector<uint8_t> buf(static_cast<size_t>(line));
  Block px = new_block(uint64_t(w) * h * 4);
  if (!px) return false;
  for (uint32_t y = 0; y < h; ++y) {
    // Any row that fails to read fails the whole plain path.
    if (TIFFReadScanline(tif, buf.data(), y, 0) != 1) return false;
    uint8_t* o = px.get() + uint64_t(y) * w * 4;
    for (uint32_t x = 0; x < w; ++x, o += 4) {
      const uint8_t* s = &buf[size_t(x) * spp];
      o[0] = s[0];
      o[1] = grey ? s[0] : s[1];
      o[2] = grey ? s[0] : s[2];
      o[3] = has_alpha ? s[colour] : 255;
      if (assoc) unpremultiply(o);
    }
  }
  out = std::move(px);
  return true;
}

}  // namespace

bool read_tiff(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  if (size < 8) return false;
  // The layer reports nothing through libtiff's handlers.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  MemoryFile m{data, size, 0};
  TIFF* tif = TIFFClientOpen("memory", "rm", &m, mem_read, mem_write, mem_seek, mem_close,
                             mem_size, mem_map, mem_unmap);
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  // Both sides must be present and pass image_size_ok, or nothing is decoded.
  bool ok = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) && TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) &&
            image_size_ok(w, h);
  ImageInfo got;
  if (ok) {
    got.w = w;
    got.h = h;
    float xr = 0, yr = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Resolution is kept only when both values are positive and below 4e9, so they fit uint32_t,
    // and the unit is inch or centimetre. The values are truncated, so 72.9 becomes 72.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr) &&
        xr > 0 && yr > 0 && xr < 4e9f && yr < 4e9f && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER))
      got.res = {uint32_t(xr), uint32_t(yr), unit};
  }
  if (ok && out) {
    Block plain;
    // The exact row-by-row path is tried first; on false, the general RGBA interface decodes
    // instead.
    if (read_plain(tif, w, h, plain)) {
      *out = std::move(plain);
      TIFFClose(tif);
      info = got;
      return true;
    }
    char emsg[1024];
    // TIFFRGBAImageOK tells whether the RGBA interface can handle this layout.
    ok = TIFFRGBAImageOK(tif, emsg) != 0;
    Block px;
    if (ok) {
      px = new_block(uint64_t(w) * h * 4);
      ok = px != nullptr;
    }
    if (ok) {
      auto* raster = reinterpret_cast<uint32_t*>(px.get());
      // Oriented top-left so that row 0 is the top; the final 1 stops at the first error.
      ok = TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 1) != 0;
      uint16_t n_extra = 0, *extra = nullptr;
      // Only an unassociated first extra sample is un-premultiplied here.
      const bool straight = TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &n_extra, &extra) && n_extra > 0 &&
                            extra[0] == EXTRASAMPLE_UNASSALPHA;
      if (ok) {
        // Packed A B G R words to R, G, B, A bytes; the RGBA interface
        // premultiplies straight alpha, which is undone here.
        for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
          const uint32_t v = raster[i];
          uint8_t* p = px.get() + i * 4;
          p[0] = uint8_t(TIFFGetR(v)); p[1] = uint8_t(TIFFGetG(v));
          p[2] = uint8_t(TIFFGetB(v)); p[3] = uint8_t(TIFFGetA(v));
          if (straight) unpremultiply(p);
        }
        *out = std::move(px);
      }
    }
  }
  // Every path after a successful open closes the handle, and info is set only when decoding
  // succeeded.
  TIFFClose(tif);
  if (ok) info = got;
  return ok;
}

}  // namespace isl
