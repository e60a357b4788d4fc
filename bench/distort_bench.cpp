// Distortions on a 4000 x 3000 page with bilinear sampling, one thread and
// all threads: the imaging layer's spin, ripple and perspective warp beside
// MagickWand's swirl, wave and perspective distort on the same pixels.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wand/MagickWand.h>

#include <vector>

#include "standins/imaging/imaging.h"
#include "standins/imaging/transform_list.h"
#include "standins/imaging/warp.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;

const std::vector<uint8_t>& page() {
  static const std::vector<uint8_t> px = [] {
    std::vector<uint8_t> v(size_t(kW) * kH * 4);
    uint32_t s = 1;
    for (auto& b : v) {
      s = s * 214013u + 2531011u;
      b = uint8_t(s >> 16);
    }
    return v;
  }();
  return px;
}

// Threads of a run: the benchmark's argument, 0 for all.
int threads_of(const benchmark::State& st) {
  return st.range(0) > 0 ? int(st.range(0)) : omp_get_num_procs();
}

void run_transform(benchmark::State& st, int32_t (*add)(int32_t w, int32_t h)) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads_of(st));
  std::vector<uint8_t> dst(page().size());
  for (auto _ : st) {
    is5_ClearAllTransforms();
    add(kW, kH);
    benchmark::DoNotOptimize(
        is5_TransformProcess(page().data(), kW, kH, 4, kW * 4, dst.data(), kW * 4, 2, 0, 0));
  }
  is5_ClearAllTransforms();
  omp_set_num_threads(saved);
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

void BM_Spin(benchmark::State& st) {
  run_transform(st, [](int32_t w, int32_t h) { return is5_AddSpinTransform(w, h, 2000, 120, 0, 0); });
}
void BM_Ripple(benchmark::State& st) {
  run_transform(st, [](int32_t w, int32_t h) { return is5_AddRippleTransform(w, h, 2000, 20, 40, 0, 0, 1); });
}

void BM_Perspective(benchmark::State& st) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads_of(st));
  std::vector<uint8_t> dst(page().size());
  const int32_t from[8] = {0, 0, 0, kH - 1, kW - 1, 0, kW - 1, kH - 1};
  const int32_t to[8] = {600, 0, 0, kH - 1, kW - 601, 0, kW - 1, kH - 1};
  for (auto _ : st)
    benchmark::DoNotOptimize(is5_PolygonWarpImage(page().data(), kW, kH, kW * 4, dst.data(), kW, kH, kW * 4, from,
                                                  to, 32, 0, 0, 2, 0));
  omp_set_num_threads(saved);
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}

// MagickWand on a copy of the same page for every run (the copy untimed).
template <class Op>
void run_magick(benchmark::State& st, Op op) {
  MagickWandGenesis();
  MagickSetResourceLimit(ThreadResource, MagickSizeType(threads_of(st)));
  MagickWand* base = NewMagickWand();
  MagickConstituteImage(base, kW, kH, "RGBA", CharPixel, page().data());
  MagickSetImageInterpolateMethod(base, BilinearInterpolatePixel);
  MagickSetImageVirtualPixelMethod(base, TransparentVirtualPixelMethod);
  for (auto _ : st) {
    st.PauseTiming();
    MagickWand* w = CloneMagickWand(base);
    st.ResumeTiming();
    benchmark::DoNotOptimize(op(w));
    st.PauseTiming();
    DestroyMagickWand(w);
    st.ResumeTiming();
  }
  DestroyMagickWand(base);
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
    const double args[16] = {0, 0, 600, 0, kW - 1, 0, kW - 601, 0, 0, kH - 1, 0, kH - 1, kW - 1, kH - 1, kW - 1, kH - 1};
    return MagickDistortImage(w, PerspectiveDistortion, 16, args, MagickFalse);
  });
}

}  // namespace

BENCHMARK(BM_Spin)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickSwirl)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Ripple)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickWave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Perspective)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MagickPerspective)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
