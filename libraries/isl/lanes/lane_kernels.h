// The imaging layer's row kernels, one table for every lane level
// (lane_level.h): lanes() is the table of the level in force. Each entry of
// the lane tables keeps to the arithmetic of the plain entry to the bit.
#pragma once

#include <cstdint>

namespace isl {

struct FirTaps;
struct WarpMaps;
struct SpinMap;
struct RippleMap;

struct LaneKernels {
  // The sampled Gaussian (gaussian_fir.h).
  void (*fir_across)(const int16_t* centre, int64_t n, int64_t step, const FirTaps& t, int16_t* out);
  void (*fir_down)(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out);
  void (*widen)(const uint8_t* in, int64_t n, int16_t* out);
  // Neighbourhood rows of bytes (neighbourhood_rows.h).
  void (*min_down)(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out);
  void (*max_down)(const uint8_t* const* rows, int32_t count, int64_t n, uint8_t* out);
  void (*min_pairs)(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out);
  void (*max_pairs)(const uint8_t* in, int64_t offset, int64_t n, uint8_t* out);
  void (*average_up)(const uint8_t* a, const uint8_t* b, int64_t n, uint8_t* out);
  void (*median3)(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out);
  void (*median5)(const uint8_t* const* rows, int64_t n, int64_t step, uint8_t* out);
  void (*median_count)(const uint8_t* const* rows, int32_t nrows, int32_t side, int64_t n, int64_t step,
                       uint8_t* out);
  // The unsharp mask (sharpen_rows.h).
  void (*unsharp)(const uint8_t* in, const uint8_t* blurred, int64_t n, double k, int32_t t, uint8_t* out);
  // Mirrors and quarter turns (geometry_rows.h).
  void (*flip_row)(uint8_t* row, int64_t w, int64_t bpp);
  void (*turn_block8)(const uint8_t* src, int64_t src_row, uint8_t* dst, int64_t dst_row, bool upward);
  // The resampler (resample_rows.h).
  void (*resample_across)(const uint8_t* row, const int64_t* at, const int32_t* w, int32_t pairs, int64_t dw,
                          int32_t* out);
  void (*resample_down)(const int32_t* const* rows, const int32_t* w, int32_t n, int64_t len, uint8_t* out);
  void (*tent_down)(const uint8_t* const* rows, int64_t len, uint16_t* out);
  void (*tent_across)(const uint16_t* v, int64_t dw, uint8_t* out);
  void (*tent_half)(const uint8_t* const* rows, int64_t sw, uint16_t* v, uint8_t* out);
  // Null where the general path is faster (AVX2).
  void (*tent_double)(const uint8_t* near, const uint8_t* far, int64_t sw, uint16_t* v, uint8_t* out);
  // The quadrilateral warp (warp_rows.h).
  void (*warp_row)(const WarpMaps& m, int64_t y, int64_t x0, int64_t n, uint8_t* keep, int32_t* xi, int32_t* yi,
                   int32_t* ax, int32_t* ay);
  void (*warp_sample4)(const uint8_t* src, int64_t w, int64_t h, int64_t row, const uint8_t* keep, const int32_t* xi,
                       const int32_t* yi, const int32_t* ax, const int32_t* ay, int64_t n, uint8_t* out);
  void (*sample_points4)(const uint8_t* src, int64_t w, int64_t h, int64_t row, uint32_t bg, const double* px,
                         const double* py, int64_t n, bool smooth, uint8_t* out);
  // The radial transforms' points (radial_math.h).
  void (*spin_map)(const SpinMap& m, int64_t n, double* x, double* y);
  void (*ripple_map)(const RippleMap& m, int64_t n, double* x, double* y);
  // The fills (fill_rows.h).
  void (*match_colour_bits)(const uint8_t* px, int64_t n, uint32_t ref, uint64_t* bits);
  void (*paint_colour)(uint8_t* px, int64_t n, uint32_t rgb);
  void (*replace_colour)(uint8_t* px, int64_t n, uint32_t ref, uint32_t put, bool with_alpha);
};

const LaneKernels& lanes();
const LaneKernels& plain_kernels();
const LaneKernels& avx2_kernels();
const LaneKernels& avx512_kernels();

}  // namespace isl
