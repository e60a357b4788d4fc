// Run-length layer rows: encode and decode one row of a wide page, for a flat
// row (long runs) and a noisy one (a run per pixel, the largest output).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/rle_codec.h"

namespace {

constexpr int32_t kWidth = 4000;

std::vector<uint16_t> make_row(bool noisy) {
  std::vector<uint16_t> row(static_cast<size_t>(kWidth) * 4, 0x8000);
  std::mt19937 gen(7);
  if (noisy)
    for (auto& v : row) v = static_cast<uint16_t>(gen());
  return row;
}

void BM_EncodeLayerRow(benchmark::State& state) {
  // Argument 0 times the flat row, where every pixel holds 0x8000 and the whole row is one run;
  // argument 1 times the noisy row, where fixed-seed random values give a run per pixel.
  const auto row = make_row(state.range(0) != 0);
  // The output buffer is sized by the codec's own capacity for a row this wide, so even the noisy
  // row's output fits.
  std::vector<uint8_t> runs(static_cast<size_t>(mrl::layer_row_capacity(kWidth)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(mrl::rle_encode_rgba64_row(row.data(), runs.data(), kWidth));
    benchmark::ClobberMemory();
  }
  // Items are pixels, so the reported rate is pixels per second.
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_EncodeLayerRow)->Arg(0)->Arg(1);

void BM_DecodeLayerRow(benchmark::State& state) {
  const auto row = make_row(state.range(0) != 0);
  std::vector<uint8_t> runs(static_cast<size_t>(mrl::layer_row_capacity(kWidth)));
  // The row is encoded once before the loop, so only decoding is timed.
  mrl::rle_encode_rgba64_row(row.data(), runs.data(), kWidth);
  std::vector<uint16_t> out(row.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(mrl::rle_decode_rgba32_row(
        runs.data(), static_cast<int64_t>(runs.size()), out.data(), kWidth));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_DecodeLayerRow)->Arg(0)->Arg(1);

}  // namespace

namespace {

// A 1024 x 1024 layer saved as a zlib stream and loaded back.
void BM_CompressedLayerRoundTrip(benchmark::State& state) {
  constexpr int32_t w = 1024, h = 1024;
  MRL_CreateImage(nullptr, w, h, 5, 32);
  MRL_CreateLayer(2, w, h);
  uint16_t* px = mrl::g_layers.slots[2].pixels;
  std::mt19937 gen(3);
  for (int64_t i = 0; i < int64_t{w} * h * 4; ++i)
    px[i] = static_cast<uint16_t>((i / 4 % 64 < 48 ? 0x4000 : gen()) & 0xFF00);
  // At 5 bytes a pixel, the stream buffer is larger than the 4 bytes a pixel of RGBA32.
  std::vector<uint8_t> stream(static_cast<size_t>(w) * h * 5);
  for (auto _ : state) {
    // The benchmark argument, 1 or 6, is passed to the save call as its last parameter.
    const int32_t n = MRL_GetRGBA32LayerCompressed(stream.data(), 0,
                                                   static_cast<int32_t>(stream.size()), 2,
                                                   static_cast<int32_t>(state.range(0)));
    MRL_LoadRGBA32LayerCompressed(stream.data(), w * 4, n, 2);
    // The counter shows the stream size from the last iteration.
    state.counters["stream_bytes"] = n;
  }
  state.SetItemsProcessed(state.iterations() * w * h);
  MRL_DeleteImage();
}
BENCHMARK(BM_CompressedLayerRoundTrip)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);

}  // namespace
