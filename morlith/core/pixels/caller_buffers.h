// The checks of caller buffers, made before an export touches one: the rows
// it will read or write must fit the stride the caller gave, in 64 bits. A
// stride below the row's bytes or negative (no export gives a negative stride
// a meaning), a 16-bit buffer at an odd address or with an odd stride, and a
// buffer larger than any the engine could hold (its span above
// kMaxCallerSpan) are refused, and the export then has its neutral result.
#pragma once

#include <cstdint>

namespace mrl {

// Twice the largest image block (2^32 bytes): room for 8-byte pixels of the
// largest image the size rule admits. No caller's buffer is larger.
constexpr uint64_t kMaxCallerSpan = uint64_t(1) << 33;

// rows rows of row_bytes bytes, each stride bytes after the previous one,
// from p; align is the size of the buffer's element (2 for 16-bit buffers).
// Zero rows or zero-byte rows are fine (nothing will be touched).
inline bool caller_rows_ok(const void* p, int64_t stride, int64_t row_bytes, int64_t rows,
                           int64_t align = 1) {
  if (!p || row_bytes < 0 || rows < 0 || stride < row_bytes) return false;
  if (align > 1 && (reinterpret_cast<uintptr_t>(p) % uint64_t(align) != 0 || stride % align != 0))
    return false;
  if (rows == 0 || row_bytes == 0) return true;
  if (uint64_t(row_bytes) > kMaxCallerSpan || uint64_t(rows) > kMaxCallerSpan) return false;
  const uint64_t span = uint64_t(stride) * uint64_t(rows - 1) + uint64_t(row_bytes);
  return uint64_t(stride) <= kMaxCallerSpan && span <= kMaxCallerSpan;
}

// A packed w x h buffer of bpp-byte pixels (rows back to back). Sizes of 0 or
// less are refused, so the callers do nothing for them.
inline bool caller_block_ok(const void* p, int64_t w, int64_t h, int64_t bpp, int64_t align = 1) {
  if (w <= 0 || h <= 0 || bpp <= 0) return false;
  if (uint64_t(w) > kMaxCallerSpan / uint64_t(bpp)) return false;
  return caller_rows_ok(p, w * bpp, w * bpp, h, align);
}

}  // namespace mrl
