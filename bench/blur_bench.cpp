// The imaging layer's Gaussian and bilateral filters on a 2000 x 1500 RGBA32
// page next to MagickWand's blurs of the same pixels, on one thread and on
// all, and "Gaussian Blur" through the dispatcher. Second argument: 1 = one thread, 0 = all. Reported as megapixels per
// second of the page; "ns/px" is the cost per pixel.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "libraries/isl/blur_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Smooth shapes under noise, so that edge-preserving filters have edges.
const std::vector<uint8_t>& page(int bpp) { return bench::shapes_under_noise(kW, kH, bpp, bench::Alpha::noisy); }

void rates(benchmark::State& st) {
  bench::pixel_rates(st, double(kW) * kH, bench::kMpxPerSecond | bench::kNsPerPixel);
}

// range(0): sigma.
void BM_GaussianOurs(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const auto& src = page(4);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_GaussianBlurImage(src.data(), kW, kH, 4, kW * 4, dst.data(), kW * 4,
                                                   double(st.range(0)), 271));
  rates(st);
}

// MagickWand on the same pixels; the constitute and export are outside the timing.
template <MagickBooleanType (*Op)(MagickWand*, const double, const double)>
void magick_blur(benchmark::State& st, double radius, double sigma) {
  const bench::Threads t(st, st.range(1));
  bench::magick_on_copies(st, kW, kH, page(4).data(), [&](MagickWand* w) { return Op(w, radius, sigma); });
  rates(st);
}

// Radius 0: MagickWand picks the kernel's reach from sigma.
void BM_GaussianMagickBlur(benchmark::State& st) {
  magick_blur<MagickBlurImage>(st, 0.0, double(st.range(0)));
}
void BM_GaussianMagickGaussian(benchmark::State& st) {
  magick_blur<MagickGaussianBlurImage>(st, 0.0, double(st.range(0)));
}

// range(0): radius; range(2): sigma in levels. RGB24 as the blocks call it.
void BM_BilateralOurs(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const auto& src = page(3);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_BilateralFilterImage(src.data(), kW, kH, 3, kW * 3, dst.data(),
                                                      kW * 3, int32_t(st.range(0)), 0,
                                                      double(st.range(2)), 263));
  rates(st);
}

// MagickWand's blur at the bilateral's spatial reach (sigma = radius / 2).
void BM_BilateralMagickBlur(benchmark::State& st) {
  magick_blur<MagickBlurImage>(st, 0.0, double(st.range(0)) / 2.0);
}

// "Gaussian Blur" through the dispatcher on a page of the same pixels, with
// "Proportional" set: sigma = slider1 / 10 on a 2000-pixel page (2, 20, 200);
// the layer read, premultiply, un-premultiply and load are in the timing.
void BM_GaussianBlurFilter(benchmark::State& st) {
  const bench::Threads t(st, st.range(1));
  const bench::FilterPage p(kW, kH, page(4).data());
  const auto slider = int32_t(st.range(0) * 10);
  for (auto _ : st)
    benchmark::DoNotOptimize(MRL_IPLImageProcess(0, "Gaussian Blur", 1, slider, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                                 0, 0, 0, 0, 0, 0, ""));
  rates(st);
}

}  // namespace

BENCHMARK(BM_GaussianBlurFilter)->ArgsProduct({{2, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianOurs)->ArgsProduct({{2, 4, 6, 8, 10, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianMagickBlur)->ArgsProduct({{2, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
// The two-dimensional kernel grows with sigma squared: sigma 200 would take hours.
BENCHMARK(BM_GaussianMagickGaussian)->ArgsProduct({{2, 20}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BilateralOurs)->ArgsProduct({{5, 50}, {1, 0}, {25}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilateralMagickBlur)->ArgsProduct({{5, 50}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
