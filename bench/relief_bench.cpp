// "Emboss" and "Edge" on a 2000 x 1500 page next to MagickWand's shade (in
// colour, the operator "Emboss4" runs in grey) and edge operators on the same
// pixels, on one thread and on all: the filters through the dispatcher (layer
// read, buffer copies and load in the timing) and the layer calls alone.
// Argument: 1 = one thread, 0 = all.
#include <benchmark/benchmark.h>
#include <omp.h>
#include <wand/MagickWand.h>

#include <cstdint>
#include <vector>

#include "morlith.h"
#include "standins/effectscript/effectscript.h"
#include "standins/imaging/imaging.h"
#include "standins/imaging/relief_effects.h"

namespace {

constexpr int32_t kW = 2000, kH = 1500;

// Broad shapes under noise, opaque.
const std::vector<uint8_t>& page(int bpp) {
  static std::vector<uint8_t> img[5];
  auto& v = img[bpp];
  if (v.empty()) {
    v.resize(size_t(kW) * kH * size_t(bpp));
    uint32_t s = 1;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x)
        for (int c = 0; c < bpp; ++c) {
          s = s * 214013u + 2531011u;
          const int base = ((x / 250 + y / 250 + c) % 3) * 100;
          v[(size_t(y) * kW + size_t(x)) * size_t(bpp) + size_t(c)] =
              c == 3 ? 255 : uint8_t(base + int(s >> 16 & 31));
        }
  }
  return v;
}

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
}

void filter(benchmark::State& st, const char* name, int32_t s1, int32_t s2, int32_t s3) {
  Threads t(st.range(0) == 1);
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  MRL_CreateLayer(3, kW, kH);
  MRL_SetLayer(3);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  for (auto _ : st) {
    st.PauseTiming();
    MRL_LoadRGBA32(page(4).data(), kW * 4, 0);
    st.ResumeTiming();
    benchmark::DoNotOptimize(MRL_IPLImageProcess(0, name, 1, s1, s2, s3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ""));
  }
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_DeleteImage();
  rates(st);
}

// One MagickWand operation on a copy of the picture; the copy is outside the timing.
template <class Op>
void magick(benchmark::State& st, Op op) {
  Threads t(st.range(0) == 1);
  MagickWand* wand = NewMagickWand();
  MagickConstituteImage(wand, kW, kH, "RGBA", CharPixel, page(4).data());
  for (auto _ : st) {
    st.PauseTiming();
    MagickWand* work = CloneMagickWand(wand);
    st.ResumeTiming();
    benchmark::DoNotOptimize(op(work));
    st.PauseTiming();
    DestroyMagickWand(work);
    st.ResumeTiming();
  }
  DestroyMagickWand(wand);
  rates(st);
}

// ---- emboss: light from 135 degrees at 45, depth 10 ----

void BM_EmbossFilter(benchmark::State& st) { filter(st, "Emboss", 375, 250, 200); }

// The grey map and the emboss, as the filter calls them.
void BM_EmbossCall(benchmark::State& st) {
  Threads t(st.range(0) == 1);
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

// ---- edges: threshold 0, amount 100 %, gain 1 ----

void BM_EdgeFilter(benchmark::State& st) { filter(st, "Edge", 0, 1000, 0); }

void BM_EdgeEffect(benchmark::State& st) {
  Threads t(st.range(0) == 1);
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
BENCHMARK(BM_Emboss4Filter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeFilter)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeEffect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EdgeMagick)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
