// Blur blocks. Values computed from the sliders are single precision, as the
// dialog's percentages are, and handed to the imaging layer as doubles; the
// layer clamps every size it is given.
#include "morlith/imaging/filters/blur_blocks.h"

#include <algorithm>

#include "morlith/imaging/shapes/library_shape.h"
#include "libraries/isl/adaptive_blur.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/isl.h"

namespace mrl {

namespace {

// The dialog's angle slider as degrees, -180 at 0 and 180 at 100 %.
float angle_degrees(float pct) { return pct * 0.01f * 360.0f - 180.0f; }

// A point at the given percentages of the page.
ISPoint page_point(float pct_x, float pct_y, int32_t w, int32_t h) {
  return ISPoint{trunc_i32(pct_x * 0.01f * float(w)), trunc_i32(pct_y * 0.01f * float(h))};
}

// The three path kinds of the version-3 motion blur.
enum PathKind : int32_t { kMotion = 0, kRadial = 1, kZoom = 2 };

void path_blur(FilterRun& run, float angle, float amount, int32_t steps, PathKind kind) {
  library_block(run, "ISE3MotionBlur failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE3MotionBlur(src, w, h, w * 4, dst, w * 4, 4, angle, amount, steps, kind);
  });
}

}  // namespace

// The library's 3 x 3 blur on premultiplied colour, all four channels, mixed
// by slider1 as a percentage (0..100; the library keeps it in range).
void BlockBlur(FilterRun& run) {
  const int32_t amount = trunc_i32(run.s.slider_pct(1));
  library_block(run, "IS3BlurImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return IS3BlurImage(src, w, h, 4, w * 4, dst, w * 4, amount, kChannelsRGBA);
  });
}

// A square mean of radius pct1 / 5 mixed in by pct2 percent.
void BlockBlurMore(FilterRun& run) {
  const int32_t radius = trunc_i32(run.s.slider_pct(1) * 0.2f);
  const float strength = run.s.slider_pct(2) * 0.01f;
  library_block(run, "ISE40_BlurImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return ISE40_BlurImage(src, w, h, dst, 4, w * 4, w * 4, radius, strength, kChannelsRGBA);
  });
}

// Sigma 0.6 .. 40.6 pixels, or with "Proportional" pct1 percent of a
// twentieth of the page's longer side.
void BlockGaussianBlur(FilterRun& run) {
  const PageSize p = page_size();
  const float pct = run.s.slider_pct(1);
  const float sigma = run.s.flag_any(1) ? pct * 0.01f * float(std::max(p.w, p.h)) * 0.05f
                                        : pct * 0.4f + 0.6f;
  library_block(run, "is5_GaussianBlurImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_GaussianBlurImage(src, w, h, 4, w * 4, dst, w * 4, sigma, kChannelsRGBA5);
  });
}

void BlockMotionBlur(FilterRun& run) {
  path_blur(run, angle_degrees(run.s.slider_pct(1)), run.s.slider_pct(2) * 0.2f,
            trunc_i32(run.s.slider_pct(3)), kMotion);
}

// A Gaussian trail of 2 .. 22 pixels.
void BlockMotionBlur2(FilterRun& run) {
  const float radians = angle_degrees(run.s.slider_pct(1)) * 0.0174532925f;
  const float length = run.s.slider_pct(2) * 0.2f + 2.0f;
  library_block(run, "is5_MotionBlur failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_MotionBlur(src, w, h, 4, w * 4, dst, w * 4, radians, length, kChannelsRGBA);
  });
}

void BlockRadialBlur(FilterRun& run) {
  path_blur(run, 0.0f, run.s.slider_pct(1) * 0.2f, trunc_i32(run.s.slider_pct(2)), kRadial);
}

// A spin of pct1 degrees about a point given in percent of the page.
void BlockRadialBlur2(FilterRun& run) {
  const PageSize p = page_size();
  const float turn = run.s.slider_pct(1) * 0.0027777778f;
  const float quality = run.s.slider_pct(2) * 0.01f;
  const ISPoint centre = page_point(run.s.slider_pct(3), run.s.slider_pct(4), p.w, p.h);
  library_block(run, "is5_RadialBlur failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_RadialBlur(src, w, h, 4, w * 4, dst, w * 4, turn, quality, &centre, kChannelsRGBA);
  });
}

void BlockZoomBlur(FilterRun& run) {
  path_blur(run, 0.0f, run.s.slider_pct(1) * 0.2f, trunc_i32(run.s.slider_pct(2)), kZoom);
}

void BlockZoomBlur2(FilterRun& run) {
  const PageSize p = page_size();
  const float amount = run.s.slider_pct(1) * 0.01f;
  const ISPoint centre = page_point(run.s.slider_pct(2), run.s.slider_pct(3), p.w, p.h);
  library_block(run, "is5_ZoomBlur failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_ZoomBlur(src, w, h, 4, w * 4, dst, w * 4, amount, &centre, kChannelsRGBA);
  });
}

// The bilateral filter on the layer's colour as it is (alpha kept): radius
// pct1 with "Extreme", else pct1 / 5, at least 1; sigma pct2 / 4, at least 0.1.
void BlockNoiseReduction2(FilterRun& run) {
  const float pct1 = run.s.slider_pct(1);
  const int32_t radius = std::max(trunc_i32(run.s.flag_set(1) ? pct1 : pct1 * 0.2f), 1);
  const float sigma = std::max(run.s.slider_pct(2) * 0.25f, 0.1f);
  rgb24_block(run, "is5_BilateralFilterImage failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return is5_BilateralFilterImage(src, w, h, 3, w * 3, dst, w * 3, radius, 0, sigma, kChannelsRGB5);
  });
}

// MagickWand's adaptive blur, our own (adaptive_blur.h): radius pct1, sigma
// (pct2 - 50) / 10 + pct1, held to what the dialog can ask (radius 100, sigma
// 105); a negative sigma means no blur. Colour only, alpha kept.
void BlockHazeBlur(FilterRun& run) {
  constexpr float kMaxRadius = 100.0f, kMaxSigma = 105.0f;
  const float pct1 = run.s.slider_pct(1);
  const float radius = std::clamp(pct1, 0.0f, kMaxRadius);
  const float sigma = std::clamp((run.s.slider_pct(2) - 50.0f) * 0.1f + pct1, 0.0f, kMaxSigma);
  straight_block(run, "adaptive blur failed", [&](const uint8_t* src, uint8_t* dst, int32_t w, int32_t h) {
    return isl::adaptive_filter(src, w, h, w * 4, dst, w * 4, radius, sigma, isl::Adaptive::blur) ? 1 : 0;
  });
}

}  // namespace mrl
