// Marking the mask from caller images: by key colour, flood map, difference,
// and by colour, alpha, luminance, hue and HSL ranges. A marked pixel gets
// (255 - amount) << 8; pixels that do not match keep their value.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "morlith.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"

namespace mrl {

namespace {

// Stores value at every page pixel whose bytes (bpp per pixel, rows back to
// back at page width) satisfy match (which only reads its pixel).
template <class Match>
void store_where(const uint8_t* image, uint64_t bpp, uint16_t value, Match match) {
  // Mask index i and image pixel i are the same page pixel, so the image needs no row padding. The
  // ranges from par::for_ranges are disjoint, so each thread writes its own mask entries. A null
  // image or a missing mask does nothing.
  if (!image || !mask_ready()) return;
  const auto n = static_cast<int64_t>(pixel_count(g_page.width, g_page.height));
  uint16_t* mask = g_mask.mask;
  par::for_ranges(n, par::threads_for(n, 1, kMaskGrain), [&](int64_t b, int64_t e, int32_t) {
    const uint8_t* p = image + static_cast<uint64_t>(b) * bpp;
    for (int64_t i = b; i < e; ++i, p += bpp)
      if (match(p)) mask[i] = value;
  });
}

// In 64 bits so that no argument can overflow the difference.
inline int64_t absdiff(int64_t a, int64_t b) { return std::llabs(a - b); }

}  // namespace

// Stores value itself, not a mark_value, wherever the two RGBA32 images differ in any of the four
// bytes. The pixel of b is found at the same offset from b as p has from a.
void mask_from_diff(const uint8_t* a, const uint8_t* b, int32_t value) {
  if (!a || !b) return;
  store_where(a, 4, static_cast<uint16_t>(value),
              [=](const uint8_t* p) { return std::memcmp(p, b + (p - a), 4) != 0; });
}

// Only RGB must equal the key; alpha is ignored.
void mark_rgba_color(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t amount) {
  store_where(rgba, 4, mark_value(amount),
              [=](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

void mark_rgb24_color(const uint8_t* rgb, int32_t r, int32_t g, int32_t b, int32_t amount) {
  store_where(rgb, 3, mark_value(amount),
              [=](const uint8_t* p) { return p[0] == r && p[1] == g && p[2] == b; });
}

// Only map bytes equal to 1 mark; every other byte keeps its mask value.
void mark_flood(const uint8_t* map, int32_t amount) {
  store_where(map, 1, mark_value(amount), [](const uint8_t* p) { return *p == 1; });
}

// Each channel is tested on its own against the key, a box rather than a distance: percent 20
// gives 51, so key 100 accepts channels 49 to 151. Amount 200 stores 55 << 8 = 0x3700.
void mark_color_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t percent,
                      int32_t amount) {
  const int32_t t = range_tolerance(percent);
  store_where(rgba, 4, mark_value(amount), [=](const uint8_t* p) {
    return absdiff(p[0], r) <= t && absdiff(p[1], g) <= t && absdiff(p[2], b) <= t;
  });
}

void mark_alpha_range(const uint8_t* rgba, int32_t alpha, int32_t percent, int32_t amount) {
  const int32_t t = range_tolerance(percent);
  // Alpha only; the RGB bytes are not read.
  store_where(rgba, 4, mark_value(amount),
              [=](const uint8_t* p) { return absdiff(p[3], alpha) <= t; });
}

void mark_luminance_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t percent,
                          int32_t amount) {
  const int32_t t = range_tolerance(percent);
  // Compares integer means of RGB: key (255, 0, 0) gives 85, and it matches any pixel whose mean
  // is within t of 85, whatever its hue.
  const int64_t key = (static_cast<int64_t>(r) + g + b) / 3;
  store_where(rgba, 4, mark_value(amount), [=](const uint8_t* p) {
    const int64_t lum = (static_cast<int32_t>(p[0]) + p[1] + p[2]) / 3;
    return absdiff(lum, key) <= t;
  });
}

// The second and third tests shift the key down or the pixel down by 360. Key 350 and pixel 5
// differ by 15 through 5 - (350 - 360), and key 5 with pixel 350 differ by 15 through 350 - 360 -
// 5.
bool hue_within(double hp, double hk, double tol) {
  return std::fabs(hp - hk) <= tol || std::fabs(hp - (hk - 360.0)) <= tol ||
         std::fabs(hp - 360.0 - hk) <= tol;
}

void mark_hue_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t amount) {
  guarded_void("CreateMaskFromRGBAImageHueRange Excpt", [&] {
    // Whole degrees: trunc(tolerance * 1.8), in single precision like the
    // other percent conversions (kept in a range that converts safely).
    const float tf = static_cast<float>(tolerance) * 1.8f;
    // Tolerance 10 gives 18 degrees; values past a million are clamped so the float-to-int
    // conversion stays defined.
    const double t = tf >= 1e6f ? 1e6 : tf <= -1e6f ? -1e6 : static_cast<int32_t>(tf);
    double hk, sk, vk;
    // The key's hue is computed once; saturation and value are unused here, as they are for each
    // pixel.
    RGBToHSV(r, g, b, hk, sk, vk);
    store_where(rgba, 4, mark_value(amount), [&](const uint8_t* p) {
      double hp, sp, vp;
      RGBToHSV(p[0], p[1], p[2], hp, sp, vp);
      return hue_within(hp, hk, t);
    });
  });
}

void mark_hsl_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, double hue_tol,
                    double sat_tol, double light_tol, int32_t amount) {
  guarded_void("CreateMaskFromRGBAImageHSLRange Excpt", [&] {
    // hue_tol 1.0 gives 180 degrees. The saturation and lightness tolerances are compared directly
    // with the differences of the values that RGBToHSL returns.
    const double th = hue_tol * 180.0;  // degrees, not rounded
    double hk, sk, lk;
    RGBToHSL(r, g, b, hk, sk, lk);
    store_where(rgba, 4, mark_value(amount), [&](const uint8_t* p) {
      double hp, sp, lp;
      RGBToHSL(p[0], p[1], p[2], hp, sp, lp);
      // All three conditions must hold for the pixel to be marked.
      return hue_within(hp, hk, th) && std::fabs(sp - sk) <= sat_tol &&
             std::fabs(lp - lk) <= light_tol;
    });
  });
}

}  // namespace mrl

using namespace mrl;

extern "C" {

// value goes into the mask unchanged, truncated to 16 bits.
void MRL_CreateMaskFromDiff_RGBA32(const uint8_t* a, const uint8_t* b, int32_t value) {
  mask_from_diff(a, b, value);
}

void MRL_CreateMaskFromRGBAImageColor(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                      int32_t amount) {
  mark_rgba_color(rgba, r, g, b, amount);
}

void MRL_CreateMaskFromRGB24ImageColor(const uint8_t* rgb, int32_t r, int32_t g, int32_t b,
                                       int32_t amount) {
  mark_rgb24_color(rgb, r, g, b, amount);
}

void MRL_CreateMaskFromFloodMask(const uint8_t* map, int32_t amount) { mark_flood(map, amount); }

void MRL_CreateMaskFromRGBAImageColorRange(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                           int32_t percent, int32_t amount) {
  mark_color_range(rgba, r, g, b, percent, amount);
}

void MRL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba, int32_t alpha, int32_t percent,
                                           int32_t amount) {
  mark_alpha_range(rgba, alpha, percent, amount);
}

void MRL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba, int32_t r, int32_t g,
                                               int32_t b, int32_t percent, int32_t amount) {
  mark_luminance_range(rgba, r, g, b, percent, amount);
}

void MRL_CreateMaskFromRGBAImageHueRange(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                         int32_t tolerance, int32_t amount) {
  mark_hue_range(rgba, r, g, b, tolerance, amount);
}

void MRL_CreateMaskFromRGBAImageHSLRange(const uint8_t* rgba, int32_t r, int32_t g, int32_t b,
                                         double hue_tol, double sat_tol, double light_tol,
                                         int32_t amount) {
  mark_hsl_range(rgba, r, g, b, hue_tol, sat_tol, light_tol, amount);
}

}  // extern "C"
