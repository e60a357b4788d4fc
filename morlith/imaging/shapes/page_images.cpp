/*
 * Supplies the page-sized helpers that shapes are built from and the step that puts them in order.
 * run_page_step fetches the filter buffers, refills and premultiplies the source as its options
 * ask, and runs the step. On success it un-premultiplies and loads whichever buffer holds the
 * result. composite_ending instead merges a buffer into the layer by blend mode. All sizes come
 * from the global page, so every buffer passed in is taken to span W x H pixels.
 */
#include "morlith/imaging/shapes/page_images.h"

#include <algorithm>
#include <utility>

#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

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
  load_rgba32_layer(rgba32, p.row32(), rec, 0, 0, std::min(rec->width, p.w),
                    std::min(rec->height, p.h), true);
}

void load_rgb24_page(const uint8_t* rgb24) {
  if (rgb24) load_rgb24(rgb24, page_size().row24(), current_layer(), true);
}

void swap_red_blue(uint8_t* rgba32, int32_t w, int32_t h) {
  if (!rgba32) return;
  const uint64_t n = pixel_count(w, h);
  // Example: on a 2 x 1 page n is 2, so bytes 0 and 2 are swapped, then bytes 4 and 6.
  for (uint64_t i = 0; i < n; ++i) std::swap(rgba32[i * 4], rgba32[i * 4 + 2]);
}

bool run_page_step(FilterRun& run, const char* what, PageStepOptions o, PageStep step) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  // The source is always required, and the destination only when the options say so. This early
  // return notes nothing on the run, unlike a failed step.
  if (!src || (o.needs_destination && !dst)) return false;
  const PageSize p = page_size();
  if (o.refill) refill_src32();
  if (o.premultiply == Premultiply::yes) premultiply(src);
  if (!step(src, dst, p.w, p.h)) {
    run.note_failure(what);
    return false;
  }
  // Only the buffer that will be loaded is un-premultiplied, and only after success. A failed step
  // leaves the source premultiplied.
  uint8_t* result = o.result == Result::source ? src : dst;
  if (o.premultiply == Premultiply::yes) unpremultiply(result);
  load_rgba32_page(result);
  return true;
}

void composite_ending(uint8_t* rgba32, int32_t mode, int32_t opacity) {
  LayerRecord* rec = current_layer();
  if (!rgba32 || !rec) return;
  // The mode must lie in 0..kLastMode and have a name. Otherwise the function returns before the
  // mask-and-texture adjustment, so the buffer is left unchanged.
  if (mode < 0 || mode > kLastMode || blend_mode_name(mode) == nullptr) return;
  const PageSize p = page_size();
  adjust_rgba32_by_mask_and_texture(rgba32, 0, 0, p.w, p.h);
  MergeRGBA32IntoLayer(rgba32, *rec, mode, 0, std::clamp(opacity, 0, 255), rec->lock_alpha);
}

}  // namespace mrl
