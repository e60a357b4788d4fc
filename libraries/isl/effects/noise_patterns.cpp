// Noise patterns: gradient (Perlin) noise on a lattice whose permutation is
// drawn from the layer's random source, its fractal sum, and coloured noise
// laid over an image.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/effects/noise_draws.h"
#include "libraries/isl/noise_effects.h"

namespace isl {
namespace {

// 2-D gradient noise of period 256 lattice cells, values within +-sqrt(1/2).
class GradientNoise {
 public:
  // Shuffles 0..255 with next_random, so each construction draws 255 values from the source and
  // gives a new lattice; the second copy keeps hash's index in range.
  GradientNoise() {
    for (int i = 0; i < 256; ++i) perm_[i] = uint8_t(i);
    for (int i = 255; i > 0; --i) std::swap(perm_[i], perm_[next_random() % (i + 1)]);
    for (int i = 0; i < 256; ++i) perm_[256 + i] = perm_[i];
  }

  // The point's cell wraps every 256 cells. Each corner's gradient is dotted with the offset from
  // that corner, and the four products are blended by the faded fractions, so the value is 0 on
  // every lattice point.
  double at(double x, double y) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const int xi = int(int64_t(fx) & 255), yi = int(int64_t(fy) & 255);
    const double dx = x - fx, dy = y - fy;
    const double u = fade(dx), v = fade(dy);
    const double n00 = grad(hash(xi, yi), dx, dy), n10 = grad(hash(xi + 1, yi), dx - 1, dy);
    const double n01 = grad(hash(xi, yi + 1), dx, dy - 1), n11 = grad(hash(xi + 1, yi + 1), dx - 1, dy - 1);
    const double a = n00 + (n10 - n00) * u, b = n01 + (n11 - n01) * u;
    return a + (b - a) * v;
  }

 private:
  // This is 6t⁵ − 15t⁴ + 10t³: 0 at t = 0 and 1 at t = 1, with flat first and second derivatives
  // at both ends, so cells join without creases.
  static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  // The inner lookup plus y & 255 reaches at most 510, within the doubled table.
  int hash(int x, int y) const { return perm_[perm_[x & 255] + (y & 255)]; }
  // One of eight unit directions.
  static double grad(int hash, double x, double y) {
    // Scales the diagonal directions to unit length.
    constexpr double k = 0.70710678118654752;
    switch (hash & 7) {
      case 0: return x;
      case 1: return -x;
      case 2: return y;
      case 3: return -y;
      case 4: return (x + y) * k;
      case 5: return (x - y) * k;
      case 6: return (-x + y) * k;
      default: return (-x - y) * k;
    }
  }
  uint8_t perm_[512];
};

// Noise value within +-sqrt(1/2) to 0..1.
double to_unit(double n) { return std::clamp(0.5 + n * 0.70710678118654752, 0.0, 1.0); }

// Fractal sum of gradient noise, scaled back to the range of one layer.
struct Fractal {
  const GradientNoise& noise;
  double size;      // features of the first layer, pixels
  int32_t octaves;
  double falloff;   // weight of each layer relative to the previous

  // Each layer halves the feature size, and layers stop once it drops below 2 pixels. With size 16
  // and 8 octaves, the sizes 16, 8, 4 and 2 give four layers. Dividing by the total weight keeps
  // the sum in one layer's range.
  double at(double x, double y) const {
    double sum = 0, total = 0, weight = 1, s = size;
    for (int32_t o = 0; o < octaves && (o == 0 || s >= 2.0); ++o) {
      // Each layer sits at its own offset so that lattice points do not line up.
      sum += weight * noise.at(x / s + o * 31.7, y / s + o * 57.3);
      total += weight;
      weight *= falloff;
      s /= 2;
    }
    return total > 0 ? sum / total : 0.0;
  }
};

bool grey_plane_ok(const uint8_t* grey, int32_t w, int32_t h, int32_t row) { return plane_ok(grey, w, h, 1, row); }

template <class F>
void fill_grey(uint8_t* grey, int32_t w, int32_t h, int32_t row, F f) {
  // Each pixel is sampled at its centre, and rows are filled in parallel.
  isl::parallel_rows(h, int64_t(w), [&](int64_t y) {
    for (int64_t x = 0; x < w; ++x) grey[y * row + x] = round_byte(255.0 * to_unit(f(x + 0.5, y + 0.5)));
  });
}

// Maps scale 0..1 to features 4 to 256 pixels across.
double feature_size(double scale) { return 4.0 + 252.0 * clamp_value(scale, 0.0, 1.0); }

}  // namespace
}  // namespace isl

int32_t ISE3GeneratePerlinNoise(uint8_t* grey, int32_t w, int32_t h, int32_t row, double scale) {
  if (!isl::grey_plane_ok(grey, w, h, row)) return 0;
  const isl::GradientNoise noise;
  const double s = isl::feature_size(scale);
  isl::fill_grey(grey, w, h, row, [&](double x, double y) { return noise.at(x / s, y / s); });
  return 1;
}

int32_t ISE3GenerateHugoNoise(uint8_t* grey, int32_t w, int32_t h, int32_t row, int32_t octaves,
                              double smoothness, double scale) {
  if (!isl::grey_plane_ok(grey, w, h, row)) return 0;
  const isl::GradientNoise noise;
  // Smoothness 0 weights all layers alike, 5 halves each layer's weight, and 20 gives 1/16 of the
  // previous layer's weight.
  const double falloff = std::pow(0.5, isl::clamp_value(smoothness, 0.0, 20.0) / 5.0);
  const isl::Fractal f{noise, isl::feature_size(scale), std::clamp(octaves, 1, 16), falloff};
  isl::fill_grey(grey, w, h, row, [&](double x, double y) { return f.at(x, y); });
  return 1;
}

int32_t ISE3GenerateColoredNoise(uint8_t* rgb, int32_t w, int32_t h, int32_t row, uint32_t colour,
                                 int32_t size, int32_t type) {
  using isl::NoiseKind;
  if (!isl::plane_ok(rgb, w, h, 3, row) || type < 0 || type > 5) return 0;
  // With size 1, types 0 and 1 still use features of 2 pixels, and types 2 to 5 give one cell per
  // pixel.
  const int64_t s = std::clamp(size, 1, 4096);
  const double c[3] = {double(colour & 0xFF), double((colour >> 8) & 0xFF), double((colour >> 16) & 0xFF)};
  // The noise field n(x, y) in 0..1.
  std::vector<float> field;
  try {
    field.resize(size_t(w) * size_t(h));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Type 0 is one layer of gradient noise, and type 1 is four layers with halving weights.
  if (type <= 1) {
    const isl::GradientNoise noise;
    const isl::Fractal f{noise, std::max<double>(double(s), 2.0), type == 0 ? 1 : 4, 0.5};
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) field[size_t(y * w + x)] = float(isl::to_unit(f.at(x + 0.5, y + 0.5)));
  } else {
    static constexpr NoiseKind kKinds[4] = {NoiseKind::gaussian, NoiseKind::negative_exponential,
                                            NoiseKind::rayleigh, NoiseKind::uniform};
    const NoiseKind kind = kKinds[type - 2];
    // Cells are counted by ceiling division: w = 10 and s = 4 give 3 cells across, the last one
    // partly outside.
    const int64_t cw = (w + s - 1) / s, chh = (h + s - 1) / s;
    std::vector<float> cells;
    try {
      cells.resize(size_t(cw * chh));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    // The cells are drawn in row order. A unit draw divided by 6 lands within 0..1 up to 3
    // standard deviations from 0.5, and values beyond that are clamped.
    for (auto& v : cells) v = float(std::clamp(0.5 + isl::noise_draw(kind) / 6.0, 0.0, 1.0));
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) field[size_t(y * w + x)] = cells[size_t((y / s) * cw + x / s)];
  }
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = rgb + y * row;
    for (int64_t x = 0; x < w; ++x, p += 3) {
      const double n = field[size_t(y * w + x)];
      // n = 0 leaves the pixel as it is, n = 1 replaces it with the colour, and values between mix
      // linearly.
      for (int k = 0; k < 3; ++k) p[k] = isl::round_byte(p[k] + (c[k] - p[k]) * n);
    }
  }
  return 1;
}
