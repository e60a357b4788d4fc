#include "libraries/isl/adaptive_blur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/effects/edge_map.h"
#include "libraries/isl/common/internal.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

using namespace mw;

// Work of a loop (in per-pixel operations) below which it stays on one thread,
// and the least a thread is given.
constexpr par::Grain kAdaptiveGrain{1 << 18, 1 << 17};

using f4 = float __attribute__((vector_size(16)));

f4 load4(const float* p) {
  f4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

class Filter {
 public:
  Filter(const uint8_t* src, int64_t w, int64_t h, int64_t row, double radius, double sigma, Adaptive kind)
      : src_(src), w_(w), h_(h), row_(row), radius_(radius), sigma_(sigma), kind_(kind) {}

  bool run(uint8_t* dst, int64_t dst_row);

 private:
  const uint8_t* at(int64_t y) const { return src_ + y * row_; }
  int32_t threads(int64_t cost_per_row) const { return par::threads_for(h_, cost_per_row, kAdaptiveGrain); }

  void windows(int32_t threads, const EdgeMap& map, uint16_t* half);
  void convolve(int32_t threads, const uint16_t* half_sides, uint8_t* dst, int64_t dst_row);

  const uint8_t* src_;
  int64_t w_, h_, row_;
  double radius_, sigma_;
  Adaptive kind_;
  int64_t width_ = 0, half_ = 0;  // the widest kernel square and its half side
};

// Each pixel's kernel half side from the stretched edge map's intensity.
void Filter::windows(int32_t threads, const EdgeMap& map, uint16_t* half) {
  const double width = double(width_);
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t) {
    for (int64_t y = b; y < e; ++y) {
      const uint16_t* in = map.pixels() + y * w_ * 4;
      uint16_t* out = half + y * w_;
      for (int64_t x = 0; x < w_; ++x) {
        const double intensity = 0.212656 * in[x * 4] + 0.715158 * in[x * 4 + 1] + 0.072186 * in[x * 4 + 2];
        const double t = kind_ == Adaptive::blur ? width * kUnit * intensity : width * (1.0 - kUnit * intensity);
        int64_t i = std::isnan(t) ? 0 : int64_t(std::ceil(t - 0.5));
        i = std::clamp<int64_t>(i, 0, width_);
        if (i & 1) --i;
        out[x] = uint16_t((width_ - i - 1) / 2);
      }
    }
  });
}

// Every pixel through its kernel. A row's column sums over the square's rows
// grow a ring at a time (V_j = V_j-1 + g(j) (row y - j + row y + j)); once
// they reach a half side, the pixels of that half side take their weighted
// sums along the row, so a pixel's cost is its own side.
void Filter::convolve(int32_t threads, const uint16_t* half_sides, uint8_t* dst, int64_t dst_row) {
  const int64_t J = half_;
  const double sigma = std::fabs(sigma_) < kEpsilon ? kEpsilon : sigma_;
  const double s2 = 2.0 * sigma * sigma, norm2d = kTwoPi * sigma * sigma;
  const bool blur = kind_ == Adaptive::blur;
  // Weights along one axis; the square's weight is g(u) g(v) / (2 pi sigma^2).
  std::vector<float> g(size_t(J + 1));
  std::vector<double> g64(size_t(J + 1));
  for (int64_t u = 0; u <= J; ++u) g64[size_t(u)] = std::exp(-double(u * u) / s2), g[size_t(u)] = float(g64[size_t(u)]);
  // Per half side: the centre weight and the reciprocal of the kernel's sum.
  const double centre = 1.0 / norm2d;
  std::vector<double> kc(size_t(J + 1)), rg(size_t(J + 1));
  double line = 0.0;  // sum of g over -j .. j
  for (int64_t j = 0; j <= J; ++j) {
    line += j == 0 ? 1.0 : 2.0 * g64[size_t(j)];
    const double total = line * line / norm2d;
    double c = blur ? centre + (1.0 - total) : 2.0 * total;
    if (sigma < kEpsilon) c = 1.0;
    kc[size_t(j)] = c;
    rg[size_t(j)] = reciprocal(c + (blur ? 1.0 : -1.0) * (total - centre));
  }
  const double unit_sum = 257.0 / norm2d;
  const double sign = blur ? 1.0 : -1.0;

  struct Scratch {
    std::vector<float> v;
    std::vector<int32_t> count, order;
    std::vector<int64_t> lo, hi;
  };
  std::vector<Scratch> scratch(static_cast<size_t>(threads));
  for (Scratch& s : scratch) {
    s.v.resize(size_t((w_ + 2 * J) * 4));
    s.count.resize(size_t(J + 2));
    s.order.resize(size_t(w_));
    s.lo.resize(size_t(J + 2));
    s.hi.resize(size_t(J + 2));
  }
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    Scratch& s = scratch[size_t(slot)];
    float* v = s.v.data() + J * 4;  // v[-J * 4] .. v[(w + J) * 4)
    for (int64_t y = b; y < e; ++y) {
      const uint16_t* half = half_sides + y * w_;
      // Pixels by half side, in x order; the columns each half side and the
      // ones beyond it still need.
      std::fill(s.count.begin(), s.count.end(), 0);
      int64_t deepest = 0;
      for (int64_t x = 0; x < w_; ++x) ++s.count[size_t(half[x]) + 1], deepest = std::max<int64_t>(deepest, half[x]);
      for (int64_t j = 0; j <= J; ++j) s.count[size_t(j + 1)] += s.count[size_t(j)];
      for (int64_t x = 0; x < w_; ++x) s.order[size_t(s.count[half[x]]++)] = int32_t(x);
      // count[j] now ends half side j's pixels; count[j - 1] begins them.
      int64_t lo = w_, hi = -1;
      for (int64_t j = deepest; j >= 0; --j) {
        const int64_t first = j == 0 ? 0 : s.count[size_t(j - 1)], last = s.count[size_t(j)];
        if (last > first) {
          lo = std::min(lo, int64_t(s.order[size_t(first)]) - j);
          hi = std::max(hi, int64_t(s.order[size_t(last - 1)]) + j);
        }
        s.lo[size_t(j)] = std::max<int64_t>(lo, 0);
        s.hi[size_t(j)] = std::min(hi, w_ - 1);
      }
      const uint8_t* in = at(y);
      for (int64_t i = s.lo[0] * 4; i < (s.hi[0] + 1) * 4; ++i) v[i] = float(in[i]);
      uint8_t* out = dst + y * dst_row;
      for (int64_t j = 0; j <= deepest; ++j) {
        const int64_t l0 = s.lo[size_t(j)] * 4, l1 = (s.hi[size_t(j)] + 1) * 4;
        if (j > 0) {
          const uint8_t* up = at(clamp_index(y - j, h_));
          const uint8_t* down = at(clamp_index(y + j, h_));
          const float gj = g[size_t(j)];
          add_pair(v + l0, up + l0, down + l0, gj, l1 - l0);
        }
        const int64_t first = j == 0 ? 0 : s.count[size_t(j - 1)], last = s.count[size_t(j)];
        if (first == last) continue;
        // The edge columns repeated as far as this half side reaches.
        if (s.lo[size_t(j)] == 0)
          for (int64_t t = 1; t <= j; ++t) std::memcpy(v - t * 4, v, 16);
        if (s.hi[size_t(j)] == w_ - 1)
          for (int64_t t = 1; t <= j; ++t) std::memcpy(v + (w_ - 1 + t) * 4, v + (w_ - 1) * 4, 16);
        for (int64_t k = first; k < last; ++k) {
          const int64_t x = s.order[size_t(k)];
          const float* p = v + x * 4;
          f4 a = load4(p), c = {0, 0, 0, 0};
          int64_t u = 1;
          for (; u + 1 <= j; u += 2) {
            a += g[size_t(u)] * (load4(p - u * 4) + load4(p + u * 4));
            c += g[size_t(u + 1)] * (load4(p - (u + 1) * 4) + load4(p + (u + 1) * 4));
          }
          if (u <= j) a += g[size_t(u)] * (load4(p - u * 4) + load4(p + u * 4));
          a += c;
          const uint8_t* px = in + x * 4;
          uint8_t* o = out + x * 4;
          for (int ch = 0; ch < 3; ++ch) {
            const double q = 257.0 * px[ch];
            const double sum = unit_sum * double(a[ch]);
            o[ch] = to_byte(to_unit(rg[size_t(j)] * (kc[size_t(j)] * q + sign * (sum - centre * q))));
          }
          o[3] = px[3];
        }
      }
    }
  });
}

// The edge map stretched, blurred and stretched again; the kernel of each
// pixel from it; the pixels through their kernels.
bool Filter::run(uint8_t* dst, int64_t dst_row) {
  width_ = kernel_width(radius_, sigma_, true);
  if (width_ > kMaxMagickWidth) return false;
  half_ = (width_ - 1) / 2;
  try {
    EdgeMap map(src_, w_, h_, row_);
    if (!map.detect(radius_)) return false;
    map.stretch();
    if (!map.blur(radius_, sigma_)) return false;
    map.stretch();
    uint16_t* half = map.spare();
    windows(threads(w_ * 8), map, half);
    convolve(threads(w_ * (3 * width_ + 8)), half, dst, dst_row);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

bool adaptive_filter(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst,
                     int64_t dst_row, double radius, double sigma, Adaptive kind) {
  if (!plane_ok(src, w, h, 4, src_row) || !plane_ok(dst, w, h, 4, dst_row)) return false;
  if (overlaps(src, plane_span(w, h, 4, src_row), dst, plane_span(w, h, 4, dst_row))) return false;
  if (std::isnan(radius) || std::isnan(sigma)) return false;
  if (std::fabs(sigma) <= kEpsilon) {
    for (int64_t y = 0; y < h; ++y) std::memcpy(dst + y * dst_row, src + y * src_row, size_t(w * 4));
    return true;
  }
  return Filter(src, w, h, src_row, radius, sigma, kind).run(dst, dst_row);
}

}  // namespace isl
