// The dab's kernel table and its row loop: the lane kernels of the processor
// where they fit the dab, else the plain kernels. The plain kernels are
// compiled in parts (kernel_parts.h); this file holds part 0.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/kernel_parts.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/mix_codes.h"
#include "morlith/core/page/random.h"

namespace mrl {

void dab_part_0(DabKernelTable& t) { dab::fill_part<0>(t); }

namespace {

const DabKernelTable& plain_kernels() {
  static const DabKernelTable table = table_of_parts(kDabParts);
  return table;
}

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
  const DabKernelTable& t = plain_kernels();
  for (int32_t i = 0; i < kMixCodeCount; ++i)
    if (kMixCodes[i].code == p.code) return t.codes[i].fn[index];
  return (p.family == MixFamily::kLow ? t.low : t.high).fn[index];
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
  const int64_t row_cost = int64_t{p.s} * (lane_kernels() && dab_lanes_fit(p) ? 1 : kPlainPixelCost);
  const int32_t threads =
      (p.rotate && p.pickup && p.remix) ? 1 : par::threads_for(last - first, row_cost, kDabGrain);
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
