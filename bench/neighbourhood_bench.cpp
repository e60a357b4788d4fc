// The median, minimum and maximum filters of the imaging layer on a 2000 x
// 1500 RGBA32 page next to MagickWand's MagickStatisticImage on the same
// pixels, windows of 3, 9 and 21 pixels a side, on one thread (our filters also
// on all threads). Arguments: window side, statistic (0 median, 1 minimum,
// 2 maximum), 1 = one thread / 0 = all. "ns/px" is the cost per pixel.
//
// MagickWand gathers every window pixel by pixel: on one thread its 21 x 21
// median takes minutes, so it runs once per size.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "standins/imaging/neighbourhood_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Smooth shapes under noise, every channel.
const std::vector<uint8_t>& page() {
  static std::vector<uint8_t> v;
  if (v.empty()) {
    v.resize(size_t(kW) * kH * 4);
    uint32_t s = 1;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        for (int c = 0; c < 4; ++c) {
          s = s * 214013u + 2531011u;
          const int base = ((x / 250 + y / 250 + c) % 3) * 100;
          v[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)] = uint8_t(base + int(s >> 16 & 31));
        }
  }
  return v;
}

// Sets the OpenMP threads (ours and MagickWand's) for one benchmark.
struct Threads {
  int saved = omp_get_max_threads();
  explicit Threads(bool one) {
    MagickWandGenesis();
    const int n = one ? 1 : saved;
    omp_set_num_threads(n);
    MagickSetResourceLimit(ThreadResource, MagickSizeType(n));
  }
  ~Threads() {
    omp_set_num_threads(saved);
    MagickSetResourceLimit(ThreadResource, MagickSizeType(saved));
  }
};

void rates(benchmark::State& st) {
  const double px = double(kW) * kH * double(st.iterations());
  st.counters["ns/px"] = benchmark::Counter(px * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

using Call = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t);
constexpr Call kOurs[] = {ISE3MedianCutImage, ISE3MinimumFilter, ISE3MaximumFilter};
constexpr StatisticType kMagick[] = {MedianStatistic, MinimumStatistic, MaximumStatistic};

void BM_StatisticOurs(benchmark::State& st) {
  Threads t(st.range(2) == 1);
  const auto& src = page();
  std::vector<uint8_t> dst(src.size());
  const Call call = kOurs[st.range(1)];
  for (auto _ : st)
    benchmark::DoNotOptimize(call(src.data(), kW, kH, dst.data(), 4, kW * 4, kW * 4, int32_t(st.range(0)), 15));
  rates(st);
}

// The constitute and the copy of the wand are outside the timing.
void BM_StatisticMagick(benchmark::State& st) {
  Threads t(true);
  MagickWand* wand = NewMagickWand();
  MagickConstituteImage(wand, kW, kH, "RGBA", CharPixel, page().data());
  const auto size = size_t(st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    MagickWand* work = CloneMagickWand(wand);
    st.ResumeTiming();
    benchmark::DoNotOptimize(MagickStatisticImage(work, kMagick[st.range(1)], size, size));
    st.PauseTiming();
    DestroyMagickWand(work);
    st.ResumeTiming();
  }
  DestroyMagickWand(wand);
  rates(st);
}

}  // namespace

BENCHMARK(BM_StatisticOurs)->ArgsProduct({{3, 9, 21}, {0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StatisticMagick)
    ->ArgsProduct({{3, 9, 21}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
