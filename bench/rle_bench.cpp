// Run-length layer rows: encode and decode one row of a wide page, for a flat
// row (long runs) and a noisy one (a run per pixel, the largest output).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "morlith/core/rle_codec.h"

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
  const auto row = make_row(state.range(0) != 0);
  std::vector<uint8_t> runs(static_cast<size_t>(mrl::layer_row_capacity(kWidth)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(mrl::rle_encode_rgba64_row(row.data(), runs.data(), kWidth));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_EncodeLayerRow)->Arg(0)->Arg(1);

void BM_DecodeLayerRow(benchmark::State& state) {
  const auto row = make_row(state.range(0) != 0);
  std::vector<uint8_t> runs(static_cast<size_t>(mrl::layer_row_capacity(kWidth)));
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
