// Minimum, maximum and midpoint filters. The square window is separable:
// the extreme of its rows first, then along the row. Off the image the edge
// pixels are repeated, which gives the same extremes as cutting the window at
// the edges (the edge pixel is in every window that reaches past it).
//
// Windows up to kDirectSide a side go row by row in lanes: the window's rows
// combined byte by byte into a padded row, then along it by doubling spans
// (pairs of values give spans of 2, pairs of those spans of 4, ...; the
// window is two overlapping spans of the largest power of two within it):
// side - 1 plus log2(side) + 1 comparisons a value, no page-sized buffer.
//
// Larger windows use the van Herk / Gil-Werman scheme on each axis: the line
// is cut into blocks of the window's side, running extremes are kept forward
// and backward within each block, and every window, which spans at most two
// blocks, is the extreme of one backward and one forward value: three
// comparisons a value whatever the size.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/statistics/neighbourhood_rows.h"
#include "libraries/isl/scratch.h"
#include "libraries/isl/statistics/window_sums.h"

namespace isl {
namespace {

enum class Statistic { minimum, maximum, midpoint };

// Sides of the direct path. Its rows cost side - 1 comparisons a value (in
// lanes), van Herk's three a value plus a page-sized pass between the axes
// (a byte at a time); on a 2000 x 1500 RGBA page on one thread (AVX-512) the
// direct minimum takes 2.9 ms at side 3, 12 ms at 31, 22 ms at 63 and 61 ms at
// 127, van Herk's 53 to 57 ms at every side.
constexpr int64_t kDirectSide = 112;
static_assert(kDirectSide <= kMaxDownRows);

// Threads of the direct path, in byte comparisons x (side + 3): a 2000 x
// 1500 RGBA page at side 3 is 72 million of them and takes 2.9 ms on one
// thread, so 4 million (about 160 us) earn a thread.
constexpr par::Grain kDirectGrain{1 << 22, 1 << 22};

// ---- the direct path

// The window's extreme of one output row y (every channel) into out (n =
// w x bpp bytes), through `span` (n + (side - 1) x bpp bytes).
template <bool Max>
void extreme_row(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, const Window& win,
                 int64_t y, uint8_t* span, uint8_t* out) {
  const LaneKernels& k = lanes();
  const int64_t n = w * bpp, side = win.side();
  const uint8_t* rows[kMaxDownRows];
  for (int64_t j = 0; j < side; ++j)
    rows[j] = src + std::clamp<int64_t>(y - win.before + j, 0, h - 1) * src_row;
  uint8_t* row = span + win.before * bpp;
  (Max ? k.max_down : k.min_down)(rows, int32_t(side), n, row);
  for (int64_t p = 1; p <= win.before; ++p) std::memcpy(row - p * bpp, row, size_t(bpp));
  for (int64_t p = 0; p < win.after; ++p) std::memcpy(row + n + p * bpp, row + n - bpp, size_t(bpp));
  // span[i] becomes the extreme of the padded values i .. i + s - 1 (in pixels).
  const auto pairs = Max ? k.max_pairs : k.min_pairs;
  const int64_t len = n + (side - 1) * bpp;
  int64_t s = 1;
  for (; 2 * s <= side; s *= 2) pairs(span, s * bpp, len - s * bpp, span);
  pairs(span, (side - s) * bpp, n, out);
}

// The statistic over every window of the selected channels into dst.
bool direct_extremes(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                     int64_t dst_row, const Window& win, Statistic kind, const int* ch, int nch) {
  const int64_t n = w * bpp, side = win.side();
  const int64_t span_bytes = n + (side - 1) * bpp;
  const bool whole = nch == bpp, mid = kind == Statistic::midpoint;
  // Per thread: a span (two for the midpoint, with its row of minimums) and,
  // for some channels, the result row.
  const int64_t per_thread = span_bytes * (mid ? 2 : 1) + (mid ? n : 0) + (whole ? 0 : n);
  const int32_t threads = par::threads_for(h, n * (side + 3), kDirectGrain);
  ScratchLease lease(uint64_t(per_thread) * uint64_t(threads));
  if (!lease) return false;
  if (!whole) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  par::for_ranges(h, threads, [&](int64_t y0, int64_t y1, int32_t slot) {
    uint8_t* span = lease.data() + per_thread * slot;
    uint8_t* span2 = span + span_bytes;
    uint8_t* lo = span2 + span_bytes;
    uint8_t* row = mid ? lo + n : span2;
    for (int64_t y = y0; y < y1; ++y) {
      uint8_t* out = whole ? dst + y * dst_row : row;
      if (kind == Statistic::maximum) {
        extreme_row<true>(src, w, h, bpp, src_row, win, y, span, out);
      } else if (kind == Statistic::minimum) {
        extreme_row<false>(src, w, h, bpp, src_row, win, y, span, out);
      } else {
        extreme_row<false>(src, w, h, bpp, src_row, win, y, span, lo);
        extreme_row<true>(src, w, h, bpp, src_row, win, y, span2, out);
        lanes().average_up(lo, out, n, out);
      }
      if (whole) continue;
      uint8_t* to = dst + y * dst_row;
      for (int64_t x = 0; x < w; ++x)
        for (int c = 0; c < nch; ++c) to[x * bpp + ch[c]] = out[x * bpp + ch[c]];
    }
  });
  return true;
}

// ---- van Herk / Gil-Werman for larger windows

// Columns of bytes the vertical pass takes at once.
constexpr int64_t kStrip = 256;

struct LineScratch {
  uint8_t *forward, *backward, *neutral;
};

// One axis of n elements of `len` bytes each (element i at in + i x in_step,
// written at out + i x out_step), every byte on its own. Places outside the
// image hold the neutral value, which cuts the window at the edges.
template <bool Max>
void extreme_line(const uint8_t* in, int64_t n, int64_t in_step, uint8_t* out, int64_t out_step, int64_t len,
                  const Window& win, const LineScratch& s) {
  const int64_t k = win.side(), m = n + k - 1;
  auto pick = [](uint8_t a, uint8_t b) { return Max ? std::max(a, b) : std::min(a, b); };
  // Element i of the padded line (i - before is the image's index).
  auto at = [&](int64_t i) {
    const int64_t j = i - win.before;
    return j >= 0 && j < n ? in + j * in_step : s.neutral;
  };
  uint8_t* f = s.forward;
  uint8_t* b = s.backward;
  for (int64_t i = 0; i < m; ++i) {
    const uint8_t* p = at(i);
    uint8_t* fi = f + i * len;
    if (i % k == 0) {
      std::memcpy(fi, p, size_t(len));
    } else {
      const uint8_t* prev = fi - len;
      for (int64_t c = 0; c < len; ++c) fi[c] = pick(prev[c], p[c]);
    }
  }
  for (int64_t i = m - 1; i >= 0; --i) {
    const uint8_t* p = at(i);
    uint8_t* bi = b + i * len;
    if (i % k == k - 1 || i == m - 1) {
      std::memcpy(bi, p, size_t(len));
    } else {
      const uint8_t* next = bi + len;
      for (int64_t c = 0; c < len; ++c) bi[c] = pick(next[c], p[c]);
    }
  }
  // The window of element x spans padded places x .. x + k - 1.
  for (int64_t x = 0; x < n; ++x) {
    const uint8_t* bx = b + x * len;
    const uint8_t* fx = f + (x + k - 1) * len;
    uint8_t* o = out + x * out_step;
    for (int64_t c = 0; c < len; ++c) o[c] = pick(bx[c], fx[c]);
  }
}

// The extreme over every window of a w x h image of bpp bytes a pixel, every
// channel, into `result` (rows of w x bpp bytes), through `across` (the
// same size). False without memory.
template <bool Max>
bool extreme_image(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, const Window& win,
                   uint8_t* across, uint8_t* result) {
  const int64_t row = w * bpp, k = win.side();
  const int32_t bands = row_bands(w, h);
  const int64_t len = std::max(bpp, kStrip);
  const int64_t m = std::max(w, h) + k - 1;
  const int64_t per_band = 2 * m * len + len;
  ScratchLease lines(uint64_t(per_band) * uint64_t(bands));
  if (!lines) return false;
  auto line_scratch = [&](int32_t slot) {
    uint8_t* base = lines.data() + per_band * slot;
    LineScratch s{base, base + m * len, base + 2 * m * len};
    std::memset(s.neutral, Max ? 0 : 255, size_t(len));
    return s;
  };
  par::for_ranges(h, bands, [&](int64_t y0, int64_t y1, int32_t slot) {
    const LineScratch s = line_scratch(slot);
    for (int64_t y = y0; y < y1; ++y) extreme_line<Max>(src + y * src_row, w, bpp, across + y * row, bpp, bpp, win, s);
  });
  const int64_t strips = (row + kStrip - 1) / kStrip;
  par::for_ranges(strips, bands, [&](int64_t s0, int64_t s1, int32_t slot) {
    const LineScratch s = line_scratch(slot);
    for (int64_t i = s0; i < s1; ++i) {
      const int64_t x0 = i * kStrip;
      extreme_line<Max>(across + x0, h, row, result + x0, row, std::min(kStrip, row - x0), win, s);
    }
  });
  return true;
}

// The selected channels of an image of the filter's results into dst.
void put_channels(const uint8_t* image, int64_t w, int64_t h, int64_t bpp, uint8_t* dst, int64_t dst_row,
                  const int* ch, int nch) {
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* in = image + y * w * bpp;
    uint8_t* out = dst + y * dst_row;
    if (nch == bpp) {
      std::memcpy(out, in, size_t(w * bpp));
      continue;
    }
    for (int64_t x = 0; x < w; ++x)
      for (int c = 0; c < nch; ++c) out[x * bpp + ch[c]] = in[x * bpp + ch[c]];
  }
}

bool block_extremes(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                    int64_t dst_row, const Window& win, Statistic kind, const int* ch, int nch) {
  const uint64_t plane = uint64_t(w) * uint64_t(h) * uint64_t(bpp);
  ScratchLease across(plane), lo(kind != Statistic::maximum ? plane : 0), hi(kind != Statistic::minimum ? plane : 0);
  if (!across || !lo || !hi) return false;
  if (kind != Statistic::maximum && !extreme_image<false>(src, w, h, bpp, src_row, win, across.data(), lo.data()))
    return false;
  if (kind != Statistic::minimum && !extreme_image<true>(src, w, h, bpp, src_row, win, across.data(), hi.data()))
    return false;
  if (kind == Statistic::midpoint) lanes().average_up(lo.data(), hi.data(), int64_t(plane), lo.data());
  if (nch < bpp) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  put_channels(kind == Statistic::maximum ? hi.data() : lo.data(), w, h, bpp, dst, dst_row, ch, nch);
  return true;
}

int32_t extreme_call(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp, int32_t src_row,
                     int32_t dst_row, int32_t size, uint32_t channel_mask, Statistic kind) {
  int ch[4];
  int nch = 0;
  const int start = neighbourhood_start(src, w, h, bpp, src_row, dst, dst_row, size, channel_mask, ch, nch);
  if (start != 2) return start;
  const Window win = window_of(size, w, h);
  if (win.side() <= kDirectSide)
    return direct_extremes(src, w, h, bpp, src_row, dst, dst_row, win, kind, ch, nch) ? 1 : 0;
  return block_extremes(src, w, h, bpp, src_row, dst, dst_row, win, kind, ch, nch) ? 1 : 0;
}

}  // namespace
}  // namespace isl

extern "C" {

int32_t ISE3MaximumFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask) {
  return isl::extreme_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Statistic::maximum);
}

int32_t ISE3MinimumFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                          int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask) {
  return isl::extreme_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Statistic::minimum);
}

int32_t ISE3MidpointFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                           int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask) {
  return isl::extreme_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Statistic::midpoint);
}

}  // extern "C"
