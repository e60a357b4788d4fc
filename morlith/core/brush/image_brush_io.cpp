// Image brushes through the platform layers: pictures and strips read by the
// imaging layer, the PNG writer, and the rotation effect of the effect-script
// layer.
#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/brush/image_brush.h"
#include "morlith/core/pixels/pixel_formats.h"

namespace mrl {

namespace {

// Saved pictures state 2834 pixels per metre (72 dots per inch).
constexpr uint32_t kPixelsPerMetre = 2834;
constexpr uint32_t kUnitMetre = 1;

using HeapShorts = std::unique_ptr<uint16_t, void (*)(uint16_t*)>;
void free_shorts(uint16_t* p) { heap_free(p); }

// w x h RGBA64 pixels cleared to 0, held (null on failure).
HeapShorts held_rgba64(int32_t w, int32_t h) { return HeapShorts(new_rgba64(w, h), free_shorts); }

// w x h x 4 bytes cleared to 0 (null on failure).
uint8_t* new_rgba32(int32_t w, int32_t h) {
  const uint64_t bytes = pixel_count(w, h) * 4u;
  uint8_t* p = bytes ? x_NewCharUndoReduce(static_cast<int64_t>(bytes)) : nullptr;
  if (p) std::memset(p, 0, bytes);
  return p;
}

}  // namespace

void load_image_brush(const char* path) {
  int32_t w = 0, h = 0;
  GlobalBlock block = read_picture_file(path, w, h);
  if (!block) return;
  load_image_brush_rgba32(static_cast<const uint8_t*>(block.get()), w, h);
}

void load_image_brush_array(const char* path) {
  int32_t w = 0, h = 0;
  GlobalBlock block = read_picture_file(path, w, h);
  // A strip holds at least one whole square frame of at most N.
  if (!block || h <= 0 || h > g_page.max_dab || w < h) return;
  HeapShorts strip = held_rgba64(w, h);
  HeapShorts frame = held_rgba64(h, h);
  if (!strip || !frame) return;
  RGBA32ToRGBA64Rows(static_cast<const uint8_t*>(block.get()), strip.get(), w, h);
  ImageBrush& b = g_image_brush;
  heap_free(b.strip);
  b.strip = strip.release();
  b.strip_width = w;
  b.strip_height = h;
  b.frame_count = w / h;
  // The frame stays clear until a frame is picked.
  replace_image_brush_picture(frame.release(), h, h);
}

void save_image_brush(const char* path) {
  const ImageBrush& b = g_image_brush;
  if (!b.picture || !path) return;
  // Converted before the file is opened, so a failed allocation leaves an
  // existing file alone.
  HeapBytes rgba(new_rgba32(b.width, b.height));
  if (!rgba) return;
  RGBA64ToRGBA32Rows(b.picture, rgba.get(), b.width, b.height);
  ISDest* dest = IS3OpenFileDest(path, 0);
  if (dest) {
    const IS3Resolution res{kPixelsPerMetre, kPixelsPerMetre, kUnitMetre};
    IS3WritePNG(dest, rgba.get(), b.width, b.height, 4 * b.width, 8, 6, nullptr, 0, 0.0, &res, 0);
  }
  IS3CloseDest(dest);
}

void rotate_image_brush(int32_t degrees) {
  ImageBrush& b = g_image_brush;
  if (!b.sized || b.sized_width <= 0 || b.sized_height <= 0) return;
  if (!(b.rotation_ready && b.rotation_source && b.rotated)) {
    const bool same = b.rotation_width == b.sized_width && b.rotation_height == b.sized_height;
    if (!same) {
      heap_free(b.rotation_source);
      heap_free(b.rotated);
      b.rotation_source = nullptr;
      b.rotated = nullptr;
    }
    b.rotation_width = b.sized_width;
    b.rotation_height = b.sized_height;
    if (!b.rotation_source) b.rotation_source = new_rgba32(b.rotation_width, b.rotation_height);
    if (!b.rotated) b.rotated = new_rgba32(b.rotation_width, b.rotation_height);
    if (!b.rotation_source || !b.rotated) {
      b.rotation_ready = 0;
      return;
    }
    RGBA64ToRGBA32Rows(b.sized, b.rotation_source, b.sized_width, b.sized_height);
    b.rotation_ready = 1;
  }
  const int32_t w = b.rotation_width, h = b.rotation_height;
  HeapBytes alpha(x_NewCharUndoReduce(static_cast<int64_t>(pixel_count(w, h))));
  if (!alpha) return;
  // The brush turns clockwise by degrees: the effect turns counter-clockwise
  // by 360 - degrees (reduced first so that no angle overflows).
  const int32_t angle = 360 - degrees % 360;
  uint8_t* const alpha_only[4] = {nullptr, nullptr, nullptr, alpha.get()};
  uint8_t* const first_only[4] = {alpha.get(), nullptr, nullptr, nullptr};
  // The alpha is turned on its own, carried in the first channel.
  IS3SplitImage(b.rotation_source, w, h, 4, 4 * w, alpha_only, w);
  IS3CombineImageChannels(first_only, w, h, 4, w, b.rotated, 4 * w);
  if (rotate_by_effect(b.rotated, w, h, angle))
    IS3SplitImage(b.rotated, w, h, 4, 4 * w, first_only, w);
  // Then the colours, taking the separately turned alpha.
  std::memcpy(b.rotated, b.rotation_source, pixel_count(w, h) * 4u);
  if (rotate_by_effect(b.rotated, w, h, angle))
    IS3CombineImageChannels(alpha_only, w, h, 4, w, b.rotated, 4 * w);
}

}  // namespace mrl
