// Filters run end to end through MRL_IPLImageProcess: the work-buffer
// filters and "Box Blur" through the in-house library.
#include <gtest/gtest.h>

#include <cstring>

#include "support/page_fixture.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "libraries/isl/isl.h"
#include "morlith/imaging/inhouse/inhouse_frame.h"
#include "morlith/outside/wand.h"

namespace buffer_filters_test {

using namespace ipltest;
using mrl::g_imaging;

namespace {

// Names a filter and the four settings these tests vary; each defaults to 0, so {"Horizontal
// Flip"} runs with every slider, style and flag at zero.
struct Run {
  const char* name;
  int32_t slider1 = 0;
  int32_t style1 = 0;
  int32_t style2 = 0;
  int32_t flag1 = 0;
};

// Slider1, style1, style2 and flag1 go into their own argument slots, 5 follows the name, and
// everything else is zero or empty; every test expects a return of 1.
int32_t run(const Run& r) {
  return MRL_IPLImageProcess(0, r.name, 5, r.slider1, 0, 0, 0, 0, 0, r.style1, r.style2, r.flag1,
                             0, 0, 0, 0, 0, 0, 0, 0, "");
}

class Filters : public IplPage {};

}  // namespace

TEST_F(Filters, CopyThenLoadRestoresTheLayerExactly) {
  const Pixels img = seeded_rgba(7, 5, 31);
  ready(7, 5, img);
  // Buffers 0 and 3 are the ends of the valid range; the layer is overwritten with another seed
  // before each load, so only a real load can bring img back.
  for (int32_t buf : {0, 3}) {
    ASSERT_EQ(run({"Copy to Buffer", 0, buf}), 1);
    put_layer(seeded_rgba(7, 5, 32 + buf));
    ASSERT_EQ(run({"Load from Buffer", 0, buf}), 1);
    EXPECT_EQ(layer(), img) << buf;
  }
  // Buffer numbers outside 0..3 change nothing and allocate nothing.
  MRL_IPLFreeAllWrkBuffer32();
  // Just past the top, negative and far past the top: each call still returns 1, and since every
  // buffer was freed first, the null check below shows nothing was allocated.
  for (int32_t buf : {4, -1, 1 << 20}) {
    EXPECT_EQ(run({"Copy to Buffer", 0, buf}), 1);
    EXPECT_EQ(run({"Load from Buffer", 0, buf}), 1);
    EXPECT_EQ(run({"Swap with Buffer", 0, buf}), 1);
    EXPECT_EQ(run({"Merge from Buffer", 1000, buf}), 1);
  }
  for (const auto& s : g_imaging.wrk32) EXPECT_EQ(s.data, nullptr);
  EXPECT_EQ(layer(), img);
}

// A buffer that was never filled starts transparent black, so loading it
// clears the layer instead of writing heap bytes into it.
TEST_F(Filters, LoadingANeverFilledBufferClearsTheLayer) {
  ready(6, 6, seeded_rgba(6, 6, 33));
  // Leave a freed block of other bytes on the heap for the buffer to reuse.
  MRL_IPLAllocWrkBuffer(2);
  std::memset(g_imaging.wrk32[2].data, 0x77, g_imaging.wrk32[2].size);
  MRL_IPLFreeWrkBuffer32(2);
  // The freed block held 0x77 bytes, so an all-zero layer shows the new buffer was cleared, not
  // handed back as it was.
  ASSERT_EQ(run({"Load from Buffer", 0, 2}), 1);
  EXPECT_EQ(layer(), Pixels(6 * 6 * 4, 0));
}

TEST_F(Filters, TwoSwapsRestoreLayerAndBuffer) {
  const Pixels a = seeded_rgba(5, 4, 34), b = seeded_rgba(5, 4, 35);
  ready(5, 4, a);
  ASSERT_EQ(run({"Copy to Buffer", 0, 1}), 1);
  put_layer(b);
  // After one swap the layer holds a and buffer 1 holds b: an exchange, not a one-way copy; the
  // second swap undoes both sides.
  ASSERT_EQ(run({"Swap with Buffer", 0, 1}), 1);
  EXPECT_EQ(layer(), a);
  EXPECT_EQ(contents(g_imaging.wrk32[1]), b);
  ASSERT_EQ(run({"Swap with Buffer", 0, 1}), 1);
  EXPECT_EQ(layer(), b);
  EXPECT_EQ(contents(g_imaging.wrk32[1]), a);
}

TEST_F(Filters, MergeFromBufferUsesModeAndOpacityOfTheSettings) {
  const Pixels base = seeded_rgba(6, 3, 36, true);
  const Pixels top = seeded_rgba(6, 3, 37);
  ready(6, 3, base);
  // What the merge gives on a plain plane holding the same pixels.
  const auto merged = [&](int32_t mode, int32_t opacity) {
    mrl::LayerRecord* cur = mrl::current_layer();
    std::vector<uint16_t> saved(cur->pixels, cur->pixels + 6 * 3 * 4);
    put_layer(base);
    mrl::MergeRGBA32IntoLayer(top.data(), *cur, mode, 0, opacity, cur->lock_alpha);
    Pixels out = layer();
    std::copy(saved.begin(), saved.end(), cur->pixels);
    return out;
  };
  struct Case {
    int32_t slider1, mode, opacity;
  };
  // Slider1 to opacity: 1000 and 999 give 255, 500 gives 127, 0 gives 0, and out-of-range values
  // clamp, 40000 to 255 and -300 to 0.
  const Case cases[] = {{1000, 0, 255}, {0, 0, 0}, {500, 1, 127}, {999, 3, 255},
                        {40000, 0, 255}, {-300, 0, 0}};
  // Buffer 2 is refilled each round because a merge can rewrite the buffer's alpha, as the next
  // test shows.
  for (const Case& c : cases) {
    put_layer(top);
    ASSERT_EQ(run({"Copy to Buffer", 0, 2}), 1);
    put_layer(base);
    ASSERT_EQ(run({"Merge from Buffer", c.slider1, 2, c.mode}), 1);
    EXPECT_EQ(layer(), merged(c.mode, c.opacity)) << c.slider1 << " mode " << c.mode;
  }
  // An unknown mode merges nothing.
  put_layer(base);
  // Modes 31 and 500 are unknown: the call still returns 1 and leaves base as it was.
  ASSERT_EQ(run({"Merge from Buffer", 1000, 2, 31}), 1);
  EXPECT_EQ(layer(), base);
  ASSERT_EQ(run({"Merge from Buffer", 1000, 2, 500}), 1);
  EXPECT_EQ(layer(), base);
}

TEST_F(Filters, MergeFromBufferKeepsTheCoverageLimitedAlphaInTheBuffer) {
  const Pixels top = solid_rgba(4, 2, 0, 0, 255, 255);
  ready(4, 2, top);
  ASSERT_EQ(run({"Copy to Buffer", 0, 0}), 1);
  mrl::g_mask.mask[1] = 0;
  ASSERT_EQ(run({"Merge from Buffer", 1000, 0, 0}), 1);
  // Pixel 1 had zero coverage, so its alpha in buffer 0 drops to 0; fully covered pixel 2 keeps
  // 255.
  EXPECT_EQ(g_imaging.wrk32[0].data[1 * 4 + 3], 0);
  EXPECT_EQ(g_imaging.wrk32[0].data[2 * 4 + 3], 255);
}

TEST_F(Filters, BoxBlurRunsTheKernelOnPremultipliedColour) {
  const int32_t w = 12, h = 9;
  const Pixels img = seeded_rgba(w, h, 38);
  ready(w, h, img);
  for (int32_t flag1 : {0, 1}) {
    put_layer(img);
    Pixels want = img, out(img.size());
    // Expected result by hand: premultiply, run the in-house kernel with slider 20 and this flag,
    // then undo the premultiply.
    mrl::adjust_rgba32_pre_filter(want.data(), w, h);
    mrl::FilterValues args;
    args.slider[0] = 20;
    args.flag[0] = flag1;
    mrl::RunInHouseFilterOnBuffers(want.data(), out.data(), w, h, "Box Blur", 0, 0, args);
    mrl::adjust_rgba32_post_filter(out.data(), w, h);
    // Loading it into the layer and reading it back sends the expectation through the same layer
    // storage as the filter's output, so the comparison can be exact.
    mrl::load_rgba32_layer(out.data(), w * 4, mrl::current_layer(), 0, 0, w, h, true);
    want = layer();
    put_layer(img);
    ASSERT_EQ(run({"Box Blur", 20, 0, 0, flag1}), 1);
    EXPECT_EQ(layer(), want) << flag1;
    EXPECT_NE(layer(), img);
  }
  // A uniform opaque layer stays as it is.
  const Pixels flat = solid_rgba(w, h, 30, 60, 90, 255);
  put_layer(flat);
  ASSERT_EQ(run({"Box Blur", 1000, 0, 0, 1}), 1);
  EXPECT_EQ(layer(), flat);
}

TEST_F(Filters, MirrorsRewriteTheLayerInPlaceWithoutPremultiplying) {
  const int32_t w = 5, h = 4;
  const Pixels img = seeded_rgba(w, h, 39);
  ready(w, h, img);
  const auto at = [&](const Pixels& p, int32_t x, int32_t y) {
    return Pixels(p.begin() + (y * w + x) * 4, p.begin() + (y * w + x) * 4 + 4);
  };
  ASSERT_EQ(run({"Horizontal Flip"}), 1);
  Pixels got = layer();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(at(got, x, y), at(img, w - 1 - x, y)) << x << "," << y;
  ASSERT_EQ(run({"Horizontal Flip"}), 1);
  EXPECT_EQ(layer(), img);

  // The two horizontal flips cancelled, so (x, y) is checked against the original's (x, h - 1 -
  // y).
  ASSERT_EQ(run({"Vertical Flip"}), 1);
  got = layer();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) EXPECT_EQ(at(got, x, y), at(img, x, h - 1 - y)) << x << "," << y;

  // The load goes through the coverage: a protected pixel keeps its value.
  put_layer(img);
  // Zero coverage at pixel 0 keeps the top-left original while its neighbour (1, 0) still takes
  // the bottom row's pixel.
  mrl::g_mask.mask[0] = 0;
  ASSERT_EQ(run({"Vertical Flip"}), 1);
  got = layer();
  EXPECT_EQ(at(got, 0, 0), at(img, 0, 0));
  EXPECT_EQ(at(got, 1, 0), at(img, 1, h - 1));
}

TEST_F(Filters, RotateTurnsAlphaAndColourInPassesOfTheirOwn) {
  const int32_t w = 8, h = 8;
  const Pixels img = seeded_rgba(w, h, 40);
  ready(w, h, img);
  // Slider1 500 is 0 degrees, slider2 100 a scale of 100 %: only the
  // premultiply round trip is left.
  ASSERT_EQ(MRL_IPLImageProcess(0, "Rotate", 1, 500, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, ""),
            1);
  // The round trip can alter colour where alpha is low, so img itself is not the expectation.
  Pixels want = img;
  mrl::adjust_rgba32_pre_filter(want.data(), w, h);
  mrl::adjust_rgba32_post_filter(want.data(), w, h);
  EXPECT_EQ(layer(), want);

  // Half a turn of an image whose left half is opaque and right half clear.
  Pixels halves(static_cast<size_t>(w) * h * 4, 0);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w / 2; ++x) {
      uint8_t* p = &halves[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = 200;
      p[1] = 100;
      p[2] = 50;
      p[3] = 255;
    }
  put_layer(halves);
  ASSERT_EQ(MRL_IPLImageProcess(0, "Rotate", 1, 750, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                0, ""),
            1);
  const Pixels got = layer();
  const auto px = [&](int32_t x, int32_t y) { return &got[(static_cast<size_t>(y) * w + x) * 4]; };
  // The opaque half lands on the right: x = 1 is nearly transparent and x = 6 nearly opaque with
  // its colour within 1.
  EXPECT_LE(px(1, 3)[3], 1);
  EXPECT_GE(px(6, 3)[3], 254);
  EXPECT_NEAR(px(6, 3)[0], 200, 1);
  EXPECT_NEAR(px(6, 3)[2], 50, 1);
  EXPECT_EQ(mrl::g_imaging.ipl_src24.data, nullptr);
}

TEST_F(Filters, BlurRunsTheLibraryOnPremultipliedColour) {
  const int32_t w = 7, h = 6;
  const Pixels img = seeded_rgba(w, h, 41);
  ready(w, h, img);
  for (int32_t slider1 : {1000, 500, 0, 5000, -40}) {
    put_layer(img);
    Pixels pre = img, out(img.size(), 0);
    mrl::adjust_rgba32_pre_filter(pre.data(), w, h);
    // Integer division: 1000 gives 100, 5000 gives 500 and -40 gives -4; the block must match the
    // library at these exact amounts, out-of-range ones included.
    const int32_t amount = slider1 / 10;
    ASSERT_EQ(IS3BlurImage(pre.data(), w, h, 4, w * 4, out.data(), w * 4, amount, 15), 1);
    mrl::adjust_rgba32_post_filter(out.data(), w, h);
    ASSERT_EQ(run({"Blur", slider1}), 1);
    EXPECT_EQ(layer(), out) << slider1;
  }
  // A fully transparent layer stays fully transparent.
  put_layer(Pixels(img.size(), 0));
  ASSERT_EQ(run({"Blur", 1000}), 1);
  EXPECT_EQ(layer(), Pixels(img.size(), 0));
}

TEST_F(Filters, DenoiseRunsMagickWandOnTheLayer) {
  MRL_IPLInit("");
  const int32_t w = 9, h = 7;
  const Pixels img = seeded_rgba(w, h, 42, true);
  ready(w, h, img);
  Pixels want(img.size(), 0);
  MagickWand* wand = NewMagickWand();
  ASSERT_TRUE(mrl::MagickConstituteRGBA32(wand, img.data(), w, h));
  MagickEnhanceImage(wand);
  ASSERT_TRUE(mrl::MagickExportRGBA32(wand, want.data(), w, h));
  DestroyMagickWand(wand);
  // The enhancement must change this image, so the match below cannot come from Denoise doing
  // nothing.
  ASSERT_NE(want, img);
  ASSERT_EQ(run({"Denoise"}), 1);
  EXPECT_EQ(layer(), want);
}

}  // namespace buffer_filters_test
