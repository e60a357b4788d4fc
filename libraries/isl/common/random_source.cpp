/*
 * Hands out 15-bit random numbers from a source the host can replace atomically; the default is a
 * per-thread linear congruential generator, and a null source restores it.
 */
#include "libraries/isl/random_source.h"

#include <atomic>

namespace isl {
namespace {

thread_local uint32_t t_own_state = 1;

int32_t own_random() {
  t_own_state = t_own_state * 214013u + 2531011u;
  return int32_t((t_own_state >> 16) & 0x7FFFu);
}

std::atomic<IsRandomSource> g_source{own_random};

}  // namespace

int32_t next_random() { return g_source.load(std::memory_order_relaxed)() & 0x7FFF; }

}  // namespace isl

void is_set_random_source(IsRandomSource next) { isl::g_source.store(next ? next : isl::own_random); }

IsRandomSource is_random_source(void) { return isl::g_source.load(); }
