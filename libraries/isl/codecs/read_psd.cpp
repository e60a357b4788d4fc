// PSD and PSB reader: the merged (composite) image of the file, 1-, 8- and
// 16-bit channels in bitmap, grey, indexed, RGB, CMYK, multichannel and duotone
// modes. The first extra channel is transparency only when the file says the
// merged image has one (a negative layer count).
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

enum Mode : uint16_t { kBitmap = 0, kGray = 1, kIndexed = 2, kRGB = 3, kCMYK = 4, kMulti = 7, kDuotone = 8 };

// PackBits rows: decodes exactly `want` bytes or fails.
bool unpack_bits(Cursor& c, uint64_t packed_len, uint8_t* dst, uint64_t want) {
  const uint64_t end = c.pos + packed_len;
  if (!c.has(packed_len)) return false;
  uint64_t got = 0;
  while (got < want && c.pos < end) {
    const int8_t n = int8_t(c.u8());
    if (n >= 0) {
      const uint64_t k = uint64_t(n) + 1;
      if (got + k > want || c.pos + k > end) return false;
      std::memcpy(dst + got, c.take(k), size_t(k));
      got += k;
    } else if (n != -128) {
      const uint64_t k = uint64_t(1 - n);
      if (got + k > want || c.pos >= end) return false;
      std::memset(dst + got, c.u8(), size_t(k));
      got += k;
    }
  }
  c.seek(end);
  return got == want && c.ok;
}

}  // namespace

bool read_psd(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  Cursor c(data, size);
  if (size < 26 || std::memcmp(data, "8BPS", 4) != 0) return false;
  c.seek(4);
  const uint16_t version = c.be16();
  if (version != 1 && version != 2) return false;
  const bool big = version == 2;
  c.skip(6);
  const uint16_t channels = c.be16();
  const uint32_t h = c.be32(), w = c.be32();
  const uint16_t depth = c.be16(), mode = c.be16();
  if (!c.ok || channels < 1 || channels > 56 || !image_size_ok(w, h)) return false;
  if (depth != 1 && depth != 8 && depth != 16) return false;
  if (depth == 1 && mode != kBitmap) return false;
  uint16_t colour_channels;
  switch (mode) {
    case kBitmap: case kGray: case kIndexed: case kMulti: case kDuotone: colour_channels = 1; break;
    case kRGB: colour_channels = 3; break;
    case kCMYK: colour_channels = 4; break;
    default: return false;
  }
  if (channels < colour_channels) return false;
  // Colour mode data (the palette of indexed files).
  const uint32_t cm_len = c.be32();
  const uint8_t* cm = c.take(cm_len);
  if (!c.ok || (mode == kIndexed && cm_len < 768)) return false;
  // Image resources: the resolution record (1005).
  ImageInfo got;
  got.w = w;
  got.h = h;
  const uint32_t res_len = c.be32();
  const uint64_t res_end = c.pos + res_len;
  if (!c.has(res_len)) return false;
  {
    Cursor r(data, res_end);
    r.seek(c.pos);
    while (r.has(12) && std::memcmp(r.p + r.pos, "8BIM", 4) == 0) {
      r.skip(4);
      const uint16_t id = r.be16();
      const uint8_t name_len = r.u8();
      r.skip(name_len + ((name_len + 1) & 1 ? 1 : 0));
      const uint32_t len = r.be32();
      Cursor body(r.p + r.pos, r.has(len) ? len : 0);
      if (!r.has(len)) break;
      if (id == 1005 && len >= 16) {
        const uint32_t hres = body.be32();
        const uint16_t hunit = body.be16();
        body.skip(2);
        const uint32_t vres = body.be32();
        // Pixels per inch (1) or per cm (2), as 16.16 fixed point.
        if (hunit == 1 || hunit == 2) got.res = {hres >> 16, vres >> 16, uint32_t(hunit + 1)};
      }
      r.skip(len + (len & 1));
    }
  }
  c.seek(res_end);
  // Layer and mask section: only its layer count matters here.
  const uint64_t lm_len = big ? (uint64_t(c.be32()) << 32 | c.be32()) : c.be32();
  if (!c.has(lm_len)) return false;
  bool merged_alpha = false;
  if (lm_len >= (big ? 10u : 6u)) {
    Cursor l(c.p + c.pos, lm_len);
    const uint64_t li_len = big ? (uint64_t(l.be32()) << 32 | l.be32()) : l.be32();
    if (li_len >= 2) merged_alpha = int16_t(l.be16()) < 0;
  }
  c.skip(lm_len);
  if (!c.ok) return false;
  if (!out) {
    info = got;
    return true;
  }
  // Merged image data: planar channels, raw or PackBits rows.
  const uint16_t comp = c.be16();
  if (!c.ok || comp > 1) return false;
  const bool want_alpha = merged_alpha && channels > colour_channels && mode != kBitmap && mode != kIndexed;
  const uint16_t used = uint16_t(colour_channels + (want_alpha ? 1 : 0));
  const uint64_t row_bytes = depth == 1 ? (uint64_t(w) + 7) / 8 : uint64_t(w) * (depth / 8);
  const uint64_t plane_bytes = row_bytes * h;
  // Every channel's data must be in the file before anything is allocated:
  // a PackBits row takes at least two bytes for every 128 bytes it holds.
  std::vector<uint64_t> counts;
  if (comp == 1) {
    const uint64_t n = uint64_t(channels) * h;
    const uint64_t width = big ? 4 : 2;
    const uint64_t least = 2 * ((row_bytes + 127) / 128);
    if (!c.has(n * (width + least))) return false;
    counts.resize(size_t(n));
    uint64_t total = 0;
    for (auto& k : counts) {
      k = big ? c.be32() : c.be16();
      if (k < least) return false;
      total += k;
    }
    if (!c.has(total)) return false;
  } else if (!c.has(plane_bytes * channels)) {
    return false;
  }
  std::vector<uint8_t> planes(size_t(plane_bytes * used));
  for (uint16_t ch = 0; ch < channels; ++ch) {
    if (comp == 0) {
      if (ch < used) std::memcpy(&planes[size_t(plane_bytes * ch)], c.take(plane_bytes), size_t(plane_bytes));
      else c.skip(plane_bytes);
    } else {
      for (uint32_t y = 0; y < h; ++y) {
        const uint64_t k = counts[size_t(uint64_t(ch) * h + y)];
        if (ch < used) {
          if (!unpack_bits(c, k, &planes[size_t(plane_bytes * ch + row_bytes * y)], row_bytes))
            return false;
        } else {
          c.skip(k);
        }
      }
    }
    if (!c.ok) return false;
  }
  Block px = new_block(uint64_t(w) * h * 4);
  if (!px) return false;
  auto sample = [&](int ch, uint64_t i) -> uint8_t {
    // 16-bit samples are big-endian: the high byte comes first.
    return planes[size_t(plane_bytes * ch + (i / w) * row_bytes + (i % w) * (depth / 8))];
  };
  for (uint64_t i = 0; i < uint64_t(w) * h; ++i) {
    uint8_t* p = px.get() + i * 4;
    switch (mode) {
      case kBitmap: {
        const uint8_t byte = planes[size_t((i / w) * row_bytes + (i % w) / 8)];
        const uint8_t v = ((byte >> (7 - (i % w) % 8)) & 1) ? 0 : 255;  // 1 = black
        p[0] = p[1] = p[2] = v;
        break;
      }
      case kIndexed: {
        const uint8_t v = sample(0, i);
        p[0] = cm[v]; p[1] = cm[256 + v]; p[2] = cm[512 + v];
        break;
      }
      case kRGB: p[0] = sample(0, i); p[1] = sample(1, i); p[2] = sample(2, i); break;
      case kCMYK: {
        // Stored as 255 - ink.
        const uint32_t k = sample(3, i);
        for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t((uint32_t(sample(ch, i)) * k + 127) / 255);
        break;
      }
      default: p[0] = p[1] = p[2] = sample(0, i); break;
    }
    p[3] = want_alpha ? sample(colour_channels, i) : 255;
  }
  info = got;
  *out = std::move(px);
  return true;
}

}  // namespace isl
