#include "morlith/core/page/alloc.h"

#include <cstdint>
#include <cstdlib>

#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "libraries/isl/scratch_plane.h"

namespace mrl {

namespace {

struct AllocHookState {
  AllocFailHook hook = nullptr;
  void* ctx = nullptr;
};
AllocHookState g_alloc_hook;
MemoryReducer g_memory_reducer = nullptr;

void reset_alloc_hook() { g_alloc_hook = AllocHookState{}; }

const bool g_alloc_hook_registered =
    own_state("allocation hook", StateLayer::seams, 1, reset_alloc_hook, {held(g_alloc_hook)});
// The undo history registers its reducer when the library loads; it stays.
const bool g_memory_reducer_registered =
    own_state("memory reducer", StateLayer::core, 0, nullptr, {held(g_memory_reducer)});

void* raw_alloc(uint64_t bytes) {
  if (g_alloc_hook.hook && g_alloc_hook.hook(bytes, g_alloc_hook.ctx)) return nullptr;
  // Page-sized planes are walked row by row across many pages: on huge pages
  // the rows of a dab or a rectangle miss the TLB less.
  return isl::huge_page_alloc(static_cast<size_t>(bytes));
}

// Shared retry loop: allocate, and while it fails ask the reducer to give back
// reduce_kb and try again; stop when it frees nothing.
void* alloc_reducing(uint64_t bytes, int32_t reduce_kb, const char* excpt) {
  for (;;) {
    void* p = raw_alloc(bytes);
    if (p) return p;
    if (!g_memory_reducer) return nullptr;
    // A reducer that raises leaves the text and gives null, as one that frees nothing.
    if (!guarded(excpt, false, [&] { return g_memory_reducer(reduce_kb); })) return nullptr;
  }
}

constexpr uint64_t kMaxBytes = kMaxAllocationBytes;

}  // namespace

void set_memory_reducer(MemoryReducer reducer) { g_memory_reducer = reducer; }

void set_alloc_fail_hook(AllocFailHook hook, void* ctx) {
  g_alloc_hook.hook = hook;
  g_alloc_hook.ctx = ctx;
}

void* heap_alloc(uint64_t bytes) { return raw_alloc(bytes); }

void heap_free(void* p) { std::free(p); }

uint8_t* x_NewCharUndoReduce(int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) > kMaxBytes) return nullptr;
  const auto bytes = static_cast<uint64_t>(n);
  return static_cast<uint8_t*>(
      alloc_reducing(bytes, static_cast<int32_t>(bytes >> 10), "x_NewCharUndoReduce Excpt"));
}

uint16_t* x_NewShortUndoReduce(int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) * 2u > kMaxBytes) return nullptr;
  const uint64_t bytes = static_cast<uint64_t>(n) * 2u;
  return static_cast<uint16_t*>(
      alloc_reducing(bytes, static_cast<int32_t>(bytes >> 10), "x_NewShortUndoReduce Excpt"));
}

void* alloc_with_undo_reduce(int64_t n) {
  if (n < 0 || static_cast<uint64_t>(n) > kMaxBytes) return nullptr;
  return alloc_reducing(static_cast<uint64_t>(n), static_cast<int32_t>(n / 1024), "Alloc Excpt");
}

}  // namespace mrl
