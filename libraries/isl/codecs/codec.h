// Internal interface of the file codecs: every reader parses a byte range of
// known length (the whole file is in memory), checks the image size before it
// allocates, and either fills a new RGBA block or fails without side effects.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "libraries/isl/isl.h"
#include "libraries/isl/common/internal.h"

namespace isl {

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Block = std::unique_ptr<uint8_t, FreeDeleter>;

inline Block new_block(uint64_t bytes) { return Block(static_cast<uint8_t*>(block_alloc(bytes))); }

// A file in memory as a decoding library reads it through its callbacks: the
// bytes, their count and the read position.
struct MemoryFile {
  const uint8_t* p;
  uint64_t n;
  uint64_t pos;

  // Copies up to size bytes from the position on into buf and moves past
  // them; returns how many (0 at or past the end, or for size <= 0).
  uint64_t read_some(void* buf, int64_t size) {
    if (size <= 0 || pos >= n) return 0;
    const uint64_t k = std::min<uint64_t>(uint64_t(size), n - pos);
    std::memcpy(buf, p + pos, size_t(k));
    pos += k;
    return k;
  }
};

// Size and the resolution as the file states it (IS3Resolution's unit codes
// of the file's type; all 0 when it gives none).
struct ImageInfo {
  uint32_t w = 0, h = 0;
  IS3Resolution res{};
};

// A reader: fills info; when out is not null also decodes to RGBA32 (w x h x 4,
// rows back to back, the file's alpha) into a new block.
using ReadFn = bool (*)(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);

bool read_bmp(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_png(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_jpeg(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_gif(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_tiff(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_psd(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_pcx(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
bool read_tga(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);
// Metafiles: the first bitmap record's size (info) or, with out, the bitmap
// records rendered at their own frame size over a white background.
bool read_metafile(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out);

// Packed bitmap (header + optional masks/palette + pixels), bounded by size.
// info_only: only the header is checked. Alpha: 32-bit bitmaps keep theirs
// unless every alpha byte is 0, which means "no alpha" (255).
bool decode_dib(const uint8_t* dib, uint64_t size, uint64_t pixel_offset, ImageInfo& info,
                Block* out, uint8_t default_alpha);

// The bytes of a source from its position to its end (a source holds the
// whole file in memory).
const uint8_t* rest(const ISSource* src, uint64_t& n);

// Bounded little/big-endian reading of a byte range.
struct Cursor {
  const uint8_t* p;
  uint64_t n;
  uint64_t pos = 0;
  bool ok = true;
  Cursor(const uint8_t* data, uint64_t size) : p(data), n(size) {}
  bool has(uint64_t k) const { return ok && pos <= n && k <= n - pos; }
  uint8_t u8() {
    if (!has(1)) { ok = false; return 0; }
    return p[pos++];
  }
  uint16_t le16() { uint16_t a = u8(); return uint16_t(a | (u8() << 8)); }
  uint32_t le32() { uint32_t a = le16(); return a | (uint32_t(le16()) << 16); }
  uint16_t be16() { uint16_t a = u8(); return uint16_t((a << 8) | u8()); }
  uint32_t be32() { uint32_t a = be16(); return (a << 16) | be16(); }
  const uint8_t* take(uint64_t k) {
    if (!has(k)) { ok = false; return nullptr; }
    const uint8_t* r = p + pos;
    pos += k;
    return r;
  }
  void skip(uint64_t k) { take(k); }
  void seek(uint64_t to) { if (to > n) ok = false; else pos = to; }
};

}  // namespace isl
