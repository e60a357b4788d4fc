/*
 * Implements the filter block shapes. Small steps work on g_page's size, the page-sized filter
 * buffers in g_imaging and the current layer, and the blocks chain them. A typical chain refills
 * the source from the layer, premultiplies it, runs the handed-in call into dst, un-premultiplies
 * dst and loads it back. Each block returns before loading when a buffer, wand or call fails, so
 * the layer keeps its pixels then. The RGB24 blocks hold their own two slots only for the length
 * of the call, while the 32-bit filter buffers stay allocated.
 */
#include "morlith/imaging/block_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "standins/imaging/imaging.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/outside/magick.h"

namespace mrl {

// Compares in double before casting, because converting NaN or an out-of-range double to int32_t
// is undefined; for example 3e9 gives INT32_MAX and -2.7 gives -2.
int32_t trunc_i32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

PageSize page_size() { return PageSize{g_page.width, g_page.height}; }

uint8_t* filter_src32() { return page_buffer(g_imaging.ipl_src32, 4); }
uint8_t* filter_dst32() { return page_buffer(g_imaging.ipl_dst32, 4); }
bool filter_buffers_ready() { return filter_src32() != nullptr && filter_dst32() != nullptr; }

void refill_src32() { update_src_buffer32(); }

void premultiply(uint8_t* rgba32) {
  const PageSize p = page_size();
  adjust_rgba32_pre_filter(rgba32, p.w, p.h);
}

void unpremultiply(uint8_t* rgba32) {
  const PageSize p = page_size();
  adjust_rgba32_post_filter(rgba32, p.w, p.h);
}

void load_rgba32_page(const uint8_t* rgba32) {
  LayerRecord* rec = current_layer();
  if (!rgba32 || !rec) return;
  // The image is a page image: never let the load reach past it on a plane
  // larger than the page.
  const PageSize p = page_size();
  // Clamped to both the layer's plane and the page, reading rows p.row32() bytes apart; a 500 x
  // 300 page on a 400 x 600 layer loads 400 x 300.
  load_rgba32_layer(rgba32, p.row32(), rec, 0, 0, std::min(rec->width, p.w),
                    std::min(rec->height, p.h), true);
}

void load_rgb24_page(const uint8_t* rgb24) {
  if (rgb24) load_rgb24(rgb24, page_size().row24(), current_layer(), true);
}

void swap_red_blue(uint8_t* rgba32, int32_t w, int32_t h) {
  if (!rgba32) return;
  const uint64_t n = pixel_count(w, h);
  for (uint64_t i = 0; i < n; ++i) std::swap(rgba32[i * 4], rgba32[i * 4 + 2]);
}

void composite_ending(uint8_t* rgba32, int32_t mode, int32_t opacity) {
  LayerRecord* rec = current_layer();
  if (!rgba32 || !rec) return;
  // Codes outside 0..kLastMode and codes without a name are rejected before the mask step runs, so
  // an unknown mode leaves rgba32 untouched as well as the layer.
  if (mode < 0 || mode > kLastMode || blend_mode_name(mode) == nullptr) return;
  const PageSize p = page_size();
  adjust_rgba32_by_mask_and_texture(rgba32, 0, 0, p.w, p.h);
  MergeRGBA32IntoLayer(rgba32, *rec, mode, 0, std::clamp(opacity, 0, 255), rec->lock_alpha);
}

// ---- library blocks ----

void library_block(PageCall call) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  refill_src32();
  premultiply(src);
  // A zero result returns with src already refilled and premultiplied, but dst is neither
  // un-premultiplied nor loaded, so the layer is unchanged.
  if (call(src, dst, p.w, p.h) == 0) return;
  unpremultiply(dst);
  load_rgba32_page(dst);
}

void inplace_library_block(PageInPlaceCall call) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const PageSize p = page_size();
  refill_src32();
  if (call(src, p.w, p.h) == 0) return;
  load_rgba32_page(src);
}

namespace {

// Allocates and fills the two RGB24 buffers; both are freed on every way out.
struct Rgb24Pair {
  uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  // The source is filled only when its slot allocates; both pointers are then read back through
  // page_buffer, and the two RGB24 blocks return when either is null.
  Rgb24Pair() {
    if (alloc_page_slot(g_imaging.ipl_src24, 3)) fill_rgb24_from_layer(g_imaging.ipl_src24);
    alloc_page_slot(g_imaging.ipl_dst24, 3);
    src = page_buffer(g_imaging.ipl_src24, 3);
    dst = page_buffer(g_imaging.ipl_dst24, 3);
  }
  Rgb24Pair(const Rgb24Pair&) = delete;
  Rgb24Pair& operator=(const Rgb24Pair&) = delete;
  // Runs on every return from the block, success or failure, so the RGB24 pair never outlives the
  // call.
  ~Rgb24Pair() {
    free_buffer_slot(g_imaging.ipl_src24);
    free_buffer_slot(g_imaging.ipl_dst24);
  }
};

}  // namespace

void rgb24_block(PageCall call) {
  Rgb24Pair bufs;
  if (!bufs.src || !bufs.dst) return;
  const PageSize p = page_size();
  if (call(bufs.src, bufs.dst, p.w, p.h) != 0) load_rgb24_page(bufs.dst);
}

void rgb24_inplace_block(PageInPlaceCall call) {
  Rgb24Pair bufs;
  if (!bufs.src || !bufs.dst) return;
  const PageSize p = page_size();
  if (call(bufs.src, p.w, p.h) != 0) load_rgb24_page(bufs.src);
}

// ---- effect runs ----

void effect_block(EffectRun effect) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const PageSize p = page_size();
  // The buffer is used as it stands, without a refill, so it must already hold the layer; the
  // effect sees bytes 0 and 2 exchanged.
  swap_red_blue(src, p.w, p.h);
  const bool ok = effect(src, p.w, p.h);
  // Back to RGBA also after a failed run, so the buffer never stays reordered.
  swap_red_blue(src, p.w, p.h);
  if (ok) load_rgba32_page(src);
}

void alpha_separated_block(FilterRun& run, EffectRun effect, bool pre_post) {
  uint8_t* src = filter_src32();
  if (!src) return;
  const PageSize p = page_size();
  const uint64_t n = pixel_count(p.w, p.h);
  refill_src32();
  // One byte per pixel, held by run.temps for the run; a 500 x 300 page takes 150000 bytes.
  uint8_t* alpha = run.temps.make(static_cast<int64_t>(n), false);
  if (!alpha) return;

  // Pass 1: the alpha travels through byte 0.
  for (uint64_t i = 0; i < n; ++i) {
    alpha[i] = src[i * 4 + 3];
    // Byte 0 carries the alpha so the effect treats it as a colour channel; if pass 1 fails, alpha
    // keeps the original values and pass 2 still runs.
    src[i * 4] = alpha[i];
  }
  if (effect(src, p.w, p.h))
    for (uint64_t i = 0; i < n; ++i) alpha[i] = src[i * 4];

  // Pass 2: the colour.
  refill_src32();
  // Pass 2 starts from a fresh refill because pass 1 overwrote byte 0 with alpha and with the
  // effect's output.
  if (pre_post) premultiply(src);
  if (!effect(src, p.w, p.h)) return;
  // The alpha from pass 1 replaces whatever the colour pass left in byte 3, before
  // un-premultiplying, so that step divides by the new alpha.
  for (uint64_t i = 0; i < n; ++i) src[i * 4 + 3] = alpha[i];
  if (pre_post) unpremultiply(src);
  load_rgba32_page(src);
}

// ---- MagickWand ----

namespace {

struct Wand {
  // NewMagickWand may give null; the destructor and magick_block both check it.
  MagickWand* wand = NewMagickWand();
  Wand() = default;
  Wand(const Wand&) = delete;
  Wand& operator=(const Wand&) = delete;
  ~Wand() {
    if (wand) DestroyMagickWand(wand);
  }
};

}  // namespace

void magick_block(FnRef<void(MagickWand* wand)> operation) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  Wand w;
  if (!w.wand) return;
  refill_src32();
  // A failed constitute returns before the operation runs, and the wand is still destroyed with w.
  if (!MagickConstituteRGBA32(w.wand, src, p.w, p.h)) return;
  operation(w.wand);
  // A failed export leaves dst as it was: it is not loaded then.
  if (MagickExportRGBA32(w.wand, dst, p.w, p.h)) load_rgba32_page(dst);
}

// ---- transforms and warps ----

void transform_block(const FilterSettings& s, FnRef<int32_t(int32_t w, int32_t h)> add,
                     int32_t process_mode) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  refill_src32();
  premultiply(src);
  // The library keeps one shared transform list, so clearing it stops transforms added by an
  // earlier block from stacking with this one.
  is5_ClearAllTransforms();
  if (add(p.w, p.h) == 0) return;
  if (is5_TransformProcess(src, p.w, p.h, 4, static_cast<int32_t>(p.row32()), dst,
                           static_cast<int32_t>(p.row32()), process_mode, s.colour, 0) == 0)
    return;
  unpremultiply(dst);
  load_rgba32_page(dst);
}

void polygon_warp_block(const FilterSettings& s, PageCall warp) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  if (!src || !dst) return;
  const PageSize p = page_size();
  refill_src32();
  premultiply(src);
  // Clearing dst first gives every pixel the warp does not write the background colour with alpha
  // 0.
  clear_rgba32(dst, p.row32(), p.w, p.h, s.red, s.green, s.blue, 0);
  if (warp(src, dst, p.w, p.h) == 0) return;
  unpremultiply(dst);
  load_rgba32_page(dst);
}

}  // namespace mrl
