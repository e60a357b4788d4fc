// Whole-page geometry on small pages of several layers with known pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "morlith.h"
#include "morlith/core/history/undo.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/page_geometry.h"
#include "support/seeded_images.h"

namespace page_geometry_test {

namespace {

using fixtures::Pixels;
using fixtures::seeded_rgba;
using fixtures::solid_rgba;

// Slots of the fixture page: the background, a middle layer, an alpha-locked
// one and one of the top slots; each starts with its own seeded pixels.
constexpr int32_t kSlots[] = {1, 2, 7, 254};
constexpr int32_t kLocked = 7;

class PageGeometry : public ::testing::Test {
 protected:
  void SetUp() override { page(6, 4); }

  void TearDown() override {
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    MRL_DeleteImage();
  }

  void page(int32_t w, int32_t h) {
    MRL_DeleteImage();
    MRL_CreateImage(nullptr, w, h, 16, 0);
    for (int32_t slot : kSlots) {
      ASSERT_EQ(MRL_CreateLayer(slot, w, h), 1);
      MRL_SetLayerOptions(slot, 1, 0, 60, "Multiply");  // options outlive the page
      put(slot, seeded_rgba(w, h, uint32_t(slot)));
      MRL_SetLayerOptions(slot, 1, slot == kLocked, 60, "Multiply");
    }
    MRL_SetLayer(2);
  }

  static void put(int32_t slot, const Pixels& img) {
    const mrl::LayerRecord* rec = mrl::layer_slot(slot);
    MRL_LoadRGBA32Layer(img.data(), rec->width * 4, slot, 0, 0, rec->width, rec->height, 0);
  }

  // The slot's pixels at its own size (the page is set to it first where a
  // test changed the size, as the application does).
  static Pixels get(int32_t slot) {
    const mrl::LayerRecord* rec = mrl::layer_slot(slot);
    Pixels out(size_t(rec->width) * rec->height * 4, 0);
    MRL_GetRGBA32Layer(out.data(), rec->width * 4, slot);
    return out;
  }

  static void adopt_size(int32_t w, int32_t h) { MRL_NewSize(nullptr, w, h, 16, 0); }

  static void expect_size(int32_t slot, int32_t w, int32_t h) {
    const mrl::LayerRecord* rec = mrl::layer_slot(slot);
    EXPECT_EQ(rec->width, w) << "slot " << slot;
    EXPECT_EQ(rec->height, h) << "slot " << slot;
  }

  // Every slot as it was: sizes and pixels.
  void expect_unchanged(const std::vector<Pixels>& before, int32_t w, int32_t h) {
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      expect_size(kSlots[i], w, h);
      EXPECT_EQ(get(kSlots[i]), before[i]) << "slot " << kSlots[i];
    }
  }

  std::vector<Pixels> snapshot() const {
    std::vector<Pixels> v;
    for (int32_t slot : kSlots) v.push_back(get(slot));
    return v;
  }
};

// Image turned a quarter clockwise: new pixel (X, Y) is old (Y, h - 1 - X).
Pixels turned_clockwise(const Pixels& img, int32_t w, int32_t h) {
  Pixels out(img.size());
  for (int32_t Y = 0; Y < w; ++Y)
    for (int32_t X = 0; X < h; ++X)
      std::memcpy(&out[size_t((Y * h + X) * 4)], &img[size_t(((h - 1 - X) * w + Y) * 4)], 4);
  return out;
}

Pixels region(const Pixels& img, int32_t w, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Pixels out;
  for (int32_t y = y0; y < y1; ++y)
    out.insert(out.end(), img.begin() + (y * w + x0) * 4, img.begin() + (y * w + x1) * 4);
  return out;
}

bool fail_all(uint64_t, void*) { return true; }

}  // namespace

TEST_F(PageGeometry, QuarterTurnsTurnEveryLayerAndUndoEachOther) {
  // The tracing layer and the mask stay as they are.
  ASSERT_EQ(MRL_CreateLayer(0, 6, 4), 1);
  put(0, seeded_rgba(6, 4, 99));
  const Pixels trace = get(0);
  mrl::g_mask.mask[5] = 0x1234;
  const std::vector<Pixels> before = snapshot();
  mrl::g_dirty = mrl::DirtyRect{5, 3, 0, 0};

  MRL_IPLRotateRight();
  EXPECT_EQ(mrl::g_mask.mask[5], 0x1234);
  EXPECT_EQ(mrl::g_dirty.x1, 5);  // the whole page is marked for the next undo step
  EXPECT_EQ(mrl::g_dirty.y1, 3);
  adopt_size(4, 6);
  for (size_t i = 0; i < std::size(kSlots); ++i) {
    expect_size(kSlots[i], 4, 6);
    EXPECT_EQ(get(kSlots[i]), turned_clockwise(before[i], 6, 4)) << "slot " << kSlots[i];
  }
  expect_size(0, 6, 4);

  MRL_IPLRotateLeft();
  adopt_size(6, 4);
  expect_unchanged(before, 6, 4);
  EXPECT_EQ(get(0), trace);
  // Options and the current layer stay; the lock is back in force.
  const mrl::LayerRecord* locked = mrl::layer_slot(kLocked);
  EXPECT_EQ(locked->lock_alpha, 1);
  EXPECT_EQ(locked->opacity, mrl::opacity_from_percent(60));
  EXPECT_STREQ(locked->mode_name, "Multiply");
  EXPECT_EQ(MRL_GetLayerNum(), 2);
  EXPECT_EQ(mrl::current_layer(), mrl::layer_slot(2));
}

TEST_F(PageGeometry, MirrorsKeepTheSizeAndAnAlphaLockedLayersAlpha) {
  const std::vector<Pixels> before = snapshot();
  for (const bool horizontal : {true, false}) {
    if (horizontal) MRL_IPLFlipHorizontal(); else MRL_IPLFlipVertical();
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      expect_size(kSlots[i], 6, 4);
      const Pixels now = get(kSlots[i]);
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) {
          const int32_t mx = horizontal ? 5 - x : x, my = horizontal ? y : 3 - y;
          const uint8_t* n = &now[size_t((y * 6 + x) * 4)];
          const uint8_t* o = &before[i][size_t((my * 6 + mx) * 4)];
          const uint8_t* here = &before[i][size_t((y * 6 + x) * 4)];
          EXPECT_EQ(0, std::memcmp(n, o, 3)) << kSlots[i] << " at " << x << "," << y;
          EXPECT_EQ(n[3], kSlots[i] == kLocked ? here[3] : o[3]) << kSlots[i] << " at " << x << "," << y;
        }
    }
    if (horizontal) MRL_IPLFlipHorizontal(); else MRL_IPLFlipVertical();
    // Mirroring twice gives the colour back (the locked alpha never moved).
    for (size_t i = 0; i < std::size(kSlots); ++i) EXPECT_EQ(get(kSlots[i]), before[i]) << kSlots[i];
  }
}

TEST_F(PageGeometry, CropCutsEveryLayerAndClipsToThePage) {
  page(120, 80);
  const std::vector<Pixels> before = snapshot();
  MRL_IPLCrop(10, 20, 110, 70);
  adopt_size(100, 50);
  for (size_t i = 0; i < std::size(kSlots); ++i) {
    expect_size(kSlots[i], 100, 50);
    EXPECT_EQ(get(kSlots[i]), region(before[i], 120, 10, 20, 110, 70)) << kSlots[i];
  }

  // Off the page: cut to it.
  page(6, 4);
  const std::vector<Pixels> small = snapshot();
  MRL_IPLCrop(-5, 2, 3, 99);
  adopt_size(3, 2);
  for (size_t i = 0; i < std::size(kSlots); ++i) EXPECT_EQ(get(kSlots[i]), region(small[i], 6, 0, 2, 3, 4));
}

TEST_F(PageGeometry, RefusedRequestsChangeNothing) {
  const std::vector<Pixels> before = snapshot();
  mrl::g_dirty = mrl::DirtyRect{5, 3, 0, 0};
  MRL_IPLCrop(3, 1, 3, 4);   // empty
  MRL_IPLCrop(4, 3, 1, 0);   // inverted
  MRL_IPLCrop(7, 0, 9, 4);   // beside the page
  for (const auto& s : std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {6, 0}, {-3, 4}, {10001, 4}, {6, 10001}}) {
    MRL_IPLResize(s.first, s.second, "Bilinear");
    MRL_IPLResizePage(s.first, s.second, "MC", 1, 2, 3);
    MRL_IPLSeamCarvingRGBA(s.first, s.second, 0);
  }
  MRL_IPLSeamCarvingRGBA(4, 3, 0);  // the height must stay
  // Scratch images that cannot be had.
  mrl::set_alloc_fail_hook(fail_all, nullptr);
  MRL_IPLRotateLeft();
  MRL_IPLFlipHorizontal();
  MRL_IPLCrop(1, 1, 3, 3);
  MRL_IPLResize(3, 2, "Box");
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  expect_unchanged(before, 6, 4);
  EXPECT_EQ(mrl::g_dirty.x0, 5);  // nothing was marked
  EXPECT_EQ(mrl::g_dirty.x1, 0);
}

TEST(PageGeometryAnchors, OffsetsOfEveryAnchor) {
  struct Case { const char* anchor; int32_t dx, dy; };
  // 10 x 8 into 15 x 11: differences 5 and 3, halves 2 and 1.
  const Case larger[] = {{"TL", 0, 0}, {"TC", 2, 0}, {"TR", 5, 0}, {"ML", 0, 1}, {"MC", 2, 1},
                         {"MR", 5, 1}, {"BL", 0, 3}, {"BC", 2, 3}, {"BR", 5, 3}, {"mc", 0, 0},
                         {"", 0, 0},   {nullptr, 0, 0}};
  for (const Case& c : larger) {
    const mrl::Offset o = mrl::anchor_offset(c.anchor, 15, 11, 10, 8);
    EXPECT_EQ(o.dx, c.dx) << (c.anchor ? c.anchor : "null");
    EXPECT_EQ(o.dy, c.dy) << (c.anchor ? c.anchor : "null");
  }
  // Smaller: halves truncate toward zero ((-3) / 2 = -1).
  EXPECT_EQ(mrl::anchor_offset("TC", 7, 8, 10, 8).dx, -1);
  EXPECT_EQ(mrl::anchor_offset("BR", 7, 5, 10, 8).dy, -3);
  EXPECT_EQ(mrl::anchor_offset("MC", 7, 5, 10, 8).dy, -1);
}

TEST_F(PageGeometry, CanvasPlacesTheImageAndFillsTheNewAreaBySlot) {
  // 6 x 4 into 9 x 6: each anchor's position, the new area by slot.
  struct Case { const char* anchor; int32_t dx, dy; };
  const Case anchors[] = {{"TL", 0, 0}, {"TC", 1, 0}, {"TR", 3, 0}, {"ML", 0, 1}, {"MC", 1, 1},
                          {"MR", 3, 1}, {"BL", 0, 2}, {"BC", 1, 2}, {"BR", 3, 2}, {"XX", 0, 0}};
  for (const Case& c : anchors) {
    page(6, 4);
    const std::vector<Pixels> before = snapshot();
    MRL_IPLResizePage(9, 6, c.anchor, 10, 20, 30);
    adopt_size(9, 6);
    for (size_t i = 0; i < std::size(kSlots); ++i) {
      const int32_t slot = kSlots[i];
      expect_size(slot, 9, 6);
      const Pixels now = get(slot);
      const Pixels fill = slot == 1 ? Pixels{10, 20, 30, 255} : slot >= 254 ? Pixels{255, 255, 255, 255}
                                                                            : Pixels{0, 0, 0, 0};
      for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 9; ++x) {
          const uint8_t* n = &now[size_t((y * 9 + x) * 4)];
          const bool old = x >= c.dx && x < c.dx + 6 && y >= c.dy && y < c.dy + 4;
          const uint8_t* want = old ? &before[i][size_t(((y - c.dy) * 6 + x - c.dx) * 4)] : fill.data();
          EXPECT_EQ(0, std::memcmp(n, want, 4)) << c.anchor << " slot " << slot << " at " << x << "," << y;
        }
    }
  }

  // Three pixels narrower at "TC": shifted left by one, two cut on the right.
  page(6, 4);
  const std::vector<Pixels> again = snapshot();
  MRL_IPLResizePage(3, 4, "TC", 0, 0, 0);
  adopt_size(3, 4);
  for (size_t i = 0; i < std::size(kSlots); ++i) EXPECT_EQ(get(kSlots[i]), region(again[i], 6, 1, 0, 4, 4));
}

TEST_F(PageGeometry, ResamplersByName) {
  auto resized = [&](const char* name) {
    page(6, 4);
    MRL_IPLResize(9, 5, name);
    adopt_size(9, 5);
    return snapshot();
  };
  EXPECT_EQ(resized("Nearest Neighbor"), resized("Bilinear"));
  EXPECT_EQ(resized("No Such Filter"), resized("Lanczos3"));
  EXPECT_EQ(resized(nullptr), resized("Lanczos3"));
  EXPECT_EQ(resized("bilinear"), resized("Lanczos3"));  // names compare with case
  EXPECT_NE(resized("Box"), resized("Lanczos3"));

  // An alpha-locked layer gets its alpha resampled like any other, and is
  // locked again afterwards.
  page(6, 4);
  put(2, get(kLocked));
  MRL_IPLResize(9, 5, "Catrom");
  adopt_size(9, 5);
  EXPECT_EQ(get(kLocked), get(2));
  EXPECT_EQ(mrl::layer_slot(kLocked)->lock_alpha, 1);
}

TEST_F(PageGeometry, EveryResamplerKeepsAUniformLayerUniform) {
  const char* names[] = {"Area Average", "Nearest Neighbor", "Bilinear", "Bicubic", "Box", "Triangle", "Hamming",
                         "Gaussian", "Bell", "B-Spline", "Cubic 1", "Cubic 2", "Lanczos3", "Sinc", "Hermite",
                         "Hanning", "Catrom", "Adaptive", "Mitchell"};
  const Pixels colour = solid_rgba(7, 5, 200, 31, 97, 180);
  for (const char* name : names)
    for (const auto& size : std::vector<std::pair<int32_t, int32_t>>{{3, 2}, {12, 11}}) {
      MRL_DeleteImage();
      MRL_CreateImage(nullptr, 7, 5, 16, 0);
      ASSERT_EQ(MRL_CreateLayer(3, 7, 5), 1);
      put(3, colour);
      MRL_SetLayerOptions(3, 1, 0, 100, "Normal");
      MRL_IPLResize(size.first, size.second, name);
      adopt_size(size.first, size.second);
      expect_size(3, size.first, size.second);
      EXPECT_EQ(get(3), solid_rgba(size.first, size.second, 200, 31, 97, 180)) << name << " " << size.first;
    }
}

TEST_F(PageGeometry, SeamCarvingChangesTheWidthAndKeepsTheMaskedRegion) {
  // Layer 2: a quiet band (columns 1..2) in busy pixels, shielded by the mask.
  page(10, 5);
  Pixels img = seeded_rgba(10, 5, 5, true);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 1; x < 3; ++x) std::memcpy(fixtures::px(img, 10, x, y), "\x05\x05\x05\xff", 4);
  put(2, img);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 1; x < 3; ++x) mrl::g_mask.mask[size_t(y * 10 + x)] = 0;
  MRL_IPLSeamCarvingRGBA(7, 5, 123);
  adopt_size(7, 5);
  for (int32_t slot : kSlots) expect_size(slot, 7, 5);
  const Pixels now = get(2);
  for (int32_t y = 0; y < 5; ++y) {
    int32_t quiet = 0;
    for (int32_t x = 0; x < 7; ++x) quiet += std::memcmp(&now[size_t((y * 7 + x) * 4)], "\x05\x05\x05\xff", 4) == 0;
    EXPECT_EQ(quiet, 2) << y;
  }
  MRL_IPLSeamCarvingRGBA(11, 5, 0);
  adopt_size(11, 5);
  for (int32_t slot : kSlots) expect_size(slot, 11, 5);
}

TEST_F(PageGeometry, ALayerAboveAStaleHighestMarkIsStillTransformed) {
  // Created after the last options call: the stored mark does not know it.
  ASSERT_EQ(MRL_CreateLayer(260, 6, 4), 1);
  put(260, seeded_rgba(6, 4, 260));
  const Pixels before = get(260);
  MRL_IPLRotateRight();
  adopt_size(4, 6);
  expect_size(260, 4, 6);
  EXPECT_EQ(get(260), turned_clockwise(before, 6, 4));
}

TEST_F(PageGeometry, TheNewSizeRebuildsThePagePlanesAroundTheTurnedLayers) {
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  mrl::g_mask.mask[0] = 0;
  MRL_IPLRotateLeft();
  adopt_size(4, 6);
  EXPECT_EQ(mrl::g_page.width, 4);
  EXPECT_EQ(mrl::g_page.height, 6);
  // The mask is new, whole and on; the filter buffers went with the old page;
  // the undo back buffer holds the current layer at its new size.
  EXPECT_EQ(std::vector<uint16_t>(mrl::g_mask.mask, mrl::g_mask.mask + 24), std::vector<uint16_t>(24, 0xFFFF));
  EXPECT_EQ(mrl::g_mask.enabled, 1);
  EXPECT_EQ(mrl::g_imaging.ipl_src32.data, nullptr);
  EXPECT_EQ(mrl::g_imaging.ipl_dst32.data, nullptr);
  EXPECT_EQ(MRL_GetUndoCount(), 0);
  const mrl::LayerRecord* cur = mrl::current_layer();
  ASSERT_NE(cur, nullptr);
  EXPECT_EQ(0, std::memcmp(mrl::g_undo_back.layer, cur->pixels, 4 * 6 * 8));
}

namespace {

// Fails the allocation of a layer plane of the given size only.
bool fail_plane(uint64_t bytes, void* ctx) { return bytes == *static_cast<uint64_t*>(ctx); }

}  // namespace

TEST_F(PageGeometry, ALayerThatCannotBeMadeAtTheNewSizeIsLeftWithoutPixels) {
  uint64_t plane_bytes = 4 * 6 * 8;
  mrl::set_alloc_fail_hook(fail_plane, &plane_bytes);
  MRL_IPLRotateRight();
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  for (int32_t slot : kSlots) EXPECT_EQ(mrl::layer_slot(slot)->pixels, nullptr) << slot;
  EXPECT_EQ(mrl::current_layer(), nullptr);
}

TEST_F(PageGeometry, ALayerOfAnotherSizeIsTakenAsItsPartOfThePage) {
  // Slot 9 holds only 3 x 2 pixels; the page image of it is transparent beyond.
  ASSERT_EQ(MRL_CreateLayer(9, 3, 2), 1);
  const Pixels small = seeded_rgba(3, 2, 9);
  put(9, small);
  MRL_IPLRotateRight();
  adopt_size(4, 6);
  expect_size(9, 4, 6);
  Pixels page_image(6 * 4 * 4, 0);
  for (int32_t y = 0; y < 2; ++y) std::memcpy(&page_image[size_t(y * 6 * 4)], &small[size_t(y * 3 * 4)], 12);
  EXPECT_EQ(get(9), turned_clockwise(page_image, 6, 4));
}

}  // namespace page_geometry_test
