// Working planes of the imaging layer's kernels, kept between calls.
//
// A kernel that needs memory the size of its image (an intermediate pass, a
// blurred copy, per-thread line buffers of many rows) leases it here instead
// of allocating it: a lease hands out a block of at least the bytes asked
// for, 64-byte aligned and not cleared, and gives it back when it ends. Given
// back, a block stays for the next call of any kernel; blocks only grow on
// demand, and all of them are freed by release_scratch(), which the engine
// calls when it frees its filter buffers. Leases held at the same time get
// different blocks, also from different threads.
#pragma once

#include <cstdint>

namespace isl {

class ScratchLease {
 public:
  ScratchLease() = default;
  // A block of at least `bytes`; empty (null data) when it cannot be had.
  explicit ScratchLease(uint64_t bytes);
  ~ScratchLease();
  ScratchLease(ScratchLease&& other) noexcept;
  ScratchLease& operator=(ScratchLease&& other) noexcept;
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;

  uint8_t* data() const { return data_; }
  template <class T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  uint8_t* data_ = nullptr;
  int32_t block_ = -1;
};

// Frees every block that no lease holds.
void release_scratch();

// What the arena has done since the program started: blocks allocated (a
// block that grew counts again) and the bytes they took, and the bytes it
// holds now. Tests use the first to see that a second run of a kernel
// allocates nothing.
struct ScratchStats {
  uint64_t allocations = 0;
  uint64_t allocated_bytes = 0;
  uint64_t held_bytes = 0;
};
ScratchStats scratch_stats();

}  // namespace isl
