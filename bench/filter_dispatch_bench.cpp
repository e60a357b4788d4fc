// Filters through the dispatcher on a 2000 x 1500 page: "Box Blur" at three
// radii on one thread and on all, and the buffer copy and load pair.
// Reported as page megapixels per second.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "morlith.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

void make_page() {
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  MRL_CreateLayer(3, kW, kH);
  MRL_SetLayer(3);
  std::mt19937 rng(1);
  std::vector<uint8_t> img(static_cast<size_t>(kW) * kH * 4);
  for (auto& v : img) v = static_cast<uint8_t>(rng() | 1);
  MRL_LoadRGBA32(img.data(), kW * 4, 0);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
}

void drop_page() {
  MRL_IPLFreeAllWrkBuffer32();
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
}

int32_t filter(const char* name, int32_t slider1, int32_t style1 = 0) {
  return MRL_IPLImageProcess(0, name, 1, slider1, 0, 0, 0, 0, 0, style1, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, "");
}

void BM_BoxBlur(benchmark::State& state) {
  const int saved = omp_get_max_threads();
  if (state.range(1) == 1) omp_set_num_threads(1);
  make_page();
  for (auto _ : state) benchmark::DoNotOptimize(filter("Box Blur", static_cast<int32_t>(state.range(0))));
  drop_page();
  omp_set_num_threads(saved);
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kW) * kH * 1e-6 * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
// slider1 0, 200 and 1000 are radii 1, 21 and 101; second value 1 = one thread.
BENCHMARK(BM_BoxBlur)->Args({0, 1})->Args({0, 0})->Args({200, 0})->Args({1000, 1})->Args({1000, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyAndLoadBuffer(benchmark::State& state) {
  make_page();
  for (auto _ : state) {
    filter("Copy to Buffer", 0, 1);
    benchmark::DoNotOptimize(filter("Load from Buffer", 0, 1));
  }
  drop_page();
  state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(kW) * kH * 1e-6 * state.iterations(),
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyAndLoadBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
