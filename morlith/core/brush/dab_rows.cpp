// The dab's kernel table and its row loop: the lane kernels of the processor
// where they fit the dab, else the plain kernels.
#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/random.h"

namespace mrl {

namespace {

// The eight kernels of one mix family, indexed by full x 4 + grain x 2 + cover.
struct KernelSet {
  DabRowFn fn[8];
};

template <class Mix>
constexpr KernelSet kernel_set() {
  return KernelSet{{
      dab::dab_row<Mix, false, false, false>, dab::dab_row<Mix, false, false, true>,
      dab::dab_row<Mix, false, true, false>,  dab::dab_row<Mix, false, true, true>,
      dab::dab_row<Mix, true, false, false>,  dab::dab_row<Mix, true, false, true>,
      dab::dab_row<Mix, true, true, false>,   dab::dab_row<Mix, true, true, true>,
  }};
}

struct HighKernels {
  int32_t code;
  KernelSet set;
};

template <size_t... I>
constexpr auto high_table(std::index_sequence<I...>) {
  // Entries 0 and 1 of the mix table are the low codes 32 and 33.
  return std::array<HighKernels, sizeof...(I)>{
      HighKernels{kMixCodes[I + 2].code, kernel_set<dab::High<kMixCodes[I + 2].body>>()}...};
}

constexpr auto kHighKernels = high_table(std::make_index_sequence<kMixCodeCount - 2>{});
constexpr KernelSet kLowNormalKernels = kernel_set<dab::LowNormal>();
constexpr KernelSet kLowWeightedKernels = kernel_set<dab::LowWeighted>();
constexpr KernelSet kBrushKernels = kernel_set<dab::High<mix::brush>>();

DabRowFn select_lane_row(const LaneKernelTable& t, const DabParams& p) {
  const bool full = dab_needs_full(p);
  for (const LaneKernelRow& row : t.rows)
    if (row.code == p.code) return full ? row.full : row.lean;
  if (p.family == MixFamily::kLow) return full ? t.full_low : t.lean_low;
  return full ? t.full_high : t.lean_high;
}

}  // namespace

DabRowFn select_dab_row(const DabParams& p) {
  if (const LaneKernelTable* t = lane_kernels(); t && dab_lanes_fit(p)) return select_lane_row(*t, p);
  const int index = (dab_needs_full(p) ? 4 : 0) + (p.grain ? 2 : 0) +
                    ((p.texture || p.mask) ? 1 : 0);
  if (p.family == MixFamily::kLow)
    return (p.code == 32 ? kLowNormalKernels : kLowWeightedKernels).fn[index];
  for (const HighKernels& h : kHighKernels)
    if (h.code == p.code) return h.set.fn[index];
  return kBrushKernels.fn[index];
}

void dab_row_range(const DabParams& p, int32_t& first, int32_t& last) {
  first = 0;
  last = p.s;
  if (!dab_needs_full(p)) {
    if (p.y0 < 0) first = -p.y0;
    if (int64_t{p.y0} + p.s > p.height) last = static_cast<int32_t>(int64_t{p.height} - p.y0);
    if (last < first) last = first;
  }
}

void run_dab_rows(const DabParams& p) {
  const DabRowFn fn = select_dab_row(p);
  int32_t first = 0, last = 0;
  dab_row_range(p, first, last);
  // With rotation two rows can reach the same blend-buffer pixel; remixing
  // then stays on one thread so the later write wins.
  const int32_t threads =
      (p.rotate && p.pickup && p.remix) ? 1 : par::threads_for(last - first, p.s, kDabGrain);
  if (threads == 1) {
    for (int32_t r = first; r < std::min(last, first + dab::kPrefetchRows); ++r) dab::prefetch_row(p, r);
    for (int32_t r = first; r < last; ++r) fn(p, r);
    return;
  }
  // The rows' random draws, made here in row order as one thread makes them.
  DabParams q = p;
  thread_local std::vector<int32_t> draws;
  if (dab_needs_full(p) && (p.pix_vary > 0 || p.lum_vary > 0)) {
    draws.assign(2 * static_cast<size_t>(p.s), 0);
    for (int32_t r = first; r < last; ++r) {
      if (p.pix_vary > 0) draws[2 * static_cast<size_t>(r)] = engine_rand() % p.n;
      if (p.lum_vary > 0) draws[2 * static_cast<size_t>(r) + 1] = engine_rand() % p.n;
    }
    q.row_draws = draws.data();
  }
  par::for_ranges(last - first, threads, [&](int64_t b, int64_t e, int32_t) {
    for (int64_t r = first + b; r < first + e; ++r) fn(q, static_cast<int32_t>(r));
  });
}

}  // namespace mrl
