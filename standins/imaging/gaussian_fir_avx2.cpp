// The sampled Gaussian's row kernels in 256-bit lanes.
#include <immintrin.h>

#include <cstdint>

#include "standins/imaging/gaussian_fir.h"

#pragma GCC push_options
#pragma GCC target("avx2")

#include "standins/imaging/lanes_avx2.h"
#include "standins/imaging/gaussian_fir_lanes.h"

namespace isl {

void fir_across_avx2(const int16_t* c, int64_t n, int64_t step, const FirTaps& t, int16_t* out) {
  FirLanes<Avx2>::across(c, n, step, t, out);
}
void fir_down_avx2(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out) {
  FirLanes<Avx2>::down(rows, n, t, out);
}
void fir_widen_avx2(const uint8_t* in, int64_t n, int16_t* out) { FirLanes<Avx2>::widen(in, n, out); }

}  // namespace isl

#pragma GCC pop_options
