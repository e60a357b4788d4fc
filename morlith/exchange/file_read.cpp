#include "morlith/exchange/file_read.h"

#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

namespace {

// A decoded file: R, G, B pixels of a rendered metafile (bpp 3) or RGBA32
// pixels with the file's alpha (bpp 4), rows back to back.
struct Decoded {
  GlobalBlock px;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bpp = 0;
};

// The metafile background: the current brush colour as R | G << 8 | B << 16
// from the high bytes of its 16-bit channels.
uint32_t brush_background() {
  const uint16_t* c = g_brush.color;
  return uint32_t(c[0] >> 8) | uint32_t(c[1] >> 8) << 8 | uint32_t(c[2] >> 8) << 16;
}

// Opens, guesses the type from the content and decodes the whole file. A
// result of a size the engine cannot hold is dropped here, before anything
// is allocated for it.
Decoded decode_file(const char* path) {
  Decoded d;
  if (!path) return d;
  ISSource* src = IS40_OpenFileSource(path);
  if (!src) return d;
  const int32_t type = IS40_GuessFileType(src);
  IS40_Seek(src, 0, 0);
  uint32_t w = 0, h = 0;
  if (type == IS_TYPE_WMF || type == IS_TYPE_EMF) {
    IS40_CloseSource(src);
    // A metafile is rendered at the page size: without a page (or with an
    // empty one) there is nothing to render it at, and its own frame, a
    // claim of a few header bytes, is not taken instead.
    if (g_page.width <= 0 || g_page.height <= 0) return d;
    d.px.reset(IS40_ReadMetafileToRGB(path, uint32_t(g_page.width), uint32_t(g_page.height),
                                      brush_background(), &w, &h, 0));
    d.bpp = 3;
  } else {
    d.px.reset(IS40_ReadImageToRGBA(src, &w, &h, 1, 0));
    IS40_CloseSource(src);
    d.bpp = 4;
  }
  if (!d.px || !import_size_ok(w, h)) return Decoded{};
  d.width = int32_t(w);
  d.height = int32_t(h);
  return d;
}

// Copies a decoded image into packed rows of out_bpp bytes a pixel.
void copy_decoded(const Decoded& d, uint8_t* dst, int32_t out_bpp) {
  const auto* src = static_cast<const uint8_t*>(d.px.get());
  const uint64_t n = pixel_count(d.width, d.height);
  if (d.bpp == out_bpp) {
    std::memcpy(dst, src, n * uint64_t(out_bpp));
  } else if (out_bpp == 4) {
    for (uint64_t i = 0; i < n; ++i) {
      std::memcpy(dst + i * 4, src + i * 3, 3);
      dst[i * 4 + 3] = 255;
    }
  } else {
    rgba_to_rgb(dst, d.width, d.height, src);
  }
}

bool read_into(uint8_t* dst, int32_t w, int32_t h, const char* path, int32_t out_bpp) {
  if (!dst) return false;
  const Decoded d = decode_file(path);
  if (!d.px || d.width != w || d.height != h) return false;
  copy_decoded(d, dst, out_bpp);
  return true;
}

}  // namespace

bool read_from_file(const char* path) {
  const Decoded d = decode_file(path);
  if (!d.px) return false;
  uint8_t* px = CreateNewRGBA(d.width, d.height);
  if (!px) return false;
  copy_decoded(d, px, 4);
  return true;
}

bool read_from_file_rgb24(uint8_t* dst, int32_t w, int32_t h, const char* path) {
  return read_into(dst, w, h, path, 3);
}

bool read_from_file_rgba32(uint8_t* dst, int32_t w, int32_t h, const char* path) {
  return read_into(dst, w, h, path, 4);
}

}  // namespace mrl

extern "C" {

int32_t MRL_ReadFromFile(const char* path) {
  return mrl::guarded("ReadFromFile Excpt", 0, [&] { return mrl::read_from_file(path) ? 1 : 0; });
}

// The readers into caller buffers report no last-error text.
int32_t MRL_ReadFromFileRGB24(uint8_t* dst, int32_t w, int32_t h, const char* path) {
  return mrl::guarded_quiet(0, [&] { return mrl::read_from_file_rgb24(dst, w, h, path) ? 1 : 0; });
}

int32_t MRL_ReadFromFileRGBA32(uint8_t* dst, int32_t w, int32_t h, const char* path) {
  return mrl::guarded_quiet(0, [&] { return mrl::read_from_file_rgba32(dst, w, h, path) ? 1 : 0; });
}

}  // extern "C"
