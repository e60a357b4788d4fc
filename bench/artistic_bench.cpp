// "Unsharp Mask", "Despeckle" and "Oil Paint" on a 2000 x 1500 page next to
// MagickWand's unsharp mask, despeckle and oil paint of the same pixels, on
// one thread and on all: the filters through the dispatcher (layer read, RGB24
// copies and load in the timing) and the imaging-layer calls alone. Second
// argument: 1 = one thread, 0 = all.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/noise_effects.h"
#include "libraries/isl/sharpen_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Broad shapes under noise, opaque.
const std::vector<uint8_t>& page(int bpp) { return bench::shapes_under_noise(kW, kH, bpp, bench::Alpha::opaque); }

void rates(benchmark::State& st) { bench::pixel_rates(st, double(kW) * kH); }

// The filter by name on a page holding the test picture, sliders as given.
void filter(benchmark::State& st, const char* name, int32_t s1, int32_t s2, int32_t s3, int32_t s4) {
  const bench::Threads t(st, st.range(1));
  bench::filter_on_fresh_page(st, kW, kH, page(4).data(), name, s1, s2, s3, s4);
  rates(st);
}

// One MagickWand operation on a copy of the picture; the copy is outside the timing.
template <class Op>
void magick(benchmark::State& st, Op op) {
  const bench::Threads t(st, st.range(1));
  bench::magick_on_copies(st, kW, kH, page(4).data(), op);
  rates(st);
}

// ---- unsharp mask: sigma 2.2, amount 0.5, threshold 0, one pass ----

void BM_UnsharpMaskFilter(benchmark::State& st) { filter(st, "Unsharp Mask", 0, 500, 500, 0); }

void BM_UnsharpMaskCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const auto& src = page(3);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(
        IS3UnsharpMaskImage(src.data(), kW, kH, 3, kW * 3, dst.data(), kW * 3, 0, 0.5, 2.2, 7));
  rates(st);
}

void BM_UnsharpMaskMagick(benchmark::State& st) {
  magick(st, [](MagickWand* w) { return MagickUnsharpMaskImage(w, 0.0, 2.2, 0.5, 0.0); });
}

// ---- despeckle ----

void BM_DespeckleFilter(benchmark::State& st) { filter(st, "Despeckle", 0, 0, 0, 0); }

void BM_DespeckleCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  std::vector<uint8_t> img = page(4);
  for (auto _ : st) benchmark::DoNotOptimize(IS3DespeckleImage(img.data(), kW, kH, 4, kW * 4, 7));
  rates(st);
}

void BM_DespeckleMagick(benchmark::State& st) { magick(st, [](MagickWand* w) { return MagickDespeckleImage(w); }); }

// ---- oil paint: range(0) the radius (2, 7, 12; slider1 0, 500, 1000), 255 levels ----

void BM_OilPaintFilter(benchmark::State& st) {
  filter(st, "Oil Paint", int32_t((st.range(0) - 2) * 100), 1000, 0, 0);
}

void BM_OilPaintCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const auto& src = page(3);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(
        ISE3OilPaintRGB(src.data(), kW, kH, kW * 3, dst.data(), kW * 3, int32_t(st.range(0)), 255, 0));
  rates(st);
}

// MagickWand's square is 2 ceil(radius) + 1 wide, the same as ours.
void BM_OilPaintMagick(benchmark::State& st) {
  const double radius = double(st.range(0));
  magick(st, [&](MagickWand* w) { return MagickOilPaintImage(w, radius); });
}

}  // namespace

BENCHMARK(BM_UnsharpMaskFilter)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMaskCall)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnsharpMaskMagick)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DespeckleFilter)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DespeckleCall)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DespeckleMagick)->ArgsProduct({{0}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OilPaintFilter)->ArgsProduct({{2, 7, 12}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OilPaintCall)->ArgsProduct({{2, 7, 12}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OilPaintMagick)->ArgsProduct({{2, 7, 12}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
