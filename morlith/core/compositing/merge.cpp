#include "morlith/core/compositing/merge.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/pixels/pixel_formats.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "platform/threads/parallel.h"

namespace mrl {

namespace {

// Rows are merged in parallel from this many pixels on, at least per_thread
// pixels a thread: a pixel costs 2-3 ns, a worker's wake-up as much as
// 20-40 thousand pixels (bench/threads_bench.cpp).
constexpr par::Grain kMergeGrain{1 << 16, 1 << 15};

struct Span {
  uintptr_t lo, hi;  // bytes [lo, hi)
};

// Bytes touched by a rectangle of a plane (strides in 16-bit values).
Span rect_span(const uint16_t* plane, int32_t x, int32_t y, int32_t w, int32_t h, int32_t stride) {
  const int64_t first = static_cast<int64_t>(y) * stride + static_cast<int64_t>(x) * 4;
  const int64_t last = static_cast<int64_t>(y + h - 1) * stride + static_cast<int64_t>(x + w) * 4;
  const uintptr_t base = reinterpret_cast<uintptr_t>(plane);
  const int64_t lo = std::min(first, last - static_cast<int64_t>(w) * 4);
  const int64_t hi = std::max(last, first + static_cast<int64_t>(w) * 4);
  return {base + static_cast<uintptr_t>(lo * 2), base + static_cast<uintptr_t>(hi * 2)};
}

bool disjoint(Span a, Span b) { return a.hi <= b.lo || b.hi <= a.lo; }

// Rows of one merge, already positioned at the rectangles' first pixels.
struct RowJob {
  const uint16_t* src;
  const uint16_t* mask;
  uint16_t* dst;
  int64_t src_stride, dst_stride;  // 16-bit values
  int32_t width, height;
};

void run_rows(const CompositeParams& p, MergeRowFn row, const RowJob& j, bool parallel) {
  const int32_t threads = parallel ? par::threads_for(j.height, j.width, kMergeGrain) : 1;
  par::for_ranges(j.height, threads, [&](int64_t b, int64_t e, int32_t) {
    for (int64_t y = b; y < e; ++y) {
      const int64_t so = y * j.src_stride, dof = y * j.dst_stride;
      row(p, j.src + so, j.mask ? j.mask + so : nullptr, j.dst + dof, j.width);
    }
  });
}

// The merge of one rectangle. Each row reads only its own source, mask and
// destination row, so rows may run in parallel unless the planes overlap
// (a plane merged onto itself at the same place is fine: every pixel reads
// only itself).
void merge_rgba64(const uint16_t* src, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t ss,
                  const uint16_t* mask, uint16_t* dst, int32_t dx, int32_t dy, int32_t ds,
                  const CompositeParams& p) {
  if (!src || !dst || w <= 0 || h <= 0) return;
  const Span s = rect_span(src, sx, sy, w, h, ss);
  const Span d = rect_span(dst, dx, dy, w, h, ds);
  const bool in_place = src == dst && sx == dx && sy == dy && ss == ds;
  bool independent = in_place || disjoint(s, d);
  if (mask) independent = independent && disjoint(rect_span(mask, sx, sy, w, h, ss), d);
  const bool parallel = independent && h > 1;

  const int64_t so = static_cast<int64_t>(sy) * ss + static_cast<int64_t>(sx) * 4;
  const int64_t dof = static_cast<int64_t>(dy) * ds + static_cast<int64_t>(dx) * 4;
  const RowJob job{src + so, mask ? mask + so : nullptr, dst + dof, ss, ds, w, h};
  run_rows(p, merge_row_kernel(p.mode), job, parallel);
}

// A rectangle (x, y, w, h) cut to [0, limit_w) x [0, limit_h); false when
// nothing is left. (ox, oy) is how far its corner moved.
struct Clip {
  int32_t x, y, w, h, ox, oy;
};

bool clip_rect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t limit_w, int64_t limit_h, Clip& c) {
  if (w <= 0 || h <= 0) return false;
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min(x + w, limit_w), y1 = std::min(y + h, limit_h);
  if (x1 <= x0 || y1 <= y0) return false;
  c = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
       static_cast<int32_t>(y1 - y0), static_cast<int32_t>(x0 - x), static_cast<int32_t>(y0 - y)};
  return true;
}

LayerRecord* slot_with_pixels(int32_t slot) {
  LayerRecord* rec = layer_slot(slot);
  return (rec && rec->pixels) ? rec : nullptr;
}

// Columns and rows of the page that a record's plane holds.
int32_t usable_width(const LayerRecord& r) { return std::min(g_page.width, std::min(r.width, r.row_stride / 4)); }
int32_t usable_height(const LayerRecord& r) { return std::min(g_page.height, r.height); }

// The plane of the "Layer Mask" layer over a slot, when it covers the given
// extent with the source's row stride (it is read with the source's stride).
const uint16_t* mask_plane_for(int32_t slot, const LayerRecord& src, int32_t w, int32_t h) {
  const int32_t m = FindMaskLayerAbove(slot);
  if (m == 0) return nullptr;
  const LayerRecord& mk = g_layers.slots[m];
  if (mk.row_stride != src.row_stride || mk.width < w || mk.height < h) return nullptr;
  return mk.pixels;
}

// Merges rows of an RGBA32 page buffer into a plane: each row is widened into
// a row buffer of its own (v << 8) and composited, so no page-sized
// temporary plane is needed.
void merge_rgba32_rows(const uint8_t* buffer, uint16_t* dst, int32_t w, int32_t h, int64_t dst_stride,
                       const CompositeParams& p) {
  if (!buffer || !dst || w <= 0 || h <= 0) return;
  const int64_t src_stride = static_cast<int64_t>(g_page.width) * 4;  // bytes
  const MergeRowFn row = merge_row_kernel(p.mode);
  const Span s{reinterpret_cast<uintptr_t>(buffer),
               reinterpret_cast<uintptr_t>(buffer + (h - 1) * src_stride + static_cast<int64_t>(w) * 4)};
  const Span d = rect_span(dst, 0, 0, w, h, static_cast<int32_t>(dst_stride));
  const size_t row_values = static_cast<size_t>(w) * 4;
  // One row buffer per thread, allocated before the threads start so that a
  // failed allocation reaches the caller's guard.
  const int32_t threads = disjoint(s, d) ? par::threads_for(h, w, kMergeGrain) : 1;
  std::vector<uint16_t> wide(row_values * static_cast<size_t>(threads));
  par::for_ranges(h, threads, [&](int64_t b, int64_t e, int32_t slot) {
    uint16_t* mine = wide.data() + row_values * static_cast<size_t>(slot);
    for (int64_t y = b; y < e; ++y) {
      RGBA32ToRGBA64Rows(buffer + y * src_stride, mine, w, 1);
      row(p, mine, nullptr, dst + y * dst_stride, w);
    }
  });
}

}  // namespace

void MergeRGBA64(const uint16_t* src, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                 int32_t src_stride, const uint16_t* mask, uint16_t* dst, int32_t dst_x, int32_t dst_y,
                 int32_t dst_stride, int32_t mode, int32_t mask_kind, int32_t opacity, int32_t strength,
                 uint8_t alpha_lock, uint8_t same_alpha_mode) {
  guarded_void("MergeRGBA64 Excpt", [&] {
    const CompositeParams p =
        make_composite_params(mode, opacity, strength, same_alpha_mode != 0, alpha_lock != 0);
    merge_rgba64(src, src_x, src_y, width, height, src_stride, mask_kind == kModeLayerMask ? mask : nullptr,
                 dst, dst_x, dst_y, dst_stride, p);
  });
}

void MergeRGBA32IntoLayer(const uint8_t* buffer, uint16_t* dst, int32_t mode, int32_t mask_kind,
                          int32_t opacity, uint8_t alpha_lock) {
  // No mask plane is passed, so the mask kind changes nothing.
  (void)mask_kind;
  guarded_void("MergeRGBA64 Excpt", [&] {
    merge_rgba32_rows(buffer, dst, g_page.width, g_page.height, static_cast<int64_t>(g_page.width) * 4,
                      make_composite_params(mode, opacity, 255, false, alpha_lock != 0));
  });
}

void MergeRGBA32IntoLayer(const uint8_t* buffer, LayerRecord& dst, int32_t mode, int32_t mask_kind,
                          int32_t opacity, uint8_t alpha_lock) {
  (void)mask_kind;
  guarded_void("MergeRGBA64 Excpt", [&] {
    if (!dst.pixels) return;
    merge_rgba32_rows(buffer, dst.pixels, usable_width(dst), usable_height(dst), dst.row_stride,
                      make_composite_params(mode, opacity, 255, false, alpha_lock != 0));
  });
}

void merge_layer(int32_t src_slot, int32_t dst_slot) {
  LayerRecord* s = slot_with_pixels(src_slot);
  LayerRecord* d = slot_with_pixels(dst_slot);
  if (!s || !d) return;
  const int32_t w = std::min(usable_width(*s), usable_width(*d));
  const int32_t h = std::min(usable_height(*s), usable_height(*d));
  const bool same = s->mode == d->mode && s->mode > 31;
  merge_rgba64(s->pixels, 0, 0, w, h, s->row_stride, mask_plane_for(src_slot, *s, w, h), d->pixels, 0, 0,
               d->row_stride, make_composite_params(s->mode, s->opacity, 255, same, false));
}

namespace {

// The caller's buffer of a page rectangle: width x height RGBA64 pixels at an
// even address, the rectangle no larger than the page (a larger one describes
// no buffer of the application's).
bool rect_buffer_ok(const uint16_t* buffer, int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= g_page.width && height <= g_page.height &&
         caller_block_ok(buffer, width, height, 8, 2);
}

}  // namespace

void merge_layer_into_rect(int32_t slot, uint16_t* buffer, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
  LayerRecord* s = slot_with_pixels(slot);
  if (!s || !buffer || !rect_buffer_ok(buffer, width, height)) return;
  Clip c;
  if (!clip_rect(x, y, width, height, usable_width(*s), usable_height(*s), c)) return;
  const uint16_t* mask = mask_plane_for(slot, *s, c.x + c.w, c.y + c.h);
  merge_rgba64(s->pixels, c.x, c.y, c.w, c.h, s->row_stride, mask, buffer, c.ox, c.oy, width * 4,
               make_composite_params(s->mode, s->opacity, 255, false, false));
}

void merge_rect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!buffer || !rect_buffer_ok(buffer, width, height)) return;
  std::memset(buffer, 0, pixel_count(width, height) * 8);
  const LayerRecord& base = g_layers.slots[kBackgroundSlot];
  if (base.visible) get_rgba64_layer_rect(buffer, static_cast<int64_t>(width) * 8, &base, x, y, width, height);
  for (int32_t slot = 2; slot < kLayerSlots; ++slot) {
    const LayerRecord& rec = g_layers.slots[slot];
    if (rec.pixels && rec.visible)
      guarded_void("MRL_MergeRGBA64 Excpt", [&] { merge_layer_into_rect(slot, buffer, x, y, width, height); });
  }
}

void merge_paint_layer(int32_t slot) {
  const LayerRecord& pl = g_layers.paint;
  const LayerRecord* cur = g_layers.current;
  // The current layer's lock, whichever slot receives the merge.
  const bool lock = (cur && cur->lock_alpha) || g_brush.alpha_locked;
  LayerRecord* d = slot_with_pixels(slot);
  if (pl.pixels && d) {
    Clip c;
    const int32_t lw = std::min({usable_width(pl), usable_width(*d)});
    const int32_t lh = std::min({usable_height(pl), usable_height(*d)});
    if (clip_rect(pl.x0, pl.y0, int64_t{pl.x1} - pl.x0, int64_t{pl.y1} - pl.y0, lw, lh, c))
      guarded_void("MergeRGBA64 Excpt", [&] {
        merge_rgba64(pl.pixels, c.x, c.y, c.w, c.h, pl.row_stride, nullptr, d->pixels, c.x, c.y,
                     d->row_stride, make_composite_params(pl.mode, pl.opacity, pl.strength, false, lock));
      });
  }
  clear_paint_layer();
}

void merge_rgba32_layer(const uint8_t* buffer, int32_t slot, int32_t mode, int32_t opacity) {
  LayerRecord* d = slot_with_pixels(slot);
  if (!buffer || !d) return;
  const bool same = mode == d->mode && mode > 31;
  merge_rgba32_rows(buffer, d->pixels, usable_width(*d), usable_height(*d), d->row_stride,
                    make_composite_params(mode, opacity, 255, same, false));
}

}  // namespace mrl

extern "C" {

MRL_API void MRL_MergePixel(int32_t* r, int32_t* g, int32_t* b, int32_t* a, int32_t sr, int32_t sg,
                            int32_t sb, int32_t sa, int32_t mode, int32_t opacity, int32_t lock_alpha) {
  if (!r || !g || !b || !a) return;
  mrl::guarded_void("MRL_MergePixel Excpt", [&] {
    mrl::merge_pixel(*r, *g, *b, *a, sr, sg, sb, sa, mode, opacity, mrl::flag_on(lock_alpha));
  });
}

MRL_API void MRL_CalculateAlphaSmoothLum4Values(void) { mrl::calculate_smooth_lum4_presets(); }

MRL_API void MRL_SetAlphaSmoothLum4Values(int32_t, int32_t, int32_t, int32_t) {}

MRL_API void MRL_SetAlphaLumHighlightStrength(float value) { mrl::g_blend_modes.highlight_strength = value; }

MRL_API void MRL_SetAlphaLumHighlightTransparent(float value) {
  mrl::g_blend_modes.highlight_transparency = value;
}

MRL_API void MRL_MergeLayer(int32_t src_slot, int32_t dst_slot) {
  mrl::guarded_void("MRL_MergeLayer Excpt", [&] { mrl::merge_layer(src_slot, dst_slot); });
}

MRL_API void MRL_MergeLayerIntoRect(int32_t slot, uint16_t* buffer, int32_t x, int32_t y, int32_t width,
                                    int32_t height) {
  mrl::guarded_void("MRL_MergeRGBA64 Excpt",
                    [&] { mrl::merge_layer_into_rect(slot, buffer, x, y, width, height); });
}

MRL_API void MRL_MergeLayerInto(int32_t slot, uint16_t* buffer) {
  MRL_MergeLayerIntoRect(slot, buffer, 0, 0, mrl::g_page.width, mrl::g_page.height);
}

MRL_API void MRL_MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height) {
  mrl::merge_rect(buffer, x, y, width, height);
}

MRL_API void MRL_Merge(uint16_t* buffer) {
  mrl::merge_rect(buffer, 0, 0, mrl::g_page.width, mrl::g_page.height);
}

MRL_API void MRL_MergePaintLayer(int32_t slot) { mrl::merge_paint_layer(slot); }

MRL_API void MRL_MergeRGBA32Layer(const uint8_t* buffer, int32_t slot, int32_t mode, int32_t opacity) {
  mrl::guarded_void("MRL_MergeRGBA32Layer Excpt",
                    [&] { mrl::merge_rgba32_layer(buffer, slot, mode, opacity); });
}

}  // extern "C"
