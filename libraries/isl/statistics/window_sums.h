// Windows of the neighbourhood filters and running sums over them.
//
// A window of side `size` covers offsets -size / 2 .. (size - 1) / 2 along
// both axes and is cut at the image's edges. The sums slide: every band of
// rows keeps, for each column and channel, the sum of the rows its window
// covers (one row leaves, one enters per step down), and each output row
// slides along those column sums, so the cost per pixel does not depend on
// the size. Values enter as integers (a table maps each byte), so the sums are
// exact and the result does not depend on how the rows are split among
// threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"

namespace isl {

struct Window {
  int64_t before = 0, after = 0;  // pixels the window reaches before and after its pixel
  int64_t side() const { return before + after + 1; }
};

// The window of a size on a w x h image: sizes beyond 2 max(w, h) - 1 cover
// the whole image from every pixel and count as that. size > 1.
inline Window window_of(int64_t size, int64_t w, int64_t h) {
  size = std::min(size, 2 * std::max(w, h) - 1);
  return Window{size / 2, (size - 1) / 2};
}

// The first and last index of the window of i on an axis of n samples.
inline int64_t window_first(int64_t i, const Window& win) { return std::max<int64_t>(0, i - win.before); }
inline int64_t window_last(int64_t i, int64_t n, const Window& win) { return std::min(n - 1, i + win.after); }

// What every neighbourhood call checks and decides first: the planes, the
// channels of the mask and whether the size leaves the image as it is (then
// the source is copied). Returns 0 (fail), 1 (copied, done) or 2 (filter:
// the filter copies the other channels once it has its working memory).
inline int neighbourhood_start(const uint8_t* src, int64_t w, int64_t h, int64_t bpp,
                               int64_t src_row, uint8_t* dst, int64_t dst_row, int64_t size,
                               uint32_t channel_mask, int ch[4], int& nch) {
  if (!blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  nch = selected_channels(channel_mask, bpp, ch);
  if (size <= 1 || nch == 0 || (w == 1 && h == 1)) {
    copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  return 2;
}

// Rows of the image split into bands, one a thread for large images. Every
// band starts its exact integer sums afresh, so the bands do not change the
// result.
inline int32_t row_bands(int64_t w, int64_t h) { return par::threads_for(h, w, kPixelGrain); }

// For every pixel and selected channel: out(sum, count, v, c) of the window's
// values in(value) (an Acc with += and -=), where count is the number of
// pixels in the window, v the pixel's own value and c the channel's place in
// `ch`; the result goes to the same channel of dst. False when the working memory cannot be had (dst
// untouched).
template <class Acc, class In, class Out>
bool window_sums(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                 int64_t dst_row, const Window& win, const int* ch, int nch, In in, Out out) {
  const int64_t lanes = w * nch;
  const int bands = row_bands(w, h);
  std::vector<std::vector<Acc>> columns;
  try {
    columns.resize(size_t(bands));
    for (auto& c : columns) c.resize(size_t(lanes));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (nch < bpp) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  auto add_row = [&](Acc* col, int64_t y, bool enter) {
    const uint8_t* p = src + y * src_row;
    for (int64_t x = 0; x < w; ++x)
      for (int c = 0; c < nch; ++c) {
        const Acc v = in(p[x * bpp + ch[c]]);
        if (enter)
          col[x * nch + c] += v;
        else
          col[x * nch + c] -= v;
      }
  };

  par::for_ranges(bands, bands, [&](int64_t band_begin, int64_t band_end, int32_t) {
    for (int64_t band = band_begin; band < band_end; ++band) {
      const int64_t y_begin = h * band / bands, y_end = h * (band + 1) / bands;
      Acc* col = columns[size_t(band)].data();
      if (y_begin < y_end)
        for (int64_t j = window_first(y_begin, win); j <= window_last(y_begin, h, win); ++j)
          add_row(col, j, true);
      for (int64_t y = y_begin; y < y_end; ++y) {
        const int64_t rows = window_last(y, h, win) - window_first(y, win) + 1;
        const uint8_t* in_row = src + y * src_row;
        uint8_t* out_row = dst + y * dst_row;
        for (int c = 0; c < nch; ++c) {
          Acc acc{};
          for (int64_t x = 0; x <= window_last(0, w, win); ++x) acc += col[x * nch + c];
          for (int64_t x = 0; x < w; ++x) {
            const int64_t cols = window_last(x, w, win) - window_first(x, win) + 1;
            const int64_t at = x * bpp + ch[c];
            out_row[at] = out(acc, uint64_t(rows * cols), in_row[at], c);
            if (x + win.after + 1 < w) acc += col[(x + win.after + 1) * nch + c];
            if (x - win.before >= 0) acc -= col[(x - win.before) * nch + c];
          }
        }
        if (y + 1 < y_end) {
          if (y - win.before >= 0) add_row(col, y - win.before, false);
          if (y + win.after + 1 < h) add_row(col, y + win.after + 1, true);
        }
      }
    }
  });
  return true;
}

}  // namespace isl
