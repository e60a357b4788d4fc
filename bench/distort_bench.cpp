// Distortions on a 4000 x 3000 page with bilinear sampling, one thread and
// all threads: the imaging layer's spin, ripple and perspective warp beside
// MagickWand's swirl, wave and perspective distort on the same pixels.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <vector>

#include "bench_support.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;

// The RGBA source of every benchmark: 4 bytes a pixel, so 4000 x 3000 gives 48,000,000 bytes, and
// each dst buffer is sized to match.
const std::vector<uint8_t>& page() { return bench::noise_rgba(kW, kH, 1); }

// Takes a plain function pointer, so the callers' lambdas must capture nothing; the function it
// points to adds one transform for a w x h page.
void run_transform(benchmark::State& st, int32_t (*add)(int32_t w, int32_t h)) {
  // Argument 1 runs one thread and 0 runs all threads; the guard holds that setting until the
  // function returns.
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> dst(page().size());
  for (auto _ : st) {
    // Clearing before each add keeps the list from growing across iterations, so every timed pass
    // runs the one transform just added.
    is5_ClearAllTransforms();
    add(kW, kH);
    benchmark::DoNotOptimize(
        is5_TransformProcess(page().data(), kW, kH, 4, kW * 4, dst.data(), kW * 4, 2, 0, 0));
  }
  // Leaves no transform behind for the benchmarks that run after this one.
  is5_ClearAllTransforms();
  // Items are source pixels: 10 iterations, for example, count 10 x 4000 x 3000 = 120,000,000.
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

void BM_Spin(benchmark::State& st) {
  run_transform(st, [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 2000, 120, 0, 0); });
}
void BM_Ripple(benchmark::State& st) {
  run_transform(st, [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 2000, 20, 40, 0, 0, 1); });
}

void BM_Perspective(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> dst(page().size());
  const int32_t from[8] = {0, 0, 0, kH - 1, kW - 1, 0, kW - 1, kH - 1};
  // The top corners move 600 pixels inward, (0,0) to (600,0) and (3999,0) to (3399,0), while the
  // bottom corners stay, giving a trapezoid.
  const int32_t to[8] = {600, 0, 0, kH - 1, kW - 601, 0, kW - 1, kH - 1};
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_PolygonWarpImage(page().data(), kW, kH, kW * 4, dst.data(), kW, kH, kW * 4, from,
                                                  to, 32, 0, 0, 2, 0));
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

// MagickWand on a copy of the same page for every run (the copy untimed).
template <class Op>
void run_magick(benchmark::State& st, Op op) {
  const bench::Threads t(st, st.range(0));
  bench::magick_on_copies(st, kW, kH, page().data(), op, [](MagickWand* base) {
    // Bilinear sampling matches the imaging layer's runs, and transparent virtual pixels fill
    // samples that fall outside the page.
    MagickSetImageInterpolateMethod(base, BilinearInterpolatePixel);
    MagickSetImageVirtualPixelMethod(base, TransparentVirtualPixelMethod);
  });
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

void BM_MagickSwirl(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) { return MagickSwirlImage(w, 120); });
}
void BM_MagickWave(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) { return MagickWaveImage(w, 20, 40); });
}
void BM_MagickPerspective(benchmark::State& st) {
  run_magick(st, [](MagickWand* w) {
    // Four source-to-destination quadruples that give the same corner moves as BM_Perspective.
    const double args[16] = {0, 0, 600, 0, kW - 1, 0, kW - 601, 0, 0, kH - 1, 0, kH - 1, kW - 1, kH - 1, kW - 1, kH - 1};
    return MagickDistortImage(w, PerspectiveDistortion, 16, args, MagickFalse);
  });
}

}  // namespace

// Real time is reported so that the one-thread and all-threads runs compare by wall clock.
BENCHMARK(BM_Spin)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickSwirl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ripple)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickWave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Perspective)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickPerspective)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
