// Lets a test make the C++ heap refuse large requests for a while, to reach
// the paths where a call of the imaging layer runs out of working memory (the
// engine's own allocators have their own hook, mrl::set_alloc_fail_hook), or
// count them. The test binary's operator new checks the limit; outside such a
// scope it allocates as usual.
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

// While this lives, counts the requests of at least `from_bytes` bytes that
// operator new sees, on every thread (one counter at a time).
class CountLargeAllocations {
 public:
  explicit CountLargeAllocations(size_t from_bytes);
  ~CountLargeAllocations();
  CountLargeAllocations(const CountLargeAllocations&) = delete;
  CountLargeAllocations& operator=(const CountLargeAllocations&) = delete;
  size_t count() const;
};

}  // namespace fixtures
