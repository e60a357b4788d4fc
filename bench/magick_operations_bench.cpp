// Our own forms of MagickWand's operations against MagickWand's in the same
// run: the adaptive blur ("Haze Blur") and sharpen ("Adaptive Sharpen") at
// the dialog's mid (radius 50, sigma 50) and full (radius 100, sigma 105)
// settings, the charcoal drawing ("Charcoal 2", radius and sigma 2 and 4) and
// the enhancement ("Denoise"). Both on a 320 x 240 picture (MagickWand's
// adaptive operators cost radius^2 a pixel: on the pages they take minutes),
// ours also on the 2000 x 1500 and 4000 x 3000 pages; one thread and all.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "libraries/isl/adaptive_blur.h"
#include "libraries/isl/charcoal.h"
#include "libraries/isl/enhance.h"

namespace {

enum Operation : int64_t { kBlur, kSharpen, kCharcoal, kEnhance };

struct Setting {
  double radius, sigma;
};
// By operation, mid and full.
constexpr Setting kSettings[4][2] = {
    {{50.0, 50.0}, {100.0, 105.0}}, {{50.0, 50.0}, {100.0, 105.0}}, {{2.0, 2.0}, {4.0, 4.0}}, {{0, 0}, {0, 0}}};

bool ours(int64_t op, const Setting& s, const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
  switch (op) {
    case kBlur: return isl::adaptive_filter(src, w, h, w * 4, dst, w * 4, s.radius, s.sigma, isl::Adaptive::blur);
    case kSharpen: return isl::adaptive_filter(src, w, h, w * 4, dst, w * 4, s.radius, s.sigma, isl::Adaptive::sharpen);
    case kCharcoal: return isl::charcoal_rgba(src, w, h, w * 4, dst, w * 4, s.radius, s.sigma);
    default: return isl::enhance_rgba(src, w, h, w * 4, dst, w * 4);
  }
}

MagickBooleanType magick(int64_t op, const Setting& s, MagickWand* wand) {
  switch (op) {
    case kBlur: return MagickAdaptiveBlurImage(wand, s.radius, s.sigma);
    case kSharpen: return MagickAdaptiveSharpenImage(wand, s.radius, s.sigma);
    case kCharcoal: return MagickCharcoalImage(wand, s.radius, s.sigma);
    default: return MagickEnhanceImage(wand);
  }
}

// Args: operation, setting (0 mid, 1 full), width, height, threads (0 all).
void BM_OurOperation(benchmark::State& state) {
  const bench::Threads t(state, state.range(4));
  const int32_t w = int32_t(state.range(2)), h = int32_t(state.range(3));
  const std::vector<uint8_t>& src = bench::shapes_under_noise(w, h, 4, bench::Alpha::opaque);
  std::vector<uint8_t> dst(src.size());
  const Setting s = kSettings[state.range(0)][state.range(1)];
  for (auto _ : state) benchmark::DoNotOptimize(ours(state.range(0), s, src.data(), dst.data(), w, h));
  bench::pixel_rates(state, double(w) * h);
}
BENCHMARK(BM_OurOperation)
    ->ArgNames({"op", "full", "w", "h", "threads"})
    ->ArgsProduct({{kBlur, kSharpen, kCharcoal, kEnhance}, {0, 1}, {320}, {240}, {1, 0}})
    ->ArgsProduct({{kBlur, kSharpen, kCharcoal, kEnhance}, {0, 1}, {2000}, {1500}, {1, 0}})
    ->ArgsProduct({{kBlur, kSharpen, kCharcoal, kEnhance}, {0, 1}, {4000}, {3000}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MagickOperation(benchmark::State& state) {
  const bench::Threads t(state, state.range(4));
  const int32_t w = int32_t(state.range(2)), h = int32_t(state.range(3));
  const std::vector<uint8_t>& src = bench::shapes_under_noise(w, h, 4, bench::Alpha::opaque);
  const Setting s = kSettings[state.range(0)][state.range(1)];
  bench::magick_on_copies(state, w, h, src.data(), [&](MagickWand* wand) { return magick(state.range(0), s, wand); });
  bench::pixel_rates(state, double(w) * h);
}
BENCHMARK(BM_MagickOperation)
    ->ArgNames({"op", "full", "w", "h", "threads"})
    ->ArgsProduct({{kBlur, kSharpen, kCharcoal, kEnhance}, {0, 1}, {320}, {240}, {1, 0}})
    ->ArgsProduct({{kCharcoal, kEnhance}, {0, 1}, {2000}, {1500}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
