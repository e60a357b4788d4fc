// The three mean filters over running window sums (window_sums.h). The
// geometric and harmonic means sum fixed-point tables of ln(v) and 1 / v, so
// their sums stay exact integers too; a window holding a 0 is counted apart
// and gives 0.
#include <array>
#include <cmath>
#include <cstdint>

#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/statistics/window_sums.h"

namespace isl {
namespace {

// A sum of table values and the number of zeros among the window's values.
struct SumAndZeros {
  uint64_t sum = 0;
  uint64_t zeros = 0;
  SumAndZeros& operator+=(const SumAndZeros& o) {
    sum += o.sum;
    zeros += o.zeros;
    return *this;
  }
  SumAndZeros& operator-=(const SumAndZeros& o) {
    sum -= o.sum;
    zeros -= o.zeros;
    return *this;
  }
};

// ln(v) x 2^20 (at most 5.9e6, so a window of up to 2^40 pixels cannot
// overflow), and 2^23 / v (at most 2^23, the same bound).
constexpr double kLogScale = 1048576.0;
constexpr double kInverseScale = 8388608.0;

const std::array<uint64_t, 256>& log_table() {
  static const std::array<uint64_t, 256> t = [] {
    std::array<uint64_t, 256> a{};
    for (int v = 1; v < 256; ++v) a[size_t(v)] = uint64_t(std::llround(std::log(double(v)) * kLogScale));
    return a;
  }();
  return t;
}

const std::array<uint64_t, 256>& inverse_table() {
  static const std::array<uint64_t, 256> t = [] {
    std::array<uint64_t, 256> a{};
    for (int v = 1; v < 256; ++v) a[size_t(v)] = uint64_t(std::llround(kInverseScale / double(v)));
    return a;
  }();
  return t;
}

enum class Mean { arithmetic, geometric, harmonic };

int32_t mean_call(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                  int32_t src_row, int32_t dst_row, int32_t size, uint32_t channel_mask, Mean kind) {
  int ch[4];
  int nch = 0;
  const int start = neighbourhood_start(src, w, h, bpp, src_row, dst, dst_row, size, channel_mask, ch, nch);
  if (start != 2) return start;
  const Window win = window_of(size, w, h);
  bool ok = false;
  if (kind == Mean::arithmetic) {
    ok = window_sums<uint64_t>(
        src, w, h, bpp, src_row, dst, dst_row, win, ch, nch, [](uint8_t v) { return uint64_t(v); },
        // Nearest unit, halves up, in integers.
        [](uint64_t sum, uint64_t n, uint8_t, int) { return uint8_t((2 * sum + n) / (2 * n)); });
  } else {
    const std::array<uint64_t, 256>& table = kind == Mean::geometric ? log_table() : inverse_table();
    auto in = [&table](uint8_t v) { return SumAndZeros{table[v], v == 0 ? 1u : 0u}; };
    if (kind == Mean::geometric) {
      ok = window_sums<SumAndZeros>(src, w, h, bpp, src_row, dst, dst_row, win, ch, nch, in,
                                    [](const SumAndZeros& s, uint64_t n, uint8_t, int) {
                                      if (s.zeros) return uint8_t{0};
                                      return round_byte(std::exp(double(s.sum) / (double(n) * kLogScale)));
                                    });
    } else {
      ok = window_sums<SumAndZeros>(src, w, h, bpp, src_row, dst, dst_row, win, ch, nch, in,
                                    [](const SumAndZeros& s, uint64_t n, uint8_t, int) {
                                      if (s.zeros) return uint8_t{0};
                                      return round_byte(double(n) * kInverseScale / double(s.sum));
                                    });
    }
  }
  return ok ? 1 : 0;
}

}  // namespace
}  // namespace isl

extern "C" {

int32_t ISE3ArithmeticMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                 int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                 uint32_t channel_mask) {
  return isl::mean_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Mean::arithmetic);
}

int32_t ISE3GeometricMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                                int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                                uint32_t channel_mask) {
  return isl::mean_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Mean::geometric);
}

int32_t ISE3HarmonicMeanFilter(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst,
                               int32_t bpp, int32_t src_row, int32_t dst_row, int32_t size,
                               uint32_t channel_mask) {
  return isl::mean_call(src, w, h, dst, bpp, src_row, dst_row, size, channel_mask, isl::Mean::harmonic);
}

}  // extern "C"
