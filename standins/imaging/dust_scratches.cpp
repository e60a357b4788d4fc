// Dust and scratches: a median of each channel over a square, applied where
// the value stands out from it by more than a threshold.
//
// The median comes from running histograms (constant-time median filtering):
// every column keeps the histogram of its 2r + 1 rows around the current row,
// 256 fine bins in 16 coarse groups; the window's coarse histogram slides
// along the row one column in, one out, and a coarse group's fine bins are
// brought up to date only when the median lies in it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <omp.h>

#include "standins/imaging/blur_common.h"
#include "standins/imaging/noise_effects.h"

namespace isl {
namespace {

constexpr int64_t kMaxMedianRadius = 1000;

struct MedianRows {
  const uint8_t* src;
  int64_t w, h, bpp, row, off, r;
  std::vector<uint16_t> fine;    // w x 256
  std::vector<uint16_t> coarse;  // w x 16

  void column_add(int64_t y, int sign) {
    const uint8_t* p = src + y * row + off;
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t v = p[x * bpp];
      fine[size_t(x * 256 + v)] = uint16_t(fine[size_t(x * 256 + v)] + sign);
      coarse[size_t(x * 16 + (v >> 4))] = uint16_t(coarse[size_t(x * 16 + (v >> 4))] + sign);
    }
  }

  // Column histograms of rows [y - r, y + r] inside the image.
  void start(int64_t y) {
    std::fill(fine.begin(), fine.end(), uint16_t{0});
    std::fill(coarse.begin(), coarse.end(), uint16_t{0});
    for (int64_t j = std::max<int64_t>(0, y - r); j <= std::min(h - 1, y + r); ++j) column_add(j, 1);
  }

  void step_down(int64_t y) {  // from row y to y + 1
    if (y - r >= 0) column_add(y - r, -1);
    if (y + r + 1 < h) column_add(y + r + 1, 1);
  }

  // Medians of the row into med[x].
  void row_medians(int64_t y, uint8_t* med) {
    const int64_t rows = std::min(h - 1, y + r) - std::max<int64_t>(0, y - r) + 1;
    uint32_t kc[16] = {};
    uint32_t kf[256];
    int64_t valid[16];  // the window start column each group's fine bins hold, or -1
    std::fill(valid, valid + 16, int64_t{-1});
    auto add_coarse = [&](int64_t x, int sign) {
      const uint16_t* c = &coarse[size_t(x * 16)];
      for (int k = 0; k < 16; ++k) kc[k] += uint32_t(sign * c[k]);
    };
    auto group_fine = [&](int k, int64_t x, int sign) {
      const uint16_t* f = &fine[size_t(x * 256 + k * 16)];
      for (int i = 0; i < 16; ++i) kf[k * 16 + i] += uint32_t(sign * f[i]);
    };
    for (int64_t x = 0; x <= std::min(w - 1, r); ++x) add_coarse(x, 1);
    for (int64_t x = 0; x < w; ++x) {
      const int64_t x0 = std::max<int64_t>(0, x - r), x1 = std::min(w - 1, x + r);
      const uint32_t rank = uint32_t(((x1 - x0 + 1) * rows - 1) / 2);
      uint32_t below = 0;
      int k = 0;
      while (k < 15 && below + kc[k] <= rank) below += kc[k++];
      // Bring group k's fine bins to the window [x0, x1].
      if (valid[k] < 0 || x - valid[k] > 2 * r + 1) {
        std::memset(&kf[k * 16], 0, 16 * sizeof(uint32_t));
        for (int64_t c = x0; c <= x1; ++c) group_fine(k, c, 1);
      } else {
        for (int64_t s = valid[k] + 1; s <= x; ++s) {
          if (s - r - 1 >= 0) group_fine(k, s - r - 1, -1);
          if (s + r < w) group_fine(k, s + r, 1);
        }
      }
      valid[k] = x;
      int i = k * 16;
      while (i < k * 16 + 15 && below + kf[i] <= rank) below += kf[i++];
      med[x] = uint8_t(i);
      if (x - r >= 0) add_coarse(x - r, -1);
      if (x + r + 1 < w) add_coarse(x + r + 1, 1);
    }
  }
};

}  // namespace
}  // namespace isl

int32_t ISE3DustAndScratches(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                             int32_t src_row, int32_t dst_row, int32_t radius, int32_t threshold,
                             double amount, uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  int ch[4];
  const int nch = isl::selected_channels(channel_mask, bpp, ch);
  const double k = isl::clamp_value(amount, 0.0, 1.0);
  if (radius < 1 || nch == 0 || k == 0.0 || threshold >= 255) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  const int64_t r = std::min<int64_t>({radius, isl::kMaxMedianRadius, std::max(w, h)});
  const int32_t t = std::max(threshold, 0);
  const bool parallel = int64_t(w) * h >= isl::kParallelPixels;
  const int bands = parallel ? std::max(1, std::min<int>(omp_get_max_threads(), h)) : 1;
  struct Band {
    isl::MedianRows m;
    std::vector<uint8_t> med;
  };
  std::vector<Band> work;
  try {
    for (int b = 0; b < bands; ++b) {
      work.push_back({isl::MedianRows{src, w, h, bpp, src_row, 0, r, {}, {}}, {}});
      work.back().m.fine.resize(size_t(w) * 256);
      work.back().m.coarse.resize(size_t(w) * 16);
      work.back().med.resize(size_t(w));
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
#pragma omp parallel for schedule(static) num_threads(bands) if (parallel)
  for (int band = 0; band < bands; ++band) {
    const int64_t y_begin = int64_t(h) * band / bands, y_end = int64_t(h) * (band + 1) / bands;
    isl::MedianRows& m = work[size_t(band)].m;
    uint8_t* med = work[size_t(band)].med.data();
    for (int c = 0; c < nch && y_begin < y_end; ++c) {
      m.off = ch[c];
      m.start(y_begin);
      for (int64_t y = y_begin; y < y_end; ++y) {
        if (y > y_begin) m.step_down(y - 1);
        m.row_medians(y, med);
        const uint8_t* in = src + y * src_row + ch[c];
        uint8_t* out = dst + y * dst_row + ch[c];
        for (int64_t x = 0; x < w; ++x) {
          const int v = in[x * bpp], d = med[x] - v;
          if (d > t || -d > t) out[x * bpp] = isl::round_byte(v + d * k);
        }
      }
    }
  }
  return 1;
}
