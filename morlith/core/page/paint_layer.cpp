// The paint layer: the page-sized plane the dabs of a stroke are stamped into
// before the stroke is merged into the current layer.
#include <algorithm>
#include <cstring>
#include <utility>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "libraries/isl/isl.h"

namespace mrl {

namespace {

// Strength percent -> 0..255 by x 2.559 with truncation; clamped to 0..100 first.
uint16_t strength_from_percent(int32_t pct) {
  // For example, 50% gives 50 x 2.559 = 127.95, truncated to 127, and 100% gives 255.9, truncated
  // to 255.
  pct = std::clamp(pct, 0, 100);
  return static_cast<uint16_t>(static_cast<float>(pct) * 2.559f);
}

// The start corner is set past the end corner (width, height against 0, 0), giving an inverted
// box.
void reset_paint_extents() {
  LayerRecord& p = g_layers.paint;
  p.x0 = g_page.width;
  p.y0 = g_page.height;
  p.x1 = 0;
  p.y1 = 0;
}

}  // namespace

void create_paint_layer(int32_t opacity_pct, int32_t strength_pct, const char* mode_name) {
  LayerRecord& p = g_layers.paint;
  // The plane is made only when missing, sized from the page at that moment; later calls keep it
  // and change only the settings below. A null plane from the allocator makes clear_paint_layer
  // return at once.
  if (!p.pixels) {
    p.width = g_page.width;
    p.height = g_page.height;
    p.row_stride = p.width * 4;
    p.pixels = x_NewShortUndoReduce(static_cast<int64_t>(plane_values(p)));
    clear_paint_layer();
  }
  store_mode_name(p, mode_name);  // the old name stays when this one is not kept
  p.visible = 1;
  p.lock_alpha = 0;
  p.opacity = opacity_from_percent(opacity_pct);
  p.strength = strength_from_percent(strength_pct);
  p.mode = BlendModeFromName(mode_name);
}

void clear_paint_layer() {
  LayerRecord& p = g_layers.paint;
  if (!p.pixels) return;
  // Each pixel holds four 16-bit values, so plane_values x 2 bytes covers the whole plane.
  std::memset(p.pixels, 0, plane_values(p) * 2u);
  reset_paint_extents();
}

void clear_paint_layer_old() {
  LayerRecord& p = g_layers.paint;
  if (!p.pixels) return;
  // The whole plane is set to all-ones first, and then only the stored extents rectangle is
  // zeroed. Each row's x1 - x0 pixels take 8 bytes apiece, starting x0 x 4 values into the row.
  std::memset(p.pixels, 0xFF, plane_values(p) * 2u);
  // The extents were stored as given: clip them to the plane.
  const int32_t x0 = std::clamp(p.x0, 0, p.width), x1 = std::clamp(p.x1, 0, p.width);
  const int32_t y0 = std::clamp(p.y0, 0, p.height), y1 = std::clamp(p.y1, 0, p.height);
  if (x1 > x0) {
    for (int64_t y = y0; y < y1; ++y)
      std::memset(p.pixels + y * p.row_stride + int64_t{x0} * 4, 0,
                  static_cast<size_t>(x1 - x0) * 8u);
  }
  reset_paint_extents();
}

void delete_paint_layer() {
  heap_free(g_layers.paint.pixels);
  g_layers.paint.pixels = nullptr;
}

void set_paint_layer_extents(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  LayerRecord& p = g_layers.paint;
  p.x0 = x0;
  p.y0 = y0;
  p.x1 = x1;
  p.y1 = y1;
}

// Whole records are exchanged, pixel pointer included, so the slot takes the paint plane and its
// settings and the paint layer takes the slot's. An invalid slot leaves both untouched.
void swap_paint_layer(int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec) return;
  std::swap(*rec, g_layers.paint);
}

void blur_paint_layer_alpha() {
  LayerRecord& p = g_layers.paint;
  if (!p.pixels) return;
  const uint64_t n = pixel_count(p.width, p.height);
  uint8_t* high = x_NewCharUndoReduce(static_cast<int64_t>(n));
  uint8_t* blurred = high ? x_NewCharUndoReduce(static_cast<int64_t>(n)) : nullptr;
  // Both planes are freed on every path, also when the work below fails.
  struct Planes {
    uint8_t*& a;
    uint8_t*& b;
    ~Planes() {
      heap_free(a);
      heap_free(b);
    }
  } planes{high, blurred};
  // A failed allocation leaves the layer unchanged.
  if (!high || !blurred) return;
  uint16_t* px = p.pixels;
  // Only the high byte of each alpha value is kept, one byte per pixel, as input to the blur.
  for (uint64_t i = 0; i < n; ++i) high[i] = static_cast<uint8_t>(px[i * 4 + 3] >> 8);
  // When the blur reports failure, the alpha is left as it was.
  if (!IS3BlurImage(high, p.width, p.height, 1, p.width, blurred, p.width, 100, 1)) return;
  for (uint64_t i = 0; i < n; ++i)
    px[i * 4 + 3] = high[i] >= 240 ? uint16_t{0xFFFF} : static_cast<uint16_t>(blurred[i] << 8);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_CreatePaintLayer(int32_t opacity_pct, int32_t strength_pct, const char* mode_name) {
  guarded_void("CreatePaintLayer Excpt",
               [&] { create_paint_layer(opacity_pct, strength_pct, mode_name); });
}

void MRL_ClearPaintLayer(void) { clear_paint_layer(); }

void MRL_ClearPaintLayer_old(void) { clear_paint_layer_old(); }

void MRL_DeletePaintLayer(void) { delete_paint_layer(); }

void MRL_SetPaintLayerExtents(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  set_paint_layer_extents(x0, y0, x1, y1);
}

void MRL_SwapPaintLayer(int32_t slot) { swap_paint_layer(slot); }

// Runs inside guarded_void, as the create call does, while the other exports here call straight
// through.
void MRL_BlurPaintLayerAlpha(void) {
  guarded_void("BlurPaintLayerAlpha Excpt", [] { blur_paint_layer_alpha(); });
}

}  // extern "C"
