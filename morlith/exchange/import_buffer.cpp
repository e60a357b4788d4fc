/*
 * Holds the engine-wide import buffer and its operations. CreateNewRGBA and adopt_new_rgba replace
 * the image, always freeing the old pixels first. The readers copy it out as RGBA, RGB, BGR with a
 * pitch, or resampled RGB, and set_in_new_rgba loads it into the current layer. The buffer is
 * registered as engine state, and its reset frees the pixels and also zeroes the size.
 */
#include "morlith/exchange/import_buffer.h"

#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

NewRGBA g_new_rgba;

namespace {

// Unlike free_new_rgba, this also clears width and height.
void reset_import_buffer() {
  free_new_rgba();
  g_new_rgba = NewRGBA{};
}

const bool g_import_buffer_registered =
    own_state("import buffer", StateLayer::exchange, 10, reset_import_buffer, {held(g_new_rgba)});

// The stored size stays after a free, so every caller checks the pixels first.
uint64_t image_pixels() { return pixel_count(g_new_rgba.width, g_new_rgba.height); }

}  // namespace

bool import_size_ok(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return false;
  if (width > int64_t(kMaxImportBytes) || height > int64_t(kMaxImportBytes)) return false;
  // Compares against the byte limit divided by 4 so that the pixel count is never multiplied by 4
  // before the check.
  return pixel_count(width, height) <= kMaxImportBytes / 4;
}

uint8_t* CreateNewRGBA(int32_t width, int32_t height) {
  return guarded("CreateNewRGBA Excpt", static_cast<uint8_t*>(nullptr), [&]() -> uint8_t* {
    // Freed before the size check, so a refused size still empties the buffer.
    free_new_rgba();
    g_new_rgba.width = width;
    g_new_rgba.height = height;
    if (!import_size_ok(width, height)) return nullptr;
    // The checks above keep the pixel count times 4 within kMaxImportBytes.
    g_new_rgba.pixels = x_NewCharUndoReduce(int64_t(pixel_count(width, height) * 4));
    return g_new_rgba.pixels;
  });
}

void free_new_rgba() {
  heap_free(g_new_rgba.pixels);
  g_new_rgba.pixels = nullptr;
}

void adopt_new_rgba(uint8_t* pixels, int32_t width, int32_t height) {
  free_new_rgba();
  g_new_rgba.pixels = pixels;
  g_new_rgba.width = width;
  g_new_rgba.height = height;
}

// Checks only the alpha byte of each pixel; any value below 255 counts as transparent.
bool new_rgba_transparent() {
  const uint8_t* p = g_new_rgba.pixels;
  if (!p) return false;
  const uint64_t n = image_pixels();
  for (uint64_t i = 0; i < n; ++i)
    if (p[i * 4 + 3] < 255) return true;
  return false;
}

// Loads the image at the layer's origin with a packed row stride of width x 4 bytes.
void set_in_new_rgba() {
  if (!g_new_rgba.pixels) return;
  LayerRecord* rec = current_layer();
  if (!rec) return;
  load_rgba32_layer(g_new_rgba.pixels, int64_t(g_new_rgba.width) * 4, rec, 0, 0, g_new_rgba.width,
                    g_new_rgba.height, true);
}

void get_new_rgba32(uint8_t* dst) {
  if (!dst || !g_new_rgba.pixels) return;
  // dst must hold width x height x 4 bytes.
  std::memcpy(dst, g_new_rgba.pixels, image_pixels() * 4);
}

void get_new_rgba24(uint8_t* dst) {
  if (!dst || !g_new_rgba.pixels) return;
  rgba_to_rgb(dst, g_new_rgba.width, g_new_rgba.height, g_new_rgba.pixels);
}

void get_new_bgr24(uint8_t* dst, int64_t pitch) {
  const uint8_t* src = g_new_rgba.pixels;
  if (!dst || !src) return;
  const int64_t w = g_new_rgba.width, h = g_new_rgba.height;
  // Rows that caller_rows_ok refuses leave dst untouched.
  if (!caller_rows_ok(dst, pitch, w * 3, h)) return;
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = src + y * w * 4;
    uint8_t* d = dst + y * pitch;
    for (int64_t x = 0; x < w; ++x, s += 4, d += 3) {
      // Swaps R and B; e.g. R 10, G 20, B 30 is written as 30, 20, 10.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
    }
  }
}

bool get_resized_new_rgb24(uint8_t* dst, int32_t w, int32_t h) {
  const NewRGBA& img = g_new_rgba;
  if (!dst || !img.pixels || !import_size_ok(w, h)) return false;
  // The resampler takes 32-bit row strides.
  if (int64_t(img.width) * 4 > INT32_MAX || int64_t(w) * 4 > INT32_MAX) return false;
  // The resampler works on 4 channels into this buffer, which is then converted to RGB; dst is
  // written only after a successful resize.
  HeapBytes tmp(x_NewCharUndoReduce(int64_t(pixel_count(w, h) * 4)));
  if (!tmp) return false;
  // E.g. 3 x 3 resized to 100 x 100 uses Bicubic, because a source side is below 5.
  const bool small = img.width < kLanczosMinSide || img.height < kLanczosMinSide ||
                     w < kLanczosMinSide || h < kLanczosMinSide;
  if (!is5_ResizeImage(img.pixels, img.width, img.height, img.width * 4, tmp.get(), w, h, w * 4, 4,
                       small ? IS_RESIZE_BICUBIC : IS_RESIZE_LANCZOS3, 0))
    return false;
  rgba_to_rgb(dst, w, h, tmp.get());
  return true;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_DeleteNewRGBA(void) { guarded_void("DeleteNewRGBA Excpt", [] { free_new_rgba(); }); }

// Read without a guard; after a free these still report the last image's size.
int32_t MRL_GetNewRGBAWidth(void) { return g_new_rgba.width; }
int32_t MRL_GetNewRGBAHeight(void) { return g_new_rgba.height; }

int32_t MRL_IsNewRGBA32Transparent(void) {
  return guarded("IsNewRGBA32Transparent Excpt", 0, [] { return new_rgba_transparent() ? 1 : 0; });
}

void MRL_SetInNewRGBA(void) { guarded_void("SetInNewRGBA Excpt", [] { set_in_new_rgba(); }); }

void MRL_GetNewRGBA32(uint8_t* dst) { guarded_void("GetNewRGBA32 Excpt", [&] { get_new_rgba32(dst); }); }

void MRL_GetNewRGBA24(uint8_t* dst) { guarded_void("GetNewRGBA24 Excpt", [&] { get_new_rgba24(dst); }); }

void MRL_GetNewBGR24(uint8_t* dst, int32_t pitch) {
  guarded_void("GetNewBGR24 Excpt", [&] { get_new_bgr24(dst, pitch); });
}

// The bool result is dropped, so the caller cannot tell whether dst was written.
void MRL_GetResizedNewRGBA24(uint8_t* dst, int32_t w, int32_t h) {
  guarded_void("GetResizedNewRGB24 Excpt", [&] { get_resized_new_rgb24(dst, w, h); });
}

}  // extern "C"
