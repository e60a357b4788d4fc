// Layer table, current layer, layer options and the paint layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"

namespace layers_test {

using namespace mrl;

namespace {

constexpr int32_t kW = 32, kH = 24;

struct FailAll {
  int calls = 0;
  static bool hook(uint64_t, void* ctx) {
    ++static_cast<FailAll*>(ctx)->calls;
    return true;
  }
};

// Each test runs on a fresh 32 x 24 page with the global layer table reset, because g_layers is
// shared process state and slot options would otherwise carry over from earlier tests.
class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRL_DeleteImage();
    // Slots are reset to a default record, since deleting the image frees planes but keeps options
    // such as opacity and mode.
    for (auto& rec : g_layers.slots) rec = LayerRecord{};
    g_layers.paint = LayerRecord{};
    g_layers.current_number = 0;
    MRL_CreateImage(nullptr, kW, kH, 9, 32);
  }
  void TearDown() override {
    // The hook is cleared here too, so a test that stops at a failed assertion cannot leave every
    // later allocation failing.
    set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
  }
  static LayerRecord& slot(int32_t n) { return g_layers.slots[n]; }
  // row_stride counts 16-bit values, not bytes. For a 32-wide layer it is 128, so pixel (3, 3)
  // starts at value 3 * 128 + 3 * 4 = 396. The int64 widening keeps large offsets from
  // overflowing.
  static uint16_t* px(LayerRecord& rec, int32_t x, int32_t y) {
    return rec.pixels + int64_t{y} * rec.row_stride + int64_t{x} * 4;
  }
  // True when every value counted by plane_values in the plane equals v.
  static bool all_values(const LayerRecord& rec, uint16_t v) {
    const uint64_t n = plane_values(rec);
    return std::all_of(rec.pixels, rec.pixels + n, [v](uint16_t x) { return x == v; });
  }
  static void fill(LayerRecord& rec, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    for (uint64_t i = 0; i < pixel_count(rec.width, rec.height); ++i) {
      uint16_t* p = rec.pixels + i * 4;
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  }
};

// Slot 1 is the background and starts white, with all four channels at 0xFFFF. Other slots start
// fully zero.
TEST_F(LayerTest, CreateLayerFillsBackgroundWhiteAndOthersTransparent) {
  ASSERT_EQ(MRL_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  EXPECT_TRUE(all_values(slot(1), 0xFFFF));
  EXPECT_TRUE(all_values(slot(5), 0));
  EXPECT_EQ(slot(5).width, kW);
  EXPECT_EQ(slot(5).height, kH);
  // 32 pixels times 4 channels gives 128 values per row.
  EXPECT_EQ(slot(5).row_stride, kW * 4);
  EXPECT_EQ(MRL_GetLayerCount(), 2);

  // The same size again clears the plane in place; options stay as they were.
  MRL_SetLayerOptions(5, 1, 1, 50, "Screen");
  // The old pointer is kept and one alpha value is dirtied. This shows that a same-size
  // re-creation reuses the plane and zeroes it.
  uint16_t* plane = slot(5).pixels;
  px(slot(5), 3, 3)[3] = 0x1234;
  FailAll fail;
  // Every allocation is made to fail, yet the call succeeds and calls stays 0, so the same-size
  // path asks for no memory.
  set_alloc_fail_hook(&FailAll::hook, &fail);
  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(fail.calls, 0);
  EXPECT_EQ(slot(5).pixels, plane);
  EXPECT_TRUE(all_values(slot(5), 0));
  // 50 percent maps to 50 * 256 / 100 = 128, and "Screen" is mode 2.
  EXPECT_EQ(slot(5).opacity, 128);
  EXPECT_EQ(slot(5).lock_alpha, 1);
  EXPECT_EQ(slot(5).mode, 2);

  // Another size replaces the plane.
  ASSERT_EQ(MRL_CreateLayer(5, 8, 4), 1);
  EXPECT_EQ(slot(5).width, 8);
  // At 8 wide the stride is 8 * 4 = 32.
  EXPECT_EQ(slot(5).row_stride, 32);
  EXPECT_TRUE(all_values(slot(5), 0));
}

// Slot 272 is the first number out of range, since 271 is accepted elsewhere. Sides must lie
// within 0..10000, and the INT32 extremes check that no size arithmetic runs before rejection.
TEST_F(LayerTest, CreateLayerRefusesBadSlotsAndSizesWithoutTouchingAnything) {
  const struct {
    int32_t slot, w, h;
  } cases[] = {{272, kW, kH}, {-1, kW, kH},    {1000, kW, kH}, {5, -1, kH},
               {5, kW, -1},   {5, 10001, kH},  {5, kW, 10001}, {5, INT32_MIN, INT32_MAX}};
  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  uint16_t* plane = slot(5).pixels;
  FailAll fail;
  set_alloc_fail_hook(&FailAll::hook, &fail);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(MRL_CreateLayer(c.slot, c.w, c.h), 0);
  }
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(fail.calls, 0);  // no allocation was tried, no undo step dropped
  EXPECT_EQ(slot(5).pixels, plane);
  EXPECT_EQ(slot(5).width, kW);
  EXPECT_EQ(MRL_GetLayerCount(), 1);
}

// With all allocations failing, creation returns 0 and the slot stays without a plane, so it is
// not counted.
TEST_F(LayerTest, CreateLayerFailsWhenNoPlaneCanBeAllocated) {
  FailAll fail;
  set_alloc_fail_hook(&FailAll::hook, &fail);
  EXPECT_EQ(MRL_CreateLayer(2, kW, kH), 0);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(slot(2).pixels, nullptr);
  EXPECT_EQ(MRL_GetLayerCount(), 0);
  // A zero-sized layer is a layer without pixels to walk.
  EXPECT_EQ(MRL_CreateLayer(2, 0, 0), 1);
  // With no pixels to examine, the zero-sized layer reports single colour but not transparent.
  EXPECT_EQ(MRL_IsSingleColor(2), 1);
  EXPECT_EQ(MRL_IsLayerTransparent(2), 0);
}

// SetLayer only switches to a slot in range that has a plane. Empty slot 4 and the numbers -1 and
// 272 leave slot 1 current.
TEST_F(LayerTest, SetLayerSelectsOnlySlotsWithPixels) {
  ASSERT_EQ(MRL_CreateLayer(1, kW, kH), 1);
  MRL_SetLayer(1);
  EXPECT_EQ(MRL_GetLayerNum(), 1);
  for (int32_t n : {4, -1, 272}) {
    MRL_SetLayer(n);
    EXPECT_EQ(MRL_GetLayerNum(), 1);
    EXPECT_EQ(current_layer(), &slot(1));
  }
  // The undo back buffer now mirrors the current layer.
  ASSERT_NE(g_undo_back.layer, nullptr);
  // The byte count is plane_values times 2 because each value is a uint16_t.
  EXPECT_EQ(std::memcmp(g_undo_back.layer, slot(1).pixels, plane_values(slot(1)) * 2), 0);
}

// Deleting the current slot keeps current_number at 3 but makes current_layer() null. The later
// calls that act on the current layer then do nothing.
TEST_F(LayerTest, DeletingTheCurrentSlotLeavesNoUsableCurrentLayer) {
  ASSERT_EQ(MRL_CreateLayer(3, kW, kH), 1);
  MRL_SetLayer(3);
  MRL_SetLayerOptions(3, 1, 0, 40, "Multiply");
  MRL_DeleteLayer(3);
  EXPECT_EQ(MRL_GetLayerNum(), 3);
  EXPECT_EQ(current_layer(), nullptr);
  // 40 percent gives 40 * 256 / 100 = 102.4, truncated to 102.
  EXPECT_EQ(slot(3).opacity, 102);  // the other fields stay
  MRL_SetColorAlpha(1, 2, 3);      // acts on the current layer: nothing
  for (int32_t n : {-1, 272, 5000}) MRL_DeleteLayer(n);
}

// Whole records swap, options included, while current_number stays 1. The current layer therefore
// now holds slot 2's former transparent plane.
TEST_F(LayerTest, SwapExchangesWholeRecordsAndKeepsTheCurrentNumber) {
  ASSERT_EQ(MRL_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(MRL_CreateLayer(2, kW, kH), 1);
  MRL_SetLayerOptions(2, 0, 1, 10, "Darken");
  MRL_SetLayer(1);
  uint16_t* white = slot(1).pixels;
  uint16_t* clear = slot(2).pixels;
  MRL_SwapLayers(1, 2);
  EXPECT_EQ(MRL_GetLayerNum(), 1);
  ASSERT_NE(current_layer(), nullptr);
  EXPECT_EQ(current_layer()->pixels, clear);  // the current layer shows the other pixels
  // "Darken" is mode 3, and 10 percent gives 25.6, truncated to 25.
  EXPECT_EQ(slot(1).mode, 3);
  EXPECT_EQ(slot(1).opacity, 25);
  EXPECT_EQ(slot(2).pixels, white);
  // Swaps with an out-of-range slot on either side change nothing.
  MRL_SwapLayers(1, 272);
  MRL_SwapLayers(-1, 1);
  EXPECT_EQ(slot(1).pixels, clear);
}

TEST_F(LayerTest, LayerOptions) {
  ASSERT_EQ(MRL_CreateLayer(4, kW, kH), 1);
  // sixty is too long and is rejected, leaving an empty name and mode 0. forty_nine has 49
  // characters, is stored as given, and maps to mode 0 because it names no mode.
  const std::string sixty(60, 'M');
  const std::string forty_nine = "Multiply" + std::string(41, ' ');
  const struct {
    int32_t visible, lock, pct;
    const char* name;
    uint8_t want_visible, want_lock;
    uint16_t want_opacity;
    const char* want_name;
    // Percent scales as pct * 256 / 100, truncated (37 gives 94) and clamped to 0..256 (150 gives
    // 256, -20 gives 0). visible and lock keep only their low byte, so 0x100 becomes 0 and 0x201
    // becomes 1.
    int32_t want_mode;
  } cases[] = {
      {1, 0, 100, "Multiply", 1, 0, 256, "Multiply", 1},
      {1, 0, 37, "Screen", 1, 0, 94, "Screen", 2},
      {0, 1, 0, "Texturize", 0, 1, 0, "Texturize", 27},
      {1, 0, 100, sixty.c_str(), 1, 0, 256, "", 0},
      {1, 0, 100, forty_nine.c_str(), 1, 0, 256, forty_nine.c_str(), 0},
      {1, 0, 100, nullptr, 1, 0, 256, "", 0},
      {0x100, 0x201, 150, "Alpha Normal", 0, 1, 256, "Alpha Normal", 32},
      {1, 0, -20, "no such mode", 1, 0, 0, "no such mode", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(null)");
    // Strength is set to 7 first to show that every options call resets it to 255.
    slot(4).strength = 7;
    MRL_SetLayerOptions(4, c.visible, c.lock, c.pct, c.name);
    EXPECT_EQ(slot(4).visible, c.want_visible);
    EXPECT_EQ(slot(4).lock_alpha, c.want_lock);
    EXPECT_EQ(slot(4).opacity, c.want_opacity);
    EXPECT_EQ(slot(4).strength, 255);
    EXPECT_STREQ(slot(4).mode_name, c.want_name);
    EXPECT_EQ(slot(4).mode, c.want_mode);
  }
  MRL_SetLayerOptions(272, 1, 0, 100, "Multiply");
  MRL_SetLayerOptions(-1, 1, 0, 100, "Multiply");
}

// highest_used never drops below 1. CreateLayer leaves it alone. SetLayerOptions rescans every
// slot whichever slot it names, so slot 17 is found through a call on slot 3.
TEST_F(LayerTest, LayerOptionsRecomputeTheHighestUsedSlot) {
  MRL_SetLayerOptions(3, 1, 0, 100, "Normal");
  EXPECT_EQ(g_layers.highest_used, 1);  // no slot has a plane
  ASSERT_EQ(MRL_CreateLayer(0, kW, kH), 1);
  ASSERT_EQ(MRL_CreateLayer(17, kW, kH), 1);
  EXPECT_EQ(g_layers.highest_used, 1);  // only the options recompute it
  MRL_SetLayerOptions(3, 1, 0, 100, "Normal");
  EXPECT_EQ(g_layers.highest_used, 17);
  ASSERT_EQ(MRL_CreateLayer(271, kW, kH), 1);
  MRL_SetLayerOptions(0, 1, 0, 100, "Normal");
  EXPECT_EQ(g_layers.highest_used, 271);
}

// The texture is built from a visible Texturize3 layer that is not current. Making that layer
// current drops the texture, and leaving it builds the texture again.
TEST_F(LayerTest, Texturize3LayersBuildAndDropTheTexture) {
  ASSERT_EQ(MRL_CreateLayer(1, kW, kH), 1);
  ASSERT_EQ(MRL_CreateLayer(6, kW, kH), 1);
  MRL_SetLayer(1);
  // A visible Texturize3 layer that is not current builds the texture.
  MRL_SetLayerOptions(6, 1, 0, 100, "Texturize3");
  ASSERT_NE(g_mask.texture, nullptr);
  // Re-setting its options drops the texture first; hidden it is not rebuilt.
  MRL_SetLayerOptions(6, 0, 0, 100, "Texturize3");
  EXPECT_EQ(g_mask.texture, nullptr);
  // Selecting a Texturize3 slot drops the texture.
  MRL_SetLayerOptions(6, 1, 0, 100, "Texturize3");
  ASSERT_NE(g_mask.texture, nullptr);
  MRL_SetLayer(6);
  EXPECT_EQ(g_mask.texture, nullptr);
  EXPECT_EQ(MRL_GetLayerNum(), 6);
  // Leaving a visible Texturize3 current layer builds the texture from it.
  MRL_SetLayer(1);
  EXPECT_NE(g_mask.texture, nullptr);
  // The current layer set to Texturize3 does not build it.
  MRL_SetLayerOptions(1, 1, 0, 100, "Texturize3");
  MRL_SetLayerOptions(6, 1, 0, 100, "Normal");
  // The texture left from the earlier steps is removed, so the final check starts with none and
  // only the current-layer case is tested.
  delete_texture();
  MRL_SetLayerOptions(1, 1, 0, 100, "Texturize3");
  EXPECT_EQ(g_mask.texture, nullptr);
}

// Opacity is pct * 65535 / 100, truncated and clamped to 0..100 percent. 50 gives 32767.5, stored
// as 32767, and 1 gives 655.35, stored as 655.
TEST_F(LayerTest, AlphaLayerOpacityFromPercent) {
  const struct {
    int32_t pct;
    uint16_t want;
  } cases[] = {{50, 32767}, {100, 65535}, {0, 0}, {1, 655}, {150, 65535}, {-5, 0}};
  for (const auto& c : cases) {
    MRL_SetAlphaLayerOpacity(c.pct);
    EXPECT_EQ(g_blend_modes.alpha_layer_opacity, c.want) << c.pct;
  }
}

// ---- paint layer ----

TEST_F(LayerTest, PaintLayerCreatedClearedAndKeptOnRecreation) {
  // The paint layer takes the page size rather than its arguments. Its extents start inverted (x0
  // = kW, y0 = kH, x1 = y1 = 0), so the first mark sets them. 100 percent gives opacity 256 and
  // strength 255, and "Multiply" is mode 1.
  MRL_CreatePaintLayer(100, 100, "Multiply");
  LayerRecord& p = g_layers.paint;
  ASSERT_NE(p.pixels, nullptr);
  EXPECT_EQ(p.width, kW);
  EXPECT_EQ(p.height, kH);
  EXPECT_TRUE(all_values(p, 0));
  EXPECT_EQ(p.x0, kW);
  EXPECT_EQ(p.y0, kH);
  EXPECT_EQ(p.x1, 0);
  EXPECT_EQ(p.y1, 0);
  EXPECT_EQ(p.opacity, 256);
  EXPECT_EQ(p.strength, 255);
  EXPECT_EQ(p.mode, 1);
  EXPECT_EQ(p.visible, 1);

  // A pixel, the extents and lock_alpha are set before re-creation. The loop then shows the plane,
  // its contents and the extents kept, while lock_alpha returns to 0.
  px(p, 2, 2)[3] = 0x4000;
  MRL_SetPaintLayerExtents(2, 2, 3, 3);
  p.lock_alpha = 1;
  uint16_t* plane = p.pixels;
  const std::string fifty(50, 'x');
  const struct {
    int32_t opacity, strength;
    const char* name;
    uint16_t want_opacity, want_strength;
    const char* want_name;
    int32_t want_mode;
  } cases[] = {
      {50, 50, "Screen", 128, 127, "Screen", 2},
      {37, 10, nullptr, 94, 25, "Screen", 0},          // a null name keeps the old one
      {200, -3, fifty.c_str(), 256, 0, "Screen", 0},  // too long: the old name stays
  };
  for (const auto& c : cases) {
    MRL_CreatePaintLayer(c.opacity, c.strength, c.name);
    EXPECT_EQ(p.pixels, plane);
    EXPECT_EQ(px(p, 2, 2)[3], 0x4000);
    EXPECT_EQ(p.x1, 3);
    EXPECT_EQ(p.lock_alpha, 0);
    EXPECT_EQ(p.opacity, c.want_opacity);
    EXPECT_EQ(p.strength, c.want_strength);
    EXPECT_STREQ(p.mode_name, c.want_name);
    EXPECT_EQ(p.mode, c.want_mode);
  }

  MRL_ClearPaintLayer();
  EXPECT_TRUE(all_values(p, 0));
  EXPECT_EQ(p.x0, kW);
  MRL_DeletePaintLayer();
  EXPECT_EQ(p.pixels, nullptr);
  MRL_ClearPaintLayer();  // no plane: nothing
  // Without a plane, the old clear and the blur return without effect.
  MRL_ClearPaintLayer_old();
  MRL_BlurPaintLayerAlpha();
}

// The options are stored even when the plane cannot be allocated.
TEST_F(LayerTest, PaintLayerThatCannotBeAllocatedStillTakesItsOptions) {
  FailAll fail;
  set_alloc_fail_hook(&FailAll::hook, &fail);
  MRL_CreatePaintLayer(50, 100, "Screen");
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(g_layers.paint.pixels, nullptr);
  EXPECT_EQ(g_layers.paint.mode, 2);
  EXPECT_EQ(g_layers.paint.opacity, 128);
}

// Judging by the assertions, the old clear writes 0xFFFF everywhere except the stored extents
// clamped to the page. Those are zeroed with x1 and y1 exclusive, and afterwards the extents are
// reset to empty.
TEST_F(LayerTest, OldClearLeavesOnlyTheExtentsTransparent) {
  MRL_CreatePaintLayer(100, 100, "Normal");
  LayerRecord& p = g_layers.paint;
  const struct {
    int32_t x0, y0, x1, y1;  // as stored
    int32_t cx0, cy0, cx1, cy1;  // what is cleared
  } cases[] = {
      {4, 5, 10, 7, 4, 5, 10, 7},
      {-3, -3, 2, 1, 0, 0, 2, 1},
      {30, 20, 99, 99, 30, 20, kW, kH},
      {kW, kH, 0, 0, 0, 0, 0, 0},  // the empty extents
  };
  for (const auto& c : cases) {
    MRL_SetPaintLayerExtents(c.x0, c.y0, c.x1, c.y1);
    MRL_ClearPaintLayer_old();
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const bool inside = x >= c.cx0 && x < c.cx1 && y >= c.cy0 && y < c.cy1;
        const uint16_t* q = px(p, x, y);
        ASSERT_EQ(q[0], inside ? 0 : 0xFFFF) << x << "," << y;
        ASSERT_EQ(q[3], inside ? 0 : 0xFFFF) << x << "," << y;
      }
    EXPECT_EQ(p.x0, kW);
    EXPECT_EQ(p.y0, kH);
    EXPECT_EQ(p.x1, 0);
    EXPECT_EQ(p.y1, 0);
  }
}

// The paint record and slot 255 exchange everything, including options. Strength 50 percent
// becomes 127. Swapping twice restores the original, and out-of-range slots are ignored.
TEST_F(LayerTest, SwapPaintLayerWithASlot) {
  ASSERT_EQ(MRL_CreateLayer(255, kW, kH), 1);
  MRL_SetLayerOptions(255, 0, 1, 20, "Darken");
  MRL_CreatePaintLayer(100, 50, "Screen");
  uint16_t* paint = g_layers.paint.pixels;
  uint16_t* scratch = slot(255).pixels;
  MRL_SwapPaintLayer(255);
  EXPECT_EQ(slot(255).pixels, paint);
  EXPECT_EQ(slot(255).mode, 2);
  EXPECT_EQ(slot(255).strength, 127);
  EXPECT_EQ(g_layers.paint.pixels, scratch);
  EXPECT_EQ(g_layers.paint.mode, 3);
  MRL_SwapPaintLayer(255);
  EXPECT_EQ(g_layers.paint.pixels, paint);
  MRL_SwapPaintLayer(272);
  MRL_SwapPaintLayer(-1);
  EXPECT_EQ(g_layers.paint.pixels, paint);
}

// Plain 3 x 3 blur (1 2 1 weights, edges repeated) of one byte plane, each
// value moved by the rounded (half away from zero) difference to its blur.
std::vector<uint8_t> reference_blur(const std::vector<uint8_t>& src, int w, int h) {
  std::vector<uint8_t> out(src.size());
  const int k[3] = {1, 2, 1};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
          // Clamping the coordinates repeats the edge values outside the plane.
          const int yy = std::clamp(y + j, 0, h - 1), xx = std::clamp(x + i, 0, w - 1);
          sum += k[j + 1] * k[i + 1] * src[yy * w + xx];
        }
      // The nine weights sum to 16, so d is 16 times the blur minus the value.
      const int d = sum - 16 * src[y * w + x];
      // The result is rounded half away from zero: d = 8 gives 1, d = -8 gives -1, and d = 7 gives
      // 0.
      const int delta = d >= 0 ? (d + 8) / 16 : -((-d + 8) / 16);
      out[y * w + x] = static_cast<uint8_t>(src[y * w + x] + delta);
    }
  return out;
}

TEST_F(LayerTest, BlurPaintLayerAlphaSoftensAllButNearlyOpaquePixels) {
  MRL_CreatePaintLayer(100, 100, "Normal");
  LayerRecord& p = g_layers.paint;
  std::vector<uint8_t> high(kW * kH);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // The high byte varies over the plane while the low byte stays 0x7F. For example, x = 1, y =
      // 0 gives 37, so a = 0x257F. Only high bytes are compared after the blur.
      const uint16_t a = static_cast<uint16_t>(((x * 37 + y * 91) % 256) << 8 | 0x7F);
      px(p, x, y)[3] = a;
      px(p, x, y)[0] = 0x1111;
      high[y * kW + x] = static_cast<uint8_t>(a >> 8);
    }
  const std::vector<uint8_t> blurred = reference_blur(high, kW, kH);
  MRL_BlurPaintLayerAlpha();
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint8_t h = high[y * kW + x];
      // A pixel whose high byte is 240 or more becomes fully opaque. Every other pixel takes its
      // blurred high byte with a zero low byte.
      const uint16_t want = h >= 240 ? 0xFFFF : static_cast<uint16_t>(blurred[y * kW + x] << 8);
      ASSERT_EQ(px(p, x, y)[3], want) << x << "," << y;
      ASSERT_EQ(px(p, x, y)[0], 0x1111);
    }
}

// The blur allocates working planes. When those allocations fail (the hook is reached at least
// once), no alpha value changes and the 0x8000 value does not spread to pixel (5, 6).
TEST_F(LayerTest, BlurPaintLayerAlphaDoesNothingWithoutItsPlanes) {
  MRL_CreatePaintLayer(100, 100, "Normal");
  px(g_layers.paint, 5, 5)[3] = 0x8000;
  FailAll fail;
  set_alloc_fail_hook(&FailAll::hook, &fail);
  MRL_BlurPaintLayerAlpha();
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_GE(fail.calls, 1);
  EXPECT_EQ(px(g_layers.paint, 5, 5)[3], 0x8000);
  EXPECT_EQ(px(g_layers.paint, 5, 6)[3], 0);
}

}  // namespace

}  // namespace layers_test
