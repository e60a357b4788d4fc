// Brush-shape pictures: loading an effect script or an image file into the
// shape cache, rotating it with effect 51, and resizing it to the brush size
// as grey levels (optionally blurred with "Value Blur" first).
#include "morlith/core/brush/brush_shape_picture.h"

#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"

namespace mrl {

namespace {

ShapePictureBlur g_shape_picture_blur = nullptr;

// The in-house library registers its blur when the library loads; it stays.
const bool g_shape_picture_blur_registered =
    own_state("shape picture blur", StateLayer::core, 26, nullptr, {held(g_shape_picture_blur)});

// w x h x 4 bytes from the undo-reducing allocator, or null.
HeapBytes new_rgba(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return nullptr;
  return HeapBytes(x_NewCharUndoReduce(w * h * 4));
}

void store_in_cache(HeapBytes picture, int32_t w, int32_t h, const char* path) {
  BrushShapeCache& cache = g_brush_planes.shape_cache;
  heap_free(cache.picture);
  cache.picture = picture.release();
  cache.width = w;
  cache.height = h;
  cache.path = path;
  ++cache.generation;
}

// Renders an effect script into the cache. True when the script loaded (the
// picture route is then not tried, whatever happened after).
bool load_script_picture(const char* path) {
  HeapBytes pic;
  int32_t w = 0, h = 0;
  const bool loaded = render_script_picture(path, pic, w, h);
  if (pic) store_in_cache(std::move(pic), w, h, path);
  return loaded;
}

// Reads an image file into the cache through the imaging layer.
void load_file_picture(const char* path) {
  int32_t w = 0, h = 0;
  GlobalBlock block = read_picture_file(path, w, h);
  if (!block) return;
  HeapBytes pic = new_rgba(w, h);
  if (!pic) return;
  std::memcpy(pic.get(), block.get(), pixel_count(w, h) * 4u);
  store_in_cache(std::move(pic), w, h, path);
}

void rotate_cache_picture(int32_t rotation) {
  BrushShapeCache& cache = g_brush_planes.shape_cache;
  if (!cache.picture) return;
  rotate_by_effect(cache.picture, cache.width, cache.height, rotation);
}

}  // namespace

void set_shape_picture_blur(ShapePictureBlur blur) { g_shape_picture_blur = blur; }

bool render_script_picture(const char* path, HeapBytes& rgba, int32_t& w, int32_t& h) {
  uint8_t* raw = nullptr;
  const bool loaded = render_effect_script(path, x_NewCharUndoReduce, &raw, w, h);
  rgba.reset(raw);
  return loaded;
}

// Effect 51: value 3 the angle, value 4 the scale in percent.
void load_shape_picture(const char* path, int32_t rotation, bool original) {
  BrushShapeCache& cache = g_brush_planes.shape_cache;
  if (original) {
    load_file_picture(path);
    if (cache.picture) {
      rotate_cache_picture(rotation);
      cache.rotation = rotation;
    }
    return;
  }
  if (!load_script_picture(path)) load_file_picture(path);
  rotate_cache_picture(rotation);
  cache.rotation = rotation;
}

PictureResizeResult resize_shape_picture(const uint8_t* picture, int32_t w, int32_t h, int32_t s,
                                         int32_t blur, bool original) {
  PictureResizeResult res;
  if (!picture || w <= 0 || h <= 0 || s <= 0) return res;
  HeapBytes buffer = new_rgba(s, s);
  HeapBytes grey(x_NewCharUndoReduce(static_cast<int64_t>(s) * s));
  if (!buffer || !grey) return res;
  int32_t ok = 0;
  res.attempted = true;
  if (original) {
    const int32_t method = (w < 5 || h < 5 || s < 5) ? 17 : 8;  // bicubic : Lanczos3
    ok = is5_ResizeImage(picture, w, h, 4 * w, buffer.get(), s, s, 4 * s, 4, method, 0);
  } else if (blur < 1) {
    const int32_t method = s < w ? 15 : 8;  // area average : Lanczos3
    ok = is5_ResizeImage(picture, w, h, 4 * w, buffer.get(), s, s, 4 * s, 4, method, 0);
  } else {
    // Blur a copy; the cached picture stays sharp.
    HeapBytes copy = new_rgba(w, h);
    if (!copy) return res;
    std::memcpy(copy.get(), picture, pixel_count(w, h) * 4u);
    if (g_shape_picture_blur) g_shape_picture_blur(picture, copy.get(), w, h, (100 - blur) * 10);
    ok = s < w ? IS3DecimateImage(copy.get(), w, h, 4 * w, buffer.get(), s, s, 4 * s, 4, 1)
               : IS3ResizeImage(copy.get(), w, h, 4 * w, buffer.get(), s, s, 4 * s, 4);
  }
  if (!ok) return res;
  IS3ImageToGrayScale8Bit(buffer.get(), s, s, 4, 4 * s, grey.get(), s, 0);
  res.grey = std::move(grey);
  return res;
}

}  // namespace mrl
