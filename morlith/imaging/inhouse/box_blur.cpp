// "Box Blur": three rounds of a vertical and a horizontal box pass.
//
// Radius r = trunc(p1 x 100 + 1). A pass averages, per channel, the 2r + 1
// samples at offsets -r..r along its axis (integer division). Off the image,
// "Seamless" (flag1 = 1) takes a sample index k < 0 from k + n - 1 and k >= n
// from k - n + 1 (each kept inside 0..n-1) and always divides by 2r + 1;
// otherwise the window is cut to the image and divided by what is left.
//
// The window sums are kept as running sums (one sample leaves, one enters per
// step), which gives exactly the sums of the 2r + 1 samples taken afresh: the
// arithmetic is integer. The passes read only `source` and write only
// `destination`, so their rows can be split among threads.
#include <algorithm>
#include <cstring>
#include <vector>

#include <omp.h>

#include "morlith/core/page/common.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"

namespace mrl {

namespace {

// One axis of length n with its radius and sample rule.
struct BoxAxis {
  int64_t n = 0;
  int64_t r = 0;
  bool seamless = false;

  // The image index a seamless sample at position k is taken from.
  int64_t wrap(int64_t k) const {
    if (k < 0) return std::max<int64_t>(k + n - 1, 0);
    if (k >= n) return std::min<int64_t>(k - n + 1, n - 1);
    return k;
  }

  // Number of samples in the window centred on i.
  int64_t count(int64_t i) const {
    if (seamless) return 2 * r + 1;
    return std::min(i + r, n - 1) - std::max(i - r, int64_t{0}) + 1;
  }

  // Calls add(index, multiplicity) for the samples of the window centred on i.
  // Runs of positions that all land on the first or last index are counted at
  // once, so a radius far beyond the image costs no more than ~3n steps.
  template <class F>
  void window(int64_t i, F&& add) const {
    const int64_t lo = i - r, hi = i + r;
    if (!seamless) {
      for (int64_t k = std::max(lo, int64_t{0}); k <= std::min(hi, n - 1); ++k) add(k, 1);
      return;
    }
    const int64_t first_end = std::min(hi, -n);  // k <= -n all land on index 0
    if (lo <= first_end) add(0, first_end - lo + 1);
    for (int64_t k = std::max(lo, 1 - n); k <= std::min(hi, 2 * n - 2); ++k) add(wrap(k), 1);
    const int64_t last_start = std::max(lo, 2 * n - 1);  // k >= 2n - 1 all land on n - 1
    if (last_start <= hi) add(n - 1, hi - last_start + 1);
  }

  // Moving the window from i to i + 1: the sample leaving and the one entering
  // (-1 when none does, for a cut window).
  int64_t leaving(int64_t i) const {
    const int64_t k = i - r;
    if (seamless) return wrap(k);
    return (k >= 0 && k < n) ? k : -1;
  }
  int64_t entering(int64_t i) const {
    const int64_t k = i + r + 1;
    if (seamless) return wrap(k);
    return (k >= 0 && k < n) ? k : -1;
  }
};

bool parallel_worthwhile() {
  const InHouseFilterState& s = g_inhouse;
  return static_cast<int64_t>(s.width - 1) * static_cast<int64_t>(s.height - 1) > 1000;
}

// Box pass along each row.
void horizontal_pass(const BoxAxis& ax) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t rows = s.height, stride = s.stride;
  const uint8_t* src = s.source;
  uint8_t* dst = s.destination;
#pragma omp parallel for schedule(static) if (parallel_worthwhile())
  for (int64_t y = 0; y < rows; ++y) {
    const uint8_t* in = src + y * stride;
    uint8_t* out = dst + y * stride;
    int64_t sum[4] = {0, 0, 0, 0};
    ax.window(0, [&](int64_t k, int64_t m) {
      for (int c = 0; c < 4; ++c) sum[c] += m * in[k * 4 + c];
    });
    for (int64_t x = 0; x < ax.n; ++x) {
      const int64_t cnt = ax.count(x);
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = static_cast<uint8_t>(sum[c] / cnt);
      if (x + 1 == ax.n) break;
      const int64_t off = ax.leaving(x), on = ax.entering(x);
      for (int c = 0; c < 4; ++c) {
        if (off >= 0) sum[c] -= in[off * 4 + c];
        if (on >= 0) sum[c] += in[on * 4 + c];
      }
    }
  }
}

// Box pass along each column. The rows are split into one band per thread;
// each band starts its column sums afresh and then slides them down.
void vertical_pass(const BoxAxis& ax) {
  const InHouseFilterState& s = g_inhouse;
  const int64_t width = s.width, rows = s.height, stride = s.stride;
  const uint8_t* src = s.source;
  uint8_t* dst = s.destination;
  const bool parallel = parallel_worthwhile();
  const int64_t bands = parallel ? std::clamp<int64_t>(omp_get_max_threads(), 1, rows) : 1;
  // The column sums of every band are allocated here: nothing may throw
  // inside the parallel region.
  const auto band_values = static_cast<size_t>(width) * 4;
  std::vector<int64_t> sums(band_values * static_cast<size_t>(bands), 0);
#pragma omp parallel for schedule(static) if (parallel)
  for (int64_t b = 0; b < bands; ++b) {
    const int64_t y0 = rows * b / bands, y1 = rows * (b + 1) / bands;
    if (y0 >= y1) continue;
    int64_t* sum = sums.data() + band_values * static_cast<size_t>(b);
    ax.window(y0, [&](int64_t k, int64_t m) {
      const uint8_t* in = src + k * stride;
      for (int64_t i = 0; i < width * 4; ++i) sum[i] += m * in[i];
    });
    for (int64_t y = y0; y < y1; ++y) {
      const int64_t cnt = ax.count(y);
      uint8_t* out = dst + y * stride;
      for (int64_t i = 0; i < width * 4; ++i) out[i] = static_cast<uint8_t>(sum[i] / cnt);
      if (y + 1 == y1) break;
      const int64_t off = ax.leaving(y), on = ax.entering(y);
      const uint8_t* out_row = off >= 0 ? src + off * stride : nullptr;
      const uint8_t* in_row = on >= 0 ? src + on * stride : nullptr;
      for (int64_t i = 0; i < width * 4; ++i) {
        int64_t& v = sum[i];
        if (out_row) v -= out_row[i];
        if (in_row) v += in_row[i];
      }
    }
  }
}

}  // namespace

void FilterBoxBlur() {
  InHouseFilterState& s = g_inhouse;
  if (!s.source || !s.destination || s.width <= 0 || s.height <= 0) return;
  const int64_t r = static_cast<int64_t>(s.p1 * 100.0 + 1.0);
  if (r <= 0) return;  // every pass is skipped
  const bool seamless = s.flag1 == 1;
  const BoxAxis across{s.width, r, seamless};
  const BoxAxis down{s.height, r, seamless};
  // The passes read `source`; when the read rule points at the destination,
  // the first pass takes its input from there.
  if (s.inPlace) KernelSourceFromDestination();
  for (int round = 0; round < 3; ++round) {
    if (round > 0) KernelSourceFromDestination();
    vertical_pass(down);
    KernelSourceFromDestination();
    horizontal_pass(across);
  }
}

}  // namespace mrl
