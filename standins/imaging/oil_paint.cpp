// Oil paint: each pixel takes the mean colour of the most common brightness
// among its neighbours.
//
// The square's histogram of brightness bins slides along each row (one column
// of the square leaves, one enters); a bitmap of the occupied bins lets the
// search for the fullest bin skip the empty ones, so the cost per pixel grows
// with the radius, not with its square.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include <omp.h>

#include "standins/imaging/artistic_effects.h"
#include "standins/imaging/blur_common.h"

namespace isl {
namespace {

constexpr int64_t kMaxOilRadius = 100;

// Sliding-window state: the pixel count and R, G, B sums per bin, a 256-bit map of the bins that
// have a count, and R, G, B sums over the whole window.
struct Bins {
  uint32_t count[256];
  // 32 bits suffice: the largest window, 201 × 201 = 40401 pixels of 255, sums to about 10.3
  // million.
  uint32_t sum[256][3];
  uint64_t occupied[4];
  uint64_t total[3];

  void clear() {
    std::fill(&count[0], &count[0] + 256, 0u);
    std::fill(&sum[0][0], &sum[0][0] + 256 * 3, 0u);
    std::fill(occupied, occupied + 4, uint64_t{0});
    std::fill(total, total + 3, uint64_t{0});
  }
  void add(uint8_t bin, const uint8_t* p) {
    // A bin's bit is set when its count goes from 0 to 1, and it is cleared in remove when the
    // count returns to 0.
    if (count[bin]++ == 0) occupied[bin >> 6] |= uint64_t(1) << (bin & 63);
    for (int c = 0; c < 3; ++c) {
      sum[bin][c] += p[c];
      total[c] += p[c];
    }
  }
  void remove(uint8_t bin, const uint8_t* p) {
    if (--count[bin] == 0) occupied[bin >> 6] &= ~(uint64_t(1) << (bin & 63));
    for (int c = 0; c < 3; ++c) {
      sum[bin][c] -= p[c];
      total[c] -= p[c];
    }
  }
  // The fullest bin; of equally full bins the lowest.
  int fullest() const {
    int best = -1;
    uint32_t most = 0;
    for (int word = 0; word < 4; ++word)
      for (uint64_t bits = occupied[word]; bits; bits &= bits - 1) {
        // countr_zero finds the lowest set bit and bits &= bits - 1 clears it; the strict
        // comparison keeps the lowest bin on ties.
        const int b = word * 64 + std::countr_zero(bits);
        if (count[b] > most) {
          most = count[b];
          best = b;
        }
      }
    return best;
  }
};

}  // namespace
}  // namespace isl

int32_t ISE3OilPaintRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                        int32_t dst_row, int32_t radius, int32_t levels, uint32_t options) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row)) return 0;
  const int64_t r = std::clamp<int64_t>(radius, 1, isl::kMaxOilRadius);
  const int64_t n_levels = std::clamp(levels, 1, 256);
  const bool blend = (options & 1) != 0, contrast = (options & 2) != 0;
  std::vector<uint8_t> bin;
  try {
    bin.resize(size_t(w) * size_t(h));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t* p = src + y * src_row + x * 3;
      // The luma weights sum to 256, so white gives 255; with levels 4, luma 255 falls in bin 3
      // and luma 64 in bin 1.
      const int64_t luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
      bin[size_t(y * w + x)] = uint8_t(luma * n_levels / 256);
    }

  const bool parallel = int64_t(w) * h >= isl::kParallelPixels;
  const int threads = parallel ? std::max(1, omp_get_max_threads()) : 1;
  std::vector<isl::Bins> work;
  try {
    work.resize(size_t(threads));
  } catch (const std::bad_alloc&) {
    return 0;
  }
#pragma omp parallel for schedule(static) num_threads(threads) if (parallel)
  for (int64_t y = 0; y < h; ++y) {
    // Each thread has its own Bins, and every row rebuilds them from empty, so rows can be split
    // among threads freely.
    isl::Bins& b = work[size_t(omp_get_thread_num())];
    const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min<int64_t>(h - 1, y + r);
    auto column = [&](int64_t x, bool in) {
      for (int64_t j = y0; j <= y1; ++j) {
        const uint8_t k = bin[size_t(j * w + x)];
        const uint8_t* p = src + j * src_row + x * 3;
        if (in) b.add(k, p);
        else b.remove(k, p);
      }
    };
    b.clear();
    for (int64_t x = 0; x <= std::min<int64_t>(w - 1, r); ++x) column(x, true);
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x) {
      // The window always holds at least one pixel, so best is a valid bin.
      const int best = b.fullest();
      uint64_t n = b.count[best], s[3] = {b.sum[best][0], b.sum[best][1], b.sum[best][2]};
      if (blend)
        for (const int nb : {best - 1, best + 1})
          if (nb >= 0 && nb < 256) {
            n += b.count[nb];
            for (int c = 0; c < 3; ++c) s[c] += b.sum[nb][c];
          }
      const int64_t xs0 = std::max<int64_t>(0, x - r), xs1 = std::min<int64_t>(w - 1, x + r);
      // The clipped window's pixel count, which equals the sum of all bins; a corner pixel with r
      // 2 sees 3 × 3 = 9.
      const double area = double((xs1 - xs0 + 1) * (y1 - y0 + 1));
      for (int c = 0; c < 3; ++c) {
        if (!contrast) {
          out[x * 3 + c] = uint8_t((s[c] + n / 2) / n);
          continue;
        }
        const double v = double(s[c]) / double(n), mean = double(b.total[c]) / area;
        // Contrast pushes the colour a quarter further from the window mean: v 200 with mean 120
        // gives 220.
        out[x * 3 + c] = isl::round_byte(v + (v - mean) / 4.0);
      }
      // Dropping column x - r and adding column x + r + 1 leaves the window for x + 1.
      if (x - r >= 0) column(x - r, false);
      if (x + r + 1 < w) column(x + r + 1, true);
    }
  }
  return 1;
}
