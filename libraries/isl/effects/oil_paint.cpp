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

#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/effects/blur_common.h"

namespace isl {
namespace {

constexpr int64_t kMaxOilRadius = 100;

// A pixel as the histogram takes it: its brightness bin and colour.
struct BinnedPixel {
  uint8_t bin, r, g, b;
};

// The square's histogram. The fullest bin is kept up to date as pixels enter
// (a bin that grows past it, or to its count from below it, takes its place)
// and searched again only after a pixel left it.
template <bool Totals>
struct Bins {
  uint16_t count[256];
  uint32_t sum[256][3];
  uint64_t occupied[4];
  uint64_t total[3];
  int best;
  bool stale;

  void clear() {
    std::fill(count, count + 256, uint16_t{0});
    std::fill(&sum[0][0], &sum[0][0] + 256 * 3, 0u);
    std::fill(occupied, occupied + 4, uint64_t{0});
    std::fill(total, total + 3, uint64_t{0});
    best = 0;
    stale = false;
  }
  void add(BinnedPixel p) {
    const uint16_t c = ++count[p.bin];
    if (c == 1) occupied[p.bin >> 6] |= uint64_t(1) << (p.bin & 63);
    sum[p.bin][0] += p.r;
    sum[p.bin][1] += p.g;
    sum[p.bin][2] += p.b;
    if constexpr (Totals) total[0] += p.r, total[1] += p.g, total[2] += p.b;
    if (!stale && (c > count[best] || (c == count[best] && p.bin < best))) best = p.bin;
  }
  void remove(BinnedPixel p) {
    if (--count[p.bin] == 0) occupied[p.bin >> 6] &= ~(uint64_t(1) << (p.bin & 63));
    sum[p.bin][0] -= p.r;
    sum[p.bin][1] -= p.g;
    sum[p.bin][2] -= p.b;
    if constexpr (Totals) total[0] -= p.r, total[1] -= p.g, total[2] -= p.b;
    if (p.bin == best) stale = true;
  }
  // The fullest bin; of equally full bins the lowest.
  int fullest() {
    if (!stale) return best;
    uint16_t most = 0;
    for (int word = 0; word < 4; ++word)
      for (uint64_t bits = occupied[word]; bits; bits &= bits - 1) {
        const int b = word * 64 + std::countr_zero(bits);
        if (count[b] > most) {
          most = count[b];
          best = b;
        }
      }
    stale = false;
    return best;
  }
};

// False, with dst untouched, when the histograms cannot be had.
template <bool Contrast>
bool paint(const std::vector<BinnedPixel>& px, int64_t w, int64_t h, uint8_t* dst, int64_t dst_row, int64_t r,
           bool blend, int32_t threads) {
  std::vector<Bins<Contrast>> work;
  try {
    work.resize(size_t(threads));
  } catch (const std::bad_alloc&) {
    return false;
  }
  par::for_ranges(h, threads, [&](int64_t y_begin, int64_t y_end, int32_t slot) {
    for (int64_t y = y_begin; y < y_end; ++y) {
      Bins<Contrast>& b = work[size_t(slot)];
      const int64_t y0 = std::max<int64_t>(0, y - r), y1 = std::min<int64_t>(h - 1, y + r);
      const BinnedPixel* top = px.data() + y0 * w;
      const int64_t rows = y1 - y0 + 1;
      b.clear();
      for (int64_t x = 0; x <= std::min<int64_t>(w - 1, r); ++x)
        for (int64_t j = 0; j < rows; ++j) b.add(top[j * w + x]);
      uint8_t* out = dst + y * dst_row;
      for (int64_t x = 0; x < w; ++x) {
        const int best = b.fullest();
        uint64_t n = b.count[best], s[3] = {b.sum[best][0], b.sum[best][1], b.sum[best][2]};
        if (blend)
          for (const int nb : {best - 1, best + 1})
            if (nb >= 0 && nb < 256) {
              n += b.count[nb];
              for (int c = 0; c < 3; ++c) s[c] += b.sum[nb][c];
            }
        const double dn = double(n);
        if constexpr (Contrast) {
          const int64_t xs0 = std::max<int64_t>(0, x - r), xs1 = std::min<int64_t>(w - 1, x + r);
          const double area = double((xs1 - xs0 + 1) * rows);
          for (int c = 0; c < 3; ++c) {
            const double v = double(s[c]) / dn, mean = double(b.total[c]) / area;
            out[x * 3 + c] = round_byte(v + (v - mean) / 4.0);
          }
        } else {
          // (s + n / 2) / n, exact: the quotients are far from the next whole number.
          for (int c = 0; c < 3; ++c) out[x * 3 + c] = uint8_t(double(s[c] + n / 2) / dn);
        }
        if (x - r >= 0)
          for (int64_t j = 0; j < rows; ++j) b.remove(top[j * w + x - r]);
        if (x + r + 1 < w)
          for (int64_t j = 0; j < rows; ++j) b.add(top[j * w + x + r + 1]);
      }
    }
  });
  return true;
}

}  // namespace
}  // namespace isl

int32_t ISE3OilPaintRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                        int32_t dst_row, int32_t radius, int32_t levels, uint32_t options) {
  if (!isl::blur_planes_ok(src, w, h, 3, src_row, dst, dst_row)) return 0;
  const int64_t r = std::clamp<int64_t>(radius, 1, isl::kMaxOilRadius);
  const int64_t n_levels = std::clamp(levels, 1, 256);
  const bool blend = (options & 1) != 0, contrast = (options & 2) != 0;
  // A pixel moves 2 r + 1 samples through the histograms.
  const int32_t threads = par::threads_for(h, int64_t(w) * (2 * r + 1), isl::kPixelGrain);
  std::vector<isl::BinnedPixel> px;
  try {
    px.resize(size_t(w) * size_t(h));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x) {
      const uint8_t* p = src + y * src_row + x * 3;
      const int64_t luma = (77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8;
      px[size_t(y * w + x)] = {uint8_t(luma * n_levels / 256), p[0], p[1], p[2]};
    }
  const bool ok = contrast ? isl::paint<true>(px, w, h, dst, dst_row, r, blend, threads)
                          : isl::paint<false>(px, w, h, dst, dst_row, r, blend, threads);
  return ok ? 1 : 0;
}
