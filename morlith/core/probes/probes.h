// Colour probes: one pixel of a plane in packed form, single channels, mask
// values, and the three-point spline the application samples one point at a
// time. Packed forms take the high byte of each 16-bit channel:
//   colour form 0xAARRGGBB, RGBA form 0xRRGGBBAA.
#pragma once

#include <cstdint>

#include "morlith/core/page/layers.h"

namespace mrl {

// Colour-form result for a pixel outside the page.
constexpr uint32_t kOutsidePageColor = 0xFFFFFF;

constexpr uint32_t color_form(const uint16_t* px) {
  return (uint32_t{px[3]} >> 8) << 24 | (uint32_t{px[0]} >> 8) << 16 | (uint32_t{px[1]} >> 8) << 8 |
         (uint32_t{px[2]} >> 8);
}
constexpr uint32_t rgba_form(const uint16_t* px) {
  return (uint32_t{px[0]} >> 8) << 24 | (uint32_t{px[1]} >> 8) << 16 | (uint32_t{px[2]} >> 8) << 8 |
         (uint32_t{px[3]} >> 8);
}

// A page-sized plane given by its address (page width, height and stride).
uint32_t color_at_plane(int32_t x, int32_t y, const uint16_t* plane);
uint32_t rgba_at_plane(int32_t x, int32_t y, const uint16_t* plane);
// A layer record, read with its own geometry where it is smaller than the
// page: a pixel the record does not hold counts as outside the page.
uint32_t color_at_record(int32_t x, int32_t y, const LayerRecord* rec);
uint32_t rgba_at_record(int32_t x, int32_t y, const LayerRecord* rec);
// The flattened page at (x, y) in colour form, through the stack merge.
uint32_t color_at_merged(int32_t x, int32_t y);
// 16-bit channel 0..3 (R, G, B, A) of the current layer; 0 outside.
uint32_t current_channel(int32_t x, int32_t y, int32_t channel);
// 0xFFFF - mask value while the mask is on over a current layer; else 0.
uint32_t mask_protection(int32_t x, int32_t y);
void get_mask_data16(uint16_t* dst);
void set_mask_data16(const uint16_t* src);

// ---- the three-point spline ----
constexpr int32_t kSplinePoints = 100;
struct SplinePoints {
  double x[kSplinePoints] = {};
  double y[kSplinePoints] = {};
  double z[kSplinePoints] = {};
  int32_t count = 0;  // 0 until the first spline, then 100
};
extern SplinePoints g_spline;

int32_t calc_spline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The point's coordinate truncated toward zero; an index at or beyond the
// count (taken unsigned) gives the last point; 0 while there is no spline.
int32_t spline_point(int32_t index, bool want_y);

}  // namespace mrl
