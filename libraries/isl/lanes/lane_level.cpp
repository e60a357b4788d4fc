/*
 * Detects the widest lane level once and keeps the level in force in an atomic that starts at that
 * best level. set_lane_level caps every request at the best level.
 */
#include "libraries/isl/lane_level.h"

#include <atomic>

namespace isl {
namespace {

LaneLevel detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vnni"))
    return LaneLevel::avx512;
  if (__builtin_cpu_supports("avx2")) return LaneLevel::avx2;
  return LaneLevel::plain;
}

std::atomic<LaneLevel>& current() {
  static std::atomic<LaneLevel> level{best_lane_level()};
  return level;
}

}  // namespace

LaneLevel best_lane_level() {
  static const LaneLevel best = detect();
  return best;
}

LaneLevel lane_level() { return current().load(std::memory_order_relaxed); }

void set_lane_level(LaneLevel level) {
  const LaneLevel best = best_lane_level();
  // Uses the enum order plain < avx2 < avx512. For example, asking for avx512 on an AVX2-only
  // processor stores avx2.
  current().store(static_cast<uint8_t>(level) <= static_cast<uint8_t>(best) ? level : best,
                  std::memory_order_relaxed);
}

}  // namespace isl
