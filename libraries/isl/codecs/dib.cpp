// Packed bitmaps (a bitmap header, masks, palette and pixel rows): the decoder
// shared by the BMP reader and the DIB calls, and the 32-bit DIB writer.
#include <algorithm>
#include <bit>
#include <cstring>

#include "libraries/isl/codecs/codec.h"
#include "libraries/isl/isl.h"

namespace isl {
namespace {

enum : uint32_t { kBiRGB = 0, kBiRLE8 = 1, kBiRLE4 = 2, kBiBitfields = 3, kBiAlphaBitfields = 6 };

struct Mask {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Mask(uint32_t m = 0) : mask(m) {
    if (m) {
      shift = std::countr_zero(m);
      const int bits = std::min(std::popcount(m >> shift), 32);
      max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    }
  }
  uint8_t get(uint32_t px, uint8_t none) const {
    if (!mask) return none;
    const uint64_t v = (px & mask) >> shift;
    return uint8_t((v * 255 + max / 2) / max);
  }
};

// Run-length rows of 8- or 4-bit indexes (bottom row first in the stream),
// painted straight into the w x h RGBA image, which holds the colour of index
// 0 where the stream paints nothing. True when the end-of-bitmap code was
// reached: data that ends before it was cut short.
bool decode_rle(const uint8_t* p, uint64_t n, bool four, int64_t w, int64_t h,
                const uint8_t (&pal)[256][3], uint32_t entries, uint8_t* dst) {
  Cursor c(p, n);
  int64_t x = 0, y = 0;  // y counts stream rows (0 = bottom)
  auto put = [&](uint8_t v) {
    if (x < w && y < h) {
      uint8_t* o = dst + uint64_t((h - 1 - y) * w + x) * 4;
      if (v < entries) { o[0] = pal[v][0]; o[1] = pal[v][1]; o[2] = pal[v][2]; }
      else { o[0] = o[1] = o[2] = 0; }
    }
    ++x;
  };
  while (c.has(2) && y < h) {
    const uint8_t count = c.u8(), code = c.u8();
    if (count) {
      for (int i = 0; i < count && x < w; ++i) put(four ? ((i & 1) ? code & 15 : code >> 4) : code);
      continue;
    }
    if (code == 0) { x = 0; ++y; continue; }
    if (code == 1) return true;
    if (code == 2) {
      const uint8_t dx = c.u8(), dy = c.u8();
      x += dx;
      y += dy;
      continue;
    }
    // Absolute run of `code` indexes, padded to 16 bits.
    const uint64_t bytes = four ? (uint64_t(code) + 1) / 2 : code;
    const uint8_t* run = c.take(bytes);
    if (!run) break;
    for (int i = 0; i < code; ++i) put(four ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
    if (bytes & 1) c.skip(1);
  }
  // Every row decoded and the stream ends exactly there also counts as complete.
  return y >= h;
}

// A run-length pair of two bytes paints at most 255 pixels: a stream claims
// no more than that (beyond the free pixels every image has).
constexpr uint64_t kRleDensest = 128;

}  // namespace

bool decode_dib(const uint8_t* dib, uint64_t size, uint64_t pixel_offset, ImageInfo& info,
                Block* out, uint8_t default_alpha) {
  if (!dib) return false;
  Cursor c(dib, size);
  const uint32_t hsize = c.le32();
  if (!c.ok || (hsize != 12 && hsize != 16 && hsize != 40 && hsize != 52 && hsize != 56 &&
                hsize != 64 && hsize != 108 && hsize != 124))
    return false;
  if (hsize > size) return false;
  int64_t w, h;
  uint32_t bits, comp = kBiRGB, clr_used = 0;
  int32_t xppm = 0, yppm = 0;
  if (hsize == 12) {
    w = c.le16();
    h = int16_t(c.le16());
    c.le16();
    bits = c.le16();
  } else {
    w = int32_t(c.le32());
    h = int32_t(c.le32());
    c.le16();
    bits = c.le16();
    comp = c.le32();
    c.le32();
    xppm = int32_t(c.le32());
    yppm = int32_t(c.le32());
    clr_used = c.le32();
  }
  if (!c.ok) return false;
  const bool top_down = h < 0;
  if (top_down) h = -h;
  if (w <= 0 || h <= 0 || !image_size_ok(uint64_t(w), uint64_t(h))) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (comp == kBiRLE8 && bits != 8) return false;
  if (comp == kBiRLE4 && bits != 4) return false;
  if ((comp == kBiBitfields || comp == kBiAlphaBitfields) && bits != 16 && bits != 32) return false;
  if (comp != kBiRGB && comp != kBiRLE8 && comp != kBiRLE4 && comp != kBiBitfields &&
      comp != kBiAlphaBitfields)
    return false;
  if ((comp == kBiRLE8 || comp == kBiRLE4) && top_down) return false;

  // Masks: inside the larger headers, after the 40-byte one.
  uint64_t after = hsize;
  Mask mr, mg, mb, ma;
  bool masked = false;
  if (comp == kBiBitfields || comp == kBiAlphaBitfields) {
    masked = true;
    Cursor m(dib, size);
    m.seek(40);
    const uint32_t r = m.le32(), g = m.le32(), b = m.le32();
    const uint32_t a = (hsize >= 56 || comp == kBiAlphaBitfields) ? m.le32() : 0;
    if (!m.ok) return false;
    mr = Mask(r); mg = Mask(g); mb = Mask(b); ma = Mask(a);
    if (hsize == 40) after += comp == kBiAlphaBitfields ? 16 : 12;
  } else if (bits == 16) {
    masked = true;
    mr = Mask(0x7C00); mg = Mask(0x03E0); mb = Mask(0x001F);
  } else if (bits == 32 && hsize >= 56) {
    // Larger headers may still state an alpha mask for plain 32-bit pixels.
  }
  // Palette.
  uint32_t entries = 0;
  const uint32_t entry_size = hsize == 12 ? 3 : 4;
  if (bits <= 8) {
    entries = clr_used ? clr_used : (1u << bits);
    if (entries > 256) return false;
  } else if (!pixel_offset) {
    // An optimisation palette ahead of true-colour pixels: without a stated
    // pixel offset, its length decides where the rows start.
    entries = clr_used;
  }
  const uint64_t pal_off = after;
  if (pal_off + uint64_t(entries) * entry_size > size) return false;
  uint8_t pal[256][3] = {};
  for (uint32_t i = 0; i < entries && bits <= 8; ++i) {
    const uint8_t* e = dib + pal_off + uint64_t(i) * entry_size;
    pal[i][0] = e[2]; pal[i][1] = e[1]; pal[i][2] = e[0];
  }
  const uint64_t computed = pal_off + uint64_t(entries) * entry_size;
  const uint64_t off = pixel_offset ? pixel_offset : computed;
  if (off > size) return false;
  const uint64_t row = ((uint64_t(w) * bits + 31) / 32) * 4;
  const bool rle = comp == kBiRLE8 || comp == kBiRLE4;
  if (!rle && row * uint64_t(h) > size - off) return false;
  if (rle && !data_can_hold(uint64_t(w), uint64_t(h), size - off, kRleDensest)) return false;

  info.w = uint32_t(w);
  info.h = uint32_t(h);
  if (xppm > 0 && yppm > 0) info.res = {uint32_t(xppm), uint32_t(yppm), 2};
  if (!out) return true;

  Block img = new_block(uint64_t(w) * uint64_t(h) * 4);
  if (!img) return false;
  uint8_t* dst = img.get();
  const uint8_t* px = dib + off;
  if (rle) {
    const uint8_t none[3] = {0, 0, 0};
    const uint8_t* first = entries ? pal[0] : none;
    for (int64_t i = 0; i < w * h; ++i) {
      uint8_t* o = dst + i * 4;
      o[0] = first[0]; o[1] = first[1]; o[2] = first[2]; o[3] = 255;
    }
    if (!decode_rle(px, size - off, comp == kBiRLE4, w, h, pal, entries, dst)) return false;
  } else {
    bool any_alpha = false;
    const bool alpha_source = bits == 32 && (!masked || ma.mask);
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* s = px + uint64_t(top_down ? y : h - 1 - y) * row;
      uint8_t* o = dst + uint64_t(y) * uint64_t(w) * 4;
      for (int64_t x = 0; x < w; ++x, o += 4) {
        if (bits <= 8) {
          const uint32_t per = 8 / bits;
          const uint8_t byte = s[x / per];
          const uint32_t shift = 8 - bits * (uint32_t(x % per) + 1);
          const uint32_t v = (byte >> shift) & ((1u << bits) - 1);
          if (v < entries) { o[0] = pal[v][0]; o[1] = pal[v][1]; o[2] = pal[v][2]; }
          else { o[0] = o[1] = o[2] = 0; }
          o[3] = 255;
        } else if (bits == 24) {
          o[0] = s[x * 3 + 2]; o[1] = s[x * 3 + 1]; o[2] = s[x * 3]; o[3] = 255;
        } else if (!masked) {  // 32-bit B, G, R, A
          o[0] = s[x * 4 + 2]; o[1] = s[x * 4 + 1]; o[2] = s[x * 4]; o[3] = s[x * 4 + 3];
        } else {
          const uint32_t v = bits == 16 ? uint32_t(s[x * 2] | (s[x * 2 + 1] << 8))
                                        : uint32_t(s[x * 4] | (s[x * 4 + 1] << 8) |
                                                   (s[x * 4 + 2] << 16) | (uint32_t(s[x * 4 + 3]) << 24));
          o[0] = mr.get(v, 0); o[1] = mg.get(v, 0); o[2] = mb.get(v, 0);
          o[3] = ma.get(v, 255);
        }
        any_alpha |= alpha_source && o[3] != 0;
      }
    }
    // A 32-bit bitmap whose alpha bytes are all 0 carries no alpha.
    if (alpha_source && !any_alpha)
      for (int64_t i = 0; i < w * h; ++i) dst[i * 4 + 3] = default_alpha;
  }
  *out = std::move(img);
  return true;
}

bool read_bmp(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  Cursor c(data, size);
  if (c.u8() != 'B' || c.u8() != 'M') return false;
  c.le32();
  c.le32();
  const uint32_t off_bits = c.le32();
  if (!c.ok || size < 14 + 12) return false;
  const uint8_t* dib = data + 14;
  const uint64_t dib_size = size - 14;
  // The pixel offset counts from the file start; 0 or one inside the header
  // means "right after the palette".
  uint64_t pixel_offset = 0;
  const uint32_t hsize = uint32_t(dib[0] | dib[1] << 8 | dib[2] << 16 | uint32_t(dib[3]) << 24);
  if (off_bits >= 14 + uint64_t(hsize)) pixel_offset = off_bits - 14;
  return decode_dib(dib, dib_size, pixel_offset, info, out, 255);
}

}  // namespace isl

namespace {

// Size of a packed bitmap block with its header, for the DIB calls.
bool dib_info(const void* dib, uint32_t size, isl::ImageInfo& info) {
  return dib && size >= 12 &&
         isl::decode_dib(static_cast<const uint8_t*>(dib), size, 0, info, nullptr, 255);
}

}  // namespace

extern "C" {

uint32_t IS3DIBWidth(const void* dib, uint32_t size) {
  isl::ImageInfo info;
  return dib_info(dib, size, info) ? info.w : 0;
}

uint32_t IS3DIBHeight(const void* dib, uint32_t size) {
  isl::ImageInfo info;
  return dib_info(dib, size, info) ? info.h : 0;
}

int32_t IS3DIBToRGBA(const void* dib, uint32_t size, uint8_t default_alpha, uint8_t* dst) {
  if (!dib || !dst) return 0;
  isl::ImageInfo info;
  isl::Block img;
  if (!isl::decode_dib(static_cast<const uint8_t*>(dib), size, 0, info, &img, default_alpha))
    return 0;
  std::memcpy(dst, img.get(), size_t(uint64_t(info.w) * info.h * 4));
  return 1;
}

uint32_t IS3RGBAToDIB(const uint8_t* rgba, int32_t w, int32_t h, int32_t row, uint8_t* dst,
                      uint32_t dst_cap) {
  if (!isl::plane_ok(rgba, w, h, 4, row) || !dst) return 0;
  const uint64_t bytes = 40 + uint64_t(w) * uint64_t(h) * 4;
  if (bytes > dst_cap) return 0;
  uint8_t hdr[40] = {};
  auto put32 = [&](int at, uint32_t v) { for (int i = 0; i < 4; ++i) hdr[at + i] = uint8_t(v >> (8 * i)); };
  put32(0, 40);
  put32(4, uint32_t(w));
  put32(8, uint32_t(h));  // bottom row first
  hdr[12] = 1;
  hdr[14] = 32;
  put32(16, 0);  // uncompressed B, G, R, A
  put32(20, uint32_t(uint64_t(w) * uint64_t(h) * 4));
  std::memcpy(dst, hdr, 40);
  uint8_t* px = dst + 40;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = rgba + (h - 1 - y) * int64_t(row);
    uint8_t* o = px + uint64_t(y) * uint64_t(w) * 4;
    for (int64_t x = 0; x < w; ++x) {
      o[x * 4] = s[x * 4 + 2];
      o[x * 4 + 1] = s[x * 4 + 1];
      o[x * 4 + 2] = s[x * 4];
      o[x * 4 + 3] = s[x * 4 + 3];
    }
  }
  return uint32_t(bytes);
}

}  // extern "C"
