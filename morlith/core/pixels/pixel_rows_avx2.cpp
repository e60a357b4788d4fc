// The pixel conversions' row kernels in 256-bit lanes. Nothing here runs
// unless the processor has AVX2 (the imaging layer's lane level).
#include <immintrin.h>

#include <cstdint>

#include "morlith/core/pixels/pixel_rows.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "libraries/isl/lanes_avx2.h"
#include "morlith/core/pixels/pixel_rows_lanes.h"

namespace mrl {

const PixelRowKernels& avx2_pixel_rows() {
  using K = PixelLanes<isl::Avx2>;
  static constexpr PixelRowKernels table = {K::narrow, K::narrow_rgb, K::widen_rgb, K::premultiply, K::unpremultiply};
  return table;
}

}  // namespace mrl

#pragma GCC pop_options
