// Memory services for the application's own blocks.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"

namespace mrl {

float floor_value(float x) { return std::floor(x); }

}  // namespace mrl

extern "C" {

void* MRL_Alloc(int32_t bytes) { return mrl::alloc_with_undo_reduce(bytes); }

void MRL_Free(void* block) { mrl::heap_free(block); }

void* BankAdrs(void* block) { return block; }

void MRL_Memcpy(void* dst, const void* src, int32_t bytes) {
  if (!dst || !src || bytes <= 0) return;
  // Overlapping blocks are copied as if through a temporary buffer.
  std::memmove(dst, src, static_cast<size_t>(bytes));
}

float MRL_Floor(float x) { return mrl::floor_value(x); }

}  // extern "C"
