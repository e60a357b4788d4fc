// A photograph-like picture drawn from a seed: broad gradients, soft light,
// shapes with hard and soft edges, fine texture and grain, in page fractions
// (a larger page shows the same scene). Opaque. The filter timings and the
// file writers' benchmarks draw their pages with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace bench_photo {

// The engine generator's step.
struct Lcg {
  uint32_t s;
  uint32_t next() { return s = s * 214013u + 2531011u, (s >> 16) & 0x7FFF; }
  double unit() { return next() / 32767.0; }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
};

// A picture with what photographs have: broad gradients, soft light, shapes
// with hard and soft edges, fine texture and grain. Drawn in page fractions,
// so a larger page shows the same scene. Opaque.
inline std::vector<uint8_t> photo(int32_t w, int32_t h, uint32_t seed) {
  Lcg rng{seed};
  std::vector<float> img(size_t(w) * size_t(h) * 3);
  struct Wave {
    double fx, fy, phase, amp[3];
  };
  Wave waves[6];
  for (Wave& v : waves) {
    const double angle = rng.range(0, 6.2832), freq = rng.range(1.0, 5.0);
    v.fx = std::cos(angle) * freq * 6.2832 / w;
    v.fy = std::sin(angle) * freq * 6.2832 / w;
    v.phase = rng.range(0, 6.2832);
    for (double& a : v.amp) a = rng.range(-25, 25);
  }
  // sin(a + b) from tables of a = fx x and b = fy y + phase.
  std::vector<double> sin_x(size_t(w) * 6), cos_x(size_t(w) * 6);
  for (int k = 0; k < 6; ++k)
    for (int32_t x = 0; x < w; ++x) {
      sin_x[size_t(k) * w + x] = std::sin(waves[k].fx * x);
      cos_x[size_t(k) * w + x] = std::cos(waves[k].fx * x);
    }
  for (int32_t y = 0; y < h; ++y) {
    const double t = double(y) / h;
    const double base[3] = {150 - 70 * t, 170 - 60 * t, 215 - 150 * t};
    double sin_y[6], cos_y[6];
    for (int k = 0; k < 6; ++k) {
      sin_y[k] = std::sin(waves[k].fy * y + waves[k].phase);
      cos_y[k] = std::cos(waves[k].fy * y + waves[k].phase);
    }
    for (int32_t x = 0; x < w; ++x) {
      float* p = &img[(size_t(y) * w + x) * 3];
      double sum[3] = {base[0], base[1], base[2]};
      for (int k = 0; k < 6; ++k) {
        const double s = sin_x[size_t(k) * w + x] * cos_y[k] + cos_x[size_t(k) * w + x] * sin_y[k];
        for (int c = 0; c < 3; ++c) sum[c] += waves[k].amp[c] * s;
      }
      for (int c = 0; c < 3; ++c) p[c] = float(sum[c]);
    }
  }
  // Shapes: ellipses and rectangles in muted colours, shaded inside, edges
  // hard or soft.
  const double scale = std::min(w, h);
  for (int i = 0; i < 140; ++i) {
    const bool ellipse = rng.next() % 3 != 0;
    const double cx = rng.range(0, w), cy = rng.range(0, h);
    const double rx = rng.range(0.01, 0.12) * scale, ry = rng.range(0.01, 0.12) * scale;
    const double soft = (rng.next() % 3 == 0) ? rng.range(0.002, 0.02) * scale : 0.7;
    const double grey = rng.range(30, 220), tint = rng.range(0.2, 0.6);
    double col[3], shade[3];
    for (int c = 0; c < 3; ++c) col[c] = grey + (rng.range(20, 235) - grey) * tint, shade[c] = rng.range(-35, 35);
    const int32_t x0 = std::max(0, int32_t(cx - rx - soft - 1)), x1 = std::min(w - 1, int32_t(cx + rx + soft + 1));
    const int32_t y0 = std::max(0, int32_t(cy - ry - soft - 1)), y1 = std::min(h - 1, int32_t(cy + ry + soft + 1));
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        // Distance outside the shape's edge, in pixels (negative inside).
        const double d = ellipse ? (std::sqrt(dx * dx + dy * dy) - 1.0) * std::min(rx, ry)
                                 : std::max(std::fabs(dx) * rx - rx, std::fabs(dy) * ry - ry);
        const double cover = std::clamp(0.5 - d / (2 * soft), 0.0, 1.0);
        if (cover <= 0) continue;
        float* p = &img[(size_t(y) * w + x) * 3];
        for (int c = 0; c < 3; ++c)
          p[c] = float(p[c] * (1 - cover) + (col[c] + shade[c] * (dx + dy) * 0.5) * cover);
      }
  }
  // Texture in three octaves of bilinear value noise (cells of 2, 8 and 32
  // page thousandths), and grain.
  std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
  std::vector<float> tex(size_t(w) * size_t(h), 0.0f);
  const double cells[3] = {0.002, 0.008, 0.032}, amps[3] = {7, 9, 12};
  for (int o = 0; o < 3; ++o) {
    const int32_t cell = std::max(2, int32_t(scale * cells[o]));
    const int32_t gw = w / cell + 2, gh = h / cell + 2;
    std::vector<float> grid(size_t(gw) * gh);
    for (float& g : grid) g = float(rng.range(-amps[o], amps[o]));
    for (int32_t y = 0; y < h; ++y) {
      const int32_t gy = y / cell;
      const float fy = float(y % cell) / cell;
      for (int32_t x = 0; x < w; ++x) {
        const int32_t gx = x / cell;
        const float fx = float(x % cell) / cell;
        const float* g = &grid[size_t(gy) * gw + gx];
        tex[size_t(y) * w + x] += (g[0] * (1 - fx) + g[1] * fx) * (1 - fy) + (g[gw] * (1 - fx) + g[gw + 1] * fx) * fy;
      }
    }
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = size_t(y) * w + x;
      for (int c = 0; c < 3; ++c) {
        const float v = img[i * 3 + c] + tex[i] + float(int32_t(rng.next() % 9) - 4) + 0.5f;
        out[i * 4 + c] = uint8_t(std::clamp(v, 0.0f, 255.0f));
      }
      out[i * 4 + 3] = 255;
    }
  return out;
}

}  // namespace bench_photo
