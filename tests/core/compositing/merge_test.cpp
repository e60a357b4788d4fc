#include <gtest/gtest.h>
#include "support/threads.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/compositing/blend_reference.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/compositing/blend_modes.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/compositing/merge.h"

namespace merge_test {

using namespace mrl;

namespace {

using Plane = std::vector<uint16_t>;

// A small page with planes owned by the test; every record is reset after.
class MergeTest : public ::testing::Test {
 protected:
  static constexpr int32_t W = 13, H = 9;

  void SetUp() override {
    saved_page_ = g_page;
    saved_blend_ = g_blend_modes;
    saved_ao_ = g_blend_modes.alpha_layer_opacity;
    g_page.width = W;
    g_page.height = H;
    g_page.row_stride = W * 4;
    g_blend_modes.alpha_layer_opacity = 0xFFFF;
    g_layers.current = nullptr;
    g_layers.highest_used = 0;
    g_brush.alpha_locked = 0;
  }
  void TearDown() override {
    for (LayerRecord& r : g_layers.slots) r = LayerRecord{};
    g_layers.paint = LayerRecord{};
    g_layers.current = nullptr;
    g_layers.highest_used = 0;
    g_blend_modes.alpha_layer_opacity = saved_ao_;
    g_brush.alpha_locked = 0;
    g_page = saved_page_;
    g_blend_modes = saved_blend_;
  }

  // A page-sized plane of seeded random pixels (some fully transparent, some opaque).
  Plane random_plane(uint32_t seed) {
    std::mt19937 rng(seed);
    Plane p(size_t{W} * H * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
      p[i] = rng() & 0xFFFF;
      p[i + 1] = rng() & 0xFFFF;
      p[i + 2] = rng() & 0xFFFF;
      const uint32_t k = rng() % 4;
      p[i + 3] = k == 0 ? 0 : k == 1 ? 0xFFFF : static_cast<uint16_t>(rng() & 0xFFFF);
    }
    return p;
  }

  void refill(Plane& p, uint32_t seed) {
    const Plane n = random_plane(seed);
    std::copy(n.begin(), n.end(), p.begin());
  }

  LayerRecord& use(int32_t slot, Plane& plane, int32_t mode = 0, uint16_t opacity = 256, uint8_t visible = 1) {
    LayerRecord& r = g_layers.slots[slot];
    r.pixels = plane.data();
    r.width = W;
    r.height = H;
    r.row_stride = W * 4;
    r.visible = visible;
    r.opacity = opacity;
    r.strength = 255;
    r.mode = mode;
    g_layers.highest_used = std::max(g_layers.highest_used, slot);
    return r;
  }

  static ref::Px px(const uint16_t* p) { return {p[0], p[1], p[2], p[3]}; }

  // The reference merge of a whole page-sized source onto a destination.
  static Plane ref_merge(const Plane& src, Plane dst, int mode, int op, int st, const Plane* mask, bool same,
                         bool lock) {
    ref::Settings set;
    set.ao = g_blend_modes.alpha_layer_opacity;
    for (int i = 0; i < 22; ++i) {
      set.slope[i] = g_blend_modes.lum4.slope[i];
      set.boost[i] = g_blend_modes.lum4.boost[i];
      set.low[i] = g_blend_modes.lum4.low[i];
      set.knee[i] = g_blend_modes.lum4.knee[i];
    }
    for (size_t i = 0; i < dst.size(); i += 4) {
      const ref::Px m = mask ? px(&(*mask)[i]) : ref::Px{};
      const ref::Result r =
          ref::composite(px(&src[i]), px(&dst[i]), mode, op, st, mask ? &m : nullptr, same, lock, false, set);
      dst[i] = static_cast<uint16_t>(r.px.r);
      dst[i + 1] = static_cast<uint16_t>(r.px.g);
      dst[i + 2] = static_cast<uint16_t>(r.px.b);
      dst[i + 3] = static_cast<uint16_t>(r.px.a);
    }
    return dst;
  }

  static int max_diff(const Plane& a, const Plane& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
  }

  PageGeometry saved_page_;
  BlendModeParams saved_blend_;
  uint16_t saved_ao_ = 0;
};

}  // namespace

TEST_F(MergeTest, RectangleWorkerWalksBothPlanesAtTheirOffsets) {
  Plane src = random_plane(1), dst = random_plane(2);
  const Plane before = dst;
  // Source rectangle (3, 2) 5 x 4 onto destination (6, 4), 1-pixel margins kept.
  MergeRGBA64(src.data(), 3, 2, 5, 4, W * 4, nullptr, dst.data(), 6, 4, W * 4, 1, 0, 256, 255, 0, 0);
  ref::Settings set;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = (size_t(y) * W + x) * 4;
      const bool inside = x >= 6 && x < 11 && y >= 4 && y < 8;
      if (!inside) {
        EXPECT_EQ(std::memcmp(&dst[i], &before[i], 8), 0) << x << "," << y;
        continue;
      }
      const size_t si = (size_t(y - 4 + 2) * W + (x - 6 + 3)) * 4;
      const ref::Result r = ref::composite(px(&src[si]), px(&before[i]), 1, 256, 255, nullptr, false, false, false, set);
      EXPECT_NEAR(dst[i], r.px.r, 1);
      EXPECT_NEAR(dst[i + 3], r.px.a, 1);
    }
  // Missing planes and empty sizes merge nothing.
  const Plane keep = dst;
  MergeRGBA64(nullptr, 0, 0, W, H, W * 4, nullptr, dst.data(), 0, 0, W * 4, 0, 0, 256, 255, 0, 0);
  MergeRGBA64(src.data(), 0, 0, 0, H, W * 4, nullptr, dst.data(), 0, 0, W * 4, 0, 0, 256, 255, 0, 0);
  MergeRGBA64(src.data(), 0, 0, W, -1, W * 4, nullptr, dst.data(), 0, 0, W * 4, 0, 0, 256, 255, 0, 0);
  EXPECT_EQ(dst, keep);
}

// Parallel rows give exactly what one thread gives, for every code, with a
// mask plane and the lock; a plane merged onto itself too.
TEST_F(MergeTest, ParallelRowsMatchOneThread) {
  calculate_smooth_lum4_presets();
  const int32_t BW = 300, BH = 200;
  std::mt19937 rng(9);
  auto fill = [&](Plane& p) {
    for (auto& v : p) v = static_cast<uint16_t>(rng() & 0xFFFF);
  };
  Plane src(size_t{BW} * BH * 4), dst0(src.size()), mask(src.size());
  fill(src);
  fill(dst0);
  fill(mask);
  for (int mode = 0; mode <= kLastMode; ++mode) {
    Plane one = dst0, many = dst0, self1 = src, selfn = src;
    ipltest::use_threads(1);
    MergeRGBA64(src.data(), 0, 0, BW, BH, BW * 4, mask.data(), one.data(), 0, 0, BW * 4, mode, 73, 200, 230, mode & 1, mode & 2);
    MergeRGBA64(self1.data(), 0, 0, BW, BH, BW * 4, nullptr, self1.data(), 0, 0, BW * 4, mode, 0, 256, 255, 0, 0);
    ipltest::use_threads(8);
    MergeRGBA64(src.data(), 0, 0, BW, BH, BW * 4, mask.data(), many.data(), 0, 0, BW * 4, mode, 73, 200, 230, mode & 1, mode & 2);
    MergeRGBA64(selfn.data(), 0, 0, BW, BH, BW * 4, nullptr, selfn.data(), 0, 0, BW * 4, mode, 0, 256, 255, 0, 0);
    ASSERT_EQ(one, many) << "mode " << mode;
    ASSERT_EQ(self1, selfn) << "mode " << mode;
  }
  ipltest::use_threads(0);
  // Overlapping rectangles of one plane run in order, one row after another.
  Plane a(size_t{BW} * BH * 4), b;
  fill(a);
  b = a;
  ipltest::use_threads(1);
  MergeRGBA64(a.data(), 0, 1, BW, BH - 1, BW * 4, nullptr, a.data(), 0, 0, BW * 4, 1, 0, 256, 255, 0, 0);
  ipltest::use_threads(8);
  MergeRGBA64(b.data(), 0, 1, BW, BH - 1, BW * 4, nullptr, b.data(), 0, 0, BW * 4, 1, 0, 256, 255, 0, 0);
  ipltest::use_threads(0);
  EXPECT_EQ(a, b);
}

TEST_F(MergeTest, MergeLayerUsesSourceSettingsAndSameModeForm) {
  Plane s = random_plane(3), d = random_plane(4);
  const Plane d0 = d;
  use(2, s, 66, 200).visible = 0;  // hidden: merged all the same
  LayerRecord& dr = use(3, d, 66);
  MRL_MergeLayer(2, 3);
  EXPECT_LE(max_diff(d, ref_merge(s, d0, 66, 200, 255, nullptr, true, false)), 1);

  d = d0;
  dr.mode = 65;  // Chrome: codes differ, so the ordinary form
  dr.lock_alpha = 1;  // not consulted
  MRL_MergeLayer(2, 3);
  EXPECT_LE(max_diff(d, ref_merge(s, d0, 66, 200, 255, nullptr, false, false)), 1);
  EXPECT_NE(d, ref_merge(s, d0, 66, 200, 255, nullptr, true, false));

  // Missing planes and bad slots do nothing.
  const Plane keep = d;
  MRL_MergeLayer(5, 3);
  MRL_MergeLayer(2, 6);
  MRL_MergeLayer(-1, 3);
  MRL_MergeLayer(2, 272);
  MRL_MergeLayer(100000, -7);
  EXPECT_EQ(d, keep);
}

TEST_F(MergeTest, LayerMaskAboveMasksOnlyLayerMerges) {
  Plane s = random_plane(5), d = random_plane(6), m = random_plane(7), between = random_plane(8);
  const Plane d0 = d;
  use(2, s);
  use(1, d);
  LayerRecord& mid = use(3, between);
  mid.visible = 0;  // invisible: skipped
  use(4, m, kModeLayerMask);
  EXPECT_EQ(FindMaskLayerAbove(2), 4);
  MRL_MergeLayer(2, 1);
  EXPECT_LE(max_diff(d, ref_merge(s, d0, 0, 256, 255, &m, false, false)), 1);

  // The same layer through the RGBA32 merge is not masked.
  std::vector<uint8_t> buf(size_t{W} * H * 4);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(s[i] >> 8);
  Plane wide(s.size());
  for (size_t i = 0; i < buf.size(); ++i) wide[i] = static_cast<uint16_t>(buf[i] << 8);
  d = d0;
  MRL_MergeRGBA32Layer(buf.data(), 1, 0, 256);
  EXPECT_LE(max_diff(d, ref_merge(wide, d0, 0, 256, 255, nullptr, false, false)), 1);

  // A visible, non-empty layer between hides the mask; an empty one does not.
  mid.visible = 1;
  EXPECT_EQ(FindMaskLayerAbove(2), 0);
  mid.pixels = nullptr;
  EXPECT_EQ(FindMaskLayerAbove(2), 4);
  EXPECT_EQ(FindMaskLayerAbove(4), 0);  // not below the highest used slot
  EXPECT_EQ(FindMaskLayerAbove(-2), 0);
  EXPECT_EQ(FindMaskLayerAbove(400), 0);
}

TEST_F(MergeTest, MergeRectFlattensVisibleLayers) {
  Plane base = random_plane(10), top = random_plane(11), trace = random_plane(12);
  use(0, trace);  // never included
  use(1, base);
  std::vector<uint16_t> out(size_t{W} * H * 4, 0x5555);
  MRL_Merge(out.data());
  EXPECT_EQ(out, base);

  g_layers.slots[1].visible = 0;
  MRL_Merge(out.data());
  EXPECT_EQ(out, Plane(out.size(), 0));

  g_layers.slots[1].visible = 1;
  use(5, top, 1, 180);
  MRL_Merge(out.data());
  EXPECT_LE(max_diff(out, ref_merge(top, base, 1, 180, 255, nullptr, false, false)), 1);

  // A rectangle partly off the page: the inside part is what the whole-page
  // flatten has there, the rest stays cleared.
  const Plane full = out;
  const int32_t rx = -3, ry = 6, rw = 8, rh = 7;
  std::vector<uint16_t> part(size_t{rw} * rh * 4, 0x7777);
  MRL_MergeRect(part.data(), rx, ry, rw, rh);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      const int px_ = rx + x, py = ry + y;
      const uint16_t* got = &part[(size_t(y) * rw + x) * 4];
      if (px_ < 0 || py >= H) {
        EXPECT_EQ(got[0] | got[1] | got[2] | got[3], 0) << x << "," << y;
      } else {
        EXPECT_EQ(std::memcmp(got, &full[(size_t(py) * W + px_) * 4], 8), 0) << x << "," << y;
      }
    }
  MRL_MergeRect(nullptr, 0, 0, W, H);
  const std::vector<uint16_t> kept = part;
  MRL_MergeRect(part.data(), 0, 0, -4, 3);  // nothing, not even the clear
  EXPECT_EQ(part, kept);
}

TEST_F(MergeTest, MergeLayerIntoRectClipsToTheLayer) {
  Plane s = random_plane(13);
  use(2, s, 0, 256, 0);  // visibility not consulted
  const int32_t rx = 9, ry = -2, rw = 6, rh = 5;
  std::vector<uint16_t> buf(size_t{rw} * rh * 4);  // transparent
  MRL_MergeLayerIntoRect(2, buf.data(), rx, ry, rw, rh);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rw; ++x) {
      const int sx = rx + x, sy = ry + y;
      const uint16_t* got = &buf[(size_t(y) * rw + x) * 4];
      if (sx >= W || sy < 0) {
        EXPECT_EQ(got[3], 0);
        continue;
      }
      const uint16_t* want = &s[(size_t(sy) * W + sx) * 4];
      if (want[3] == 0) EXPECT_EQ(got[3], 0);
      else EXPECT_EQ(std::memcmp(got, want, 8), 0);  // onto transparent: the source itself
    }
  MRL_MergeLayerIntoRect(2, buf.data(), 50, 50, rw, rh);   // entirely off the page
  MRL_MergeLayerIntoRect(300, buf.data(), 0, 0, rw, rh);   // bad slot
  MRL_MergeLayerInto(7, buf.data());                        // empty slot
}

TEST_F(MergeTest, PaintLayerMergeUsesExtentsAndTheCurrentLock) {
  Plane paint = random_plane(20), d = random_plane(21), cur = random_plane(22);
  const Plane d0 = d;
  LayerRecord& pl = g_layers.paint;
  pl.pixels = paint.data();
  pl.width = W;
  pl.height = H;
  pl.row_stride = W * 4;
  pl.mode = 1;
  pl.opacity = 230;
  pl.strength = 200;
  pl.x0 = 2, pl.y0 = 1, pl.x1 = 9, pl.y1 = 7;
  use(3, d);
  LayerRecord& c = use(4, cur);
  c.lock_alpha = 1;  // the current layer's lock counts, whichever slot is merged into
  g_layers.current = &c;
  const Plane want = ref_merge(paint, d0, 1, 230, 200, nullptr, false, true);
  MRL_MergePaintLayer(3);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = (size_t(y) * W + x) * 4;
      const bool inside = x >= 2 && x < 9 && y >= 1 && y < 7;
      const uint16_t* w = inside ? &want[i] : &d0[i];
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(d[i + k], w[k], 1) << x << "," << y;
      EXPECT_EQ(d[i + 3], d0[i + 3]);
    }
  EXPECT_EQ(paint, Plane(paint.size(), 0));
  EXPECT_EQ(pl.x0, W);
  EXPECT_EQ(pl.y1, 0);

  // Right after a clear the extents are empty: nothing is merged.
  const Plane keep = d;
  refill(paint, 23);
  MRL_MergePaintLayer(3);
  EXPECT_EQ(d, keep);

  // Extents set past the page are clipped; the global lock also holds.
  refill(paint, 24);
  c.lock_alpha = 0;
  g_brush.alpha_locked = 1;
  pl.x0 = -100, pl.y0 = -5, pl.x1 = 1000, pl.y1 = 1000;
  MRL_MergePaintLayer(3);
  const Plane want2 = ref_merge(random_plane(24), keep, 1, 230, 200, nullptr, false, true);
  EXPECT_LE(max_diff(d, want2), 1);
  MRL_MergePaintLayer(999);  // bad slot: nothing merged, paint layer still cleared
}

TEST_F(MergeTest, Rgba32MergeConvertsRowByRow) {
  Plane d = random_plane(30);
  const Plane d0 = d;
  use(2, d, 45);
  std::vector<uint8_t> buf(size_t{W} * H * 4);
  std::mt19937 rng(31);
  for (auto& v : buf) v = static_cast<uint8_t>(rng());
  buf[3] = 0;  // alpha 0 in a colour mode leaves the pixel
  Plane wide(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) wide[i] = static_cast<uint16_t>(buf[i] << 8);

  // Opacity 0 still merges with a >> 8; no allocation of the engine's is made.
  set_alloc_fail_hook([](uint64_t, void*) { return true; }, nullptr);
  MRL_MergeRGBA32Layer(buf.data(), 2, 0, 0);
  set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_LE(max_diff(d, ref_merge(wide, d0, 0, 0, 255, nullptr, false, false)), 1);
  EXPECT_EQ(std::memcmp(&d[0], &d0[0], 8), 0);
  EXPECT_NE(d, d0);

  // Same mode as the slot's: the same-mode form.
  d = d0;
  MRL_MergeRGBA32Layer(buf.data(), 2, 45, 256);
  EXPECT_LE(max_diff(d, ref_merge(wide, d0, 45, 256, 255, nullptr, true, false)), 1);

  // Alpha Filter turns an alpha-0 pixel into opaque white.
  d = d0;
  MRL_MergeRGBA32Layer(buf.data(), 2, 33, 256);
  EXPECT_GE(d[0], 65280);  // 65280 through the float path, 0xFFFF onto transparent
  EXPECT_EQ(d[3], 0xFFFF);

  // The engine form with the caller's plane, lock and opacity scale.
  d = d0;
  MergeRGBA32IntoLayer(buf.data(), d.data(), 1, 0, 200, 1);
  EXPECT_LE(max_diff(d, ref_merge(wide, d0, 1, 200, 255, nullptr, false, true)), 1);

  const Plane keep = d;
  MRL_MergeRGBA32Layer(nullptr, 2, 0, 256);
  MRL_MergeRGBA32Layer(buf.data(), 272, 0, 256);
  MRL_MergeRGBA32Layer(buf.data(), 9, 0, 256);
  MergeRGBA32IntoLayer(buf.data(), static_cast<uint16_t*>(nullptr), 0, 0, 256, 0);
  EXPECT_EQ(d, keep);
}

// A slot holding a plane smaller than the page is merged only where it has pixels.
TEST_F(MergeTest, SmallerPlanesAreClipped) {
  Plane small(size_t{5} * 4 * 4, 0x4000), big = random_plane(40);
  LayerRecord& s = use(2, small);
  s.width = 5;
  s.height = 4;
  s.row_stride = 20;
  for (size_t i = 3; i < small.size(); i += 4) small[i] = 0xFFFF;
  use(3, big);
  const Plane big0 = big;
  MRL_MergeLayer(2, 3);
  MRL_MergeLayer(3, 2);
  std::vector<uint8_t> buf(size_t{W} * H * 4, 0xFF);
  MRL_MergeRGBA32Layer(buf.data(), 2, 0, 256);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const size_t i = (size_t(y) * W + x) * 4;
      if (x < 5 && y < 4) EXPECT_EQ(big[i], 0x4000);
      else EXPECT_EQ(std::memcmp(&big[i], &big0[i], 8), 0);
    }
  EXPECT_EQ(small[0], 0xFF00);
}

// The RGBA32 merge widens rows on several workers; the result is the same as
// on one thread.
TEST_F(MergeTest, Rgba32MergeOnSeveralThreadsMatchesOne) {
  g_page.width = 256;
  g_page.height = 128;
  g_page.row_stride = 256 * 4;
  std::mt19937 rng(50);
  std::vector<uint8_t> buf(size_t{256} * 128 * 4);
  for (auto& v : buf) v = static_cast<uint8_t>(rng());
  Plane d0(buf.size());
  for (auto& v : d0) v = static_cast<uint16_t>(rng());
  for (int mode : {0, 1, 26, 44}) {
    Plane one = d0, many = d0;
    ipltest::use_threads(1);
    MergeRGBA32IntoLayer(buf.data(), one.data(), mode, 0, 200, 0);
    ipltest::use_threads(8);
    MergeRGBA32IntoLayer(buf.data(), many.data(), mode, 0, 200, 0);
    EXPECT_EQ(one, many) << mode;
    EXPECT_NE(one, d0);
  }
  ipltest::use_threads(0);
}

}  // namespace merge_test
