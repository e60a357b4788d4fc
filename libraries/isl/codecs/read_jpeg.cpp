// JPEG reader (libjpeg-turbo). A stream that ends early or holds corrupt
// image data fails instead of being padded with grey; warnings about stray
// bytes between markers or unusual metadata are tolerated.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

#include "libraries/isl/codecs/codec.h"

namespace isl {
namespace {

struct ErrorMgr {
  jpeg_error_mgr pub;
  jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorMgr*>(cinfo->err)->jump, 1);
}

void on_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  // Warnings that leave the pixels intact.
  switch (cinfo->err->msg_code) {
    case JWRN_EXTRANEOUS_DATA: case JWRN_JFIF_MAJOR: case JWRN_ADOBE_XFORM: case JWRN_BOGUS_ICC:
      return;
    default:
      on_error(cinfo);
  }
}

void silent(j_common_ptr) {}

// Everything that must survive the longjmp lives outside the setjmp frame.
struct Decode {
  jpeg_decompress_struct cinfo;
  ErrorMgr err;
  Block px;
  uint8_t* row = nullptr;
};

bool run(Decode& d, const uint8_t* data, uint64_t size, ImageInfo& info, bool pixels) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  cinfo.err = jpeg_std_error(&d.err.pub);
  d.err.pub.error_exit = on_error;
  d.err.pub.emit_message = on_message;
  d.err.pub.output_message = silent;
  if (setjmp(d.err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  if (!image_size_ok(cinfo.image_width, cinfo.image_height)) return false;
  ImageInfo got;
  got.w = cinfo.image_width;
  got.h = cinfo.image_height;
  if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2))
    got.res = {cinfo.X_density, cinfo.Y_density, cinfo.density_unit};
  if (!pixels) {
    info = got;
    return true;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width != got.w || cinfo.output_height != got.h) return false;
  d.px = new_block(uint64_t(got.w) * got.h * 4);
  if (!d.px) return false;
  // Adobe writes CMYK inverted; convert to RGB with the usual product rule.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW dst = d.px.get() + uint64_t(cinfo.output_scanline) * got.w * 4;
    if (jpeg_read_scanlines(&cinfo, &dst, 1) != 1) return false;
    if (cmyk) {
      for (uint32_t x = 0; x < got.w; ++x) {
        uint8_t* p = dst + x * 4;
        uint32_t c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) { c = 255 - c; m = 255 - m; y = 255 - y; k = 255 - k; }
        p[0] = uint8_t((c * k + 127) / 255);
        p[1] = uint8_t((m * k + 127) / 255);
        p[2] = uint8_t((y * k + 127) / 255);
        p[3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  info = got;
  return true;
}

}  // namespace

bool read_jpeg(const uint8_t* data, uint64_t size, ImageInfo& info, Block* out) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
  Decode d;
  std::memset(&d.cinfo, 0, sizeof d.cinfo);
  const bool ok = run(d, data, size, info, out != nullptr);
  jpeg_destroy_decompress(&d.cinfo);
  if (!ok) return false;
  if (out) *out = std::move(d.px);
  return true;
}

}  // namespace isl
