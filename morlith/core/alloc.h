// Page-buffer allocators. The two undo-reducing allocators give the oldest undo
// steps back and retry before they fail; heap_alloc is the direct allocation
// used for the planes made with the page. All return null on failure.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mrl {

// Direct heap allocation (no undo reduction); honours the test failure hook.
void* heap_alloc(uint64_t bytes);
void heap_free(void* p);

// n bytes; null for negative n or a byte size that does not fit in 32 bits.
uint8_t* x_NewCharUndoReduce(int64_t n);
// n 16-bit elements (2n bytes); same limits on the byte size.
uint16_t* x_NewShortUndoReduce(int64_t n);
// MRL_Alloc's loop: n bytes, reducing by n / 1024 KB per retry.
void* alloc_with_undo_reduce(int64_t n);

// Test hook: when set, it is asked before every allocation of the engine's
// allocators; returning true makes that allocation fail.
using AllocFailHook = bool (*)(uint64_t bytes, void* ctx);
void set_alloc_fail_hook(AllocFailHook hook, void* ctx);

}  // namespace mrl
