// Blocks that move pixels through the imaging layer's transform list or its
// quad-to-quad warp, on premultiplied colour.
#pragma once

#include <cstdint>

#include "morlith/imaging/shapes/library_shape.h"

namespace mrl {

// Refill; premultiply; the transform list cleared and one transform added by
// `add` (W, H); on success processed src -> dst (process mode 2 unless a block
// says otherwise, background s.colour); on success un-premultiplied and loaded.
// A failed add or process is noted as `what`.
void transform_block(FilterRun& run, const char* what, FnRef<int32_t(int32_t w, int32_t h)> add,
                     int32_t process_mode = 2);
// Refill; premultiply; dst cleared to (red, green, blue, alpha 0); the warp
// src -> dst; on success un-premultiplied and loaded.
void polygon_warp_block(FilterRun& run, const char* what, PageCall warp);

}  // namespace mrl
