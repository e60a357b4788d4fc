// Gaussian blur. Small sigma takes the sampled kernel (gaussian_fir.h), whose
// cost grows with sigma; from kFirUpTo on, a fourth-order recursive filter
// whose cost per pixel does not depend on sigma, run along the rows, then
// down the columns.
//
// The filter's impulse response h(n) = h(-n) is a sum of two damped cosines
// fitted to exp(-x^2 / 2) (x in units of sigma); it stays within 5e-4 of the
// peak of the sampled Gaussian at every sigma. It runs as two recursions that
// are summed: a causal one over h(0), h(1), ... and an anti-causal one over
// h(1), h(2), ... mirrored. Both share the four poles of h; their numerators
// come from its residues. The gain is normalised so that the whole response
// sums to 1, in double precision.
//
// Off the image the edge pixel is repeated. For that extension each recursion
// starts exactly from its steady state for a constant input, so edges need no
// padding and a uniform image stays uniform.
//
// Both passes run the same recursion over blocks of lanes side by side:
// groups of rows turned into lanes for the row pass (into a float image of
// the selected channels), strips of that image for the column pass (rounded
// into the destination).
#include <algorithm>
#include <complex>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "libraries/isl/effects/gaussian_fir.h"
#include "libraries/isl/scratch.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

constexpr double kMinSigma = 0.05;  // below this no neighbour reaches 1e-80 of the weight
constexpr double kMaxSigma = 1000.0;

struct Recursion {
  double n[4];       // causal numerator: x[i], x[i-1], x[i-2], x[i-3]
  double m[4];       // anti-causal numerator: x[i+1] .. x[i+4]
  double d[4];       // shared denominator: y[i-1] .. y[i-4] (or y[i+1] ..)
  double causal;     // steady-state output per unit of constant input
  double anticausal;
};

Recursion make_recursion(double sigma) {
  // Two damped cosines a cos(w x) + b sin(w x) times exp(-c x), x = n / sigma.
  constexpr double a0 = 1.680, a1 = 3.735, b0 = 1.783, w0 = 0.6318;
  constexpr double c0 = -0.6803, c1 = -0.2598, b1 = 1.723, w1 = 1.997;
  using C = std::complex<double>;
  const C pole[4] = {std::exp(C(-b0, w0) / sigma), std::exp(C(-b0, -w0) / sigma),
                     std::exp(C(-b1, w1) / sigma), std::exp(C(-b1, -w1) / sigma)};
  const C residue[4] = {C(a0, -a1) / 2.0, C(a0, a1) / 2.0, C(c0, -c1) / 2.0, C(c0, c1) / 2.0};
  // Denominator prod(1 - p z^-1) and numerator sum(r prod_{j != k}(1 - p_j z^-1)).
  C den[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
  for (const C& p : pole)
    for (int i = 4; i >= 1; --i) den[i] -= p * den[i - 1];
  C num[4] = {};
  for (int k = 0; k < 4; ++k) {
    C t[4] = {residue[k], 0.0, 0.0, 0.0};
    for (int j = 0; j < 4; ++j) {
      if (j == k) continue;
      for (int i = 3; i >= 1; --i) t[i] -= pole[j] * t[i - 1];
    }
    for (int i = 0; i < 4; ++i) num[i] += t[i];
  }
  Recursion r{};
  for (int i = 0; i < 4; ++i) {
    r.d[i] = den[i + 1].real();
    r.n[i] = num[i].real();
  }
  // The anti-causal part is the causal one mirrored without its h(0) term.
  for (int i = 0; i < 3; ++i) r.m[i] = r.n[i + 1] - r.d[i] * r.n[0];
  r.m[3] = -r.d[3] * r.n[0];
  const double d_sum = 1.0 + r.d[0] + r.d[1] + r.d[2] + r.d[3];
  const double n_sum = r.n[0] + r.n[1] + r.n[2] + r.n[3];
  const double m_sum = r.m[0] + r.m[1] + r.m[2] + r.m[3];
  const double scale = d_sum / (n_sum + m_sum);
  for (int i = 0; i < 4; ++i) {
    r.n[i] *= scale;
    r.m[i] *= scale;
  }
  r.causal = n_sum * scale / d_sum;
  r.anticausal = m_sum * scale / d_sum;
  return r;
}

constexpr int64_t kLanes = 64;  // values filtered side by side

// Filters nl (<= kLanes) lanes along `count` positions: lane l at position i
// is in[i * stride + l]. The whole result goes to out[i * kLanes + l]. The
// states of the four previous outputs are rings indexed by position, so the
// inner loops run straight over the lanes.
__attribute__((target_clones("avx2", "default")))
void recurse(const Recursion& r, const float* in, int64_t stride, int64_t count, int64_t nl,
             float* out) {
  double ring[4][kLanes];
  const float* first = in;
  for (int k = 0; k < 4; ++k)
    for (int64_t l = 0; l < nl; ++l) ring[k][l] = first[l] * r.causal;
  for (int64_t i = 0; i < count; ++i) {
    const float* x0 = in + i * stride;
    const float* x1 = in + std::max<int64_t>(i - 1, 0) * stride;
    const float* x2 = in + std::max<int64_t>(i - 2, 0) * stride;
    const float* x3 = in + std::max<int64_t>(i - 3, 0) * stride;
    const double* y1 = ring[(i + 3) & 3];
    const double* y2 = ring[(i + 2) & 3];
    const double* y3 = ring[(i + 1) & 3];
    double* y4 = ring[i & 3];  // y[i - 4], overwritten by y[i]
    float* o = out + i * kLanes;
    if (i + 8 < count)
      for (int64_t l = 0; l < nl; l += 16) __builtin_prefetch(in + (i + 8) * stride + l);
#pragma GCC ivdep
    for (int64_t l = 0; l < nl; ++l) {
      const double v = r.n[0] * x0[l] + r.n[1] * x1[l] + r.n[2] * x2[l] + r.n[3] * x3[l] -
                       r.d[0] * y1[l] - r.d[1] * y2[l] - r.d[2] * y3[l] - r.d[3] * y4[l];
      y4[l] = v;
      o[l] = float(v);
    }
  }
  const float* last = in + (count - 1) * stride;
  for (int k = 0; k < 4; ++k)
    for (int64_t l = 0; l < nl; ++l) ring[k][l] = last[l] * r.anticausal;
  for (int64_t i = count - 1; i >= 0; --i) {
    const float* x1 = in + std::min(i + 1, count - 1) * stride;
    const float* x2 = in + std::min(i + 2, count - 1) * stride;
    const float* x3 = in + std::min(i + 3, count - 1) * stride;
    const float* x4 = in + std::min(i + 4, count - 1) * stride;
    // Position i + k's output sits in ring[(i + k) & 3].
    const double* y1 = ring[(i + 1) & 3];
    const double* y2 = ring[(i + 2) & 3];
    const double* y3 = ring[(i + 3) & 3];
    double* y4 = ring[i & 3];
    float* o = out + i * kLanes;
    if (i >= 8)
      for (int64_t l = 0; l < nl; l += 16) __builtin_prefetch(in + (i - 8) * stride + l);
#pragma GCC ivdep
    for (int64_t l = 0; l < nl; ++l) {
      const double v = r.m[0] * x1[l] + r.m[1] * x2[l] + r.m[2] * x3[l] + r.m[3] * x4[l] -
                       r.d[0] * y1[l] - r.d[1] * y2[l] - r.d[2] * y3[l] - r.d[3] * y4[l];
      y4[l] = v;
      o[l] = float(o[l] + v);
    }
  }
}

// Threads of the recursive passes, in values x 16 (the recursion's taps): a
// 2000 x 1500 RGBA page is 192 million and takes about 50 ms on one thread,
// so a quarter million (about 70 us) earn a thread.
constexpr par::Grain kRecursionGrain{1 << 18, 1 << 18};

// Where the C selected channels sit in a pixel: at 0 .. C - 1 of C-byte
// pixels when Whole (every channel), else at ch[] of bpp-byte pixels.
template <int C, bool Whole>
struct Layout {
  int64_t bpp;
  const int* ch;
  int64_t stride() const { return Whole ? C : bpp; }
  int64_t at(int c) const { return Whole ? c : ch[c]; }
};

// Per-thread scratch, floats: a block of rows turned into lanes (w x kLanes)
// and a result block (max(w, h) x kLanes).
struct Scratch {
  float* base;
  int64_t lanes_n, per_thread;
  float* lanes(int32_t slot) const { return base + per_thread * slot; }
  float* result(int32_t slot) const { return base + per_thread * slot + lanes_n; }
};

template <int C, bool Whole>
void blur(const Recursion& r, const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst,
          int64_t dst_row, Layout<C, Whole> px, float* img, const Scratch& scratch, int32_t threads) {
  const int64_t lanes = w * C;  // float values a row of the intermediate image
  const int64_t ps = px.stride();

  // Rows, a group at a time: lane g x C + c is channel c of row y0 + g.
  constexpr int64_t group = kLanes / C;
  const int64_t groups = (h + group - 1) / group;
  par::for_ranges(groups, threads, [&](int64_t k0, int64_t k1, int32_t slot) {
    float* lane_block = scratch.lanes(slot);
    float* result = scratch.result(slot);
    for (int64_t k = k0; k < k1; ++k) {
      const int64_t y0 = k * group, rows = std::min(group, h - y0);
      for (int64_t g = 0; g < rows; ++g) {
        const uint8_t* in = src + (y0 + g) * src_row;
        float* o = lane_block + g * C;
        for (int64_t x = 0; x < w; ++x)
          for (int c = 0; c < C; ++c) o[x * kLanes + c] = in[x * ps + px.at(c)];
      }
      recurse(r, lane_block, kLanes, w, rows * C, result);
      for (int64_t g = 0; g < rows; ++g) {
        float* o = img + (y0 + g) * lanes;
        const float* v = result + g * C;
        for (int64_t x = 0; x < w; ++x)
          for (int c = 0; c < C; ++c) o[x * C + c] = v[x * kLanes + c];
      }
    }
  });

  // Columns, a strip of lanes at a time, rounded into the destination.
  const int64_t strips = (lanes + kLanes - 1) / kLanes;
  par::for_ranges(strips, threads, [&](int64_t k0, int64_t k1, int32_t slot) {
    float* result = scratch.result(slot);
    for (int64_t k = k0; k < k1; ++k) {
      const int64_t l0 = k * kLanes, nl = std::min(kLanes, lanes - l0);
      recurse(r, img + l0, lanes, h, nl, result);
      if (Whole) {
        for (int64_t y = 0; y < h; ++y) {
          const float* v = result + y * kLanes;
          uint8_t* out = dst + y * dst_row + l0;
#pragma GCC ivdep
          for (int64_t l = 0; l < nl; ++l) {
            // Nearest unit, clamped (the values are finite).
            const float t = std::min(std::max(v[l] + 0.5f, 0.0f), 255.0f);
            out[l] = uint8_t(int32_t(t));
          }
        }
        continue;
      }
      int64_t offset[kLanes];
      for (int64_t l = 0; l < nl; ++l) offset[l] = (l0 + l) / C * ps + px.at(int((l0 + l) % C));
      for (int64_t y = 0; y < h; ++y) {
        const float* v = result + y * kLanes;
        uint8_t* out = dst + y * dst_row;
        for (int64_t l = 0; l < nl; ++l) out[offset[l]] = round_byte(v[l]);
      }
    }
  });
}

bool recursive_gaussian(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                        int64_t dst_row, double sigma, const int* ch, int nch) {
  const Recursion r = make_recursion(sigma);
  const int32_t threads = par::threads_for(w * h * nch, 16, kRecursionGrain);
  const int64_t lanes_n = w * kLanes, per_thread = lanes_n + std::max(w, h) * kLanes;
  ScratchLease img(uint64_t(w) * uint64_t(nch) * uint64_t(h) * sizeof(float));
  ScratchLease lanes(uint64_t(per_thread) * uint64_t(threads) * sizeof(float));
  if (!img || !lanes) return false;
  const Scratch scratch{lanes.as<float>(), lanes_n, per_thread};
  float* im = img.as<float>();
  if (nch == bpp) {
    switch (bpp) {
      case 1: blur<1, true>(r, src, w, h, src_row, dst, dst_row, {1, ch}, im, scratch, threads); break;
      case 3: blur<3, true>(r, src, w, h, src_row, dst, dst_row, {3, ch}, im, scratch, threads); break;
      default: blur<4, true>(r, src, w, h, src_row, dst, dst_row, {4, ch}, im, scratch, threads); break;
    }
    return true;
  }
  // Unselected channels keep their bytes; the selected ones are overwritten.
  copy_plane(src, w, h, bpp, src_row, dst, dst_row);
  switch (nch) {
    case 1: blur<1, false>(r, src, w, h, src_row, dst, dst_row, {bpp, ch}, im, scratch, threads); break;
    case 2: blur<2, false>(r, src, w, h, src_row, dst, dst_row, {bpp, ch}, im, scratch, threads); break;
    default: blur<3, false>(r, src, w, h, src_row, dst, dst_row, {bpp, ch}, im, scratch, threads); break;
  }
  return true;
}

// The sampled kernel's rows go straight into the destination; channels
// outside the mask are then put back from the source.
struct IntoDestination {
  const uint8_t* src;
  uint8_t* dst;
  int64_t w, bpp, src_row, dst_row;
  uint32_t keep;  // channels to put back, bit c = channel c
  uint8_t* target(int64_t y, int32_t) const { return dst + y * dst_row; }
  void done(int64_t y, int32_t) const {
    if (!keep) return;
    const uint8_t* in = src + y * src_row;
    uint8_t* out = dst + y * dst_row;
    for (int64_t c = 0; c < bpp; ++c)
      if (keep >> c & 1)
        for (int64_t x = 0; x < w; ++x) out[x * bpp + c] = in[x * bpp + c];
  }
};

}  // namespace

bool gaussian_blur(const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row, uint8_t* dst,
                   int64_t dst_row, double sigma, uint32_t channel_mask) {
  int ch[4];
  const int nch = selected_channels(channel_mask, bpp, ch);
  if (std::isnan(sigma) || sigma < kMinSigma || nch == 0) {
    copy_plane(src, w, h, bpp, src_row, dst, dst_row);
    return true;
  }
  sigma = std::min(sigma, kMaxSigma);
  FirTaps taps;
  if (sigma <= kFirUpTo && fir_taps(sigma, taps)) {
    if (taps.radius == 0) {
      copy_plane(src, w, h, bpp, src_row, dst, dst_row);
      return true;
    }
    IntoDestination sink{src, dst, w, bpp, src_row, dst_row, ~channel_mask & ((1u << bpp) - 1u)};
    return fir_gaussian(src, w, h, bpp, src_row, taps, sink);
  }
  return recursive_gaussian(src, w, h, bpp, src_row, dst, dst_row, sigma, ch, nch);
}

}  // namespace isl

extern "C" {

int32_t is5_GaussianBlurImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                              int32_t src_row, uint8_t* dst, int32_t dst_row, double sigma,
                              uint32_t channel_mask) {
  if (!isl::blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return 0;
  return isl::gaussian_blur(src, w, h, bpp, src_row, dst, dst_row, sigma, channel_mask) ? 1 : 0;
}

}  // extern "C"
