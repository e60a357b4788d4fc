/*
 * Wraps one imaging-library call, either in the shared RGBA32 page step or in a pair of RGB24
 * buffers made for the call. The RGBA32 blocks give run_page_step a lambda that turns the call's
 * integer result into success, and choose through the options whether to premultiply, which buffer
 * is loaded and whether a destination is needed. The RGB24 blocks build an Rgb24Pair, whose
 * destructor frees both slots on every return. They then load the written buffer or note the
 * failure under `what`.
 */
#include "morlith/imaging/shapes/library_shape.h"

#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"

namespace mrl {

void library_block(FilterRun& run, const char* what, PageCall call) {
  run_page_step(run, what, {.premultiply = Premultiply::yes},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) { return call(src, dst, w, h) != 0; });
}

void straight_block(FilterRun& run, const char* what, PageCall call) {
  run_page_step(run, what, {},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) { return call(src, dst, w, h) != 0; });
}

void inplace_library_block(FilterRun& run, const char* what, PageInPlaceCall call) {
  // Result::source makes the step load the source. With needs_destination false, the step runs
  // even when IPLDstBuffer32 is missing, and the lambda ignores dst.
  run_page_step(run, what, {.result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) { return call(src, w, h) != 0; });
}

Rgb24Pair::Rgb24Pair(DstWrites dst_writes) {
  // A buffer is not cleared when every byte is written before it is read:
  // the source by the fill from a page-sized layer, the destination when the
  // block says its calls write all of it.
  const LayerRecord* rec = current_layer();
  const bool filled = rec && rec->pixels && is_page_sized(rec);
  if (alloc_page_slot(g_imaging.ipl_src24, 3, !filled)) fill_rgb24_from_layer(g_imaging.ipl_src24);
  alloc_page_slot(g_imaging.ipl_dst24, 3, dst_writes != DstWrites::whole);
  src = page_buffer(g_imaging.ipl_src24, 3);
  dst = page_buffer(g_imaging.ipl_dst24, 3);
}

Rgb24Pair::~Rgb24Pair() {
  free_buffer_slot(g_imaging.ipl_src24);
  free_buffer_slot(g_imaging.ipl_dst24);
}

void rgb24_block(FilterRun& run, const char* what, PageCall call) {
  Rgb24Pair bufs;
  // If either buffer is missing, the block returns without noting a failure. The destructor still
  // frees both slots.
  if (!bufs.src || !bufs.dst) return;
  const PageSize p = page_size();
  if (call(bufs.src, bufs.dst, p.w, p.h) != 0)
    load_rgb24_page(bufs.dst);
  else
    run.note_failure(what);
}

void rgb24_inplace_block(FilterRun& run, const char* what, PageInPlaceCall call) {
  Rgb24Pair bufs;
  if (!bufs.src || !bufs.dst) return;
  const PageSize p = page_size();
  // The in-place call writes the source, so the source is loaded rather than dst.
  if (call(bufs.src, p.w, p.h) != 0)
    load_rgb24_page(bufs.src);
  else
    run.note_failure(what);
}

}  // namespace mrl
