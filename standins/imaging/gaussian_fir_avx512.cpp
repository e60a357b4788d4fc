// The sampled Gaussian's row kernels in 512-bit lanes.
//
// GCC 12's AVX-512 headers start some results from a self-initialised
// "undefined" register, which its own uninitialised-use warning reports.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include <cstdint>

#include "standins/imaging/gaussian_fir.h"

#pragma GCC push_options
#pragma GCC target("avx512bw,avx512vl,avx512vnni")

#include "standins/imaging/lanes_avx512.h"
#include "standins/imaging/gaussian_fir_lanes.h"

namespace isl {

void fir_across_avx512(const int16_t* c, int64_t n, int64_t step, const FirTaps& t, int16_t* out) {
  FirLanes<Avx512>::across(c, n, step, t, out);
}
void fir_down_avx512(const int16_t* const* rows, int64_t n, const FirTaps& t, uint8_t* out) {
  FirLanes<Avx512>::down(rows, n, t, out);
}
void fir_widen_avx512(const uint8_t* in, int64_t n, int16_t* out) { FirLanes<Avx512>::widen(in, n, out); }

}  // namespace isl

#pragma GCC pop_options
