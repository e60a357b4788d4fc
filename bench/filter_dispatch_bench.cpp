// Filters through the dispatcher on a 2000 x 1500 page: "Box Blur" at three
// radii on one thread and on all, and the buffer copy and load pair.
// Reported as page megapixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_support.h"
#include "morlith.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

int32_t filter(const char* name, int32_t slider1, int32_t style1 = 0) {
  return MRL_IPLImageProcess(0, name, 1, slider1, 0, 0, 0, 0, 0, style1, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, "");
}

void BM_BoxBlur(benchmark::State& state) {
  const bench::Threads t(state, state.range(1));
  const bench::FilterPage page(kW, kH, bench::odd_noise_rgba(kW, kH).data());
  for (auto _ : state) benchmark::DoNotOptimize(filter("Box Blur", static_cast<int32_t>(state.range(0))));
  bench::pixel_rates(state, static_cast<double>(kW) * kH);
}
// slider1 0, 200 and 1000 are radii 1, 21 and 101; second value 1 = one thread.
BENCHMARK(BM_BoxBlur)->Args({0, 1})->Args({0, 0})->Args({200, 0})->Args({1000, 1})->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndLoadBuffer(benchmark::State& state) {
  const bench::FilterPage page(kW, kH, bench::odd_noise_rgba(kW, kH).data());
  for (auto _ : state) {
    filter("Copy to Buffer", 0, 1);
    benchmark::DoNotOptimize(filter("Load from Buffer", 0, 1));
  }
  bench::pixel_rates(state, static_cast<double>(kW) * kH);
}
BENCHMARK(BM_CopyAndLoadBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
