// The quadrilateral warp's coordinates a row at a time: the plain version
// (the reference) and its place in the lane tables (lane_kernels.h). The
// lanes evaluate the same double-precision expressions in the same order, so
// they give the same coordinates to the bit.
#pragma once

#include <cstdint>

namespace isl {

struct WarpMaps {
  double inv[9];  // destination point to (s, t, 1) of the unit square, up to scale
  double ms[9];   // (s, t, 1) to the source point, up to scale
  double src_w, src_h;
  bool smooth;    // bilinear (else the nearest pixel)
};

// Corners lie on the square's edges up to rounding.
constexpr double kWarpEps = 1e-9;

// For pixels x = x0 .. x0 + n - 1 of destination row y: keep[i] is 1 when
// the pixel lies inside the destination quadrilateral and its source point
// inside the source image, and then xi, yi is the source pixel at or below
// the point (bilinear; ax, ay the weights of the right and lower neighbours
// in 1/256, up to 256) or the nearest pixel (ax = ay = 0).
void warp_row_plain(const WarpMaps& m, int64_t y, int64_t x0, int64_t n, uint8_t* keep, int32_t* xi, int32_t* yi,
                    int32_t* ax, int32_t* ay);

// The kept pixels of a row of four-byte pixels, bilinearly from the source
// (w x h, rows `row` bytes apart) at the coordinates of warp_row_plain, the
// source's edge pixels standing in beyond its edges (the resampler's bilinear
// rule, backward_map.h). The source's last byte lies below 2^31.
void warp_sample4_plain(const uint8_t* src, int64_t w, int64_t h, int64_t row, const uint8_t* keep, const int32_t* xi,
                        const int32_t* yi, const int32_t* ax, const int32_t* ay, int64_t n, uint8_t* out);

// n four-byte pixels sampled at the points (px[i], py[i]) of the source
// (w x h, rows `row` bytes apart), bilinearly (smooth) or from the nearest
// pixel, pixels beyond the edges reading as bg (its bytes in memory order):
// sample_or_background of backward_map.h under the background rule on both
// axes. The source's last byte lies below 2^31.
void sample_points4_plain(const uint8_t* src, int64_t w, int64_t h, int64_t row, uint32_t bg, const double* px,
                          const double* py, int64_t n, bool smooth, uint8_t* out);

}  // namespace isl
