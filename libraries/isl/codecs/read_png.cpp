// PNG reader (libpng), bounded by the data; the resolution from the pHYs chunk.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

// Header and pHYs from the chunk list, bounded by the data.
bool png_header(const uint8_t* data, uint64_t size, ImageInfo& info) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
  if (size < 33 || std::memcmp(data, sig, 8) != 0) return false;
  Cursor c(data, size);
  c.seek(8);
  bool have_ihdr = false;
  while (c.has(12)) {
    const uint32_t len = c.be32();
    const uint8_t* type = c.take(4);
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

namespace {

void mem_read(png_structp png, png_bytep out, size_t len) {
  auto* m = static_cast<MemoryFile*>(png_get_io_ptr(png));
  if (len > m->n - m->pos) png_error(png, "read past the end");
  std::memcpy(out, m->p + m->pos, len);
  m->pos += len;
}
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

struct Reader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Block px;
  std::vector<png_bytep> rows;
  ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Decodes to 8-bit RGBA: palettes and grey expanded, the transparency chunk
// made alpha, 16-bit samples cut to their high byte. No gamma conversion: the
// stored values are kept.
bool decode(Reader& r, MemoryFile& m, const ImageInfo& hdr) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &m, mem_read);
  png_set_user_limits(r.png, uint32_t(kMaxSide), uint32_t(kMaxSide));
  png_read_info(r.png, r.info);
  const uint32_t w = png_get_image_width(r.png, r.info), h = png_get_image_height(r.png, r.info);
  if (w != hdr.w || h != hdr.h) return false;
  const int type = png_get_color_type(r.png, r.info);
  png_set_expand(r.png);
  png_set_strip_16(r.png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != size_t(w) * 4) return false;
  r.px = new_block(uint64_t(w) * h * 4);
  if (!r.px) return false;
  r.rows.resize(h);
  for (uint32_t y = 0; y < h; ++y) r.rows[y] = r.px.get() + uint64_t(y) * w * 4;
  png_read_image(r.png, r.rows.data());
  png_read_end(r.png, nullptr);
  return true;
}

}  // namespace

bool read_png(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  ImageInfo hdr;
  if (!png_header(data, size, hdr)) return false;
  if (!out) {
    info = hdr;
    return true;
  }
  Reader r;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  MemoryFile m{data, size, 0};
  if (!decode(r, m, hdr)) return false;
  info = hdr;
  *out = std::move(r.px);
  return true;
}

}  // namespace isl
