#include "standins/imaging/adaptive_blur.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "standins/imaging/internal.h"
#include "standins/threads/parallel.h"

namespace isl {
namespace {

constexpr double kRange = 65535.0;        // the 16-bit unit range
constexpr double kUnit = 1.0 / 65535.0;   // one unit of it
constexpr double kEpsilon = 1.0e-12;      // smaller magnitudes count as zero
constexpr double kTwoPi = 6.28318530717958647692528676655900576839433879875020;
constexpr double kPi = 3.14159265358979323846264338327950288419716939937510;
constexpr double kSqrtTwoPi = 2.50662827463100024161235523934010416269302368164062;
// Work of a loop (in per-pixel operations) below which it stays on one thread,
// and the least a thread is given.
constexpr par::Grain kGrain{1 << 18, 1 << 17};

using f4 = float __attribute__((vector_size(16)));

f4 load4(const float* p) {
  f4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// ---- lane loops, with an AVX2 form where the processor has it (each lane's
// sums are the same in either) ----

// acc[l] = k[0] in[l] + k[1] in[l + 4] + ... over `taps` taps: a row of
// four-value pixels convolved along itself.
[[gnu::target_clones("avx2", "default")]] void taps_along(const float* in, const float* k, int64_t taps, float* acc,
                                                          int64_t n) {
  for (int64_t l = 0; l < n; ++l) acc[l] = k[0] * in[l];
  for (int64_t t = 1; t < taps; ++t) {
    const float kt = k[t];
    const float* p = in + t * 4;
    for (int64_t l = 0; l < n; ++l) acc[l] += kt * p[l];
  }
}

// acc[l] += k in[l].
[[gnu::target_clones("avx2", "default")]] void add_scaled(float* acc, const uint16_t* in, float k, int64_t n) {
  for (int64_t l = 0; l < n; ++l) acc[l] += k * float(in[l]);
}

// The same for four-value pixels whose colours are weighted by alpha
// (1 - opacity / 65535; the opacity is the fourth value, taken as it is).
[[gnu::target_clones("avx2", "default")]] void add_weighted(float* acc, const uint16_t* in, float k, int64_t n) {
  for (int64_t l = 0; l < n; l += 4) {
    const float alpha = 1.0f - float(1.0 / 65535.0) * float(in[l + 3]);
    for (int c = 0; c < 3; ++c) acc[l + c] += k * (float(in[l + c]) * alpha);
    acc[l + 3] += k * float(in[l + 3]);
  }
}

// v[i] += g (up[i] + down[i]).
[[gnu::target_clones("avx2", "default")]] void add_pair(float* v, const uint8_t* up, const uint8_t* down, float g,
                                                        int64_t n) {
  for (int64_t i = 0; i < n; ++i) v[i] += g * (float(up[i]) + float(down[i]));
}

uint16_t to_unit(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= kRange) return 65535;
  return uint16_t(v + 0.5);
}
uint8_t to_byte(uint32_t q) { return uint8_t(((q + 128u) - ((q + 128u) >> 8)) >> 8); }
double reciprocal(double x) {
  const double sign = x < 0.0 ? -1.0 : 1.0;
  return sign * x >= kEpsilon ? 1.0 / x : sign / kEpsilon;
}
int64_t clamp_index(int64_t i, int64_t n) { return std::clamp<int64_t>(i, 0, n - 1); }

// ---- kernel widths ----

// 2 ceil(radius) + 1; for a radius of 0 the narrowest odd width whose edge
// weight (of a normalised Gaussian row, or square with `square`) is below a
// unit. kMaxAdaptiveWidth + 2 stands for anything wider.
int64_t kernel_width(double radius, double sigma, bool square) {
  constexpr int64_t kTooWide = kMaxAdaptiveWidth + 2;
  if (radius > kEpsilon) return radius > double(kMaxAdaptiveWidth) ? kTooWide : int64_t(2.0 * std::ceil(radius) + 1.0);
  const double gamma = std::fabs(sigma);
  if (gamma <= kEpsilon) return 3;
  const double alpha = reciprocal(2.0 * gamma * gamma);
  const double beta = square ? reciprocal(kTwoPi * gamma * gamma) : reciprocal(kSqrtTwoPi * gamma);
  for (int64_t width = 5; width <= kTooWide; width += 2) {
    const int64_t j = (width - 1) / 2;
    double normalize = 0.0;
    if (square) {
      for (int64_t v = -j; v <= j; ++v)
        for (int64_t u = -j; u <= j; ++u) normalize += std::exp(-double(u * u + v * v) * alpha) * beta;
    } else {
      for (int64_t i = -j; i <= j; ++i) normalize += std::exp(-double(i * i) * alpha) * beta;
    }
    const double value = std::exp(-double(j * j) * alpha) * beta / normalize;
    if (value < kUnit || value < kEpsilon) return width - 2;
  }
  return kTooWide;
}

// The edge map's Gaussian row, as MagickWand makes it: trunc(2 radius + 1)
// taps for a radius of at least 1, else the width for sigma; each tap the sum
// of three samples of a Gaussian three times as wide, centred on tap
// (taps - 1) / 2 (so an even row leans to the right), normalised to sum 1; a
// sigma of 0 gives the unit tap; a negative sigma counts by its size.
std::vector<double> edge_taps(double radius, double sigma_in) {
  const double sigma = std::fabs(sigma_in);
  const int64_t width = radius >= 1.0 ? (radius > double(kMaxAdaptiveWidth) ? kMaxAdaptiveWidth + 1 : int64_t(radius * 2 + 1))
                                      : kernel_width(radius, sigma, false);
  if (width > kMaxAdaptiveWidth) return std::vector<double>(size_t(width), 0.0);
  std::vector<double> k(size_t(width), 0.0);
  const int64_t v = (width * 3 - 1) / 2;
  if (sigma > kEpsilon) {
    const double s = sigma * 3.0, alpha = 1.0 / (2.0 * s * s), beta = 1.0 / (kSqrtTwoPi * s);
    for (int64_t u = -v; u <= v; ++u) k[size_t((u + v) / 3)] += std::exp(-double(u * u) * alpha) * beta;
  } else {
    k[size_t((width - 1) / 2)] = 1.0;
  }
  double sum = 0.0;
  for (double& t : k) {
    if (std::fabs(t) < kEpsilon) t = 0.0;
    sum += t;
  }
  const double scale = 1.0 / (std::fabs(sum) >= kEpsilon ? sum : 1.0);
  for (double& t : k) t *= scale;
  return k;
}

// The stretch of values lo..hi to 0..65535 as a table (the identity when the
// range is empty).
void stretch_table(uint16_t lo, uint16_t hi, std::vector<uint16_t>& table) {
  table.resize(65536);
  const bool stretch = std::fabs(double(lo) - double(hi)) >= kEpsilon;
  const double scale = reciprocal(double(hi) - double(lo));
  for (uint32_t v = 0; v < 65536; ++v) table[v] = stretch ? to_unit(kRange * (scale * (double(v) - lo))) : uint16_t(v);
}

struct Extremes {
  uint16_t lo = 65535, hi = 0;
  void add(uint16_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  void add(const Extremes& e) {
    lo = std::min(lo, e.lo);
    hi = std::max(hi, e.hi);
  }
};

// Pixels of one pass at a time down a column strip, so that the rows a strip
// reads stay in cache.
constexpr int64_t kStrip = 256;

// A plane of n values, not cleared, asked for on huge pages: a fresh plane
// then costs a page fault every 2 MB rather than every 4 KB.
template <class T>
class Plane {
 public:
  bool make(int64_t n) {
    const size_t bytes = size_t(n) * sizeof(T);
    p_.reset(static_cast<T*>(std::malloc(bytes)));
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    if (p_ && bytes >= 4 * kHuge) {
      const uintptr_t a = (reinterpret_cast<uintptr_t>(p_.get()) + kHuge - 1) & ~(kHuge - 1);
      const uintptr_t e = (reinterpret_cast<uintptr_t>(p_.get()) + bytes) & ~(kHuge - 1);
      if (e > a) madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
    }
    return p_ != nullptr;
  }
  T* data() const { return p_.get(); }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> p_;
};

// The edge map's planes hold four values a pixel: the three colour channels
// and the opacity (65535 - 257 alpha, as MagickWand keeps it). MagickWand's
// convolutions weight the colours of an image with alpha by alpha and divide
// by the weights' sum (the kernel's sum, if every weight is 1), and convolve
// the opacity as it is.
class Filter {
 public:
  Filter(const uint8_t* src, int64_t w, int64_t h, int64_t row, double radius, double sigma, Adaptive kind)
      : src_(src), w_(w), h_(h), row_(row), radius_(radius), sigma_(sigma), kind_(kind) {}

  bool run(uint8_t* dst, int64_t dst_row);

 private:
  const uint8_t* at(int64_t y) const { return src_ + y * row_; }
  int32_t threads(int64_t cost_per_row) const { return par::threads_for(h_, cost_per_row, kGrain); }

  void edges(int32_t threads, int64_t re);
  void blur_rows(int32_t threads);
  template <bool Opaque>
  void blur_columns(int32_t threads);
  void windows(int32_t threads);
  void convolve(int32_t threads, uint8_t* dst, int64_t dst_row);

  const uint8_t* src_;
  int64_t w_, h_, row_;
  double radius_, sigma_;
  Adaptive kind_;
  int64_t width_ = 0, half_ = 0;  // the widest kernel square and its half side
  std::vector<float> taps_;       // the edge map's Gaussian row, reflected
  // The edge map, then (in place) the map blurred along rows, then each
  // pixel's kernel half side; the map blurred down columns.
  Plane<uint16_t> edge_, blurred_;
  std::vector<uint16_t> table_;     // the current stretch of the colours
  std::vector<Extremes> extremes_;  // per thread slot
  std::vector<uint8_t> seen_;       // per thread slot: an opacity other than 0
};

// The edge map: with A the square's sum of alpha and AC its sum of
// alpha x colour, D = side^2 a - A and N = side^2 a c - AC (a and c the
// pixel's), each colour is 257 N / D (where D is 0, every weight is equal and
// their sum 0: 65535 for N > 0, else 0) and the opacity -257 D, each clamped;
// with the colours' extremes. A band of rows keeps, for each column, the sums
// of the row sums its squares cover and slides them down a row at a time.
void Filter::edges(int32_t threads, int64_t re) {
  const int64_t side = 2 * re + 1, area = side * side, lanes = w_ * 4;
  struct Sums {
    std::vector<int64_t> column;
    std::vector<int32_t> row;
  };
  std::vector<Sums> sums(static_cast<size_t>(threads));
  for (Sums& s : sums) s.column.resize(size_t(lanes)), s.row.resize(size_t(lanes));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    Sums& s = sums[size_t(slot)];
    Extremes& ex = extremes_[size_t(slot)];
    // Alpha x colour and alpha summed along row y over 2 re + 1 pixels.
    auto row_sums = [&](int64_t y) {
      const uint8_t* in = at(clamp_index(y, h_));
      auto term = [&](int64_t x, int c) {
        const uint8_t* p = in + clamp_index(x, w_) * 4;
        return c == 3 ? int32_t(p[3]) : int32_t(p[3]) * p[c];
      };
      for (int c = 0; c < 4; ++c) {
        int32_t sum = 0;
        for (int64_t dx = -re; dx <= re; ++dx) sum += term(dx, c);
        s.row[size_t(c)] = sum;
        for (int64_t x = 1; x < w_; ++x) {
          sum += term(x + re, c) - term(x - 1 - re, c);
          s.row[size_t(x * 4 + c)] = sum;
        }
      }
      return s.row.data();
    };
    std::fill(s.column.begin(), s.column.end(), 0);
    for (int64_t dy = -re; dy <= re; ++dy) {
      const int32_t* r = row_sums(b + dy);
      for (int64_t l = 0; l < lanes; ++l) s.column[size_t(l)] += r[l];
    }
    for (int64_t y = b; y < e; ++y) {
      const uint8_t* in = at(y);
      uint16_t* out = edge_.data() + y * lanes;
      const int64_t* sum = s.column.data();
      for (int64_t l = 0; l < lanes; l += 4) {
        const int64_t a = in[l + 3], d = area * a - sum[l + 3];
        for (int c = 0; c < 3; ++c) {
          const int64_t num = area * a * in[l + c] - sum[l + c];
          const uint16_t v = d != 0 ? to_unit(257.0 * double(num) / double(d)) : (num > 0 ? 65535 : 0);
          out[l + c] = v;
          ex.add(v);
        }
        out[l + 3] = uint16_t(std::clamp<int64_t>(-257 * d, 0, 65535));
      }
      if (y + 1 == e) break;
      const int32_t* enter = row_sums(y + 1 + re);
      for (int64_t l = 0; l < lanes; ++l) s.column[size_t(l)] += enter[l];
      const int32_t* leave = row_sums(y - re);
      for (int64_t l = 0; l < lanes; ++l) s.column[size_t(l)] -= leave[l];
    }
  });
}

// A pixel of an edge plane as MagickWand's convolution weights it: the
// colours (through the table) times alpha, and the opacity.
f4 weighted(const uint16_t* p, const uint16_t* table) {
  const float alpha = float(kUnit * (65535.0 - p[3]));
  return f4{float(table[p[0]]) * alpha, float(table[p[1]]) * alpha, float(table[p[2]]) * alpha, float(p[3])};
}

// A convolved pixel back in units: the colours over their weights' sum
// (1 - opacity / 65535 of a kernel summing to 1), and the opacity.
void unweight(f4 sum, uint16_t* out) {
  const double scale = reciprocal(1.0 - kUnit * double(sum[3]));
  for (int c = 0; c < 3; ++c) out[c] = to_unit(scale * double(sum[c]));
  out[3] = to_unit(sum[3]);
}

// The convolutions reflect the row: pixel x takes tap t times the pixel
// x + centre - t, centre = (K - 1) / 2; taps_ holds the row reflected, so
// that tap t of it goes with pixel x - (K - 1 - centre) + t.

// The stretched edge map blurred along its rows in place, rounded to units;
// notes whether any opacity is left.
void Filter::blur_rows(int32_t threads) {
  const int64_t k = int64_t(taps_.size()), after = (k - 1) / 2, before = k - 1 - after;
  std::vector<std::vector<float>> rows(static_cast<size_t>(threads)), sums(static_cast<size_t>(threads));
  for (auto& v : rows) v.resize(size_t((w_ + k) * 4));
  for (auto& v : sums) v.resize(size_t(w_ * 4));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    float* f = rows[size_t(slot)].data();
    float* acc = sums[size_t(slot)].data();
    uint8_t& seen = seen_[size_t(slot)];
    for (int64_t y = b; y < e; ++y) {
      uint16_t* row = edge_.data() + y * w_ * 4;
      for (int64_t x = -before; x < w_ + after; ++x) {
        const f4 v = weighted(row + clamp_index(x, w_) * 4, table_.data());
        std::memcpy(f + (x + before) * 4, &v, sizeof v);
      }
      taps_along(f, taps_.data(), k, acc, w_ * 4);
      for (int64_t x = 0; x < w_; ++x) {
        unweight(load4(acc + x * 4), row + x * 4);
        seen |= row[x * 4 + 3] != 0;
      }
    }
  });
}

// The row-blurred map blurred down its columns into the second plane, rounded
// to units, with the colours' extremes. Opaque: no opacity anywhere, every
// weight 1.
template <bool Opaque>
void Filter::blur_columns(int32_t threads) {
  const int64_t k = int64_t(taps_.size()), before = k - 1 - (k - 1) / 2;
  const int64_t lanes = w_ * 4, strip = kStrip * 4;
  std::vector<std::vector<float>> sums(static_cast<size_t>(threads));
  for (auto& v : sums) v.resize(size_t(strip));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    float* acc = sums[size_t(slot)].data();
    Extremes& ex = extremes_[size_t(slot)];
    for (int64_t l0 = 0; l0 < lanes; l0 += strip) {
      const int64_t n = std::min(strip, lanes - l0);
      for (int64_t y = b; y < e; ++y) {
        std::fill(acc, acc + n, 0.0f);
        for (int64_t t = 0; t < k; ++t) {
          const float kt = taps_[size_t(t)];
          const uint16_t* in = edge_.data() + clamp_index(y - before + t, h_) * lanes + l0;
          if (Opaque)
            add_scaled(acc, in, kt, n);
          else
            add_weighted(acc, in, kt, n);
        }
        uint16_t* out = blurred_.data() + y * lanes + l0;
        for (int64_t l = 0; l < n; l += 4) {
          unweight(load4(acc + l), out + l);
          for (int c = 0; c < 3; ++c) ex.add(out[l + c]);
        }
      }
    }
  });
}

// Each pixel's kernel half side from the stretched edge map's intensity.
void Filter::windows(int32_t threads) {
  const double width = double(width_);
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t) {
    for (int64_t y = b; y < e; ++y) {
      const uint16_t* in = blurred_.data() + y * w_ * 4;
      uint16_t* out = edge_.data() + y * w_;
      for (int64_t x = 0; x < w_; ++x) {
        const double intensity = 0.212656 * table_[in[x * 4]] + 0.715158 * table_[in[x * 4 + 1]] +
                                 0.072186 * table_[in[x * 4 + 2]];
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
void Filter::convolve(int32_t threads, uint8_t* dst, int64_t dst_row) {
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
      const uint16_t* half = edge_.data() + y * w_;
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

bool Filter::run(uint8_t* dst, int64_t dst_row) {
  width_ = kernel_width(radius_, sigma_, true);
  const int64_t edge_width = kernel_width(radius_, 0.5, false);
  if (width_ > kMaxAdaptiveWidth || edge_width > kMaxAdaptiveWidth) return false;
  half_ = (width_ - 1) / 2;
  const int64_t values = h_ * w_ * 4;
  try {
    const std::vector<double> taps = edge_taps(radius_, sigma_);
    if (int64_t(taps.size()) > kMaxAdaptiveWidth) return false;
    taps_.assign(taps.rbegin(), taps.rend());
    if (!edge_.make(values) || !blurred_.make(values)) return false;
    const int32_t n = threads(w_ * (2 * int64_t(taps_.size()) + 8));
    extremes_.assign(size_t(n), Extremes{});
    seen_.assign(size_t(n), 0);
    edges(n, (edge_width - 1) / 2);
    Extremes ex;
    for (const Extremes& e : extremes_) ex.add(e);
    stretch_table(ex.lo, ex.hi, table_);
    blur_rows(n);
    extremes_.assign(size_t(n), Extremes{});
    if (std::find(seen_.begin(), seen_.end(), 1) == seen_.end())
      blur_columns<true>(n);
    else
      blur_columns<false>(n);
    ex = Extremes{};
    for (const Extremes& e : extremes_) ex.add(e);
    stretch_table(ex.lo, ex.hi, table_);
    windows(n);
    convolve(threads(w_ * (3 * width_ + 8)), dst, dst_row);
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
