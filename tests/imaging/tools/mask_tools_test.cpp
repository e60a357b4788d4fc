// The mask shapes, the magic wand in its eight modes and the move.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/tools/tool_page.h"
#include "morlith/imaging/tools/tools.h"

namespace mask_tools_test {

namespace {

using tooltest::Pixels;

// Fixture that reads the engine's page mask, where 0xFFFF leaves a pixel fully paintable and 0
// protects it fully; a fresh page() starts with every entry at 0xFFFF.
class MaskTools : public tooltest::ToolPage {
 protected:
  std::vector<uint16_t> whole_mask() const {
    // Copies w_ * h_ entries row by row, so it holds only after page() has set w_ and h_ to the
    // current page size.
    return std::vector<uint16_t>(mrl::g_mask.mask, mrl::g_mask.mask + size_t(w_) * h_);
  }
  // The mask with `marked` pixels (one character a pixel, 'M') at value v and
  // the rest fully paintable.
  static std::vector<uint16_t> marks(const std::vector<std::string>& rows, uint16_t v) {
    // Builds the expected mask in the same row-major order as whole_mask, so every row must be as
    // wide as the page; for example {"M."} with v = 0x8000 gives {0x8000, 0xFFFF}.
    std::vector<uint16_t> m;
    for (const auto& r : rows)
      for (char c : r) m.push_back(c == 'M' ? v : 0xFFFF);
    return m;
  }
};

// h rows of w '.' pixels, a plain grey page.
std::vector<std::string> blank(int32_t w, int32_t h) { return std::vector<std::string>(size_t(h), std::string(size_t(w), '.')); }

// Regions of the wand's picture: red 'r' in two parts, grey '.', a wall '#',
// alphas 120 ('a'), 125 ('b') and 40 ('c', green), and a transparent 'o'.
const std::vector<std::string> kWandPicture = {
    "rr.rr",
    "r..#r",
    "..##.",
    "ab.co",
};

}  // namespace

TEST_F(MaskTools, RectangleStrengthInvertAndCombine) {
  struct Case { int32_t strength, invert; const char* combine; uint16_t in, out; };
  // Strength 100 stores 0x0000 and 50 stores 0x8000 inside; "Add" at 50 leaves 0x80FF instead.
  const Case cases[] = {
      {100, 0, "Replace", 0x0000, 0xFFFF},  // grey 255
      {50, 0, "Replace", 0x8000, 0xFFFF},   // grey 127
      {50, 0, "Add", 0x80FF, 0xFFFF},
      {100, 1, "Replace", 0xFFFF, 0x0000},  // outside selected
      {100, 257, "Replace", 0x0000, 0xFFFF},  // invert only when exactly 1
  };
  // A new page for each case, so no earlier rectangle carries over into the mask.
  for (const Case& c : cases) {
    page(blank(12, 10));
    // The corners are given reversed; the checked region is x 2 to 7 and y 3 to 8, so the right
    // and bottom values are left out.
    MRL_IPLMaskRectangle(8, 9, 2, 3, c.strength, c.invert, c.combine);  // corners in either order
    for (int32_t y = 0; y < 10; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool in = x >= 2 && x < 8 && y >= 3 && y < 9;
        EXPECT_EQ(mask(x, y), in ? c.in : c.out) << c.strength << " " << c.combine << " at " << x << "," << y;
      }
    EXPECT_TRUE(page_marked_dirty());
  }
}

TEST_F(MaskTools, EllipseGreyFollowsTheStrength) {
  for (const auto& [strength, centre_value] : std::vector<std::pair<int32_t, uint16_t>>{{100, 0x0000}, {50, 0x8000}}) {
    page(blank(16, 12));
    MRL_IPLMaskEllipse(2, 2, 12, 10, strength, 0, "Replace");  // radii 5 and 4 about (7, 6)
    EXPECT_EQ(mask(7, 6), centre_value);
    EXPECT_EQ(mask(0, 0), 0xFFFF);
    EXPECT_EQ(mask(7, 11), 0xFFFF);
    // Counts pixels holding neither the untouched value nor the centre value; at least one must
    // exist.
    int32_t between = 0;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 16; ++x) between += mask(x, y) != 0xFFFF && mask(x, y) != centre_value;
    EXPECT_GT(between, 0);  // a smooth rim
  }
  // Both corners at one point still give radii 2 and 2.
  page(blank(16, 12));
  // Both corners at (4, 4) give a circle of radius 2 about (6, 6), so (6, 9), three below the
  // centre, stays paintable.
  MRL_IPLMaskEllipse(4, 4, 4, 4, 100, 0, "Replace");
  EXPECT_EQ(mask(6, 6), 0x0000);
  EXPECT_EQ(mask(6, 9), 0xFFFF);
}

TEST_F(MaskTools, WandModesSelectTheirRegions) {
  struct Case { const char* mode; int32_t x, y, tolerance; std::vector<std::string> want; };
  // Each case runs at strengths 100 and 50, and selected pixels must hold exactly 0 or 0x8000; the
  // last case shows that the lowercase name selects nothing.
  const Case cases[] = {
      {"Connected", 0, 0, 0, {"MM...", "M....", ".....", "....."}},
      {"Non-connected", 0, 0, 0, {"MM.MM", "M...M", ".....", "....."}},
      {"Color Range", 0, 0, 499, {"MM.MM", "M...M", ".....", "....."}},  // range tolerance 0
      {"Luminance Range", 2, 0, 499, {"..M..", ".MM..", "MM..M", "..M.."}},
      {"Hue Range", 3, 3, 499, {".....", ".....", ".....", "...M."}},
      {"HSL Range", 0, 0, 0, {"MM.MM", "M...M", ".....", "....."}},
      {"Alpha Connected", 0, 3, 0, {".....", ".....", ".....", "M...."}},
      {"Alpha Connected", 0, 3, 7, {".....", ".....", ".....", "MM..."}},  // 125 lies 5 from 120
      {"Alpha Non-connected", 3, 3, 499, {".....", ".....", ".....", "...M."}},
      {"Alpha Non-connected", 3, 3, 50000, {"MMMMM", "MMMMM", "MMMMM", "MMMMM"}},
      {"connected", 0, 0, 0, {".....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases)
    for (const auto& [strength, v] : std::vector<std::pair<int32_t, uint16_t>>{{100, 0x0000}, {50, 0x8000}}) {
      page(kWandPicture);
      const Pixels before = layer();
      MRL_IPLMaskWand(c.x, c.y, c.tolerance, strength, c.mode);
      EXPECT_EQ(whole_mask(), marks(c.want, v)) << c.mode << " " << c.tolerance << " " << strength;
      // The wand only writes the mask: the layer is unchanged, the page is marked and the tool
      // source buffer is freed.
      EXPECT_EQ(layer(), before);
      EXPECT_TRUE(page_marked_dirty());
      EXPECT_EQ(mrl::g_imaging.tool_src32.data, nullptr);
    }
}

TEST_F(MaskTools, WandTagAndMaskAgree) {
  for (const char* mode : {"Connected", "Non-connected"})
    for (const int32_t t : {0, 4, 3000, 50000}) {
      page(kWandPicture);
      Pixels a = layer(), b = a;
      // free_marker finds a colour for tagging the region; the tagged run and the run with no
      // marker must leave the same mask.
      const std::optional<uint32_t> marker = mrl::free_marker(a.data());
      ASSERT_TRUE(marker.has_value());
      mrl::mask_wand_image(a.data(), 1, 1, t, 100, mode, marker);
      const std::vector<uint16_t> tagged = whole_mask();
      // The page is rebuilt before the second run so that its mask starts fresh and not from the
      // first run's result.
      page(kWandPicture);
      mrl::mask_wand_image(b.data(), 1, 1, t, 100, mode, std::nullopt);
      EXPECT_EQ(whole_mask(), tagged) << mode << " " << t;
    }
}

TEST_F(MaskTools, NothingOutsideThePageOrWithoutALayer) {
  page(kWandPicture);
  // x = 5 and y = 4 are one past the 5 x 4 page; neither call touches the mask or marks the page.
  MRL_IPLMaskWand(5, 0, 0, 100, "Connected");
  MRL_IPLMaskWand(0, 4, 0, 100, "Connected");
  EXPECT_EQ(whole_mask(), std::vector<uint16_t>(20, 0xFFFF));
  EXPECT_FALSE(page_marked_dirty());
  // With no current layer none of the three mask tools changes the mask or marks the page.
  MRL_CreateImage(nullptr, 5, 4, 16, 0);  // no layer is current
  mrl::g_dirty = mrl::DirtyRect{4, 3, 0, 0};
  MRL_IPLMaskWand(0, 0, 0, 100, "Connected");
  MRL_IPLMaskRectangle(0, 0, 3, 3, 100, 0, "Replace");
  MRL_IPLMaskEllipse(0, 0, 3, 3, 100, 0, "Replace");
  EXPECT_EQ(whole_mask(), std::vector<uint16_t>(20, 0xFFFF));
  EXPECT_FALSE(page_marked_dirty());
}

namespace {

class PanTool : public tooltest::ToolPage {
 protected:
  // The picture on layer 3, read into the filter source, then the layer
  // cleared to transparent, as the application does before a move.
  Pixels prepare() {
    // Loads layer 3, allocates both filter buffers while the picture is still on it, then clears
    // the layer, so the source holds the picture and the layer starts transparent.
    page({"r.#.rg", "#rg..#", "..g#r.", "g.#rr."});
    const Pixels img = layer();
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    MRL_ClearLayer(3, 0, 0, 0, 0);
    return img;
  }
  void TearDown() override {
    // The filter buffers allocated by prepare() are freed before the base fixture's own teardown.
    mrl::free_filter_buffers();
    ToolPage::TearDown();
  }
};

}  // namespace

TEST_F(PanTool, ShiftsWrapsAndLeavesUncoveredPixelsTransparent) {
  struct Case { int32_t dx, dy, wrap; };
  for (const Case c : {Case{2, 1, 0}, Case{-1, -3, 0}, Case{2, 1, 1}, Case{-1, -3, 1}, Case{13, 9, 1}}) {
    const Pixels img = prepare();
    MRL_IPLPan(c.dx, c.dy, c.wrap, 9, 9, 9, 9, 0);
    const Pixels now = layer();
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        // The expected source pixel; with wrap it is taken modulo 6 and 4, the added width keeping
        // it non-negative: for dx = 13 at x = 0, sx = -13, -13 % 6 = -1, +6 gives 5.
        int32_t sx = x - c.dx, sy = y - c.dy;
        if (c.wrap) {
          sx = ((sx % 6) + 6) % 6;
          sy = ((sy % 4) + 4) % 4;
        }
        const bool from_source = sx >= 0 && sy >= 0 && sx < 6 && sy < 4;
        EXPECT_EQ(at(now, x, y), from_source ? at(img, sx, sy) : (Pixels{0, 0, 0, 0}))
            << c.dx << "," << c.dy << " wrap " << c.wrap << " at " << x << "," << y;
      }
    EXPECT_FALSE(page_marked_dirty());  // the move leaves the undo step to the application
  }
}

TEST_F(PanTool, CoverageAndMissingBuffers) {
  prepare();
  // Protects (0, 0) fully, so a zero shift with wrap leaves it transparent from the clear while
  // (1, 0) gets its picture pixel back.
  mrl::g_mask.mask[0] = 0;
  MRL_IPLPan(0, 0, 1, 0, 0, 0, 0, 1);
  const Pixels now = layer();
  EXPECT_EQ(at(now, 0, 0), (Pixels{0, 0, 0, 0}));  // protected
  EXPECT_EQ(at(now, 1, 0), (Pixels{200, 200, 200, 255}));

  prepare();
  // Without the destination buffer the move writes nothing and the layer stays the cleared 6 x 4
  // pixels of zero.
  MRL_IPLFreeDstBuffer32();
  MRL_IPLPan(1, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(layer(), Pixels(6 * 4 * 4, 0));
}

}  // namespace mask_tools_test
