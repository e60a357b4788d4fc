// The relief effect: the picture shaded as a surface whose height is its
// brightness, lit from one direction, keeping its colours where it is flat.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "standins/effectscript/script.h"
#include "standins/threads/parallel.h"

namespace vxl {
namespace {

// Pixels below which a pass runs on the calling thread, and pixels a thread
// takes at least.
constexpr par::Grain kReliefGrain{1 << 16, 1 << 15};

// A line of `len` values `stride` apart, its ends repeated `d` values
// beyond it, with its running sums S(u) = e(-d) + ... + e(u - 1) and their
// running sums in turn.
struct Line {
  std::vector<int64_t> sums, sums2;  // sums[u + d] = S(u); sums2[k] = sums[0] + ... + sums[k - 1]
  int64_t d = 0;

  void load(const int32_t* first, int64_t len, int64_t stride, int64_t reach) {
    d = reach;
    sums.assign(size_t(len + 2 * d + 1), 0);
    sums2.assign(size_t(len + 2 * d + 2), 0);
    for (int64_t t = -d; t < len + d; ++t)
      sums[size_t(t + d + 1)] = sums[size_t(t + d)] + first[std::clamp<int64_t>(t, 0, len - 1) * stride];
    for (size_t k = 0; k < sums.size(); ++k) sums2[k + 1] = sums2[k] + sums[k];
  }
  // e(a) + ... + e(b - 1), for -d <= a <= b <= len + d.
  int64_t sum(int64_t a, int64_t b) const { return sums[size_t(b + d)] - sums[size_t(a + d)]; }
  // S(a) + ... + S(b - 1), for -d <= a <= b <= len + d + 1.
  int64_t sum_of_sums(int64_t a, int64_t b) const { return sums2[size_t(b + d)] - sums2[size_t(a + d)]; }
};

// Each line of a plane of `lines` lines, each `len` values `stride` apart and
// the lines `step` apart, replaced by what `f` makes of it from its sums.
template <class F>
void each_line(int32_t* plane, int64_t lines, int64_t step, int64_t len, int64_t stride, int64_t reach, F f) {
  par::for_ranges(lines, par::threads_for(lines, len, kReliefGrain), [&](int64_t b, int64_t e, int32_t) {
    Line line;
    for (int64_t i = b; i < e; ++i) {
      int32_t* first = plane + i * step;
      line.load(first, len, stride, reach);
      for (int64_t t = 0; t < len; ++t) first[t * stride] = int32_t(f(line, t));
    }
  });
}

// Along the line, the triangle of half-width d (weights d + 1 - |i|): the
// boxes of d + 1 values ending at t .. t + d, which are the differences of
// the running sums d + 1 apart.
int64_t triangle(const Line& l, int64_t t) {
  const int64_t d = l.d;
  return l.sum_of_sums(t + 1, t + d + 2) - l.sum_of_sums(t - d, t + 1);
}

// The values 1 .. d ahead less the values 1 .. d behind.
int64_t difference(const Line& l, int64_t t) { return l.sum(t + 1, t + l.d + 1) - l.sum(t - l.d, t); }

}  // namespace

// 23: value 3 the depth of the relief (0 or less changes nothing; 256 is
// steep), value 4 the light's direction in degrees (0 = from +x,
// counter-clockwise on screen), value 5 its elevation in degrees (1..90; 90 =
// straight above), value 7 the distance in pixels (1..100; 0 counts as 1) over
// which slopes are measured. The slopes are the 3 x 3 Sobel slopes widened to
// the distance: the differences of the brightness 1 to d pixels ahead and
// behind, weighted across by a triangle d pixels to either side (1, 2, 1 at
// distance 1), scaled so that a step's slope is the same at every distance.
// So a step shows as a band twice the distance wide, strongest at the step,
// and detail finer than the distance is smoothed rather than repeated. Each
// colour byte is multiplied by the surface's lighting relative to a flat
// surface's, so flat areas keep their colour, slopes towards the light
// brighten and slopes away darken (from straight above every slope darkens by
// its steepness). Alpha is kept.
bool relief(const int32_t v[kValueCount], uint8_t* px, int32_t w, int32_t h) {
  if (v[3] <= 0) return true;
  constexpr double kPi = 3.14159265358979323846;
  const double depth = std::min(v[3], 4096) / 16.0;
  const double az = double(v[4] % 360) * kPi / 180.0;
  const double el = std::clamp(v[5], 1, 90) * kPi / 180.0;
  const int64_t d = std::clamp(v[7], 1, 100);
  const double lx = std::cos(el) * std::cos(az), ly = -std::cos(el) * std::sin(az), lz = std::sin(el);
  const int64_t W = w, H = h;

  // Brightness 0..255 of B, G, R in both planes; across (triangle) first,
  // then along (difference): gx from the columns' triangles, gy from the rows'.
  std::vector<int32_t> gx(size_t(W * H)), gy(size_t(W * H));
  par::for_each(H, W, kReliefGrain, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x) {
      const uint8_t* p = px + (y * W + x) * 4;
      gx[size_t(y * W + x)] = gy[size_t(y * W + x)] = (77 * p[2] + 150 * p[1] + 29 * p[0] + 128) >> 8;
    }
  });
  each_line(gx.data(), W, 1, H, W, d, triangle);
  each_line(gx.data(), H, W, W, 1, d, difference);
  each_line(gy.data(), H, W, W, 1, d, triangle);
  each_line(gy.data(), W, 1, H, W, d, difference);

  // Slopes in height (brightness / 255) per pixel, a step's as at distance 1.
  const double scale = 1.0 / (255.0 * 2.0 * double(d) * double(d + 1) * double(d + 1));
  par::for_each(H, W, kReliefGrain, [&](int64_t y) {
    for (int64_t x = 0; x < W; ++x) {
      const size_t i = size_t(y * W + x);
      const double nx = -depth * gx[i] * scale, ny = -depth * gy[i] * scale;
      const double lit = std::max(0.0, (nx * lx + ny * ly + lz) / std::sqrt(nx * nx + ny * ny + 1.0));
      const double k = lit / lz;
      uint8_t* p = px + i * 4;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::min(255.0, std::floor(p[c] * k + 0.5)));
    }
  });
  return true;
}

}  // namespace vxl
