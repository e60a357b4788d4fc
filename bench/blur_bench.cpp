// The imaging layer's Gaussian and bilateral filters on a 2000 x 1500 RGBA32
// page next to MagickWand's blurs of the same pixels, on one thread and on
// all, and "Gaussian Blur" through the dispatcher. Second argument: 1 = one thread, 0 = all. Reported as megapixels per
// second of the page; "ns/px" is the cost per pixel.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "morlith.h"
#include "standins/imaging/blur_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

const std::vector<uint8_t>& page(int bpp) {
  static std::vector<uint8_t> img[5];
  auto& v = img[bpp];
  if (v.empty()) {
    v.resize(size_t(kW) * kH * size_t(bpp));
    // Smooth shapes under noise, so that edge-preserving filters have edges.
    uint32_t s = 1;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        for (int c = 0; c < bpp; ++c) {
          s = s * 214013u + 2531011u;
          const int base = ((x / 250 + y / 250 + c) % 3) * 100;
          v[(size_t(y) * kW + size_t(x)) * size_t(bpp) + size_t(c)] = uint8_t(base + int(s >> 16 & 31));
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
  st.counters["Mpx/s"] = benchmark::Counter(px * 1e-6, benchmark::Counter::kIsRate);
  st.counters["ns/px"] = benchmark::Counter(px * 1e-9, benchmark::Counter::kIsRate |
                                                           benchmark::Counter::kInvert);
}

// range(0): sigma.
void BM_GaussianOurs(benchmark::State& st) {
  Threads t(st.range(1) == 1);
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
  Threads t(st.range(1) == 1);
  const auto& src = page(4);
  MagickWand* wand = NewMagickWand();
  MagickConstituteImage(wand, kW, kH, "RGBA", CharPixel, src.data());
  for (auto _ : st) {
    st.PauseTiming();
    MagickWand* work = CloneMagickWand(wand);
    st.ResumeTiming();
    benchmark::DoNotOptimize(Op(work, radius, sigma));
    st.PauseTiming();
    DestroyMagickWand(work);
    st.ResumeTiming();
  }
  DestroyMagickWand(wand);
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
  Threads t(st.range(1) == 1);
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
  Threads t(st.range(1) == 1);
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  MRL_CreateLayer(3, kW, kH);
  MRL_SetLayer(3);
  MRL_LoadRGBA32(page(4).data(), kW * 4, 0);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  const auto slider = int32_t(st.range(0) * 10);
  for (auto _ : st)
    benchmark::DoNotOptimize(MRL_IPLImageProcess(0, "Gaussian Blur", 1, slider, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0,
                                                 0, 0, 0, 0, 0, 0, ""));
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
  rates(st);
}

}  // namespace

BENCHMARK(BM_GaussianBlurFilter)->ArgsProduct({{2, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianOurs)->ArgsProduct({{2, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianMagickBlur)->ArgsProduct({{2, 20, 200}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
// The two-dimensional kernel grows with sigma squared: sigma 200 would take hours.
BENCHMARK(BM_GaussianMagickGaussian)->ArgsProduct({{2, 20}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BilateralOurs)->ArgsProduct({{5, 50}, {1, 0}, {25}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilateralMagickBlur)->ArgsProduct({{5, 50}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
