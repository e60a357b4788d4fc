// The pixel conversions' row kernels in 512-bit lanes. Nothing here runs
// unless the processor has AVX-512 BW and VNNI (the imaging layer's lane level).
//
// GCC 12's AVX-512 headers start some results from a self-initialised
// "undefined" register, which its own uninitialised-use warning reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <cstdint>

#include "morlith/core/pixels/pixel_rows.h"

#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vl,avx512vnni")

#include "libraries/isl/lanes_avx512.h"
#include "morlith/core/pixels/pixel_rows_lanes.h"

namespace mrl {

const PixelRowKernels& avx512_pixel_rows() {
  using K = PixelLanes<isl::Avx512>;
  static constexpr PixelRowKernels table = {K::narrow, K::narrow_rgb, K::widen_rgb, K::premultiply, K::unpremultiply};
  return table;
}

}  // namespace mrl

#pragma GCC pop_options
