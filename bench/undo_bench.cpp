// Undo history on an 800 x 600 page: saving a step (allocation, rectangle
// copies, back-buffer refresh) and an undo/redo pair (in-place rotation), for
// a dab-sized rectangle and for the whole page.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"

namespace {

using namespace mrl;

constexpr int32_t kW = 800, kH = 600;

// Sets up the engine's global page state directly: an 800 x 600 page with one layer in slot 1,
// undo back buffers, a mask filled with 0xFFFF, and undo limits of 25 levels and 1000 MB. The
// destructor undoes all of it so each benchmark starts from the same empty history.
struct Page {
  Page() {
    g_page.width = kW;
    g_page.height = kH;
    g_page.row_stride = kW * 4;
    const int64_t n = int64_t{kW} * kH;
    g_undo_back.layer = x_NewShortUndoReduce(n * 4);
    g_undo_back.mask = x_NewShortUndoReduce(n);
    g_mask.mask = x_NewShortUndoReduce(n);
    std::fill_n(g_mask.mask, n, uint16_t{0xFFFF});
    LayerRecord& r = g_layers.slots[1];
    r.pixels = x_NewShortUndoReduce(n * 4);
    r.width = kW;
    r.height = kH;
    r.row_stride = kW * 4;
    std::fill_n(r.pixels, n * 4, uint16_t{0x8000});
    g_layers.current_number = 1;
    g_layers.current = &r;
    MRL_SetUndoLevels(25);
    MRL_SetUndoMB(1000);
  }
  ~Page() {
    // Undo steps are freed before the layer and back buffers, and then the globals are reset to
    // their defaults.
    free_all_undo_steps();
    heap_free(g_layers.slots[1].pixels);
    g_layers.slots[1] = LayerRecord{};
    g_layers.current = nullptr;
    heap_free(g_undo_back.layer);
    heap_free(g_undo_back.mask);
    heap_free(g_mask.mask);
    g_undo_back = UndoBackBuffer{};
    g_mask.mask = nullptr;
    g_undo = UndoHistory{};
  }
};

// A side of kW or more invalidates the whole canvas. Otherwise the dirty rectangle has inclusive
// corners, so a side of 64 marks 100..163 on both axes, which is 64 x 64 pixels.
void mark(int32_t side) {
  if (side >= kW) {
    MRL_InvalidateDirtyUndoCanvas();
  } else {
    g_dirty = DirtyRect{100, 100, 100 + side - 1, 100 + side - 1};
  }
}

void BM_SaveUndoStep(benchmark::State& state) {
  Page page;
  const auto side = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    mark(side);
    MRL_SaveUndoBuffer(1, 1);
  }
  // Items are the pixels covered: 64 x 64 = 4096 per step, or 800 x 600 = 480000 for the whole
  // page.
  const int64_t area = side >= kW ? int64_t{kW} * kH : int64_t{side} * side;
  state.SetItemsProcessed(state.iterations() * area);
}
BENCHMARK(BM_SaveUndoStep)->Arg(64)->Arg(kW);

void BM_UndoRedo(benchmark::State& state) {
  Page page;
  const auto side = static_cast<int32_t>(state.range(0));
  // One step is saved before timing starts, so every iteration undoes and redoes that same step.
  mark(side);
  MRL_SaveUndoBuffer(1, 1);
  for (auto _ : state) {
    MRL_Undo();
    MRL_Redo();
  }
  const int64_t area = side >= kW ? int64_t{kW} * kH : int64_t{side} * side;
  // Doubled because each iteration moves the area twice, once by the undo and once by the redo.
  state.SetItemsProcessed(state.iterations() * area * 2);
}
BENCHMARK(BM_UndoRedo)->Arg(64)->Arg(kW);

}  // namespace
