// The flood fill in its six modes, its tolerances and the flood-mask colouring.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/tools/tool_page.h"
#include "morlith/core/page/layers.h"
#include "morlith/imaging/tools/tool_values.h"
#include "morlith/imaging/tools/tools.h"

namespace fill_tool_test {

namespace {

using tooltest::Pixels;
using tooltest::picture;

// The fill colour is (1, 2, 3). Expected pictures: 'P' painted with alpha 255,
// 'Q' painted with the pixel's own alpha, 'E' transparent (its colour is not
// looked at); any other character is the source pixel.
Pixels expected(const std::vector<std::string>& src, const std::vector<std::string>& want) {
  Pixels out = picture(src);
  for (size_t y = 0; y < want.size(); ++y)
    for (size_t x = 0; x < want[y].size(); ++x) {
      uint8_t* p = &out[(y * want[y].size() + x) * 4];
      switch (want[y][x]) {
        case 'P': p[0] = 1, p[1] = 2, p[2] = 3, p[3] = 255; break;
        case 'Q': p[0] = 1, p[1] = 2, p[2] = 3; break;
        case 'E': p[3] = 0; break;
        default: break;
      }
    }
  return out;
}

// Equal where it shows: the same alpha everywhere, the same colour where the
// alpha is not 0.
::testing::AssertionResult same_visible(const Pixels& a, const Pixels& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < a.size(); i += 4) {
    const bool same = a[i + 3] == b[i + 3] && (a[i + 3] == 0 || (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]));
    if (!same)
      return ::testing::AssertionFailure() << "pixel " << i / 4 << ": " << int(a[i]) << "," << int(a[i + 1]) << ","
                                           << int(a[i + 2]) << "," << int(a[i + 3]) << " vs " << int(b[i]) << ","
                                           << int(b[i + 1]) << "," << int(b[i + 2]) << "," << int(b[i + 3]);
  }
  return ::testing::AssertionSuccess();
}

// '.' and ',' are the same colour (200, 200, 200), ',' at alpha 100; 'x' lies
// 13 away (squared); '#' is a wall.
const std::vector<std::string> kRooms = {
    "..,#..",
    "..x#..",
    "####..",
    ",..#.#",
    "..#.#.",
};

class FloodFillTool : public tooltest::ToolPage {};

}  // namespace

TEST(ToolValues, TolerancesAndPercentages) {
  struct Case { int32_t t; uint32_t colour; int32_t range; };
  for (const Case c : {Case{0, 0, 0}, Case{100, 390, 0}, Case{499, 1946, 0}, Case{500, 1950, 1},
                       Case{1000, 3901, 2}, Case{50000, 195074, 100}, Case{-20, 0, 0}})
  {
    EXPECT_EQ(mrl::colour_tolerance(c.t), c.colour) << c.t;
    EXPECT_EQ(mrl::range_tolerance_of(c.t), c.range) << c.t;
  }
  struct Pct { int32_t p, v; };
  for (const Pct c : {Pct{100, 255}, Pct{50, 127}, Pct{1, 2}, Pct{0, 0}, Pct{-5, 0}, Pct{400, 255}})
    EXPECT_EQ(mrl::percent_to_byte(c.p), c.v) << c.p;
}

TEST_F(FloodFillTool, ColourModesOnEachKindOfLayer) {
  struct Case { int32_t slot; const char* mode; int32_t tolerance; std::vector<std::string> want; };
  const Case cases[] = {
      {3, "Paint Connected", 0, {"PPP#..", "PPx#..", "####..", ",..#.#", "..#.#."}},
      {3, "Paint Connected", 4, {"PPP#..", "PPP#..", "####..", ",..#.#", "..#.#."}},  // 4 gives 15: 'x' joins
      {3, "Paint Non-connected", 0, {"QQQ#QQ", "QQx#QQ", "####QQ", "QQQ#Q#", "QQ#Q#Q"}},
      {3, "Erase Non-connected", 0, {"EEE#EE", "EEx#EE", "####EE", "EEE#E#", "EE#E#E"}},
      {1, "Erase Non-connected", 0, {"QQQ#QQ", "QQx#QQ", "####QQ", "QQQ#Q#", "QQ#Q#Q"}},
      {3, "Erase Connected", 0, {"EEE#..", "EEx#..", "####..", ",..#.#", "..#.#."}},
      {1, "Erase Connected", 0, {"PPP#..", "PPx#..", "####..", ",..#.#", "..#.#."}},
      {254, "Erase Connected", 4, {"PPP#..", "PPP#..", "####..", ",..#.#", "..#.#."}},
      {3, "Paint Connected", 50000, {"PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP"}},  // reaches the walls
      {3, "paint connected", 0, {"..,#..", "..x#..", "####..", ",..#.#", "..#.#."}},  // names keep their case
  };
  for (const Case& c : cases) {
    page(kRooms, c.slot);
    MRL_IPLFloodFill(1, 2, 3, 0, 0, c.tolerance, c.mode);
    EXPECT_TRUE(same_visible(layer(), expected(kRooms, c.want))) << c.slot << " " << c.mode << " " << c.tolerance;
    EXPECT_TRUE(page_marked_dirty());
  }
}

TEST_F(FloodFillTool, AlphaModes) {
  // Alphas: a 120, b 125, c 40, '.' 255, o 0.
  const std::vector<std::string> src = {
      "aab.c",
      "a.bcc",
      "bbo.c",
  };
  struct Case { int32_t slot; const char* mode; int32_t x, y, tolerance; std::vector<std::string> want; };
  const Case cases[] = {
      {3, "Paint Alpha Connected", 0, 0, 0, {"PPb.c", "P.bcc", "bbo.c"}},
      {3, "Paint Alpha Connected", 0, 0, 7, {"PPP.c", "P.Pcc", "PPo.c"}},  // 7 gives 27: 125 is 5 from 120
      {1, "Paint Alpha Connected", 0, 0, 7, {"aab.c", "a.bcc", "bbo.c"}},  // not on the background
      {3, "Paint Alpha Non-Connected", 4, 0, 499, {"aab.P", "a.bPP", "bbo.P"}},  // range tolerance 0
      {1, "Paint Alpha Non-Connected", 4, 0, 50000, {"PPPPP", "PPPPP", "PPPPP"}},
  };
  for (const Case& c : cases) {
    page(src, c.slot);
    const Pixels before = layer();
    MRL_IPLFloodFill(1, 2, 3, c.x, c.y, c.tolerance, c.mode);
    const Pixels now = layer();
    EXPECT_TRUE(same_visible(now, expected(src, c.want))) << c.slot << " " << c.mode << " " << c.tolerance;
    if (c.slot == 1 && std::string(c.mode) == "Paint Alpha Connected") {
      EXPECT_EQ(now, before);
    }
  }
}

TEST_F(FloodFillTool, TagAndMaskGiveTheSameImage) {
  // Without a free colour the region is a mask painted directly; with one it
  // is tagged between two library calls. The results agree.
  for (const char* mode : {"Paint Connected", "Erase Connected", "Erase Non-connected", "Paint Non-connected"})
    for (const int32_t slot : {1, 3})
      for (const int32_t t : {0, 4, 3000}) {
        page(kRooms, slot);
        const Pixels src = layer();
        const mrl::FloodFillRequest q{1, 2, 3, 1, 0, t, mode};
        Pixels tagged = src, masked = src;
        const std::optional<uint32_t> marker = mrl::free_marker(tagged.data());
        ASSERT_TRUE(marker.has_value());
        EXPECT_TRUE(mrl::flood_fill_image(tagged.data(), slot, q, marker));
        EXPECT_TRUE(mrl::flood_fill_image(masked.data(), slot, q, std::nullopt));
        EXPECT_TRUE(same_visible(tagged, masked)) << mode << " " << slot << " " << t;
        EXPECT_NE(tagged, src);
      }
}

TEST_F(FloodFillTool, NothingOutsideThePageOrWithoutALayer) {
  page(kRooms);
  const Pixels before = layer();
  MRL_IPLFloodFill(1, 2, 3, 6, 0, 0, "Paint Connected");  // x = page width
  MRL_IPLFloodFill(1, 2, 3, 0, -1, 0, "Paint Connected");
  EXPECT_EQ(layer(), before);
  EXPECT_FALSE(page_marked_dirty());
  // No layer current after a new page.
  MRL_CreateImage(nullptr, 6, 5, 16, 0);
  mrl::g_dirty = mrl::DirtyRect{5, 4, 0, 0};
  MRL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
  EXPECT_FALSE(page_marked_dirty());
  EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);
}

TEST_F(FloodFillTool, TheCoverageProtectsMaskedPixelsAndTheBufferIsFreed) {
  page(kRooms);
  mrl::g_mask.mask[1] = 0;  // (1, 0) fully protected
  MRL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
  const Pixels now = layer();
  EXPECT_EQ(at(now, 0, 0), (Pixels{1, 2, 3, 255}));
  EXPECT_EQ(at(now, 1, 0), (Pixels{200, 200, 200, 255}));
  EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);
}

// The fill's page image is kept between calls: a fill after another one on
// a page of another size gives what it gives on a fresh engine, and the page
// image around a layer smaller than the page is transparent black again
// (what an earlier fill left there would join regions through it).
TEST_F(FloodFillTool, AKeptPageImageStartsLikeAFreshOne) {
  const std::vector<std::string> full = {"######", "######", "######", "......", "......"};
  const std::vector<std::string> low = {"..#...", "..#...", "..#..."};
  page(full);
  MRL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");  // the page image keeps the '.' rows
  ASSERT_EQ(MRL_CreateLayer(4, 6, 3), 1);
  MRL_SetLayer(4);
  MRL_LoadRGBA32(picture(low).data(), 6 * 4, 0);
  MRL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
  Pixels want = expected(low, {"PP#...", "PP#...", "PP#..."});
  want.resize(size_t(w_) * h_ * 4, 0);
  EXPECT_TRUE(same_visible(layer(), want));
  EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);

  // Two fills of different sizes, the second after a resize of the page.
  page(kRooms);
  MRL_IPLFloodFill(1, 2, 3, 0, 0, 0, "Paint Connected");
  MRL_IPLResize(12, 9, "Nearest Neighbor");
  MRL_NewSize(nullptr, 12, 9, 16, 0);
  MRL_SetLayer(3);
  w_ = 12;
  h_ = 9;
  const Pixels resized = layer();
  MRL_IPLFloodFill(7, 8, 9, 11, 8, 0, "Paint Connected");
  const Pixels kept = layer();
  MRL_DeleteImage();
  MRL_CreateImage(nullptr, 12, 9, 16, 0);
  ASSERT_EQ(MRL_CreateLayer(3, 12, 9), 1);
  MRL_SetLayer(3);
  set_layer(resized);
  MRL_IPLFloodFill(7, 8, 9, 11, 8, 0, "Paint Connected");
  EXPECT_EQ(kept, layer());
  EXPECT_NE(kept, resized);
}

TEST_F(FloodFillTool, FloodMaskColouring) {
  page({"....", "...."});
  Pixels img = picture({"....", "...."});
  const std::vector<uint8_t> mask = {1, 0, 2, 1, 255, 1, 0, 0};
  MRL_ColorRGBA32FromFloodMask(img.data(), mask.data(), 9, 8, 7, 6);
  for (int32_t i = 0; i < 8; ++i) {
    const Pixels want = mask[size_t(i)] == 1 ? Pixels{9, 8, 7, 6} : Pixels{200, 200, 200, 255};
    EXPECT_EQ(Pixels(img.begin() + i * 4, img.begin() + i * 4 + 4), want) << i;
  }
  EXPECT_TRUE(page_marked_dirty());
  MRL_ColorRGBA32FromFloodMask(nullptr, mask.data(), 9, 8, 7, 6);  // harmless
}

}  // namespace fill_tool_test
