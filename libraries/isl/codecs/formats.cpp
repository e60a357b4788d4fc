// The format table and the signature probes of the formats whose first bytes
// say what they are.
#include "libraries/isl/codecs/formats.h"

#include <cstring>

#include "libraries/isl/codecs/metafile.h"

namespace isl {

bool probe_tga(const uint8_t* data, uint64_t size);

namespace {

bool starts(const uint8_t* d, uint64_t n, const char* sig, size_t k) {
  return n >= k && std::memcmp(d, sig, k) == 0;
}

bool probe_png(const uint8_t* d, uint64_t n) { return starts(d, n, "\x89PNG\r\n\x1a\n", 8); }
bool probe_jpeg(const uint8_t* d, uint64_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool probe_gif(const uint8_t* d, uint64_t n) { return starts(d, n, "GIF87a", 6) || starts(d, n, "GIF89a", 6); }
// Classic and big TIFF, either byte order.
bool probe_tiff(const uint8_t* d, uint64_t n) {
  return starts(d, n, "II*\0", 4) || starts(d, n, "MM\0*", 4) || starts(d, n, "II+\0", 4) ||
         starts(d, n, "MM\0+", 4);
}
bool probe_psd(const uint8_t* d, uint64_t n) { return starts(d, n, "8BPS", 4); }
// "BM" followed by a bitmap header of a known size.
bool probe_bmp(const uint8_t* d, uint64_t n) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return false;
  const uint32_t h = uint32_t(d[14] | d[15] << 8 | d[16] << 16 | uint32_t(d[17]) << 24);
  return h == 12 || h == 16 || h == 40 || h == 52 || h == 56 || h == 64 || h == 108 || h == 124;
}
// Manufacturer byte, a known version, encoding, bit depth and the reserved 0.
bool probe_pcx(const uint8_t* d, uint64_t n) {
  return n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] <= 1 &&
         (d[3] == 1 || d[3] == 2 || d[3] == 4 || d[3] == 8) && d[64] == 0;
}

// The densest codings, in pixels a byte of the file: kDeflateDensest (PNG;
// TIFF's deflate and LZW strips, held to the same); a 12-bit LZW code stands for at most 4096
// indexes (GIF); every 8 x 8 block of a component costs at least one bit
// (JPEG); a PackBits pair gives 128 bytes of 1-bit rows (PSD); a run-length
// pair paints at most 255 pixels (BMP; its plain rows are checked exactly);
// a run pair gives 63 bytes of 1-bit planes (PCX); a packet of at least two
// bytes gives 128 pixels (TGA). A metafile stretches its bitmaps over its
// frame and is held to the densest raster coding.

constexpr Format kFormats[] = {
    {IS_TYPE_PNG, probe_png, read_png, encode_png, false, kDeflateDensest},
    {IS_TYPE_JPEG, probe_jpeg, read_jpeg, encode_jpeg, false, 512},
    {IS_TYPE_GIF, probe_gif, read_gif, encode_gif, false, 2731},
    {IS_TYPE_TIFF, probe_tiff, read_tiff, encode_tiff, false, kDeflateDensest},
    {IS_TYPE_PSD, probe_psd, read_psd, encode_psd, false, 512},
    {IS_TYPE_BMP, probe_bmp, read_bmp, encode_bmp, true, 128},
    {IS_TYPE_EMF, probe_emf, read_metafile, encode_emf, true, kDeflateDensest},
    {IS_TYPE_WMF, probe_wmf, read_metafile, nullptr, false, kDeflateDensest},
    {IS_TYPE_PCX, probe_pcx, read_pcx, encode_pcx, false, 504},
    {IS_TYPE_TGA, probe_tga, read_tga, encode_tga, false, 64},
};

}  // namespace

const Format* format_of(int32_t type) {
  for (const Format& f : kFormats)
    if (f.type == type) return &f;
  return nullptr;
}

const Format* detect_format(const uint8_t* data, uint64_t size) {
  for (const Format& f : kFormats)
    if (f.probe(data, size)) return &f;
  return nullptr;
}

bool read_image(const Format& format, const uint8_t* data, uint64_t size, ImageInfo& info, Block& out) {
  ImageInfo claimed;
  if (!format.read(data, size, claimed, nullptr)) return false;
  if (!data_can_hold(claimed.w, claimed.h, size, format.densest)) return false;
  ImageInfo got;
  Block px;
  if (!format.read(data, size, got, &px) || !px || got.w != claimed.w || got.h != claimed.h) return false;
  info = got;
  out = std::move(px);
  return true;
}

}  // namespace isl
