// The rectangle, the ellipse and the gradients on the current layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/tools/tool_page.h"
#include "morlith/imaging/tools/tools.h"

namespace shape_tools_test {

namespace {

using tooltest::Pixels;

class ShapeTools : public tooltest::ToolPage {
 protected:
  // A white page of w x h on layer 3.
  void white(int32_t w, int32_t h) { page(std::vector<std::string>(size_t(h), std::string(size_t(w), 'W'))); }
};

const Pixels kWhite = {255, 255, 255, 255};

}  // namespace

TEST(ShapeCorners, TheLastCornerColumnIsLeftOut) {
  const mrl::Corners a = mrl::shape_corners(10, 10, 20, 30);
  EXPECT_EQ((std::vector<int32_t>{a.left, a.top, a.right, a.bottom}), (std::vector<int32_t>{10, 10, 19, 30}));
  const mrl::Corners b = mrl::shape_corners(20, 30, 10, 10);
  EXPECT_EQ((std::vector<int32_t>{b.left, b.top, b.right, b.bottom}), (std::vector<int32_t>{11, 10, 20, 30}));
}

TEST_F(ShapeTools, RectangleCoverageAndOpacity) {
  struct Case { int32_t x0, y0, x1, y1, left, right; };
  // The library's rectangle ends before its right and bottom values.
  for (const Case c : {Case{10, 10, 20, 30, 10, 18}, Case{20, 30, 10, 10, 11, 19}}) {
    white(24, 32);
    MRL_IPLRectangle(250, 10, 20, c.x0, c.y0, c.x1, c.y1, 100);
    const Pixels now = layer();
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 24; ++x) {
        const bool in = x >= c.left && x <= c.right && y >= 10 && y < 30;
        EXPECT_EQ(at(now, x, y), in ? (Pixels{250, 10, 20, 255}) : kWhite) << x << "," << y;
      }
    EXPECT_TRUE(page_marked_dirty());
    EXPECT_EQ(mrl::g_imaging.tool_dst32.data, nullptr);
  }
  // Half opacity lands halfway; none leaves the layer (to the merge's unit of
  // rounding); a protected pixel stays.
  white(24, 32);
  mrl::g_mask.mask[size_t(12 * 24 + 12)] = 0;
  MRL_IPLRectangle(250, 10, 20, 10, 10, 20, 30, 50);
  const Pixels half = layer();
  const Pixels p = at(half, 11, 11);
  EXPECT_NEAR(p[1], 255 - (255 - 10) * 127 / 255, 2);
  EXPECT_NEAR(p[2], 255 - (255 - 20) * 127 / 255, 2);
  EXPECT_EQ(at(half, 12, 12), kWhite);
  white(24, 32);
  MRL_IPLRectangle(250, 10, 20, 10, 10, 20, 30, 0);
  const Pixels none = layer();
  for (size_t i = 0; i < none.size(); ++i) EXPECT_GE(none[i], 254) << i / 4;
}

TEST_F(ShapeTools, EllipseIsFilledInItsColourWithASmoothEdge) {
  white(20, 20);
  MRL_IPLEllipse(250, 10, 20, 2, 4, 16, 14, 100);  // radii 6 and 5 about (8, 9)
  const Pixels now = layer();
  EXPECT_EQ(at(now, 8, 9), (Pixels{250, 10, 20, 255}));
  EXPECT_EQ(at(now, 3, 9), (Pixels{250, 10, 20, 255}));
  EXPECT_EQ(at(now, 0, 0), kWhite);
  EXPECT_EQ(at(now, 8, 16), kWhite);
  int32_t partial = 0;
  for (int32_t i = 0; i < 20 * 20; ++i) {
    const int32_t g = now[size_t(i * 4 + 1)];
    partial += g > 10 && g < 255;
  }
  EXPECT_GT(partial, 8);  // the rim is blended, not cut

  // Both corners at one point: radii 2 and 2.
  white(20, 20);
  MRL_IPLEllipse(10, 250, 10, 5, 5, 5, 5, 100);
  const Pixels dot = layer();
  int32_t painted = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      if (at(dot, x, y) != kWhite) {
        ++painted;
        EXPECT_LE(std::abs(x - 8) , 2) << x;  // centre (6 + 2, 5 + 2)
        EXPECT_LE(std::abs(y - 7), 2) << y;
      }
  EXPECT_EQ(at(dot, 8, 7), (Pixels{10, 250, 10, 255}));
  EXPECT_GE(painted, 9);
}

TEST_F(ShapeTools, GradientsAreExactAtTheirStops) {
  struct Case { int32_t count; const char* type; std::vector<std::pair<int32_t, Pixels>> at_x; };
  const Pixels c1 = {10, 20, 30, 255}, c2 = {40, 50, 60, 255}, c3 = {70, 80, 90, 255}, c4 = {100, 110, 120, 255};
  const Case cases[] = {
      // Four colours at 0, 33, 66 and 99 percent.
      {4, "Linear", {{0, c1}, {33, c2}, {66, c3}, {99, c4}, {100, c4}}},
      {9, "Linear", {{0, c1}, {33, c2}, {66, c3}, {99, c4}}},  // the engine holds four stops
      {3, "Linear", {{0, c1}, {50, c2}, {100, c3}}},
      {2, "Radial", {{0, c1}, {100, c2}}},
      {4, "Radial", {{0, c1}, {33, c2}, {99, c4}}},
      {0, "Linear", {{0, kWhite}, {100, c1}}},  // colour 1 fading in from transparent
      {1, "Linear", {{0, c1}, {100, kWhite}}},  // and out
  };
  for (const Case& c : cases) {
    white(101, 3);
    MRL_IPLGradient(10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, c.count, 0, 1, 100, 1, c.type);
    const Pixels now = layer();
    for (const auto& [x, want] : c.at_x)
      for (int32_t y = 0; y < 3; ++y) {
        if (y != 1 && std::string(c.type) != "Linear") continue;  // the radial one is about (0, 1)
        EXPECT_EQ(at(now, x, y), want) << c.count << " " << c.type << " x " << x << " y " << y;
      }
    EXPECT_TRUE(page_marked_dirty());
  }
  // Halfway through a fade: half transparent over white.
  white(101, 3);
  MRL_IPLGradient(10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 100, 1, "Linear");
  EXPECT_NEAR(layer()[50 * 4], (255 + 10) / 2, 2);
}

TEST_F(ShapeTools, ZeroLengthGradientsAndMissingLayersChangeNothing) {
  white(8, 8);
  const Pixels before = layer();
  MRL_IPLGradient(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 3, 3, 3, "Linear");
  MRL_IPLGradient(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 3, 3, 3, 3, "Radial");
  EXPECT_EQ(layer(), before);
  MRL_CreateImage(nullptr, 8, 8, 16, 0);  // no layer is current
  mrl::g_dirty = mrl::DirtyRect{7, 7, 0, 0};
  MRL_IPLRectangle(1, 2, 3, 0, 0, 4, 4, 100);
  MRL_IPLEllipse(1, 2, 3, 0, 0, 4, 4, 100);
  MRL_IPLGradient(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2, 0, 0, 7, 7, "Linear");
  EXPECT_FALSE(page_marked_dirty());
  EXPECT_EQ(mrl::g_imaging.tool_dst32.data, nullptr);
}

}  // namespace shape_tools_test
