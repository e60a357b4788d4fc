// PNG reader (libpng's simplified reader; the resolution from the pHYs chunk).
#include <png.h>

#include <cstring>

#include "imaging/codec.h"

namespace isl {
namespace {

// Header and pHYs from the chunk list, bounded by the data.
bool png_header(const uint8_t* data, uint64_t size, ImageInfo& info) {
  // 33 bytes hold the signature and a full IHDR chunk: 8 + 4 length + 4 type + 13 data + 4 CRC.
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  if (size < 33 || std::memcmp(data, sig, 8) != 0) return false;
  Cursor c(data, size);
  c.seek(8);
  bool have_ihdr = false;
  // Every chunk has at least 12 bytes: length, type and CRC.
  while (c.has(12)) {
    const uint32_t len = c.be32();
    const uint8_t* type = c.take(4);
    // The length plus 4 covers the data and its CRC; the CRC is not checked here.
    if (!type || !c.has(uint64_t(len) + 4)) return false;
    Cursor body(c.p + c.pos, len);
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len < 13) return false;
      info.w = body.be32();
      info.h = body.be32();
      have_ihdr = true;
    } else if (std::memcmp(type, "pHYs", 4) == 0 && len >= 9) {
      const uint32_t x = body.be32(), y = body.be32();
      const uint8_t unit = body.u8();
      // Only per-metre resolution is kept; unit 0 (aspect only) leaves info.res as it was.
      if (unit == 1) info.res = {x, y, 1};
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      // A complete file ends with IEND: anything cut short fails.
      return have_ihdr && image_size_ok(info.w, info.h);
    }
    if (!have_ihdr) return false;  // IHDR must come first
    c.skip(uint64_t(len) + 4);
  }
  return false;
}

}  // namespace

// With out null only the header is parsed and copied into info.
bool read_png(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  ImageInfo hdr;
  if (!png_header(data, size, hdr)) return false;
  if (!out) {
    info = hdr;
    return true;
  }
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, data, size_t(size))) return false;
  // libpng's size must agree with the parsed header before a block is sized from it.
  if (img.width != hdr.w || img.height != hdr.h || !image_size_ok(img.width, img.height)) {
    png_image_free(&img);
    return false;
  }
  img.format = PNG_FORMAT_RGBA;
  Block px = new_block(uint64_t(img.width) * img.height * 4);
  if (!px) {
    png_image_free(&img);
    return false;
  }
  // Row stride 0 lets libpng use the packed width × 4; a warning alone does not fail the read.
  const bool ok = png_image_finish_read(&img, nullptr, px.get(), 0, nullptr) != 0 &&
                  !(img.warning_or_error & PNG_IMAGE_ERROR);
  png_image_free(&img);
  if (!ok) return false;
  info = hdr;
  *out = std::move(px);
  return true;
}

}  // namespace isl
