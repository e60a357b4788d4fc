// The image brush at a stroke start: a 256 x 256 picture sized to the brush
// and copied into the selected blend buffer (MRL_CopyFromImageBrush 0), and
// the rotated copy (MRL_RotateImageBrush then MRL_CopyFromImageBrushRotate),
// at brush sizes 20, 100 and 400. Reported as milliseconds per call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"

namespace {

constexpr int32_t kMaxDab = 999;

struct Page {
  Page() {
    MRL_CreateImage(nullptr, 1200, 900, kMaxDab, 0);
    mrl::set_blend_buffer_count(1);
    std::vector<uint8_t> rgba(256u * 256u * 4u);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 31u + (i >> 10));
    MRL_LoadImageBrushFromRGBA32(rgba.data(), 256, 256);
  }
};

void BM_CopyFromImageBrush(benchmark::State& state) {
  static Page page;
  MRL_SetSize(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) MRL_CopyFromImageBrush(0);
}

void BM_RotateAndCopy(benchmark::State& state) {
  static Page page;
  MRL_SetSize(static_cast<int32_t>(state.range(0)));
  MRL_SizeImageBrush();
  int32_t degrees = 0;
  for (auto _ : state) {
    MRL_RotateImageBrush(degrees);
    MRL_CopyFromImageBrushRotate(0);
    degrees = (degrees + 7) % 360;
  }
}

BENCHMARK(BM_CopyFromImageBrush)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateAndCopy)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace
