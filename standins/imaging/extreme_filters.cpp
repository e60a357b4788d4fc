// Minimum, maximum and midpoint filters: the square window is separable, so
// each runs along the rows and then down the columns, and each axis uses the
// van Herk / Gil-Werman scheme: the line is cut into blocks of the window's
// side, running extremes are kept forward and backward within each block, and
// every window, which spans at most two blocks, is the extreme of one backward
// and one forward value. That is three comparisons a value whatever the size.
// Places outside the image hold the neutral value (255 for the minimum, 0 for
// the maximum), which cuts the window at the edges.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "standins/imaging/neighbourhood_effects.h"
#include "standins/imaging/window_sums.h"

namespace isl {
namespace {

enum class Extreme { minimum, maximum };

// Columns of bytes the vertical pass takes at once.
constexpr int64_t kStrip = 256;

struct LineScratch {
  std::vector<uint8_t> forward, backward, neutral;
};

// One axis of n elements of `len` bytes each (element i at in + i x in_step,
// written at out + i x out_step), every byte on its own.
template <Extreme E>
void extreme_line(const uint8_t* in, int64_t n, int64_t in_step, uint8_t* out, int64_t out_step,
                  int64_t len, const Window& win, LineScratch& s) {
  const int64_t k = win.side(), m = n + k - 1;
  auto pick = [](uint8_t a, uint8_t b) { return E == Extreme::minimum ? std::min(a, b) : std::max(a, b); };
  // Element i of the padded line (i - before is the image's index).
  auto at = [&](int64_t i) {
    const int64_t j = i - win.before;
    return j >= 0 && j < n ? in + j * in_step : s.neutral.data();
  };
  uint8_t* f = s.forward.data();
  uint8_t* b = s.backward.data();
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
// channel, into `result` (rows of w x bpp bytes). False without memory.
template <Extreme E>
bool extreme_image(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                   const Window& win, std::vector<uint8_t>& result) {
  const int64_t row = w * bpp, k = win.side();
  const int bands = row_bands(w, h);
  std::vector<uint8_t> across;
  std::vector<LineScratch> scratch;
  const uint8_t neutral = E == Extreme::minimum ? 255 : 0;
  try {
    scratch.resize(static_cast<size_t>(bands));
    across.resize(size_t(row * h));
    result.resize(size_t(row * h));
    const int64_t len = std::max(bpp, kStrip);
    const int64_t m = std::max(w, h) + k - 1;
    for (auto& s : scratch) {
      s.forward.resize(size_t(m * len));
      s.backward.resize(size_t(m * len));
      s.neutral.assign(size_t(len), neutral);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  par::for_ranges(h, bands, [&](int64_t y0, int64_t y1, int32_t slot) {
    for (int64_t y = y0; y < y1; ++y)
      extreme_line<E>(src + y * src_row, w, bpp, across.data() + y * row, bpp, bpp, win,
                      scratch[size_t(slot)]);
  });
  const int64_t strips = (row + kStrip - 1) / kStrip;
  par::for_ranges(strips, bands, [&](int64_t s0, int64_t s1, int32_t slot) {
    for (int64_t s = s0; s < s1; ++s) {
      const int64_t x0 = s * kStrip;
      extreme_line<E>(across.data() + x0, h, row, result.data() + x0, row, std::min(kStrip, row - x0), win,
                      scratch[size_t(slot)]);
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

enum class Statistic { minimum, maximum, midpoint };

int32_t extreme_call(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                     int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask,
                     Statistic kind) {
  int ch[4];
  int nch = 0;
  const int start = neighbourhood_start(src, w, h, bpp, src_row, dst, dst_row, size, channel_mask, ch, nch);
  if (start != 2) return start;
  const Window win = window_of(size, w, h);
  std::vector<uint8_t> lo, hi;
  if (kind != Statistic::maximum && !extreme_image<Extreme::minimum>(src, w, h, bpp, src_row, win, lo)) return 0;
  if (kind != Statistic::minimum && !extreme_image<Extreme::maximum>(src, w, h, bpp, src_row, win, hi)) return 0;
  if (kind == Statistic::midpoint)
    for (size_t i = 0; i < lo.size(); ++i) lo[i] = uint8_t((lo[i] + hi[i] + 1) >> 1);
  if (nch < bpp) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  put_channels(kind == Statistic::maximum ? hi.data() : lo.data(), w, h, bpp, dst, dst_row, ch, nch);
  return 1;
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
