// Sharpening over a blurred copy: each call blurs the source with one of the
// layer's blurs, then adds back some of the detail v - b on the channels it
// works on. The unsharp mask of small sigma takes the blur's rows as they are
// made and sharpens them at once (no blurred plane); the others blur into a
// leased plane first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/effects/gaussian_fir.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/scratch.h"
#include "libraries/isl/sharpen_effects.h"
#include "libraries/isl/effects/sharpen_rows.h"

namespace isl {

void unsharp_row_plain(const uint8_t* in, const uint8_t* blurred, int64_t n, double k, int32_t t, uint8_t* out) {
  for (int64_t i = 0; i < n; ++i) {
    const int v = in[i], d = v - blurred[i];
    out[i] = d > t || -d > t ? round_byte(v + d * k) : uint8_t(v);
  }
}

namespace {

// The colour channels: all but the alpha of a 4-byte pixel.
uint32_t colour_mask(int64_t bpp) { return bpp == 4 ? 7u : (1u << bpp) - 1u; }

// Channels outside the mask put back from the source row.
void keep_channels(const uint8_t* in, int64_t w, int64_t bpp, uint32_t mask, uint8_t* out) {
  for (int64_t c = 0; c < bpp; ++c)
    if (!(mask >> c & 1))
      for (int64_t x = 0; x < w; ++x) out[x * bpp + c] = in[x * bpp + c];
}

// Blurs src into a leased plane with `blur` (rows w x bpp), then writes each
// row with `sharpen_row(in, blurred, out)` and puts the channels outside the
// mask back. False when the plane cannot be had or the blur fails (dst
// untouched).
template <class Blur, class Row>
bool sharpen_over(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
                  uint8_t* dst, int64_t dst_row, uint32_t mask, Blur blur, Row sharpen_row) {
  const int64_t line = w * bpp;
  ScratchLease blurred(uint64_t(line) * uint64_t(h));
  if (!blurred || !blur(blurred.data(), line)) return false;
  const bool whole = (mask & ((1u << bpp) - 1u)) == (1u << bpp) - 1u;
  isl::parallel_rows(h, w, [&](int64_t y) {
    const uint8_t* in = src + y * src_row;
    uint8_t* out = dst + y * dst_row;
    sharpen_row(in, blurred.data() + y * line, out);
    if (!whole) keep_channels(in, w, bpp, mask, out);
  });
  return true;
}

// The same for a combine of two values.
template <class Blur, class Combine>
bool sharpen_values(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                    int64_t dst_row, uint32_t mask, Blur blur, Combine combine) {
  return sharpen_over(src, w, h, bpp, src_row, dst, dst_row, mask, blur,
                      [&](const uint8_t* in, const uint8_t* b, uint8_t* out) {
                        for (int64_t i = 0; i < w * bpp; ++i) out[i] = combine(in[i], b[i]);
                      });
}

// The unsharp mask's sink of blurred rows: each is sharpened into dst as it comes.
struct UnsharpRows {
  const uint8_t* src;
  uint8_t* dst;
  int64_t w, bpp, src_row, dst_row;
  uint32_t mask;
  double k;
  int32_t t;
  uint8_t* rows;  // one row a thread
  uint8_t* target(int64_t, int32_t slot) const { return rows + slot * w * bpp; }
  void done(int64_t y, int32_t slot) const {
    const uint8_t* in = src + y * src_row;
    uint8_t* out = dst + y * dst_row;
    lanes().unsharp(in, target(y, slot), w * bpp, k, t, out);
    if ((mask & ((1u << bpp) - 1u)) != (1u << bpp) - 1u) keep_channels(in, w, bpp, mask, out);
  }
};

}  // namespace
}  // namespace isl

int32_t ISE3SharpenImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                         int32_t src_row, int32_t dst_row, int32_t radius, double amount,
                         uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  const double k = 2.0 * isl::clamp_value(amount, 0.0, 10.0);
  if (radius <= 0 || k == 0.0) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  return isl::sharpen_values(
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
  const int t = std::clamp(threshold, 0, 255);
  int ch[4];
  if (k == 0.0 || isl::selected_channels(channel_mask, bpp, ch) == 0) {
    isl::copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  isl::FirTaps taps;
  if (sigma <= isl::kFirUpTo && isl::fir_taps(sigma, taps) && taps.radius > 0) {
    isl::ScratchLease rows(uint64_t(w) * uint64_t(bpp) * uint64_t(par::max_threads()));
    if (!rows) return 0;
    isl::UnsharpRows sink{src, dst, w, bpp, src_row, dst_row, channel_mask, k, t, rows.data()};
    return isl::fir_gaussian(src, w, h, bpp, src_row, taps, sink) ? 1 : 0;
  }
  return isl::sharpen_over(
      src, w, h, bpp, src_row, dst, dst_row, channel_mask,
      [&](uint8_t* b, int64_t line) {
        return isl::gaussian_blur(src, w, h, bpp, src_row, b, line, sigma, channel_mask);
      },
      [&](const uint8_t* in, const uint8_t* b, uint8_t* out) { isl::lanes().unsharp(in, b, int64_t(w) * bpp, k, t, out); });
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
  const uint32_t mask = isl::colour_mask(bpp);
  return isl::sharpen_values(
      src, w, h, bpp, src_row, dst, dst_row, mask,
      [&](uint8_t* b, int64_t line) {
        return ISE3BlurImage(src, w, h, b, bpp, src_row, int32_t(line), r, 1.0, mask) != 0;
      },
      [&](int v, int b) {
        const double d = v - b;
        return d == 0 ? uint8_t(v) : isl::round_byte(v + k * d * std::fabs(d) / (std::fabs(d) + t));
      });
}

int32_t is6_EnhanceDetails(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                           uint8_t* dst, int32_t dst_row, int32_t strength, double smoothing,
                           uint32_t /*flags*/) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  const double gain = 1.0 + std::clamp(strength, 0, 1000) / 100.0;
  const double sigma = isl::clamp_value(smoothing, 0.1, 1000.0);
  const uint32_t mask = isl::colour_mask(bpp);
  return isl::sharpen_values(
      src, w, h, bpp, src_row, dst, dst_row, mask,
      [&](uint8_t* b, int64_t line) {
        return is5_BilateralFilterImage(src, w, h, bpp, src_row, b, int32_t(line), 3, 0, sigma, mask) != 0;
      },
      [&](int v, int b) { return isl::round_byte(b + (v - b) * gain); });
}
