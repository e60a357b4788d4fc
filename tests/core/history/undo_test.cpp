#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"
#include "platform/system/memory_status.h"

using namespace mrl;

namespace {

// A small page with page-sized layers filled with known values.
class UndoTest : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 64, kH = 48;

  void SetUp() override { make_page(kW, kH); }

  void TearDown() override {
    MRL_DeleteImage();
    g_layers.current = nullptr;
    g_layers.current_number = 0;
    g_undo = UndoHistory{};
    g_dirty = DirtyRect{};
    set_alloc_fail_hook(nullptr, nullptr);
    sys_set_memory_status_override(nullptr);
  }

  static void make_page(int32_t w, int32_t h) { MRL_CreateImage(nullptr, w, h, 8, 32); }

  static int64_t page_pixels() { return int64_t{g_page.width} * g_page.height; }
  static int32_t base_kb() { return static_cast<int32_t>(page_pixels() * 10 / 1024); }

  static void create_layer(int32_t slot, uint16_t v) {
    ASSERT_EQ(MRL_CreateLayer(slot, g_page.width, g_page.height), 1);
    std::fill_n(g_layers.slots[slot].pixels, page_pixels() * 4, v);
  }

  static void delete_layer(int32_t slot) { MRL_DeleteLayer(slot); }

  static void set_layer(int32_t slot) { MRL_SetLayer(slot); }

  static void grow_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    g_dirty.x0 = std::min(g_dirty.x0, x0);
    g_dirty.y0 = std::min(g_dirty.y0, y0);
    g_dirty.x1 = std::max(g_dirty.x1, x1);
    g_dirty.y1 = std::max(g_dirty.y1, y1);
  }

  // Paints v into every channel of the current layer's rectangle (inclusive)
  // and grows the dirty rectangle, as a dab does.
  static void paint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t v) {
    LayerRecord* r = g_layers.current;
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x)
        for (int c = 0; c < 4; ++c) r->pixels[(int64_t{y} * g_page.width + x) * 4 + c] = v;
    grow_dirty(x0, y0, x1, y1);
  }

  static void paint_mask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t v) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) g_mask.mask[int64_t{y} * g_page.width + x] = v;
    grow_dirty(x0, y0, x1, y1);
  }

  static std::vector<uint16_t> layer_pixels(int32_t slot) {
    const LayerRecord& r = g_layers.slots[slot];
    return {r.pixels, r.pixels + page_pixels() * 4};
  }
  static std::vector<uint16_t> mask_values() { return {g_mask.mask, g_mask.mask + page_pixels()}; }
  static uint16_t px(int32_t slot, int32_t x, int32_t y) {
    return g_layers.slots[slot].pixels[(int64_t{y} * g_page.width + x) * 4];
  }

  // The back buffer mirrors the current layer and the mask back copy the mask.
  static void expect_back_mirrors_current() {
    const LayerRecord* c = g_layers.current;
    ASSERT_TRUE(c && c->pixels);
    EXPECT_EQ(0, std::memcmp(g_undo_back.layer, c->pixels, page_pixels() * 8));
    EXPECT_EQ(0, std::memcmp(g_undo_back.mask, g_mask.mask, page_pixels() * 2));
  }

  // Levels and an ample fixed budget.
  static void ample(int32_t levels) {
    MRL_SetUndoLevels(levels);
    MRL_SetUndoMB(1000);
  }

  // Sum of what the stored copies account for, in KB.
  static int64_t stored_kb() {
    int64_t kb = 0;
    for (const auto& r : g_undo.records) {
      const int64_t area = (int64_t{r.x1} - r.x0 + 1) * (int64_t{r.y1} - r.y0 + 1);
      if (r.layer_copy) kb += area * 8 / 1024;
      if (r.mask_copy) kb += area * 2 / 1024;
    }
    return kb;
  }
};

TEST_F(UndoTest, ThreeLevelsKeepTheNewestThreeStepsAndUndoRedoWalkThem) {
  create_layer(1, 0);
  set_layer(1);
  ample(3);
  std::vector<std::vector<uint16_t>> states{layer_pixels(1)};
  for (uint16_t v = 1; v <= 4; ++v) {
    paint(10 * v, 5, 10 * v + 7, 20, static_cast<uint16_t>(v * 1000));
    MRL_SaveUndoBuffer(1, 0);
    states.push_back(layer_pixels(1));
    expect_back_mirrors_current();
  }
  EXPECT_EQ(MRL_GetUndoCount(), 3);
  for (int i = 3; i >= 1; --i) {
    ASSERT_EQ(MRL_CanUndo(), 1);
    MRL_Undo();
    EXPECT_EQ(layer_pixels(1), states[i]) << "after undo back to state " << i;
    expect_back_mirrors_current();
  }
  EXPECT_EQ(MRL_CanUndo(), 0);
  EXPECT_EQ(MRL_GetRedoCount(), 3);
  MRL_Undo();  // nothing left: no change, position stays
  EXPECT_EQ(layer_pixels(1), states[1]);
  EXPECT_EQ(MRL_GetRedoCount(), 3);
  for (int i = 2; i <= 4; ++i) {
    MRL_Redo();
    EXPECT_EQ(layer_pixels(1), states[i]) << "after redo to state " << i;
  }
  EXPECT_EQ(MRL_CanRedo(), 0);
  MRL_Redo();
  EXPECT_EQ(layer_pixels(1), states[4]);
}

TEST_F(UndoTest, LevelsAreClampedAndNegativeOrZeroLevelsStoreNothing) {
  create_layer(1, 0);
  set_layer(1);
  MRL_SetUndoMB(1000);
  struct Case {
    int32_t asked, levels, steps_after_three_saves;
  } cases[] = {{-3, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {600, 500, 3}};
  for (const auto& c : cases) {
    MRL_SetUndoLevels(c.asked);
    EXPECT_EQ(g_undo.levels, c.levels) << c.asked;
    for (uint16_t v = 1; v <= 3; ++v) {
      paint(2, 2, 9, 9, static_cast<uint16_t>(c.asked * 10 + v));
      MRL_SaveUndoBuffer(1, 0);
    }
    EXPECT_EQ(MRL_GetUndoCount(), c.steps_after_three_saves) << c.asked;
    const auto before = layer_pixels(1);
    MRL_Undo();
    if (c.levels == 0) {
      EXPECT_EQ(layer_pixels(1), before);
      EXPECT_EQ(MRL_GetRedoCount(), 0);
    } else {
      EXPECT_EQ(px(1, 2, 2), static_cast<uint16_t>(c.asked * 10 + 2));
    }
  }
}

TEST_F(UndoTest, TheDirtyRectangleIsClampedAndThinOrEmptyOnesSaveTheWholePage) {
  create_layer(1, 0);
  set_layer(1);
  ample(5);
  struct Case {
    DirtyRect dirty, saved;
  } cases[] = {
      {{5, 5, 5, 40}, {0, 0, kW - 1, kH - 1}},          // one column
      {{5, 5, 6, 40}, {5, 5, 6, 40}},                   // 2 x 36
      {{3, 9, 30, 9}, {0, 0, kW - 1, kH - 1}},          // one row
      {{kW - 1, kH - 1, 0, 0}, {0, 0, kW - 1, kH - 1}},  // empty
      {{-20, -4, 500, 7}, {0, 0, kW - 1, 7}},           // clamped into the page
      {{60, 40, 9000, 9000}, {60, 40, kW - 1, kH - 1}},
  };
  for (const auto& c : cases) {
    g_dirty = c.dirty;
    const int32_t used = g_undo.used;
    MRL_SaveUndoBuffer(1, 0);
    const UndoRecord& r = g_undo.records[0];
    EXPECT_EQ(r.x0, c.saved.x0);
    EXPECT_EQ(r.y0, c.saved.y0);
    EXPECT_EQ(r.x1, c.saved.x1);
    EXPECT_EQ(r.y1, c.saved.y1);
    const int64_t area = int64_t{c.saved.x1 - c.saved.x0 + 1} * (c.saved.y1 - c.saved.y0 + 1);
    if (MRL_GetUndoCount() < 5) {
      EXPECT_EQ(g_undo.used - used, area * 8 / 1024);
    }
    // The dirty rectangle is empty again after every save.
    EXPECT_EQ(g_dirty.x0, kW - 1);
    EXPECT_EQ(g_dirty.y0, kH - 1);
    EXPECT_EQ(g_dirty.x1, 0);
    EXPECT_EQ(g_dirty.y1, 0);
  }
  MRL_InvalidateDirtyUndoCanvas();
  EXPECT_EQ(g_dirty.x0, 0);
  EXPECT_EQ(g_dirty.y0, 0);
  EXPECT_EQ(g_dirty.x1, kW - 1);
  EXPECT_EQ(g_dirty.y1, kH - 1);
}

TEST_F(UndoTest, SavingAfterUndoDropsTheUndoneSteps) {
  create_layer(1, 0);
  set_layer(1);
  ample(10);
  for (uint16_t v = 1; v <= 4; ++v) {
    paint(v, v, v + 5, v + 5, v);
    MRL_SaveUndoBuffer(1, 0);
  }
  MRL_Undo();
  MRL_Undo();
  EXPECT_EQ(MRL_CanRedo(), 1);
  EXPECT_EQ(MRL_GetUndoCount(), 4);  // undone steps still count
  paint(30, 30, 40, 40, 77);
  MRL_SaveUndoBuffer(1, 0);
  EXPECT_EQ(MRL_CanRedo(), 0);
  EXPECT_EQ(MRL_GetRedoCount(), 0);
  EXPECT_EQ(MRL_GetUndoCount(), 3);
  EXPECT_EQ(g_undo.used, base_kb() + stored_kb());
  // The remaining history is intact: undo the new step, then the two older ones.
  MRL_Undo();
  EXPECT_EQ(px(1, 30, 30), 0);
  EXPECT_EQ(px(1, 3, 3), 2);  // state after the second save
  MRL_Undo();
  MRL_Undo();
  EXPECT_EQ(layer_pixels(1), std::vector<uint16_t>(page_pixels() * 4, 0));
  EXPECT_EQ(MRL_CanUndo(), 0);
}

TEST_F(UndoTest, WhilePausedNothingIsSavedOrUndoneAndTheDirtyRectangleGrows) {
  create_layer(1, 0);
  set_layer(1);
  ample(10);
  paint(1, 1, 4, 4, 100);
  MRL_SaveUndoBuffer(1, 0);
  MRL_PauseUndo();
  paint(10, 10, 12, 12, 200);
  MRL_SaveUndoBuffer(1, 0);
  EXPECT_EQ(MRL_GetUndoCount(), 1);
  EXPECT_EQ(g_dirty.x0, 10);
  paint(20, 20, 25, 22, 300);
  EXPECT_EQ(g_dirty.x1, 25);
  EXPECT_EQ(g_dirty.y1, 22);
  const auto painted = layer_pixels(1);
  MRL_Undo();
  EXPECT_EQ(layer_pixels(1), painted);
  EXPECT_EQ(MRL_GetRedoCount(), 0);
  MRL_SaveUndoBackBuffer(1);  // the refresh does nothing while paused either
  MRL_ResumeUndo();
  // One step covers both paused changes; undo takes both back.
  MRL_SaveUndoBuffer(1, 0);
  EXPECT_EQ(MRL_GetUndoCount(), 2);
  EXPECT_EQ(g_undo.records[0].x0, 10);
  EXPECT_EQ(g_undo.records[0].y1, 22);
  MRL_Undo();
  EXPECT_EQ(px(1, 11, 11), 0);
  EXPECT_EQ(px(1, 21, 21), 0);
  EXPECT_EQ(px(1, 2, 2), 100);
  // Clearing ends a pause.
  MRL_PauseUndo();
  MRL_ClearUndo();
  EXPECT_EQ(g_undo.paused, 0);
  EXPECT_EQ(MRL_GetUndoCount(), 0);
  EXPECT_EQ(g_undo.used, base_kb());
}

TEST_F(UndoTest, MaskStepsUndoTheMaskAloneOrTogetherWithTheLayer) {
  create_layer(1, 0);
  set_layer(1);
  ample(10);
  const auto mask0 = mask_values();
  paint_mask(4, 4, 20, 20, 0x1234);
  MRL_SaveUndoBuffer(0, 1);  // mask-only command
  const auto mask1 = mask_values();
  paint(6, 6, 9, 9, 500);
  paint_mask(6, 6, 30, 9, 0x0042);
  MRL_SaveUndoBuffer(1, 1);  // painting into the mask with the layer
  const auto layer2 = layer_pixels(1);
  const auto mask2 = mask_values();
  EXPECT_EQ(g_undo.records[1].layer_copy, nullptr);
  EXPECT_NE(g_undo.records[1].mask_copy, nullptr);
  EXPECT_NE(g_undo.records[0].layer_copy, nullptr);
  EXPECT_NE(g_undo.records[0].mask_copy, nullptr);

  MRL_Undo();
  EXPECT_EQ(mask_values(), mask1);
  EXPECT_EQ(px(1, 7, 7), 0);
  expect_back_mirrors_current();
  MRL_Undo();
  EXPECT_EQ(mask_values(), mask0);
  EXPECT_EQ(px(1, 7, 7), 0);
  MRL_Redo();
  MRL_Redo();
  EXPECT_EQ(mask_values(), mask2);
  EXPECT_EQ(layer_pixels(1), layer2);

  // Reduction passes over mask-only steps.
  MRL_ReduceUndo(1 << 20);
  EXPECT_EQ(MRL_GetUndoCount(), 1);
  EXPECT_FALSE(g_undo.records[0].holds_data());
  EXPECT_NE(g_undo.records[1].mask_copy, nullptr);
  EXPECT_EQ(g_undo.used, base_kb() + stored_kb());
}

TEST_F(UndoTest, UndoOfAStepOfAnotherSlotMakesThatSlotCurrentFirst) {
  create_layer(3, 10);
  create_layer(7, 70);
  set_layer(3);
  ample(10);
  paint(0, 0, 15, 15, 33);
  MRL_SaveUndoBuffer(1, 0);
  set_layer(7);
  const auto slot7 = layer_pixels(7);
  MRL_Undo();
  EXPECT_EQ(g_layers.current_number, 3);
  EXPECT_EQ(g_layers.current, &g_layers.slots[3]);
  EXPECT_EQ(px(3, 5, 5), 10);
  EXPECT_EQ(layer_pixels(7), slot7);
  expect_back_mirrors_current();
  set_layer(7);
  MRL_Redo();
  EXPECT_EQ(g_layers.current_number, 3);
  EXPECT_EQ(px(3, 5, 5), 33);
  EXPECT_EQ(layer_pixels(7), slot7);
}

TEST_F(UndoTest, AStepWhoseSlotLostItsPlaneIsNeverWrittenIntoAnotherLayer) {
  create_layer(3, 10);
  create_layer(7, 70);
  set_layer(3);
  ample(10);
  paint(0, 0, 15, 15, 33);
  MRL_SaveUndoBuffer(1, 0);
  set_layer(7);
  delete_layer(3);
  const auto slot7 = layer_pixels(7);
  const auto back = std::vector<uint16_t>(g_undo_back.layer, g_undo_back.layer + page_pixels() * 4);
  MRL_Undo();
  EXPECT_EQ(MRL_GetRedoCount(), 1);  // the position still moves
  EXPECT_EQ(g_layers.current_number, 7);
  EXPECT_EQ(layer_pixels(7), slot7);
  EXPECT_EQ(0, std::memcmp(g_undo_back.layer, back.data(), back.size() * 2));
  MRL_Redo();
  EXPECT_EQ(MRL_GetRedoCount(), 0);
  EXPECT_EQ(layer_pixels(7), slot7);
  MRL_StartFade();
  EXPECT_EQ(layer_pixels(7), slot7);
}

// A layer change while paused does not refresh the back buffer, which then
// still mirrors the previous layer; neither saving nor undo may move that
// layer's pixels into the current one.
TEST_F(UndoTest, ALayerChangeWhilePausedNeverMovesOneLayersPixelsIntoAnother) {
  create_layer(2, 200);
  create_layer(5, 500);
  ample(10);

  // Saving: pause, switch 2 -> 5, paint, resume, save, undo.
  set_layer(2);
  MRL_PauseUndo();
  set_layer(5);
  paint(0, 0, 9, 9, 555);
  MRL_ResumeUndo();
  MRL_SaveUndoBuffer(1, 0);
  MRL_Undo();
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) ASSERT_NE(px(5, x, y), 200) << x << "," << y;
  EXPECT_EQ(px(2, 0, 0), 200);
  MRL_ClearUndo();

  // Undo and redo of a step of the current slot while the back buffer
  // mirrors another one.
  set_layer(5);
  paint(20, 20, 29, 29, 5000);
  MRL_SaveUndoBuffer(1, 0);
  const auto painted = layer_pixels(5);
  set_layer(2);
  MRL_PauseUndo();
  set_layer(5);
  MRL_ResumeUndo();
  MRL_Undo();
  EXPECT_EQ(px(5, 25, 25), 500);
  MRL_Redo();
  EXPECT_EQ(layer_pixels(5), painted);
  EXPECT_EQ(px(2, 25, 25), 200);
}

TEST_F(UndoTest, FiveHundredStepsAtMost) {
  create_layer(1, 0);
  set_layer(1);
  ample(1000);
  EXPECT_EQ(g_undo.levels, kUndoRecords);
  for (int32_t i = 1; i <= kUndoRecords + 1; ++i) {
    paint(1, 1, 2, 2, static_cast<uint16_t>(i));
    MRL_SaveUndoBuffer(1, 0);
  }
  EXPECT_EQ(MRL_GetUndoCount(), kUndoRecords);
  int32_t undos = 0;
  while (MRL_CanUndo()) {
    MRL_Undo();
    ++undos;
  }
  EXPECT_EQ(undos, kUndoRecords);
  EXPECT_EQ(px(1, 1, 1), 1);  // the first step dropped out
  EXPECT_EQ(MRL_GetRedoCount(), kUndoRecords);
  EXPECT_EQ(MRL_CanRedo(), 1);
}

TEST_F(UndoTest, TheBudgetFreesTheOldestStepsUntilTheNewOneFits) {
  TearDown();
  make_page(200, 200);  // whole-page layer step: 312 KB, need 390 KB
  create_layer(1, 0);
  set_layer(1);
  MRL_SetUndoLevels(50);
  MRL_SetUndoMB(2);
  EXPECT_EQ(g_undo.limit, 2048);
  EXPECT_EQ(MRL_GetTotalUndoMemory(), 2);
  EXPECT_EQ(g_undo.used, 390);
  // Saves fit while need + used stays below the limit: 390 + 390 + 4 x 312 < 2048.
  std::vector<int32_t> counts;
  for (uint16_t v = 1; v <= 8; ++v) {
    paint(0, 0, 199, 199, v);
    MRL_SaveUndoBuffer(1, 0);
    counts.push_back(MRL_GetUndoCount());
    EXPECT_LT(g_undo.used - 312, g_undo.limit);
  }
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 4, 5, 5, 5, 5}));
  EXPECT_EQ(g_undo.used, 390 + 5 * 312);
  EXPECT_EQ(MRL_GetCurrentUndoMemory(), (390 + 5 * 312) / 1024);
  // The newest five remain: undo walks back to the state after the third save.
  while (MRL_CanUndo()) MRL_Undo();
  EXPECT_EQ(px(1, 0, 0), 3);

  // A limit of 0 (or below one step) keeps only the newest step, whatever its size.
  MRL_SetUndoLevels(50);
  MRL_SetUndoMB(-1);
  for (uint16_t v = 1; v <= 3; ++v) {
    paint(0, 0, 199, 199, v);
    MRL_SaveUndoBuffer(1, 1);
    EXPECT_EQ(MRL_GetUndoCount(), 1);
  }
  EXPECT_EQ(g_undo.used, 390 + 312 + 78);
}

TEST_F(UndoTest, TheAutomaticLimitFollowsTheReportedFreeMemory) {
  TearDown();
  make_page(800, 600);  // pageK 468, used 4687
  MRL_SetUndoLevels(25);
  struct Case {
    uint64_t phys, page_file;
    int32_t limit;
  } cases[] = {
      {0, 0, 7020},                                  // floor: 15 x pageK
      {1ull << 30, 2ull << 30, 886616},              // trunc(1048576 x 0.85 + 4687) - 9360
      {3ull << 30, 1ull << 30, 886616},              // the smaller figure counts
      {20ull << 20, 20ull << 20, 12735},             // 17408 + 4687 - 9360
      {10ull << 20, 10ull << 20, 7020},              // 8704 + 4687 - 9360 is below the floor
      {100ull << 20, 200ull << 20, 82367},           // trunc(102400 x 0.85 + 4687) - 9360
      {uint64_t{1} << 50, uint64_t{1} << 50, INT32_MAX},
  };
  for (const auto& c : cases) {
    SysMemoryStatus st{};
    st.avail_phys = c.phys;
    st.avail_page_file = c.page_file;
    sys_set_memory_status_override(&st);
    MRL_SetUndoMB(0);
    EXPECT_EQ(g_undo.automatic, 1);
    EXPECT_EQ(g_undo.limit, c.limit) << c.phys << " " << c.page_file;
    EXPECT_EQ(MRL_GetTotalUndoMemory(), c.limit / 1024);
  }
  // A fixed budget does not follow memory.
  MRL_SetUndoMB(64);
  EXPECT_EQ(g_undo.automatic, 0);
  EXPECT_EQ(g_undo.limit, 65536);
  SysMemoryStatus st{};
  sys_set_memory_status_override(&st);
  EXPECT_EQ(MRL_GetTotalUndoMemory(), 64);
}

TEST(SystemMemoryStatus, ReportsTheKernelsFigures) {
  sys_set_memory_status_override(nullptr);
  SysMemoryStatus st{};
  ASSERT_EQ(sys_global_memory_status(&st), 1);
  EXPECT_GT(st.total_phys, 0u);
  EXPECT_LE(st.avail_phys, st.total_phys);
  EXPECT_GE(st.avail_page_file, st.avail_phys);
  EXPECT_GE(st.total_page_file, st.total_phys);
  EXPECT_LE(st.memory_load, 100u);
  EXPECT_EQ(sys_global_memory_status(nullptr), 0);
}

TEST_F(UndoTest, ReduceDropsUndoneStepsThenFreesFromTheOldest) {
  create_layer(1, 0);
  set_layer(1);
  ample(20);
  // Steps of 16 x 16 pixels: 2 KB each.
  for (uint16_t v = 1; v <= 6; ++v) {
    paint(0, 0, 15, 15, v);
    MRL_SaveUndoBuffer(1, 0);
  }
  MRL_Undo();
  MRL_Undo();
  // ReduceUndo(0): exactly the undone steps go.
  MRL_ReduceUndo(0);
  EXPECT_EQ(MRL_GetUndoCount(), 4);
  EXPECT_EQ(MRL_GetRedoCount(), 0);
  EXPECT_EQ(px(1, 0, 0), 4);
  // 3 KB: the two oldest steps (2 KB each) are freed.
  MRL_ReduceUndo(3);
  EXPECT_EQ(MRL_GetUndoCount(), 2);
  EXPECT_EQ(g_undo.used, base_kb() + 4);
  MRL_Undo();
  MRL_Undo();
  EXPECT_EQ(px(1, 0, 0), 2);
  EXPECT_EQ(MRL_CanUndo(), 0);
}

TEST_F(UndoTest, AllocatorsGiveBackTheOldestStepsWhenMemoryRunsOut) {
  create_layer(1, 0);
  set_layer(1);
  ample(20);
  for (uint16_t v = 1; v <= 10; ++v) {
    paint(0, 0, kW - 1, kH - 1, v);  // whole page: 24 KB each
    MRL_SaveUndoBuffer(1, 0);
  }
  // A block of 48 KB "fits" once at most three steps are left.
  struct Budget {
    int32_t max_steps;
  } budget{3};
  set_alloc_fail_hook(
      [](uint64_t bytes, void* ctx) {
        return bytes >= 48u * 1024u &&
               MRL_GetUndoCount() > static_cast<Budget*>(ctx)->max_steps;
      },
      &budget);
  uint8_t* p = x_NewCharUndoReduce(48 * 1024);  // each try reduces by 48 KB: two steps
  ASSERT_NE(p, nullptr);
  heap_free(p);
  const int32_t left = MRL_GetUndoCount();
  EXPECT_EQ(left, 2);
  EXPECT_EQ(g_undo.used, base_kb() + left * 24);
  // The newest steps survive.
  for (int32_t i = 0; i < left; ++i) MRL_Undo();
  EXPECT_EQ(px(1, 0, 0), 10 - left);

  // Nothing fits: every step goes, then null.
  MRL_ClearUndo();
  for (uint16_t v = 1; v <= 4; ++v) {
    paint(0, 0, kW - 1, kH - 1, v);
    MRL_SaveUndoBuffer(1, 0);
  }
  paint_mask(0, 0, 5, 5, 1);
  MRL_SaveUndoBuffer(0, 1);  // a mask-only step cannot be reduced
  budget.max_steps = -1;
  EXPECT_EQ(x_NewShortUndoReduce(1 << 20), nullptr);
  EXPECT_EQ(MRL_GetUndoCount(), 1);
  EXPECT_NE(g_undo.records[0].mask_copy, nullptr);
  EXPECT_EQ(alloc_with_undo_reduce(1 << 20), nullptr);
  EXPECT_EQ(g_undo.used, base_kb() + stored_kb());
}

TEST_F(UndoTest, TheMemoryCountReturnsToItsStartAfterSavingAndFreeing) {
  create_layer(1, 0);
  create_layer(2, 0);
  set_layer(1);
  ample(8);
  const int32_t start = g_undo.used;
  ASSERT_EQ(start, base_kb());
  // Sizes whose layer and mask KB round differently from area x 10 / 1024.
  struct Step {
    int32_t x0, y0, x1, y1;
    bool layer, mask;
  } steps[] = {
      {0, 0, 9, 9, true, false},   {0, 0, 40, 30, true, false}, {3, 3, 50, 47, true, true},
      {0, 0, 63, 20, false, true}, {1, 1, 30, 30, true, true},  {0, 0, 63, 47, true, false},
      {5, 5, 6, 47, true, true},   {2, 2, 62, 46, true, false}, {0, 0, 31, 31, true, true},
      {7, 7, 8, 9, true, false},
  };
  int i = 0;
  for (const auto& s : steps) {
    set_layer(1 + (i++ & 1));
    paint(s.x0, s.y0, s.x1, s.y1, static_cast<uint16_t>(i));
    if (s.mask) paint_mask(s.x0, s.y0, s.x1, s.y1, static_cast<uint16_t>(i));
    MRL_SaveUndoBuffer(s.layer, s.mask);
    ASSERT_EQ(g_undo.used, start + stored_kb()) << "after save " << i;
    if (i == 6) {
      MRL_Undo();
      MRL_Undo();
    }
  }
  MRL_ReduceUndo(1 << 20);
  EXPECT_EQ(g_undo.used, start + stored_kb());
  // A save whose mask copy cannot be had frees every older step trying, then
  // stores nothing and releases its layer copy.
  set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes == 20u * 20u * 2u; }, nullptr);
  paint(0, 0, 19, 19, 99);
  paint_mask(0, 0, 19, 19, 99);
  MRL_SaveUndoBuffer(1, 1);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(MRL_GetUndoCount(), 0);
  EXPECT_EQ(g_undo.used, start);
  expect_back_mirrors_current();  // still refreshed: the change cannot be undone
  free_all_undo_steps();
  EXPECT_EQ(g_undo.used, start);
}

TEST_F(UndoTest, FadeSwapsTheLayerPartAtThePositionWithoutMovingIt) {
  create_layer(1, 0);
  set_layer(1);
  ample(5);
  paint(0, 0, 9, 9, 10);
  MRL_SaveUndoBuffer(1, 0);
  paint(0, 0, 9, 9, 20);
  paint_mask(0, 0, 9, 9, 7);
  MRL_SaveUndoBuffer(1, 1);
  MRL_StartFade();  // position 0: nothing
  EXPECT_EQ(px(1, 0, 0), 20);
  MRL_Undo();
  EXPECT_EQ(px(1, 0, 0), 10);
  const auto mask = mask_values();
  MRL_StartFade();  // record 1: back to its state before, position stays
  EXPECT_EQ(px(1, 0, 0), 0);
  EXPECT_EQ(MRL_GetRedoCount(), 1);
  EXPECT_EQ(mask_values(), mask);
  MRL_StartFade();
  EXPECT_EQ(px(1, 0, 0), 10);
  MRL_EndFade();
  EXPECT_EQ(px(1, 0, 0), 10);
}

}  // namespace
