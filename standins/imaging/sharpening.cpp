// Sharpening over a blurred copy: each call blurs the source with one of the
// layer's blurs into a scratch plane, then adds back some of the detail
// v - b on the channels it works on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "standins/imaging/blur_common.h"
#include "standins/imaging/blur_effects.h"
#include "standins/imaging/sharpen_effects.h"

namespace isl {
namespace {

// The colour channels: all but the alpha of a 4-byte pixel.
uint32_t colour_mask(int64_t bpp) { return bpp == 4 ? 7u : (1u << bpp) - 1u; }

// Blurs src into a scratch plane with `blur` (rows w x bpp), then writes
// dst = combine(v, b) on the channels of mask and copies the others. False
// when the scratch plane cannot be had or the blur fails (dst untouched).
template <class Blur, class Combine>
bool sharpen_over(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                  uint8_t* dst, int64_t dst_row, uint32_t mask, Blur blur, Combine combine) {
  // Scratch rows are packed tightly at w x bpp bytes, with no padding, so the stride is line
  // rather than src_row.
  const int64_t line = w * bpp;
  std::vector<uint8_t> blurred;
  try {
    // An allocation failure is caught here and reported as false, so dst is never written.
    blurred.resize(size_t(line) * size_t(h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // If the blur fails, the function returns before copy_plane runs, so dst is still untouched.
  if (!blur(blurred.data(), line)) return false;
  int ch[4];
  // Going by how i is formed below, ch receives the byte offsets within a pixel that combine
  // rewrites, and nch says how many there are.
  const int nch = selected_channels(mask, bpp, ch);
  // The whole source is copied first so channels outside mask keep their source bytes; the loop
  // below then overwrites only the selected ones.
  copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  // Each row reads only its own src and blurred rows and writes only its own dst row, so rows can
  // run in any order.
  isl::parallel_rows(h, w, [&](int64_t y) {
    const uint8_t* in = src + y * src_row;
    const uint8_t* b = blurred.data() + y * line;
    uint8_t* out = dst + y * dst_row;
    for (int64_t x = 0; x < w; ++x)
      for (int c = 0; c < nch; ++c) {
        const int64_t i = x * bpp + ch[c];
        out[i] = combine(in[i], b[i]);
      }
  });
  return true;
}

}  // namespace
}  // namespace isl

int32_t ISE3SharpenImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                         int32_t src_row, int32_t dst_row, int32_t radius, double amount,
                         uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  // k ranges from 0 to 20. For example, amount 0.5 gives k = 1, so v = 100 and b = 90 give 100 +
  // 10 = 110.
  const double k = 2.0 * isl::clamp_value(amount, 0.0, 10.0);
  // A non-positive radius or a zero amount is a plain copy and still counts as success.
  if (radius <= 0 || k == 0.0) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  return isl::sharpen_over(
      src, w, h, bpp, src_row, dst, dst_row, channel_mask,
      [&](uint8_t* b, int64_t line) {
        return ISE3BlurImage(src, w, h, b, bpp, src_row, int32_t(line), radius, 1.0, channel_mask) != 0;
      },
      [&](int v, int b) { return isl::round_byte(v + k * (v - b)); });
}

int32_t IS3UnsharpMaskImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                            uint8_t* dst, int32_t dst_row, int32_t threshold, double amount,
                            double sigma, uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  const double k = isl::clamp_value(amount, 0.0, 10.0);
  // The threshold limits which differences are sharpened; a larger t leaves more small differences
  // alone.
  const int t = std::clamp(threshold, 0, 255);
  // The threshold does not matter when k is zero, so the result is a straight copy.
  if (k == 0.0) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  return isl::sharpen_over(
      src, w, h, bpp, src_row, dst, dst_row, channel_mask,
      [&](uint8_t* b, int64_t line) {
        return is5_GaussianBlurImage(src, w, h, bpp, src_row, b, int32_t(line), sigma, channel_mask) != 0;
      },
      [&](int v, int b) {
        const int d = v - b;
        // With t = 10 and v = 100: b = 95 gives d = 5, which stays 100; b = 80 gives d = 20, so
        // the result is 100 + 20k.
        return d > t || -d > t ? isl::round_byte(v + d * k) : uint8_t(v);
      });
}

int32_t is5_AdaptiveUnsharpMask(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t threshold,
                                double amount, int32_t radius, uint32_t /*flags*/) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  const double k = isl::clamp_value(amount, 0.0, 10.0);
  const double t = std::clamp(threshold, 0, 255);
  const int32_t r = std::clamp(radius, 1, 100);
  if (k == 0.0) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  // The mask covers every channel except the alpha of a 4-byte pixel, which is copied unchanged.
  const uint32_t mask = isl::colour_mask(bpp);
  return isl::sharpen_over(
      src, w, h, bpp, src_row, dst, dst_row, mask,
      [&](uint8_t* b, int64_t line) {
        return ISE3BlurImage(src, w, h, b, bpp, src_row, int32_t(line), r, 1.0, mask) != 0;
      },
      [&](int v, int b) {
        const double d = v - b;
        // The gain k|d|/(|d| + t) rises toward k as |d| grows. With t = 20 and d = 20, half of k·d
        // is added. The d == 0 test avoids 0/0 when t is 0.
        return d == 0 ? uint8_t(v) : isl::round_byte(v + k * d * std::fabs(d) / (std::fabs(d) + t));
      });
}

int32_t is6_EnhanceDetails(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                           uint8_t* dst, int32_t dst_row, int32_t strength, double smoothing,
                           uint32_t /*flags*/) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  // gain ranges from 1 to 11; strength 100 gives 2.
  const double gain = 1.0 + std::clamp(strength, 0, 1000) / 100.0;
  const double sigma = isl::clamp_value(smoothing, 0.1, 1000.0);
  const uint32_t mask = isl::colour_mask(bpp);
  // There is no copy shortcut: with gain 1, b + (v - b) returns v up to rounding, but the
  // bilateral filter still runs.
  return isl::sharpen_over(
      src, w, h, bpp, src_row, dst, dst_row, mask,
      [&](uint8_t* b, int64_t line) {
        return is5_BilateralFilterImage(src, w, h, bpp, src_row, b, int32_t(line), 3, 0, sigma, mask) != 0;
      },
      [&](int v, int b) { return isl::round_byte(b + (v - b) * gain); });
}
