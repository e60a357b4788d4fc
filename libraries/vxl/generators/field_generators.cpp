// The field generators: a value for every pixel (cell noise, plasma, sine
// plasma, fractal plasma, Perlin noise) or a coverage (the patterns), mixed
// onto the whole picture. A flag for fixed colours shades the colour by one
// grey field; otherwise each channel has a field of its own, so white gives
// colourful noise.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

#include "libraries/vxl/generators/generators.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/scratch_plane.h"

namespace vxl {
namespace {

// Mixes every pixel: value(x, y, c) is the field of channel c (0..1; c is
// always 0 when the colour is fixed), shading the colour.
template <class Value>
void mix_fields(Drawing& d, bool fixed, Value value) {
  isl::parallel_rows(d.h, int64_t(d.w), [&](int64_t y) {
    for (int64_t x = 0; x < d.w; ++x) {
      uint8_t s[3];
      const double grey = fixed ? value(x, y, 0) : 0.0;
      for (int k = 0; k < 3; ++k) {
        const double f =
            std::clamp(fixed ? grey : value(x, y, 2 - k), 0.0, 1.0);  // B, G, R from R, G, B fields
        s[k] = uint8_t(std::lround(d.colour.bgr[k] * f));
      }
      mix_pixel(d.px + (y * d.w + x) * 4, s, d.mix, 1.0f);
    }
  });
}

// A field of w x h values, made in full before it is read.
using Field = isl::ScratchPlane<float>;

Field make_field(int32_t w, int32_t h) {
  Field f;
  if (!f.make(int64_t(w) * h)) throw std::bad_alloc();
  return f;
}

// Stretches the n values to 0..1 (a flat field becomes 0.5).
void stretch(Field& f, size_t n) {
  if (n == 0) return;
  const auto [lo, hi] = std::minmax_element(f.data(), f.data() + n);
  const float a = *lo, span = *hi - *lo;
  float* v = f.data();
  par::for_each(int64_t(n), 1, {1 << 18, 1 << 16}, [&](int64_t i) { v[i] = span > 0 ? (v[i] - a) / span : 0.5f; });
}

uint32_t hash(uint64_t seed, int64_t x, int64_t y, int64_t c) {
  uint64_t h = seed ^ (uint64_t(x) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(y) * 0xC2B2AE3D27D4EB4Full) ^
               (uint64_t(c) * 0x165667B19E3779F9ull);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return uint32_t(h >> 32);
}

// floor(v) for |v| < 2^52, inline: the truncation, one less below zero.
double floor_of(double v) {
  const double t = double(int64_t(v));
  return t > v ? t - 1.0 : t;
}

// Improved gradient noise over a permutation of 0..255 shuffled by the seed;
// about -1..1, 0 on the lattice points.
class Perlin {
 public:
  explicit Perlin(Random& rnd) {
    for (int i = 0; i < 256; ++i) p_[size_t(i)] = uint8_t(i);
    for (int i = 255; i > 0; --i) std::swap(p_[size_t(i)], p_[size_t(rnd.below(i + 1))]);
  }
  double at(double x, double y) const {
    const double fx = floor_of(x), fy = floor_of(y);
    const int32_t xi = int32_t(int64_t(fx) & 255), yi = int32_t(int64_t(fy) & 255);
    const double u = x - fx, v = y - fy;
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    auto grad = [&](int32_t i, int32_t j, double dx, double dy) {
      switch (p_[size_t((p_[size_t(i & 255)] + j) & 255)] & 7) {
        case 0: return dx + dy;
        case 1: return dx - dy;
        case 2: return -dx + dy;
        case 3: return -dx - dy;
        case 4: return dx;
        case 5: return -dx;
        case 6: return dy;
        default: return -dy;
      }
    };
    const double a = grad(xi, yi, u, v), b = grad(xi + 1, yi, u - 1, v);
    const double c = grad(xi, yi + 1, u, v - 1), e = grad(xi + 1, yi + 1, u - 1, v - 1);
    const double su = fade(u), sv = fade(v);
    const double top = a + (b - a) * su, bottom = c + (e - c) * su;
    return (top + (bottom - top) * sv) * 0.7071;
  }
  // Octaves of halving period and amplitude.
  double octaves(double x, double y, int32_t count, double persistence) const {
    double sum = 0, amp = 1, norm = 0, f = 1;
    for (int32_t o = 0; o < count; ++o) {
      sum += amp * at(x * f + o * 17.3, y * f + o * 31.7);
      norm += amp;
      amp *= persistence;
      f *= 2;
    }
    return norm > 0 ? sum / norm : 0.0;
  }

 private:
  std::array<uint8_t, 256> p_{};
};

// Diamond-square plasma on a square grid of a power of two (up to 4096 cells
// a side, sampled bilinearly on larger pictures); roughness r makes the
// displacement at cell size s fall as (s / N)^(1 / (1 + r)). Stretched to 0..1.
Field diamond_square(Random& rnd, int32_t w, int32_t h, double roughness) {
  const int32_t side = std::max(w, h);
  int32_t n = 2;
  while (n < side && n < 4096) n *= 2;
  const size_t stride = size_t(n) + 1;
  // Every point of the lattice is made once, every pixel of `out` too.
  isl::ScratchPlane<float> g;
  if (!g.make(int64_t(stride * stride))) throw std::bad_alloc();
  auto at = [&](int32_t x, int32_t y) -> float& { return g[size_t(y) * stride + size_t(x)]; };
  const double hurst = 1.0 / (1.0 + roughness);
  for (int32_t y : {0, n})
    for (int32_t x : {0, n}) at(x, y) = float(rnd.unit());
  // Each step's points depend only on earlier steps: their displacements are
  // drawn here in row order, a block of rows at a time, and the block's
  // points made on the engine's threads.
  constexpr int64_t kBlockRows = 64;
  constexpr par::Grain kGrain{1 << 16, 1 << 14};
  std::vector<double> offset;
  // rows(r) is the number of points of row r; point(r, i, displacement) makes one.
  auto step = [&](int64_t rows, auto&& count, auto&& point, double amp) {
    for (int64_t top = 0; top < rows; top += kBlockRows) {
      const int64_t last = std::min(rows, top + kBlockRows);
      std::vector<size_t> start(size_t(last - top) + 1, 0);
      for (int64_t r = top; r < last; ++r) start[size_t(r - top) + 1] = start[size_t(r - top)] + size_t(count(r));
      offset.resize(start.back());
      for (double& o : offset) o = rnd.range(-0.5, 0.5) * amp;
      par::for_each(last - top, int64_t(count(top)) * 4, kGrain, [&](int64_t j) {
        const int64_t r = top + j;
        for (int64_t i = 0; i < count(r); ++i) point(r, i, offset[start[size_t(j)] + size_t(i)]);
      });
    }
  };
  for (int32_t s = n; s > 1; s /= 2) {
    const int32_t half = s / 2, across = n / s;
    const double amp = std::pow(double(s) / n, hurst);
    // The squares' centres: across rows of across.
    step(
        across, [&](int64_t) { return int64_t(across); },
        [&](int64_t r, int64_t i, double o) {
          const int32_t y = half + int32_t(r) * s, x = half + int32_t(i) * s;
          at(x, y) = float((at(x - half, y - half) + at(x + half, y - half) + at(x - half, y + half) +
                            at(x + half, y + half)) / 4.0 + o);
        },
        amp);
    // The diamonds' centres, rows 0, half, ..., n: the even rows (counting by
    // half) have across of them from x = half, the odd rows across + 1 from 0.
    step(
        2 * int64_t(across) + 1, [&](int64_t r) { return int64_t(across) + (r % 2); },
        [&](int64_t r, int64_t i, double o) {
          const int32_t y = int32_t(r) * half, x = (r % 2 == 0 ? half : 0) + int32_t(i) * s;
          double sum = 0;
          int32_t k = 0;
          if (x >= half) sum += at(x - half, y), ++k;
          if (x + half <= n) sum += at(x + half, y), ++k;
          if (y >= half) sum += at(x, y - half), ++k;
          if (y + half <= n) sum += at(x, y + half), ++k;
          at(x, y) = float(sum / k + o);
        },
        amp);
  }
  Field out = make_field(w, h);
  const double scale = side > n ? double(n) / side : 1.0;
  par::for_each(h, w, kGrain, [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) {
      const double gx = std::min(x * scale, n - 1e-9), gy = std::min(y * scale, n - 1e-9);
      const int32_t ix = int32_t(gx), iy = int32_t(gy);
      const double fx = gx - ix, fy = gy - iy;
      const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * fx;
      const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * fx;
      out[size_t(y) * size_t(w) + size_t(x)] = float(top + (bottom - top) * fy);
    }
  });
  stretch(out, size_t(w) * size_t(h));
  return out;
}

// Pixels from a side of the lattice cell to its nearest border, across the
// cell's coordinate u (cells of `size` pixels).
double border_distance(double u, double size) {
  const double f = u - std::floor(u);
  return std::min(f, 1.0 - f) * size;
}

}  // namespace

// Values: 4 and 5 the cell width and height in pixels (at least 1), 6
// smoothness (0: flat cells, 100: values flow smoothly from cell to cell), 14
// fixed colours.
void draw_noise(Drawing& d) {
  const double cw = value_in(d.v, 4, 1, 1 << 24), ch = value_in(d.v, 5, 1, 1 << 24);
  const double smooth = value_in(d.v, 6, 0, 100) / 100.0;
  const uint64_t seed = d.rnd.next();
  // Cell values sit at the cell centres; between two centres the value
  // steps at the middle, or eases over `smooth` of the way.
  auto ease = [&](double f) {
    const double g = smooth > 0 ? std::clamp((f - 0.5) / smooth + 0.5, 0.0, 1.0) : (f < 0.5 ? 0.0 : 1.0);
    return g * g * (3 - 2 * g);
  };
  mix_fields(d, d.flag(14), [&](int64_t x, int64_t y, int c) {
    const double u = (x + 0.5) / cw - 0.5, v = (y + 0.5) / ch - 0.5;
    const double iu = std::floor(u), iv = std::floor(v);
    const double tu = ease(u - iu), tv = ease(v - iv);
    auto cell = [&](double i, double j) { return (hash(seed, int64_t(i), int64_t(j), c) & 0xFFFF) / 65535.0; };
    const double top = cell(iu, iv) + (cell(iu + 1, iv) - cell(iu, iv)) * tu;
    const double bottom = cell(iu, iv + 1) + (cell(iu + 1, iv + 1) - cell(iu, iv + 1)) * tu;
    return top + (bottom - top) * tv;
  });
}

// Values: 4 roughness (0: soft clouds, 500: grainy), 12 fixed colours.
void draw_plasma(Drawing& d) {
  const double roughness = value_in(d.v, 4, 0, 1000) / 100.0;
  const bool fixed = d.flag(12);
  Field f[3];
  for (int c = 0; c < (fixed ? 1 : 3); ++c) f[c] = diamond_square(d.rnd, d.w, d.h, roughness);
  mix_fields(d, fixed, [&](int64_t x, int64_t y, int c) { return f[c][size_t(y * d.w + x)]; });
}

// Values: 3 and 4 the number of waves across and down, 5 and 6 the
// coefficients of a diagonal wave and a round wave about the centre. The
// sum of the four waves runs the colour's channels through phase-shifted
// cycles. No seed: the same values give the same picture.
void draw_sine_plasma(Drawing& d) {
  const double px = value_in(d.v, 3, -1000, 1000), py = value_in(d.v, 4, -1000, 1000);
  const double c1 = value_in(d.v, 5, -10000, 10000) / 25.0, c2 = value_in(d.v, 6, -10000, 10000) / 25.0;
  mix_fields(d, false, [&](int64_t x, int64_t y, int c) {
    const double u = (x + 0.5) / d.w, v = (y + 0.5) / d.h;
    using std::numbers::pi;
    const double s = std::sin(2 * pi * px * u) + std::sin(2 * pi * py * v) + std::sin(2 * pi * (c1 * u + c2 * v)) +
                     std::sin(2 * pi * std::hypot(c1 * (u - 0.5), c2 * (v - 0.5)));
    return 0.5 + 0.5 * std::sin(pi * s / 2 + 2 * pi * c / 3);
  });
}

// Values: 11 fixed colours. Octaves of gradient noise whose coordinates are
// themselves bent by two more noise fields, so the plasma folds and swirls;
// stretched to the full range.
void draw_fractal_plasma(Drawing& d) {
  const bool fixed = d.flag(11);
  const double period = std::max(d.w, d.h) / 2.0;
  Field f[3];
  for (int c = 0; c < (fixed ? 1 : 3); ++c) {
    const Perlin noise(d.rnd);
    f[c] = make_field(d.w, d.h);
    isl::parallel_rows(d.h, int64_t(d.w), [&](int64_t y) {
      for (int64_t x = 0; x < d.w; ++x) {
        const double u = x / period, v = y / period;
        const double qx = noise.octaves(u, v, 5, 0.5), qy = noise.octaves(u + 5.2, v + 1.3, 5, 0.5);
        f[c][size_t(y * d.w + x)] = float(noise.octaves(u + 4 * qx, v + 4 * qy, 6, 0.5));
      }
    });
    stretch(f[c], size_t(d.w) * size_t(d.h));
  }
  mix_fields(d, fixed, [&](int64_t x, int64_t y, int c) { return f[c][size_t(y * d.w + x)]; });
}

// Values: 4 and 5 the horizontal and vertical size in pixels of the largest
// features (at least 1), 13 fixed colours. Four octaves of gradient noise,
// each half the size and strength of the one before (octaves finer than two
// pixels are left out).
void draw_perlin_noise(Drawing& d) {
  const double sx = value_in(d.v, 4, 1, 1 << 24), sy = value_in(d.v, 5, 1, 1 << 24);
  int32_t count = 1;
  while (count < 4 && std::min(sx, sy) / double(1 << count) >= 2.0) ++count;
  Perlin noise[3] = {Perlin(d.rnd), Perlin(d.rnd), Perlin(d.rnd)};
  mix_fields(d, d.flag(13), [&](int64_t x, int64_t y, int c) {
    return 0.5 + 0.8 * noise[c].octaves((x + 0.5) / sx, (y + 0.5) / sy, count, 0.5);
  });
}

// Values: 3 and 4 the number of cells across and down (at least 1), 12 step
// (each row of cells shifted by that percentage of a cell from the one
// above), 5 thickness of lines, 11 hardness, 6 the kind: 0 checkerboard, 1
// brick (a grid whose rows are shifted by half a brick, plus the step), 2
// grid, 3 horizontal lines, 4 vertical lines, 5 filled circles (one a cell,
// the thickness apart); 13 invert. Drawn in white: the coverage is the
// pattern, inverted when asked.
void draw_pattern(Drawing& d) {
  const double cw = double(d.w) / value_in(d.v, 3, 1, d.w), ch = double(d.h) / value_in(d.v, 4, 1, d.h);
  const double shift = value_in(d.v, 12, 0, 100) / 100.0;
  const double r = std::max(value_in(d.v, 5, 0, 1024), 1) / 2.0;
  const int32_t kind = d.v[6];
  const bool invert = d.flag(13);
  const double cell_r = std::min(cw, ch) / 2;
  isl::parallel_rows(d.h, int64_t(d.w), [&](int64_t y) {
    for (int64_t x = 0; x < d.w; ++x) {
      const double v = (y + 0.5) / ch, row = std::floor(v);
      const double u = (x + 0.5) / cw + row * (shift + (kind == 1 ? 0.5 : 0.0));
      const double dx = border_distance(u, cw), dy = border_distance(v, ch);
      float cover = 0.0f;
      switch (kind) {
        case 0: {  // the cell's side of its nearest border, softened across it
          const double soft = softness(cell_r, d.v[11]);
          const double t = 0.5 + 0.5 * std::clamp(std::min(dx, dy) / (soft + 0.5), 0.0, 1.0);
          const bool lit = (int64_t(std::floor(u)) + int64_t(row)) % 2 == 0;
          cover = float(lit ? t : 1.0 - t);
          break;
        }
        case 1:
        case 2:
          cover = edge_coverage(std::min(dx, dy), r, softness(r, d.v[11]));
          break;
        case 3:
          cover = edge_coverage(dy, r, softness(r, d.v[11]));
          break;
        case 4:
          cover = edge_coverage(dx, r, softness(r, d.v[11]));
          break;
        case 5: {
          const double cx = (u - std::floor(u) - 0.5) * cw, cy = (v - row - 0.5) * ch;
          const double radius = std::max(cell_r - r, 0.5);
          cover = edge_coverage(std::hypot(cx, cy), radius, softness(radius / 2, d.v[11]));
          break;
        }
        default:
          break;
      }
      if (invert) cover = 1.0f - cover;
      mix_pixel(d.px + (y * d.w + x) * 4, d.colour.bgr, d.mix, cover);
    }
  });
}

}  // namespace vxl
