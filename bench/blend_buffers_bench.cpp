// Blend-buffer copy and mix per brush square, on a 1000 x 1000 page with
// N = 256, at brush sizes 32 (serial mix) and 128 and 256 (parallel mix). The
// mix runs with the plain rows (lanes 0) and the processor's lane rows (1).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/layers.h"

namespace {

using namespace mrl;

constexpr int32_t kSide = 1000;

struct BenchPage {
  explicit BenchPage(int32_t size) {
    MRL_CreateImage(nullptr, kSide, kSide, 256, 0);
    MRL_CreateLayer(2, kSide, kSide);
    MRL_SetLayer(2);
    uint16_t* p = g_layers.slots[2].pixels;
    for (int64_t i = 0; i < int64_t{kSide} * kSide * 4; ++i) p[i] = static_cast<uint16_t>(i * 2654435761u);
    MRL_SetBlendStrength(128);
    MRL_SetSize(size);
    MRL_SetColor(200, 100, 50);
    MRL_FillBlendBuffer(0, 0, 0, 255);
  }
  ~BenchPage() {
    MRL_DeleteImage();
    g_brush = BrushState{};
  }
};

void BM_CopyBlendBuffer(benchmark::State& st) {
  const auto size = static_cast<int32_t>(st.range(0));
  BenchPage page(size);
  for (auto _ : st) MRL_CopyBlendBufferSurface(500, 500, 100, 0);
  st.SetItemsProcessed(st.iterations() * size * size);
}

void BM_MixBlendBuffer(benchmark::State& st) {
  const auto size = static_cast<int32_t>(st.range(0));
  BenchPage page(size);
  MRL_SetMixMode(static_cast<int32_t>(st.range(1)), 255);
  set_lane_isa(st.range(2) ? best_lane_isa() : LaneIsa::kPlain);
  st.SetLabel(lane_isa_name(lane_isa()));
  for (auto _ : st) MRL_MixBlendBufferSurface(500, 500, 100);
  st.SetItemsProcessed(st.iterations() * size * size);
  set_lane_isa(best_lane_isa());
}

BENCHMARK(BM_CopyBlendBuffer)->Arg(32)->Arg(128)->Arg(256);
BENCHMARK(BM_MixBlendBuffer)->ArgNames({"size", "code", "lanes"})->ArgsProduct({{32, 128, 256}, {32, 38, 42}, {0, 1}});

}  // namespace
