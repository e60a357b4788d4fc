// Work, tool and filter buffers: the allocation rule, fills from the current
// layer, lifetimes across page changes, and the MagickWand bridges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/page_fixture.h"
#include "morlith/core/page/layers.h"
#include "morlith/outside/wand.h"
#include "morlith/core/compositing/view.h"

namespace imaging_buffers_test {

using namespace ipltest;
using mrl::g_imaging;

namespace {

// True only when the slot has memory and every one of its `size` bytes is zero. A null slot fails,
// so an allocation that failed cannot pass a zero check by having nothing to check.
bool all_zero(const mrl::BufferSlot& s) {
  return s.data && std::all_of(s.data, s.data + s.size, [](uint8_t v) { return v == 0; });
}

// Adds nothing to IplPage. It only groups these tests under one fixture name, so they share its
// `page`, `put_layer` and `layer` helpers.
class IplBuffers : public IplPage {};

}  // namespace

// Only indexes 0 to 3 name a work slot. Each other index, INT32_MIN included, must neither
// allocate nor free.
TEST_F(IplBuffers, WorkBufferIndexOutsideZeroToThreeDoesNothing) {
  page(6, 4, seeded_rgba(6, 4, 1));
  for (int32_t index : {4, -1, 100, INT32_MIN}) {
    MRL_IPLAllocWrkBuffer(index);
    MRL_IPLFreeWrkBuffer32(index);
  }
  // No slot is set after the bad indexes, so none of them wrote into a neighbouring slot.
  for (const auto& s : g_imaging.wrk32) EXPECT_EQ(s.data, nullptr);
  MRL_IPLAllocWrkBuffer(2);
  // A work buffer holds 4 bytes per page pixel: 6 x 4 pixels x 4 = 96 bytes.
  EXPECT_EQ(g_imaging.wrk32[2].size, 6u * 4 * 4);
  MRL_IPLFreeWrkBuffer32(2);
  MRL_IPLFreeWrkBuffer32(2);  // an empty slot is left alone
  EXPECT_EQ(g_imaging.wrk32[2].data, nullptr);
  EXPECT_EQ(g_imaging.wrk32[2].size, 0u);
}

// New buffers start zeroed, also where the heap hands back a block it just
// had (filled with other bytes): an unfilled buffer never carries heap bytes.
TEST_F(IplBuffers, NewBuffersAreZeroFilled) {
  // Each case pairs a slot with its own allocator and freer, so one loop covers the work, tool and
  // filter destination buffers alike.
  page(8, 8, seeded_rgba(8, 8, 2));
  struct Case {
    const char* what;
    mrl::BufferSlot* slot;
    void (*alloc)();
    void (*free)();
  };
  const Case cases[] = {
      {"work 0", &g_imaging.wrk32[0], [] { MRL_IPLAllocWrkBuffer(0); }, [] { MRL_IPLFreeWrkBuffer32(0); }},
      {"work 3", &g_imaging.wrk32[3], [] { MRL_IPLAllocWrkBuffer(3); }, [] { MRL_IPLFreeWrkBuffer32(3); }},
      {"tool dst", &g_imaging.tool_dst32, MRL_ToolAllocDstBuffer32, MRL_ToolFreeDstBuffer32},
      {"filter dst", &g_imaging.ipl_dst32, MRL_IPLAllocDstBuffer32, MRL_IPLFreeDstBuffer32},
      {"filter dst 24", &g_imaging.ipl_dst24, MRL_IPLAllocDstBuffer24, MRL_IPLFreeDstBuffer24},
  };
  // Three rounds per slot, each filling the block with 0xA5 before freeing it. If zeroing were
  // skipped, a heap block handed back on the next round would still show those bytes.
  for (const Case& c : cases) {
    for (int round = 0; round < 3; ++round) {
      c.alloc();
      ASSERT_NE(c.slot->data, nullptr) << c.what;
      EXPECT_TRUE(all_zero(*c.slot)) << c.what << " round " << round;
      // A non-zero pattern, so the next round's zero check means something.
      std::memset(c.slot->data, 0xA5, c.slot->size);
      c.free();
      EXPECT_EQ(c.slot->data, nullptr) << c.what;
    }
  }
}

// Page 5 x 3 with seed 3. The three source buffers are allocated once here and again after the
// layer changes.
TEST_F(IplBuffers, SourceBuffersAreFilledFromTheCurrentLayerAtEveryAllocation) {
  const Pixels img = seeded_rgba(5, 3, 3);
  page(5, 3, img);
  MRL_IPLAllocSrcBuffer32();
  MRL_ToolAllocSrcBuffer32();
  MRL_IPLAllocSrcBuffer24();
  // Both 32-bit sources hold the layer's RGBA bytes unchanged.
  EXPECT_EQ(contents(g_imaging.ipl_src32), img);
  EXPECT_EQ(contents(g_imaging.tool_src32), img);
  // The 24-bit source keeps the first 3 bytes of each 4-byte pixel: 15 pixels become 45 bytes with
  // alpha dropped.
  Pixels rgb(5 * 3 * 3);
  for (size_t i = 0; i < 15; ++i) std::memcpy(&rgb[i * 3], &img[i * 4], 3);
  EXPECT_EQ(contents(g_imaging.ipl_src24), rgb);

  // A second allocation keeps the buffer and refills it.
  const Pixels img2 = seeded_rgba(5, 3, 4);
  // Remembered so the next check can show that a same-size reallocation reuses the block instead
  // of replacing it.
  uint8_t* kept = g_imaging.ipl_src32.data;
  put_layer(img2);
  MRL_IPLAllocSrcBuffer32();
  MRL_ToolAllocSrcBuffer32();
  EXPECT_EQ(g_imaging.ipl_src32.data, kept);
  EXPECT_EQ(contents(g_imaging.ipl_src32), img2);
  EXPECT_EQ(contents(g_imaging.tool_src32), img2);

  // Without a current layer the kept buffer keeps its content.
  MRL_DeleteLayer(kSlot);
  // With no current layer there is nothing to copy, so the buffer still holds img2.
  MRL_IPLAllocSrcBuffer32();
  EXPECT_EQ(contents(g_imaging.ipl_src32), img2);
}

TEST_F(IplBuffers, UpdateAndSetActOnlyOnExistingBuffers) {
  const Pixels img = seeded_rgba(4, 4, 5);
  page(4, 4, img);
  const Pixels other = seeded_rgba(4, 4, 6);
  // Nothing exists yet: update and set do nothing (and touch no memory).
  MRL_IPLUpdateSrcBuffer32();
  // The source slot is empty here, so these must not write through a null buffer.
  MRL_IPLSetSrcBuffer32(other.data());
  MRL_IPLSetDstBuffer32(other.data());
  // With no source buffer, applying the mask has nothing to act on.
  MRL_ApplyMaskToAlpha_IPLSrcRGBA();
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_dst32.data, nullptr);

  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLSetSrcBuffer32(other.data());
  MRL_IPLSetDstBuffer32(other.data());
  EXPECT_EQ(contents(g_imaging.ipl_src32), other);
  EXPECT_EQ(contents(g_imaging.ipl_dst32), other);
  MRL_IPLSetSrcBuffer32(nullptr);  // a null address copies nothing
  EXPECT_EQ(contents(g_imaging.ipl_src32), other);
  // Update copies the layer back in, overwriting what the set left: the buffer returns to `img`.
  MRL_IPLUpdateSrcBuffer32();
  EXPECT_EQ(contents(g_imaging.ipl_src32), img);

  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeSrcBuffer32();  // twice is harmless
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_src32.size, 0u);
}

// Mask scaling as the expected values state it: a mask word of 0x7F00 turns alpha 200 into
// (200*128)>>8 = 100, and a mask of 0 turns it into 0. Colour bytes are left alone.
TEST_F(IplBuffers, MaskToAlphaOnlyWhileTheMaskIsEnabled) {
  const Pixels img = solid_rgba(4, 2, 10, 20, 30, 200);
  page(4, 2, img);
  MRL_IPLAllocSrcBuffer32();
  // The 4 x 2 page has 8 pixels: the first row gets 0x7F00 and the second row 0.
  for (int i = 0; i < 8; ++i) mrl::g_mask.mask[i] = static_cast<uint16_t>(i < 4 ? 0x7F00 : 0);
  // While the mask is disabled, applying it must leave the buffer exactly as copied.
  MRL_EnableMask(0);
  MRL_ApplyMaskToAlpha_IPLSrcRGBA();
  EXPECT_EQ(contents(g_imaging.ipl_src32), img);
  MRL_EnableMask(1);
  MRL_ApplyMaskToAlpha_IPLSrcRGBA();
  const Pixels got = contents(g_imaging.ipl_src32);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(got[i * 4 + 3], i < 4 ? (200 * 128) >> 8 : 0) << i;
    EXPECT_EQ(got[i * 4], 10);
  }
}

// A page of 6 x 5 pixels, where each buffer is 120 bytes. Every kind of buffer is allocated before
// the size changes.
TEST_F(IplBuffers, FilterBuffersFollowThePageWorkAndToolBuffersAreReplacedWhenStale) {
  page(6, 5, seeded_rgba(6, 5, 7));
  MRL_IPLAllocWrkBuffer(0);
  MRL_IPLAllocWrkBuffer(1);
  MRL_ToolAllocSrcBuffer32();
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLAllocSrcBuffer24();
  MRL_IPLAllocDstBuffer24();
  // A non-zero fill, so that keeping the content is visible and is not mistaken for a fresh zeroed
  // block.
  std::memset(g_imaging.wrk32[0].data, 0x5A, g_imaging.wrk32[0].size);
  const Pixels wrk0 = contents(g_imaging.wrk32[0]);
  uint8_t* wrk0_ptr = g_imaging.wrk32[0].data;

  // Same size: the filter buffers go, the work buffer stays with its content.
  MRL_NewSize(nullptr, 6, 5, 16, 0);
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_dst32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_src24.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_dst24.data, nullptr);
  // The size still matches, so the allocation returns the same block with its 0x5A content. A kept
  // buffer is not zeroed again.
  MRL_IPLAllocWrkBuffer(0);
  EXPECT_EQ(g_imaging.wrk32[0].data, wrk0_ptr);
  EXPECT_EQ(contents(g_imaging.wrk32[0]), wrk0);

  // Another size: the stale work and tool buffers survive until their next
  // allocation, which replaces them with zeroed ones of the new size.
  MRL_NewSize(nullptr, 9, 2, 16, 0);
  // After resizing to 9 x 2, both work buffers and the tool buffer are still 6 x 5 x 4 = 120
  // bytes.
  EXPECT_EQ(g_imaging.wrk32[0].size, 6u * 5 * 4);
  EXPECT_EQ(g_imaging.wrk32[1].size, 6u * 5 * 4);
  EXPECT_EQ(g_imaging.tool_src32.size, 6u * 5 * 4);
  // This allocation finds the size stale and replaces the block: 9 x 2 x 4 = 72 bytes, all zero.
  MRL_IPLAllocWrkBuffer(0);
  EXPECT_EQ(g_imaging.wrk32[0].size, 9u * 2 * 4);
  EXPECT_TRUE(all_zero(g_imaging.wrk32[0]));
  EXPECT_EQ(g_imaging.wrk32[1].size, 6u * 5 * 4);  // untouched until allocated
  MRL_ToolAllocSrcBuffer32();
  EXPECT_EQ(g_imaging.tool_src32.size, 9u * 2 * 4);

  // Deleting the page frees the filter buffers only.
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  // Deleting the image frees the filter buffers, but the work and tool buffers stay allocated.
  MRL_DeleteImage();
  EXPECT_EQ(g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(g_imaging.ipl_dst32.data, nullptr);
  EXPECT_NE(g_imaging.wrk32[0].data, nullptr);
  EXPECT_NE(g_imaging.tool_src32.data, nullptr);
}

// Work slot 1 is filled before allocation starts failing. That shows a failed allocation empties
// only slots that had no usable buffer.
TEST_F(IplBuffers, FailedAllocationLeavesTheSlotEmpty) {
  page(4, 4, seeded_rgba(4, 4, 8));
  MRL_IPLAllocWrkBuffer(1);
  ASSERT_NE(g_imaging.wrk32[1].data, nullptr);
  // The hook ignores its arguments and returns true, failing every allocation until it is cleared.
  mrl::set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocSrcBuffer24();
  MRL_ToolAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLAllocWrkBuffer(0);
  MRL_IPLAllocWrkBuffer(1);  // the existing page-sized buffer is kept
  // Cleared before the checks, so allocations made after this point succeed again.
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  // Each slot whose allocation failed is left null with size 0, not half-set.
  for (const mrl::BufferSlot* s : {&g_imaging.ipl_src32, &g_imaging.ipl_src24, &g_imaging.tool_src32,
                                   &g_imaging.ipl_dst32, &g_imaging.wrk32[0]}) {
    EXPECT_EQ(s->data, nullptr);
    EXPECT_EQ(s->size, 0u);
  }
  EXPECT_NE(g_imaging.wrk32[1].data, nullptr);
  MRL_IPLUpdateSrcBuffer32();  // empty slot: nothing to do
}

// Each refused argument returns false: a null wand, null pixels, zero width or negative height. A
// valid 5 x 3 constitute followed by export gives back the same RGBA bytes.
TEST(IplMagick, ConstituteAndExportRoundTripAndRefuseBadArguments) {
  // MagickWand is set up before any wand is created. The folder argument plays no visible part in
  // the round trip.
  MRL_IPLInit("unused folder");
  const Pixels img = seeded_rgba(5, 3, 9);
  MagickWand* wand = NewMagickWand();
  EXPECT_FALSE(mrl::MagickConstituteRGBA32(nullptr, img.data(), 5, 3));
  EXPECT_FALSE(mrl::MagickConstituteRGBA32(wand, nullptr, 5, 3));
  EXPECT_FALSE(mrl::MagickConstituteRGBA32(wand, img.data(), 0, 3));
  EXPECT_FALSE(mrl::MagickConstituteRGBA32(wand, img.data(), 5, -1));
  ASSERT_TRUE(mrl::MagickConstituteRGBA32(wand, img.data(), 5, 3));
  Pixels out(img.size(), 0);
  EXPECT_FALSE(mrl::MagickExportRGBA32(wand, nullptr, 5, 3));
  ASSERT_TRUE(mrl::MagickExportRGBA32(wand, out.data(), 5, 3));
  EXPECT_EQ(out, img);
  DestroyMagickWand(wand);
  // Stopping and starting again leaves MagickWand usable.
  MRL_IPLExit();
  // A second init after exit, with a null folder, must still allow wands to be made and filled.
  MRL_IPLInit(nullptr);
  wand = NewMagickWand();
  EXPECT_TRUE(mrl::MagickConstituteRGBA32(wand, img.data(), 5, 3));
  DestroyMagickWand(wand);
}

// Blur acts only on a current, page-sized layer. It is checked on a flat layer, a single speck and
// a layer of another size.
TEST_F(IplBuffers, GaussianBlurOfTheLayerSpreadsASpeckAndKeepsAUniformLayer) {
  MRL_IPLInit("");
  mrl::GaussianBlurLayerMagick();  // no page, no layer: nothing happens
  const Pixels flat = solid_rgba(21, 21, 90, 140, 200, 255);
  page(21, 21, flat);
  // Blurring a constant layer must give the same constant back, byte for byte.
  mrl::GaussianBlurLayerMagick();
  EXPECT_EQ(layer(), flat);

  Pixels speck = solid_rgba(21, 21, 0, 0, 0, 255);
  // One red channel at the centre pixel (10,10) of a 21 x 21 black layer.
  speck[(10 * 21 + 10) * 4] = 255;
  put_layer(speck);
  mrl::GaussianBlurLayerMagick();
  const Pixels got = layer();
  const auto red = [&](int x, int y) { return got[(static_cast<size_t>(y) * 21 + x) * 4]; };
  // The peak drops and falls off with distance (10,10 > 12,10). It spreads the same left, right
  // and downward, and alpha stays 255.
  EXPECT_LT(red(10, 10), 255);
  EXPECT_GT(red(10, 10), red(12, 10));
  EXPECT_EQ(red(11, 10), red(9, 10));  // symmetric
  EXPECT_EQ(red(10, 11), red(11, 10));
  EXPECT_EQ(got[(10 * 21 + 10) * 4 + 3], 255);

  // A layer that is not page-sized is left alone.
  ASSERT_EQ(MRL_CreateLayer(4, 7, 7), 1);
  MRL_SetLayer(4);
  // The 7 x 7 layer holds 16-bit channels: 196 values of i*977, wrapped to 16 bits. No blur could
  // leave that pattern intact.
  uint16_t* px = mrl::layer_slot(4)->pixels;
  for (int i = 0; i < 7 * 7 * 4; ++i) px[i] = static_cast<uint16_t>(i * 977);
  mrl::GaussianBlurLayerMagick();
  // Every value is compared, so any write into the odd-sized layer would be caught.
  for (int i = 0; i < 7 * 7 * 4; ++i) ASSERT_EQ(px[i], static_cast<uint16_t>(i * 977)) << i;
  MRL_DeleteLayer(4);
}

}  // namespace imaging_buffers_test
