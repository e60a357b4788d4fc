#include "libraries/isl/effects/edge_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/threads/parallel.h"

namespace isl {
namespace mw {

// 2 ceil(radius) + 1; for a radius of 0 the narrowest odd width whose edge
// weight (of a normalised Gaussian row, or square with `square`) is below a
// unit. kMaxMagickWidth + 2 stands for anything wider.
int64_t kernel_width(double radius, double sigma, bool square) {
  constexpr int64_t kTooWide = kMaxMagickWidth + 2;
  if (radius > kEpsilon) return radius > double(kMaxMagickWidth) ? kTooWide : int64_t(2.0 * std::ceil(radius) + 1.0);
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


[[gnu::target_clones("avx2", "default")]] void add_pair(float* v, const uint8_t* up, const uint8_t* down, float g,
                                                        int64_t n) {
  for (int64_t i = 0; i < n; ++i) v[i] += g * (float(up[i]) + float(down[i]));
}

}  // namespace mw

namespace {

using namespace mw;

// Work of a loop (in per-pixel operations) below which it stays on one thread,
// and the least a thread is given.
constexpr par::Grain kGrain{1 << 18, 1 << 17};
// Pixels of one pass at a time down a column strip, so that the rows a strip
// reads stay in cache.
constexpr int64_t kStrip = 256;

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


// The edge map's Gaussian row, as MagickWand makes it: trunc(2 radius + 1)
// taps for a radius of at least 1, else the width for sigma; each tap the sum
// of three samples of a Gaussian three times as wide, centred on tap
// (taps - 1) / 2 (so an even row leans to the right), normalised to sum 1; a
// sigma of 0 gives the unit tap; a negative sigma counts by its size.
std::vector<double> edge_taps(double radius, double sigma_in) {
  const double sigma = std::fabs(sigma_in);
  const int64_t width = radius >= 1.0 ? (radius > double(kMaxMagickWidth) ? kMaxMagickWidth + 1 : int64_t(radius * 2 + 1))
                                      : kernel_width(radius, sigma, false);
  if (width > kMaxMagickWidth) return std::vector<double>(size_t(width), 0.0);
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

// A pixel of an edge plane as MagickWand's convolution weights it: the
// colours times alpha, and the opacity.
f4 weighted(const uint16_t* p) {
  const float alpha = float(kUnit * (65535.0 - p[3]));
  return f4{float(p[0]) * alpha, float(p[1]) * alpha, float(p[2]) * alpha, float(p[3])};
}

// A convolved pixel back in units: the colours over their weights' sum
// (1 - opacity / 65535 of a kernel summing to 1), and the opacity.
void unweight(f4 sum, uint16_t* out) {
  const double scale = reciprocal(1.0 - kUnit * double(sum[3]));
  for (int c = 0; c < 3; ++c) out[c] = to_unit(scale * double(sum[c]));
  out[3] = to_unit(sum[3]);
}

}  // namespace

// The edge map: with A the square's sum of alpha and AC its sum of
// alpha x colour, D = side^2 a - A and N = side^2 a c - AC (a and c the
// pixel's), each colour is 257 N / D (where D is 0, every weight is equal and
// their sum 0: 65535 for N > 0, else 0) and the opacity -257 D, each clamped;
// with the colours' extremes. A band of rows keeps, for each column, the sums
// of the row sums its squares cover and slides them down a row at a time.
bool EdgeMap::detect(double radius) {
  const int64_t width = kernel_width(radius, 0.5, false);
  if (width > kMaxMagickWidth || !a_.make(h_ * w_ * 4)) return false;
  const int64_t re = (width - 1) / 2;
  const int32_t threads = par::threads_for(h_, w_ * 16, kGrain);
  std::vector<UnitRange> ranges(static_cast<size_t>(threads));
  const int64_t side = 2 * re + 1, area = side * side, lanes = w_ * 4;
  struct Sums {
    std::vector<int64_t> column;
    std::vector<int32_t> row;
  };
  std::vector<Sums> sums(static_cast<size_t>(threads));
  for (Sums& s : sums) s.column.resize(size_t(lanes)), s.row.resize(size_t(lanes));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    Sums& s = sums[size_t(slot)];
    UnitRange& ex = ranges[size_t(slot)];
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
      uint16_t* out = a_.data() + y * lanes;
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
  colours_ = UnitRange{};
  for (const UnitRange& r : ranges) colours_.add(r);
  return true;
}

void EdgeMap::stretch() {
  const UnitRange c = colours_;
  if (!(std::fabs(double(c.lo) - double(c.hi)) >= kEpsilon)) return;
  std::vector<uint16_t> table(65536);
  const double scale = reciprocal(double(c.hi) - double(c.lo));
  for (uint32_t v = 0; v < 65536; ++v) table[v] = to_unit(kRange * (scale * (double(v) - c.lo)));
  par::for_each(h_, w_, {1 << 18, 1 << 16}, [&](int64_t y) {
    uint16_t* p = a_.data() + y * w_ * 4;
    for (int64_t i = 0; i < w_ * 4; i += 4)
      for (int k = 0; k < 3; ++k) p[i + k] = table[p[i + k]];
  });
  colours_ = UnitRange{table[c.lo], table[c.hi]};
}

// The convolutions reflect the row: pixel x takes tap t times the pixel
// x + centre - t, centre = (K - 1) / 2; taps_ holds the row reflected, so
// that tap t of it goes with pixel x - (K - 1 - centre) + t.

bool EdgeMap::blur(double radius, double sigma) {
  const std::vector<double> taps = edge_taps(radius, sigma);
  if (int64_t(taps.size()) > kMaxMagickWidth || !b_.make(h_ * w_ * 4)) return false;
  taps_.assign(taps.rbegin(), taps.rend());
  const int32_t threads = par::threads_for(h_, w_ * (2 * int64_t(taps_.size()) + 8), kGrain);
  // Along rows in place, noting whether any opacity is left.
  std::vector<uint8_t> seen(static_cast<size_t>(threads), 0);
  const int64_t k = int64_t(taps_.size()), after = (k - 1) / 2, before = k - 1 - after;
  std::vector<std::vector<float>> rows(static_cast<size_t>(threads)), sums(static_cast<size_t>(threads));
  for (auto& v : rows) v.resize(size_t((w_ + k) * 4));
  for (auto& v : sums) v.resize(size_t(w_ * 4));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    float* f = rows[size_t(slot)].data();
    float* acc = sums[size_t(slot)].data();
    uint8_t& any = seen[size_t(slot)];
    for (int64_t y = b; y < e; ++y) {
      uint16_t* row = a_.data() + y * w_ * 4;
      for (int64_t x = -before; x < w_ + after; ++x) {
        const f4 v = weighted(row + clamp_index(x, w_) * 4);
        std::memcpy(f + (x + before) * 4, &v, sizeof v);
      }
      taps_along(f, taps_.data(), k, acc, w_ * 4);
      for (int64_t x = 0; x < w_; ++x) {
        unweight(load4(acc + x * 4), row + x * 4);
        any |= row[x * 4 + 3] != 0;
      }
    }
  });
  if (std::find(seen.begin(), seen.end(), 1) == seen.end())
    blur_columns<true>(threads);
  else
    blur_columns<false>(threads);
  a_.swap(b_);
  return true;
}

// The row-blurred map blurred down its columns into the second plane, rounded
// to units, with the colours' extremes. Opaque: no opacity anywhere, every
// weight 1.
template <bool Opaque>
void EdgeMap::blur_columns(int32_t threads) {
  const int64_t k = int64_t(taps_.size()), before = k - 1 - (k - 1) / 2;
  const int64_t lanes = w_ * 4, strip = kStrip * 4;
  std::vector<std::vector<float>> sums(static_cast<size_t>(threads));
  for (auto& v : sums) v.resize(size_t(strip));
  std::vector<UnitRange> ranges(static_cast<size_t>(threads));
  par::for_ranges(h_, threads, [&](int64_t b, int64_t e, int32_t slot) {
    float* acc = sums[size_t(slot)].data();
    UnitRange& ex = ranges[size_t(slot)];
    for (int64_t l0 = 0; l0 < lanes; l0 += strip) {
      const int64_t n = std::min(strip, lanes - l0);
      for (int64_t y = b; y < e; ++y) {
        std::fill(acc, acc + n, 0.0f);
        for (int64_t t = 0; t < k; ++t) {
          const float kt = taps_[size_t(t)];
          const uint16_t* in = a_.data() + clamp_index(y - before + t, h_) * lanes + l0;
          if (Opaque)
            add_scaled(acc, in, kt, n);
          else
            add_weighted(acc, in, kt, n);
        }
        uint16_t* out = b_.data() + y * lanes + l0;
        for (int64_t l = 0; l < n; l += 4) {
          unweight(load4(acc + l), out + l);
          for (int c = 0; c < 3; ++c) ex.add(out[l + c]);
        }
      }
    }
  });
  colours_ = UnitRange{};
  for (const UnitRange& r : ranges) colours_.add(r);
}

}  // namespace isl
