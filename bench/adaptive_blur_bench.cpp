// The adaptive blur and adaptive sharpen ("Haze Blur", "Adaptive Sharpen")
// against MagickWand's operators in the same run: both on a 320 x 240
// picture, ours also on the 2000 x 1500 and 4000 x 3000 pages, at the
// dialog's mid (radius 50, sigma 50) and full (radius 100, sigma 105)
// settings, on one thread and on all. MagickWand's operators cost radius^2 a
// pixel; on the pages they take minutes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "standins/imaging/adaptive_blur.h"

namespace {

struct Setting {
  double radius, sigma;
};
constexpr Setting kSettings[] = {{50.0, 50.0}, {100.0, 105.0}};

isl::Adaptive kind_of(int64_t k) { return k == 0 ? isl::Adaptive::blur : isl::Adaptive::sharpen; }

// Args: kind (0 blur, 1 sharpen), setting (0 mid, 1 full), width, height, threads (0 all).
void BM_AdaptiveOurs(benchmark::State& state) {
  const bench::Threads t(state.range(4));
  const int32_t w = int32_t(state.range(2)), h = int32_t(state.range(3));
  const Setting s = kSettings[state.range(1)];
  const std::vector<uint8_t>& src = bench::shapes_under_noise(w, h, 4, bench::Alpha::opaque);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(
        isl::adaptive_filter(src.data(), w, h, w * 4, dst.data(), w * 4, s.radius, s.sigma, kind_of(state.range(0))));
  bench::pixel_rates(state, double(w) * h);
}
BENCHMARK(BM_AdaptiveOurs)
    ->ArgNames({"sharpen", "full", "w", "h", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {320}, {240}, {1, 0}})
    ->ArgsProduct({{0, 1}, {0, 1}, {2000}, {1500}, {1, 0}})
    ->ArgsProduct({{0, 1}, {0, 1}, {4000}, {3000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AdaptiveMagick(benchmark::State& state) {
  const bench::Threads t(state.range(4));
  const int32_t w = int32_t(state.range(2)), h = int32_t(state.range(3));
  const Setting s = kSettings[state.range(1)];
  const std::vector<uint8_t>& src = bench::shapes_under_noise(w, h, 4, bench::Alpha::opaque);
  const bool blur = state.range(0) == 0;
  bench::magick_on_copies(state, w, h, src.data(), [&](MagickWand* wand) {
    return blur ? MagickAdaptiveBlurImage(wand, s.radius, s.sigma) : MagickAdaptiveSharpenImage(wand, s.radius, s.sigma);
  });
  bench::pixel_rates(state, double(w) * h);
}
BENCHMARK(BM_AdaptiveMagick)
    ->ArgNames({"sharpen", "full", "w", "h", "threads"})
    ->ArgsProduct({{0, 1}, {0, 1}, {320}, {240}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
