// Whole calls of the imaging layer whose work runs in lanes give the bytes
// of their plain level, on one thread and split among threads: the edges,
// the last part blocks and the bands are the calls' own. The triangle's
// halving is held to the two-pass integer arithmetic it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "libraries/isl/blur_effects.h"
#include "libraries/isl/fills.h"
#include "libraries/isl/isl.h"
#include "libraries/isl/lane_level.h"
#include "libraries/isl/neighbourhood_effects.h"
#include "libraries/isl/geometry/resample_kernels.h"
#include "libraries/isl/scratch.h"
#include "libraries/isl/sharpen_effects.h"
#include "libraries/isl/transform_list.h"
#include "libraries/isl/warp.h"
#include "platform/threads/parallel.h"
#include "support/refused_allocations.h"
#include "support/seeded_images.h"

namespace lane_paths_test {

namespace {

using Bytes = std::vector<uint8_t>;

using fixtures::noise;

// Noise under flat blocks and a ramp: both detail and runs.
Bytes picture(int32_t w, int32_t h, int32_t bpp, uint32_t seed) {
  // After the noise, 17 x 13 blocks cycle through three patterns by (x / 17 + y / 13) % 3: a flat
  // value of 40c + 30 per channel, a ramp 3x + y cut to a byte, or the noise left as it was; pixel
  // (20, 5) gives 1 + 0, so the ramp, 65.
  Bytes b = noise(size_t(w) * h * bpp, seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < bpp; ++c) {
        uint8_t& v = b[(size_t(y) * w + x) * bpp + c];
        if ((x / 17 + y / 13) % 3 == 0) v = uint8_t(40 * c + 30);
        if ((x / 17 + y / 13) % 3 == 1) v = uint8_t(x * 3 + y);
      }
  return b;
}

// The call's result at every lane level and on threads, against the plain
// level on one thread.
void same_everywhere(const std::string& what, const std::function<Bytes()>& call) {
  // The reference result: the plain level on one thread.
  par::set_max_threads(1);
  isl::set_lane_level(isl::LaneLevel::plain);
  const Bytes want = call();
  // Plain is run again on four threads, so threading alone is checked as well as each lane level.
  for (isl::LaneLevel lv : {isl::LaneLevel::plain, isl::LaneLevel::avx2, isl::LaneLevel::avx512})
    for (int32_t threads : {1, 4}) {
      isl::set_lane_level(lv);
      par::set_max_threads(threads);
      // Splitting is switched on only for the threaded runs and off again right after each one.
      par::set_split_everything(threads > 1);
      const Bytes got = call();
      par::set_split_everything(false);
      EXPECT_EQ(got, want) << what << " at level " << int(lv) << " on " << threads << " threads";
    }
  // Puts the processor's best level back and resets the thread limit, so later tests do not
  // inherit the last setting.
  isl::set_lane_level(isl::best_lane_level());
  par::set_max_threads(0);
}

// Odd sizes, so rows and bands end in part blocks.
constexpr int32_t kW = 101, kH = 67;

TEST(ImagingLanePaths, NeighbourhoodCalls) {
  using Call = int32_t (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t, int32_t, int32_t, int32_t, uint32_t);
  const struct {
    const char* name;
    Call call;
  } calls[] = {{"median", ISE3MedianCutImage},
               {"minimum", ISE3MinimumFilter},
               {"maximum", ISE3MaximumFilter},
               {"midpoint", ISE3MidpointFilter}};
  for (const auto& c : calls)
    for (int32_t bpp : {1, 3, 4})
      for (int32_t size : {2, 3, 4, 5, 6, 9, 15, 16, 33, 40})
        for (uint32_t mask : {15u, 8u}) {
          // The picture is rebuilt for each case, seeded by size and pixel size.
          const Bytes src = picture(kW, kH, bpp, uint32_t(size * bpp));
          same_everywhere(std::string(c.name) + " size " + std::to_string(size) + " bpp " + std::to_string(bpp) +
                              " mask " + std::to_string(mask),
                          [&] {
                            // The destination is prefilled with 0xEE, so any pixel a level leaves
                            // unwritten differs from the reference.
                            Bytes dst(src.size(), 0xEE);
                            EXPECT_EQ(c.call(src.data(), kW, kH, dst.data(), bpp, kW * bpp, kW * bpp, size, mask), 1);
                            return dst;
                          });
        }
}

TEST(ImagingLanePaths, BlursAndSharpening) {
  for (int32_t bpp : {1, 3, 4})
    for (double sigma : {0.6, 2.0, 5.5, 8.0, 12.0})
      for (uint32_t mask : {271u, 264u, 7u}) {
        const Bytes src = picture(kW, kH, bpp, uint32_t(sigma * 10 + bpp));
        const std::string what = "sigma " + std::to_string(sigma) + " bpp " + std::to_string(bpp) + " mask " +
                                 std::to_string(mask);
        same_everywhere("gaussian " + what, [&] {
          Bytes dst(src.size(), 0);
          EXPECT_EQ(is5_GaussianBlurImage(src.data(), kW, kH, bpp, kW * bpp, dst.data(), kW * bpp, sigma, mask), 1);
          return dst;
        });
        same_everywhere("unsharp " + what, [&] {
          Bytes dst(src.size(), 0);
          EXPECT_EQ(IS3UnsharpMaskImage(src.data(), kW, kH, bpp, kW * bpp, dst.data(), kW * bpp, 3, 0.7, sigma, mask), 1);
          return dst;
        });
      }
}

TEST(ImagingLanePaths, ResizesMirrorsAndTurns) {
  const Bytes src = picture(kW, kH, 4, 9);
  // Each resize code is run to about half size, about double, the width only (height kept at 67),
  // and a single pixel.
  for (int32_t code : {IS_RESIZE_BILINEAR, IS_RESIZE_LANCZOS3, IS_RESIZE_AREA_AVERAGE, IS_RESIZE_BOX})
    for (const auto& size : {std::pair{50, 33}, std::pair{203, 139}, std::pair{64, 67}, std::pair{1, 1}}) {
      const int32_t dw = size.first, dh = size.second;  // plain names: clang 14 captures no structured binding
      same_everywhere("resize " + std::to_string(code) + " to " + std::to_string(dw) + "x" + std::to_string(dh), [&] {
        Bytes dst(size_t(dw) * dh * 4, 0);
        EXPECT_EQ(is5_ResizeImage(src.data(), kW, kH, kW * 4, dst.data(), dw, dh, dw * 4, 4, code, 0), 1);
        return dst;
      });
    }
  for (int32_t bpp : {1, 3, 4, 8})
    for (int32_t turn : {0, 1, 2}) {
      const Bytes img = picture(kW, kH, bpp, uint32_t(bpp + 7 * turn));
      same_everywhere("turn " + std::to_string(turn) + " bpp " + std::to_string(bpp), [&] {
        // Turn 1 keeps the 101 x 67 shape; turns 0 and 2 swap width and height.
        const int32_t dw = turn == 1 ? kW : kH, dh = turn == 1 ? kH : kW;
        Bytes dst(size_t(dw) * dh * bpp, 0);
        EXPECT_EQ(IS3QuickRotateImage(img.data(), kW, kH, bpp, kW * bpp, dst.data(), dw * bpp, turn), 1);
        return dst;
      });
      same_everywhere("mirrors bpp " + std::to_string(bpp), [&] {
        // Mirrors across and then up and down on the same copy; the vertical call takes the row's
        // byte count.
        Bytes b = img;
        EXPECT_EQ(IS3HorizontalFlipImage(b.data(), kW, kH, bpp, kW * bpp), 1);
        EXPECT_EQ(IS3VerticalFlipImage(b.data(), kW * bpp, kH), 1);
        return b;
      });
    }
}

TEST(ImagingLanePaths, WarpsAndTransforms) {
  const Bytes src = picture(kW, kH, 4, 21);
  // The image's corners go to a quadrilateral partly outside it, with negative coordinates and
  // ones past kW and kH.
  const int32_t from[8] = {0, 0, 0, kH - 1, kW - 1, 0, kW - 1, kH - 1};
  const int32_t to[8] = {15, 3, -9, kH + 4, kW - 20, 11, kW + 7, kH - 2};
  for (int32_t bits : {24, 32})
    for (int32_t mode : {0, 2})
      same_everywhere("warp " + std::to_string(bits) + " mode " + std::to_string(mode), [&] {
        const int32_t bpp = bits / 8;
        const Bytes img = picture(kW, kH, bpp, 21);
        Bytes dst(size_t(kW) * kH * bpp, 0x33);
        EXPECT_EQ(is5_PolygonWarpImage(img.data(), kW, kH, kW * bpp, dst.data(), kW, kH, kW * bpp, from, to, bits, 0,
                                       0, mode, 0),
                  1);
        return dst;
      });
  for (int32_t mode : {0, 2})
    same_everywhere("spin and ripple mode " + std::to_string(mode), [&] {
      Bytes dst(src.size(), 0);
      // The transform list is shared state, cleared before and after each run so runs under
      // same_everywhere do not pile up transforms.
      is5_ClearAllTransforms();
      is5_AddSpinTransform(kW, kH, 60, 150, 3, -2);
      is5_AddRippleTransform(kW, kH, 55, 6, 9, 0, 0, 3);
      EXPECT_EQ(is5_TransformProcess(src.data(), kW, kH, 4, kW * 4, dst.data(), kW * 4, mode, 0x00112233u, 0), 1);
      is5_ClearAllTransforms();
      return dst;
    });
}

TEST(ImagingLanePaths, FloodFillAndColourReplace) {
  // A maze of walls with gaps: one region winding through every other row.
  Bytes maze(size_t(kW) * kH * 4);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      // Odd rows are walls with one gap: at the right end on rows where y % 4 is 1, at x = 0 where
      // it is 3; even rows are open, so the open pixels form one winding path.
      const bool wall = (y % 2 == 1) && !(y % 4 == 1 ? x == kW - 1 : x == 0);
      uint8_t* p = &maze[(size_t(y) * kW + x) * 4];
      p[0] = p[1] = p[2] = wall ? 20 : 200;
      // Alpha follows x, so it differs along every row.
      p[3] = uint8_t(x);
    }
  for (uint32_t tolerance : {0u, 500u})
    same_everywhere("flood fill tolerance " + std::to_string(tolerance), [&] {
      Bytes b = maze;
      // The fill starts at (5, 0), in the open top row.
      EXPECT_EQ(IS3FloodFillImage(b.data(), kW, kH, 4, kW * 4, 5, 0, 0x00646464u, 1, tolerance, 0), 1);
      // The colour replacement runs over the fill's result, in the same buffer.
      EXPECT_EQ(IS3ColorReplaceImage(b.data(), kW, kH, 4, kW * 4, 0x00646464u, 0x80102030u, 0, 2), 1);
      return b;
    });
}

// The halving by the triangle, 1 3 3 1 on each axis with the edge pixels
// repeated: (T + 32) >> 6 of the exact weighted sum T.
TEST(ImagingLanePaths, TriangleHalvingIsTheTwoPassArithmetic) {
  for (const auto& size : {std::pair{2, 2}, std::pair{4, 6}, std::pair{130, 66}, std::pair{202, 134}}) {
    const int32_t w = size.first, h = size.second;
    const Bytes src = picture(w, h, 4, uint32_t(w));
    Bytes dst(size_t(w / 2) * (h / 2) * 4, 0);
    // The destination stride w * 2 is (w / 2) * 4 bytes.
    ASSERT_EQ(is5_ResizeImage(src.data(), w, h, w * 4, dst.data(), w / 2, h / 2, w * 2, 4, IS_RESIZE_BILINEAR, 0), 1);
    const int k[4] = {1, 3, 3, 1};
    auto at = [&](int x, int y, int c) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return int(src[(size_t(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < h / 2; ++y)
      for (int x = 0; x < w / 2; ++x)
        for (int c = 0; c < 4; ++c) {
          int t = 0;
          for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) t += k[j] * k[i] * at(2 * x - 1 + i, 2 * y - 1 + j, c);
          ASSERT_EQ(dst[(size_t(y) * (w / 2) + x) * 4 + c], (t + 32) >> 6) << w << "x" << h << " at " << x << "," << y;
        }
  }
}

// The doubling by the triangle, 1 3 (3 1 for odd output pixels) on each
// axis with the edge pixels repeated: (T + 8) >> 4 of the exact sum T.
TEST(ImagingLanePaths, TriangleDoublingIsTheTwoPassArithmetic) {
  for (const auto& size :
       {std::pair{1, 1}, std::pair{3, 2}, std::pair{17, 9}, std::pair{65, 33}, std::pair{101, 40}}) {
    const int32_t w = size.first, h = size.second;
    const Bytes src = picture(w, h, 4, uint32_t(w));
    Bytes dst(size_t(w * 2) * (h * 2) * 4, 0);
    ASSERT_EQ(
        is5_ResizeImage(src.data(), w, h, w * 4, dst.data(), w * 2, h * 2, w * 8, 4, IS_RESIZE_BILINEAR, 0),
        1);
    auto at = [&](int x, int y, int c) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return int(src[(size_t(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < 2 * h; ++y)
      for (int x = 0; x < 2 * w; ++x)
        for (int c = 0; c < 4; ++c) {
          // Output 2m takes m - 1 and m at 1 and 3, output 2m + 1 m and m + 1 at 3 and 1.
          const int ya = y % 2 ? y / 2 : y / 2 - 1, xa = x % 2 ? x / 2 : x / 2 - 1;
          // At y = 0, ya is -1 and clamps to row 0, so both vertical weights fall on row 0.
          const int wy[2] = {y % 2 ? 3 : 1, y % 2 ? 1 : 3}, wx[2] = {x % 2 ? 3 : 1, x % 2 ? 1 : 3};
          int t = 0;
          for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) t += wy[j] * wx[i] * at(xa + i, ya + j, c);
          ASSERT_EQ(dst[(size_t(y) * (2 * w) + x) * 4 + c], (t + 8) >> 4)
              << w << "x" << h << " at " << x << "," << y;
        }
  }
}

// Every path of the bilinear resize of RGBA (the triangle's halving and
// doubling, the general one) reports a failure when its working rows cannot
// be had, instead of success over an unwritten destination.
TEST(ImagingLanePaths, ResizeWithoutWorkingMemoryFails) {
  // Rows of 2000 pixels make the working rows larger than the allowance set below.
  const int32_t w = 2000, h = 6;
  const Bytes src = picture(w, h, 4, 5);
  struct Size {
    int32_t dw, dh;
  } sizes[] = {{w / 2, h / 2}, {w * 2, h * 2}, {w / 3, h / 3}};
  for (const Size& s : sizes) {
    Bytes dst(size_t(s.dw) * s.dh * 4, 0);
    // Releases kept scratch first, so the resize must ask for its working rows while the refusal
    // is in place.
    isl::release_scratch();
    fixtures::RefuseLargeAllocations refuse(4096);
    EXPECT_EQ(
        is5_ResizeImage(src.data(), w, h, w * 4, dst.data(), s.dw, s.dh, s.dw * 4, 4, IS_RESIZE_BILINEAR, 0),
        0)
        << s.dw << " x " << s.dh;
  }
}

// The halving and the doubling by the triangle give the general path's bytes
// (odd sides, which have no exact half, among them).
TEST(ImagingLanePaths, TriangleShortcutsAreTheGeneralPath) {
  for (const auto& size : {std::pair{2, 2}, std::pair{6, 4}, std::pair{34, 18}, std::pair{130, 66},
                           std::pair{202, 35}, std::pair{33, 18}, std::pair{67, 41}}) {
    const int32_t w = size.first, h = size.second;
    const Bytes src = picture(w, h, 4, uint32_t(w * 3));
    for (int32_t scale : {2, -2}) {
      // Halving truncates odd sides: 33 x 18 becomes 16 x 9.
      const int32_t dw = scale > 0 ? w * 2 : w / 2, dh = scale > 0 ? h * 2 : h / 2;
      same_everywhere(
          "triangle " + std::to_string(w) + " x " + std::to_string(h) + " by " + std::to_string(scale), [&] {
            // The general result is made with shortcuts off and the fast one with them on, inside
            // the call, so both are compared at every level and thread count; shortcuts are left
            // on afterwards.
            isl::set_resize_shortcuts(false);
            Bytes general(size_t(dw) * dh * 4, 0);
            EXPECT_EQ(is5_ResizeImage(src.data(), w, h, w * 4, general.data(), dw, dh, dw * 4, 4,
                                      IS_RESIZE_BILINEAR, 0),
                      1);
            isl::set_resize_shortcuts(true);
            Bytes fast(general.size(), 0);
            EXPECT_EQ(is5_ResizeImage(src.data(), w, h, w * 4, fast.data(), dw, dh, dw * 4, 4,
                                      IS_RESIZE_BILINEAR, 0),
                      1);
            EXPECT_EQ(fast, general);
            return fast;
          });
    }
  }
}

}  // namespace

}  // namespace lane_paths_test
