// "Vignette": the shape's inside keeps its pixels, the outside takes the
// border colour and alpha by the strength, the flags change the shape, the
// border and the alpha target, and a failed allocation writes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "morlith/core/brush/brush.h"
#include "morlith/core/page/alloc.h"
#include "support/inhouse_run.h"
#include "support/page_fixture.h"

namespace vignette_test {

namespace {

using namespace inhouse_run;

constexpr int W = 40, H = 20;

// Dialog defaults: black border, blur 200, size 450, strength 1000, colour border.
mrl::FilterValues vignette(std::vector<int> sliders = {0, 0, 0, 200, 450, 1000},
                           std::vector<int> flags = {1, 0, 0, 0, 0, 0}) {
  mrl::FilterValues a;
  for (size_t i = 0; i < sliders.size() && i < 6; ++i) a.slider[i] = sliders[i];
  for (size_t i = 0; i < flags.size() && i < 6; ++i) a.flag[i] = flags[i];
  return a;
}

Img pixel(const Img& img, int x, int y) {
  const size_t o = (static_cast<size_t>(y) * W + x) * 4;
  return Img(img.begin() + o, img.begin() + o + 4);
}

// A W x H image of one colour with a transparent pixel at the centre (20, 10).
Img picture(uint8_t r, uint8_t g, uint8_t b) {
  Img img = ipltest::solid_rgba(W, H, r, g, b, 255);
  uint8_t* c = &img[(10 * W + 20) * 4];
  c[0] = c[1] = c[2] = 9;
  c[3] = 0;
  return img;
}

TEST(InHouseVignette, DefaultsDarkenTowardOpaqueBorderOutsideTheEllipse) {
  const Img src = picture(200, 150, 100);
  const Img out = run("Vignette", src, W, H, vignette());
  // Margins 5 % of each side: mx = 2, my = 1, radii 18 and 9 about (20, 10).
  EXPECT_EQ(pixel(out, 20, 5), pixel(src, 20, 5));
  EXPECT_EQ(pixel(out, 10, 10), pixel(src, 10, 10));
  // The border colour is (0.001, 0, 0), black in bytes; the corners take it.
  for (auto [x, y] : {std::pair{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}})
    EXPECT_EQ(pixel(out, x, y), (Img{0, 0, 0, 255})) << x << "," << y;
  // A soft edge: a pixel on the way out is between the two.
  const Img edge = pixel(out, 2, 10);
  EXPECT_GT(edge[0], 0);
  EXPECT_LT(edge[0], 200);
  // The transparent pixel takes the border colour and stays transparent.
  EXPECT_EQ(pixel(out, 20, 10), (Img{0, 0, 0, 0}));
  // An exact 0.0 red became 0.001 in the record.
  EXPECT_EQ(mrl::g_inhouse.p1, 0.001);
}

TEST(InHouseVignette, BorderColourAlphaTargetAndInversion) {
  const Img src = picture(200, 150, 100);
  // Red border: the transparent centre pixel takes the colour itself.
  const Img red = run("Vignette", src, W, H, vignette({1000, 0, 0, 200, 450, 1000}));
  EXPECT_EQ(pixel(red, 0, 0), (Img{255, 0, 0, 255}));
  EXPECT_EQ(pixel(red, 20, 10), (Img{255, 0, 0, 0}));
  EXPECT_EQ(pixel(red, 20, 5), pixel(src, 20, 5));
  // Without "Color border" only alpha changes; "Transparent border" fades it to 0.
  const Img clear = run("Vignette", src, W, H, vignette({1000, 0, 0, 200, 450, 1000}, {0, 1}));
  EXPECT_EQ(pixel(clear, 0, 0), (Img{200, 150, 100, 0}));
  EXPECT_EQ(pixel(clear, 20, 5), pixel(src, 20, 5));
  // "Invert": the inside takes the border, the outside stays.
  const Img inv = run("Vignette", src, W, H, vignette({1000, 0, 0, 200, 450, 1000}, {1, 0, 1}));
  EXPECT_EQ(pixel(inv, 0, 0), pixel(src, 0, 0));
  EXPECT_EQ(pixel(inv, 20, 5), (Img{255, 0, 0, 255}));
  // Half strength: the outside moves half way (background trunc(127.5) = 127).
  const Img white = ipltest::solid_rgba(W, H, 255, 255, 255, 255);
  const Img half = run("Vignette", white, W, H, vignette({0, 0, 0, 200, 450, 500}));
  EXPECT_EQ(pixel(half, 0, 0), (Img{127, 127, 127, 255}));
}

TEST(InHouseVignette, RectangleAndFixedEdgesChangeTheShape) {
  const Img src = picture(200, 150, 100);
  const Img border = {0, 0, 0, 255};
  // Blur 0 leaves the shape sharp (sigma 0.1).
  const auto at = [&](std::vector<int> flags, int x, int y) {
    return pixel(run("Vignette", src, W, H, vignette({0, 0, 0, 0, 450, 1000}, flags)), x, y);
  };
  // (3, 2) lies outside the ellipse but inside the rectangle of columns
  // 2 .. 36 and rows 1 .. 18; "Rectangle" counts any non-zero byte.
  EXPECT_EQ(at({1}, 3, 2), border);
  EXPECT_EQ(at({1, 0, 0, 2}, 3, 2), pixel(src, 3, 2));
  EXPECT_EQ(at({1, 0, 0, 2}, 37, 10), border);  // one past the rectangle's right edge
  EXPECT_EQ(at({1, 0, 0, 2}, 36, 18), pixel(src, 36, 18));
  // (20, 1) is on the ellipse of radius 9; "Fixed Size Edges" takes the
  // longer side's margin 2 for both and the radius becomes 8.
  EXPECT_EQ(at({1}, 20, 1), pixel(src, 20, 1));
  EXPECT_EQ(at({1, 0, 0, 0, 3}, 20, 1), border);
}

TEST(InHouseVignette, CurrentColourIsTheBrushColour) {
  mrl::g_brush.color[0] = 0x12FF;
  mrl::g_brush.color[1] = 0x3400;
  mrl::g_brush.color[2] = 0x5680;
  const Img out = run("Vignette", picture(200, 150, 100), W, H,
                      vignette({1000, 1000, 1000, 200, 450, 1000}, {1, 0, 0, 0, 0, 0x10}));
  EXPECT_EQ(pixel(out, 0, 0), (Img{0x12, 0x34, 0x56, 255}));
}

TEST(InHouseVignette, AFailedPlaneWritesNothingAndKeepsNothing) {
  // The first or the second plane cannot be had: the destination keeps the
  // copy of the source (and the sanitizer build sees any plane left behind).
  for (int fail_at : {1, 2}) {
    struct Count {
      int calls = 0, fail_at = 0;
    } count{0, fail_at};
    mrl::set_alloc_fail_hook(
        [](uint64_t, void* ctx) {
          auto* c = static_cast<Count*>(ctx);
          return ++c->calls == c->fail_at;
        },
        &count);
    const Img src = picture(200, 150, 100);
    EXPECT_EQ(run("Vignette", src, W, H, vignette()), src) << fail_at;
    mrl::set_alloc_fail_hook(nullptr, nullptr);
    EXPECT_EQ(count.calls, fail_at);
  }
}

TEST(InHouseVignette, TinyImagesAtTheDefaultsStay) {
  // The radii are at least 2, so the shape covers every pixel of these.
  for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 3}, {3, 1}}) {
    const Img src = ipltest::seeded_rgba(w, h, uint32_t(w * 3 + h));
    EXPECT_EQ(run("Vignette", src, w, h, vignette()), src) << size_text(w, h);
    run("Vignette", src, w, h, vignette({1000, 1000, 1000, 1000, 1000, 1000}, {1, 1, 1, 1, 1, 1}));
  }
}

class InHouseVignetteDispatch : public ipltest::IplPage {};

TEST_F(InHouseVignetteDispatch, TheNameRunsTheKernelOnTheLayer) {
  const Img img = picture(200, 150, 100);
  page(W, H, img);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  const Img before = layer();
  MRL_LoadRGBA32(run("Vignette", before, W, H, vignette()).data(), W * 4, 1);
  const Img want = layer();
  put_layer(img);
  ASSERT_EQ(process("Vignette", vignette()), 1);
  EXPECT_EQ(layer(), want);
  EXPECT_NE(want, before);
}

}  // namespace

}  // namespace vignette_test
