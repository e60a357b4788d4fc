// Lets a test make the C++ heap refuse large requests for a while, to reach
// the paths where a call of the imaging layer runs out of working memory (the
// engine's own allocators have their own hook, mrl::set_alloc_fail_hook).
// The test binary's operator new checks the limit; outside such a scope it
// allocates as usual.
#pragma once

#include <cstddef>

namespace fixtures {

class RefuseLargeAllocations {
 public:
  // While this lives, operator new throws std::bad_alloc for requests of at
  // least `from_bytes` bytes, on every thread.
  explicit RefuseLargeAllocations(size_t from_bytes);
  ~RefuseLargeAllocations();
  RefuseLargeAllocations(const RefuseLargeAllocations&) = delete;
  RefuseLargeAllocations& operator=(const RefuseLargeAllocations&) = delete;
};

}  // namespace fixtures
