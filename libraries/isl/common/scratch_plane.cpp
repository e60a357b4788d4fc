/*
 * Allocates with malloc, one byte for zero, and for 8 MiB or more advises huge pages over the
 * whole 2 MiB pages within the block.
 */
#include "libraries/isl/scratch_plane.h"

#include <sys/mman.h>

namespace isl {

void* huge_page_alloc(size_t bytes) {
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  constexpr uintptr_t kHuge = uintptr_t{1} << 21;
  if (p && bytes >= 4 * kHuge) {
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t e = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
  }
  return p;
}

}  // namespace isl
