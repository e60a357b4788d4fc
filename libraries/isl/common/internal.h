// Shared checks and small helpers of the imaging layer.
#pragma once

#include <cstdint>
#include <cstring>

#include "libraries/isl/size_rule.h"

namespace isl {

inline bool bpp_ok(int64_t bpp) { return bpp == 1 || bpp == 2 || bpp == 3 || bpp == 4 || bpp == 8; }

// A caller plane of w x h pixels of bpp bytes with rows `row` bytes apart.
inline bool plane_ok(const void* p, int64_t w, int64_t h, int64_t bpp, int64_t row) {
  return p && w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && bpp_ok(bpp) && row >= w * bpp &&
         row <= kMaxSide * 8 * 4;
}

// Bytes spanned by a plane: the last row holds only w x bpp bytes.
inline uint64_t plane_span(int64_t w, int64_t h, int64_t bpp, int64_t row) {
  return uint64_t(row) * uint64_t(h - 1) + uint64_t(w) * uint64_t(bpp);
}

// Whether two byte ranges overlap.
inline bool overlaps(const void* a, uint64_t na, const void* b, uint64_t nb) {
  auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  return pa < pb + nb && pb < pa + na;
}

// Heap block of the layer's results (released with GlobalFree).
void* block_alloc(uint64_t bytes);

// Nearest byte, halves rounded up, clamped to 0..255 (NaN gives 0).
inline uint8_t round_byte(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 254.5) return 255;
  return uint8_t(v + 0.5);
}

inline uint16_t load16(const uint8_t* p) { uint16_t v; std::memcpy(&v, p, 2); return v; }
inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace isl
