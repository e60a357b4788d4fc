/*
 * Drives the library's transform list and its polygon warp through the shared page step, on
 * premultiplied colour. The transform list is global, so it is cleared before `add` to keep
 * transforms from earlier calls out of this one.
 */
#include "morlith/imaging/shapes/transform_shape.h"

#include "morlith/core/pixels/pixel_transfer.h"
#include "libraries/isl/isl.h"

namespace mrl {

void transform_block(FilterRun& run, const char* what, FnRef<int32_t(int32_t w, int32_t h)> add,
                     int32_t process_mode) {
  const uint32_t background = run.s.colour;
  run_page_step(run, what, {.premultiply = Premultiply::yes},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  is5_ClearAllTransforms();
                  if (add(w, h) == 0) return false;
                  const int32_t row = static_cast<int32_t>(page_size().row32());
                  return is5_TransformProcess(src, w, h, 4, row, dst, row, process_mode, background, 0) != 0;
                });
}

void polygon_warp_block(FilterRun& run, const char* what, PageCall warp) {
  const FilterSettings& s = run.s;
  run_page_step(run, what, {.premultiply = Premultiply::yes},
                [&](uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
                  // Clearing dst first means any pixel the warp leaves untouched reads as
                  // transparent in the fill colour, not as old buffer contents.
                  clear_rgba32(dst, page_size().row32(), w, h, s.red, s.green, s.blue, 0);
                  return warp(src, dst, w, h) != 0;
                });
}

}  // namespace mrl
