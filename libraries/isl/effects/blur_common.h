// What the blur effects share: argument checks, the channel mask, copies and
// rounding.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "libraries/isl/common/internal.h"
#include "libraries/isl/common/parallel_rows.h"

namespace isl {

// bpp 1, 3 or 4, both planes valid and apart.
inline bool blur_planes_ok(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                           const uint8_t* dst, int64_t dst_row) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return false;
  if (!plane_ok(src, w, h, bpp, src_row) || !plane_ok(dst, w, h, bpp, dst_row)) return false;
  return !overlaps(src, plane_span(w, h, bpp, src_row), dst, plane_span(w, h, bpp, dst_row));
}

// Offsets of the channels a mask selects (bit i = channel i, the version-5 256
// bit ignored), in order; returns how many.
inline int selected_channels(uint32_t mask, int64_t bpp, int ch[4]) {
  int n = 0;
  for (int c = 0; c < bpp; ++c)
    if (mask & (1u << c)) ch[n++] = c;
  return n;
}

inline void copy_plane(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                       uint8_t* dst, int64_t dst_row) {
  for (int64_t y = 0; y < h; ++y) std::memcpy(dst + y * dst_row, src + y * src_row, size_t(w * bpp));
}

// NaN as 0, then clamped to lo..hi.
inline double clamp_value(double v, double lo, double hi) {
  if (std::isnan(v)) v = 0.0;
  return v < lo ? lo : (v > hi ? hi : v);
}

// A channel toward white for k > 0, toward black for k < 0, rounded to a byte.
inline uint8_t lighten(double c, double k) {
  return k >= 0.0 ? round_byte(c + (255.0 - c) * k) : round_byte(c * (1.0 + k));
}

}  // namespace isl
