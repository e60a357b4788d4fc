// The shared block shapes on a small page with known values: what each shape
// hands its operation, what it loads, and what it leaves alone on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "libraries/isl/isl.h"
#include "support/page_fixture.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/compositing/merge.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/kernel_shape.h"
#include "morlith/imaging/shapes/library_shape.h"
#include "morlith/imaging/shapes/magick_shape.h"
#include "morlith/imaging/shapes/transform_shape.h"
#include "morlith/outside/wand.h"

using namespace ipltest;
using mrl::g_imaging;

namespace {

constexpr int32_t W = 5, H = 3;

Pixels pre(Pixels p) {
  mrl::adjust_rgba32_pre_filter(p.data(), W, H);
  return p;
}
Pixels post(Pixels p) {
  mrl::adjust_rgba32_post_filter(p.data(), W, H);
  return p;
}
Pixels mirrored(const Pixels& p) {
  Pixels out(p.size());
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      std::memcpy(&out[(y * W + (W - 1 - x)) * 4], &p[(y * W + x) * 4], 4);
  return out;
}
// Pixel 0 of `want` replaced by pixel 0 of `kept` (the protected pixel).
Pixels protected_first(Pixels want, const Pixels& kept) {
  std::memcpy(want.data(), kept.data(), 4);
  return want;
}

class Shapes : public IplPage {
 protected:
  void SetUp() override {
    img_ = seeded_rgba(W, H, 21);
    page(W, H, img_);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    // The fresh page's mask is enabled and fully open; close it at pixel 0, so
    // every load shows that it went through the coverage.
    mrl::g_mask.mask[0] = 0;
  }
  uint8_t* src() { return g_imaging.ipl_src32.data; }
  // A fresh run for the next shape call.
  mrl::FilterRun& fresh_run() {
    run_ = std::make_unique<mrl::FilterRun>();
    return *run_;
  }
  std::unique_ptr<mrl::FilterRun> run_ = std::make_unique<mrl::FilterRun>();
  uint8_t* dst() { return g_imaging.ipl_dst32.data; }
  Pixels img_;
};

}  // namespace

TEST_F(Shapes, LibraryBlockPremultipliesCallsAndUnpremultipliesOnSuccess) {
  Pixels seen;
  mrl::library_block(fresh_run(), "call", [&](const uint8_t* s, uint8_t* d, int32_t w, int32_t h) -> int32_t {
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    seen.assign(s, s + W * H * 4);
    std::memcpy(d, s, W * H * 4);
    return 1;
  });
  EXPECT_EQ(seen, pre(img_));
  EXPECT_EQ(layer(), protected_first(post(pre(img_)), img_));

  // A failed call loads nothing.
  put_layer(img_);
  std::memset(dst(), 7, W * H * 4);
  mrl::library_block(fresh_run(), "call", [](const uint8_t*, uint8_t* d, int32_t, int32_t) -> int32_t {
    d[5] = 1;
    return 0;
  });
  EXPECT_EQ(layer(), img_);
  EXPECT_EQ(run_->failures, "call");  // the failed call is noted on the run
}

TEST_F(Shapes, InPlaceLibraryBlockSeesTheLayerUnchangedAndLoadsTheSource) {
  const Pixels other = seeded_rgba(W, H, 22);
  for (int32_t result : {1, 0}) {
    put_layer(img_);
    std::memset(src(), 0, W * H * 4);  // refilled before the call
    Pixels seen;
    mrl::inplace_library_block(fresh_run(), "call", [&](uint8_t* b, int32_t, int32_t) -> int32_t {
      seen.assign(b, b + W * H * 4);
      std::memcpy(b, other.data(), W * H * 4);
      return result;
    });
    EXPECT_EQ(seen, img_);
    EXPECT_EQ(layer(), result ? protected_first(other, img_) : img_) << result;
    EXPECT_EQ(run_->failures, result ? "" : "call");
  }
}

TEST_F(Shapes, Rgb24BlocksChangeColourKeepAlphaAndFreeTheirBuffers) {
  for (int inplace = 0; inplace < 2; ++inplace)
    for (int32_t result : {1, 0}) {
      put_layer(img_);
      Pixels seen;
      const auto paint = [&](uint8_t* out, const uint8_t* in) {
        seen.assign(in, in + W * H * 3);
        for (int i = 0; i < W * H; ++i) {
          out[i * 3] = 10;
          out[i * 3 + 1] = static_cast<uint8_t>(i);
          out[i * 3 + 2] = 200;
        }
      };
      if (inplace)
        mrl::rgb24_inplace_block(fresh_run(), "call", [&](uint8_t* b, int32_t, int32_t) -> int32_t {
          paint(b, b);
          return result;
        });
      else
        mrl::rgb24_block(fresh_run(), "call", [&](const uint8_t* s, uint8_t* d, int32_t, int32_t) -> int32_t {
          paint(d, s);
          return result;
        });
      for (int i = 0; i < W * H; ++i)
        ASSERT_EQ(std::memcmp(&seen[i * 3], &img_[i * 4], 3), 0) << i;
      Pixels want = img_;
      if (result)
        for (int i = 1; i < W * H; ++i) {
          want[i * 4] = 10;
          want[i * 4 + 1] = static_cast<uint8_t>(i);
          want[i * 4 + 2] = 200;
        }
      EXPECT_EQ(layer(), want) << inplace << result;
      EXPECT_EQ(run_->failures, result ? "" : "call");
      EXPECT_EQ(g_imaging.ipl_src24.data, nullptr);
      EXPECT_EQ(g_imaging.ipl_dst24.data, nullptr);
    }
}

TEST_F(Shapes, CompositeEndingLimitsAlphaByCoverageAndMergesByMode) {
  const Pixels red = solid_rgba(W, H, 255, 0, 0, 255);
  const Pixels blue = solid_rgba(W, H, 0, 0, 255, 255);
  struct Case {
    int32_t mode, opacity;
    bool changes;
  };
  const Case cases[] = {{0, 255, true}, {0, 300, true}, {0, 0, false}, {0, -9, false},
                        {31, 255, false}, {-1, 255, false}, {76, 255, false}, {1, 255, true}};
  for (const Case& c : cases) {
    put_layer(red);
    Pixels buf = blue;
    mrl::composite_ending(buf.data(), c.mode, c.opacity);
    // The buffer keeps its coverage-limited alpha (only for merged modes).
    EXPECT_EQ(buf[3], c.mode == 0 || c.mode == 1 ? 0 : 255) << c.mode;
    const Pixels got = layer();
    EXPECT_EQ(std::memcmp(got.data(), red.data(), 4), 0) << "protected pixel, mode " << c.mode;
    if (!c.changes) {
      if (c.mode != 0) {
        EXPECT_EQ(got, red) << c.mode;  // an unknown mode merges nothing at all
      } else {
        // Opacity 0 goes through the composite, which is exact to one 16-bit unit.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], red[i], 1) << c.opacity << " " << i;
      }
      continue;
    }
    // Normal over opaque red gives blue, Multiply gives black.
    const uint8_t want_b = c.mode == 0 ? 255 : 0;
    for (int i = 1; i < W * H; ++i) {
      EXPECT_EQ(got[i * 4], 0) << c.mode << " " << i;
      EXPECT_EQ(got[i * 4 + 2], want_b) << c.mode << " " << i;
    }
  }
}

TEST_F(Shapes, EffectBlockRunsOnBgraAndSwapsBack) {
  for (bool ok : {true, false}) {
    put_layer(img_);
    MRL_IPLUpdateSrcBuffer32();
    Pixels seen;
    mrl::effect_block(fresh_run(), "effect", [&](uint8_t* b, int32_t, int32_t) {
      seen.assign(b, b + W * H * 4);
      for (int i = 0; i < W * H; ++i) b[i * 4] = 0;  // clears what it sees as blue
      return ok;
    });
    for (int i = 0; i < W * H; ++i) {
      EXPECT_EQ(seen[i * 4], img_[i * 4 + 2]);
      EXPECT_EQ(seen[i * 4 + 2], img_[i * 4]);
    }
    Pixels want = img_;
    for (int i = 0; i < W * H; ++i) want[i * 4 + 2] = 0;
    if (ok) {
      EXPECT_EQ(layer(), protected_first(want, img_));
    } else {
      EXPECT_EQ(layer(), img_);
      EXPECT_EQ(Pixels(src(), src() + W * H * 4), want);  // back in RGBA order
    }
  }
}

TEST_F(Shapes, AlphaSeparatedBlockMovesAlphaThroughByteZeroThenColour) {
  const auto mirror = [](uint8_t* b, int32_t, int32_t) {
    Pixels tmp(b, b + W * H * 4);
    tmp = mirrored(tmp);
    std::memcpy(b, tmp.data(), tmp.size());
    return true;
  };
  for (mrl::Premultiply pre_post : {mrl::Premultiply::yes, mrl::Premultiply::no}) {
    put_layer(img_);
    mrl::FilterRun run;
    int calls = 0;
    mrl::alpha_separated_block(
        run, "effect",
        [&](uint8_t* b, int32_t w, int32_t h) {
          if (calls++ == 0) {
            for (int i = 0; i < W * H; ++i) EXPECT_EQ(b[i * 4], img_[i * 4 + 3]) << i;
          }
          return mirror(b, w, h);
        },
        pre_post);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(run.temps.count(), 1);  // the alpha plane lives until the epilogue
    const Pixels want =
        pre_post == mrl::Premultiply::yes ? post(mirrored(pre(img_))) : mirrored(img_);
    EXPECT_EQ(layer(), protected_first(want, img_));
  }
  // The alpha pass fails: the colour moves, the alpha stays where it was.
  put_layer(img_);
  mrl::FilterRun run;
  int calls = 0;
  mrl::alpha_separated_block(
      run, "effect",
      [&](uint8_t* b, int32_t w, int32_t h) { return calls++ == 0 ? false : mirror(b, w, h); },
      mrl::Premultiply::no);
  EXPECT_EQ(run.failures, "effect");
  Pixels want = mirrored(img_);
  for (int i = 0; i < W * H; ++i) want[i * 4 + 3] = img_[i * 4 + 3];
  EXPECT_EQ(layer(), protected_first(want, img_));
  // The colour pass fails: nothing is loaded.
  put_layer(img_);
  mrl::FilterRun run2;
  calls = 0;
  mrl::alpha_separated_block(
      run2, "effect",
      [&](uint8_t* b, int32_t w, int32_t h) { return calls++ == 0 ? mirror(b, w, h) : false; },
      mrl::Premultiply::yes);
  EXPECT_EQ(run2.failures, "effect");
  EXPECT_EQ(layer(), img_);
}

TEST_F(Shapes, MagickBlockRunsTheOperationOnTheRefilledLayer) {
  MRL_IPLInit("");
  std::memset(src(), 0, W * H * 4);
  mrl::magick_block(fresh_run(), mrl::wand::shade(30.0, 40.0));
  // The same call on a wand of the test's own.
  Pixels want(img_.size());
  {
    mrl::WandHolder m;
    ASSERT_TRUE(mrl::MagickConstituteRGBA32(m.wand, img_.data(), W, H));
    ASSERT_NE(MagickShadeImage(m.wand, MagickTrue, 30.0, 40.0), MagickFalse);
    ASSERT_TRUE(mrl::MagickExportRGBA32(m.wand, want.data(), W, H));
  }
  EXPECT_EQ(run_->failures, "");
  EXPECT_EQ(layer(), protected_first(want, img_));
  // A call that fails loads nothing and is noted with the call's name.
  put_layer(img_);
  mrl::magick_block(fresh_run(), mrl::WandCall{static_cast<mrl::WandOp>(255)});
  EXPECT_EQ(layer(), img_);
  EXPECT_EQ(run_->failures, "MagickWand call failed");
  EXPECT_STREQ(mrl::wand_call_failure(mrl::wand::quantize(4, false)), "MagickQuantizeImage failed");
}

TEST_F(Shapes, TransformBlockProcessesWithTheBackgroundColour) {
  const Pixels opaque = seeded_rgba(W, H, 23, true);
  put_layer(opaque);
  mrl::FilterRun& run = fresh_run();
  run.s.colour = 0x00302010u;  // background of uncovered pixels: (16, 32, 48, alpha 0)
  mrl::transform_block(run, "offset",
                       [](int32_t w, int32_t h) { return is5_AddOffsetTransform(w, h, 1.0, 0.0, 0); });
  const Pixels got = layer();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* g = &got[(y * W + x) * 4];
      if (x == 0 && y == 0) {
        EXPECT_EQ(std::memcmp(g, &opaque[0], 4), 0);  // protected
      } else if (x == 0) {
        EXPECT_EQ(g[3], 0) << y;  // background alpha 0
      } else {
        EXPECT_EQ(std::memcmp(g, &opaque[(y * W + x - 1) * 4], 4), 0) << x << "," << y;
      }
    }
  // No transform added: nothing is processed or loaded.
  put_layer(opaque);
  mrl::transform_block(run, "offset", [](int32_t, int32_t) { return 0; });
  EXPECT_EQ(layer(), opaque);
  EXPECT_EQ(run.failures, "offset");
}

TEST_F(Shapes, PolygonWarpBlockClearsTheDestinationToTheColourFirst) {
  mrl::FilterRun& run = fresh_run();
  run.s.red = 1;
  run.s.green = 2;
  run.s.blue = 3;
  Pixels cleared;
  mrl::polygon_warp_block(run, "warp", [&](const uint8_t* sp, uint8_t* d, int32_t, int32_t) -> int32_t {
    cleared.assign(d, d + W * H * 4);
    std::memcpy(d, sp, W * H * 4);
    return 1;
  });
  EXPECT_EQ(cleared, solid_rgba(W, H, 1, 2, 3, 0));
  EXPECT_EQ(layer(), protected_first(post(pre(img_)), img_));
}

TEST_F(Shapes, ShapesDoNothingWithoutTheFilterBuffers) {
  mrl::free_filter_buffers();
  int calls = 0;
  mrl::FilterRun run;
  mrl::library_block(run, "call", [&](const uint8_t*, uint8_t*, int32_t, int32_t) { return ++calls; });
  mrl::inplace_library_block(run, "call", [&](uint8_t*, int32_t, int32_t) { return ++calls; });
  mrl::effect_block(run, "effect", [&](uint8_t*, int32_t, int32_t) { return ++calls > 0; });
  mrl::alpha_separated_block(run, "effect", [&](uint8_t*, int32_t, int32_t) { return ++calls > 0; },
                             mrl::Premultiply::yes);
  mrl::magick_block(run, mrl::wand::normalize());  // checked by the layer below
  mrl::kernel_block<mrl::FilterBoxBlur, mrl::Premultiply::yes>(run);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(layer(), img_);
}

TEST_F(Shapes, EffectScriptBlockFollowsTheRunProtocol) {
  // Effect 51 at 0 degrees and 100 % is the identity: the buffer goes through
  // BGRA and back and is loaded unchanged (but for the protected pixel).
  const Pixels other = seeded_rgba(W, H, 24);
  std::memcpy(src(), other.data(), other.size());
  mrl::vxl_block(fresh_run(), 51, {{3, 0}, {4, 100}});
  EXPECT_EQ(layer(), protected_first(other, img_));
  EXPECT_EQ(Pixels(src(), src() + W * H * 4), other);
  // An effect the library does not know: nothing is loaded, the buffer is RGBA again.
  put_layer(img_);
  mrl::vxl_block(fresh_run(), 9999, {{3, 1}});
  EXPECT_EQ(layer(), img_);
  EXPECT_EQ(run_->failures, "effect 9999 failed");
  EXPECT_EQ(Pixels(src(), src() + W * H * 4), other);
  mrl::FilterRun run;
  mrl::alpha_separated_vxl_block(run, 9999, {}, mrl::Premultiply::yes);
  EXPECT_EQ(layer(), img_);
}
