// The median, minimum and maximum filters of the imaging layer on a 2000 x
// 1500 RGBA32 page next to MagickWand's MagickStatisticImage on the same
// pixels, windows of 3, 9 and 21 pixels a side, on one thread (our filters also
// on all threads). Arguments: window side, statistic (0 median, 1 minimum,
// 2 maximum), 1 = one thread / 0 = all. "ns/px" is the cost per pixel.
//
// MagickWand gathers every window pixel by pixel: on one thread its 21 x 21
// median takes minutes, so it runs once per size.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "libraries/isl/neighbourhood_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Smooth shapes under noise, every channel.
const std::vector<uint8_t>& page() { return bench::shapes_under_noise(kW, kH, 4, bench::Alpha::noisy); }

void rates(benchmark::State& st) { bench::pixel_rates(st, double(kW) * kH, bench::kNsPerPixel); }

using Call = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t);
constexpr Call kOurs[] = {ISE3MedianCutImage, ISE3MinimumFilter, ISE3MaximumFilter};
constexpr StatisticType kMagick[] = {MedianStatistic, MinimumStatistic, MaximumStatistic};

void BM_StatisticOurs(benchmark::State& st) {
  const bench::Threads t(st, st.range(2));
  const auto& src = page();
  std::vector<uint8_t> dst(src.size());
  const Call call = kOurs[st.range(1)];
  for (auto _ : st)
    benchmark::DoNotOptimize(call(src.data(), kW, kH, dst.data(), 4, kW * 4, kW * 4, int32_t(st.range(0)), 15));
  rates(st);
}

// The constitute and the copy of the wand are outside the timing.
void BM_StatisticMagick(benchmark::State& st) {
  const bench::Threads t(st, 1);
  const auto size = size_t(st.range(0));
  bench::magick_on_copies(st, kW, kH, page().data(), [&](MagickWand* work) {
    return MagickStatisticImage(work, kMagick[st.range(1)], size, size);
  });
  rates(st);
}

}  // namespace

BENCHMARK(BM_StatisticOurs)->ArgsProduct({{3, 5, 9, 15, 21, 31, 63, 127, 201}, {0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatisticMagick)
    ->ArgsProduct({{3, 9, 21}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
