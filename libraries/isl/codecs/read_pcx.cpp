// PCX reader: 1-bit mono, 4-bit and 1-bit x 4-plane EGA, 8-bit with the
// palette at the file's end (grey without it) and 24/32-bit planar files.
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {

bool read_pcx(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  if (size < 128 || data[0] != 0x0A || data[2] > 1) return false;
  Cursor c(data, size);
  c.seek(3);
  const uint8_t bits = c.u8();
  const uint16_t x0 = c.le16(), y0 = c.le16(), x1 = c.le16(), y1 = c.le16();
  const uint8_t* ega = data + 16;
  const uint8_t planes = data[65];
  const uint16_t bpl = uint16_t(data[66] | data[67] << 8);
  if (x1 < x0 || y1 < y0) return false;
  const uint32_t w = uint32_t(x1 - x0) + 1, h = uint32_t(y1 - y0) + 1;
  const bool mono = bits == 1 && planes == 1, ega4 = (bits == 1 && planes == 4) || (bits == 4 && planes == 1);
  const bool indexed8 = bits == 8 && planes == 1, truecolour = bits == 8 && (planes == 3 || planes == 4);
  if (!(mono || ega4 || indexed8 || truecolour)) return false;
  if (uint64_t(bpl) * 8 < uint64_t(w) * bits || !image_size_ok(w, h)) return false;
  ImageInfo got;
  got.w = w;
  got.h = h;
  if (!out) {
    info = got;
    return true;
  }
  // Run-length data: bytes 0xC0 and above repeat the next byte (count in the
  // low six bits); runs may cross scan lines.
  const uint64_t line = uint64_t(bpl) * planes;
  const uint64_t total = line * h;
  // Each input byte yields at most 63 output bytes: a short file fails early.
  if ((size - 128) * 63 < total) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(total));
  c.seek(128);
  uint64_t got_bytes = 0;
  uint64_t end = size;
  if (indexed8 && size >= 128 + 769 && data[size - 769] == 0x0C) end = size - 769;
  // Version 5 files always end with their 256-colour palette.
  if (indexed8 && data[1] == 5 && end == size) return false;
  while (got_bytes < total) {
    if (c.pos >= end) return false;
    uint8_t b = c.u8();
    uint64_t k = 1;
    if (data[2] == 1 && (b & 0xC0) == 0xC0) {
      k = b & 0x3F;
      if (c.pos >= end) return false;
      b = c.u8();
    }
    if (k > total - got_bytes) k = total - got_bytes;
    std::memset(&raw[size_t(got_bytes)], b, size_t(k));
    got_bytes += k;
  }
  uint8_t pal[256][3];
  if (indexed8) {
    const bool has_pal = end != size;
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k) pal[i][k] = has_pal ? data[size - 768 + uint64_t(i) * 3 + k] : uint8_t(i);
  }
  Block px = new_block(uint64_t(w) * h * 4);
  if (!px) return false;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* s = &raw[size_t(line * y)];
    uint8_t* o = px.get() + uint64_t(y) * w * 4;
    for (uint32_t x = 0; x < w; ++x, o += 4) {
      o[3] = 255;
      if (mono) {
        const uint8_t v = ((s[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
        o[0] = o[1] = o[2] = v;
      } else if (ega4) {
        uint32_t v;
        if (bits == 4) {
          v = (x & 1) ? s[x / 2] & 15 : s[x / 2] >> 4;
        } else {
          v = 0;
          for (uint32_t pl = 0; pl < 4; ++pl) v |= uint32_t((s[pl * bpl + x / 8] >> (7 - x % 8)) & 1) << pl;
        }
        o[0] = ega[v * 3]; o[1] = ega[v * 3 + 1]; o[2] = ega[v * 3 + 2];
      } else if (indexed8) {
        o[0] = pal[s[x]][0]; o[1] = pal[s[x]][1]; o[2] = pal[s[x]][2];
      } else {
        o[0] = s[x]; o[1] = s[bpl + x]; o[2] = s[2 * uint64_t(bpl) + x];
        if (planes == 4) o[3] = s[3 * uint64_t(bpl) + x];
      }
    }
  }
  info = got;
  *out = std::move(px);
  return true;
}

}  // namespace isl
