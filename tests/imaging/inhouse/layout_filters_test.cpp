// The in-house layout filters: "Mirror", "Reflection", "Borderize" and the
// three that work from the layer's data rectangle ("Gallery Wrap Mirror
// Auto", "Auto Tile", "Auto Mirror"). Results are checked as exact row and
// column maps of images whose pixels name their position.
#include <gtest/gtest.h>

#include <vector>

#include "support/inhouse_run.h"
#include "support/page_fixture.h"

namespace layout_filters_test {

namespace {

using namespace inhouse_run;
using mrl::FilterValues;

// ---- "Mirror" ----

TEST(InHouseMirror, StagesMapRowsAndColumns) {
  struct Case {
    int w, h;
    FilterValues a;
    std::vector<int> cols, rows;
  } cases[] = {
      // Top to Bottom at 1000, even height: d = 3, rows 4, 5 mirror rows 2, 1.
      {2, 6, args({1000}), {0, 1}, {0, 1, 2, 3, 2, 1}},
      // Odd height: d = 5 - 2 = 3.
      {2, 5, args({1000}), {0, 1}, {0, 1, 2, 3, 2}},
      // Half strength on 8 rows: d = 8 - 2 = 6, row 7 from row 5.
      {1, 8, args({500}), {0}, {0, 1, 2, 3, 4, 5, 6, 5}},
      // Bottom to Top at 1000, even height: c = 3, row 0 would copy row 6,
      // which is off the image.
      {2, 6, args({0, 1000}), {0, 1}, {-1, 5, 4, 3, 4, 5}},
      {1, 8, args({0, 500}), {0}, {4, 3, 2, 3, 4, 5, 6, 7}},
      // Columns: Left to Right and Right to Left.
      {6, 1, args({0, 0, 1000}), {0, 1, 2, 3, 2, 1}, {0}},
      {5, 2, args({0, 0, 0, 1000}), {4, 3, 2, 3, 4}, {0, 1}},
      // Every later stage reads the earlier result: rows 3, 4 first become
      // rows 3, 2; then rows 0, 1 copy the new rows 4, 3.
      {1, 5, args({1000, 1000}), {0}, {2, 3, 2, 3, 2}},
      {5, 5, args({1000, 0, 1000}), {0, 1, 2, 3, 2}, {0, 1, 2, 3, 2}},
      // Nothing at zero or below.
      {3, 4, args({0, -5, 0, -1000}), {0, 1, 2}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    const Img src = coded(c.w, c.h);
    EXPECT_EQ(run("Mirror", src, c.w, c.h, c.a), mapped(src, c.w, c.cols, c.rows))
        << size_text(c.w, c.h) << " " << c.a.slider[0] << "/" << c.a.slider[1] << "/"
        << c.a.slider[2] << "/" << c.a.slider[3];
  }
}

TEST(InHouseMirror, SlidersFarBeyondTheRangeStayInsideTheImage) {
  // d and c fall far outside the image: only pixels of the image are written
  // and every source off it reads as transparent black.
  const Img src = coded(4, 3);
  const Img out = run("Mirror", src, 4, 3, args({2000000, 2000000, 2000000, 2000000}));
  EXPECT_EQ(out, Img(src.size(), 0));
}

// ---- "Reflection" ----

// 2 columns of 16 rows (H / 16 = 1), coded, with the given alphas per row.
Img reflection_source(const std::vector<int>& alpha0, const std::vector<int>& alpha1) {
  Img v = coded(2, 16);
  for (int y = 0; y < 16; ++y) {
    v[(y * 2 + 0) * 4 + 3] = uint8_t(alpha0[y]);
    v[(y * 2 + 1) * 4 + 3] = uint8_t(alpha1[y]);
  }
  return v;
}

std::vector<int> alphas(int opaque_rows, int value = 255) {
  std::vector<int> a(16, 0);
  for (int y = 0; y < opaque_rows; ++y) a[y] = value;
  return a;
}

// Expected column: rows first..15 read rows from[0], from[1], ... (-1 is
// transparent) with alpha trunc(source alpha x opacity[k]).
void expect_reflected(const Img& out, const Img& src, int x, int first, const std::vector<int>& from,
                      const std::vector<double>& opacity) {
  for (int y = 0; y < 16; ++y) {
    const uint8_t* o = &out[(y * 2 + x) * 4];
    if (y < first) {
      EXPECT_EQ(Img(o, o + 4), Img(&src[(y * 2 + x) * 4], &src[(y * 2 + x) * 4] + 4)) << x << "," << y;
      continue;
    }
    const int k = y - first, sy = from[k];
    Img want{0, 0, 0, 0};
    if (sy >= 0) {
      const uint8_t* s = &src[(sy * 2 + x) * 4];
      want = {s[0], s[1], s[2], uint8_t(static_cast<int>(s[3] * opacity[k]))};
    }
    EXPECT_EQ(Img(o, o + 4), want) << x << "," << y;
  }
}

TEST(InHouseReflection, FixedBaseReadsUpwardWithFallingOpacity) {
  // Base 500: d = trunc(0.5 x 15) = 7, start row e = 6, first source row 5;
  // POV 250 reads one row up per row; reflectivity 1.0 falls by 1.0 x 0.125.
  const Img src = reflection_source(alphas(16), alphas(16));
  const Img out = run("Reflection", src, 2, 16, args({500, 1000, 125, 250}, {0, 1}));
  const std::vector<int> from = {5, 4, 3, 2, 1, 0, -1, -1, -1, -1};
  const std::vector<double> opacity = {1, .875, .75, .625, .5, .375, 0, 0, 0, 0};
  for (int x = 0; x < 2; ++x) expect_reflected(out, src, x, 6, from, opacity);
}

TEST(InHouseReflection, EachColumnStartsAtItsLowestVisiblePixel) {
  // Column 0 is visible down to row 12 and starts there; column 1 is visible
  // to the bottom row, so there is nothing below it to replace.
  const Img src = reflection_source(alphas(13, 200), alphas(16));
  const Img out = run("Reflection", src, 2, 16, args({500, 1000, 125, 250}));
  expect_reflected(out, src, 0, 12, {11, 10, 9, 8}, {1, .875, .75, .625});
  expect_reflected(out, src, 1, 16, {}, {});
  // A column empty below the base starts at row d - 1 = 6.
  const Img empty_low = reflection_source(alphas(5), alphas(16));
  const Img out2 = run("Reflection", empty_low, 2, 16, args({500, 1000, 125, 250}));
  expect_reflected(out2, empty_low, 0, 6, {5, 4, 3, 2, 1, 0, -1, -1, -1, -1},
                   {1, .875, .75, .625, .5, .375, 0, 0, 0, 0});
}

TEST(InHouseReflection, AutoBaseIsTheLowestNearlyOpaqueRowOfAllColumns) {
  // Alpha 253 does not count, 254 does: column 1's row 9 sets e for both.
  std::vector<int> a0 = alphas(12, 253), a1 = alphas(10, 254);
  const Img src = reflection_source(a0, a1);
  const Img out = run("Reflection", src, 2, 16, args({500, 1000, 125, 250}, {1}));
  const std::vector<int> from = {8, 7, 6, 5, 4, 3, 2};
  const std::vector<double> opacity = {1, .875, .75, .625, .5, .375, .25};
  for (int x = 0; x < 2; ++x) expect_reflected(out, src, x, 9, from, opacity);
  // No such pixel anywhere: e = 0, and every row reads from above the top.
  const Img faint = reflection_source(alphas(16, 100), alphas(16, 100));
  EXPECT_EQ(run("Reflection", faint, 2, 16, args({500, 1000, 125, 250}, {1})), Img(faint.size(), 0));
}

TEST(InHouseReflection, UnderSixteenRowsOnlyTheFirstReflectedRowKeepsOpacity) {
  // H / 16 = 0: the fade step is infinite; with a zero falloff it is 0 / 0.
  // Either way the rows after the first come out transparent, not wrapped.
  for (int falloff : {400, 0}) {
    Img src = coded(1, 8);
    const Img out = run("Reflection", src, 1, 8, args({500, 600, falloff, 250}, {0, 1}));
    // d = trunc(0.5 x 7) = 3, e = 2, rows 2.. read rows 1, 0, -1, ...
    EXPECT_EQ(Img(out.begin(), out.begin() + 8), Img(src.begin(), src.begin() + 8));
    EXPECT_EQ(Img(out.begin() + 8, out.begin() + 12), (Img{10, 101, 7, 153})) << falloff;
    for (int y = 3; y < 8; ++y) EXPECT_EQ(out[y * 4 + 3], 0) << falloff << " row " << y;
    EXPECT_EQ(Img(out.begin() + 12, out.begin() + 16), (Img{10, 100, 7, 0}));
  }
}

// ---- "Borderize" ----

TEST(InHouseBorderize, RingsTakeTheColourAtTheirDepthOnTheEdge) {
  // 6 x 4, Size 1000: two rings, ring 0 the outer frame, ring 1 the inner 4 x 2.
  struct Case {
    int source;
    int x0, y0, x1, y1;  // sample points of rings 0 and 1; -1 = off the image (black)
  } cases[] = {
      {125, 3, 0, 3, 1},    // top side: x = trunc(0.125 x 4 x 6)
      {375, 5, 2, 4, 2},    // right side: y = trunc(0.125 x 4 x 4)
      {500, -1, -1, -1, -1},  // x = W: off the image
      {625, 3, 3, 3, 2},    // bottom side
      {750, -1, -1, -1, -1},  // y = H: off the image
      {875, 0, 2, 1, 2},    // left side
  };
  Img src = coded(6, 4);
  for (int i = 0; i < 24; ++i) src[i * 4 + 3] = uint8_t(200 + i);  // alpha stays
  for (const Case& c : cases) {
    const Img out = run("Borderize", src, 6, 4, args({c.source, 1000}));
    auto colour = [&](int x, int y) {
      return x < 0 ? Img{0, 0, 0} : Img(&src[(y * 6 + x) * 4], &src[(y * 6 + x) * 4] + 3);
    };
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const bool outer = x == 0 || y == 0 || x == 5 || y == 3;
        Img want = outer ? colour(c.x0, c.y0) : colour(c.x1, c.y1);
        want.push_back(src[(y * 6 + x) * 4 + 3]);
        EXPECT_EQ(Img(&out[(y * 6 + x) * 4], &out[(y * 6 + x) * 4] + 4), want)
            << c.source << " at " << x << "," << y;
      }
  }
}

TEST(InHouseBorderize, RingCountAndNothingBelowOne) {
  const Img src = coded(10, 7);
  // Default size 100 on 10 x 7: trunc(3 x 0.1) = 0 rings.
  EXPECT_EQ(run("Borderize", src, 10, 7, args({125, 100})), src);
  EXPECT_EQ(run("Borderize", src, 10, 7, args({125, -500})), src);
  // Size 400: trunc(3 x 0.4) = 1 ring; the inside keeps its pixels.
  const Img one = run("Borderize", src, 10, 7, args({125, 400}));
  for (int y = 1; y < 6; ++y)
    for (int x = 1; x < 9; ++x)
      EXPECT_EQ(one[(y * 10 + x) * 4], src[(y * 10 + x) * 4]) << x << "," << y;
  EXPECT_EQ(one[(6 * 10 + 9) * 4], src[5 * 4]);  // corner takes (trunc(0.125 x 40), 0)
  // Far beyond the range the rings stop where they stop writing.
  const Img all = run("Borderize", src, 10, 7, args({125, 2000000}));
  EXPECT_EQ(all[(3 * 10 + 5) * 4 + 1], src[(3 * 10 + 5) * 4 + 1]);  // ring 3 at y = 3 from (5, 3)
}

// ---- the data-rectangle filters on the page ----

class InHouseDataRect : public inhouse_run::KernelNamesPage {
 protected:
  // A w x h page: background (9, 9, 9, bg_alpha) with the coded pixels in
  // the rectangle x0..x1, y0..y1.
  void layer_with_block(int w, int h, int x0, int y0, int x1, int y1, int bg_alpha = 255) {
    Img img = coded(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (x < x0 || x > x1 || y < y0 || y > y1) {
          uint8_t* p = &img[(static_cast<size_t>(y) * w + x) * 4];
          p[0] = p[1] = p[2] = bg_alpha ? 9 : 0;
          p[3] = uint8_t(bg_alpha);
        }
    page(w, h, img);
    before_ = layer();
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
  }

  // Runs as a kernel block does: refill, filter, load. `committed_` keeps
  // what the filter's own commits put into the layer.
  Img run_filter(const char* name) {
    MRL_IPLUpdateSrcBuffer32();
    EXPECT_TRUE(run_on_page(name, {}));
    committed_ = layer();
    MRL_LoadRGBA32(mrl::g_imaging.ipl_dst32.data, w_ * 4, 1);
    return layer();
  }

  Img committed_;
  Img before_;
};

TEST_F(InHouseDataRect, AutoTileRepeatsTheRectangleWithItsOwnCopyInPlace) {
  // Rectangle x 2..4, y 1..2: tw 3, th 2, ox = 3 - 2 = 1, oy = 1.
  layer_with_block(8, 5, 2, 1, 4, 2);
  const Img want = mapped(before_, 8, {3, 4, 2, 3, 4, 2, 3, 4}, {2, 1, 2, 1, 2});
  EXPECT_EQ(run_filter("Auto Tile"), want);
  EXPECT_EQ(committed_, want);
}

TEST_F(InHouseDataRect, AutoMirrorRepeatsRightAndBelowAndMirrorsLeftAndAbove) {
  layer_with_block(8, 5, 2, 1, 4, 2);
  const Img want = mapped(before_, 8, {4, 3, 2, 3, 4, 2, 3, 4}, {2, 1, 2, 1, 2});
  EXPECT_EQ(run_filter("Auto Mirror"), want);
  EXPECT_EQ(committed_, want);
}

TEST_F(InHouseDataRect, GalleryWrapMirrorsEachEdgeFromTheCommittedStages) {
  // Rows below the rectangle mirror row 2 and come first, so row 4 gets the
  // original row 0; the rows above then mirror the committed rows; the
  // columns follow on the committed rows. The left columns are the last
  // stage, which the block's own load puts into the layer.
  layer_with_block(8, 5, 2, 1, 4, 2);
  EXPECT_EQ(run_filter("Gallery Wrap Mirror Auto"),
            mapped(before_, 8, {4, 3, 2, 3, 4, 3, 2, 1}, {2, 1, 2, 1, 0}));
  EXPECT_EQ(committed_, mapped(before_, 8, {0, 1, 2, 3, 4, 3, 2, 1}, {2, 1, 2, 1, 0}));
}

TEST_F(InHouseDataRect, TransparentBackgroundFindsTheRectangleByAlpha) {
  layer_with_block(7, 4, 1, 1, 3, 2, 0);
  // tw 3, th 2, ox = 3 - 1 = 2, oy = 1.
  EXPECT_EQ(run_filter("Auto Tile"), mapped(before_, 7, {3, 1, 2, 3, 1, 2, 3}, {2, 1, 2, 1}));
}

TEST_F(InHouseDataRect, DispatcherNamesRunOnTheLayersRectangle) {
  struct Route {
    const char* name;
    std::vector<int> cols, rows;
  } routes[] = {
      {"Auto Tile", {3, 4, 2, 3, 4, 2, 3, 4}, {2, 1, 2, 1, 2}},
      {"Auto Mirror", {4, 3, 2, 3, 4, 2, 3, 4}, {2, 1, 2, 1, 2}},
      {"Gallery Wrap Mirror Auto", {4, 3, 2, 3, 4, 3, 2, 1}, {2, 1, 2, 1, 0}},
  };
  for (const Route& r : routes) {
    layer_with_block(8, 5, 2, 1, 4, 2);
    ASSERT_EQ(process(r.name, {}), 1) << r.name;
    EXPECT_EQ(layer(), mapped(before_, 8, r.cols, r.rows)) << r.name;
    MRL_DeleteImage();
    free_all_buffers();
  }
}

TEST_F(InHouseDataRect, MirrorReflectionAndBorderizeThroughTheDispatcher) {
  const int w = 9, h = 8;
  Img img = coded(w, h);
  for (int y = 6; y < h; ++y)
    for (int x = 0; x < w; ++x) img[(y * w + x) * 4 + 3] = 0;  // nothing below row 5
  expect_each_runs_its_kernel(img, w, h,
                              {{"Mirror", args({1000, 0, 0, 500})},
                               {"Reflection", args({450, 600, 400, 200})},
                               {"Borderize", args({125, 300})}});
}

TEST_F(InHouseDataRect, DataFillingThePageStaysAsItIs) {
  for (const char* name : {"Auto Tile", "Auto Mirror", "Gallery Wrap Mirror Auto"}) {
    layer_with_block(6, 4, 0, 0, 5, 3);
    EXPECT_EQ(run_filter(name), before_) << name;
    MRL_DeleteImage();
    free_all_buffers();
  }
}

TEST_F(InHouseDataRect, OneColourLayerHasNoRectangleAndStays) {
  // Every pixel equals the first: the rectangle is empty and no stage runs
  // (the wrap must not mirror from off the image into transparency).
  for (const char* name : {"Auto Tile", "Auto Mirror", "Gallery Wrap Mirror Auto"}) {
    const Img flat = ipltest::solid_rgba(5, 3, 40, 50, 60, 255);
    page(5, 3, flat);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    EXPECT_EQ(run_filter(name), flat) << name;
    MRL_DeleteImage();
    free_all_buffers();
  }
}

TEST_F(InHouseDataRect, CallerImagesUseTheWholeImageAndLeaveTheLayerAlone) {
  // A page of the same size exists, but caller images are not its buffers:
  // the rectangle is the whole image and no stage writes the layer.
  layer_with_block(6, 4, 2, 1, 3, 2);
  const Img src = coded(6, 4);
  for (const char* name : {"Auto Tile", "Auto Mirror", "Gallery Wrap Mirror Auto"}) {
    EXPECT_EQ(run(name, src, 6, 4, {}), src) << name;
    EXPECT_EQ(layer(), before_) << name;
  }
  run("Mirror", src, 6, 4, args({1000, 1000, 1000, 1000}));
  EXPECT_EQ(layer(), before_);
}

// ---- tiny images ----

TEST(InHouseLayoutFilters, TinyImagesStayInsideAndUnchangedWhereNothingMaps) {
  const char* names[] = {"Mirror", "Reflection", "Borderize", "Auto Tile", "Auto Mirror",
                         "Gallery Wrap Mirror Auto"};
  struct Size {
    int w, h;
  };
  for (const Size sz : {Size{1, 1}, {2, 2}, {1, 3}, {3, 1}}) {
    const Img src = coded(sz.w, sz.h);
    for (const char* name : names) {
      // Defaults of the dialog: no mirror stage; reflection of an opaque
      // image finds its base at the bottom row; borderize has no ring.
      const FilterValues defaults = std::string(name) == "Reflection"   ? args({450, 600, 400, 200}, {1})
                                   : std::string(name) == "Borderize" ? args({125, 100})
                                                                      : FilterValues{};
      EXPECT_EQ(run(name, src, sz.w, sz.h, defaults), src) << name << " " << size_text(sz.w, sz.h);
      // Every stage at full strength only has to stay inside the buffers.
      run(name, src, sz.w, sz.h, args({1000, 1000, 1000, 1000}, {1, 1}));
    }
  }
}

}  // namespace

}  // namespace layout_filters_test
