// The median filter. Windows of side 3 and 5 take sorting networks in lanes
// (the 3 x 3 median from the rows' sorted triples, the 5 x 5 from a pruned
// merge network); sides up to kCountUpTo find the median bit by bit, counting
// in lanes how many of the window's values lie at or above each candidate;
// larger windows keep running histograms (median_rows.h), whose cost does not
// depend on the size. The lane paths work on the pixels whose window lies
// inside the image; the pixels near the edges, whose windows are cut there,
// take the median of the values inside one by one.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/statistics/median_rows.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/statistics/neighbourhood_rows.h"
#include "libraries/isl/scratch.h"

namespace isl {
namespace {

// The largest side that counts bit by bit (its byte counters hold the 225
// values of 15 x 15): its cost grows with side^2, the histograms' does not.
// On a 2000 x 1500 RGBA page on one thread (AVX-512) the median takes 3 ms
// at side 3, 100 ms at 9 and 240 ms at 15 this way, 420 ms at side 21 (and
// about as much at every side) by the histograms.
constexpr int64_t kCountUpTo = kMaxCountSide;

// Threads of the lane paths, in bytes x side^2: a 2000 x 1500 RGBA page at
// side 3 is 108 million and takes about 1.5 ms in the lanes, so 8 million
// (about 100 us) earn a thread.
constexpr par::Grain kMedianGrain{1 << 23, 1 << 23};

// The value of the given rank among n values, by their high and then their
// low four bits.
uint8_t ranked(const uint8_t* values, int64_t n, int64_t rank) {
  uint32_t high[16] = {};
  for (int64_t i = 0; i < n; ++i) ++high[values[i] >> 4];
  int64_t below = 0;
  uint32_t hb = 0;
  while (below + high[hb] <= rank) below += high[hb++];
  uint32_t low[16] = {};
  for (int64_t i = 0; i < n; ++i)
    if ((values[i] >> 4) == hb) ++low[values[i] & 15];
  uint32_t lb = 0;
  while (below + low[lb] <= rank) below += low[lb++];
  return uint8_t(hb << 4 | lb);
}

// The median of the window of (x, y), cut at the image's edges, of channel c.
uint8_t cut_median(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, const Window& win,
                   int64_t x, int64_t y, int64_t c, uint8_t* values) {
  int64_t n = 0;
  for (int64_t j = window_first(y, win); j <= window_last(y, h, win); ++j) {
    const uint8_t* row = src + j * src_row + c;
    for (int64_t i = window_first(x, win); i <= window_last(x, w, win); ++i) values[n++] = row[i * bpp];
  }
  return ranked(values, n, (n - 1) / 2);
}

bool lane_medians(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                  int64_t dst_row, const Window& win, const int* ch, int nch) {
  const LaneKernels& k = lanes();
  const int64_t side = win.side(), n = w * bpp;
  const bool whole = nch == bpp;
  // Interior columns and rows: the window lies inside the image.
  const int64_t x0 = win.before, x1 = w - win.after, y0 = win.before, y1 = h - win.after;
  const int64_t per_thread = side * side + (whole ? 0 : n);
  const int32_t threads = par::threads_for(h, n * side * side, kMedianGrain);
  ScratchLease lease(uint64_t(per_thread) * uint64_t(threads));
  if (!lease) return false;
  if (!whole) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  par::for_ranges(h, threads, [&](int64_t r0, int64_t r1, int32_t slot) {
    uint8_t* values = lease.data() + per_thread * slot;
    uint8_t* row = values + side * side;
    for (int64_t y = r0; y < r1; ++y) {
      uint8_t* to = dst + y * dst_row;
      uint8_t* out = whole ? to : row;
      auto edge_pixel = [&](int64_t x) {
        for (int c = 0; c < nch; ++c) to[x * bpp + ch[c]] = cut_median(src, w, h, bpp, src_row, win, x, y, ch[c], values);
      };
      if (x0 >= x1) {
        for (int64_t x = 0; x < w; ++x) edge_pixel(x);
        continue;
      }
      // The window's rows inside the image; the columns between x0 and x1
      // have all of theirs.
      const int64_t first = window_first(y, win), last = window_last(y, h, win);
      const uint8_t* rows[kMaxCountSide];
      for (int64_t j = first; j <= last; ++j) rows[j - first] = src + j * src_row + x0 * bpp;
      const int64_t m = (x1 - x0) * bpp;
      uint8_t* o = out + x0 * bpp;
      if (y >= y0 && y < y1 && side == 3)
        k.median3(rows, m, bpp, o);
      else if (y >= y0 && y < y1 && side == 5)
        k.median5(rows, m, bpp, o);
      else
        k.median_count(rows, int32_t(last - first + 1), int32_t(side), m, bpp, o);
      if (!whole)
        for (int64_t x = x0; x < x1; ++x)
          for (int c = 0; c < nch; ++c) to[x * bpp + ch[c]] = out[x * bpp + ch[c]];
      for (int64_t x = 0; x < x0; ++x) edge_pixel(x);
      for (int64_t x = x1; x < w; ++x) edge_pixel(x);
    }
  });
  return true;
}

}  // namespace
}  // namespace isl

extern "C" int32_t ISE3MedianCutImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                      int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                      uint32_t channel_mask) {
  int ch[4];
  int nch = 0;
  const int start = isl::neighbourhood_start(src, w, h, bpp, src_row, dst, dst_row, size, channel_mask, ch, nch);
  if (start != 2) return start;
  const isl::Window win = isl::window_of(std::min<int64_t>(size, isl::kMaxMedianSide), w, h);
  if (win.side() <= isl::kCountUpTo)
    return isl::lane_medians(src, w, h, bpp, src_row, dst, dst_row, win, ch, nch) ? 1 : 0;
  const bool ok = isl::median_rows(
      src, w, h, bpp, src_row, win, ch, nch,
      [&] {
        if (nch < bpp) isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
      },
      [&](int64_t y, int c, const uint8_t* med) {
        uint8_t* out = dst + y * dst_row + ch[c];
        for (int64_t x = 0; x < w; ++x) out[x * bpp] = med[x];
      });
  return ok ? 1 : 0;
}
