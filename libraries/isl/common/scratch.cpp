#include "libraries/isl/scratch.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

namespace isl {
namespace {

struct Block {
  uint8_t* p = nullptr;
  uint64_t size = 0;
  bool busy = false;
};

// Blocks the arena keeps; a lease beyond them gets a block of its own that
// its end frees.
constexpr int32_t kBlocks = 16;

struct Arena {
  std::mutex lock;
  Block blocks[kBlocks];
  ScratchStats stats;
};

Arena& arena() {
  static Arena a;
  return a;
}

// Blocks come from operator new (which a host or a test may replace), 64
// more bytes than asked so that the block can start on a 64-byte boundary;
// the byte before the block says how far it moved.
uint8_t* fresh(uint64_t bytes) {
  const uint64_t size = bytes + 64;
  if (size < bytes || size > uint64_t(SIZE_MAX)) return nullptr;
  auto* raw = static_cast<uint8_t*>(::operator new(static_cast<size_t>(size), std::nothrow));
  if (!raw) return nullptr;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(raw) + 64) & ~uintptr_t{63};
  uint8_t* p = reinterpret_cast<uint8_t*>(at);
  p[-1] = uint8_t(p - raw);
  // Planes are walked row by row across many pages: huge pages miss the TLB less.
  constexpr uintptr_t kHuge = uintptr_t{1} << 21;
  if (bytes >= 4 * kHuge) {
    const uintptr_t a = (at + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t e = (at + bytes) & ~(kHuge - 1);
    if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
  }
  return p;
}

void release(uint8_t* p) {
  if (p) ::operator delete(p - p[-1]);
}

}  // namespace

ScratchLease::ScratchLease(uint64_t bytes) {
  if (bytes == 0) bytes = 1;
  Arena& a = arena();
  std::lock_guard<std::mutex> hold(a.lock);
  // The smallest idle block that holds the request; else the largest idle
  // block grows to it; else an empty place gets a new one.
  int32_t fit = -1, grow = -1, empty = -1;
  for (int32_t i = 0; i < kBlocks; ++i) {
    const Block& b = a.blocks[i];
    if (!b.p) {
      if (empty < 0) empty = i;
      continue;
    }
    if (b.busy) continue;
    if (b.size >= bytes) {
      if (fit < 0 || b.size < a.blocks[fit].size) fit = i;
    } else if (grow < 0 || b.size > a.blocks[grow].size) {
      grow = i;
    }
  }
  if (fit >= 0) {
    a.blocks[fit].busy = true;
    data_ = a.blocks[fit].p;
    block_ = fit;
    return;
  }
  const int32_t place = grow >= 0 ? grow : empty;
  if (place >= 0 && a.blocks[place].p) {
    release(a.blocks[place].p);
    a.stats.held_bytes -= a.blocks[place].size;
    a.blocks[place] = Block{};
  }
  uint8_t* p = fresh(bytes);
  if (!p) return;
  ++a.stats.allocations;
  a.stats.allocated_bytes += bytes;
  data_ = p;
  if (place < 0) return;  // a block of its own
  a.blocks[place] = Block{p, bytes, true};
  a.stats.held_bytes += bytes;
  block_ = place;
}

ScratchLease::~ScratchLease() {
  if (!data_) return;
  if (block_ < 0) {
    release(data_);
    return;
  }
  Arena& a = arena();
  std::lock_guard<std::mutex> hold(a.lock);
  a.blocks[block_].busy = false;
}

ScratchLease::ScratchLease(ScratchLease&& other) noexcept : data_(other.data_), block_(other.block_) {
  other.data_ = nullptr;
  other.block_ = -1;
}

ScratchLease& ScratchLease::operator=(ScratchLease&& other) noexcept {
  if (this != &other) {
    this->~ScratchLease();
    data_ = other.data_;
    block_ = other.block_;
    other.data_ = nullptr;
    other.block_ = -1;
  }
  return *this;
}

void release_scratch() {
  Arena& a = arena();
  std::lock_guard<std::mutex> hold(a.lock);
  for (Block& b : a.blocks)
    if (b.p && !b.busy) {
      release(b.p);
      a.stats.held_bytes -= b.size;
      b = Block{};
    }
}

ScratchStats scratch_stats() {
  Arena& a = arena();
  std::lock_guard<std::mutex> hold(a.lock);
  return a.stats;
}

}  // namespace isl
