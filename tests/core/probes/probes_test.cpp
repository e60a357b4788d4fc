// Colour probes, single channels and mask values, whole-mask copies, the
// three-point spline and the system facts through the window and memory layers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/probes/probes.h"
#include "morlith/core/history/undo.h"
#include "platform/system/memory_status.h"
#include "platform/window/system_parameters.h"
#include "platform/window/window_services.h"

using namespace mrl;

namespace {

// Page size for every fixture test; mask offsets below such as int64_t{2} * W + 3 rely on mask
// rows holding W values.
constexpr int32_t W = 7, H = 5;

// One pixel as the four 16-bit channels in the order a plane stores them: red, green, blue, alpha.
struct Px {
  uint16_t r, g, b, a;
};

// Stride counts uint16_t values, not pixels, so a page-wide row is W * 4; x is scaled by the four
// channels, and both products are taken in 64 bits. There is no bounds check: callers must pass a
// pixel the plane holds.
void put(uint16_t* plane, int32_t stride, int32_t x, int32_t y, Px p) {
  uint16_t* d = plane + int64_t{y} * stride + int64_t{x} * 4;
  d[0] = p.r;
  d[1] = p.g;
  d[2] = p.b;
  d[3] = p.a;
}
// Uses the record's own pixels and row_stride, so a layer smaller than the page is addressed with
// its own geometry.
void put(LayerRecord& rec, int32_t x, int32_t y, Px p) { put(rec.pixels, rec.row_stride, x, y, p); }

class ProbesTest : public ::testing::Test {
 protected:
  // Each test starts on a fresh W x H page and TearDown deletes it, so layers, mask and undo state
  // never carry from one test to the next.
  void SetUp() override { MRL_CreateImage(nullptr, W, H, 8, 32); }
  void TearDown() override { MRL_DeleteImage(); }

  // Creates a page-sized layer in the given slot and fails the test if creation does not report 1;
  // callers that need the probes' current layer also call MRL_SetLayer.
  static void layer(int32_t slot) { ASSERT_EQ(MRL_CreateLayer(slot, W, H), 1); }
};

// Only the high byte of each channel survives: 0x12FF becomes 0x12, not 0x13. The colour form puts
// alpha in the top byte (0xFF123456); the RGBA form keeps R, G, B, A order (0x123456FF).
TEST_F(ProbesTest, PackedFormsTakeTheHighBytes) {
  layer(3);
  MRL_SetLayer(3);
  put(g_layers.slots[3], 2, 1, {0x1200, 0x3400, 0x5600, 0xFF00});
  put(g_layers.slots[3], 4, 4, {0x12FF, 0x34FF, 0x56FF, 0x7FFF});
  EXPECT_EQ(MRL_GetColorAtSurface(2, 1), 0xFF123456u);
  EXPECT_EQ(MRL_GetRGBAAtSurface(2, 1), 0x123456FFu);
  EXPECT_EQ(MRL_GetColorAtSurface(4, 4), 0x7F123456u);
  EXPECT_EQ(MRL_GetRGBAAtSurface(4, 4), 0x1234567Fu);
}

// Each probe reads its own plane at the pixel asked for.
TEST_F(ProbesTest, EachProbeReadsItsPlane) {
  // Three separate slots give each per-layer probe a plane of its own; slot 3 becomes current, so
  // the Surface probes read it.
  for (int32_t s : {0, 1, 3}) layer(s);
  MRL_SetLayer(3);
  MRL_CreatePaintLayer(100, 100, "Normal");
  ASSERT_NE(g_layers.paint.pixels, nullptr);
  ASSERT_NE(g_undo_back.layer, nullptr);
  put(g_layers.slots[0], 5, 3, {0x0100, 0x0200, 0x0300, 0x0400});
  put(g_layers.slots[1], 5, 3, {0x1100, 0x1200, 0x1300, 0x1400});
  put(g_layers.slots[3], 5, 3, {0x2100, 0x2200, 0x2300, 0x2400});
  put(g_layers.paint, 5, 3, {0x3100, 0x3200, 0x3300, 0x3400});
  // The back buffer is passed as a bare plane, so its page-wide stride W * 4 is given explicitly.
  put(g_undo_back.layer, W * 4, 5, 3, {0x4100, 0x4200, 0x4300, 0x4400});
  // A neighbour of a different colour catches a wrong offset.
  put(g_layers.slots[3], 4, 3, {0xEE00, 0xEE00, 0xEE00, 0xEE00});
  // The pixel directly above the target catches a wrong row stride, as the left neighbour catches
  // a wrong x offset.
  put(g_layers.slots[3], 5, 2, {0xDD00, 0xDD00, 0xDD00, 0xDD00});

  // Each got value is computed when the table is built, after all writes. Slot 1 holds 0x11, 0x12,
  // 0x13, 0x14, so its colour form is 0x14111213 and its RGBA form 0x11121314; the Trace probes
  // expect slot 0's values.
  const struct {
    const char* name;
    uint32_t got, want;
  } cases[] = {
      {"ColorAt", MRL_GetColorAt(5, 3, g_layers.slots[1].pixels), 0x14111213u},
      {"ColorAtSurface", MRL_GetColorAtSurface(5, 3), 0x24212223u},
      {"ColorAtLayer 0", MRL_GetColorAtLayer(5, 3, 0), 0x04010203u},
      {"ColorAtLayer 1", MRL_GetColorAtLayer(5, 3, 1), 0x14111213u},
      {"ColorAtUnderLayer", MRL_GetColorAtUnderLayer(5, 3), 0x44414243u},
      {"ColorAtPaintLayer", MRL_GetColorAtPaintLayer(5, 3), 0x34313233u},
      {"ColorAtTrace", MRL_GetColorAtTrace(5, 3), 0x04010203u},
      {"RGBAAt", MRL_GetRGBAAt(5, 3, g_layers.slots[3].pixels), 0x21222324u},
      {"RGBAAtSurface", MRL_GetRGBAAtSurface(5, 3), 0x21222324u},
      {"RGBAAtLayer", MRL_GetRGBAAtLayer(5, 3, 1), 0x11121314u},
      {"RGBAAtUnderLayer", MRL_GetRGBAAtUnderLayer(5, 3), 0x41424344u},
      {"RGBAAtTrace", MRL_GetRGBAAtTrace(5, 3), 0x01020304u},
  };
  // Streaming the name identifies which probe failed in the table.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

// Off the page the colour forms return 0xFFFFFF with no alpha byte, while the RGBA forms clamp to
// the nearest edge pixel; the four corners are seeded differently so each clamp direction shows.
TEST_F(ProbesTest, OutsideThePageColourFormIsWhiteAndRgbaFormClamps) {
  layer(3);
  MRL_SetLayer(3);
  put(g_layers.slots[3], 0, 0, {0x0100, 0x0200, 0x0300, 0x0400});
  put(g_layers.slots[3], W - 1, 0, {0x0500, 0x0600, 0x0700, 0x0800});
  put(g_layers.slots[3], 0, H - 1, {0x0900, 0x0A00, 0x0B00, 0x0C00});
  put(g_layers.slots[3], W - 1, H - 1, {0x0D00, 0x0E00, 0x0F00, 0x1000});
  // For example (INT_MAX, -3) clamps to (W - 1, 0), giving 0x05060708; the INT_MIN pair checks the
  // clamp at the extreme of the range.
  const struct {
    int32_t x, y;
    uint32_t rgba;
  } cases[] = {{-1, 0, 0x01020304u},      {0, -1, 0x01020304u},         {INT_MIN, INT_MIN, 0x01020304u},
               {W, 0, 0x05060708u},       {INT_MAX, -3, 0x05060708u},   {-1, H, 0x090A0B0Cu},
               {W, H, 0x0D0E0F10u},       {W + 100, H + 100, 0x0D0E0F10u}};
  for (const auto& c : cases) {
    EXPECT_EQ(MRL_GetColorAtSurface(c.x, c.y), 0xFFFFFFu) << c.x << "," << c.y;
    EXPECT_EQ(MRL_GetColorAt(c.x, c.y, g_layers.slots[3].pixels), 0xFFFFFFu);
    EXPECT_EQ(MRL_GetColorAtLayer(c.x, c.y, 3), 0xFFFFFFu);
    EXPECT_EQ(MRL_GetColorAtMerged(c.x, c.y), 0xFFFFFFu);
    EXPECT_EQ(MRL_GetRGBAAtSurface(c.x, c.y), c.rgba) << c.x << "," << c.y;
    EXPECT_EQ(MRL_GetRGBAAtLayer(c.x, c.y, 3), c.rgba);
    EXPECT_EQ(MRL_GetRGBAAt(c.x, c.y, g_layers.slots[3].pixels), c.rgba);
    // The 16-bit channel probes and the mask probe give 0 off the page, whatever is stored at the
    // edge.
    for (auto* ch : {MRL_GetRed64, MRL_GetGreen64, MRL_GetBlue64, MRL_GetAlpha64, MRL_GetMask64})
      EXPECT_EQ(ch(c.x, c.y), 0);
  }
}

// A plane that does not exist gives 0, inside the page or not, and so does
// one at an odd address, which holds no 16-bit values.
TEST_F(ProbesTest, MissingPlanesGiveZero) {
  // One extra value keeps an odd-based read of W * H * 4 values inside the vector; the non-zero
  // fill means any real read would show up.
  const std::vector<uint16_t> plane(size_t(W) * H * 4 + 1, 0x1234);
  const uint8_t* odd = reinterpret_cast<const uint8_t*>(plane.data()) + 1;
  for (int32_t x : {2, -1}) {
    EXPECT_EQ(MRL_GetColorAt(x, 2, nullptr), 0u);
    EXPECT_EQ(MRL_GetRGBAAt(x, 2, nullptr), 0u);
    EXPECT_EQ(MRL_GetColorAt(x, 2, reinterpret_cast<const uint16_t*>(odd)), 0u);
    EXPECT_EQ(MRL_GetRGBAAt(x, 2, reinterpret_cast<const uint16_t*>(odd)), 0u);
    // SetUp creates no layer, so there is no current layer here.
    EXPECT_EQ(MRL_GetColorAtSurface(x, 2), 0u);  // no current layer
    EXPECT_EQ(MRL_GetRGBAAtSurface(x, 2), 0u);
    // -1, kLayerSlots and INT_MIN are out of range; slots 0 and 5 hold no layer in this test.
    for (int32_t slot : {-1, 0, 5, kLayerSlots, INT_MIN}) {
      EXPECT_EQ(MRL_GetColorAtLayer(x, 2, slot), 0u) << slot;
      EXPECT_EQ(MRL_GetRGBAAtLayer(x, 2, slot), 0u) << slot;
    }
    EXPECT_EQ(MRL_GetColorAtTrace(x, 2), 0u);
    EXPECT_EQ(MRL_GetRGBAAtTrace(x, 2), 0u);
    EXPECT_EQ(MRL_GetColorAtPaintLayer(x, 2), 0u);
    EXPECT_EQ(MRL_GetRed64(x, 2), 0);
  }
  // A current slot whose plane was deleted counts as no current layer.
  layer(4);
  MRL_SetLayer(4);
  put(g_layers.slots[4], 1, 1, {0xFF00, 0xFF00, 0xFF00, 0xFF00});
  EXPECT_EQ(MRL_GetAlpha64(1, 1), 0xFF00);
  // The slot stays current after its plane is deleted, yet the probes must then report 0.
  MRL_DeleteLayer(4);
  EXPECT_EQ(MRL_GetColorAtSurface(1, 1), 0u);
  EXPECT_EQ(MRL_GetAlpha64(1, 1), 0);
  // Without a page there is no back buffer and no page pixel.
  MRL_DeleteImage();
  // The probes are checked after the page itself has been deleted.
  EXPECT_EQ(MRL_GetColorAtUnderLayer(0, 0), 0u);
  EXPECT_EQ(MRL_GetRGBAAtUnderLayer(0, 0), 0u);
}

// A layer smaller than the page is read with its own geometry: a pixel it
// does not hold counts as outside, and the RGBA form clamps into the layer.
TEST_F(ProbesTest, LayerSmallerThanThePage) {
  // A 3 x 2 layer on the 7 x 5 page, so page pixels beyond x = 2 or y = 1 are not held by it.
  ASSERT_EQ(MRL_CreateLayer(2, 3, 2), 1);
  put(g_layers.slots[2], 2, 1, {0x0A00, 0x0B00, 0x0C00, 0x0D00});
  EXPECT_EQ(MRL_GetColorAtLayer(2, 1, 2), 0x0D0A0B0Cu);
  // x = 5 lies on the page but past the layer's width of 3, so it counts as outside.
  EXPECT_EQ(MRL_GetColorAtLayer(5, 1, 2), 0xFFFFFFu);
  EXPECT_EQ(MRL_GetColorAtLayer(2, 4, 2), 0xFFFFFFu);
  // (6, 4) clamps to (2, 1), the layer's last pixel, giving 0x0A0B0C0D.
  EXPECT_EQ(MRL_GetRGBAAtLayer(6, 4, 2), 0x0A0B0C0Du);
  MRL_SetLayer(2);
  EXPECT_EQ(MRL_GetBlue64(2, 1), 0x0C00);
  // A 16-bit channel probe gives 0 for x = 3, one past the layer's width.
  EXPECT_EQ(MRL_GetBlue64(3, 1), 0);
}

TEST_F(ProbesTest, SixteenBitChannelsOfTheCurrentLayer) {
  layer(3);
  MRL_SetLayer(3);
  // The channel probes return the full 16-bit values, with no shift as in the packed forms.
  put(g_layers.slots[3], 6, 4, {0x1234, 0x5678, 0x9ABC, 0xDEF0});
  EXPECT_EQ(MRL_GetRed64(6, 4), 0x1234);
  EXPECT_EQ(MRL_GetGreen64(6, 4), 0x5678);
  EXPECT_EQ(MRL_GetBlue64(6, 4), 0x9ABC);
  EXPECT_EQ(MRL_GetAlpha64(6, 4), 0xDEF0);
  // The neighbour was never written; a new layer reads 0 there.
  EXPECT_EQ(MRL_GetRed64(5, 4), 0);
}

// The probe reports protection as 0xFFFF minus the stored value: 0x4000 gives 0xBFFF, and the
// untouched 0xFFFF gives 0.
TEST_F(ProbesTest, MaskValueIsHowMuchTheMaskProtects) {
  // The mask buffer exists as soon as the page does, before masking is enabled.
  ASSERT_NE(g_mask.mask, nullptr);
  // Row 2, column 3, with rows of W values.
  g_mask.mask[int64_t{2} * W + 3] = 0x4000;
  layer(3);
  MRL_SetLayer(3);
  MRL_EnableMask(0);
  EXPECT_EQ(MRL_GetMask64(3, 2), 0);  // mask disabled
  MRL_EnableMask(0x100);              // only the low byte counts: still off
  EXPECT_EQ(MRL_GetMask64(3, 2), 0);
  MRL_EnableMask(1);
  EXPECT_EQ(MRL_GetMask64(3, 2), 0xBFFF);
  EXPECT_EQ(MRL_GetMask64(4, 2), 0);  // 0xFFFF: fully paintable
  // x = W is off the page, so the mask probe gives 0 even with masking on.
  EXPECT_EQ(MRL_GetMask64(W, 2), 0);
  MRL_DeleteLayer(3);
  EXPECT_EQ(MRL_GetMask64(3, 2), 0);  // no current layer with a plane
}

TEST_F(ProbesTest, WholeMaskCopiesRoundTrip) {
  std::vector<uint16_t> values(W * H);
  // Varied values that differ from one pixel to the next, so a shifted or partial copy is caught.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<uint16_t>(i * 1021 + 7);
  MRL_SetMaskData16(values.data());
  // Compares 2 bytes per value, the size of one mask entry.
  EXPECT_EQ(0, std::memcmp(g_mask.mask, values.data(), values.size() * 2));
  std::vector<uint16_t> out(W * H + 1, 0xAAAA);  // one guard value past the end
  MRL_GetMaskData16(out.data());
  EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.end() - 1), values);
  EXPECT_EQ(out.back(), 0xAAAA);
  // Null buffers are passed in both directions; the test only requires that these calls return.
  MRL_GetMaskData16(nullptr);
  MRL_SetMaskData16(nullptr);

  // Without a mask neither copy touches anything.
  MRL_DeleteImage();
  // After the page is deleted there is no mask, and the buffer must come back unchanged from
  // either copy.
  std::vector<uint16_t> untouched(W * H, 0x5555);
  MRL_GetMaskData16(untouched.data());
  MRL_SetMaskData16(untouched.data());
  EXPECT_EQ(untouched, std::vector<uint16_t>(W * H, 0x5555));
}

TEST_F(ProbesTest, HistoryOnlyWhileAStepCanBeUndone) {
  layer(1);
  MRL_SetLayer(1);
  // Limits are set and history cleared so the test starts with nothing to undo.
  MRL_SetUndoLevels(10);
  MRL_SetUndoMB(100);
  MRL_ClearUndo();
  // Saving layer 1's back buffer mirrors the page background, which the under-layer probe then
  // reads as opaque white.
  MRL_SaveUndoBackBuffer(1);
  EXPECT_EQ(MRL_GetColorAtUnderLayer(2, 2), 0xFFFFFFFFu);  // the white background mirrored
  // The history probe reads 0 while no step can be undone, even with a back buffer saved.
  EXPECT_EQ(MRL_GetColorAtHistory(2, 2), 0u);
  put(g_layers.slots[1], 2, 2, {0x1000, 0x2000, 0x3000, 0xFF00});
  // The painted pixel is recorded as an undoable step, after which MRL_CanUndo reports 1.
  MRL_InvalidateDirtyUndoCanvas();
  MRL_SaveUndoBuffer(1, 0);
  ASSERT_EQ(MRL_CanUndo(), 1);
  EXPECT_EQ(MRL_GetColorAtHistory(2, 2), MRL_GetColorAtUnderLayer(2, 2));
  // Off the page the history probe gives white without alpha, like the other colour forms.
  EXPECT_EQ(MRL_GetColorAtHistory(-1, 2), 0xFFFFFFu);
  MRL_ClearUndo();
  EXPECT_EQ(MRL_GetColorAtHistory(2, 2), 0u);
}

// The merged probe is the stack merge of the whole page at that pixel.
TEST_F(ProbesTest, MergedProbeMatchesTheWholePageMerge) {
  // A fixed seed makes the random planes, and so every expected merge, the same on each run.
  std::mt19937 rng(11);
  const char* modes[] = {"Normal", "Multiply", "Screen", "Darken"};
  for (int32_t s = 1; s <= 4; ++s) {
    layer(s);
    LayerRecord& r = g_layers.slots[s];
    // plane_values gives the plane's count of 16-bit values, so every channel, alpha included, is
    // randomised.
    for (uint64_t i = 0; i < plane_values(r); ++i) r.pixels[i] = static_cast<uint16_t>(rng());
    // Slot 3 alone gets 0 as the second argument; the fourth runs 55, 70, 85, 100 across slots 1
    // to 4, and each slot takes its own blend mode.
    MRL_SetLayerOptions(s, s != 3 ? 1 : 0, 0, 40 + 15 * s, modes[s - 1]);
  }
  // The whole page is merged once; color_form packs the four values at each pixel for comparison
  // with the per-pixel probe.
  std::vector<uint16_t> page(size_t{W} * H * 4);
  MRL_Merge(page.data());
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x)
      EXPECT_EQ(MRL_GetColorAtMerged(x, y), color_form(&page[(static_cast<size_t>(y) * W + x) * 4]))
          << x << "," << y;
  // An opaque background alone comes through unchanged.
  for (int32_t s = 2; s <= 4; ++s) MRL_DeleteLayer(s);
  // With only slot 1 left, set to 100 and Normal, the merged pixel is exactly the written one's
  // high bytes, 0xFF804020.
  put(g_layers.slots[1], 3, 3, {0x8000, 0x4000, 0x2000, 0xFF00});
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  EXPECT_EQ(MRL_GetColorAtMerged(3, 3), 0xFF804020u);
}

TEST_F(ProbesTest, MergedProbeWithoutItsBufferGivesZero) {
  layer(1);
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  // The hook fails every allocation, so the probe cannot obtain its merge buffer and gives 0.
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  EXPECT_EQ(MRL_GetColorAtMerged(1, 1), 0u);
  // With allocation restored the same pixel merges to 0xFFFFFFFF.
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(MRL_GetColorAtMerged(1, 1), 0xFFFFFFFFu);
}

TEST(Spline, ThroughThreePointsAndReadBackByIndex) {
  // Before any curve is computed the count is 0 and index reads give 0.
  EXPECT_EQ(MRL_GetSplinePointCount(), 0);
  EXPECT_EQ(MRL_GetSplinePointX(0), 0);
  EXPECT_EQ(MRL_GetSplinePointY(5), 0);
  // Through (10, 20), (50, 80) and (90, 20), producing 100 points whose ends are the first and
  // last control points.
  EXPECT_EQ(MRL_CalcSpline3(10, 20, 50, 80, 90, 20, 12345), 1);
  EXPECT_EQ(MRL_GetSplinePointCount(), 100);
  EXPECT_EQ(MRL_GetSplinePointX(0), 10);
  EXPECT_EQ(MRL_GetSplinePointY(0), 20);
  EXPECT_EQ(MRL_GetSplinePointX(99), 90);
  EXPECT_EQ(MRL_GetSplinePointY(99), 20);
  // The index is read unsigned, so -1 and INT_MIN become very large, and every one of these clamps
  // to the last point (90, 20).
  for (int32_t i : {100, 500, -1, INT_MIN}) {  // unsigned: every one is past the end
    EXPECT_EQ(MRL_GetSplinePointX(i), 90) << i;
    EXPECT_EQ(MRL_GetSplinePointY(i), 20) << i;
  }
  // Symmetric control points: x rises steadily, y peaks near the middle point.
  int32_t peak = 0;
  for (int32_t i = 1; i < 100; ++i) {
    EXPECT_GT(g_spline.x[i], g_spline.x[i - 1]) << i;
    peak = std::max(peak, MRL_GetSplinePointY(i));
    // The control points mirror about x = 50, so y at i matches y at 99 - i.
    EXPECT_NEAR(g_spline.y[i], g_spline.y[99 - i], 1e-9) << i;
  }
  // The peak sits near the middle control point's y of 80.
  EXPECT_GE(peak, 79);
  EXPECT_LE(peak, 82);
  // Coordinates are read unsigned: -1 lies far outside the 32-bit range.
  MRL_CalcSpline3(-1, 0, 5, 5, 10, 0, 0);
  EXPECT_DOUBLE_EQ(g_spline.x[0], 4294967295.0);
  EXPECT_EQ(MRL_GetSplinePointX(0), INT_MIN);
}

// The library's spline: a cardinal spline sampled evenly in its parameter.
TEST(Spline, LibraryCurveInterpolatesItsControlPoints) {
  const double cx[3] = {0, 10, 40}, cy[3] = {0, 30, 0}, cz[3] = {1, 2, 3};
  double ox[5], oy[5], oz[5];
  // Five outputs from three control points, sampled at u = 0, 0.5, 1, 1.5, 2.
  ASSERT_EQ(ISE40_Get3DSplinePoints(5, 3, 50, cx, cy, cz, ox, oy, oz), 1);
  // u = 0, 0.5, 1, 1.5, 2: the control points sit at u = 0, 1, 2.
  for (int k : {0, 2, 4}) {
    EXPECT_DOUBLE_EQ(ox[k], cx[k / 2]);
    EXPECT_DOUBLE_EQ(oy[k], cy[k / 2]);
    EXPECT_DOUBLE_EQ(oz[k], cz[k / 2]);
  }
  // Catmull-Rom at t = 1/2: (p0 + p1) / 2 + (m0 - m1) / 8, m = (next - previous) / 2,
  // an end point's missing neighbour mirrored through it.
  const double m[3] = {cx[1] - cx[0], (cx[2] - cx[0]) / 2, cx[2] - cx[1]};
  EXPECT_NEAR(ox[1], (cx[0] + cx[1]) / 2 + (m[0] - m[1]) / 8, 1e-12);
  EXPECT_NEAR(ox[3], (cx[1] + cx[2]) / 2 + (m[1] - m[2]) / 8, 1e-12);
  // Evenly spaced points on a line stay on it.
  EXPECT_NEAR(oz[1], 1.5, 1e-12);
  EXPECT_NEAR(oz[3], 2.5, 1e-12);

  // Each rejected call (too few outputs, one control point, a null input or output) returns 0 and
  // must leave the sentinel 7s in place.
  double keep[2] = {7, 7};
  EXPECT_EQ(ISE40_Get3DSplinePoints(1, 3, 50, cx, cy, cz, keep, keep, keep), 0);
  EXPECT_EQ(ISE40_Get3DSplinePoints(2, 1, 50, cx, cy, cz, keep, keep, keep), 0);
  EXPECT_EQ(ISE40_Get3DSplinePoints(2, 3, 50, cx, nullptr, cz, keep, keep, keep), 0);
  EXPECT_EQ(ISE40_Get3DSplinePoints(2, 3, 50, cx, cy, cz, keep, nullptr, keep), 0);
  EXPECT_EQ(keep[0], 7);
  EXPECT_EQ(keep[1], 7);
}

TEST(SystemInfo, ColoursAndFrameSizes) {
  // The button-face and button-text colours are what the window background and text colour report.
  sw_set_sys_color(SW_COLOR_BTNFACE, 0x00C0D0E0);
  sw_set_sys_color(SW_COLOR_BTNTEXT, 0x00102030);
  EXPECT_EQ(MRL_GetWindowBackgroundColor(), 0x00C0D0E0u);
  EXPECT_EQ(MRL_GetWindowTextColor(), 0x00102030u);
  sw_set_system_metrics(SW_SM_CYCAPTION, 21);
  sw_set_system_metrics(SW_SM_CYSMCAPTION, 17);
  sw_set_system_metrics(SW_SM_CYFIXEDFRAME, 3);
  sw_set_system_metrics(SW_SM_CXSIZEFRAME, 5);
  sw_set_system_metrics(SW_SM_CXPADDEDBORDER, 4);
  const struct {
    uint32_t major;
    int32_t pad;
  } versions[] = {{5, 0}, {6, 4}, {10, 4}};
  for (const auto& v : versions) {
    sw_set_version(v.major, 0);
    EXPECT_EQ(MRL_GetWindowCaptionSize(), 21 + v.pad) << v.major;
    EXPECT_EQ(MRL_GetWindowSmallCaptionSize(), 17 + v.pad);
    EXPECT_EQ(MRL_GetWindowFixedFrameSize(), 3 + v.pad);
    EXPECT_EQ(MRL_GetWindowSizedFrameSize(), 5 + v.pad);
  }
}

TEST(SystemInfo, MemoryFiguresInMegabytes) {
  SysMemoryStatus st{};
  // Bytes are divided down to megabytes with truncation: 16 GB plus one byte gives 16384.
  st.total_phys = (uint64_t{16} << 30) + 1;
  st.avail_phys = (uint64_t{3} << 20) + (uint64_t{1} << 19);  // 3.5 MB: truncated to 3
  st.total_page_file = uint64_t{20} << 30;
  // Just under 1 MB truncates to 0.
  st.avail_page_file = (uint64_t{1} << 20) - 1;  // below 1 MB
  // 2^47 bytes is 2^27 = 134217728 MB.
  st.total_virtual = uint64_t{1} << 47;
  // 2^60 bytes is 2^40 MB, past int32_t, so the figure saturates at INT32_MAX.
  st.avail_virtual = uint64_t{1} << 60;  // beyond 32-bit megabytes: the largest figure
  sys_set_memory_status_override(&st);
  EXPECT_EQ(MRL_GetTotalPhyMemory(), 16384);
  EXPECT_EQ(MRL_GetAvailPhyMemory(), 3);
  EXPECT_EQ(MRL_GetTotalPgMemory(), 20480);
  EXPECT_EQ(MRL_GetAvailPgMemory(), 0);
  EXPECT_EQ(MRL_GetTotalVirMemory(), 134217728);
  EXPECT_EQ(MRL_GetAvailVirMemory(), INT32_MAX);

  // The machine's own figures.
  sys_set_memory_status_override(nullptr);
  // The machine's real figures are checked only by their relations, since their values vary.
  EXPECT_GT(MRL_GetTotalPhyMemory(), 0);
  EXPECT_LE(MRL_GetAvailPhyMemory(), MRL_GetTotalPhyMemory());
  EXPECT_GE(MRL_GetTotalPgMemory(), MRL_GetTotalPhyMemory());
  EXPECT_GT(MRL_GetTotalVirMemory(), 0);
  EXPECT_GT(MRL_GetAvailVirMemory(), 0);
  EXPECT_LE(MRL_GetAvailVirMemory(), MRL_GetTotalVirMemory());
}

TEST(SystemInfo, CompositionThroughTheRunTimeLibrary) {
  const struct {
    SwCompositionState st;
    int32_t want;
  } cases[] = {
      {{1, 1, 0, 1}, 1},           // on
      {{1, 1, 0, 0}, 0},           // off
      {{1, 1, -2147467259, 1}, 0}, // the call fails
      {{1, 0, 0, 1}, 0},           // no such function
      {{0, 1, 0, 1}, 0},           // no library
  };
  for (const auto& c : cases) {
    sw_set_composition_state(&c.st);
    EXPECT_EQ(MRL_IsCompositionEnabled(), c.want)
        << c.st.library_present << c.st.function_present << c.st.call_result;
    // Each query releases the library it loaded, leaving none loaded.
    EXPECT_EQ(sw_loaded_library_count(), 0);  // released again
  }
}

TEST(SystemInfo, WindowBasePositionSetsTheRestoredRectangle) {
  // A plain window is created for the page to be attached to.
  SwWindow* w = sw_create_plain_window(100, 100, 640, 480);
  MRL_CreateImage(w, 8, 8, 4, 0);
  // The restored rectangle is stored with right and bottom one less than given: 810 and 620 become
  // 809 and 619.
  EXPECT_EQ(MRL_SetWindowBasePos(10, 20, 810, 620), 1);
  SwWindowPlacement wp{};
  wp.length = sizeof wp;
  ASSERT_EQ(sw_get_window_placement(w, &wp), 1);
  EXPECT_EQ(wp.normal.left, 10);
  EXPECT_EQ(wp.normal.top, 20);
  EXPECT_EQ(wp.normal.right, 809);
  EXPECT_EQ(wp.normal.bottom, 619);
  // Without a window the placement cannot be read.
  sw_destroy_window(w);
  // Once the window is gone the placement cannot be read, and the call reports 0.
  EXPECT_EQ(MRL_SetWindowBasePos(10, 20, 810, 620), 0);
  MRL_DeleteImage();
  // With no page, the call also reports 0.
  EXPECT_EQ(MRL_SetWindowBasePos(10, 20, 810, 620), 0);
}

}  // namespace
