// Pixel transfer: formats, both coverage rules, loads, reads, converters,
// clears and the alpha adjustments. Expected values are worked out from the
// arithmetic by hand (unsigned 32-bit, logical shifts, truncation).
#include "morlith/core/pixels/pixel_transfer.h"

#include <gtest/gtest.h>
#include "support/threads.h"

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/pixels/coverage.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/pixel_formats.h"

namespace pixel_transfer_test {

namespace {

using Px16 = std::array<uint16_t, 4>;
using Px8 = std::array<uint8_t, 4>;

// Builds a byte vector from a braced list, for memcmp against expected bytes.
std::vector<uint8_t> bytes(std::initializer_list<uint8_t> v) { return v; }

// Sets up a page, layer planes, the mask and the texture directly in the engine
// state, and puts everything back as it was afterwards.
class PixelPage : public ::testing::Test {
 protected:
  // Saves the page, the mask state and the current layer so TearDown can put them back. Each test
  // then starts with no mask, no texture and the mask disabled, and the saved planes are not
  // freed.
  void SetUp() override {
    saved_page_ = mrl::g_page;
    saved_mask_ = mrl::g_mask;
    saved_current_ = mrl::g_layers.current;
    saved_number_ = mrl::g_layers.current_number;
    mrl::g_mask.mask = nullptr;
    mrl::g_mask.texture = nullptr;
    mrl::g_mask.enabled = 0;
  }

  // Frees only what this fixture allocated. Each slot touched through layer() has its plane freed
  // and its saved record restored. The test's mask and texture are freed before the saved mask
  // state is copied back over them.
  void TearDown() override {
    for (auto& [slot, rec] : saved_slots_) {
      mrl::heap_free(mrl::g_layers.slots[slot].pixels);
      mrl::g_layers.slots[slot] = rec;
    }
    mrl::heap_free(mrl::g_mask.mask);
    mrl::heap_free(mrl::g_mask.texture);
    mrl::g_page = saved_page_;
    mrl::g_mask = saved_mask_;
    mrl::g_layers.current = saved_current_;
    mrl::g_layers.current_number = saved_number_;
  }

  // Row stride is counted in 16-bit values, four per pixel, matching how at() and put() index
  // rows.
  void page(int32_t w, int32_t h) {
    mrl::g_page.width = w;
    mrl::g_page.height = h;
    mrl::g_page.row_stride = w * 4;
  }

  // A plane of w x h (page size by default), every channel = fill.
  mrl::LayerRecord* layer(int32_t slot, int32_t w = -1, int32_t h = -1, uint16_t fill = 0) {
    if (w < 0) w = mrl::g_page.width;
    if (h < 0) h = mrl::g_page.height;
    mrl::LayerRecord& rec = mrl::g_layers.slots[slot];
    bool known = false;
    for (auto& s : saved_slots_) known = known || s.first == slot;
    if (!known)
      saved_slots_.emplace_back(slot, rec);
    else
      mrl::heap_free(rec.pixels);
    rec = mrl::LayerRecord{};
    const int64_t n = static_cast<int64_t>(w) * h * 4;
    rec.pixels = mrl::x_NewShortUndoReduce(n);
    for (int64_t i = 0; i < n; ++i) rec.pixels[i] = fill;
    rec.width = w;
    rec.height = h;
    rec.row_stride = w * 4;
    return &rec;
  }

  void make_current(int32_t slot) {
    mrl::g_layers.current = &mrl::g_layers.slots[slot];
    mrl::g_layers.current_number = slot;
  }

  // Page-sized mask filled with m, enabled.
  uint16_t* mask(uint16_t m, bool enabled = true) {
    const uint64_t n = mrl::pixel_count(mrl::g_page.width, mrl::g_page.height);
    mrl::heap_free(mrl::g_mask.mask);
    mrl::g_mask.mask = mrl::x_NewShortUndoReduce(static_cast<int64_t>(n));
    for (uint64_t i = 0; i < n; ++i) mrl::g_mask.mask[i] = m;
    mrl::g_mask.enabled = enabled ? 1 : 0;
    return mrl::g_mask.mask;
  }

  // One byte per page pixel, replacing any earlier texture.
  uint8_t* texture(uint8_t t) {
    const uint64_t n = mrl::pixel_count(mrl::g_page.width, mrl::g_page.height);
    mrl::heap_free(mrl::g_mask.texture);
    mrl::g_mask.texture = mrl::x_NewCharUndoReduce(static_cast<int64_t>(n));
    std::memset(mrl::g_mask.texture, t, n);
    return mrl::g_mask.texture;
  }

  static Px16 at(const mrl::LayerRecord* rec, int32_t x, int32_t y) {
    const uint16_t* p = rec->pixels + static_cast<int64_t>(y) * rec->row_stride + x * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static void put(mrl::LayerRecord* rec, int32_t x, int32_t y, Px16 v) {
    uint16_t* p = rec->pixels + static_cast<int64_t>(y) * rec->row_stride + x * 4;
    for (int k = 0; k < 4; ++k) p[k] = v[k];
  }

 private:
  // Fields saved by SetUp and restored by TearDown.
  mrl::PageGeometry saved_page_;
  mrl::MaskState saved_mask_;
  mrl::LayerRecord* saved_current_ = nullptr;
  int32_t saved_number_ = 0;
  // Slots whose records were saved, in order of first use, each paired with its original record.
  std::vector<std::pair<int32_t, mrl::LayerRecord>> saved_slots_;
};

// ---- formats and coverage rules

TEST_F(PixelPage, BytesWidenToHighByteAndNarrowWithoutRounding) {
  page(2, 1);
  layer(3);
  make_current(3);
  const uint8_t src[8] = {255, 0, 128, 255, 1, 2, 3, 4};
  // Each byte b widens to b << 8, so 255 becomes 0xFF00 and 128 becomes 0x8000.
  MRL_LoadRGBA32(src, 8, 0);
  EXPECT_EQ(at(&mrl::g_layers.slots[3], 0, 0), (Px16{0xFF00, 0, 0x8000, 0xFF00}));
  put(&mrl::g_layers.slots[3], 1, 0, {0x80FF, 0x00FF, 0xFFFF, 0x0100});
  uint8_t out[8] = {};
  // Reading back takes the high byte without rounding: 0x80FF gives 0x80 and 0x0100 gives 0x01.
  MRL_GetRGBA32(out, 8);
  const uint8_t want[8] = {255, 0, 128, 255, 0x80, 0x00, 0xFF, 0x01};
  EXPECT_EQ(0, std::memcmp(out, want, 8));
}

TEST(Coverage, RulesFromTextureAndMaskValues) {
  struct Case {
    int texture;  // -1: no texture
    int mask;     // -1: mask off
    uint32_t rule16, high_byte;
  };
  // Worked values: texture 4 gives 2047 under the 16-bit rule and 2303 under the high-byte rule,
  // texture 127 gives 65023 and 65279, and 128 or more gives full coverage. Mask 0x80FF gives
  // 33022 and 33023.
  const Case cases[] = {
      {-1, -1, 65535, 65535},     {0, -1, 0, 0},
      {4, -1, 2047, 2303},        {127, -1, 65023, 65279},
      {128, -1, 65535, 65535},    {250, -1, 65535, 65535},
      {-1, 0xFFFF, 65535, 65535}, {-1, 0xFF00, 65279, 65535},  // high byte 255 keeps full coverage
      {-1, 0x80FF, 33022, 33023}, {-1, 0x00FF, 254, 0},        // high byte 0 writes nothing
      {-1, 0x0000, 0, 0},         {64, 0x8000, 16383, 16640},  // texture first, then the mask
  };
  for (const Case& c : cases) {
    // With -1 these casts give meaningless values, but the pointers are then set to null, so the
    // values are never read.
    uint16_t m = static_cast<uint16_t>(c.mask);
    uint8_t t = static_cast<uint8_t>(c.texture);
    // A 1 x 1 page whose planes point at the single local values, so index 0 reads them.
    mrl::CoveragePlanes cov;
    cov.page_width = 1;
    cov.page_height = 1;
    cov.mask = c.mask >= 0 ? &m : nullptr;
    cov.texture = c.texture >= 0 ? &t : nullptr;
    EXPECT_EQ(cov.rule_16bit(0), c.rule16) << "t=" << c.texture << " m=" << c.mask;
    EXPECT_EQ(cov.rule_high_byte(0), c.high_byte) << "t=" << c.texture << " m=" << c.mask;
  }
}

// A disabled mask is ignored even at value 0, while a texture still counts, and
// coverage_for_write(false) leaves the texture out. Texture 127 gives 65279 until the mask, now
// enabled at 0, brings coverage to 0.
TEST_F(PixelPage, CoverageIgnoresDisabledMaskButNotTexture) {
  page(1, 1);
  mask(0, /*enabled=*/false);
  EXPECT_FALSE(mrl::current_coverage().active());
  EXPECT_FALSE(mrl::coverage_for_write(true).active());
  texture(127);
  EXPECT_TRUE(mrl::coverage_for_write(true).active());
  EXPECT_FALSE(mrl::coverage_for_write(false).active());
  EXPECT_EQ(mrl::current_coverage().rule_high_byte_at(0, 0), 65279u);
  mrl::g_mask.enabled = 1;
  EXPECT_EQ(mrl::current_coverage().rule_high_byte_at(0, 0), 0u);
}

// ---- RGBA32 loads

TEST_F(PixelPage, PlainLoadHonoursLockAlphaAndClearsOnAlphaZero) {
  struct Case {
    bool lock;
    Px8 src;
    Px16 want;
  };
  // Unlocked, source alpha 0 clears the whole pixel to zero. Locked, the colour is widened (10
  // becomes 2560) and the old alpha 4000 stays whatever the source alpha is.
  const Px16 before = {1000, 2000, 3000, 4000};
  const Case cases[] = {
      {false, {10, 20, 30, 40}, {2560, 5120, 7680, 10240}},
      {false, {10, 20, 30, 0}, {0, 0, 0, 0}},
      {true, {10, 20, 30, 40}, {2560, 5120, 7680, 4000}},
      {true, {10, 20, 30, 0}, {2560, 5120, 7680, 4000}},
  };
  page(1, 1);
  for (int apply = 0; apply < 2; ++apply) {  // no mask, no texture: apply changes nothing
    for (const Case& c : cases) {
      mrl::LayerRecord* rec = layer(2);
      rec->lock_alpha = c.lock ? 1 : 0;
      put(rec, 0, 0, before);
      // Arguments: source, a stride of 4 bytes, slot 2, position (0, 0), size 1 x 1, and the apply
      // flag.
      MRL_LoadRGBA32Layer(c.src.data(), 4, 2, 0, 0, 1, 1, apply);
      EXPECT_EQ(at(rec, 0, 0), c.want) << "lock=" << c.lock << " apply=" << apply;
    }
  }
}

TEST_F(PixelPage, CoverageLoadBranches) {
  struct Case {
    uint16_t mask;
    Px8 src;
    Px16 dst;
    Px16 want_unlocked;
    Px16 want_locked;
  };
  // The expected blends fit (s x c + d x (65535 - c)) >> 16 in unsigned 32-bit arithmetic. With c
  // = 33023, red is (51200 x 33023 + 16384 x 32512) >> 16 = 33927 and alpha is (32768 x 33023 +
  // 24576 x 32512) >> 16 = 28703. With source alpha 0, only 24576 x 32512 >> 16 = 12192 remains.
  // With destination alpha 0, alpha is 128 x 33023 >> 8 = 16511.
  const Case cases[] = {
      // full coverage: alpha 0 is written too (no clearing of the colour)
      {0xFFFF,
       {10, 20, 30, 0},
       {1000, 2000, 3000, 4000},
       {2560, 5120, 7680, 0},
       {2560, 5120, 7680, 4000}},
      // coverage 0: untouched
      {0x00FF,
       {10, 20, 30, 40},
       {1000, 2000, 3000, 4000},
       {1000, 2000, 3000, 4000},
       {1000, 2000, 3000, 4000}},
      // c = 33023, both alphas set: blend colour and alpha
      {0x80FF,
       {200, 100, 50, 128},
       {0x4000, 0x8000, 0xC000, 0x6000},
       {33927, 29155, 30833, 28703},
       {33927, 29155, 30833, 0x6000}},
      // source alpha 0: colour stays, alpha fades by D
      {0x80FF,
       {200, 100, 50, 0},
       {0x4000, 0x8000, 0xC000, 0x6000},
       {0x4000, 0x8000, 0xC000, 12192},
       {0x4000, 0x8000, 0xC000, 0x6000}},
      // destination alpha 0: colour taken, alpha (a x c) >> 8
      {0x80FF,
       {200, 100, 50, 128},
       {7, 8, 9, 0},
       {51200, 25600, 12800, 16511},
       {51200, 25600, 12800, 0}},
  };
  page(1, 1);
  for (const Case& c : cases) {
    for (int lock = 0; lock < 2; ++lock) {
      // The mask and the plane are rebuilt for every case and lock state, so each run starts from
      // the same destination.
      mask(c.mask);
      mrl::LayerRecord* rec = layer(2);
      rec->lock_alpha = static_cast<uint8_t>(lock);
      put(rec, 0, 0, c.dst);
      MRL_LoadRGBA32Into(c.src.data(), 4, 2, 0, 0, 1, 1);
      EXPECT_EQ(at(rec, 0, 0), lock ? c.want_locked : c.want_unlocked)
          << "mask=" << c.mask << " lock=" << lock;
    }
  }
}

TEST_F(PixelPage, CoverageLoadByTextureAndApplyFlagLowByte) {
  page(1, 1);
  texture(127);  // high-byte coverage 65279
  mrl::LayerRecord* rec = layer(2);
  const Px8 src = {200, 100, 50, 128};
  put(rec, 0, 0, {0x4000, 0x8000, 0xC000, 0x6000});
  // Only the apply flag's low byte counts. 0x100 reads as 0, so this is a plain load: colour
  // widened and alpha 128 << 8.
  MRL_LoadRGBA32Layer(src.data(), 4, 2, 0, 0, 1, 1, 0x100);  // low byte 0: plain
  EXPECT_EQ(at(rec, 0, 0), (Px16{51200, 25600, 12800, 32768}));
  put(rec, 0, 0, {0x4000, 0x8000, 0xC000, 0x6000});
  // Applied with c = 65279: red is (51200 x 65279 + 16384 x 256) >> 16 = 51063 and alpha is (32768
  // x 65279 + 24576 x 256) >> 16 = 32735.
  MRL_LoadRGBA32Layer(src.data(), 4, 2, 0, 0, 1, 1, 1);
  EXPECT_EQ(at(rec, 0, 0), (Px16{51063, 25627, 12941, 32735}));
}

TEST_F(PixelPage, LoadIsClippedToTheSlot) {
  page(8, 8);
  // The fill value 7 marks every value a load has not reached.
  mrl::LayerRecord* rec = layer(4, 8, 8, 7);
  // 12 x 2 source whose pixel (i, j) = (i, j, 0, 255).
  std::vector<uint8_t> src(12 * 2 * 4);
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 12; ++i) {
      uint8_t* p = &src[(j * 12 + i) * 4];
      p[0] = static_cast<uint8_t>(i);
      p[1] = static_cast<uint8_t>(j);
      p[2] = 0;
      p[3] = 255;
    }
  // Placed at x = -10, only source columns 10 and 11 land, on slot columns 0 and 1 in rows 5 and
  // 6.
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, 4, -10, 5, 12, 2, 0);
  EXPECT_EQ(at(rec, 0, 5), (Px16{10 << 8, 0, 0, 0xFF00}));
  EXPECT_EQ(at(rec, 1, 6), (Px16{11 << 8, 1 << 8, 0, 0xFF00}));
  EXPECT_EQ(at(rec, 2, 5), (Px16{7, 7, 7, 7}));
  EXPECT_EQ(at(rec, 0, 4), (Px16{7, 7, 7, 7}));
  // Leaving on the right and the bottom: cut there.
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, 4, 6, 7, 12, 2, 0);
  // At (6, 7) only source columns 0 and 1 of source row 0 fit on the 8 x 8 slot.
  EXPECT_EQ(at(rec, 6, 7), (Px16{0, 0, 0, 0xFF00}));
  EXPECT_EQ(at(rec, 7, 7), (Px16{1 << 8, 0, 0, 0xFF00}));
  EXPECT_EQ(at(rec, 5, 7), (Px16{7, 7, 7, 7}));
  // Entirely outside, bad slots, null source: nothing.
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, 4, 8, 0, 12, 2, 0);
  // At x = -12 the 12-wide source ends just left of column 0.
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, 4, -12, 0, 12, 2, 0);
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, 272, 0, 0, 12, 2, 0);
  MRL_LoadRGBA32Layer(src.data(), 12 * 4, -1, 0, 0, 12, 2, 0);
  MRL_LoadRGBA32Layer(nullptr, 12 * 4, 4, 0, 0, 12, 2, 0);
  // Pixel (0, 0) lies in the rows of the refused calls at (0, 0). Finding it still 7 shows none of
  // the five calls wrote.
  EXPECT_EQ(at(rec, 0, 0), (Px16{7, 7, 7, 7}));
}

TEST_F(PixelPage, CoverageLoadOnLargerSlotStaysOnThePage) {
  page(2, 2);
  mask(0x80FF);
  mrl::LayerRecord* rec = layer(4, 4, 4, 0);
  std::vector<uint8_t> src(4 * 4 * 4, 200);
  MRL_LoadRGBA32Layer(src.data(), 16, 4, 0, 0, 4, 4, 1);  // mask has no values beyond the page
  // Pixel (1, 1) is on the page with destination alpha 0, so its colour is taken and its alpha is
  // 200 x 33023 >> 8 = 25799. Slot pixels outside the 2 x 2 page stay 0.
  EXPECT_EQ(at(rec, 1, 1), (Px16{51200, 51200, 51200, (200u * 33023u) >> 8}));
  EXPECT_EQ(at(rec, 2, 1), (Px16{0, 0, 0, 0}));
  EXPECT_EQ(at(rec, 0, 3), (Px16{0, 0, 0, 0}));
}

TEST_F(PixelPage, LoadRGBA32WithoutCurrentLayerDoesNothing) {
  page(2, 2);
  const uint8_t src[16] = {};
  // With no current layer, the load and both reads must leave the buffer untouched.
  mrl::g_layers.current = nullptr;
  MRL_LoadRGBA32(src, 8, 1);
  uint8_t out[16];
  std::memset(out, 0xAB, sizeof out);
  MRL_GetRGBA32(out, 8);
  MRL_GetRGB24(out, 6);
  EXPECT_EQ(out[0], 0xAB);
  mrl::LayerRecord* rec = layer(6);
  make_current(6);
  // A current slot with a null plane must be refused by load, clear and read alike.
  mrl::heap_free(rec->pixels);  // current slot without pixels
  rec->pixels = nullptr;
  MRL_LoadRGBA32(src, 8, 0);
  MRL_Clear(1, 2, 3, 4);
  MRL_GetRGBA32(out, 8);
  EXPECT_EQ(out[0], 0xAB);
}

// ---- RGB24 loads and MRL_Load

TEST_F(PixelPage, LoadRGB24WritesColourOnly) {
  page(3, 1);
  mrl::LayerRecord* rec = layer(2);
  make_current(2);
  uint16_t* m = mask(0xFFFF);
  // The three columns get full coverage, coverage from high byte 0x80, and no coverage.
  m[1] = 0x80FF;
  m[2] = 0x00FF;
  const uint8_t src[9] = {200, 100, 50, 200, 100, 50, 200, 100, 50};
  for (int x = 0; x < 3; ++x) put(rec, x, 0, {0x4000, 0x8000, 0xC000, 0x1234});
  // Applied: column 0 takes the colour, column 1 blends as in CoverageLoadBranches, and column 2
  // is left alone. Alpha 0x1234 is never written.
  MRL_LoadRGB24(src, 9, 1);
  EXPECT_EQ(at(rec, 0, 0), (Px16{51200, 25600, 12800, 0x1234}));
  EXPECT_EQ(at(rec, 1, 0), (Px16{33927, 29155, 30833, 0x1234}));
  EXPECT_EQ(at(rec, 2, 0), (Px16{0x4000, 0x8000, 0xC000, 0x1234}));
  // Not applied, the mask is ignored and column 2 is written too.
  MRL_LoadRGB24(src, 9, 0);
  EXPECT_EQ(at(rec, 2, 0), (Px16{51200, 25600, 12800, 0x1234}));
}

TEST_F(PixelPage, LoadRGB24ToAlphaWritesGreyWithTheSixteenBitRule) {
  page(3, 1);
  mrl::LayerRecord* rec = layer(2);
  make_current(2);
  uint16_t* m = mask(0xFFFF);
  m[1] = 0x80FF;  // 16-bit coverage 33022
  m[2] = 0x0000;
  const uint8_t src[9] = {200, 100, 50, 200, 100, 50, 200, 100, 50};  // grey 116
  for (int x = 0; x < 3; ++x) put(rec, x, 0, {1, 2, 3, 0x6000});
  // Grey 116 widens to 29696. At column 1, (29696 x 33022 + 24576 x 32513) >> 16 = 27155, and mask
  // 0 leaves column 2 alone. Colours stay.
  MRL_LoadRGB24ToAlpha(src, 9, 1);
  EXPECT_EQ(at(rec, 0, 0), (Px16{1, 2, 3, 116 << 8}));
  EXPECT_EQ(at(rec, 1, 0), (Px16{1, 2, 3, 27155}));
  EXPECT_EQ(at(rec, 2, 0), (Px16{1, 2, 3, 0x6000}));
  MRL_LoadRGB24ToAlpha(src, 9, 0);
  EXPECT_EQ(at(rec, 2, 0), (Px16{1, 2, 3, 116 << 8}));
}

TEST_F(PixelPage, LoadBGR24SwapsToRGBOpaqueAndClipsToThePage) {
  page(2, 2);
  mrl::LayerRecord* rec = layer(2, 3, 3, 5);
  make_current(2);
  // 3 x 3 source with 1 byte of row padding; pixel = (b, g, r) = (x, y, 9).
  uint8_t src[3 * 10] = {};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      src[y * 10 + x * 3 + 0] = static_cast<uint8_t>(x);
      src[y * 10 + x * 3 + 1] = static_cast<uint8_t>(y);
      src[y * 10 + x * 3 + 2] = 9;
    }
  // Stride 10 bytes with a 3 x 3 source. Bytes arrive as b, g, r and are stored as r, g, b with
  // alpha 0xFFFF, so (1, 1) reads (9, 1, 1) << 8. Only the 2 x 2 page part is written, and the
  // rest of the 3 x 3 slot keeps 5.
  MRL_Load(src, 10, 3, 3);
  EXPECT_EQ(at(rec, 1, 1), (Px16{9 << 8, 1 << 8, 1 << 8, 0xFFFF}));
  EXPECT_EQ(at(rec, 2, 1), (Px16{5, 5, 5, 5}));  // beyond the page
  EXPECT_EQ(at(rec, 0, 2), (Px16{5, 5, 5, 5}));
}

// ---- RGBA64 copies

TEST_F(PixelPage, RGBA64CopiesReachOnlyWhatPageAndPlaneShare) {
  page(3, 2);
  std::vector<uint16_t> src(3 * 2 * 4);
  // Values 0x0101 x (i + 1) make every position distinct.
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>(0x0101 * (i + 1));
  mrl::LayerRecord* full = layer(2);
  MRL_SetLayerData(src.data(), 2);
  EXPECT_EQ(0, std::memcmp(full->pixels, src.data(), src.size() * 2));

  mrl::LayerRecord* small = layer(3, 2, 1, 0);  // smaller than the page
  // Copying into a 2 x 1 slot reaches only the area that both planes and the page share.
  MRL_CopyLayerData(2, 3);
  EXPECT_EQ(at(small, 1, 0), at(full, 1, 0));
  mrl::LayerRecord* wide = layer(5, 4, 3, 0);  // larger than the page
  // Stride 24 bytes. The 4 x 3 slot receives only the 3 x 2 page area, so column 3 and row 2 stay
  // zero.
  MRL_SetRGBA64Layer(src.data(), 3 * 8, 5);
  EXPECT_EQ(at(wide, 2, 1), at(full, 2, 1));
  EXPECT_EQ(at(wide, 3, 1), (Px16{0, 0, 0, 0}));
  EXPECT_EQ(at(wide, 0, 2), (Px16{0, 0, 0, 0}));

  std::vector<uint16_t> out(3 * 2 * 4, 0xEEEE);
  MRL_GetLayerData(out.data(), 3);  // only the 2 x 1 the slot holds
  EXPECT_EQ(out[4], at(full, 1, 0)[0]);
  // Nothing past the first two pixels, out[0] to out[7], is written.
  EXPECT_EQ(out[8], 0xEEEE);
  EXPECT_EQ(out[12], 0xEEEE);
  // Stride in bytes with padding.
  std::vector<uint16_t> padded(2 * 16, 0xEEEE);
  // A stride of 32 bytes is 16 values per row: 12 for three pixels plus 4 of padding, which keeps
  // 0xEEEE. padded[24] is row 1, pixel 2.
  MRL_GetRGBA64Layer(padded.data(), 32, 2);
  EXPECT_EQ(padded[16 + 8], at(full, 2, 1)[0]);
  EXPECT_EQ(padded[12], 0xEEEE);
  // Slot 9 has no plane, so nothing is copied. Copying slot 2 onto itself leaves it unchanged.
  MRL_CopyLayerData(2, 9);  // empty destination
  MRL_CopyLayerData(2, 2);
  EXPECT_EQ(0, std::memcmp(full->pixels, src.data(), src.size() * 2));
}

TEST_F(PixelPage, GetRGBA64LayerRectClipsToPageAndSlot) {
  page(4, 4);
  mrl::LayerRecord* rec = layer(2);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      put(rec, x, y, {static_cast<uint16_t>(x), static_cast<uint16_t>(y), 0, 1});
  std::vector<uint16_t> out(3 * 3 * 4, 0xEEEE);
  // Output pixel (i, j) maps to page (2 + i, j - 1). Row -1 and column 4 fall off the page, and
  // their places in the output keep 0xEEEE.
  MRL_GetRGBA64LayerRect(out.data(), 3 * 8, 2, 2, -1, 3, 3);  // leaves right and top
  auto px = [&](int i, int j) {
    const uint16_t* p = &out[(j * 3 + i) * 4];
    return Px16{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(0, 0), (Px16{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
  EXPECT_EQ(px(0, 1), (Px16{2, 0, 0, 1}));
  EXPECT_EQ(px(1, 2), (Px16{3, 1, 0, 1}));
  EXPECT_EQ(px(2, 2), (Px16{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}));
}

// ---- reads

TEST_F(PixelPage, ReadsToEightBitsKeepRowPadding) {
  page(2, 2);
  mrl::LayerRecord* rec = layer(7);
  make_current(7);
  put(rec, 0, 0, {0x1000, 0x2000, 0x3000, 0x40FF});
  put(rec, 1, 1, {0xFFFF, 0x0001, 0x8000, 0x7F00});
  uint8_t rgba[2 * 9];
  std::memset(rgba, 0xEE, sizeof rgba);
  // A stride of 9 bytes is two pixels plus one padding byte per row, and the padding must stay
  // 0xEE. Pixel (1, 1) starts at byte 13.
  MRL_GetRGBA32Layer(rgba, 9, 7);
  EXPECT_EQ((Px8{rgba[0], rgba[1], rgba[2], rgba[3]}), (Px8{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ((Px8{rgba[13], rgba[14], rgba[15], rgba[16]}), (Px8{0xFF, 0x00, 0x80, 0x7F}));
  EXPECT_EQ(rgba[8], 0xEE);
  uint8_t rgb[2 * 7];
  std::memset(rgb, 0xEE, sizeof rgb);
  // RGB stride 7: pixel (1, 1) starts at byte 10 and byte 6 is padding.
  MRL_GetRGB24Layer(rgb, 7, 7);
  EXPECT_EQ(rgb[0], 0x10);
  EXPECT_EQ(rgb[7 + 3], 0xFF);
  EXPECT_EQ(rgb[7 + 5], 0x80);
  EXPECT_EQ(rgb[6], 0xEE);
  // The alpha's high byte goes into all three colours: 0x40 for pixel (0, 0) and 0x7F for pixel
  // (1, 1).
  MRL_GetRGB24FromAlpha(rgb, 7);
  EXPECT_EQ((Px8{rgb[0], rgb[1], rgb[2], 0}), (Px8{0x40, 0x40, 0x40, 0}));
  EXPECT_EQ((Px8{rgb[10], rgb[11], rgb[12], 0}), (Px8{0x7F, 0x7F, 0x7F, 0}));
  uint8_t cur[2 * 8];
  // Packed rows of 6 bytes here, so pixel (1, 1) starts at byte 9.
  MRL_GetRGB24(cur, 6);
  EXPECT_EQ(cur[9], 0xFF);
}

// ---- converters

TEST_F(PixelPage, RectToRGBA32KeepsTheApplicationsEdgeRule) {
  page(4, 3);
  std::vector<uint16_t> src(4 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint16_t* p = &src[(y * 4 + x) * 4];
      p[0] = static_cast<uint16_t>(x << 8);
      p[1] = static_cast<uint16_t>(y << 8);
      p[2] = 0x0FFF;
      p[3] = 0xFF00;
    }
  std::vector<uint8_t> out(4 * 3 * 4, 0xEE);
  MRL_RGBA64RectToRGBA32(src.data(), 0, 0, 4, 3, 4, 3, out.data());
  // (W - 1) x (H - 1) = 3 x 2 pixels in packed rows of 3.
  EXPECT_EQ((Px8{out[0], out[1], out[2], out[3]}), (Px8{0, 0, 0x0F, 0xFF}));
  // Output pixel 5 is page pixel (2, 1), and output pixel 6 is never written.
  EXPECT_EQ((Px8{out[(1 * 3 + 2) * 4], out[(1 * 3 + 2) * 4 + 1], 0, 0}), (Px8{2, 1, 0, 0}));
  EXPECT_EQ(out[6 * 4], 0xEE);
  // Negative corner moves to 0; a rectangle inside the page is kept.
  std::fill(out.begin(), out.end(), 0xEE);
  // Corner (-1, 1) moves to (0, 1) and the width of 2 is kept, so page pixels (0, 1) and (1, 1)
  // are written and out[8] is not.
  MRL_RGBA64RectToRGBA32(src.data(), -1, 1, 2, 1, 4, 3, out.data());
  EXPECT_EQ((Px8{out[0], out[1], out[4], out[5]}), (Px8{0, 1, 1, 1}));
  EXPECT_EQ(out[8], 0xEE);
  MRL_RGBA64RectToRGBA32(src.data(), 4, 0, 1, 1, 4, 3, out.data());  // nothing left
  EXPECT_EQ(out[8], 0xEE);
}

TEST_F(PixelPage, RectToRGB24CopiesOnlyThePartOnThePage) {
  page(4, 3);
  std::vector<uint16_t> src(4 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      uint16_t* p = &src[(y * 4 + x) * 4];
      p[0] = static_cast<uint16_t>(x << 8);
      p[1] = static_cast<uint16_t>(y << 8);
      p[2] = 0xAB00;
    }
  std::vector<uint8_t> out(3 * 3 * 3, 0xEE);
  // Rectangle (2, 1) of size 3 x 3 writes rows of 3 pixels. Only page columns 2 and 3 and rows 1
  // and 2 exist, so the rest stays 0xEE.
  MRL_RGBA64RectToRGBA24(src.data(), 2, 1, 3, 3, 4, 3, out.data());
  auto px = [&](int i, int j) {
    const uint8_t* p = &out[(j * 3 + i) * 3];
    return Px8{p[0], p[1], p[2], 0};
  };
  EXPECT_EQ(px(0, 0), (Px8{2, 1, 0xAB, 0}));
  EXPECT_EQ(px(1, 1), (Px8{3, 2, 0xAB, 0}));
  EXPECT_EQ(px(2, 0), (Px8{0xEE, 0xEE, 0xEE, 0}));  // column 4 is off the page
  EXPECT_EQ(px(0, 2), (Px8{0xEE, 0xEE, 0xEE, 0}));  // row 3 is off the page
  // Full page: no edge rule here, every pixel.
  std::vector<uint8_t> all(4 * 3 * 3, 0xEE);
  MRL_RGBA64RectToRGBA24(src.data(), 0, 0, 4, 3, 4, 3, all.data());
  // Pixel (3, 2), the page's last, is written with red 3 and green 2.
  EXPECT_EQ(all[(2 * 4 + 3) * 3], 3);
  EXPECT_EQ(all[(2 * 4 + 3) * 3 + 1], 2);
}

TEST_F(PixelPage, BlockConvertersIgnoreThePositionArguments) {
  page(3, 2);
  std::vector<uint16_t> src(3 * 2 * 4);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint16_t>((i + 1) << 8);
  uint8_t a[2 * 2 * 4], b[2 * 2 * 4];
  // A stride of 24 bytes is one 3-pixel source row. a[8] to a[11] is source pixel (0, 1), with
  // values 13 to 16 shifted up by 8.
  MRL_GetRGBA32FromRGBA64Rect(a, 8, src.data(), 3 * 8, 0, 0, 2, 2);
  MRL_GetRGBA32FromRGBA64Rect(b, 8, src.data(), 3 * 8, 50, -7, 2, 2);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
  EXPECT_EQ((Px8{a[8], a[9], a[10], a[11]}), (Px8{13, 14, 15, 16}));
  uint8_t c[2 * 2 * 4];
  MRL_GetRGBA32FromRGBA64(c, 8, 2, 2, src.data(), 3 * 8);
  EXPECT_EQ(0, std::memcmp(a, c, sizeof a));
  uint8_t rgb[2 * 6];
  // Starting one pixel into the source, the first pixel is (5, 6, 7). rgb[6] opens the second row
  // with source pixel 4, red 17.
  MRL_GetRGB24FromRGBA64Rect(rgb, 6, src.data() + 4, 3 * 8, 1, 0, 2, 2);
  EXPECT_EQ((Px8{rgb[0], rgb[1], rgb[2], rgb[6]}), (Px8{5, 6, 7, 17}));
  uint8_t page_rgb[2 * 9];
  // Page-sized 3 x 2 with 9-byte rows: bytes 15 to 17 are pixel (2, 1), values 21 to 23.
  MRL_GetRGB24FromRGBA64(page_rgb, 9, src.data(), 3 * 8);
  EXPECT_EQ((Px8{page_rgb[15], page_rgb[16], page_rgb[17], 0}), (Px8{21, 22, 23, 0}));
  // Null buffers on either side must return without writing.
  MRL_GetRGBA32FromRGBA64(nullptr, 8, 2, 2, src.data(), 24);
  MRL_GetRGB24FromRGBA64(page_rgb, 9, nullptr, 24);
}

TEST(PixelConverters, PackedEightBitForms) {
  const uint8_t rgba[8] = {10, 20, 30, 40, 200, 100, 51, 250};
  const uint8_t rgb[6] = {1, 2, 4, 255, 255, 254};
  uint8_t out24[6];
  // Alpha goes into all three colour bytes.
  MRL_RGBAlphaToRGB(out24, 2, 1, rgba);
  EXPECT_EQ(0, std::memcmp(out24, bytes({40, 40, 40, 250, 250, 250}).data(), 6));
  MRL_RGBAToRGB(out24, 2, 1, rgba);
  EXPECT_EQ(0, std::memcmp(out24, bytes({10, 20, 30, 200, 100, 51}).data(), 6));
  uint8_t out32[8];
  std::memcpy(out32, rgba, 8);
  MRL_RGBToRGBAlpha(out32, 2, 1, rgb);  // grey (1+2+4)/3 = 2, 764/3 = 254
  EXPECT_EQ(0, std::memcmp(out32, bytes({10, 20, 30, 2, 200, 100, 51, 254}).data(), 8));
  // Colours are copied and alpha is again the grey.
  MRL_RGBToRGBA(out32, 2, 1, rgb);
  EXPECT_EQ(0, std::memcmp(out32, bytes({1, 2, 4, 2, 255, 255, 254, 254}).data(), 8));

  uint16_t wide[8];
  // Widening shifts each byte up by 8 (250 becomes 250 << 8), and narrowing keeps the high byte,
  // so the round trip returns the original bytes.
  mrl::RGBA32ToRGBA64Rows(rgba, wide, 1, 2);
  EXPECT_EQ(wide[7], 250 << 8);
  uint8_t back[8];
  mrl::RGBA64ToRGBA32Rows(wide, back, 2, 1);
  EXPECT_EQ(0, std::memcmp(back, rgba, 8));
}

// ---- clears

TEST_F(PixelPage, ClearsOfLayersAndBuffers) {
  page(2, 2);
  // A 3 x 1 plane on a 2 x 2 page. Clears cover the slot's own width, so pixel (2, 0) is reached.
  mrl::LayerRecord* rec = layer(2, 3, 1, 9);  // own size, not the page's
  make_current(2);
  MRL_Clear(1, 2, 255, 0x1FF);  // 8-bit values: only the low byte counts
  // Low bytes 1, 2, 0xFF and 0xFF widen to 0x100, 0x200, 0xFF00 and 0xFF00.
  EXPECT_EQ(at(rec, 2, 0), (Px16{0x100, 0x200, 0xFF00, 0xFF00}));
  MRL_ClearLayer(2, 0, 0, 0, 0);
  EXPECT_EQ(at(rec, 2, 0), (Px16{0, 0, 0, 0}));
  // Slot 300 must be refused.
  MRL_ClearLayer(300, 1, 1, 1, 1);

  uint16_t buf64[2 * 12];
  std::fill(std::begin(buf64), std::end(buf64), 0xEEEE);
  // A stride of 24 bytes is 12 values: 8 for the two page pixels and 4 of padding. Alpha 0x10000
  // keeps only its low 16 bits, 0, and buf64[16] is row 1, pixel 1.
  MRL_ClearRGBA64(buf64, 24, 0x1234, 0, 0xFFFF, 0x10000);
  EXPECT_EQ((Px16{buf64[16], buf64[17], buf64[18], buf64[19]}), (Px16{0x1234, 0, 0xFFFF, 0}));
  EXPECT_EQ(buf64[8], 0xEEEE);
  uint8_t buf32[2 * 10];
  std::fill(std::begin(buf32), std::end(buf32), 0xEE);
  // Stride 10 bytes: pixel (1, 1) is at byte 14 and byte 8 is padding.
  MRL_ClearRGBA32(buf32, 10, 1, 2, 3, 4);
  EXPECT_EQ((Px8{buf32[14], buf32[15], buf32[16], buf32[17]}), (Px8{1, 2, 3, 4}));
  EXPECT_EQ(buf32[8], 0xEE);
  uint8_t packed[3 * 4];
  // Packed 3 x 1, so pixel 2 is at byte 8.
  MRL_ClearRGBA32Buf(packed, 3, 1, 5, 6, 7, 8);
  EXPECT_EQ((Px8{packed[8], packed[9], packed[10], packed[11]}), (Px8{5, 6, 7, 8}));
}

TEST_F(PixelPage, ClearMaskedBlendsByTheFullMaskValue) {
  page(3, 1);
  mrl::LayerRecord* rec = layer(2);
  make_current(2);
  const Px16 old = {0x4000, 0x8000, 0xC000, 0x1000};
  for (int x = 0; x < 3; ++x) put(rec, x, 0, old);
  uint16_t* m = mask(0xFFFF, /*enabled=*/false);
  m[1] = 0x8000;
  m[2] = 0;
  // While the mask is disabled, its value 0 at column 2 is ignored.
  MRL_ClearMasked(200, 100, 50, 7);  // mask off: a plain clear
  EXPECT_EQ(at(rec, 2, 0), (Px16{200 << 8, 100 << 8, 50 << 8, 7 << 8}));
  for (int x = 0; x < 3; ++x) put(rec, x, 0, old);
  mrl::g_mask.enabled = 1;
  // Blending uses the full 16-bit mask. At 0x8000, red is (51200 x 32768 + 16384 x 32767) >> 16 =
  // 33791, and that pixel's alpha comes out 0xFFFF. Mask 0 leaves column 2 alone.
  MRL_ClearMasked(200, 100, 50, 7);
  EXPECT_EQ(at(rec, 0, 0), (Px16{200 << 8, 100 << 8, 50 << 8, 7 << 8}));
  EXPECT_EQ(at(rec, 1, 0), (Px16{33791, 29183, 30975, 0xFFFF}));  // about halfway, opaque
  EXPECT_EQ(at(rec, 2, 0), old);
}

TEST_F(PixelPage, ClearMaskedAlphaIsACoverageLoad) {
  page(2, 1);
  mrl::LayerRecord* rec = layer(2);
  make_current(2);
  const Px16 old = {0x4000, 0x8000, 0xC000, 0x6000};
  // Mask off, not locked: plain clear, alpha 0 included.
  put(rec, 0, 0, old);
  MRL_ClearMaskedAlpha(200, 100, 50, 0);
  EXPECT_EQ(at(rec, 0, 0), (Px16{200 << 8, 100 << 8, 50 << 8, 0}));
  // Locked: the alpha stays.
  rec->lock_alpha = 1;
  put(rec, 0, 0, old);
  // Source alpha 128 is ignored and 0x6000 remains.
  MRL_ClearMaskedAlpha(200, 100, 50, 128);
  EXPECT_EQ(at(rec, 0, 0), (Px16{200 << 8, 100 << 8, 50 << 8, 0x6000}));
  // Mask on: high-byte coverage blends (c = 33023 at column 1, 0 at column 0).
  rec->lock_alpha = 0;
  uint16_t* m = mask(0x00FF);
  m[1] = 0x80FF;
  put(rec, 0, 0, old);
  put(rec, 1, 0, old);
  // The same numbers as CoverageLoadBranches at c = 33023: red 33927 and alpha 28703. Column 0, at
  // high byte 0, is untouched.
  MRL_ClearMaskedAlpha(200, 100, 50, 128);
  EXPECT_EQ(at(rec, 0, 0), old);
  EXPECT_EQ(at(rec, 1, 0), (Px16{33927, 29155, 30833, 28703}));
}

TEST_F(PixelPage, ClearMaskedAlphaDoesNothingWhenTheBufferCannotBeHad) {
  page(2, 1);
  mrl::LayerRecord* rec = layer(2);
  make_current(2);
  mask(0xFFFF);
  put(rec, 0, 0, {1, 2, 3, 4});
  // The hook answers true for every request, so the allocation the masked clear needs fails. The
  // hook is removed before the check so later allocations are not refused.
  mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_ClearMaskedAlpha(200, 100, 50, 128);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(at(rec, 0, 0), (Px16{1, 2, 3, 4}));
}

// ---- alpha adjustments

TEST_F(PixelPage, AlphaByMaskAndTextureUsesTheSixteenBitRule) {
  page(3, 2);
  std::vector<uint8_t> buf(3 * 2 * 4, 200);
  MRL_AdjustRGBA32ByMaskAndTexture(buf.data(), 3, 2);  // mask off, no texture: nothing
  EXPECT_EQ(buf[3], 200);
  uint16_t* m = mask(0xFFFF);
  m[1] = 0x80FF;  // 33022
  m[2] = 0x0000;
  uint8_t* t = texture(200);
  t[3] = 127;  // 65023
  t[4] = 4;    // 2047
  // Alpha becomes a x c >> 16: 200 x 33022 >> 16 = 100 and mask 0 gives 0. Texture 127 gives 200 x
  // 65023 >> 16 = 198, texture 4 gives 200 x 2047 >> 16 = 6, and texture 200 is full.
  MRL_AdjustRGBA32ByMaskAndTexture(buf.data(), 3, 2);
  const uint8_t want[6] = {200, 100, 0, 198, 6, 200};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buf[i * 4 + 3], want[i]) << i;
  EXPECT_EQ(buf[4], 200);  // colour untouched
}

TEST_F(PixelPage, AlphaRectByMaskAndTextureTouchesOnlyThePage) {
  page(3, 2);
  uint16_t* m = mask(0x80FF);  // 33022 everywhere
  // Page pixel 0 is set to full coverage, but it lies outside both rectangles below.
  m[0] = 0xFFFF;
  // 2 x 2 buffer at (-1, 1): only its pixel (1, 0) lies on the page, at (0, 1).
  std::vector<uint8_t> buf(2 * 2 * 4, 200);
  MRL_AdjustRGBA32RectByMaskAndTexture(buf.data(), -1, 1, 2, 2);
  const uint8_t want[4] = {200, 100, 200, 200};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i * 4 + 3], want[i]) << i;
  // At (2, 0): pixel (0, 0) -> page (2, 0), pixel (0, 1) -> page (2, 1).
  std::fill(buf.begin(), buf.end(), 200);
  // Page pixels (2, 0) and (2, 1) are mask indexes 2 and 5, both 33022, which gives 100. The
  // buffer's right column, at page x = 3, stays.
  MRL_AdjustRGBA32RectByMaskAndTexture(buf.data(), 2, 0, 2, 2);
  const uint8_t want2[4] = {100, 200, 100, 200};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(buf[i * 4 + 3], want2[i]) << i;
}

TEST(PixelAlpha, PreAndPostFilterEightBit) {
  struct Case {
    Px8 in, pre, post;
  };
  // Pre keeps (c + 1) x a / 255, truncated: 101 x 128 / 255 = 50. Post gives c x 255 / a, capped:
  // 100 x 255 / 128 = 199, and 200 x 255 / 100 is capped at 255. Post raises alpha 254 to 255, and
  // alpha 0 and 255 change nothing.
  const Case cases[] = {
      {{100, 50, 0, 128}, {50, 25, 0, 128}, {199, 99, 0, 128}},
      {{255, 255, 255, 254}, {254, 254, 254, 254}, {255, 255, 255, 255}},
      {{100, 50, 0, 254}, {100, 50, 0, 254}, {100, 50, 0, 255}},
      {{200, 10, 0, 100}, {78, 4, 0, 100}, {255, 25, 0, 100}},
      {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
      {{10, 10, 10, 0}, {10, 10, 10, 0}, {10, 10, 10, 0}},
      {{10, 10, 10, 255}, {10, 10, 10, 255}, {10, 10, 10, 255}},
  };
  for (const Case& c : cases) {
    Px8 pre = c.in, post = c.in;
    MRL_AdjustRGBA32PreFilter(pre.data(), 1, 1);
    MRL_AdjustRGBA32PostFilter(post.data(), 1, 1);
    EXPECT_EQ(pre, c.pre) << int(c.in[0]) << "," << int(c.in[3]);
    EXPECT_EQ(post, c.post) << int(c.in[0]) << "," << int(c.in[3]);
  }
}

// The four-pixel forms against the formulas written out plainly, for every
// colour and alpha, at every position of a row (the row's length leaves a
// tail for the per-pixel form).
TEST(PixelAlpha, PreAndPostFilterMatchThePlainFormulas) {
  // A 257-pixel row leaves one pixel after the four-pixel blocks. Alpha is i / 256, cut to a byte.
  const int32_t w = 257, h = 256;
  std::vector<uint8_t> in(size_t(w) * h * 4);
  for (size_t i = 0; i < in.size() / 4; ++i) {
    const auto c = static_cast<uint8_t>(i), a = static_cast<uint8_t>(i / 256);
    in[i * 4 + 0] = c;
    in[i * 4 + 1] = static_cast<uint8_t>(255 - c);
    in[i * 4 + 2] = static_cast<uint8_t>(c * 7);
    in[i * 4 + 3] = a;
  }
  std::vector<uint8_t> pre = in, post = in;
  MRL_AdjustRGBA32PreFilter(pre.data(), w, h);
  MRL_AdjustRGBA32PostFilter(post.data(), w, h);
  for (size_t i = 0; i < in.size(); i += 4) {
    const uint32_t a = in[i + 3];
    const bool edge = a == 0 || a == 255;
    for (int k = 0; k < 3; ++k) {
      const uint8_t c = in[i + k];
      const auto want_pre = edge ? c : static_cast<uint8_t>(static_cast<float>(c + 1u) * static_cast<float>(a) * (1.0f / 255.0f));
      // Post multiplies by the reciprocal of a / 255 in float rather than dividing, so results can
      // differ from integer division by one unit.
      const float f = 1.0f / (static_cast<float>(a) * (1.0f / 255.0f));
      const auto want_post = edge ? c : static_cast<uint8_t>(std::min<int64_t>(static_cast<int64_t>(static_cast<float>(c) * f), 255));
      ASSERT_EQ(pre[i + k], want_pre) << "c=" << int(c) << " a=" << a;
      ASSERT_EQ(post[i + k], want_post) << "c=" << int(c) << " a=" << a;
    }
    ASSERT_EQ(pre[i + 3], a);
    // Only alpha 254 changes, to 255, and only in post.
    ASSERT_EQ(post[i + 3], a == 254 ? 255u : a);
  }
}

TEST(PixelAlpha, SinglePrecisionDivisionStaysWithinOneUnit) {
  // Every colour and alpha: within one unit of trunc(C x 255 / a), capped.
  std::vector<uint8_t> buf(256 * 254 * 4);
  for (int a = 1; a < 255; ++a)
    for (int c = 0; c < 256; ++c) {
      uint8_t* p = &buf[((a - 1) * 256 + c) * 4];
      p[0] = p[1] = p[2] = static_cast<uint8_t>(c);
      p[3] = static_cast<uint8_t>(a);
    }
  MRL_AdjustRGBA32PostFilter(buf.data(), 256, 254);
  for (int a = 1; a < 255; ++a)
    for (int c = 0; c < 256; ++c) {
      // The exact integer quotient, capped at 255; for example c = 100 and a = 128 give 199.
      const int exact = std::min(c * 255 / a, 255);
      const int got = buf[((a - 1) * 256 + c) * 4];
      ASSERT_LE(std::abs(got - exact), 1) << "c=" << c << " a=" << a;
    }
}

TEST(PixelAlpha, ForAlphaCompDividesWhenTheFlagIsSet) {
  // This test has no fixture, so the page geometry is saved and restored by hand.
  mrl::PageGeometry saved = mrl::g_page;
  mrl::g_page.width = 3;
  mrl::g_page.height = 1;
  uint8_t buf[12] = {100, 50, 0, 254, 200, 10, 0, 100, 9, 9, 9, 0};
  uint8_t copy[12];
  std::memcpy(copy, buf, 12);
  MRL_AdjustRGBA32ForAlphaComp(0x100, buf);  // low byte 0
  EXPECT_EQ(0, std::memcmp(buf, copy, 12));
  MRL_AdjustRGBA32ForAlphaComp(1, buf);
  // With the flag set, colours are divided as in the post filter (200 becomes 255 and 10 becomes
  // 25 at alpha 100), but alpha 254 is not raised to 255, and the alpha-0 pixel is skipped.
  EXPECT_EQ(0, std::memcmp(buf, bytes({100, 50, 0, 254, 255, 25, 0, 100, 9, 9, 9, 0}).data(), 12));
  mrl::g_page = saved;
}

TEST(PixelAlpha, PreAndPostFilterSixteenBit) {
  struct Case {
    Px16 in, pre, post;
  };
  // Pre gives c x a / 65535, so 0x8000 x 0x8000 / 65535 = 16384. Post gives c x 65535 / a, capped,
  // so 0x4000 at alpha 0x8000 gives 32767 and 0xFFFF at alpha 1 is capped at 65535.
  const Case cases[] = {
      {{0x8000, 0x4000, 0, 0x8000}, {16384, 8192, 0, 0x8000}, {65535, 32767, 0, 0x8000}},
      {{1000, 65535, 0, 65535}, {1000, 65535, 0, 65535}, {1000, 65535, 0, 65535}},
      {{0xFFFF, 1, 0, 1}, {1, 0, 0, 1}, {65535, 65535, 0, 1}},
      {{5, 6, 7, 0}, {5, 6, 7, 0}, {5, 6, 7, 0}},
  };
  for (const Case& c : cases) {
    Px16 pre = c.in, post = c.in;
    MRL_AdjustRGBA64PreFilter(pre.data(), 1, 1);
    MRL_AdjustRGBA64PostFilter(post.data(), 1, 1);
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(pre[k], c.pre[k], 1) << k;  // single precision: one unit
      EXPECT_NEAR(post[k], c.post[k], 1) << k;
    }
    EXPECT_EQ(pre[3], c.in[3]);
  }
}

// ---- parallel loops

TEST_F(PixelPage, ParallelLoopsGiveTheSameResultOnOneAndEightThreads) {
  const int32_t W = 203, H = 157;  // odd sizes: uneven blocks of rows
  page(W, H);
  std::mt19937 rng(7);
  const uint64_t n = mrl::pixel_count(W, H);
  uint16_t* m = mask(0);
  uint8_t* t = texture(0);
  for (uint64_t i = 0; i < n; ++i) {
    m[i] = static_cast<uint16_t>(rng());
    t[i] = static_cast<uint8_t>(rng() % 256);
  }
  std::vector<uint8_t> src8(n * 4);
  std::vector<uint16_t> base(n * 4);
  for (auto& v : src8) v = static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng());
  for (auto& v : base) v = static_cast<uint16_t>(rng() % 4 == 0 ? 0 : rng());

  // Loads at (-3, 2), so clipping and offsets are included. Every lock and apply pair is loaded
  // and read back, and the filter outputs are appended, all into one vector that is compared
  // whole.
  auto run = [&](int threads) {
    ipltest::use_threads(threads);
    std::vector<uint16_t> out;
    for (int lock = 0; lock < 2; ++lock)
      for (int apply = 0; apply < 2; ++apply) {
        mrl::LayerRecord* rec = layer(2);
        rec->lock_alpha = static_cast<uint8_t>(lock);
        std::memcpy(rec->pixels, base.data(), n * 8);
        MRL_LoadRGBA32Layer(src8.data(), W * 4, 2, -3, 2, W, H, apply);
        out.insert(out.end(), rec->pixels, rec->pixels + n * 4);
        std::vector<uint8_t> read(n * 4);
        MRL_GetRGBA32Layer(read.data(), W * 4, 2);
        out.insert(out.end(), read.begin(), read.end());
      }
    std::vector<uint8_t> post(src8);
    MRL_AdjustRGBA32PostFilter(post.data(), W, H);
    out.insert(out.end(), post.begin(), post.end());
    std::vector<uint16_t> pre(base);
    MRL_AdjustRGBA64PreFilter(pre.data(), W, H);
    out.insert(out.end(), pre.begin(), pre.end());
    return out;
  };
  const std::vector<uint16_t> one = run(1);
  const std::vector<uint16_t> eight = run(8);
  ipltest::use_threads(0);
  EXPECT_TRUE(one == eight);
}

// The branch-free plain load against the per-pixel rule, over seeded inputs.
TEST_F(PixelPage, PlainLoadMatchesThePerPixelRule) {
  const int32_t W = 97, H = 31;
  page(W, H);
  std::mt19937 rng(11);
  const uint64_t n = mrl::pixel_count(W, H);
  std::vector<uint8_t> src(n * 4);
  std::vector<uint16_t> base(n * 4);
  for (auto& v : src) v = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
  for (auto& v : base) v = static_cast<uint16_t>(rng());
  for (int lock = 0; lock < 2; ++lock) {
    mrl::LayerRecord* rec = layer(2);
    rec->lock_alpha = static_cast<uint8_t>(lock);
    std::memcpy(rec->pixels, base.data(), n * 8);
    // Apply 0 with no mask or texture, so the plain rule is mirrored per pixel below.
    MRL_LoadRGBA32Layer(src.data(), W * 4, 2, 0, 0, W, H, 0);
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* s = &src[i * 4];
      Px16 want;
      if (lock)
        want = {uint16_t(s[0] << 8), uint16_t(s[1] << 8), uint16_t(s[2] << 8), base[i * 4 + 3]};
      else if (s[3] == 0)
        want = {0, 0, 0, 0};
      else
        want = {uint16_t(s[0] << 8), uint16_t(s[1] << 8), uint16_t(s[2] << 8), uint16_t(s[3] << 8)};
      const uint16_t* d = rec->pixels + i * 4;
      ASSERT_EQ((Px16{d[0], d[1], d[2], d[3]}), want) << "pixel " << i << " lock " << lock;
    }
  }
}

// A coverage load of whole rows, where runs of fully covered pixels take the
// four-pixel path, against the same pixels loaded one by one: textures and
// masks mostly full, with partial and empty stretches.
TEST_F(PixelPage, CoverageLoadMatchesPixelByPixel) {
  const int32_t W = 61, H = 13;
  page(W, H);
  std::mt19937 rng(12);
  const uint64_t n = mrl::pixel_count(W, H);
  std::vector<uint8_t> src(n * 4);
  std::vector<uint16_t> base(n * 4);
  for (auto& v : src) v = static_cast<uint8_t>(rng() % 5 == 0 ? 0 : rng());
  for (auto& v : base) v = static_cast<uint16_t>(rng() % 4 == 0 ? 0 : rng());
  // planes 0 is texture only, 1 is mask only, and 2 is both. Each starts full, with texture 255
  // and mask 0xFFFF.
  for (int planes = 0; planes < 3; ++planes)
    for (int lock = 0; lock < 2; ++lock) {
      uint8_t* t = planes != 1 ? texture(255) : nullptr;
      uint16_t* m = planes != 0 ? mask(0xFFFF) : nullptr;
      // With no texture this round, the plane is freed and the pointer nulled, so coverage reads
      // the mask alone.
      if (!t) {
        mrl::heap_free(mrl::g_mask.texture);
        mrl::g_mask.texture = nullptr;
      }
      for (uint64_t i = 0; i < n; ++i) {
        // About one pixel in sixteen gets a random texture value, one a random mask value, and one
        // the mask value 0xFF00.
        const uint32_t r = rng() % 16;
        if (t && r == 0) t[i] = static_cast<uint8_t>(rng());
        if (m && r == 1) m[i] = static_cast<uint16_t>(rng());
        if (m && r == 2) m[i] = 0xFF00;  // high byte 255: still full
      }
      mrl::LayerRecord* whole = layer(2);
      mrl::LayerRecord* single = layer(3);
      whole->lock_alpha = single->lock_alpha = static_cast<uint8_t>(lock);
      std::memcpy(whole->pixels, base.data(), n * 8);
      std::memcpy(single->pixels, base.data(), n * 8);
      MRL_LoadRGBA32Layer(src.data(), W * 4, 2, 0, 0, W, H, 1);
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
          MRL_LoadRGBA32Layer(&src[(static_cast<size_t>(y) * W + x) * 4], 4, 3, x, y, 1, 1, 1);
      for (uint64_t i = 0; i < n * 4; ++i)
        ASSERT_EQ(whole->pixels[i], single->pixels[i]) << "value " << i << " planes " << planes << " lock " << lock;
    }
}

}  // namespace

// Through the page and the layer table as the application drives them.
TEST(PixelTransferPage, RoundTripOnACreatedPage) {
  // A 16 x 8 page made through the public calls, which the later calls reach through the layer
  // table.
  MRL_CreateImage(nullptr, 16, 8, 16, 0);
  std::vector<uint8_t> out(16 * 8 * 4, 0xAB);
  MRL_Clear(1, 2, 3, 4);  // no current layer yet: nothing happens
  MRL_GetRGBA32(out.data(), 16 * 4);
  EXPECT_EQ(out[0], 0xAB);

  ASSERT_EQ(MRL_CreateLayer(3, 16, 8), 1);
  MRL_SetLayer(3);
  std::mt19937 rng(5);
  std::vector<uint8_t> src(16 * 8 * 4);
  // OR with 1 makes every byte odd, so no alpha is 0 and no pixel is cleared.
  for (auto& v : src) v = static_cast<uint8_t>(rng() | 1);  // no alpha 0
  // A fresh page's mask is enabled and all 0xFFFF: full coverage, same result.
  MRL_LoadRGBA32(src.data(), 16 * 4, 1);
  MRL_GetRGBA32(out.data(), 16 * 4);
  // Widening by << 8 and reading the high byte back returns every source byte unchanged.
  EXPECT_EQ(out, src);
  // The layer and the page are deleted here, since this test has no fixture to restore them.
  MRL_DeleteLayer(3);
  MRL_DeleteImage();
}

}  // namespace pixel_transfer_test
