// Whole-page resampling: a 4000 x 3000 page of six layers to 50 % and 200 %
// with "Lanczos3" and "Bilinear", on one thread and on all, beside MagickWand's
// MagickResizeImage with the same filter on the same six RGBA32 images
// (constituted, resized and exported, as the engine reads, resamples and loads
// each layer).
//
// ImageMagick's system policy on Debian caps its pixel cache at 256 MiB, so an
// 8000 x 6000 image would go to disk; the run points MAGICK_CONFIGURE_PATH at a
// policy of its own (bench/magick-policy) unless the caller set one, so both
// sides work in memory.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench_support.h"
#include "morlith.h"
#include "morlith/outside/wand.h"

namespace {

const bool policy_set = [] {
  setenv("MAGICK_CONFIGURE_PATH", MORLITH_BENCH_DIR "/magick-policy", 0);
  return true;
}();

constexpr int32_t kW = 4000, kH = 3000, kLayers = 6;

const std::vector<std::vector<uint8_t>>& layer_images() {
  static const std::vector<std::vector<uint8_t>> images = [] {
    std::vector<std::vector<uint8_t>> v(kLayers);
    uint32_t s = 12345;
    for (auto& img : v) {
      img.resize(size_t(kW) * kH * 4);
      for (auto& b : img) {
        s = s * 214013u + 2531011u;
        b = uint8_t(s >> 16);
      }
      for (size_t i = 3; i < img.size(); i += 4) img[i] |= 1;
    }
    return v;
  }();
  return images;
}

void make_page() {
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  for (int32_t slot = 1; slot <= kLayers; ++slot) {
    MRL_CreateLayer(slot, kW, kH);
    MRL_LoadRGBA32Layer(layer_images()[size_t(slot - 1)].data(), kW * 4, slot, 0, 0, kW, kH, 0);
    MRL_SetLayerOptions(slot, 1, 0, 100, "Normal");
  }
  MRL_SetLayer(1);
}

const char* kNames[] = {"Lanczos3", "Bilinear"};
const FilterTypes kMagickFilters[] = {LanczosFilter, TriangleFilter};

// Arguments: scale percent, resampler (0 Lanczos3, 1 Bilinear), threads (1, or 0 for all).

void BM_PageResize(benchmark::State& st) {
  const int32_t nw = int32_t(kW * st.range(0) / 100), nh = int32_t(kH * st.range(0) / 100);
  const bench::Threads t(st, st.range(2));
  for (auto _ : st) {
    st.PauseTiming();
    make_page();
    st.ResumeTiming();
    MRL_IPLResize(nw, nh, kNames[st.range(1)]);
  }
  MRL_DeleteImage();
  st.SetLabel(kNames[st.range(1)]);
  st.SetItemsProcessed(int64_t(st.iterations()) * kLayers * kW * kH);
}

void BM_MagickResize(benchmark::State& st) {
  const int32_t nw = int32_t(kW * st.range(0) / 100), nh = int32_t(kH * st.range(0) / 100);
  const bench::Threads t(st, st.range(2));
  std::vector<uint8_t> out(size_t(nw) * nh * 4);
  for (auto _ : st)
    for (const auto& img : layer_images()) {
      mrl::WandHolder m;
      mrl::MagickConstituteRGBA32(m.wand, img.data(), kW, kH);
      MagickResizeImage(m.wand, size_t(nw), size_t(nh), kMagickFilters[st.range(1)], 1.0);
      mrl::MagickExportRGBA32(m.wand, out.data(), nw, nh);
    }
  st.counters["magick_memory_MiB"] = double(MagickGetResourceLimit(MemoryResource) >> 20);
  st.SetLabel(kNames[st.range(1)]);
  st.SetItemsProcessed(int64_t(st.iterations()) * kLayers * kW * kH);
}

void page_args(benchmark::internal::Benchmark* b) {
  for (int64_t pct : {50, 200})
    for (int64_t name : {0, 1})
      for (int64_t threads : {1, 0}) b->Args({pct, name, threads});
  b->ArgNames({"pct", "resampler", "one_thread"})->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}

BENCHMARK(BM_PageResize)->Apply(page_args);
BENCHMARK(BM_MagickResize)->Apply(page_args);

}  // namespace
