// Which lane kernels run: chosen once from the processor's features, and
// narrowed on request so that tests and benchmarks can compare the sets.
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/engine_state.h"

namespace mrl {

namespace {

LaneIsa detect() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return LaneIsa::kAvx2;
  if (__builtin_cpu_supports("sse4.1")) return LaneIsa::kSse41;
  return LaneIsa::kPlain;
}

LaneIsa g_lane_isa = best_lane_isa();

void reset_lane_isa() { set_lane_isa(best_lane_isa()); }

const bool g_lane_isa_registered =
    own_state("lane kernels", StateLayer::core, 25, reset_lane_isa, {held(g_lane_isa)});

}  // namespace

LaneIsa best_lane_isa() {
  static const LaneIsa best = detect();
  return best;
}

LaneIsa lane_isa() { return g_lane_isa; }

void set_lane_isa(LaneIsa isa) {
  g_lane_isa = static_cast<uint8_t>(isa) <= static_cast<uint8_t>(best_lane_isa()) ? isa : best_lane_isa();
}

const char* lane_isa_name(LaneIsa isa) {
  switch (isa) {
    case LaneIsa::kSse41:
      return "sse4.1";
    case LaneIsa::kAvx2:
      return "avx2";
    default:
      return "plain";
  }
}

const LaneKernelTable* lane_kernels() {
  switch (g_lane_isa) {
    case LaneIsa::kSse41:
      return &lane_kernels_sse41();
    case LaneIsa::kAvx2:
      return &lane_kernels_avx2();
    default:
      return nullptr;
  }
}

}  // namespace mrl
