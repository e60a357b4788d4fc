// Blurs along paths: motion (a straight trail), radial (an arc about a
// centre) and zoom (a segment towards a centre). Each output pixel is a
// weighted mean of samples read bilinearly between pixel centres, with the
// image extended by repeating its edge pixels; weights sum to 1.
//
// A straight trail has the same offsets at every pixel, so its samples are
// first turned into one table of integer taps (each sample's four bilinear
// neighbours, merged by offset) and run as a small convolution. Arcs and
// segments change with the pixel and are sampled pixel by pixel.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <numbers>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/blur_effects.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

constexpr int32_t kMaxSteps = 256;
constexpr int32_t kMaxPixelSamples = 64;

struct Args {
  const uint8_t* src;
  int64_t w, h, bpp, src_row;
  uint8_t* dst;
  int64_t dst_row;
  bool keep[4];  // channel copied from the source instead of blurred
};

void write_pixel(const Args& a, const float* v, const uint8_t* in, uint8_t* out) {
  for (int64_t c = 0; c < a.bpp; ++c) out[c] = a.keep[c] ? in[c] : round_byte(v[c]);
}

// ---- straight trails: a table of taps ----

struct Tap {
  int64_t dx, dy;
  float weight;
};

// Samples at offsets (ox, oy) with weights (summing to 1) into merged taps.
std::vector<Tap> trail_taps(const std::vector<std::pair<double, double>>& at,
                            const std::vector<double>& weight) {
  std::map<std::pair<int64_t, int64_t>, double> merged;
  for (size_t k = 0; k < at.size(); ++k) {
    const double fx = std::floor(at[k].first), fy = std::floor(at[k].second);
    const double ax = at[k].first - fx, ay = at[k].second - fy;
    const int64_t x = int64_t(fx), y = int64_t(fy);
    const double wk = weight[k];
    merged[{x, y}] += wk * (1 - ax) * (1 - ay);
    merged[{x + 1, y}] += wk * ax * (1 - ay);
    merged[{x, y + 1}] += wk * (1 - ax) * ay;
    merged[{x + 1, y + 1}] += wk * ax * ay;
  }
  std::vector<Tap> taps;
  for (const auto& [pos, wt] : merged)
    if (wt != 0.0) taps.push_back({pos.first, pos.second, float(wt)});
  return taps;
}

template <int C>
void run_taps(const Args& a, const std::vector<Tap>& taps) {
  const int64_t w = a.w, h = a.h;
  // A row costs its pixels times the taps.
  const int32_t threads = par::threads_for(h, w * int64_t(taps.size()), kPixelGrain);
  std::vector<float> acc_all(size_t(w * C) * size_t(threads));
  par::for_ranges(h, threads, [&](int64_t y_begin, int64_t y_end, int32_t slot) {
    for (int64_t y = y_begin; y < y_end; ++y) {
      float* acc = acc_all.data() + size_t(slot) * size_t(w * C);
      std::fill(acc, acc + w * C, 0.0f);
      for (const Tap& t : taps) {
        const uint8_t* row = a.src + std::clamp<int64_t>(y + t.dy, 0, h - 1) * a.src_row;
        const float wt = t.weight;
        // Columns whose tap falls left of, inside and right of the image.
        const int64_t lo = std::clamp<int64_t>(-t.dx, 0, w), hi = std::clamp<int64_t>(w - t.dx, lo, w);
        for (int64_t x = 0; x < lo; ++x)
          for (int c = 0; c < C; ++c) acc[x * C + c] += wt * float(row[c]);
        for (int64_t x = lo; x < hi; ++x)
          for (int c = 0; c < C; ++c) acc[x * C + c] += wt * float(row[(x + t.dx) * C + c]);
        const uint8_t* last = row + (w - 1) * C;
        for (int64_t x = hi; x < w; ++x)
          for (int c = 0; c < C; ++c) acc[x * C + c] += wt * float(last[c]);
      }
      const uint8_t* in = a.src + y * a.src_row;
      uint8_t* out = a.dst + y * a.dst_row;
      for (int64_t x = 0; x < w; ++x) write_pixel(a, acc + x * C, in + x * C, out + x * C);
    }
  });
}

void trail(const Args& a, const std::vector<std::pair<double, double>>& at,
           const std::vector<double>& weight) {
  const std::vector<Tap> taps = trail_taps(at, weight);
  switch (a.bpp) {
    case 1: run_taps<1>(a, taps); break;
    case 3: run_taps<3>(a, taps); break;
    default: run_taps<4>(a, taps); break;
  }
}

// ---- paths that change with the pixel ----

#if defined(__SSE2__)
// A sample of a four-channel image: the channels side by side, each summed in
// the order of sample() below. Coordinates are clamped to 0 or more, so
// truncation is the floor.
[[gnu::always_inline]] inline __m128 sample4(const Args& a, double x, double y) {
  x = std::clamp(x, 0.0, double(a.w - 1));
  y = std::clamp(y, 0.0, double(a.h - 1));
  const int64_t x0 = int64_t(x), y0 = int64_t(y);
  const float ax = float(x - double(x0)), ay = float(y - double(y0));
  const int64_t x1 = std::min(x0 + 1, a.w - 1), y1 = std::min(y0 + 1, a.h - 1);
  const uint8_t* r0 = a.src + y0 * a.src_row;
  const uint8_t* r1 = a.src + y1 * a.src_row;
  const __m128i zero = _mm_setzero_si128();
  auto pixel = [&](const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero), zero));
  };
  __m128 t = _mm_mul_ps(_mm_set1_ps((1 - ax) * (1 - ay)), pixel(r0 + x0 * 4));
  t = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(ax * (1 - ay)), pixel(r0 + x1 * 4)));
  t = _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps((1 - ax) * ay), pixel(r1 + x0 * 4)));
  return _mm_add_ps(t, _mm_mul_ps(_mm_set1_ps(ax * ay), pixel(r1 + x1 * 4)));
}
#endif

template <int C>
void sample(const Args& a, double x, double y, float wt, float* acc) {
  x = std::clamp(x, 0.0, double(a.w - 1));
  y = std::clamp(y, 0.0, double(a.h - 1));
  const double fx = std::floor(x), fy = std::floor(y);
  const float ax = float(x - fx), ay = float(y - fy);
  const int64_t x0 = int64_t(fx), y0 = int64_t(fy);
  const int64_t x1 = std::min(x0 + 1, a.w - 1), y1 = std::min(y0 + 1, a.h - 1);
  const uint8_t* r0 = a.src + y0 * a.src_row;
  const uint8_t* r1 = a.src + y1 * a.src_row;
  const float w00 = wt * (1 - ax) * (1 - ay), w10 = wt * ax * (1 - ay);
  const float w01 = wt * (1 - ax) * ay, w11 = wt * ax * ay;
  for (int c = 0; c < C; ++c)
    acc[c] += w00 * float(r0[x0 * C + c]) + w10 * float(r0[x1 * C + c]) +
              w01 * float(r1[x0 * C + c]) + w11 * float(r1[x1 * C + c]);
}

// path(x, y, emit) calls emit(sx, sy) for each of its equally weighted samples
// and returns how many it made. Pixels go a square tile at a time: the
// samples of a tile's pixels lie in a few compact regions (the tile turned
// or scaled about the centre), which stay in cache, where a row's arcs and
// segments would reach over much of the image.
template <int C, class Path>
void run_pixelwise(const Args& a, Path path) {
  constexpr int64_t kTile = 32;
  const int64_t across = (a.w + kTile - 1) / kTile, tiles = across * ((a.h + kTile - 1) / kTile);
  par::for_each(tiles, kTile * kTile * 64, {kParallelPixels * 16, 1 << 18}, [&](int64_t t) {
    const int64_t x0 = t % across * kTile, y0 = t / across * kTile;
    for (int64_t y = y0; y < std::min(y0 + kTile, a.h); ++y) {
    const uint8_t* in = a.src + y * a.src_row;
    uint8_t* out = a.dst + y * a.dst_row;
    for (int64_t x = x0; x < std::min(x0 + kTile, a.w); ++x) {
      float acc[C] = {};
      float tmp[C];
      int n = 0;
      // Samples are summed, then divided by their number.
#if defined(__SSE2__)
      if constexpr (C == 4) {
        __m128 sum = _mm_setzero_ps();
        path(double(x), double(y), [&](double sx, double sy) {
          sum = _mm_add_ps(sum, sample4(a, sx, sy));
          ++n;
        });
        _mm_storeu_ps(acc, sum);
      } else
#endif
      {
        path(double(x), double(y), [&](double sx, double sy) {
          sample<C>(a, sx, sy, 1.0f, acc);
          ++n;
        });
      }
      for (int c = 0; c < C; ++c) tmp[c] = acc[c] / float(n);
      write_pixel(a, tmp, in + x * C, out + x * C);
    }
    }
  });
}

template <class Path>
void pixelwise(const Args& a, Path path) {
  switch (a.bpp) {
    case 1: run_pixelwise<1>(a, path); break;
    case 3: run_pixelwise<3>(a, path); break;
    default: run_pixelwise<4>(a, path); break;
  }
}

bool setup(Args& a, const uint8_t* src, int64_t w, int64_t h, int64_t bpp, int64_t src_row,
           uint8_t* dst, int64_t dst_row, uint32_t mask) {
  if (!blur_planes_ok(src, w, h, bpp, src_row, dst, dst_row)) return false;
  a = Args{src, w, h, bpp, src_row, dst, dst_row, {}};
  for (int c = 0; c < 4; ++c) a.keep[c] = !(mask & (1u << c));
  return true;
}

bool none_blurred(const Args& a) {
  for (int64_t c = 0; c < a.bpp; ++c)
    if (!a.keep[c]) return false;
  return true;
}

int32_t copy(const Args& a) {
  copy_plane(a.src, a.w, a.h, a.bpp, a.src_row, a.dst, a.dst_row);
  return 1;
}

// Unit direction on screen (y down) of an angle counter-clockwise from +x.
std::pair<double, double> direction(double radians) {
  return {std::cos(radians), -std::sin(radians)};
}

}  // namespace
}  // namespace isl

namespace {

int32_t ISE3MotionBlur_body(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                       int32_t dst_row, int32_t bpp, double angle_degrees, double amount,
                       int32_t steps, int32_t kind) {
  using namespace isl;
  Args a;
  if (!setup(a, src, w, h, bpp, src_row, dst, dst_row, 15) || kind < 0 || kind > 2) return 0;
  static constexpr double kMaxAmount[3] = {10000.0, 360.0, 100.0};
  const double amt = clamp_value(amount, 0.0, kMaxAmount[kind]);
  const int32_t n = std::min(steps, kMaxSteps);
  if (n < 2 || amt == 0.0) return copy(a);
  // Fraction of the whole path at sample k.
  auto at = [n](int32_t k) { return double(k) / double(n - 1); };

  if (kind == 0) {
    const double deg = std::isfinite(angle_degrees) ? std::fmod(angle_degrees, 360.0) : 0.0;
    const auto [ux, uy] = direction(deg * std::numbers::pi / 180.0);
    std::vector<std::pair<double, double>> offsets;
    for (int32_t k = 0; k < n; ++k) offsets.push_back({-ux * amt * at(k), -uy * amt * at(k)});
    trail(a, offsets, std::vector<double>(size_t(n), 1.0 / n));
    return 1;
  }

  const double cx = double(w / 2), cy = double(h / 2);
  if (kind == 1) {
    // Rotations clockwise on screen from the pixel, about the centre.
    std::vector<std::pair<double, double>> turn(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      const double phi = -amt * at(k) * std::numbers::pi / 180.0;
      turn[size_t(k)] = {std::cos(phi), std::sin(phi)};
    }
    pixelwise(a, [&](double x, double y, auto emit) {
      const double dx = x - cx, dy = y - cy;
      for (const auto& [c, s] : turn) emit(cx + dx * c + dy * s, cy - dx * s + dy * c);
    });
    return 1;
  }
  const double f = amt / 100.0;
  std::vector<double> along(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) along[size_t(k)] = f * at(k);
  pixelwise(a, [&](double x, double y, auto emit) {
    for (const double t : along) emit(x + (cx - x) * t, y + (cy - y) * t);
  });
  return 1;
}

int32_t is5_MotionBlur_body(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double radians, double length,
                       uint32_t channel_mask) {
  using namespace isl;
  Args a;
  if (!setup(a, src, w, h, bpp, src_row, dst, dst_row, channel_mask)) return 0;
  const double len = clamp_value(length, 0.0, 1000.0);
  if (len < 0.5 || none_blurred(a)) return copy(a);
  const auto [ux, uy] = direction(std::isfinite(radians) ? std::fmod(radians, 2 * std::numbers::pi) : 0.0);
  const double sigma = len / 2.0;
  const int32_t n = int32_t(std::floor(len)) + 1;
  std::vector<std::pair<double, double>> offsets;
  std::vector<double> weights;
  double sum = 0.0;
  for (int32_t t = 0; t < n; ++t) {
    offsets.push_back({-ux * t, -uy * t});
    weights.push_back(std::exp(-double(t) * t / (2 * sigma * sigma)));
    sum += weights.back();
  }
  for (double& v : weights) v /= sum;
  trail(a, offsets, weights);
  return 1;
}

int32_t is5_RadialBlur_body(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double turn, double quality,
                       const ISPoint* centre, uint32_t channel_mask) {
  using namespace isl;
  Args a;
  if (!centre || !setup(a, src, w, h, bpp, src_row, dst, dst_row, channel_mask)) return 0;
  const double span = clamp_value(turn, 0.0, 1.0) * 2 * std::numbers::pi;
  if (span == 0.0 || none_blurred(a)) return copy(a);
  const double spacing = 2.0 - clamp_value(quality, 0.0, 1.0);
  const double cx = centre->x, cy = centre->y;
  // Rotations for every sample count: row n holds the n angles spread evenly
  // over the arc, centred on the pixel.
  std::vector<std::pair<double, double>> rot(size_t(kMaxPixelSamples + 1) * kMaxPixelSamples);
  for (int32_t n = 2; n <= kMaxPixelSamples; ++n)
    for (int32_t j = 0; j < n; ++j) {
      const double phi = span * (double(j) / double(n - 1) - 0.5);
      rot[size_t(n) * kMaxPixelSamples + size_t(j)] = {std::cos(phi), std::sin(phi)};
    }
  pixelwise(a, [&](double x, double y, auto emit) {
    const double dx = x - cx, dy = y - cy;
    const double arc = span * std::sqrt(dx * dx + dy * dy);
    const double want = std::ceil(arc / spacing) + 1.0;
    const int32_t n = want >= kMaxPixelSamples ? kMaxPixelSamples : int32_t(want);
    if (n < 2) {
      emit(x, y);
      return;
    }
    const auto* r = &rot[size_t(n) * kMaxPixelSamples];
    for (int32_t j = 0; j < n; ++j) {
      const double c = r[j].first, s = r[j].second;
      emit(cx + dx * c + dy * s, cy - dx * s + dy * c);
    }
  });
  return 1;
}

int32_t is5_ZoomBlur_body(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, double amount, const ISPoint* centre,
                     uint32_t channel_mask) {
  using namespace isl;
  Args a;
  if (!centre || !setup(a, src, w, h, bpp, src_row, dst, dst_row, channel_mask)) return 0;
  const double f = clamp_value(amount, 0.0, 1.0);
  if (f == 0.0 || none_blurred(a)) return copy(a);
  const double cx = centre->x, cy = centre->y;
  // Row n holds the n fractions of the way, evenly spread.
  std::vector<double> along(size_t(kMaxPixelSamples + 1) * kMaxPixelSamples);
  for (int32_t n = 2; n <= kMaxPixelSamples; ++n)
    for (int32_t k = 0; k < n; ++k) along[size_t(n) * kMaxPixelSamples + size_t(k)] = f * double(k) / double(n - 1);
  pixelwise(a, [&](double x, double y, auto emit) {
    const double len = f * std::hypot(cx - x, cy - y);
    const double want = std::ceil(len) + 1.0;
    const int32_t n = want >= kMaxPixelSamples ? kMaxPixelSamples : int32_t(want);
    if (n < 2) {
      emit(x, y);
      return;
    }
    const double* t = &along[size_t(n) * kMaxPixelSamples];
    for (int32_t k = 0; k < n; ++k) emit(x + (cx - x) * t[k], y + (cy - y) * t[k]);
  });
  return 1;
}

}  // namespace

// Allocation failures end a call with 0 before anything is written.
extern "C" {

int32_t ISE3MotionBlur(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                       int32_t dst_row, int32_t bpp, double angle_degrees, double amount,
                       int32_t steps, int32_t kind) {
  try {
    return ISE3MotionBlur_body(src, w, h, src_row, dst, dst_row, bpp, angle_degrees, amount, steps, kind);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t is5_MotionBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double radians, double length,
                       uint32_t channel_mask) {
  try {
    return is5_MotionBlur_body(src, w, h, bpp, src_row, dst, dst_row, radians, length, channel_mask);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t is5_RadialBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                       uint8_t* dst, int32_t dst_row, double turn, double quality,
                       const ISPoint* centre, uint32_t channel_mask) {
  try {
    return is5_RadialBlur_body(src, w, h, bpp, src_row, dst, dst_row, turn, quality, centre,
                               channel_mask);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t is5_ZoomBlur(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, double amount, const ISPoint* centre,
                     uint32_t channel_mask) {
  try {
    return is5_ZoomBlur_body(src, w, h, bpp, src_row, dst, dst_row, amount, centre, channel_mask);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

}  // extern "C"
