// The pattern effects of the effect-script layer on a 4000 x 3000 page, one
// thread and all threads: waves and glass beside MagickWand's wave and spread
// (its nearest operators) on the same pixels, and the divider, carpet, voxel
// and scratches, which have no counterpart there.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "libraries/vxl/vxl.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;

const std::vector<uint8_t>& page() { return bench::noise_rgba(kW, kH, 3); }

// One run of the effect on a fresh copy of the page (the copy untimed).
void run_effect(benchmark::State& st, int32_t effect, std::initializer_list<std::pair<int32_t, int32_t>> values) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img(page().size());
  bench::effect_runs(st, img, kW, kH, effect, values, [](std::vector<uint8_t>& v) { v = page(); });
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

template <class Op>
void run_magick(benchmark::State& st, Op op) {
  const bench::Threads t(st, st.range(0));
  bench::magick_on_copies(st, kW, kH, page().data(), op,
                          [](MagickWand* base) { MagickSetImageInterpolateMethod(base, BilinearInterpolatePixel); });
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

// Waves of 20 pixels' amplitude every 100 pixels, as "Waves" at 20 / 20 / 0.
void BM_PatternWaves(benchmark::State& st) { run_effect(st, VXL_EFFECT_WAVES, {{3, 200}, {4, 100}, {6, 0}, {5, 1}}); }
void BM_PatternMagickWave(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) { return MagickWaveImage(w, 20, 100); });
}
// Glass moving pixels up to 3 pixels over a grid of 6, beside a spread of 3.
void BM_PatternGlass(benchmark::State& st) { run_effect(st, VXL_EFFECT_GLASS, {{3, 7}, {4, 30}, {5, 5}}); }
void BM_PatternMagickSpread(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) { return MagickSpreadImage(w, 3); });
}
void BM_PatternDivider(benchmark::State& st) { run_effect(st, VXL_EFFECT_DIVIDER, {{3, 50}, {4, 50}}); }
void BM_PatternCarpet(benchmark::State& st) { run_effect(st, VXL_EFFECT_CARPET, {{3, 250}, {4, 250}}); }
void BM_PatternVoxel(benchmark::State& st) { run_effect(st, VXL_EFFECT_VOXEL, {{3, 54}}); }
void BM_PatternScratches(benchmark::State& st) {
  run_effect(st, VXL_EFFECT_SCRATCHES, {{3, 5}, {4, 50}, {5, 200}, {6, 180}, {7, 1}});
}

}  // namespace

BENCHMARK(BM_PatternWaves)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternMagickWave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternGlass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternMagickSpread)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternDivider)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternCarpet)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternVoxel)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternScratches)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
