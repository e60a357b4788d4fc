// Blend buffers: count and selection, clear and fill, the copies from every
// source with the brush square clipped at the page edges, the mask copy, the
// tint, the filters and the mix with the dab's mix codes. Buffer values are
// read back through the selected buffer. Expected values are worked out from
// the arithmetic by hand (unsigned 32-bit, logical shifts, truncation).
#include <gtest/gtest.h>
#include "support/threads.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/mix_codes.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"

namespace blend_buffers_test {

namespace {

using namespace mrl;
using Px = std::array<uint16_t, 4>;

constexpr int32_t kW = 20;
constexpr int32_t kH = 16;
constexpr int32_t kN = 12;
constexpr int32_t kLayer = 2;

// A page of kW x kH with N = kN, layer 2 current, blend strength 128 and
// brush size 8; the brush state is reset before and after.
class BlendBufferPage : public ::testing::Test {
 protected:
  void SetUp() override { make_page(kW, kH, kN); }
  void TearDown() override {
    set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
    g_brush = BrushState{};
    MRL_SetLastError("");
  }

  static void make_page(int32_t w, int32_t h, int32_t n) {
    g_brush = BrushState{};
    g_layers.current = nullptr;
    MRL_CreateImage(nullptr, w, h, n, 0);
    ASSERT_EQ(MRL_CreateLayer(kLayer, w, h), 1);
    MRL_SetLayer(kLayer);
    MRL_SetBlendStrength(128);
    MRL_SetSize(8);
    MRL_SetColor(0x10, 0x20, 0x30);
  }

  static Px buf(int64_t r, int64_t c) {
    const LayerRecord* b = selected_blend_buffer();
    const uint16_t* p = b->pixels + r * b->row_stride + c * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static uint16_t mask_view(int64_t r, int64_t c) {
    const LayerRecord* b = selected_blend_buffer();
    return b->pixels[r * b->row_stride + c];
  }
  static void put_buf(int64_t r, int64_t c, Px v) {
    LayerRecord* b = selected_blend_buffer();
    std::memcpy(b->pixels + r * b->row_stride + c * 4, v.data(), sizeof v);
  }
  static void fill_buf(Px v) {
    for (int32_t r = 0; r < g_page.max_dab; ++r)
      for (int32_t c = 0; c < g_page.max_dab; ++c) put_buf(r, c, v);
  }
  static void put_plane(uint16_t* plane, int64_t x, int64_t y, Px v) {
    std::memcpy(plane + (y * g_page.width + x) * 4, v.data(), sizeof v);
  }
  static void fill_plane(uint16_t* plane, Px v) {
    for (int32_t y = 0; y < g_page.height; ++y)
      for (int32_t x = 0; x < g_page.width; ++x) put_plane(plane, x, y, v);
  }
  static uint16_t* layer(int32_t slot) { return g_layers.slots[slot].pixels; }
  static std::vector<uint16_t> buffer_copy() {
    const LayerRecord* b = selected_blend_buffer();
    return {b->pixels, b->pixels + plane_values(*b)};
  }
};

// ---- count and selection ----

TEST_F(BlendBufferPage, CountIsLimitedAndAnUnchangedCountKeepsContents) {
  MRL_SetBlendBufferCount(25);
  ASSERT_EQ(g_blend.count, 20);
  for (int32_t i = 0; i < 20; ++i) {
    EXPECT_NE(g_blend.buffers[i].pixels, nullptr);
    EXPECT_EQ(g_blend.buffers[i].row_stride, 4 * kN);
  }
  MRL_SelectBlendBuffer(7);
  put_buf(3, 4, {1, 2, 3, 4});
  MRL_SetBlendBufferCount(20);
  EXPECT_EQ(g_blend.selected, 0);
  MRL_SelectBlendBuffer(7);
  EXPECT_EQ(buf(3, 4), (Px{1, 2, 3, 4}));

  // A changed count starts from cleared buffers.
  MRL_SetBlendBufferCount(8);
  EXPECT_EQ(g_blend.count, 8);
  EXPECT_EQ(g_blend.buffers[8].pixels, nullptr);
  MRL_SelectBlendBuffer(7);
  EXPECT_EQ(buf(3, 4), (Px{0, 0, 0, 0}));

  // A negative count is refused: nothing is freed, the selection stays.
  MRL_SetBlendBufferCount(-1);
  EXPECT_EQ(g_blend.count, 8);
  EXPECT_EQ(g_blend.selected, 7);
}

TEST_F(BlendBufferPage, SelectionIsHeldToTheCount) {
  MRL_SetBlendBufferCount(4);
  const struct {
    int32_t index, selected;
  } cases[] = {{-3, 0}, {0, 0}, {2, 2}, {3, 3}, {4, 3}, {1000, 3}, {INT32_MIN, 0}};
  for (const auto& c : cases) {
    MRL_SelectBlendBuffer(c.index);
    EXPECT_EQ(g_blend.selected, c.selected) << c.index;
    EXPECT_EQ(selected_blend_buffer(), &g_blend.buffers[c.selected]);
  }
}

TEST_F(BlendBufferPage, FailedAllocationLeavesCountZeroAndARetryAllocates) {
  MRL_SetLastError("None");
  struct Fail {
    static bool hook(uint64_t bytes, void*) { return bytes == uint64_t{kN} * kN * 8; }
  };
  set_alloc_fail_hook(&Fail::hook, nullptr);
  MRL_SetBlendBufferCount(3);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_STREQ(MRL_GetLastError(), "SetBlendBufferCount Excpt");
  EXPECT_EQ(g_blend.count, 0);
  for (const auto& b : g_blend.buffers) EXPECT_EQ(b.pixels, nullptr);
  EXPECT_EQ(selected_blend_buffer(), nullptr);

  MRL_SetBlendBufferCount(3);
  EXPECT_EQ(g_blend.count, 3);
  EXPECT_NE(selected_blend_buffer(), nullptr);
}

// With no buffer every operation on the selected buffer returns at once.
TEST_F(BlendBufferPage, CountZeroMakesEveryOperationDoNothing) {
  fill_plane(layer(kLayer), {0x8000, 0x8000, 0x8000, 0xFFFF});
  MRL_SetBlendBufferCount(0);
  ASSERT_EQ(selected_blend_buffer(), nullptr);
  MRL_SelectBlendBuffer(2);
  EXPECT_EQ(g_blend.selected, 0);
  MRL_ClearBlendBuffer();
  MRL_FillBlendBuffer(0, 0, 0, 255);
  MRL_FilterBlendBuffer(290, 0);
  MRL_CopyBlendBufferSurface(5, 5, 100, 1);
  MRL_DoCopyBlendBuffer(5, 5, layer(kLayer), 100, 0);
  MRL_CopyBlendBufferLayer(kLayer, 5, 5, 100);
  MRL_CopyBlendBufferHistory(5, 5, 100);
  MRL_DoCopyBlendBufferMask(5, 5, 100);
  MRL_DoColorBlendBuffer(5, 5, 1, 2, 3, 0, 100);
  for (const auto& b : g_blend.buffers) EXPECT_EQ(b.pixels, nullptr);
}

// A buffer left from a page of another N is never used; the next count call
// makes it anew at the page's N.
TEST_F(BlendBufferPage, BufferOfAnotherSideIsNotUsed) {
  MRL_SetBlendBufferCount(1);
  g_page.max_dab = kN - 2;
  EXPECT_EQ(selected_blend_buffer(), nullptr);
  MRL_SetBlendBufferCount(1);
  ASSERT_NE(selected_blend_buffer(), nullptr);
  EXPECT_EQ(selected_blend_buffer()->width, kN - 2);
  EXPECT_EQ(selected_blend_buffer()->row_stride, 4 * (kN - 2));
}

// ---- clear and fill ----

TEST_F(BlendBufferPage, FillUsesTheLowByteAndClearZeroes) {
  MRL_SetBlendBufferCount(2);
  MRL_SelectBlendBuffer(1);
  MRL_SetBlendStrength(0);  // clear and fill act whatever the strength
  const struct {
    int32_t high, low;
    uint16_t value;
  } cases[] = {{0x12, 0x34, 0x3434}, {0, 255, 0xFFFF}, {0xAB, 0, 0}, {7, 0x1FF, 0xFFFF}, {0, -2, 0xFEFE}};
  for (const auto& c : cases) {
    MRL_FillBlendBuffer(99, 99, c.high, c.low);
    const auto v = buffer_copy();
    ASSERT_EQ(v.size(), size_t{kN} * kN * 4);
    EXPECT_TRUE(std::all_of(v.begin(), v.end(), [&](uint16_t x) { return x == c.value; })) << c.low;
  }
  MRL_ClearBlendBuffer();
  const auto v = buffer_copy();
  EXPECT_TRUE(std::all_of(v.begin(), v.end(), [](uint16_t x) { return x == 0; }));
  MRL_SelectBlendBuffer(0);
  EXPECT_EQ(buf(0, 0), (Px{0, 0, 0, 0}));  // only the selected buffer was filled
}

// ---- copies ----

// Copy values by source alpha, amount and flag, at the centre of the page.
TEST_F(BlendBufferPage, CopyMixesSourceWithCurrentColour) {
  MRL_SetColor16(0xFFFF, 0x1200, 0x0000);  // written as it is to transparent pixels
  const struct {
    Px src;
    int32_t amount, flag;
    Px want;
  } cases[] = {
      // amount 0: the source colour plus one, at most 0xFF00; alpha kept
      {{0x1000, 0xFF00, 0xFFFF, 0xFFFF}, 0, 0, {0x1001, 0xFF00, 0xFF00, 0xFFFF}},
      {{0x1000, 0x2000, 0x3000, 0x4000}, 0, 0, {0x1001, 0x2001, 0x3001, 0x4000}},
      // amount 64: (s x 192 + 64 x C) >> 8, plus one; alpha (a x 192 + 64 x 0xFFFF) >> 8
      {{0x1000, 0x2000, 0x3000, 0x4000}, 64, 0,
       {(0x1000 * 192 + 64 * 0xFFFF) / 256 + 1, (0x2000 * 192 + 64 * 0x1200) / 256 + 1,
        (0x3000 * 192) / 256 + 1, (0x4000 * 192 + 64 * 0xFFFF) / 256}},
      // amount 256: the current colour, limited; alpha 0xFFFF
      {{0x1000, 0x2000, 0x3000, 0x4000}, 256, 1, {0xFF00, 0x1201, 0x0001, 0xFFFF}},
      // out-of-range amounts are held to 0..256
      {{0x1000, 0x2000, 0x3000, 0x4000}, 900, 0, {0xFF00, 0x1201, 0x0001, 0xFFFF}},
      {{0x1000, 0x2000, 0x3000, 0x4000}, -5, 0, {0x1001, 0x2001, 0x3001, 0x4000}},
      // transparent source: the current colour as it is, alpha by flag
      {{0x1000, 0x2000, 0x3000, 0}, 256, 0, {0xFFFF, 0x1200, 0x0000, 0xFFFF}},
      {{0x1000, 0x2000, 0x3000, 0}, 100, 0, {0xFFFF, 0x1200, 0x0000, 100 * 256}},
      {{0x1000, 0x2000, 0x3000, 0}, 100, 1, {0xFFFF, 0x1200, 0x0000, 156 * 256}},
      {{0x1000, 0x2000, 0x3000, 0}, 0, 1, {0xFFFF, 0x1200, 0x0000, 0xFFFF}},
      {{0x1000, 0x2000, 0x3000, 0}, 100, 0x100, {0xFFFF, 0x1200, 0x0000, 100 * 256}},  // low byte
  };
  for (const auto& c : cases) {
    fill_plane(layer(kLayer), c.src);
    MRL_CopyBlendBufferSurface(10, 8, c.amount, c.flag);
    EXPECT_EQ(buf(0, 0), c.want) << c.amount << " flag " << c.flag;
    EXPECT_EQ(buf(7, 7), c.want);
  }
}

// Near each page corner only the part of the square on the page is written;
// the buffer keeps the square's offset and the rest keeps its old values.
TEST_F(BlendBufferPage, CopyClipsTheSquareAndKeepsTheBufferOffset) {
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      put_plane(layer(kLayer), x, y, {static_cast<uint16_t>(x << 8), static_cast<uint16_t>(y << 8), 0, 0xFFFF});
  const Px old{0x1111, 0x1111, 0x1111, 0x1111};
  const struct {
    int32_t x, y;
  } centres[] = {{1, 2}, {-2, 0}, {kW - 2, kH - 1}, {kW + 3, 5}, {10, -4}, {-100000, 3}, {INT32_MAX, INT32_MIN}};
  for (const auto& p : centres) {
    fill_buf(old);
    MRL_CopyBlendBufferSurface(p.x, p.y, 0, 0);
    const int64_t x0 = int64_t{p.x} - 4, y0 = int64_t{p.y} - 4;
    for (int64_t r = 0; r < kN; ++r)
      for (int64_t c = 0; c < kN; ++c) {
        const int64_t px = x0 + c, py = y0 + r;
        const bool on = r < 8 && c < 8 && px >= 0 && py >= 0 && px < kW && py < kH;
        const Px want = on ? Px{static_cast<uint16_t>((px << 8) + 1), static_cast<uint16_t>((py << 8) + 1), 1, 0xFFFF}
                           : old;
        ASSERT_EQ(buf(r, c), want) << "centre " << p.x << "," << p.y << " r " << r << " c " << c;
      }
  }
}

// A brush size above N (after the page shrank N) is held to the buffer.
TEST_F(BlendBufferPage, SquareNeverLeavesTheBuffer) {
  fill_plane(layer(kLayer), {0x4000, 0x4000, 0x4000, 0xFFFF});
  g_brush.size = 3 * kN;
  MRL_CopyBlendBufferSurface(kN / 2, kN / 2, 0, 0);
  EXPECT_EQ(buf(kN - 1, kN - 1), (Px{0x4001, 0x4001, 0x4001, 0xFFFF}));
  MRL_FilterBlendBuffer(290, 0);
  EXPECT_EQ(buf(kN - 1, kN - 1), (Px{0xBFFE, 0xBFFE, 0xBFFE, 0xFFFF}));
  MRL_DoColorBlendBuffer(kN / 2, kN / 2, 0, 0, 0, 0, 0);
  MRL_DoCopyBlendBufferMask(kN / 2, kN / 2, 0);
  EXPECT_EQ(mask_view(kN - 1, kN - 1), 0xFF00);
}

TEST_F(BlendBufferPage, CopySourcesAndTheirRefusals) {
  const Px cur{0x1000, 0x2000, 0x3000, 0xFFFF};
  const Px opaque{0x5000, 0x6000, 0x7000, 0xFFFF};
  const Px copied{0x5001, 0x6001, 0x7001, 0xFFFF};
  const Px old{9, 9, 9, 9};
  auto fresh = [&] {
    fill_buf(old);
    return buf(0, 0);
  };
  fill_plane(layer(kLayer), cur);
  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  fill_plane(layer(5), opaque);

  fresh();
  MRL_CopyBlendBufferLayer(5, 6, 6, 0);
  EXPECT_EQ(buf(0, 0), copied);
  for (int32_t slot : {-1, 272, 3}) {  // refused slots and an empty slot
    fresh();
    MRL_CopyBlendBufferLayer(slot, 6, 6, 0);
    EXPECT_EQ(buf(0, 0), old) << slot;
  }
  // A layer not of the page size is not read.
  ASSERT_EQ(MRL_CreateLayer(6, 4, 4), 1);
  fresh();
  MRL_CopyBlendBufferLayer(6, 6, 6, 0);
  EXPECT_EQ(buf(0, 0), old);

  // Trace: only while slot 0 has pixels.
  fresh();
  MRL_CopyBlendBufferTrace(6, 6, 0);
  EXPECT_EQ(buf(0, 0), old);
  ASSERT_EQ(MRL_CreateLayer(kTraceSlot, kW, kH), 1);
  fill_plane(layer(kTraceSlot), opaque);
  MRL_CopyBlendBufferTrace(6, 6, 0);
  EXPECT_EQ(buf(0, 0), copied);

  // Under-layer and history: the undo back buffer, under both names.
  ASSERT_NE(g_undo_back.layer, nullptr);
  fill_plane(g_undo_back.layer, opaque);
  fresh();
  MRL_CopyBlendBufferUnderLayer(6, 6, 0);
  EXPECT_EQ(buf(0, 0), copied);
  fresh();
  MRL_CopyBlendBufferHistory(6, 6, 0);
  EXPECT_EQ(buf(0, 0), copied);

  // An explicit plane; a null plane is refused.
  fresh();
  MRL_DoCopyBlendBuffer(6, 6, layer(5), 0, 0);
  EXPECT_EQ(buf(0, 0), copied);
  fresh();
  MRL_DoCopyBlendBuffer(6, 6, nullptr, 0, 0);
  EXPECT_EQ(buf(0, 0), old);

  // Surface: the current layer; none current, nothing copied.
  g_layers.current = nullptr;
  fresh();
  MRL_CopyBlendBufferSurface(6, 6, 0, 0);
  EXPECT_EQ(buf(0, 0), old);
}

TEST_F(BlendBufferPage, BlendStrengthZeroStopsCopiesColourAndMaskCopy) {
  fill_plane(layer(kLayer), {0x5000, 0x6000, 0x7000, 0xFFFF});
  ASSERT_NE(g_undo_back.layer, nullptr);
  MRL_SetBlendStrength(0);
  fill_buf({9, 9, 9, 9});
  const auto before = buffer_copy();
  MRL_CopyBlendBufferSurface(6, 6, 0, 0);
  MRL_CopyBlendBufferLayer(kLayer, 6, 6, 0);
  MRL_CopyBlendBufferUnderLayer(6, 6, 0);
  MRL_DoCopyBlendBuffer(6, 6, layer(kLayer), 0, 0);
  MRL_DoCopyBlendBufferMask(6, 6, 0);
  MRL_DoColorBlendBuffer(6, 6, 255, 0, 0, 0, 256);
  EXPECT_EQ(buffer_copy(), before);
  MRL_FilterBlendBuffer(290, 0);  // the filter acts whatever the strength
  EXPECT_EQ(buf(0, 0), (Px{65526, 65526, 65526, 9}));
}

// With the selection mask enabled the source alpha is weighted by the mask;
// a protected pixel counts as transparent.
TEST_F(BlendBufferPage, CopyWeightsSourceAlphaByTheMask) {
  ASSERT_NE(g_mask.mask, nullptr);
  fill_plane(layer(kLayer), {0x5000, 0x6000, 0x7000, 0x8000});
  const struct {
    uint16_t m;
    uint32_t a;  // weighted source alpha
  } cases[] = {{0xFFFF, 0x8000}, {0x8000, 0x3FFF}, {0x0100, 0x007F}, {0, 0}};
  for (const auto& c : cases) {
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) g_mask.mask[y * kW + x] = c.m;
    // mask value m -> m' = (m x 65535) >> 16, a = trunc(m' / 65535 x 0x8000)
    MRL_EnableMask(1);
    MRL_CopyBlendBufferSurface(6, 6, 0, 0);
    const Px want = c.a == 0 ? Px{0x1000, 0x2000, 0x3000, 0} : Px{0x5001, 0x6001, 0x7001, static_cast<uint16_t>(c.a)};
    EXPECT_EQ(buf(0, 0), want) << c.m;
    MRL_EnableMask(0);  // the mask no longer weighs in
    MRL_CopyBlendBufferSurface(6, 6, 0, 0);
    EXPECT_EQ(buf(0, 0), (Px{0x5001, 0x6001, 0x7001, 0x8000}));
  }
  EXPECT_EQ(mask_weighted_alpha(0xFFFF, 0xFFFF), 0xFFFFu);
}

TEST_F(BlendBufferPage, MaskCopyFillsTheMaskView) {
  ASSERT_NE(g_mask.mask, nullptr);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) g_mask.mask[y * kW + x] = static_cast<uint16_t>(x * 0x0C00);
  MRL_EnableMask(0);  // read whether or not the mask is enabled
  const struct {
    int32_t r, g, b, amount;
  } cases[] = {{0, 0, 0, 0}, {0, 0, 0, 64}, {255, 255, 255, 64}, {0x80, 0x40, 0x20, 200},
               {0, 0, 0, 256}, {0, 0, 0, 1000}};
  for (const auto& c : cases) {
    fill_buf({7, 7, 7, 7});
    MRL_SetColor(c.r, c.g, c.b);
    MRL_DoCopyBlendBufferMask(3, 10, c.amount);
    const uint32_t g = (uint32_t(c.r << 8) + uint32_t(c.g << 8) + uint32_t(c.b << 8)) / 3;
    const uint32_t level = g <= 255 ? 65535 : 0xFF00 - g;
    const uint32_t am = std::min(c.amount, 256);
    for (int64_t r = 0; r < kN; ++r)
      for (int64_t col = 0; col < kN; ++col) {
        const int64_t px = 3 - 4 + col, py = 10 - 4 + r;
        uint16_t want = 7;
        if (r < 8 && col < 8 && px >= 0 && py < kH) {
          const uint32_t m = static_cast<uint32_t>(px * 0x0C00);
          want = static_cast<uint16_t>(std::min(((m * (256 - am) + level * am) >> 8) + 1, 0xFF00u));
        }
        ASSERT_EQ(mask_view(r, col), want) << c.amount << " r " << r << " c " << col;
      }
  }
  // A 16-bit colour brighter than 0xFF00 gives level 0, not a wrapped level.
  MRL_SetColor16(0xFFFF, 0xFFFF, 0xFFFF);
  MRL_DoCopyBlendBufferMask(6, 6, 256);
  EXPECT_EQ(mask_view(0, 0), 1);
}

// ---- colour and filters ----

TEST_F(BlendBufferPage, ColourTintsOpaquePixelsAndFillsTransparentOnes) {
  put_buf(0, 0, {0x1000, 0x8000, 0xFFFF, 0x4000});
  put_buf(0, 1, {0x1000, 0x8000, 0xFFFF, 0});
  // Amount 64, k = 16384: (((ch x 49152) >> 8 + (C x 16384) >> 8) >> 8) + 1,
  // at most 0xFF00; C = (0x80, 0x40, 0xFF) x 256.
  MRL_DoColorBlendBuffer(4, 4, 0x80, 0x40, 0xFF, 12345, 64);
  EXPECT_EQ(buf(0, 0), (Px{(((0x1000u * 49152) >> 8) + ((0x8000u * 16384) >> 8)) / 256 + 1,
                           (((0x8000u * 49152) >> 8) + ((0x4000u * 16384) >> 8)) / 256 + 1, 0xFF00,
                           0x4000}));
  EXPECT_EQ(buf(0, 1), (Px{0x8000, 0x4000, 0xFF00, 0}));
  // Amount 0 adds one (at most 0xFF00); 256 gives almost the colour.
  put_buf(0, 0, {0x1000, 0x8000, 0xFFFF, 0x4000});
  MRL_DoColorBlendBuffer(4, 4, 0x80, 0x40, 0xFF, 0, 0);
  EXPECT_EQ(buf(0, 0), (Px{0x1001, 0x8001, 0xFF00, 0x4000}));
  MRL_DoColorBlendBuffer(4, 4, 0x80, 0x40, 0xFF, 0, 256);
  EXPECT_EQ(buf(0, 0), (Px{0x8000, 0x4001, 0xFF00, 0x4000}));
  // Channels outside 0..255 are held to it.
  put_buf(0, 1, {0, 0, 0, 0});
  MRL_DoColorBlendBuffer(4, 4, 300, -4, 0x10, 0, 256);
  EXPECT_EQ(buf(0, 1), (Px{0xFF00, 0, 0x1000, 0}));
}

TEST_F(BlendBufferPage, FiltersChangeOnlyTheBrushSquare) {
  const Px in{0x1000, 0x8000, 0xF000, 0x1234};
  const uint16_t g = (0x1000 + 0x8000 + 0xF000) / 3;
  const struct {
    int32_t kind, value;
    Px want;
  } cases[] = {
      {289, 0, {g, g, g, 0x1234}},
      {290, 0, {0xEFFF, 0x7FFF, 0x0FFF, 0x1234}},
      {291, 50, {0, 0x8000, 0xF000, 0x1234}},    // level 32767: below it becomes 0
      {291, 100, {0, 0, 0, 0x1234}},             // level 65535
      {292, 50, {0x1000, 0xFF00, 0xFF00, 0x1234}},
      {292, 0, {0xFF00, 0xFF00, 0xFF00, 0x1234}},
      {519, 0, {0x1000, 0x8000, 0xF000, g}},
      {300, 0, in},
      {0, 50, in},
  };
  for (const auto& c : cases) {
    fill_buf(in);
    put_buf(0, 1, {0x7FFE, 0x7FFF, 0x8000, 0});
    MRL_FilterBlendBuffer(c.kind, c.value);
    EXPECT_EQ(buf(0, 0), c.want) << c.kind << "," << c.value;
    EXPECT_EQ(buf(7, 7), c.want);
    EXPECT_EQ(buf(8, 0), in);  // outside the size x size square
    EXPECT_EQ(buf(0, 8), in);
  }
  fill_buf(in);
  put_buf(0, 1, {0x7FFE, 0x7FFF, 0x8000, 0});
  MRL_FilterBlendBuffer(291, 50);
  EXPECT_EQ(buf(0, 1), (Px{0, 0x7FFF, 0x8000, 0}));
}

// ---- mix ----

// The final step of the mix: result colour R and alpha A blended with the
// plane pixel p (alpha a) by k = amount x 256 (at most 65535).
Px mix_final(std::array<int64_t, 3> R, int64_t A, Px p, int64_t a, int32_t amount) {
  const int64_t k = std::min<int64_t>(int64_t{amount} * 256, 65535);
  Px out{};
  for (int i = 0; i < 3; ++i)
    out[i] = static_cast<uint16_t>(std::min<int64_t>(((((R[i] * (65536 - k)) >> 8) + ((p[i] * k) >> 8)) >> 8) + 1, 0xFF00));
  out[3] = static_cast<uint16_t>((((A * (65536 - k)) >> 8) + ((a * k) >> 8)) >> 8);
  return out;
}

// Each code's body with the buffer pixel as the brush colour and the plane
// pixel as the destination, without the amount blend (the mix amount 100 of
// most rows would change every result if it were applied). Formulas whose
// intermediates go negative must give black, not a wrapped white.
TEST_F(BlendBufferPage, MixAppliesTheCodeBodies) {
  MRL_SetColorBanks(0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC);
  MRL_SetColor(0, 0x80, 0xFF);  // the tint colour of code 425
  const Px b1{0x2000, 0x8000, 0xE000, 0xC000};  // grey 0x8000
  const Px b2{0x1234, 0x2345, 0x3456, 0xC000};  // grey 0x2345
  const Px b3{0x7FFF, 0x7FFF, 0x7FFF, 0xC000};  // grey 0x7FFF
  const Px p{0xC000, 0x4000, 0x9000, 0xE000};
  enum { kKeepA, kPlaneA, kGreyA };
  const struct {
    int32_t code, mix_amount;
    Px b;
    std::array<int64_t, 3> R;
    int alpha;
  } cases[] = {
      {32, 100, b1, {0x2000, 0x8000, 0xE000}, kKeepA},
      {33, 100, b1, {0x1800, 0x2000, 0x7E00}, kKeepA},
      {34, 100, b1, {0xC801, 0xA001, 0xF200}, kKeepA},
      {35, 100, b1, {0x2000, 0x4000, 0x9000}, kKeepA},
      {37, 100, b1, {0xA000, 0x4000, 0x5000}, kKeepA},  // |d - b|
      {38, 100, b1, {0xE000, 0xC000, 0x8FFE}, kKeepA},  // 65535 - |65535 - d - b|
      {39, 100, b1, {0xB000, 0x8000, 0x7400}, kKeepA},
      {44, 100, b1, {0, 0, 0x8001}, kKeepA},            // max(65535 - ..., 0)
      {47, 100, b1, {0xE000, 0xC000, 0xFFFF}, kKeepA},
      {48, 100, b1, {0, 0, 0x7001}, kKeepA},            // max(d + b - 65535, 0)
      {249, 100, b1, {0x4400, 0x5500, 0x6600}, kKeepA},  // grey >= 0x7FFF: bank 1
      {256, 100, b1, {0x2000, 0x8000, 0xE000}, kKeepA},  // clamp lo: brush
      {256, 100, b2, {0xC000, 0x4000, 0x9000}, kPlaneA},  // plane colour, A := a'
      {259, 100, b2, {0x1100, 0x2200, 0x3300}, kKeepA},   // lo liner: bank 0
      {260, 100, b2, {0xC000, 0x4000, 0x9000}, kPlaneA},  // hi liner: plane
      {295, 200, b2, {0x1200, 0x2200, 0x3400}, kKeepA},   // shift 9 of the buffer colour
      {295, 255, b2, {0, 0, 0}, kKeepA},                  // shift 16
      {340, 100, b1, {0x7FFF, 0x7FFF, 0x7FFF}, kGreyA},
      {425, 100, b3, {0, 32640, 65279}, kKeepA},  // t = -1 at grey 0x7FFF
      {425, 100, b1, {0, 0x8000, 0xFF00}, kKeepA},
      {100, 100, b1, {0x2000, 0x8000, 0xE000}, kKeepA},  // no body: keep
      {0, 100, b1, {0x2000, 0x8000, 0xE000}, kKeepA},
  };
  for (const int32_t amount : {1, 100, 256}) {
    for (const auto& c : cases) {
      MRL_SetMixMode(c.code, c.mix_amount);
      fill_plane(layer(kLayer), p);
      put_buf(2, 3, c.b);
      MRL_MixBlendBufferSurface(10, 8, amount);
      const int64_t A = c.alpha == kKeepA ? c.b[3] : (c.alpha == kPlaneA ? p[3] : (c.b[0] + c.b[1] + c.b[2]) / 3);
      EXPECT_EQ(buf(2, 3), mix_final(c.R, A, p, p[3], amount)) << "code " << c.code << " amount " << amount;
    }
  }
}

TEST_F(BlendBufferPage, MixSpecialPixels) {
  MRL_SetMixMode(35, 255);
  const Px b{0x2000, 0x8000, 0xE000, 0xC000};
  const struct {
    Px b, p;
    int32_t amount;
    Px want;
  } cases[] = {
      // transparent plane pixel: only the buffer alpha drops, by k / 65536
      {b, {0xFFFF, 0xFFFF, 0xFFFF, 0}, 64, {0x2000, 0x8000, 0xE000, (0xC000u * 49152) >> 16}},
      {b, {0xFFFF, 0xFFFF, 0xFFFF, 0}, 256, {0x2000, 0x8000, 0xE000, (0xC000u * 1) >> 16}},
      {b, {0xFFFF, 0xFFFF, 0xFFFF, 0}, 0, b},
      // amount 0 leaves the buffer as it is
      {b, {0x1000, 0x1000, 0x1000, 0xFFFF}, 0, b},
      {b, {0x1000, 0x1000, 0x1000, 0xFFFF}, -20, b},
      // transparent buffer pixel: the plane's colour, limited, and its alpha
      {{1, 2, 3, 0}, {0xFFFF, 0x1234, 0xFF01, 0x0102}, 7, {0xFF00, 0x1234, 0xFF00, 0x0102}},
  };
  for (const auto& c : cases) {
    fill_plane(layer(kLayer), c.p);
    fill_buf(c.b);
    MRL_MixBlendBufferSurface(10, 8, c.amount);
    EXPECT_EQ(buf(0, 0), c.want) << c.amount;
    EXPECT_EQ(buf(7, 7), c.want);
    EXPECT_EQ(buf(8, 8), c.b);  // outside the square
  }
  // Amounts above 256 act as 256.
  fill_plane(layer(kLayer), {0x1000, 0x1000, 0x1000, 0xFFFF});
  fill_buf(b);
  MRL_MixBlendBufferSurface(10, 8, 5000);
  EXPECT_EQ(buf(0, 0), mix_final({0x1000, 0x1000, 0x1000}, 0xC000, {0x1000, 0x1000, 0x1000, 0xFFFF}, 0xFFFF, 256));
}

TEST_F(BlendBufferPage, MixSourcesMaskAndRefusals) {
  MRL_SetMixMode(32, 255);
  const Px b{0x2000, 0x8000, 0xE000, 0xC000};
  const Px cur{0x1000, 0x1000, 0x1000, 0xFFFF};
  const Px other{0x9000, 0x9000, 0x9000, 0xFFFF};
  const Px old = b;
  const Px from_cur = mix_final({0x2000, 0x8000, 0xE000}, 0xC000, cur, 0xFFFF, 128);
  const Px from_other = mix_final({0x2000, 0x8000, 0xE000}, 0xC000, other, 0xFFFF, 128);
  fill_plane(layer(kLayer), cur);
  auto mixed = [&](auto&& call) {
    fill_buf(b);
    call();
    return buf(0, 0);
  };
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferSurface(6, 6, 128); }), from_cur);

  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  fill_plane(layer(5), other);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferLayer(5, 6, 6, 128); }), from_other);
  for (int32_t slot : {-1, 272, 3})
    EXPECT_EQ(mixed([&] { MRL_MixBlendBufferLayer(slot, 6, 6, 128); }), old) << slot;
  EXPECT_EQ(mixed([&] { MRL_DoMixBlendBuffer(6, 6, layer(5), 128); }), from_other);
  EXPECT_EQ(mixed([] { MRL_DoMixBlendBuffer(6, 6, nullptr, 128); }), old);

  EXPECT_EQ(mixed([] { MRL_MixBlendBufferTrace(6, 6, 128); }), old);
  ASSERT_EQ(MRL_CreateLayer(kTraceSlot, kW, kH), 1);
  fill_plane(layer(kTraceSlot), other);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferTrace(6, 6, 128); }), from_other);

  fill_plane(g_undo_back.layer, other);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferUnderLayer(6, 6, 128); }), from_other);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferHistory(6, 6, 128); }), from_other);

  // The paint layer, when it exists, is the surface.
  MRL_CreatePaintLayer(100, 100, "Normal");
  ASSERT_NE(g_layers.paint.pixels, nullptr);
  fill_plane(g_layers.paint.pixels, other);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferSurface(6, 6, 128); }), from_other);
  MRL_DeletePaintLayer();

  // The enabled mask weights the plane alpha; a protected pixel counts as
  // transparent and only lowers the buffer alpha.
  std::fill_n(g_mask.mask, kW * kH, uint16_t{0x8000});
  MRL_EnableMask(1);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferSurface(6, 6, 128); }),
            mix_final({0x2000, 0x8000, 0xE000}, 0xC000, cur, 0x7FFF, 128));
  std::fill_n(g_mask.mask, kW * kH, uint16_t{0});
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferSurface(6, 6, 128); }), (Px{0x2000, 0x8000, 0xE000, 0x6000}));
  MRL_EnableMask(0);

  MRL_SetBlendStrength(0);
  EXPECT_EQ(mixed([] { MRL_MixBlendBufferSurface(6, 6, 128); }), old);
  MRL_SetBlendStrength(128);
  MRL_SetBlendBufferCount(0);
  MRL_MixBlendBufferSurface(6, 6, 128);  // no buffer: nothing happens
  EXPECT_EQ(selected_blend_buffer(), nullptr);
}

// Near the top-left corner the mix writes the square's part on the page only,
// at the buffer offset it has in the whole square.
TEST_F(BlendBufferPage, MixClipsTheSquareAndKeepsTheBufferOffset) {
  MRL_SetMixMode(32, 255);
  const Px b{0x2000, 0x8000, 0xE000, 0xC000};
  const Px p{0x1000, 0x1000, 0x1000, 0xFFFF};
  fill_plane(layer(kLayer), p);
  fill_buf(b);
  MRL_MixBlendBufferSurface(1, kH - 2, 200);  // x0 = -3, y0 = kH - 6
  const Px mixed = mix_final({0x2000, 0x8000, 0xE000}, 0xC000, p, 0xFFFF, 200);
  for (int64_t r = 0; r < kN; ++r)
    for (int64_t c = 0; c < kN; ++c) {
      const bool on = r < 6 && c >= 3 && c < 8;
      ASSERT_EQ(buf(r, c), on ? mixed : b) << r << "," << c;
    }
}

// What a copy leaves in the buffer is what a pick-up dab paints: buffer pixel
// (r, c) lands on page pixel (x0 + c, y0 + r) in the colour view, and the mask
// copy feeds the mask dab through the mask view.
TEST_F(BlendBufferPage, PickUpDabReadsWhatTheCopiesWrite) {
  MRL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
  MRL_SetBlendStrength(128);
  MRL_SetBlendRemix(0);
  MRL_SetDensity(256);
  MRL_SetAlpha(100);
  MRL_SetMixMode(32, 255);
  std::fill_n(g_brush_planes.shape, kN * kN, uint16_t{0xFFFF});
  ASSERT_EQ(MRL_CreateLayer(5, kW, kH), 1);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x)
      put_plane(layer(5), x, y, {static_cast<uint16_t>(x * 0x0800), static_cast<uint16_t>(y * 0x0900), 0x4000, 0xFFFF});

  MRL_CopyBlendBufferLayer(5, 9, 7, 0);
  MRL_DrawDabGrit(9, 7, 0, 0, 0);  // over transparent pixels: the brush colour itself
  for (int32_t y = 3; y < 11; ++y)
    for (int32_t x = 5; x < 13; ++x) {
      const uint16_t* q = layer(kLayer) + (int64_t{y} * kW + x) * 4;
      EXPECT_EQ((Px{q[0], q[1], q[2], 0}), (Px{static_cast<uint16_t>(x * 0x0800 + 1), static_cast<uint16_t>(y * 0x0900 + 1), 0x4001, 0}))
          << x << "," << y;
    }

  for (int32_t i = 0; i < kW * kH; ++i) g_mask.mask[i] = static_cast<uint16_t>(i * 97);
  MRL_DoCopyBlendBufferMask(9, 7, 0);
  std::vector<uint16_t> expected(g_mask.mask, g_mask.mask + kW * kH);
  std::fill_n(g_mask.mask, kW * kH, uint16_t{0});
  MRL_SetMaskMakerOn();
  MRL_DrawDabGrit(9, 7, 0, 0, 0);
  for (int32_t y = 3; y < 11; ++y)
    for (int32_t x = 5; x < 13; ++x) {
      // w = the copied value min(m + 1, 0xFF00); the dab's full coverage gives ((65535 x w) >> 8) >> 8
      const uint32_t w = std::min<uint32_t>(expected[y * kW + x] + 1u, 0xFF00u);
      EXPECT_EQ(g_mask.mask[y * kW + x], ((65535u * w) >> 8) >> 8) << x << "," << y;
    }
  g_mask.mask_maker = 0;
}

// A mix of more than 36 rows runs in parallel; its result does not depend on
// the number of threads, for every code.
class BlendBufferLargePage : public BlendBufferPage {
 protected:
  void SetUp() override { make_page(90, 70, 64); }
};

TEST_F(BlendBufferLargePage, MixIsIdenticalWithOneAndEightThreads) {
  MRL_SetSize(60);
  MRL_SetColorBanks(0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC);
  std::mt19937 gen(7);
  auto rnd = [&] { return static_cast<uint16_t>(gen() & 0xFFFF); };
  uint16_t* plane = layer(kLayer);
  for (uint64_t i = 0; i < uint64_t{90} * 70 * 4; ++i) plane[i] = rnd();
  for (int32_t i = 0; i < 90 * 70; ++i) g_mask.mask[i] = (i % 5 == 0) ? 0xFFFF : rnd();
  MRL_EnableMask(1);
  std::vector<uint16_t> start(uint64_t{64} * 64 * 4);
  for (auto& v : start) v = rnd();
  for (int i = 0; i < 64 * 64; i += 7) start[uint64_t(i) * 4 + 3] = 0;  // some transparent pixels
  for (const int32_t code : {32, 33, 37, 38, 42, 44, 48, 252, 258, 295, 340, 425}) {
    MRL_SetMixMode(code, 180);
    std::vector<uint16_t> results[2];
    for (int run = 0; run < 2; ++run) {
      ipltest::use_threads(run == 0 ? 1 : 8);
      std::copy(start.begin(), start.end(), selected_blend_buffer()->pixels);
      MRL_MixBlendBufferSurface(40, 33, 150);
      results[run] = buffer_copy();
    }
    EXPECT_EQ(results[0], results[1]) << "code " << code;
    EXPECT_NE(results[0], start);
  }
  ipltest::use_threads(0);
}

// The lane rows of the mix against the plain loop, over seeded random
// buffers, pages, masks and amounts, for every code and codes without an
// entry, with squares clipped at every edge and widths that leave a tail.
TEST_F(BlendBufferPage, MixLaneRowsMatchThePlainLoop) {
  std::vector<int32_t> codes = {20, 77, 500};
  for (const MixCodeEntry& e : kMixCodes) codes.push_back(e.code);
  std::mt19937 gen(31337);
  auto pick = [&](uint32_t n) { return static_cast<int32_t>(gen() % n); };
  auto value = [&] {  // ends of the range now and then
    const int32_t k = pick(8);
    return static_cast<uint16_t>(k == 0 ? 0 : (k == 1 ? 0xFFFF : (k == 2 ? 0xFF00 : gen() & 0xFFFF)));
  };
  MRL_SetColorBanks(0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC);
  int32_t compared = 0;
  for (LaneIsa isa : {LaneIsa::kSse41, LaneIsa::kAvx2}) {
    if (static_cast<int>(isa) > static_cast<int>(best_lane_isa())) continue;
    for (int i = 0; i < 200; ++i) {
      const int32_t code = codes[static_cast<size_t>(i) % codes.size()];
      SCOPED_TRACE(::testing::Message() << lane_isa_name(isa) << " mix " << i << " code " << code);
      MRL_SetMixMode(code, pick(257));
      MRL_SetSize(1 + pick(kN));
      MRL_EnableMask(pick(2));
      uint16_t* plane = layer(kLayer);
      for (int64_t k = 0; k < int64_t{kW} * kH * 4; ++k) plane[k] = value();
      for (int64_t k = 0; k < int64_t{kW} * kH; ++k) g_mask.mask[k] = value();
      std::vector<uint16_t> start(size_t{kN} * kN * 4);
      for (auto& v : start) v = value();
      const int32_t x = pick(kW + 8) - 4, y = pick(kH + 8) - 4;
      const int32_t amount = pick(4) == 0 ? pick(2) * 256 : pick(257);
      std::vector<uint16_t> results[2];
      for (int run = 0; run < 2; ++run) {
        set_lane_isa(run == 0 ? LaneIsa::kPlain : isa);
        std::copy(start.begin(), start.end(), selected_blend_buffer()->pixels);
        MRL_MixBlendBufferSurface(x, y, amount);
        results[run] = buffer_copy();
      }
      EXPECT_EQ(results[1], results[0]);
      ++compared;
    }
  }
  if (best_lane_isa() != LaneIsa::kPlain) {
    EXPECT_GT(compared, 0);
  }
}

}  // namespace

}  // namespace blend_buffers_test
