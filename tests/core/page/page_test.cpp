// Page lifecycle: creation, resizing and deletion, their step order and the
// failure of a direct allocation part way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/random.h"
#include "morlith/core/history/undo.h"
#include "morlith/core/compositing/view.h"
#include "morlith/core/page/page_buffers.h"

namespace page_test {

using namespace mrl;

namespace {

// Fails the allocation of exactly `bytes` when it is the `nth` one of that size
// (1-based; 0 = every one of that size).
struct FailNth {
  uint64_t bytes = 0;
  int nth = 0;
  int seen = 0;
  static bool hook(uint64_t b, void* ctx) {
    auto* f = static_cast<FailNth*>(ctx);
    if (b != f->bytes) return false;
    ++f->seen;
    return f->nth == 0 || f->seen == f->nth;
  }
};

bool all_values(const uint16_t* p, uint64_t n, uint16_t v) {
  return std::all_of(p, p + n, [v](uint16_t x) { return x == v; });
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_layers.current = nullptr;
    g_layers.current_number = 0;
  }
  void TearDown() override {
    set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
    MRL_SetLastError("");
  }
  static bool grains_present() {
    return std::all_of(std::begin(g_brush_planes.grain), std::end(g_brush_planes.grain),
                       [](uint8_t* g) { return g != nullptr; });
  }
  static void put_filter_buffer() {
    free_buffer_slot(g_imaging.ipl_src32);
    g_imaging.ipl_src32.data = static_cast<uint8_t*>(heap_alloc(16));
    g_imaging.ipl_src32.size = 16;
  }
};

struct SizeCase {
  int32_t w, h, want_w, want_h;
};

TEST_F(PageTest, SidesOutside0To10000Become100) {
  const SizeCase cases[] = {{-5, 20000, 100, 100}, {10000, 1, 10000, 1}, {0, 0, 0, 0},
                            {10001, -1, 100, 100}, {37, 0, 37, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    for (int pass = 0; pass < 2; ++pass) {  // creation, then resizing
      if (pass == 0)
        MRL_CreateImage(nullptr, c.w, c.h, 9, 32);
      else
        MRL_NewSize(nullptr, c.w, c.h, 9, 32);
      EXPECT_EQ(g_page.width, c.want_w);
      EXPECT_EQ(g_page.height, c.want_h);
      EXPECT_EQ(g_page.row_stride, c.want_w * 4);
      ASSERT_NE(g_mask.mask, nullptr);
      EXPECT_TRUE(all_values(g_mask.mask, pixel_count(c.want_w, c.want_h), 0xFFFF));
    }
    MRL_DeleteImage();
  }
}

TEST_F(PageTest, CreationBuildsEveryPagePlane) {
  int dummy = 0;
  MRL_CreateLayer(3, 4, 4);  // a layer of no page yet: creation frees it
  MRL_SetLayerOptions(3, 1, 1, 50, "Screen");
  g_view.int_zoom = 4;
  g_view.offset_x = 7;
  g_brush.tracing = 1;
  put_filter_buffer();

  MRL_CreateImage(&dummy, 30, 20, 7, 32);

  EXPECT_EQ(g_page.window, &dummy);
  EXPECT_EQ(g_page.max_dab, 7);
  EXPECT_EQ(g_page.square_stride, 28);
  EXPECT_EQ(g_view.int_zoom, 1);
  EXPECT_EQ(g_view.float_zoom, 1.0f);
  EXPECT_EQ(g_view.offset_x, 0);
  // Slots lose their planes, not their options; nothing is current.
  EXPECT_EQ(g_layers.slots[3].pixels, nullptr);
  EXPECT_EQ(g_layers.slots[3].opacity, 128);
  EXPECT_EQ(g_layers.slots[3].mode, 2);
  EXPECT_EQ(g_layers.current, nullptr);
  EXPECT_EQ(MRL_GetLayerCount(), 0);
  EXPECT_TRUE(grains_present());
  EXPECT_NE(g_brush_planes.shape, nullptr);
  EXPECT_EQ(g_blend.count, 1);
  EXPECT_EQ(g_blend.buffers[0].width, 7);
  EXPECT_EQ(g_mask.enabled, 1);
  EXPECT_EQ(g_brush.tracing, 0);
  EXPECT_NE(g_undo_back.layer, nullptr);
  EXPECT_NE(g_undo_back.mask, nullptr);
  EXPECT_EQ(g_undo.used, 30 * 20 * 10 / 1024);
  EXPECT_EQ(g_brush_planes.rand_a.length, 1000000);
  EXPECT_EQ(g_brush_planes.rand_a.modulus, 255);
  EXPECT_EQ(g_brush_planes.rand_b.modulus, 254);
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_src32.size, 0u);
}

TEST_F(PageTest, NothingIsCurrentUntilASlotWithPixelsIsSelected) {
  MRL_CreateImage(nullptr, 8, 8, 5, 32);
  EXPECT_EQ(current_layer(), nullptr);
  std::vector<uint8_t> rgb(8 * 8 * 3, 0x5A);
  MRL_GetRGB24(rgb.data(), 8 * 3);  // reads the current layer: nothing happens
  MRL_Clear(0, 0, 0, 0);
  MRL_SetColorAlpha(10, 20, 30);
  EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 0x5A; }));
  MRL_SetLayer(4);  // an empty slot is not made current
  EXPECT_EQ(current_layer(), nullptr);
  ASSERT_EQ(MRL_CreateLayer(1, 8, 8), 1);
  MRL_Clear(0, 0, 0, 0);  // slot 1 is not current yet
  EXPECT_TRUE(all_values(g_layers.slots[1].pixels, 8 * 8 * 4, 0xFFFF));
  MRL_SetLayer(1);
  ASSERT_EQ(current_layer(), &g_layers.slots[1]);
  EXPECT_EQ(MRL_GetLayerNum(), 1);
  MRL_GetRGB24(rgb.data(), 8 * 3);
  EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t v) { return v == 0xFF; }));
}

TEST_F(PageTest, RandomTablesFollowTheStoredSeed) {
  MRL_SetRandomSeed(77);
  MRL_CreateImage(nullptr, 4, 4, 5, 32);
  const uint8_t first = g_brush_planes.rand_a.data[0];
  const uint8_t* before = g_brush_planes.rand_a.data;
  EXPECT_EQ(g_brush_planes.rand_a.seed, 77);
  // Same length, modulus and seed: the table is not rebuilt.
  MRL_NewSize(nullptr, 4, 4, 5, 32);
  EXPECT_EQ(g_brush_planes.rand_a.data, before);
  // The table's first byte is the first value of the generator seeded with 77.
  engine_srand(77);
  EXPECT_EQ(first, static_cast<uint8_t>(engine_rand() % 255));
  MRL_SetRandomSeed(78);
  MRL_NewSize(nullptr, 4, 4, 5, 32);
  EXPECT_EQ(g_brush_planes.rand_a.seed, 78);
  EXPECT_EQ(g_brush_planes.rand_b.seed, 78);
  MRL_SetRandomSeed(0);
}

// A direct allocation that fails stops the page operation at its step: the
// planes of the earlier steps exist, those of the later steps do not.
struct StopCase {
  const char* what;
  uint64_t bytes;  // for a 30 x 20 page with N = 7
  int nth;
  bool shape, mask, back_layer, back_mask, filter_freed;
};

TEST_F(PageTest, FailedDirectAllocationStopsCreationAtItsStep) {
  const uint64_t px = 30 * 20;
  const StopCase cases[] = {
      {"brush shape", 7 * 7 * 2, 1, false, false, false, false, false},
      {"mask", px * 2, 1, true, false, false, false, false},
      {"undo back buffer", px * 8, 1, true, true, false, false, false},
      {"mask back copy", px * 2, 2, true, true, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MRL_SetLastError("None");
    put_filter_buffer();
    FailNth fail{c.bytes, c.nth};
    set_alloc_fail_hook(&FailNth::hook, &fail);
    MRL_CreateImage(nullptr, 30, 20, 7, 32);
    set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_STREQ(MRL_GetLastError(), "CreateImage Excpt");
    EXPECT_EQ(g_page.width, 30);  // the geometry of step one is stored
    EXPECT_TRUE(grains_present());
    EXPECT_EQ(g_brush_planes.shape != nullptr, c.shape);
    EXPECT_EQ(g_blend.count, c.shape ? 1 : 0);
    EXPECT_EQ(g_mask.mask != nullptr, c.mask);
    EXPECT_EQ(g_undo_back.layer != nullptr, c.back_layer);
    EXPECT_EQ(g_undo_back.mask != nullptr, c.back_mask);
    EXPECT_EQ(g_imaging.ipl_src32.data == nullptr, c.filter_freed);
    MRL_DeleteImage();
    EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  }
}

TEST_F(PageTest, FailedDirectAllocationStopsResizing) {
  MRL_CreateImage(nullptr, 30, 20, 7, 32);
  ASSERT_EQ(MRL_CreateLayer(1, 30, 20), 1);
  MRL_SetLastError("None");
  FailNth fail{40 * 10 * 8, 0};  // the new undo back buffer
  set_alloc_fail_hook(&FailNth::hook, &fail);
  MRL_NewSize(nullptr, 40, 10, 7, 32);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_STREQ(MRL_GetLastError(), "NewSize Excpt");
  EXPECT_EQ(g_page.width, 40);
  EXPECT_NE(g_mask.mask, nullptr);
  EXPECT_EQ(g_undo_back.layer, nullptr);
  EXPECT_EQ(g_undo_back.mask, nullptr);
  EXPECT_NE(g_layers.slots[1].pixels, nullptr);  // layers are never touched
}

// A dab size whose planes (20 grain patterns, the brush shape, a blend
// buffer) the allocation limit cannot hold is refused before any of them is
// asked for: the page operation stops there with its text, and no request
// reaches the heap beyond the page itself.
TEST_F(PageTest, ADabSizePastTheAllocationLimitIsRefusedBeforeAnyRequest) {
  struct Asked {
    uint64_t largest = 0, total = 0;
    static bool hook(uint64_t b, void* ctx) {
      auto* a = static_cast<Asked*>(ctx);
      a->largest = std::max(a->largest, b);
      a->total += b;
      return false;
    }
  };
  EXPECT_LE(dab_plane_bytes(11000), kMaxAllocationBytes);
  EXPECT_GT(dab_plane_bytes(12000), kMaxAllocationBytes);
  for (const int32_t n : {30000, 12000, INT32_MAX / 4}) {
    SCOPED_TRACE(n);
    for (const bool resize : {false, true}) {
      if (resize) MRL_CreateImage(nullptr, 64, 64, 9, 32);
      MRL_SetLastError("None");
      Asked asked;
      set_alloc_fail_hook(&Asked::hook, &asked);
      if (resize)
        MRL_NewSize(nullptr, 64, 64, n, 32);
      else
        MRL_CreateImage(nullptr, 64, 64, n, 32);
      set_alloc_fail_hook(nullptr, nullptr);
      EXPECT_STREQ(MRL_GetLastError(), resize ? "NewSize Excpt" : "CreateImage Excpt");
      EXPECT_LT(asked.total, uint64_t(1) << 20);
      EXPECT_EQ(g_brush_planes.shape, nullptr);
      EXPECT_FALSE(std::any_of(std::begin(g_brush_planes.grain), std::end(g_brush_planes.grain),
                               [](uint8_t* g) { return g != nullptr; }));
      EXPECT_EQ(g_blend.count, 0);
      MRL_DeleteImage();
    }
  }
  // The size the application passes makes a whole page of planes.
  MRL_SetLastError("None");
  MRL_CreateImage(nullptr, 8, 8, 999, 32);
  EXPECT_STREQ(MRL_GetLastError(), "None");
  EXPECT_TRUE(grains_present());
  EXPECT_EQ(g_blend.count, 1);
}

TEST_F(PageTest, GrainPatternThatCannotBeAllocatedStaysNullSilently) {
  MRL_SetLastError("None");
  FailNth fail{(7 + 25) * (7 + 25), 3};
  set_alloc_fail_hook(&FailNth::hook, &fail);
  MRL_CreateImage(nullptr, 30, 20, 7, 32);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_STREQ(MRL_GetLastError(), "None");
  EXPECT_EQ(g_brush_planes.grain[2], nullptr);
  EXPECT_NE(g_brush_planes.grain[3], nullptr);
  EXPECT_NE(g_undo_back.mask, nullptr);  // the page is complete otherwise
}

TEST_F(PageTest, ResizingRebuildsPagePlanesAndKeepsLayers) {
  MRL_CreateImage(nullptr, 30, 20, 7, 32);
  ASSERT_EQ(MRL_CreateLayer(1, 30, 20), 1);
  ASSERT_EQ(MRL_CreateLayer(2, 30, 20), 1);
  MRL_SetLayerOptions(2, 1, 0, 100, "Texturize3");
  MRL_SetLayer(1);
  create_texture(2);
  MRL_CreatePaintLayer(100, 100, "Normal");
  g_mask.mask[0] = 0;
  g_mask.enabled = 0;
  g_mask.displayed = 1;
  g_brush_planes.shape_cache.picture = static_cast<uint8_t*>(heap_alloc(8));
  g_brush_planes.shape_cache.width = 2;
  set_blend_buffer_count(5);
  put_filter_buffer();
  uint16_t* layer_plane = g_layers.slots[2].pixels;

  MRL_NewSize(nullptr, 30, 20, 9, 32);

  EXPECT_EQ(g_page.max_dab, 9);
  EXPECT_EQ(g_page.square_stride, 36);
  EXPECT_TRUE(all_values(g_mask.mask, 600, 0xFFFF));
  EXPECT_EQ(g_mask.enabled, 1);
  EXPECT_EQ(g_mask.displayed, 1);  // the display flag is kept
  EXPECT_EQ(g_mask.texture, nullptr);
  EXPECT_EQ(g_layers.paint.pixels, nullptr);
  EXPECT_EQ(g_brush_planes.shape_cache.picture, nullptr);
  EXPECT_EQ(g_brush_planes.shape_cache.width, 2);  // only the picture goes
  EXPECT_EQ(g_blend.count, 1);
  EXPECT_EQ(g_blend.buffers[0].width, 9);
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(MRL_CanUndo(), 0);
  EXPECT_EQ(g_undo.used, 600 * 10 / 1024);
  EXPECT_EQ(g_layers.slots[2].pixels, layer_plane);
  EXPECT_EQ(g_layers.slots[2].mode, 29);
  EXPECT_EQ(MRL_GetLayerNum(), 1);
  EXPECT_EQ(current_layer(), &g_layers.slots[1]);
}

TEST_F(PageTest, DeletionFreesEveryPagePlaneAndKeepsGeometry) {
  MRL_SetRandomSeed(5);
  MRL_CreateImage(nullptr, 30, 20, 7, 32);
  for (int32_t slot : {0, 1, 2, 271}) ASSERT_EQ(MRL_CreateLayer(slot, 30, 20), 1);
  MRL_SetLayer(2);
  MRL_CreatePaintLayer(100, 100, "Normal");
  put_filter_buffer();

  MRL_DeleteImage();

  EXPECT_EQ(MRL_GetLayerCount(), 0);
  EXPECT_EQ(current_layer(), nullptr);
  EXPECT_EQ(MRL_GetLayerNum(), 2);
  EXPECT_EQ(g_page.width, 30);
  EXPECT_EQ(g_page.height, 20);
  EXPECT_EQ(g_mask.mask, nullptr);
  EXPECT_EQ(g_undo_back.layer, nullptr);
  EXPECT_EQ(g_undo_back.mask, nullptr);
  EXPECT_EQ(g_undo.used, 0);
  EXPECT_EQ(g_blend.count, 0);
  EXPECT_EQ(g_layers.paint.pixels, nullptr);
  EXPECT_EQ(g_brush_planes.shape, nullptr);
  EXPECT_FALSE(std::any_of(std::begin(g_brush_planes.grain), std::end(g_brush_planes.grain),
                           [](uint8_t* g) { return g != nullptr; }));
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_NE(g_brush_planes.rand_a.data, nullptr);  // the random tables stay
  MRL_SetRandomSeed(0);
}

}  // namespace

}  // namespace page_test
