// Running medians of one channel over windows cut at the image's edges
// (constant-time median filtering): every column keeps the histogram of the
// rows its window covers, 256 fine bins in 16 coarse groups; the window's
// coarse histogram slides along the row one column in, one out, and a coarse
// group's fine bins are brought up to date only when the median lies in it.
// Of an even count of values the median is the lower middle one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "libraries/isl/scratch.h"
#include "libraries/isl/statistics/window_sums.h"

namespace isl {

// Column counts are 16-bit: windows are at most this many rows high.
constexpr int64_t kMaxMedianSide = 2001;

struct MedianRows {
  const uint8_t* src;
  int64_t w, h, bpp, row, off;
  Window win;
  uint16_t* fine;    // w x 256
  uint16_t* coarse;  // w x 16

  void column_add(int64_t y, int sign) {
    const uint8_t* p = src + y * row + off;
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t v = p[x * bpp];
      fine[size_t(x * 256 + v)] = uint16_t(fine[size_t(x * 256 + v)] + sign);
      coarse[size_t(x * 16 + (v >> 4))] = uint16_t(coarse[size_t(x * 16 + (v >> 4))] + sign);
    }
  }

  // Column histograms of the rows of y's window.
  void start(int64_t y) {
    std::fill(fine, fine + w * 256, uint16_t{0});
    std::fill(coarse, coarse + w * 16, uint16_t{0});
    for (int64_t j = window_first(y, win); j <= window_last(y, h, win); ++j) column_add(j, 1);
  }

  void step_down(int64_t y) {  // from row y to y + 1
    if (y - win.before >= 0) column_add(y - win.before, -1);
    if (y + win.after + 1 < h) column_add(y + win.after + 1, 1);
  }

  // Medians of the row into med[x].
  void row_medians(int64_t y, uint8_t* med) {
    const int64_t rows = window_last(y, h, win) - window_first(y, win) + 1;
    uint32_t kc[16] = {};
    uint32_t kf[256];
    int64_t valid[16];  // the column each group's fine bins were last brought to, or -1
    std::fill(valid, valid + 16, int64_t{-1});
    auto add_coarse = [&](int64_t x, int sign) {
      const uint16_t* c = &coarse[size_t(x * 16)];
      for (int k = 0; k < 16; ++k) kc[k] += uint32_t(sign * c[k]);
    };
    auto group_fine = [&](int k, int64_t x, int sign) {
      const uint16_t* f = &fine[size_t(x * 256 + k * 16)];
      for (int i = 0; i < 16; ++i) kf[k * 16 + i] += uint32_t(sign * f[i]);
    };
    for (int64_t x = 0; x <= window_last(0, w, win); ++x) add_coarse(x, 1);
    for (int64_t x = 0; x < w; ++x) {
      const int64_t x0 = window_first(x, win), x1 = window_last(x, w, win);
      const uint32_t rank = uint32_t(((x1 - x0 + 1) * rows - 1) / 2);
      uint32_t below = 0;
      int k = 0;
      while (k < 15 && below + kc[k] <= rank) below += kc[k++];
      // Bring group k's fine bins to the window [x0, x1].
      if (valid[k] < 0 || x - valid[k] > win.side()) {
        std::memset(&kf[k * 16], 0, 16 * sizeof(uint32_t));
        for (int64_t c = x0; c <= x1; ++c) group_fine(k, c, 1);
      } else {
        for (int64_t s = valid[k] + 1; s <= x; ++s) {
          if (s - win.before - 1 >= 0) group_fine(k, s - win.before - 1, -1);
          if (s + win.after < w) group_fine(k, s + win.after, 1);
        }
      }
      valid[k] = x;
      int i = k * 16;
      while (i < k * 16 + 15 && below + kf[i] <= rank) below += kf[i++];
      med[x] = uint8_t(i);
      if (x - win.before >= 0) add_coarse(x - win.before, -1);
      if (x + win.after + 1 < w) add_coarse(x + win.after + 1, 1);
    }
  }
};

// The medians of every row of the selected channels of a w x h image: rows
// are split into bands (one a thread for large images); once the working
// memory is there, ready() runs, then consume(y, c, med) for every row y and
// channel place c (an index into ch) with the row's w medians. False, before
// ready(), when the memory cannot be had. win.side() <= kMaxMedianSide.
template <class Ready, class Consume>
bool median_rows(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                 const Window& win, const int* ch, int nch, Ready ready, Consume consume) {
  const int32_t bands = row_bands(w, h);
  // Per band: the fine and coarse column counts and a row of medians.
  const int64_t per_band = (w * (256 + 16) * 2 + w + 63) / 64 * 64;
  ScratchLease lease(uint64_t(per_band) * uint64_t(bands));
  if (!lease) return false;
  ready();
  par::for_ranges(bands, bands, [&](int64_t band_begin, int64_t band_end, int32_t) {
    for (int64_t band = band_begin; band < band_end; ++band) {
      const int64_t y_begin = h * band / bands, y_end = h * (band + 1) / bands;
      uint8_t* base = lease.data() + per_band * band;
      MedianRows m{src, w, h, bpp, src_row, 0, win, reinterpret_cast<uint16_t*>(base),
                   reinterpret_cast<uint16_t*>(base) + w * 256};
      uint8_t* med = base + w * (256 + 16) * 2;
      for (int c = 0; c < nch && y_begin < y_end; ++c) {
        m.off = ch[c];
        m.start(y_begin);
        for (int64_t y = y_begin; y < y_end; ++y) {
          if (y > y_begin) m.step_down(y - 1);
          m.row_medians(y, med);
          consume(y, c, med);
        }
      }
    }
  });
  return true;
}

}  // namespace isl
