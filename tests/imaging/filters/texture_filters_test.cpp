// The effect-script families, "Pattern Explorer" and "Clip Fill" end to end
// through MRL_IPLImageProcess: the names of a family against its " Utility"
// block, the scale, resampling and tiling of the script's picture, the merge,
// missing and damaged scripts, sizes and allocations that fail, the
// explorer's cache, the clipboard's image tiled at its scale, and the script
// files shipped in effects/.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "morlith/core/page/alloc.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/pixel_formats.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/outside/library_calls.h"
#include "libraries/isl/relief_effects.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/import_buffer.h"
#include "morlith/imaging/filters/fill_blocks.h"
#include "morlith/imaging/shapes/page_images.h"
#include "libraries/vxl/vxl.h"
#include "libraries/isl/isl.h"
#include "support/page_fixture.h"
#include "support/temp_dir.h"

namespace texture_filters_test {

using namespace ipltest;

namespace {

struct Settings {
  const char* name;
  std::string path;
  int32_t slider[6] = {1000, 1000, 500, 500, 500, 500};
  int32_t style1 = 0;
  int32_t flag[6] = {};
  int32_t variant = 5;
};

int32_t run(const Settings& s) {
  return MRL_IPLImageProcess(0, s.name, s.variant, s.slider[0], s.slider[1], s.slider[2], s.slider[3],
                             s.slider[4], s.slider[5], s.style1, 0, s.flag[0], s.flag[1], s.flag[2], s.flag[3],
                             s.flag[4], s.flag[5], 40, 80, 120, s.path.c_str());
}

const char* const kSuffixes[] = {" Material", " Nature", " Surface", " Other", " Utility"};

// A script of seeded noise over a gradient: no two places of it alike.
std::string noise_script(int32_t w, int32_t h, int32_t seed = 3) {
  return "mrlfx 1\nsize " + std::to_string(w) + " " + std::to_string(h) + "\nlinear 0 0 " + std::to_string(w) + " " +
         std::to_string(h) + " #204060 #E0C0A0\nnoise " + std::to_string(seed) + " 60\n";
}

// The script's picture in RGBA, as the library renders it.
Pixels rendered(const std::string& path, int32_t& w, int32_t& h) {
  Pixels px;
  EXPECT_EQ(VXL_Initialize(), 1);
  EXPECT_EQ(VXL_LoadScriptFromFile(path.c_str()), 1);
  VXL_InitBuffers();
  VxlScriptHeader header{};
  EXPECT_EQ(VXL_ReadScriptHeaderFromFile(path.c_str(), &header), 1);
  w = header.width;
  h = header.height;
  px.resize(size_t(w) * h * 4);
  VXL_ExecuteScript(px.data());
  VXL_Finish();
  mrl::swap_red_blue(px.data(), w, h);
  return px;
}

// A page image tiled with `tile` from (-ox, -oy), made opaque.
Pixels tiled(const Pixels& tile, int32_t tw, int32_t th, int32_t w, int32_t h, int32_t ox = 0, int32_t oy = 0) {
  Pixels page(size_t(w) * h * 4, 0);
  for (int32_t x = -ox; x < w; x += tw)
    for (int32_t y = -oy; y < h; y += th)
      EXPECT_EQ(IS3OverlayImage(page.data(), w, h, 4, w * 4, tile.data(), tw, th, tw * 4, x, y, 1.0, 0), 1);
  for (size_t i = 3; i < page.size(); i += 4) page[i] = 255;
  return page;
}

class TextureFilters : public IplPage {
 protected:
  std::string script(const std::string& name, const std::string& text) {
    const std::string p = dir_.path(name);
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
    return p;
  }
  // What the layer becomes when `buffer` is merged into it by the composite
  // ending; the layer is put back afterwards.
  Pixels merged(Pixels buffer, const Pixels& base, int32_t mode, int32_t opacity) {
    put_layer(base);
    mrl::composite_ending(buffer.data(), mode, opacity);
    const Pixels out = layer();
    put_layer(base);
    return out;
  }

  test_dirs::TempDir dir_{"texture"};
};

}  // namespace

TEST_F(TextureFilters, FamilyNamesRunTheirUtilityBlock) {
  const std::string p = script("fam.fx", noise_script(12, 10));
  const Pixels img = seeded_rgba(30, 20, 4);
  for (const char* family : {"Backgrounds", "Texturize Emboss", "Texturize Bump", "Displacement Bump"}) {
    SCOPED_TRACE(family);
    Pixels utility;
    for (const char* suffix : kSuffixes) {
      const std::string name = std::string(family) + suffix;
      ready(30, 20, img);
      Settings s{name.c_str(), p};
      s.slider[0] = 700;
      s.slider[1] = 600;
      s.style1 = 3;
      ASSERT_EQ(run(s), 1);
      const Pixels out = layer();
      EXPECT_NE(out, img) << name;
      if (utility.empty()) utility = out;
      EXPECT_EQ(out, utility) << name;
      free_all_buffers();
      MRL_DeleteImage();
    }
  }
}

// The picture at pct1 percent: area averaging when it shrinks, Lanczos3 when
// it grows, tiled from the top left and merged with mode style1 at opacity
// trunc(pct2 x 2.559).
TEST_F(TextureFilters, BackgroundsScaleTileAndMerge) {
  const std::string p = script("bg.fx", noise_script(40, 32));
  int32_t sw = 0, sh = 0;
  const Pixels picture = rendered(p, sw, sh);
  const Pixels base = seeded_rgba(70, 50, 8);
  struct Case {
    int32_t slider1, slider2, mode;
    int32_t tw, th, method;
    int32_t opacity;
  };
  const Case cases[] = {
      {500, 1000, 0, 20, 16, IS_RESIZE_AREA_AVERAGE, 255},  // 50 %: 20 x 16, averaged
      {1500, 500, 1, 60, 48, IS_RESIZE_LANCZOS3, 127},      // 150 %: 60 x 48, Lanczos3
      {1000, 1000, 2, 40, 32, IS_RESIZE_LANCZOS3, 255},     // 100 %: the picture itself
      {0, 1000, 0, 4, 4, IS_RESIZE_AREA_AVERAGE, 255},      // never below 4 x 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider1);
    ready(70, 50, base);
    Pixels tile(size_t(c.tw) * c.th * 4);
    ASSERT_EQ(is5_ResizeImage(picture.data(), sw, sh, sw * 4, tile.data(), c.tw, c.th, c.tw * 4, 4, c.method, 0), 1);
    const Pixels want = merged(tiled(tile, c.tw, c.th, 70, 50), base, c.mode, c.opacity);
    Settings s{"Backgrounds Material", p};
    s.slider[0] = c.slider1;
    s.slider[1] = c.slider2;
    s.style1 = c.mode;
    ASSERT_EQ(run(s), 1);
    EXPECT_EQ(layer(), want);
    free_all_buffers();
    MRL_DeleteImage();
  }
}

TEST_F(TextureFilters, BackgroundsRandomOffsetAndAlphaLock) {
  const std::string p = script("off.fx", noise_script(9, 7));
  int32_t tw = 0, th = 0;
  const Pixels tile = rendered(p, tw, th);
  Pixels base = seeded_rgba(30, 20, 6);  // partly transparent
  ready(30, 20, base);
  Settings s{"Backgrounds Other", p};
  s.flag[1] = 1;
  ASSERT_EQ(run(s), 1);
  const Pixels got = layer();
  // The tiles start at one offset within the tile, drawn from the clock.
  int32_t matches = 0;
  for (int32_t oy = 0; oy < th; ++oy)
    for (int32_t ox = 0; ox < tw; ++ox) matches += merged(tiled(tile, tw, th, 30, 20, ox, oy), base, 0, 255) == got;
  EXPECT_EQ(matches, 1);

  // Lock alpha: the layer keeps its alpha for the merge, and its own lock
  // flag afterwards.
  put_layer(base);
  mrl::current_layer()->lock_alpha = 0;
  s.flag[1] = 0;
  s.flag[0] = 257;
  ASSERT_EQ(run(s), 1);
  const Pixels locked = layer();
  for (size_t i = 3; i < locked.size(); i += 4) EXPECT_EQ(locked[i], base[i]) << i / 4;
  EXPECT_EQ(mrl::current_layer()->lock_alpha, 0);
}

// Missing, damaged and oversized scripts, absurd scales and failed
// allocations leave the layer as it was.
TEST_F(TextureFilters, FailuresLeaveTheLayerAlone) {
  const std::string good = script("good.fx", noise_script(16, 16));
  const std::string damaged = script("bad.fx", "mrlfx 1\nsize 16 16\nfill #12345\n");
  const std::string huge = script("huge.fx", "mrlfx 1\nsize 9000 9000\n");
  const Pixels img = seeded_rgba(20, 12, 2, true);
  struct Case {
    const char* what;
    std::string path;
    int32_t slider1;
    bool fail_allocations;
  };
  const Case cases[] = {
      {"no such file", dir_.path("none.fx"), 1000, false},
      {"empty path", "", 1000, false},
      {"damaged", damaged, 1000, false},
      {"too large", huge, 1000, false},
      {"no memory", good, 1000, true},
      {"absurd scale", good, INT_MAX, false},
  };
  struct Family {
    const char* name;
    int32_t scale_slider;  // 0: no scale
  };
  // The texturizers scale by pct4 and pct5 with flag6.
  const Family families[] = {{"Backgrounds Utility", 1}, {"Texturize Emboss Utility", 4}, {"Texturize Bump Utility", 5},
                             {"Displacement Bump Utility", 0}, {"Pattern Explorer", 0}};
  for (const Family& f : families)
    for (const Case& c : cases) {
      if (c.slider1 != 1000 && f.scale_slider == 0) continue;
      SCOPED_TRACE(std::string(f.name) + ": " + c.what);
      ready(20, 12, img);
      mrl::free_pattern_explorer_cache();
      if (c.fail_allocations)
        mrl::set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes >= 16 * 16 * 4; }, nullptr);
      Settings s{f.name, c.path};
      if (f.scale_slider) s.slider[f.scale_slider - 1] = c.slider1;
      s.flag[5] = 1;
      EXPECT_EQ(run(s), 1);
      mrl::set_alloc_fail_hook(nullptr, nullptr);
      EXPECT_EQ(layer(), img);
      free_all_buffers();
      MRL_DeleteImage();
    }
}

// The texture (the script at pct4 x 0.05 with flag6, inverted with flag1,
// tiled, in RGBA) made grey and embossed into the layer's colour: azimuth
// pct1 x 3.6 / 360 x 6.28, elevation pct2 x 3.6 / 360 x 3.14, depth pct3 x
// 0.5. The alpha stays.
TEST_F(TextureFilters, TexturizeEmbossReliefOfTheTiledScript) {
  const std::string p = script("relief.fx", noise_script(20, 16));
  int32_t sw = 0, sh = 0;
  const Pixels picture = rendered(p, sw, sh);
  const Pixels base = seeded_rgba(48, 36, 5);
  struct Case {
    int32_t slider4, flag1, flag6;
    int32_t tw, th, method;
  };
  const Case cases[] = {
      {1000, 0, 0, 20, 16, IS_RESIZE_LANCZOS3},     // no scale without flag6
      {1000, 1, 1, 100, 80, IS_RESIZE_LANCZOS3},    // 100 x 0.05 = 5 times, inverted
      {100, 0, 1, 10, 8, IS_RESIZE_AREA_AVERAGE},   // 10 x 0.05 = half
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider4);
    ready(48, 36, base);
    // The library's picture (B, G, R, A), inverted, resized, then in RGBA.
    Pixels bgra = picture;
    mrl::swap_red_blue(bgra.data(), sw, sh);
    if (c.flag1) {
      for (size_t i = 0; i < bgra.size(); ++i)
        if (i % 4 != 3) bgra[i] = uint8_t(255 - bgra[i]);
    }
    Pixels tile(size_t(c.tw) * c.th * 4);
    ASSERT_EQ(is5_ResizeImage(bgra.data(), sw, sh, sw * 4, tile.data(), c.tw, c.th, c.tw * 4, 4, c.method, 0), 1);
    mrl::swap_red_blue(tile.data(), c.tw, c.th);
    const Pixels texture = tiled(tile, c.tw, c.th, 48, 36);
    Pixels grey(48 * 36), rgb(48 * 36 * 3), out(48 * 36 * 3);
    ASSERT_EQ(IS3ImageToGrayScale8Bit(texture.data(), 48, 36, 4, 48 * 4, grey.data(), 48, 0), 1);
    for (size_t i = 0; i < grey.size(); ++i) std::memcpy(&rgb[i * 3], &base[i * 4], 3);
    // Sliders 250, 400, 600: azimuth 1.57, elevation 1.256, depth 30.
    ASSERT_EQ(IS3EmbossRGB(grey.data(), 48, 36, 48, float(25.0 * 3.6 / 360 * 6.28), float(40.0 * 3.6 / 360 * 3.14), 30,
                           rgb.data(), 48 * 3, out.data(), 48 * 3),
              1);
    Pixels want = base;
    for (size_t i = 0; i < grey.size(); ++i) std::memcpy(&want[i * 4], &out[i * 3], 3);
    Settings s{"Texturize Emboss Nature", p};
    s.slider[0] = 250;
    s.slider[1] = 400;
    s.slider[2] = 600;
    s.slider[3] = c.slider4;
    s.flag[0] = c.flag1;
    s.flag[5] = c.flag6;
    ASSERT_EQ(run(s), 1);
    const Pixels got = layer();
    EXPECT_NE(got, base);
    for (size_t i = 0; i < got.size(); i += 4) {
      ASSERT_EQ(got[i + 3], base[i + 3]) << i / 4;
      if (base[i + 3] != 0) {
        ASSERT_EQ(std::memcmp(&got[i], &want[i], 3), 0) << i / 4;
      }
    }
    free_all_buffers();
    MRL_DeleteImage();
  }
}

// The texture in the library's byte order, bumped by effect 27, opaque but
// for the selection mask, merged with "Texturize" (27) or with flag1
// "Texturize2" (28) at opacity pct4 x 2.559.
TEST_F(TextureFilters, TexturizeBumpMergesTheBumpedTexture) {
  const std::string p = script("bump.fx", noise_script(16, 12));
  int32_t sw = 0, sh = 0;
  Pixels bgra = rendered(p, sw, sh);
  mrl::swap_red_blue(bgra.data(), sw, sh);  // back to the library's order
  const Pixels base = seeded_rgba(40, 30, 6);
  Pixels texture = tiled(bgra, sw, sh, 40, 30);
  // Sliders 600, 300, 800: brightness 154, contrast 16, depth 15.
  ASSERT_TRUE(mrl::run_vxl_effect(27, {{3, 154}, {4, 16}, {5, 15}}, texture.data(), 40, 30));
  for (size_t i = 3; i < texture.size(); i += 4) texture[i] = 255;
  std::vector<uint16_t> wide(texture.size());
  mrl::RGBA32ToRGBA64Rows(texture.data(), wide.data(), 40, 30);
  Pixels by_mode[2];
  for (int32_t heavy = 0; heavy < 2; ++heavy) {
    SCOPED_TRACE(heavy);
    ready(40, 30, base);
    mrl::LayerRecord* rec = mrl::current_layer();
    mrl::MergeRGBA64(wide.data(), 0, 0, 40, 30, 40 * 4, nullptr, rec->pixels, 0, 0, rec->row_stride, heavy ? 28 : 27,
                     0, 179, 255, 1, 0);
    const Pixels want = layer();
    put_layer(base);
    Settings s{"Texturize Bump Material", p};
    s.slider[0] = 600;
    s.slider[1] = 300;
    s.slider[2] = 800;
    s.slider[3] = 700;  // weight 179
    s.flag[0] = heavy ? 2 : 0;  // any bit of the low byte
    ASSERT_EQ(run(s), 1);
    by_mode[heavy] = layer();
    EXPECT_EQ(by_mode[heavy], want);
    EXPECT_NE(by_mode[heavy], base);

    // Where the mask protects the layer, it stays.
    put_layer(base);
    for (int32_t i = 0; i < 40 * 15; ++i) mrl::g_mask.mask[i] = 0;
    ASSERT_EQ(run(s), 1);
    const Pixels masked = layer();
    EXPECT_TRUE(std::equal(masked.begin(), masked.begin() + 40 * 15 * 4, base.begin()));
    EXPECT_TRUE(std::equal(masked.begin() + 40 * 15 * 4, masked.end(), want.begin() + 40 * 15 * 4));
    free_all_buffers();
    MRL_DeleteImage();
  }
  EXPECT_NE(by_mode[0], by_mode[1]);
}

// At mid settings the bump's depth is 0: each texture, lit evenly, keeps its
// own picture, so two texture files texturize the layer differently.
TEST_F(TextureFilters, TexturizeBumpAtMidSettingsKeepsEachTexture) {
  const Pixels base = seeded_rgba(40, 30, 6, true);
  Pixels by_texture[2];
  for (int32_t seed = 0; seed < 2; ++seed) {
    const std::string p = script("mid" + std::to_string(seed) + ".fx", noise_script(16, 12, 3 + seed));
    ready(40, 30, base);
    Settings s{"Texturize Bump Nature", p};
    for (int32_t& v : s.slider) v = 500;
    ASSERT_EQ(run(s), 1);
    by_texture[seed] = layer();
    EXPECT_NE(by_texture[seed], base);
    free_all_buffers();
    MRL_DeleteImage();
  }
  EXPECT_NE(by_texture[0], by_texture[1]);
}

// The block refills and premultiplies the source and displaces by the
// script with strength pct1, offset flag1 and the colour.
TEST_F(TextureFilters, DisplacementBumpCallsTheScriptDisplacement) {
  const std::string p = script("map.fx", noise_script(10, 8));
  const Pixels img = seeded_rgba(24, 16, 5);
  ready(24, 16, img);
  mrl::refill_src32();
  mrl::premultiply(mrl::filter_src32());
  MRL_IPLDisplacementBumpVXLFile(p.c_str(), 30.0, 0, 40 | 80 << 8 | 120 << 16);
  const Pixels want = layer();
  EXPECT_NE(want, img);
  put_layer(img);
  Settings s{"Displacement Bump Surface", p};
  s.slider[0] = 300;
  ASSERT_EQ(run(s), 1);
  EXPECT_EQ(layer(), want);
}

// ---- Pattern Explorer ----

TEST_F(TextureFilters, PatternExplorerTilesItsPictureScaledAndOpaque) {
  const std::string p = script("pe.fx", noise_script(20, 16));
  const Pixels img = seeded_rgba(45, 35, 7);
  ready(45, 35, img);
  Settings s{"Pattern Explorer", p};
  s.slider[0] = s.slider[1] = s.slider[2] = 0;  // no waves or distortion
  s.slider[5] = 500;                            // half size: 10 x 8 tiles
  ASSERT_EQ(run(s), 1);
  const Pixels got = layer();
  EXPECT_NE(got, img);
  for (int32_t y = 0; y < 35; ++y)
    for (int32_t x = 0; x < 45; ++x) {
      const uint8_t* px = &got[size_t(y * 45 + x) * 4];
      EXPECT_EQ(px[3], 255);
      if (x + 10 < 45) {
        EXPECT_EQ(std::memcmp(px, &got[size_t(y * 45 + x + 10) * 4], 4), 0) << x << "," << y;
      }
      if (y + 8 < 35) {
        EXPECT_EQ(std::memcmp(px, &got[size_t((y + 8) * 45 + x) * 4], 4), 0) << x << "," << y;
      }
    }
  EXPECT_EQ(mrl::g_pattern_explorer.path, p);
  EXPECT_EQ(mrl::g_pattern_explorer.width, 20);
  EXPECT_EQ(mrl::g_pattern_explorer.height, 16);
}

TEST_F(TextureFilters, PatternExplorerRendersEachPathOnceAndKeepsItsPicture) {
  const std::string a = script("a.fx", noise_script(12, 12, 1));
  const std::string b = script("b.fx", noise_script(12, 12, 2));
  const Pixels img = seeded_rgba(24, 24, 1);
  ready(24, 24, img);
  auto explore = [&](const std::string& path) {
    put_layer(img);
    EXPECT_EQ(run(Settings{"Pattern Explorer", path}), 1);
    return layer();
  };
  const Pixels first = explore(a);
  // The file changes, but the same path is not rendered again.
  script("a.fx", noise_script(12, 12, 9));
  EXPECT_EQ(explore(a), first);
  // Another path renders; a file that does not load keeps what was there.
  const Pixels other = explore(b);
  EXPECT_NE(other, first);
  EXPECT_EQ(explore(dir_.path("none.fx")), other);
  EXPECT_EQ(mrl::g_pattern_explorer.path, b);
  // Back to the first path: rendered anew, so the changed file shows.
  EXPECT_NE(explore(a), first);
}

// A picture dropped for a new script that cannot be allocated takes its path
// with it, so the path renders again once memory is there.
TEST_F(TextureFilters, PatternExplorerForgetsThePathOfADroppedPicture) {
  const std::string a = script("a.fx", noise_script(12, 12, 1));
  const std::string b = script("b.fx", noise_script(12, 12, 2));
  const Pixels img = seeded_rgba(24, 24, 1);
  ready(24, 24, img);
  ASSERT_EQ(run(Settings{"Pattern Explorer", a}), 1);
  const Pixels with_a = layer();
  put_layer(img);
  mrl::set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes == 12 * 12 * 4; }, nullptr);
  ASSERT_EQ(run(Settings{"Pattern Explorer", b}), 1);
  mrl::set_alloc_fail_hook(nullptr, nullptr);
  EXPECT_EQ(layer(), img);
  EXPECT_EQ(mrl::g_pattern_explorer.image, nullptr);
  EXPECT_EQ(mrl::g_pattern_explorer.path, "");
  ASSERT_EQ(run(Settings{"Pattern Explorer", a}), 1);
  EXPECT_EQ(layer(), with_a);
}

// Paths longer than 1023 characters are kept whole: two that differ only
// beyond that are two scripts.
TEST_F(TextureFilters, PatternExplorerKeepsLongPathsWhole) {
  std::string folder = dir_.dir();
  while (folder.size() < 1100) {
    folder += std::string(200, 'd') + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  const std::string a = folder + "a.fx", b = folder + "b.fx";
  std::ofstream(a) << noise_script(12, 12, 1);
  std::ofstream(b) << noise_script(12, 12, 2);
  const Pixels img = seeded_rgba(24, 24, 1);
  ready(24, 24, img);
  ASSERT_EQ(run(Settings{"Pattern Explorer", a}), 1);
  const Pixels with_a = layer();
  put_layer(img);
  ASSERT_EQ(run(Settings{"Pattern Explorer", b}), 1);
  EXPECT_NE(layer(), with_a);
  EXPECT_EQ(mrl::g_pattern_explorer.path, b);
  std::filesystem::remove_all(dir_.dir() + std::string(200, 'd'));
}

// ---- the shipped scripts ----

TEST_F(TextureFilters, ShippedScriptsRenderThroughTheirFamilies) {
  struct Folder {
    const char* folder;
    const char* family;
  };
  const Folder folders[] = {{"Backgrounds", "Backgrounds"},
                            {"Textures", "Texturize Emboss"},
                            {"Textures", "Texturize Bump"},
                            {"Displacement", "Displacement Bump"}};
  const Pixels img = seeded_rgba(32, 24, 3, true);
  int32_t scripts = 0;
  for (const Folder& f : folders)
    for (const char* suffix : kSuffixes) {
      const std::string sub = std::string(MORLITH_EFFECTS_DIR) + "/" + f.folder + "/" + (suffix + 1);
      ASSERT_TRUE(std::filesystem::is_directory(sub)) << sub;
      for (const auto& entry : std::filesystem::directory_iterator(sub)) {
        SCOPED_TRACE(entry.path().string());
        ++scripts;
        ready(32, 24, img);
        const std::string name = std::string(f.family) + suffix;
        Settings s{name.c_str(), entry.path().string()};
        s.slider[0] = 300;
        ASSERT_EQ(run(s), 1);
        EXPECT_NE(layer(), img);
        free_all_buffers();
        MRL_DeleteImage();
      }
    }
  EXPECT_GE(scripts, 20);
}

// ---- Clip Fill ----

namespace {

// What a paste of the clipboard gives (the import buffer freed again).
Pixels pasted(int32_t& w, int32_t& h) {
  Pixels px;
  if (MRL_FromClipboard() != 1) return px;
  w = MRL_GetNewRGBAWidth();
  h = MRL_GetNewRGBAHeight();
  px.resize(size_t(w) * h * 4);
  MRL_GetNewRGBA32(px.data());
  MRL_DeleteNewRGBA();
  return px;
}

// The image premultiplied, resampled with `method` to w x h, un-premultiplied.
Pixels resampled(Pixels img, int32_t iw, int32_t ih, int32_t w, int32_t h, int32_t method) {
  Pixels out(size_t(w) * h * 4, 0);
  mrl::adjust_rgba32_pre_filter(img.data(), iw, ih);
  EXPECT_EQ(is5_ResizeImage(img.data(), iw, ih, iw * 4, out.data(), w, h, w * 4, 4, method, 0), 1);
  mrl::adjust_rgba32_post_filter(out.data(), w, h);
  return out;
}

// A page image tiled with `tile` from the top left, alpha as the tile has it.
Pixels tiled_keeping_alpha(const Pixels& tile, int32_t tw, int32_t th, int32_t w, int32_t h) {
  Pixels page(size_t(w) * h * 4, 0);
  for (int32_t x = 0; x < w; x += tw)
    for (int32_t y = 0; y < h; y += th)
      EXPECT_EQ(IS3OverlayImage(page.data(), w, h, 4, w * 4, tile.data(), tw, th, tw * 4, x, y, 1.0, 0), 1);
  return page;
}

}  // namespace

TEST_F(TextureFilters, ClipFillTilesTheClipboardImageAtItsScale) {
  const Pixels base = seeded_rgba(40, 30, 1);
  ready(40, 30, base);
  struct Case {
    int32_t iw, ih, slider1, slider2, mode;
    int32_t tw, th, method;  // method -1: unscaled
    int32_t opacity;
  };
  const Case cases[] = {
      {7, 5, 1000, 1000, 0, 7, 5, -1, 255},                     // exactly 100 %: as it is
      {20, 10, 500, 600, 1, 10, 5, IS_RESIZE_LANCZOS3, 153},   // 50 %
      {3, 3, 1500, 1000, 0, 4, 4, IS_RESIZE_BICUBIC, 255},     // 4 x 4 at least; small: Bicubic
      {8, 6, 2000, 1000, 2, 16, 12, IS_RESIZE_LANCZOS3, 255},  // 200 %
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider1);
    ASSERT_TRUE(mrl::put_on_clipboard(seeded_rgba(c.iw, c.ih, 7).data(), c.iw, c.ih));
    int32_t iw = 0, ih = 0;
    const Pixels image = pasted(iw, ih);
    ASSERT_EQ(iw, c.iw);
    const Pixels tile = c.method < 0 ? image : resampled(image, iw, ih, c.tw, c.th, c.method);
    const Pixels want = merged(tiled_keeping_alpha(tile, c.tw, c.th, 40, 30), base, c.mode, c.opacity);
    Settings s{"Clip Fill", ""};
    s.slider[0] = c.slider1;
    s.slider[1] = c.slider2;
    s.style1 = c.mode;
    ASSERT_EQ(run(s), 1);
    EXPECT_EQ(layer(), want);
    EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);  // the import buffer was the block's scratch
    put_layer(base);
  }
}

TEST_F(TextureFilters, ClipFillFallsBackToAnEarlierImportAndWithoutMemoryToTheUnscaledImage) {
  const Pixels base = seeded_rgba(30, 20, 2);
  ready(30, 20, base);
  const Pixels image = seeded_rgba(6, 4, 3);
  auto import = [&] {
    uint8_t* px = mrl::CreateNewRGBA(6, 4);
    ASSERT_NE(px, nullptr);
    std::memcpy(px, image.data(), image.size());
  };
  const Pixels unscaled = merged(tiled_keeping_alpha(image, 6, 4, 30, 20), base, 0, 255);

  // An empty clipboard: an image an earlier import left is used, and freed.
  import();
  Settings s{"Clip Fill", ""};
  ASSERT_EQ(run(s), 1);
  EXPECT_EQ(layer(), unscaled);
  EXPECT_EQ(mrl::g_new_rgba.pixels, nullptr);

  // Nothing anywhere: nothing happens.
  put_layer(base);
  ASSERT_EQ(run(s), 1);
  EXPECT_EQ(layer(), base);

  // No memory for the scaled image, or a scale no image can have: unscaled.
  for (const int32_t slider1 : {500, INT_MAX}) {
    SCOPED_TRACE(slider1);
    put_layer(base);
    import();
    s.slider[0] = slider1;
    // 50 % of 6 x 4 is 4 x 4 (each side at least 4).
    if (slider1 == 500) mrl::set_alloc_fail_hook([](uint64_t bytes, void*) { return bytes == 4 * 4 * 4; }, nullptr);
    ASSERT_EQ(run(s), 1);
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_EQ(layer(), unscaled);
  }
}

}  // namespace texture_filters_test
