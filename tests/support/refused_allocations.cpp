// The test binary's replacement of the global operator new and delete: plain
// malloc and free, with a size limit a test can set (refused_allocations.h).
// Every form but the aligned ones is replaced, so that each block is freed by
// the allocator that made it (the sanitizer runtime brings its own forms); the
// aligned forms keep the runtime's versions, which pair among themselves.
#include "support/refused_allocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kNoLimit = ~size_t{0};
std::atomic<size_t> g_refuse_from{kNoLimit};
std::atomic<size_t> g_count_from{kNoLimit};
std::atomic<size_t> g_counted{0};

void* allocate(size_t n) {
  if (n >= g_refuse_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (n >= g_count_from.load(std::memory_order_relaxed)) g_counted.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace fixtures {

RefuseLargeAllocations::RefuseLargeAllocations(size_t from_bytes) { g_refuse_from.store(from_bytes); }
RefuseLargeAllocations::~RefuseLargeAllocations() { g_refuse_from.store(kNoLimit); }

CountLargeAllocations::CountLargeAllocations(size_t from_bytes) {
  g_counted.store(0);
  g_count_from.store(from_bytes);
}
CountLargeAllocations::~CountLargeAllocations() { g_count_from.store(kNoLimit); }
size_t CountLargeAllocations::count() const { return g_counted.load(); }

}  // namespace fixtures

void* operator new(size_t n) { return allocate(n); }
void* operator new[](size_t n) { return allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocate(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
