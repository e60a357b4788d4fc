// Square mean blur mixed with the source by a strength: the two blur calls of
// the effect libraries. Window sums are running sums over edge-repeated rows
// and columns (one sample leaves, one enters per step), exact in integers, so
// the cost per pixel does not depend on the radius and a uniform image stays
// exactly uniform.
#include <algorithm>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"

namespace isl {
namespace {

constexpr int64_t kMaxMeanRadius = 2000;

// Sum over the window [i - r, i + r] of an axis of n samples, with indices off
// the axis taken from the nearest end: at(k) reads sample k.
template <class At>
uint64_t first_window(int64_t n, int64_t r, At at) {
  uint64_t s = uint64_t(r + 1) * at(0);
  const int64_t inside = std::min(r, n - 1);
  for (int64_t k = 1; k <= inside; ++k) s += at(k);
  if (r > n - 1) s += uint64_t(r - (n - 1)) * at(n - 1);
  return s;
}

bool box_mean(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
              int64_t dst_row, int64_t r, double strength, const int* ch, int nch) {
  const int64_t lanes = w * nch;
  std::vector<uint32_t> across;  // horizontal window sums, lanes a row
  try {
    across.resize(size_t(lanes * h));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (nch < bpp) copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  parallel_rows(h, w, [&](int64_t y) {
    const uint8_t* in = src + y * src_row;
    uint32_t* out = across.data() + y * lanes;
    for (int c = 0; c < nch; ++c) {
      auto at = [&](int64_t k) { return uint64_t(in[k * bpp + ch[c]]); };
      uint64_t s = first_window(w, r, at);
      for (int64_t x = 0; x < w; ++x) {
        out[x * nch + c] = uint32_t(s);
        s += at(std::min(x + r + 1, w - 1));
        s -= at(std::max(x - r, int64_t{0}));
      }
    }
  });

  const double count = double(2 * r + 1) * double(2 * r + 1);
  const double s = strength;
  // Columns in bands of lanes; each band slides its sums down the image.
  constexpr int64_t kBand = 256;
  const int64_t bands = (lanes + kBand - 1) / kBand;
  par::for_each(bands, kBand * h, kPixelGrain, [&](int64_t b) {
    const int64_t l0 = b * kBand, n = std::min(kBand, lanes - l0);
    uint64_t sum[kBand];
    int64_t offset[kBand];
    for (int64_t l = 0; l < n; ++l) {
      const int64_t lane = l0 + l;
      offset[l] = lane / nch * bpp + ch[lane % nch];
      sum[l] = first_window(h, r, [&](int64_t k) { return uint64_t(across[size_t(k * lanes + lane)]); });
    }
    for (int64_t y = 0; y < h; ++y) {
      const uint8_t* in = src + y * src_row;
      uint8_t* out = dst + y * dst_row;
      const uint32_t* enter = across.data() + std::min(y + r + 1, h - 1) * lanes + l0;
      const uint32_t* leave = across.data() + std::max(y - r, int64_t{0}) * lanes + l0;
      for (int64_t l = 0; l < n; ++l) {
        const double v = in[offset[l]];
        out[offset[l]] = round_byte(v + (double(sum[l]) / count - v) * s);
        sum[l] += enter[l];
        sum[l] -= leave[l];
      }
    }
  });
  return true;
}

int32_t blur_call(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                  int32_t src_row, int32_t dst_row, int32_t radius, double strength,
                  uint32_t channel_mask) {
  if (!blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  int ch[4];
  const int nch = selected_channels(channel_mask, bpp, ch);
  const double s = clamp_value(strength, 0.0, 1.0);
  if (radius <= 0 || nch == 0 || s == 0.0) {
    copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return 1;
  }
  const int64_t r = std::min<int64_t>(radius, kMaxMeanRadius);
  return box_mean(src, w, h, bpp, src_row, dst, dst_row, r, s, ch, nch) ? 1 : 0;
}

}  // namespace
}  // namespace isl

extern "C" {

int32_t ISE3BlurImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                      int32_t src_row, int32_t dst_row, int32_t radius, double strength,
                      uint32_t channel_mask) {
  return isl::blur_call(src, w, h, dst, bpp, src_row, dst_row, radius, strength, channel_mask);
}

int32_t ISE40_BlurImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                        int32_t src_row, int32_t dst_row, int32_t radius, double strength,
                        uint32_t channel_mask) {
  return isl::blur_call(src, w, h, dst, bpp, src_row, dst_row, radius, strength, channel_mask);
}

}  // extern "C"
