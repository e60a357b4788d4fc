// The fill and gradient tools on a 4000 x 3000 page, on one thread and on
// every core (the argument: 1, or 0 for all): the flood
// fill of a maze-like region (a one-pixel corridor winding through every other
// row, half the page) and a four-stop radial gradient, by the imaging-layer
// call alone and by the whole tool. Items are page pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_support.h"
#include "morlith.h"
#include "libraries/isl/fills.h"
#include "libraries/isl/gradients.h"

namespace {

constexpr int32_t kW = 4000, kH = 3000;

// Corridors on even rows; odd rows are walls but for one gap, at the right end
// and the left end in turn, so the corridor is one region.
std::vector<uint8_t> maze() {
  std::vector<uint8_t> img(size_t(kW) * kH * 4);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const bool wall = (y % 2 == 1) && !(y % 4 == 1 ? x == kW - 1 : x == 0);
      uint8_t* p = &img[(size_t(y) * kW + x) * 4];
      p[0] = p[1] = p[2] = wall ? 20 : 200;
      p[3] = 255;
    }
  return img;
}

void BM_FloodFillCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img = maze();
  uint32_t colour = 0x00C8C8C8u;
  for (auto _ : st) {
    // Alternating colours refill the same corridor every time.
    colour = colour == 0x00C8C8C8u ? 0x00646464u : 0x00C8C8C8u;
    benchmark::DoNotOptimize(IS3FloodFillImage(img.data(), kW, kH, 4, kW * 4, 0, 0, colour, 1, 0, 0));
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_FloodFillCall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void page_with(const std::vector<uint8_t>& img) {
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, kW, kH, 16, 0);
  MRL_CreateLayer(3, kW, kH);
  MRL_SetLayer(3);
  MRL_LoadRGBA32(img.data(), kW * 4, 0);
}

void BM_FloodFillTool(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  page_with(maze());
  int32_t grey = 200;
  for (auto _ : st) {
    grey = grey == 200 ? 100 : 200;
    MRL_IPLFloodFill(grey, grey, grey, 0, 0, 0, "Paint Connected");
  }
  MRL_DeleteImage();
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_FloodFillTool)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RadialGradientCall(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  std::vector<uint8_t> img(size_t(kW) * kH * 4);
  const ISGradientStop stops[] = {{0, 10, 20, 30, 0}, {33, 40, 50, 60, 0}, {66, 70, 80, 90, 0}, {99, 100, 110, 120, 0}};
  for (auto _ : st)
    benchmark::DoNotOptimize(
        ISE3GradientFillImageRadial(img.data(), kW, kH, 4, kW * 4, 1800.0, 2000, 1500, stops, 4, 0, 1.0, 0));
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_RadialGradientCall)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RadialGradientTool(benchmark::State& st) {
  const bench::Threads t(st, st.range(0));
  page_with(std::vector<uint8_t>(size_t(kW) * kH * 4, 255));
  for (auto _ : st)
    MRL_IPLGradient(10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 4, 2000, 1500, 3800, 1500, "Radial");
  MRL_DeleteImage();
  st.SetItemsProcessed(int64_t(st.iterations()) * kW * kH);
}
BENCHMARK(BM_RadialGradientTool)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
