// Whole-page mask operations on a 2000 x 2000 page set up directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"

namespace {

using namespace mrl;

constexpr int32_t kSide = 2000;
constexpr int64_t kPixels = int64_t{kSide} * kSide;

// Page geometry, mask and current layer; given back when the benchmark ends.
struct BenchPage {
  // A separate 8-bit RGBA image, filled with hashed bytes, for the range calls and the alpha
  // application; it is not the layer.
  std::vector<uint8_t> rgba;
  // Sets the globals the MRL_ mask calls read: the page size and stride, a mask of one 16-bit
  // value per pixel set fully on (0xFFFF), and layer slot 2 as the current layer, holding 16-bit
  // RGBA from a multiplicative hash of the index.
  BenchPage() : rgba(static_cast<size_t>(kPixels) * 4) {
    g_page.width = g_page.height = kSide;
    g_page.row_stride = kSide * 4;
    g_mask.mask = x_NewShortUndoReduce(kPixels);
    std::fill_n(g_mask.mask, kPixels, uint16_t{0xFFFF});
    LayerRecord& s = g_layers.slots[2];
    s.pixels = x_NewShortUndoReduce(kPixels * 4);
    s.width = s.height = kSide;
    s.row_stride = kSide * 4;
    for (int64_t i = 0; i < kPixels * 4; ++i) s.pixels[i] = static_cast<uint16_t>(i * 2654435761u);
    g_layers.current = &s;
    g_layers.current_number = 2;
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
  }
  // Frees the buffers and resets the globals, so the next benchmark builds its page from empty
  // state.
  ~BenchPage() {
    heap_free(g_mask.mask);
    g_mask.mask = nullptr;
    delete_texture();
    heap_free(g_layers.slots[2].pixels);
    g_layers.slots[2] = LayerRecord{};
    g_layers.current = nullptr;
    g_page = PageGeometry{};
  }
};

// Each benchmark builds its own BenchPage before the loop, so setup and teardown stay untimed.
void BM_ClearMask(benchmark::State& st) {
  BenchPage page;
  for (auto _ : st) MRL_ClearMask(0, 0, 0);
  // Items are page pixels: 2000 x 2000 = 4,000,000 a call.
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_CreateMaskFromImageLuma(benchmark::State& st) {
  BenchPage page;
  for (auto _ : st) MRL_CreateMaskFromImageLuma();
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_ColorRange(benchmark::State& st) {
  BenchPage page;
  for (auto _ : st) MRL_CreateMaskFromRGBAImageColorRange(page.rgba.data(), 128, 64, 32, 20, 200);
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_HueRange(benchmark::State& st) {
  BenchPage page;
  for (auto _ : st) MRL_CreateMaskFromRGBAImageHueRange(page.rgba.data(), 255, 0, 51, 10, 255);
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_HSLRange(benchmark::State& st) {
  BenchPage page;
  for (auto _ : st)
    MRL_CreateMaskFromRGBAImageHSLRange(page.rgba.data(), 255, 0, 0, 0.1, 0.2, 0.2, 255);
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_ApplyMaskToAlpha(benchmark::State& st) {
  BenchPage page;
  // The mask is built once before timing, so the loop times only applying it to the alpha of rgba.
  MRL_CreateMaskFromImage();
  for (auto _ : st) MRL_ApplyMaskToAlpha_RGBA32(page.rgba.data());
  st.SetItemsProcessed(st.iterations() * kPixels);
}

void BM_CreateTexture(benchmark::State& st) {
  BenchPage page;
  // Slot 2 is the layer that BenchPage filled and made current.
  for (auto _ : st) MRL_CreateTexture(2);
  st.SetItemsProcessed(st.iterations() * kPixels);
}

BENCHMARK(BM_ClearMask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateMaskFromImageLuma)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HueRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HSLRange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyMaskToAlpha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTexture)->Unit(benchmark::kMillisecond);

}  // namespace
