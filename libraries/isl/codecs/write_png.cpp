// PNG encoder (libpng), one row per call.
#include <png.h>

#include <csetjmp>

#include "libraries/isl/codecs/encoder.h"

namespace isl {
namespace {

void on_write(png_structp png, png_bytep data, size_t len) {
  if (!dest_put(*static_cast<ISDest*>(png_get_io_ptr(png)), data, len)) png_error(png, "write failed");
}
void on_flush(png_structp) {}
void on_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void on_warning(png_structp, png_const_charp) {}

class PngEncoder final : public Encoder {
 public:
  ~PngEncoder() override { png_destroy_write_struct(&png_, &info_); }

  // libpng reports errors by a long jump back into the function that set it:
  // each step sets its own, with nothing to destroy in its frame.
  bool start(ISDest& d, const WriteSettings& s) {
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!png_) return false;
    info_ = png_create_info_struct(png_);
    if (!info_) return false;
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_write_fn(png_, &d, on_write, on_flush);
    png_set_IHDR(png_, info_, uint32_t(s.w), uint32_t(s.h), 8, s.color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (s.color_type == PNG_COLOR_TYPE_PALETTE) {
      png_color pal[256];
      for (int32_t i = 0; i < s.palette_colors; ++i)
        pal[i] = {s.palette[i * 4], s.palette[i * 4 + 1], s.palette[i * 4 + 2]};
      png_set_PLTE(png_, info_, pal, s.palette_colors);
    }
    if (s.gamma > 0.0) png_set_gAMA(png_, info_, s.gamma);
    const uint32_t x = res_field(s.res_x, 0x7FFFFFFF), y = res_field(s.res_y, 0x7FFFFFFF);
    if (s.has_res && x && y && (s.res_unit == 0 || s.res_unit == 1))
      png_set_pHYs(png_, info_, x, y, s.res_unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    png_write_info(png_, info_);
    return true;
  }

  bool row(const uint8_t* px) override {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_row(png_, px);
    return true;
  }

  bool finish() override {
    if (setjmp(png_jmpbuf(png_))) return false;
    png_write_end(png_, info_);
    return true;
  }

 private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

}  // namespace

// 8 bits per channel; colour types 0 grey, 2 RGB, 3 palette, 6 RGBA.
std::unique_ptr<Encoder> encode_png(ISDest& d, const WriteSettings& s) {
  const int32_t t = s.color_type;
  if (s.bits != 8 || (t != 0 && t != 2 && t != 3 && t != 6)) return nullptr;
  if (t == 3 && (!s.palette || s.palette_colors < 1 || s.palette_colors > 256)) return nullptr;
  auto enc = std::make_unique<PngEncoder>();
  if (!enc->start(d, s)) return nullptr;
  return enc;
}

}  // namespace isl
