// "Emboss", "Emboss2" and "Edge" on a 2000 x 1500 page next to MagickWand's
// shade (in colour, the operator "Emboss4" runs in grey) and edge operators
// on the same pixels, on one thread and on all: the filters through the
// dispatcher (layer read, buffer copies and load in the timing) and the layer
// calls alone. Argument: 1 = one thread, 0 = all; for the relief, the
// distance in pixels next.
#include <benchmark/benchmark.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/relief_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Broad shapes under noise, opaque.
const std::vector<uint8_t>& page(int bpp) { return bench::shapes_under_noise(kW, kH, bpp, bench::Alpha::opaque); }

void rates(benchmark::State& st) { bench::pixel_rates(st, double(kW) * kH); }

void filter(benchmark::State& st, const char* name, int32_t s1, int32_t s2, int32_t s3) {
  const bench::Threads t(st, st.range(0));
  bench::filter_on_fresh_page(st, kW, kH, page(4).data(), name, s1, s2, s3, 0);
  rates(st);
}

// One MagickWand operation on a copy of the picture; the copy is outside the timing.
template <class Op>
void magick(benchmark::State& st, Op op) {
  const bench::Threads t(st, st.range(0));
  bench::magick_on_copies(st, kW, kH, page(4).data(), op);
  rates(st);
}

// ---- emboss: light from 135 degrees at 45, depth 10 ----

void BM_EmbossFilter(benchmark::State& st) { filter(st, "Emboss", 375, 250, 200); }

// The grey map and the emboss, as the filter calls them.
void BM_EmbossCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  const auto& src = page(3);
  std::vector<uint8_t> grey(size_t(kW) * kH), dst(src.size());
  for (auto _ : st) {
    IS3ImageToGrayScale8Bit(src.data(), kW, kH, 3, kW * 3, grey.data(), kW, 0);
    benchmark::DoNotOptimize(
        IS3EmbossRGB(grey.data(), kW, kH, kW, 2.355, 0.785, 10, src.data(), kW * 3, dst.data(), kW * 3));
  }
  rates(st);
}

void BM_ShadeMagick(benchmark::State& st) {
  magick(st, [](MagickWand* w) { return MagickShadeImage(w, MagickFalse, 135.0, 45.0); });
}

void BM_Emboss4Filter(benchmark::State& st) { filter(st, "Emboss4", 375, 450, 0); }

// ---- relief (effect 23): light from 135 degrees at 45, depth 16 ----

// The effect alone.
void BM_ReliefEffect(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img = page(4);
  for (auto _ : st) {
    VXL_Initialize();
    VXL_AddEffect(VXL_EFFECT_RELIEF, 1);
    VXL_SetEffectValue(0, 3, 256);
    VXL_SetEffectValue(0, 4, 135);
    VXL_SetEffectValue(0, 5, 45);
    VXL_SetEffectValue(0, 7, int32_t(st.range(1)));
    benchmark::DoNotOptimize(VXL_ExecuteScriptOnImage(img.data(), kW, kH));
    VXL_Finish();
  }
  rates(st);
}

// ---- edges: threshold 0, amount 100 %, gain 1 ----

void BM_EdgeFilter(benchmark::State& st) { filter(st, "Edge", 0, 1000, 0); }

void BM_EdgeEffect(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img = page(4);
  for (auto _ : st) {
    VXL_Initialize();
    VXL_AddEffect(VXL_EFFECT_EDGES, 1);
    VXL_SetEffectValue(0, 4, 100);
    benchmark::DoNotOptimize(VXL_ExecuteScriptOnImage(img.data(), kW, kH));
    VXL_Finish();
  }
  rates(st);
}

void BM_EdgeMagick(benchmark::State& st) { magick(st, [](MagickWand* w) { return MagickEdgeImage(w, 1.0); }); }

}  // namespace

BENCHMARK(BM_EmbossFilter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmbossCall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadeMagick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReliefEffect)->Args({1, 1})->Args({1, 50})->Args({0, 1})->Args({0, 50})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Emboss4Filter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeFilter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeEffect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeMagick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
