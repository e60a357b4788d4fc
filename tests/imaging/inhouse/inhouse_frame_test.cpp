// The in-house filter frame: entry points, name dispatch, pixel helpers, and
// "Value Blur" against a plain four-order scan written out here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/imaging/inhouse/inhouse_kernels.h"
#include "support/seeded_images.h"

namespace inhouse_frame_test {

namespace {

using namespace mrl;

std::vector<uint8_t> seeded_image(int w, int h, uint32_t seed) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h * 4);
  for (auto& b : v) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

int lum(const uint8_t* p) { return (p[0] + p[1] + p[2]) / 3; }

// "Value Blur" written out plainly: eight passes in the listed order, each
// visiting P and rewriting its neighbour Q in the one image.
void ref_value_blur(std::vector<uint8_t>& img, int w, int h, int s1, int s2) {
  if (w < 3 || h < 3) return;
  const long wl = static_cast<long>(s1 * 0.001 * 65535.0);
  const long wd = static_cast<long>(s2 * 0.001 * 65535.0);
  fixtures::plain_four_order_scan(img, w, h, [] {}, [&](const uint8_t* p, uint8_t* q, const uint8_t*) {
    long wt = 0;
    if (lum(p) > lum(q)) wt = wl;
    else if (lum(q) > lum(p)) wt = wd;
    else return;
    if (wt <= 0) return;
    for (int c = 0; c < 4; ++c) {
      long v = (((wt * q[c]) >> 8) + ((p[c] * (65535 - wt)) >> 8)) >> 8;
      q[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  });
}

FilterValues sliders(int s1, int s2) {
  FilterValues a;
  a.slider[0] = s1;
  a.slider[1] = s2;
  return a;
}

TEST(ValueBlur, MatchesThePlainScanOnBuffers) {
  struct Case {
    int w, h, s1, s2;
  } cases[] = {{3, 3, 900, 900}, {7, 5, 500, 200}, {16, 9, 0, 700}, {5, 12, 1000, 1000},
               {9, 4, 300, 0},   {6, 6, 1500, -200}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> src = seeded_image(c.w, c.h, c.w * 31 + c.h);
    std::vector<uint8_t> want = src;
    ref_value_blur(want, c.w, c.h, c.s1, c.s2);
    // In place, as the brush-shape builder calls it: the copy is the input.
    std::vector<uint8_t> scratch(src.size(), 0), dst = src;
    RunInHouseFilterOnBuffers(scratch.data(), dst.data(), c.w, c.h, "Value Blur", 1, 0,
                              sliders(c.s1, c.s2));
    EXPECT_EQ(dst, want) << c.w << "x" << c.h << " " << c.s1 << "/" << c.s2;
    EXPECT_EQ(g_inhouse.inPlace, 1);
    // Not in place: the source is copied first and stays as it was.
    std::vector<uint8_t> src2 = src, dst2(src.size(), 7);
    RunInHouseFilterOnBuffers(src2.data(), dst2.data(), c.w, c.h, "Value Blur", 0, 0,
                              sliders(c.s1, c.s2));
    EXPECT_EQ(dst2, want);
    EXPECT_EQ(src2, src);
  }
}

TEST(ValueBlur, EdgeValues) {
  // Zero details change nothing.
  std::vector<uint8_t> img = seeded_image(8, 8, 5), copy = img, tmp(img.size());
  RunInHouseFilterOnBuffers(tmp.data(), img.data(), 8, 8, "Value Blur", 1, 0, sliders(0, 0));
  EXPECT_EQ(img, copy);

  // Full detail: Q keeps Q x 65535 / 65536, so white next to black becomes
  // 254 (the top middle pixel is reached by the first pass only).
  std::vector<uint8_t> px(3 * 3 * 4, 0);
  for (int y = 0; y < 3; ++y)
    for (int c = 0; c < 4; ++c) px[(y * 3 + 1) * 4 + c] = 255;
  std::vector<uint8_t> want = px;
  ref_value_blur(want, 3, 3, 1000, 1000);
  std::vector<uint8_t> t2(px.size());
  RunInHouseFilterOnBuffers(t2.data(), px.data(), 3, 3, "Value Blur", 1, 0, sliders(1000, 1000));
  EXPECT_EQ(px, want);
  EXPECT_EQ(px[(0 * 3 + 1) * 4], 254);

  // Images smaller than 3 in either direction are left alone (and a width
  // of 1 must not run away).
  for (auto [w, h] : {std::pair{1, 5}, {5, 1}, {2, 2}, {2, 7}}) {
    std::vector<uint8_t> small = seeded_image(w, h, 9), before = small, t(small.size());
    RunInHouseFilterOnBuffers(t.data(), small.data(), w, h, "Value Blur", 1, 0,
                              sliders(500, 500));
    EXPECT_EQ(small, before) << w << "x" << h;
  }
}

TEST(ValueBlur, OuterColumnsAndRowsStayOnTheirOwnAxis) {
  // Columns of one colour each: the vertical passes see equal luminances, and
  // the horizontal passes never rewrite the first or last column.
  const int w = 7, h = 5;
  std::vector<uint8_t> cols(w * h * 4), rows(w * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 4; ++c) {
        cols[(y * w + x) * 4 + c] = static_cast<uint8_t>(x * 37);
        rows[(y * w + x) * 4 + c] = static_cast<uint8_t>(250 - y * 50);
      }
  const std::vector<uint8_t> cols0 = cols, rows0 = rows;
  std::vector<uint8_t> t(cols.size());
  RunInHouseFilterOnBuffers(t.data(), cols.data(), w, h, "Value Blur", 1, 0, sliders(500, 500));
  RunInHouseFilterOnBuffers(t.data(), rows.data(), w, h, "Value Blur", 1, 0, sliders(500, 500));
  EXPECT_NE(cols, cols0);
  EXPECT_NE(rows, rows0);
  for (int y = 0; y < h; ++y)
    for (int x : {0, w - 1})
      EXPECT_EQ(cols[(y * w + x) * 4], cols0[(y * w + x) * 4]) << x << "," << y;
  for (int y : {0, h - 1})
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(rows[(y * w + x) * 4], rows0[(y * w + x) * 4]) << x << "," << y;
}

TEST(InHouseFrame, NamesMatchExactly) {
  const std::vector<uint8_t> src = seeded_image(5, 5, 3);
  for (const char* name : {"value blur", "Value Blur ", "Value", "", "Gaussian Blur"}) {
    std::vector<uint8_t> s = src, d(src.size(), 0);
    RunInHouseFilterOnBuffers(s.data(), d.data(), 5, 5, name, 0, 0, sliders(900, 900));
    EXPECT_EQ(d, src) << '"' << name << '"';  // only the copy
  }
  std::vector<uint8_t> s = src, d(src.size(), 0);
  RunInHouseFilterOnBuffers(s.data(), d.data(), 5, 5, nullptr, 0, 0, sliders(900, 900));
  EXPECT_EQ(d, src);
  // A null image does nothing at all.
  std::vector<uint8_t> d2(src.size(), 1);
  RunInHouseFilterOnBuffers(nullptr, d2.data(), 5, 5, "Value Blur", 0, 0, sliders(900, 900));
  EXPECT_EQ(d2, std::vector<uint8_t>(src.size(), 1));
}

TEST(InHouseFrame, StateRecordTakesTheCallersValues) {
  FilterValues a;
  for (int i = 0; i < 6; ++i) a.slider[i] = 100 * (i + 1);
  a.style1 = 2;
  a.flag[0] = 0x101;
  a.flag[5] = 3;
  std::vector<uint8_t> s(4 * 4 * 4), d(s.size());
  RunInHouseFilterOnBuffers(s.data(), d.data(), 4, 3, "none", 0, 0, a);
  EXPECT_EQ(g_inhouse.width, 4);
  EXPECT_EQ(g_inhouse.height, 3);
  EXPECT_EQ(g_inhouse.stride, 16);
  EXPECT_DOUBLE_EQ(g_inhouse.p1, 0.1);
  EXPECT_DOUBLE_EQ(g_inhouse.p6, 0.6);
  EXPECT_EQ(g_inhouse.style1, 2);
  EXPECT_EQ(g_inhouse.flag1, 1);
  EXPECT_EQ(g_inhouse.flag6, 3);
  EXPECT_EQ(g_inhouse.inPlace, 0);
}

// A kernel runs on the images it is handed, whatever the filter buffers hold.
TEST(InHouseFrame, KernelRunsOnTheImagesItIsHanded) {
  const std::vector<uint8_t> src = seeded_image(7, 5, 41);
  std::vector<uint8_t> want = src;
  ref_value_blur(want, 7, 5, 800, 300);
  std::vector<uint8_t> s = src, d(src.size(), 0);
  EXPECT_NE(RunInHouseKernelOn(FilterValueBlur, s.data(), d.data(), 7, 5, 0, sliders(800, 300)), 0);
  EXPECT_EQ(d, want);
  EXPECT_EQ(s, src);
  EXPECT_EQ(g_inhouse.source, s.data());
  EXPECT_EQ(g_inhouse.destination, d.data());
  EXPECT_EQ(g_inhouse.stride, 28);

  // No kernel, a missing image or an empty size: nothing runs, nothing is written.
  std::vector<uint8_t> untouched(src.size(), 9);
  d = untouched;
  EXPECT_EQ(RunInHouseKernelOn(nullptr, s.data(), d.data(), 7, 5, 0, sliders(800, 300)), 0);
  EXPECT_EQ(RunInHouseKernelOn(FilterValueBlur, nullptr, d.data(), 7, 5, 0, sliders(800, 300)), 0);
  EXPECT_EQ(RunInHouseKernelOn(FilterValueBlur, s.data(), d.data(), 0, 5, 0, sliders(800, 300)), 0);
  EXPECT_EQ(d, untouched);
}

// The filter buffers of a small page.
class InHousePage : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_page_ = g_page;
    g_page.width = 6;
    g_page.height = 4;
    const uint64_t bytes = 6 * 4 * 4;
    for (BufferSlot* s : {&g_imaging.ipl_src32, &g_imaging.ipl_dst32}) {
      s->data = static_cast<uint8_t*>(heap_alloc(bytes));
      s->size = bytes;
    }
  }
  void TearDown() override {
    free_buffer_slot(g_imaging.ipl_src32);
    free_buffer_slot(g_imaging.ipl_dst32);
    g_page = saved_page_;
  }
  PageGeometry saved_page_;
};

TEST_F(InHousePage, RunsOnTheFilterBuffers) {
  const std::vector<uint8_t> src = seeded_image(6, 4, 77);
  std::memcpy(g_imaging.ipl_src32.data, src.data(), src.size());
  std::memset(g_imaging.ipl_dst32.data, 0, src.size());
  EXPECT_NE(RunInHouseFilter("Unknown", 0, 0, sliders(0, 0)), 0);
  EXPECT_EQ(0, std::memcmp(g_imaging.ipl_dst32.data, src.data(), src.size()));

  std::vector<uint8_t> want = src;
  ref_value_blur(want, 6, 4, 1000, 100);
  EXPECT_NE(RunInHouseFilter("Value Blur", 0, 0, sliders(1000, 100)), 0);
  EXPECT_EQ(0, std::memcmp(g_imaging.ipl_dst32.data, want.data(), want.size()));
  EXPECT_EQ(g_inhouse.stride, 24);

  // A missing or short buffer: nothing happens.
  std::memset(g_imaging.ipl_dst32.data, 9, src.size());
  g_imaging.ipl_src32.size = 10;
  EXPECT_EQ(RunInHouseFilter("Value Blur", 0, 0, sliders(1000, 100)), 0);
  g_imaging.ipl_src32.size = src.size();
  uint8_t* keep = g_imaging.ipl_src32.data;
  g_imaging.ipl_src32.data = nullptr;
  EXPECT_EQ(RunInHouseFilter("Value Blur", 0, 0, sliders(1000, 100)), 0);
  g_imaging.ipl_src32.data = keep;
  EXPECT_EQ(g_imaging.ipl_dst32.data[0], 9);
}

TEST(InHouseHelpers, UnitValuesComeBackAsTheSameByte) {
  // Every byte read as byte / 255 and written back (x 255, truncated) is the
  // byte again, in all four channels.
  std::vector<uint8_t> s(256 * 4);
  for (int v = 0; v < 256; ++v)
    for (int c = 0; c < 4; ++c) s[v * 4 + c] = static_cast<uint8_t>(c == 1 ? 255 - v : v);
  std::vector<uint8_t> out(s.size(), 0);
  RunInHouseFilterOnBuffers(s.data(), out.data(), 256, 1, "none", 0, 0, FilterValues{});
  for (int x = 0; x < 256; ++x) {
    const KernelRGBAf f = KernelGetRGBAf(x, 0);
    KernelPutRGBAf(x, 0, f.r, f.g, f.b, f.a);
  }
  EXPECT_EQ(out, s);
}

TEST(InHouseHelpers, ReadRuleClampsAndOutside) {
  std::vector<uint8_t> s(2 * 2 * 4, 10), d(2 * 2 * 4, 20);
  RunInHouseFilterOnBuffers(s.data(), d.data(), 2, 2, "none", 1, 0, sliders(0, 0));
  EXPECT_EQ(KernelGetRGBA(1, 1).r, 20);  // in place: reads the destination
  KernelSetInPlace(0);
  EXPECT_EQ(KernelGetRGBA(1, 1).r, 10);
  EXPECT_EQ(KernelGetAlpha(1, 0), 10);
  EXPECT_EQ(KernelGetRGBA(2, 0).r, 0);
  EXPECT_EQ(KernelGetAlpha(0, -1), 0);
  EXPECT_EQ(KernelGetRGBAf(0, 0).g, 10 / 255.0);
  EXPECT_DOUBLE_EQ(KernelGetRGBAf(5, 5).a, 0.0);

  KernelPutRGBA(0, 0, -4, 300, 128, 255);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 255);
  EXPECT_EQ(d[2], 128);
  KernelPutRGBAf(1, 0, 0.5, 2.0, -1.0, 1.0);
  EXPECT_EQ(d[4], 127);
  EXPECT_EQ(d[5], 255);
  EXPECT_EQ(d[6], 0);
  KernelPutRGBA(-1, 0, 1, 1, 1, 1);  // ignored
  KernelPutRGBA(0, 2, 1, 1, 1, 1);

  double h, sat, l;
  RGBToHSL(0, 0, 0, h, sat, l);
  const KernelTriple outside = KernelGetHSL(7, 7);
  EXPECT_EQ(outside.x, h);
  EXPECT_EQ(outside.y, sat);
  EXPECT_EQ(outside.z, l);

  // HSL written back keeps the alpha.
  d[3] = 77;
  KernelPutHSL(0, 0, 400.0, 2.0, 0.5);
  EXPECT_EQ(d[3], 77);

  g_brush.color[0] = 0xFF00;
  g_brush.color[1] = 0x80FF;
  g_brush.color[2] = 0;
  const KernelTriple bc = KernelBrushColour();
  EXPECT_DOUBLE_EQ(bc.x, 1.0);
  EXPECT_EQ(bc.y, 128 / 255.0);
  EXPECT_DOUBLE_EQ(bc.z, 0.0);
  g_brush = BrushState{};

  KernelSourceFromDestination();
  EXPECT_EQ(s, d);
}

}  // namespace

namespace {

using namespace mrl;

TEST(InHouseHelpers, CommitLoadsThePageAndRefreshesTheSource) {
  MRL_CreateImage(nullptr, 4, 3, 16, 0);
  MRL_CreateLayer(2, 4, 3);
  MRL_SetLayer(2);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  const std::vector<uint8_t> d = seeded_image(4, 3, 11);
  std::memcpy(g_imaging.ipl_dst32.data, d.data(), d.size());
  // On the filter buffers: the destination goes into the layer and the source.
  ASSERT_NE(RunInHouseFilter("none", 1, 0, FilterValues{}), 0);
  EXPECT_TRUE(KernelOnPage());
  KernelCommit();
  EXPECT_EQ(0, std::memcmp(g_imaging.ipl_src32.data, d.data(), d.size()));
  std::vector<uint8_t> back(d.size(), 0);
  MRL_GetRGBA32(back.data(), 16);
  EXPECT_EQ(back, d);
  // The mask is written only on the page's buffers.
  KernelPutMask(1, 1, 0.5);
  KernelPutMask(4, 0, 0.0);  // outside: ignored
  EXPECT_EQ(g_mask.mask[1 + 1 * 4], 32767);
  EXPECT_EQ(g_mask.mask[4], 0xFFFF);

  // Caller images, of the page's size or another: only the source is
  // refreshed; neither the layer nor the mask is touched.
  for (auto [w, h] : {std::pair{4, 3}, std::pair{2, 2}}) {
    std::vector<uint8_t> s2(static_cast<size_t>(w) * h * 4, 0), d2(s2.size(), 99);
    RunInHouseFilterOnBuffers(s2.data(), d2.data(), w, h, "none", 1, 0, FilterValues{});
    EXPECT_FALSE(KernelOnPage());
    KernelCommit();
    EXPECT_EQ(s2, d2);
    MRL_GetRGBA32(back.data(), 16);
    EXPECT_EQ(back, d);
    KernelPutMask(0, 0, 0.0);
    EXPECT_EQ(g_mask.mask[0], 0xFFFF);
  }
  free_filter_buffers();
  MRL_DeleteImage();
}

}  // namespace

}  // namespace inhouse_frame_test
