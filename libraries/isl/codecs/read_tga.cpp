// TGA reader: colour-mapped, true-colour and grey images, plain or run-length,
// 8/15/16/24/32 bits, any origin corner.
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

// Header fields in file order. parse reads the two origin words between cmap_bits and w but does
// not keep them.
struct Header {
  uint8_t id_len, cmap_type, type;
  uint16_t cmap_first, cmap_len;
  uint8_t cmap_bits;
  uint16_t w, h;
  uint8_t depth, desc;
};

// Reads the fixed 18-byte header. It accepts only types 1, 2 and 3 and their run-length forms 9,
// 10 and 11 (bit 8 set), so type & 7 gives 1 for colour-mapped, 2 for true-colour and 3 for grey.
// Colour-mapped images need a non-empty map with 8- or 16-bit indexes. Grey accepts 8 or 16 bits,
// and unpack reads a 16-bit grey pixel as grey plus alpha.
bool parse(const uint8_t* data, uint64_t size, Header& t) {
  if (size < 18) return false;
  Cursor c(data, size);
  t.id_len = c.u8(); t.cmap_type = c.u8(); t.type = c.u8();
  t.cmap_first = c.le16(); t.cmap_len = c.le16(); t.cmap_bits = c.u8();
  c.le16(); c.le16();
  t.w = c.le16(); t.h = c.le16(); t.depth = c.u8(); t.desc = c.u8();
  const uint8_t base = t.type & 7;
  if (t.cmap_type > 1 || (t.type != 1 && t.type != 2 && t.type != 3 && t.type != 9 && t.type != 10 && t.type != 11))
    return false;
  // A zero side, or either of the top two descriptor bits, rejects the file.
  if (t.w == 0 || t.h == 0 || (t.desc & 0xC0)) return false;
  if (base == 1) {
    if (t.cmap_type != 1 || (t.depth != 8 && t.depth != 16) || t.cmap_len == 0) return false;
    if (t.cmap_bits != 15 && t.cmap_bits != 16 && t.cmap_bits != 24 && t.cmap_bits != 32) return false;
  } else if (base == 2) {
    if (t.depth != 15 && t.depth != 16 && t.depth != 24 && t.depth != 32) return false;
  } else if (t.depth != 8 && t.depth != 16) {
    return false;
  }
  return true;
}

// One pixel of `bits` bits to R, G, B, A.
void unpack(const uint8_t* s, uint32_t bits, bool grey, uint8_t alpha_bits, uint8_t* o) {
  if (grey) {
    o[0] = o[1] = o[2] = s[0];
    o[3] = bits == 16 ? s[1] : 255;
  } else if (bits == 15 || bits == 16) {
    // Each 16-bit pixel is little-endian, with 5 bits each of red (bits 10-14), green (5-9) and
    // blue (0-4), scaled by 255/31. For example, 31 becomes 255 and 16 becomes 4080/31, which is
    // 131.
    const uint32_t v = uint32_t(s[0] | s[1] << 8);
    o[0] = uint8_t(((v >> 10) & 31) * 255 / 31);
    o[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
    o[2] = uint8_t((v & 31) * 255 / 31);
    // Bit 15 is alpha only in a 16-bit pixel whose descriptor gives one alpha bit. Colour-map
    // entries are always unpacked with alpha_bits 1.
    o[3] = (bits == 16 && alpha_bits == 1) ? ((v & 0x8000) ? 255 : 0) : 255;
  } else {
    // True-colour bytes are stored B, G, R, then A for 32 bits.
    o[0] = s[2]; o[1] = s[1]; o[2] = s[0];
    o[3] = bits == 32 ? s[3] : 255;
  }
}

}  // namespace

bool probe_tga(const uint8_t* data, uint64_t size) {
  Header t;
  if (!parse(data, size, t)) return false;
  // The map takes cmap_len entries of whole bytes. For example, 256 entries of 24 bits take 768
  // bytes, so the pixels start at 18 + id_len + 768.
  const uint64_t cmap = t.cmap_type ? uint64_t(t.cmap_len) * ((t.cmap_bits + 7) / 8) : 0;
  const uint64_t start = 18 + uint64_t(t.id_len) + cmap;
  if (start > size) return false;
  // Uncompressed images must hold all their pixels.
  if (!(t.type & 8) && uint64_t(t.w) * t.h * ((t.depth + 7) / 8) > size - start) return false;
  return true;
}

bool read_tga(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  Header t;
  // With out null, only info is filled and no pixels are decoded.
  if (!parse(data, size, t) || !image_size_ok(t.w, t.h)) return false;
  Cursor c(data, size);
  c.seek(18 + uint64_t(t.id_len));
  // Colour map entries, stored as true-colour pixels. A true-colour or grey
  // image may carry a map it does not use, of any entry size: it is skipped.
  std::vector<uint8_t> cmap;
  if (t.cmap_type) {
    const uint32_t eb = (t.cmap_bits + 7) / 8;
    const uint8_t* m = c.take(uint64_t(t.cmap_len) * eb);
    if (!m) return false;
    if ((t.type & 7) == 1) {
      cmap.resize(size_t(t.cmap_len) * 4);
      // Each used map entry is converted once to 4 RGBA bytes; a pixel's index minus cmap_first
      // selects its entry.
      for (uint32_t i = 0; i < t.cmap_len; ++i) unpack(m + i * eb, t.cmap_bits, false, 1, &cmap[i * 4]);
    }
  }
  if (!c.ok) return false;
  ImageInfo got;
  got.w = t.w;
  got.h = t.h;
  if (!out) {
    info = got;
    return true;
  }
  const uint8_t base = t.type & 7;
  // Bytes per stored pixel: 15 bits round up to 2.
  const uint32_t pb = (t.depth + 7) / 8;
  const uint64_t n = uint64_t(t.w) * t.h;
  // Raw pixel bytes, RLE packets expanded.
  std::vector<uint8_t> raw;
  if (t.type & 8) {
    // A packet yields at most 128 pixels from pb + 1 bytes: a short file fails early.
    if ((size - c.pos) * 128 < n) return false;
    raw.resize(size_t(n * pb));
    uint64_t i = 0;
    while (i < n) {
      const uint8_t hdr = c.u8();
      // The packet count is clipped to the pixels still needed, so a packet running past the last
      // pixel is cut short.
      const uint64_t k = std::min<uint64_t>((hdr & 0x7F) + 1, n - i);
      // With the high bit set, one pixel value repeats k times; otherwise k literal pixels follow.
      if (hdr & 0x80) {
        const uint8_t* v = c.take(pb);
        if (!v) return false;
        for (uint64_t j = 0; j < k; ++j) std::memcpy(&raw[size_t((i + j) * pb)], v, pb);
      } else {
        const uint8_t* v = c.take(k * pb);
        if (!v) return false;
        std::memcpy(&raw[size_t(i * pb)], v, size_t(k * pb));
      }
      if (!c.ok) return false;
      i += k;
    }
  } else {
    const uint8_t* v = c.take(n * pb);
    if (!v) return false;
    raw.assign(v, v + n * pb);
  }
  Block px = new_block(n * 4);
  if (!px) return false;
  // Descriptor bit 4 flips columns and bit 5 marks top row first. Without bit 5, file row y goes
  // to output row h-1-y: with h = 4, row 0 becomes row 3.
  const bool right_to_left = t.desc & 0x10, top_down = t.desc & 0x20;
  const uint8_t alpha_bits = t.desc & 15;
  bool any_alpha = false;
  for (uint64_t y = 0; y < t.h; ++y) {
    const uint64_t oy = top_down ? y : t.h - 1 - y;
    for (uint64_t x = 0; x < t.w; ++x) {
      const uint64_t ox = right_to_left ? t.w - 1 - x : x;
      const uint8_t* s = &raw[size_t((y * t.w + x) * pb)];
      uint8_t* o = px.get() + (oy * t.w + ox) * 4;
      if (base == 1) {
        const uint32_t idx = pb == 1 ? s[0] : uint32_t(s[0] | s[1] << 8);
        // An index outside cmap_first to cmap_first + cmap_len - 1 gives opaque black.
        if (idx >= t.cmap_first && idx - t.cmap_first < t.cmap_len) std::memcpy(o, &cmap[(idx - t.cmap_first) * 4], 4);
        else { o[0] = o[1] = o[2] = 0; o[3] = 255; }
      } else {
        unpack(s, t.depth, base == 3, alpha_bits, o);
      }
      any_alpha |= o[3] != 0;
    }
  }
  // 32-bit files whose alpha bytes are all 0 carry no alpha.
  if (t.depth == 32 && base == 2 && !any_alpha)
    for (uint64_t i = 0; i < n; ++i) px.get()[i * 4 + 3] = 255;
  // info is written only once decoding has succeeded.
  info = got;
  *out = std::move(px);
  return true;
}

}  // namespace isl
