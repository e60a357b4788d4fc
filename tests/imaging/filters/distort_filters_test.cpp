// Distortion and warp filters run end to end through MRL_IPLImageProcess, the
// displacement exports and the warp tools' push.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "morlith/core/history/undo.h"
#include "morlith/core/page/page_buffers.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/warp.h"
#include "support/filter_call.h"
#include "support/page_fixture.h"

namespace distort_filters_test {

using namespace ipltest;

namespace {

using filter_call::run;
using filter_call::Settings;

// The style before the flags, as most of these blocks read it.
Settings with(const char* name, std::initializer_list<std::pair<int, int32_t>> sliders, int32_t style1 = 0,
              std::initializer_list<std::pair<int, int32_t>> flags = {}) {
  return filter_call::with(name, sliders, flags, style1);
}

std::string script_file(const std::string& name, const std::string& text) {
  const std::string p = ::testing::TempDir() + "mrl_distort_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
  return p;
}

class Distortions : public IplPage {
 protected:
  // The quad warp of the layer onto `to` as the block runs it: premultiplied
  // source (opaque here, so unchanged), destination cleared to the colour
  // with alpha 0.
  Pixels warped(const Pixels& img, const int32_t from[8], const int32_t to[8]) const {
    Pixels dst = solid_rgba(w_, h_, 40, 80, 120, 0);
    EXPECT_EQ(is5_PolygonWarpImage(img.data(), w_, h_, w_ * 4, dst.data(), w_, h_, w_ * 4, from, to, 32, 0, 0, 2, 0), 1);
    return dst;
  }
};

// A picture with a transparent border around an opaque block of noise, so
// that "Isolate Object" works on the block's extents.
Pixels framed(int32_t w, int32_t h) {
  Pixels img = seeded_rgba(w, h, 9, true);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (x < 2 || y < 3 || x >= w - 3 || y >= h - 2) std::memset(fixtures::px(img, w, x, y), 0, 4);
  return img;
}

}  // namespace

// Every amount that names no movement leaves the layer as it is, over the page
// and over the isolated object.
TEST_F(Distortions, ZeroAmountsAreTheIdentity) {
  const Settings cases[] = {
      with("Elliptical", {{1, 0}}),
      with("Elliptical", {{1, 600}, {2, 0}}, 2),
      with("Lens", {{1, 0}}),
      with("Offset", {}, 0),
      with("Offset", {}, 1),
      with("Offset", {}, 3),
      with("Pinch", {{2, 0}}),
      with("Pinch", {{1, 0}, {2, 80}}),
      with("Ripple", {{2, 0}}),
      with("Ripple", {{2, 40}, {3, 0}}, 3),
      with("Spin", {}),
      with("Spin", {{1, 0}, {2, 900}}),
      with("Spin Wave", {}),
      with("Spin Wave", {{2, 700}, {3, 0}}),
      with("Wave", {{1, 0}}),
      with("Wave", {{1, 400}, {2, 0}}, 1),
      with("Wow", {{1, 0}}),
      with("Zig Zag", {{1, 0}}),
      with("Twirl", {}),
      with("Sine Distortion", {{1, 0}, {2, 0}}),
      with("Perspective", {}),
      with("Warp", {}),
      with("Warp Edge", {}, 2),
      with("Warp Edge", {{1, 100}, {2, 900}, {3, 300}}, 7),
      with("Warp 3 Point", {}, 0, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}),
      with("Warp 3 Point", {{1, 100}, {2, 100}}),
      with("Stretch", {}),
      with("Stretch Edge", {}),
      with("Vertical Pivot", {{2, 0}, {4, 1000}}),
      with("Horizontal Pivot", {{2, 0}, {4, 1000}}),
      with("Skew", {}),
      with("Distort by Scratch Layer", {{1, 800}}),
  };
  const int32_t w = 13, h = 11;
  for (const Pixels& img : {seeded_rgba(w, h, 3, true), framed(w, h)}) {
    for (const Settings& base : cases) {
      for (int32_t isolate : {0, 1}) {
        Settings s = base;
        s.flag[0] = isolate;
        ready(w, h, img);
        ASSERT_EQ(run(s), 1);
        EXPECT_TRUE(same_picture(layer(), img)) << s.name << " style " << s.style1 << " isolate " << isolate;
        TearDown();
      }
    }
  }
}

// With the colour's alpha 0 as the background, nothing a distortion moves in
// can make a transparent layer visible.
TEST_F(Distortions, TransparentLayersStayTransparent) {
  const int32_t w = 12, h = 10;
  Pixels clear = seeded_rgba(w, h, 4);
  for (size_t i = 3; i < clear.size(); i += 4) clear[i] = 0;
  const char* names[] = {"Elliptical", "Lens", "Marble OLD", "Marble", "Distort by Scratch Layer", "Offset",
                         "Perspective", "Warp", "Warp Edge", "Warp 3 Point", "Stretch", "Stretch Edge",
                         "Vertical Pivot", "Horizontal Pivot", "Skew", "Pinch", "Ripple", "Spin", "Spin Wave",
                         "Wave", "Wow", "Zig Zag", "Twirl", "Sine Distortion", "Kaleidoscope"};
  for (const char* name : names) {
    ready(w, h, clear);
    Settings s = with(name, {{1, 700}, {2, 300}, {3, 650}, {4, 200}, {5, 800}, {6, 100}}, 1,
                      {{1, 1}, {2, 1}, {3, 1}});
    ASSERT_EQ(run(s), 1);
    const Pixels got = layer();
    for (size_t i = 3; i < got.size(); i += 4) ASSERT_EQ(got[i], 0) << name;
    TearDown();
  }
}

// "Offset" on a 3 x 3 layer by (1, -1) in each mode: the pixels that come in
// from beyond the edges are the background (transparent) unless that axis
// wraps.
TEST_F(Distortions, OffsetWrapsAsEachModeSays) {
  const int32_t n = 3;
  const Pixels img = seeded_rgba(n, n, 6, true);
  for (int32_t mode = 0; mode < 4; ++mode) {
    ready(n, n, img);
    // cx = int(66.7 x 0.06 - 3) = 1, cy = int(33 x 0.06 - 3) = -1.
    ASSERT_EQ(run(with("Offset", {{1, 667}, {2, 330}}, mode)), 1);
    const Pixels got = layer();
    const bool wx = mode == 1 || mode == 2, wy = mode == 1 || mode == 3;
    for (int32_t y = 0; y < n; ++y)
      for (int32_t x = 0; x < n; ++x) {
        int32_t sx = x - 1, sy = y + 1;
        if (wx) sx = (sx + n) % n;
        if (wy) sy = sy % n;
        const uint8_t* g = &got[size_t(y * n + x) * 4];
        if (sx < 0 || sy >= n) {
          EXPECT_EQ(g[3], 0) << "mode " << mode << " at " << x << "," << y;
        } else {
          EXPECT_EQ(std::memcmp(g, &img[size_t(sy * n + sx) * 4], 4), 0) << "mode " << mode << " at " << x << "," << y;
        }
      }
    TearDown();
  }
  // 1000 moves by the whole page: nothing stays without wrapping, everything with.
  ready(n, n, img);
  ASSERT_EQ(run(with("Offset", {{1, 1000}, {2, 1000}}, 0)), 1);
  for (size_t i = 3; i < img.size(); i += 4) EXPECT_EQ(layer()[i], 0);
  put_layer(img);
  ASSERT_EQ(run(with("Offset", {{1, 1000}, {2, 1000}}, 1)), 1);
  EXPECT_EQ(layer(), img);
}

// Corner moves worked by hand on a 21 x 17 page (dx = 20, dy = 16), factor 0.04:
// sliders 400, 450, 550, 600, 450, 520 give h(1) = 8, v(2) = 3, h(3) = -4,
// v(4) = -6, h(5) = 4, v(6) = -1 and v(1) = 6, h(2) = 4, v(3) = -3.
TEST_F(Distortions, WarpThreePointAndWarpEdgeMoveTheirCorners) {
  const int32_t w = 21, h = 17;
  const Pixels img = seeded_rgba(w, h, 8, true);
  const int32_t page[8] = {0, 0, 0, 16, 20, 0, 20, 16};
  const std::initializer_list<std::pair<int, int32_t>> sliders = {{1, 400}, {2, 450}, {3, 550},
                                                                  {4, 600}, {5, 450}, {6, 520}};
  // All four flags: bottom left, top left and top right take pairs 0, 1 and 2;
  // bottom right stays.
  ready(w, h, img);
  ASSERT_EQ(run(with("Warp 3 Point", sliders, 0, {{2, 1}, {3, 1}, {4, 1}, {5, 1}})), 1);
  const int32_t three[8] = {0 + 4, 0 + 6, 0 - 8, 16 - 3, 20 - 4, 0 + 1, 20, 16};
  EXPECT_TRUE(same_picture(layer(), warped(img, page, three)));
  // Only top right: it takes pair 0.
  put_layer(img);
  ASSERT_EQ(run(with("Warp 3 Point", sliders, 0, {{4, 1}})), 1);
  const int32_t one[8] = {0, 0, 0, 16, 20 - 8, 0 - 3, 20, 16};
  EXPECT_TRUE(same_picture(layer(), warped(img, page, one)));
  // Warp Edge, left edge: Hb = 4, Va = 6, Vc = -3.
  put_layer(img);
  ASSERT_EQ(run(with("Warp Edge", sliders, 0)), 1);
  const int32_t left[8] = {-4, 9, -4, 13, 20, 0, 20, 16};
  EXPECT_TRUE(same_picture(layer(), warped(img, page, left)));
  // Bottom edge: Ha = 8, Hc = -4, Vb = 3.
  put_layer(img);
  ASSERT_EQ(run(with("Warp Edge", sliders, 3)), 1);
  const int32_t bottom[8] = {0, 0, 0 + 8 + 4, 16 - 3, 20, 0, 20 + 4 - 8, 16 - 3};
  EXPECT_TRUE(same_picture(layer(), warped(img, page, bottom)));
}

// "Stretch" at 0 % squeezes the picture to nothing: the quad has no area and
// the layer becomes the transparent background.
TEST_F(Distortions, StretchToNothingClearsTheLayer) {
  ready(9, 7, seeded_rgba(9, 7, 10, true));
  ASSERT_EQ(run(with("Stretch", {{1, 0}})), 1);
  const Pixels got = layer();
  for (size_t i = 3; i < got.size(); i += 4) EXPECT_EQ(got[i], 0);
}

// The scratch layer (255) as a grey ramp of slope 5 per pixel with amount
// 10.2 (strength 51) moves the picture one pixel to the left.
TEST_F(Distortions, DistortByScratchLayerWithAndWithoutIt) {
  const int32_t w = 10, h = 6;
  const Pixels img = seeded_rgba(w, h, 12, true);
  ready(w, h, img);
  ASSERT_EQ(run(with("Distort by Scratch Layer", {{1, 102}})), 1);
  EXPECT_EQ(layer(), img);  // no scratch layer: nothing happens

  Pixels ramp(size_t(w) * h * 4, 255);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) std::memset(fixtures::px(ramp, w, x, y), 5 * x, 3);
  ASSERT_EQ(MRL_CreateLayer(255, w, h), 1);
  MRL_SetLayer(255);
  MRL_LoadRGBA32(ramp.data(), w * 4, 0);
  MRL_SetLayer(kSlot);
  ASSERT_EQ(run(with("Distort by Scratch Layer", {{1, 102}})), 1);
  const Pixels got = layer();
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x + 1 < w; ++x)
      EXPECT_EQ(std::memcmp(&got[size_t(y * w + x) * 4], &img[size_t(y * w + x + 1) * 4], 4), 0) << x << "," << y;
    EXPECT_EQ(got[size_t(y * w + w - 1) * 4 + 3], 0);  // the background comes in on the right
  }
}

TEST_F(Distortions, DisplacementByImageNeedsItsImageAndBuffers) {
  const int32_t w = 8, h = 6;
  const Pixels img = seeded_rgba(w, h, 13, true);
  ready(w, h, img);
  MRL_IPLDisplacementBumpRGBA(nullptr, 10, 0);
  EXPECT_EQ(layer(), img);
  Pixels map = seeded_rgba(w, h, 14, true);
  mrl::free_filter_buffers();
  MRL_IPLDisplacementBumpRGBA(map.data(), 10, 0);
  EXPECT_EQ(layer(), img);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_IPLDisplacementBumpRGBA(map.data(), 10, 0);
  EXPECT_NE(layer(), img);
}

namespace {

// The script's picture as RGBA, rendered by the effect-script layer.
Pixels render(const std::string& path, int32_t& tw, int32_t& th) {
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_LoadScriptFromFile(path.c_str()), 1);
  VXL_InitBuffers();
  VxlScriptHeader hd{};
  EXPECT_EQ(VXL_ReadScriptHeaderFromFile(path.c_str(), &hd), 1);
  tw = hd.width;
  th = hd.height;
  Pixels px(size_t(tw) * th * 4);
  EXPECT_EQ(VXL_ExecuteScript(px.data()), 1);
  VXL_Finish();
  for (size_t i = 0; i < px.size(); i += 4) std::swap(px[i], px[i + 2]);
  return px;
}

// The page map: the tile repeated from (-ox, -oy), alpha 255.
Pixels tiled(const Pixels& tile, int32_t tw, int32_t th, int32_t w, int32_t h, int32_t ox, int32_t oy) {
  Pixels map(size_t(w) * h * 4);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      std::memcpy(&map[size_t(y * w + x) * 4], &tile[size_t(((y + oy) % th) * tw + (x + ox) % tw) * 4], 4);
      map[size_t(y * w + x) * 4 + 3] = 255;
    }
  return map;
}

}  // namespace

// The script form tiles the rendered picture over the page and displaces by
// it: the same as displacing by that page image with a fifth of the amount.
TEST_F(Distortions, DisplacementByScriptTilesItsPicture) {
  const int32_t w = 12, h = 7;
  const Pixels img = seeded_rgba(w, h, 15, true);
  ready(w, h, img);
  auto displaced_by = [&](const Pixels& map) {
    put_layer(img);
    MRL_IPLUpdateSrcBuffer32();
    MRL_IPLDisplacementBumpRGBA(map.data(), 4.0, 0x00102030u);
    return layer();
  };
  auto by_script = [&](const std::string& p, int32_t random) {
    put_layer(img);
    MRL_IPLUpdateSrcBuffer32();
    MRL_IPLDisplacementBumpVXLFile(p.c_str(), 20.0, random, 0x00102030u);
    return layer();
  };
  // A tile smaller than the page, from (0, 0).
  const std::string small = script_file("small.fx", "mrlfx 1\nsize 5 3\nlinear 0 0 5 0 #000000 #FFFFFF\n");
  int32_t tw = 0, th = 0;
  const Pixels tile = render(small, tw, th);
  const Pixels from_zero = by_script(small, 0);
  EXPECT_NE(from_zero, img);
  EXPECT_EQ(from_zero, displaced_by(tiled(tile, tw, th, w, h, 0, 0)));
  // A random offset is one of the tile's own positions.
  const Pixels shifted = by_script(small, 257);
  bool found = false;
  for (int32_t oy = 0; oy < th && !found; ++oy)
    for (int32_t ox = 0; ox < tw && !found; ++ox) found = shifted == displaced_by(tiled(tile, tw, th, w, h, ox, oy));
  EXPECT_TRUE(found);
  // A tile larger than the page is drawn once at (0, 0).
  const std::string big = script_file("big.fx", "mrlfx 1\nsize 30 20\nradial 9 6 8 #FFFFFF #000000\n");
  const Pixels big_tile = render(big, tw, th);
  EXPECT_EQ(by_script(big, 0), displaced_by(tiled(big_tile, tw, th, w, h, 0, 0)));
  // A file that is missing (or no script) changes nothing.
  EXPECT_EQ(by_script(::testing::TempDir() + "mrl_no_such_script.fx", 0), img);
  const std::string junk = script_file("junk.fx", "not a script\n");
  EXPECT_EQ(by_script(junk, 1), img);
  for (const std::string& p : {small, big, junk}) std::remove(p.c_str());
}

TEST_F(Distortions, PushCarriesTheMarkedPixelToTheTarget) {
  const int32_t w = 16, h = 12;
  Pixels img = solid_rgba(w, h, 0, 0, 0, 255);
  std::memcpy(fixtures::px(img, w, 5, 6), "\xF0\x20\x10\xFF", 4);
  ready(w, h, img);
  MRL_IPLUpdateSrcBuffer32();
  mrl::reset_dirty_rect();
  MRL_WarpPointToPoint(5, 6, 9, 4, 0);
  const Pixels got = layer();
  EXPECT_EQ(std::memcmp(&got[size_t(4 * w + 9) * 4], "\xF0\x20\x10\xFF", 4), 0);
  EXPECT_TRUE(mrl::g_dirty.x0 == 0 && mrl::g_dirty.y0 == 0 && mrl::g_dirty.x1 == w - 1 && mrl::g_dirty.y1 == h - 1);
  // Without the filter source nothing happens, and the page is not marked.
  put_layer(img);
  MRL_IPLFreeSrcBuffer32();
  mrl::reset_dirty_rect();
  MRL_WarpPointToPoint(5, 6, 9, 4, 0);
  EXPECT_EQ(layer(), img);
  EXPECT_EQ(mrl::g_dirty.x1, 0);
  EXPECT_EQ(mrl::g_dirty.x0, w - 1);
}

}  // namespace distort_filters_test
