// Page-buffer allocators. The two undo-reducing allocators give the oldest undo
// steps back and retry before they fail; heap_alloc is the direct allocation
// used for the planes made with the page. All return null on failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mrl {

// The allocation limit: the most any one allocator hands out in one block,
// and the most the planes of one request (the dab planes of a page) may take
// together.
constexpr uint64_t kMaxAllocationBytes = 0xFFFFFFFFull;

// Direct heap allocation (no undo reduction); honours the test failure hook.
// Every allocator here returns blocks that std::free releases.
void* heap_alloc(uint64_t bytes);
void heap_free(void* p);

// A block from the engine's allocators, released with heap_free.
struct HeapDeleter {
  void operator()(uint8_t* p) const { heap_free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t, HeapDeleter>;

// n bytes; null for negative n or a byte size that does not fit in 32 bits.
uint8_t* x_NewCharUndoReduce(int64_t n);
// n 16-bit elements (2n bytes); same limits on the byte size.
uint16_t* x_NewShortUndoReduce(int64_t n);
// MRL_Alloc's loop: n bytes, reducing by n / 1024 KB per retry.
void* alloc_with_undo_reduce(int64_t n);

// What the undo-reducing allocators ask to give memory back when an
// allocation fails: frees about `kb` kilobytes and says whether it freed
// anything. The undo history registers itself when the engine loads.
using MemoryReducer = bool (*)(int32_t kb);
void set_memory_reducer(MemoryReducer reducer);

// Test hook: when set, it is asked before every allocation of the engine's
// allocators; returning true makes that allocation fail.
using AllocFailHook = bool (*)(uint64_t bytes, void* ctx);
void set_alloc_fail_hook(AllocFailHook hook, void* ctx);

}  // namespace mrl
