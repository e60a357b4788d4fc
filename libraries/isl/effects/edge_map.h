// MagickWand's edge map and its Gaussian blur, as its adaptive blur, adaptive
// sharpen and charcoal make them of an 8-bit RGBA image (default channels),
// and the arithmetic of MagickWand's 16-bit units they share. Our own, on the
// engine's threads, in time that grows with the radius, not its square.
//
// In those units a byte b is 257 b and the opacity 65535 - 257 alpha. The
// convolutions of an image with alpha weight each colour by alpha and divide
// by the weights' sum (the kernel's sum when every alpha is 1), and convolve
// the opacity as it is; results are rounded to units. Pixels off the image
// repeat the edge pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "libraries/isl/scratch_plane.h"

namespace isl {

// Kernel widths (edge squares, blur rows, adaptive squares) beyond this fail.
constexpr int64_t kMaxMagickWidth = 801;

namespace mw {

constexpr double kRange = 65535.0;       // the unit range
constexpr double kUnit = 1.0 / 65535.0;  // one unit of it
constexpr double kEpsilon = 1.0e-12;     // smaller magnitudes count as zero
constexpr double kTwoPi = 6.28318530717958647692528676655900576839433879875020;
constexpr double kSqrtTwoPi = 2.50662827463100024161235523934010416269302368164062;

// A value rounded to a unit, clamped to 0..65535 (NaN: 0).
inline uint16_t to_unit(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= kRange) return 65535;
  return uint16_t(v + 0.5);
}
// A unit value as a byte, as MagickWand exports it.
inline uint8_t to_byte(uint32_t q) { return uint8_t(((q + 128u) - ((q + 128u) >> 8)) >> 8); }
// 1 / x, with magnitudes below kEpsilon taken as kEpsilon.
inline double reciprocal(double x) {
  const double sign = x < 0.0 ? -1.0 : 1.0;
  return sign * x >= kEpsilon ? 1.0 / x : sign / kEpsilon;
}
inline int64_t clamp_index(int64_t i, int64_t n) { return i < 0 ? 0 : (i >= n ? n - 1 : i); }

// 2 ceil(radius) + 1; for a radius of 0 the narrowest odd width whose edge
// weight (of a normalised Gaussian row, or square with `square`) is below a
// unit. kMaxMagickWidth + 2 stands for anything wider.
int64_t kernel_width(double radius, double sigma, bool square);

// v[i] += g (up[i] + down[i]) for i < n.
void add_pair(float* v, const uint8_t* up, const uint8_t* down, float g, int64_t n);

// The lowest and highest of a set of units.
struct UnitRange {
  uint16_t lo = 65535, hi = 0;
  void add(uint16_t v) {
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
  }
  void add(const UnitRange& r) {
    lo = r.lo < lo ? r.lo : lo;
    hi = r.hi > hi ? r.hi : hi;
  }
};

}  // namespace mw

// The edge map of a w x h RGBA32 picture, four units a pixel (R, G, B,
// opacity), and what is done to it.
class EdgeMap {
 public:
  EdgeMap(const uint8_t* src, int64_t w, int64_t h, int64_t row) : src_(src), w_(w), h_(h), row_(row) {}

  // MagickWand's EdgeImage: each colour side^2 times the pixel less the sum of
  // the side x side square about it (side = kernel_width(radius, 0.5)),
  // clamped; with alpha, as a convolution with alpha weights (below). False
  // when the side is too wide or memory cannot be had.
  bool detect(double radius);
  // AutoLevelImage: the colours stretched so that their lowest and highest
  // (over all three channels) become 0 and 65535.
  void stretch();
  // BlurImage: along rows, then down columns, by MagickWand's Gaussian row for
  // (radius, sigma). False when the row is too long or memory cannot be had.
  bool blur(double radius, double sigma);

  const uint16_t* pixels() const { return a_.data(); }
  // The colours' lowest and highest, as they stand.
  mw::UnitRange colours() const { return colours_; }
  // A plane of w x h units the caller may use once the map is done with.
  uint16_t* spare() const { return b_.data(); }

 private:
  const uint8_t* at(int64_t y) const { return src_ + y * row_; }
  template <bool Opaque>
  void blur_columns(int32_t threads);

  const uint8_t* src_;
  int64_t w_, h_, row_;
  ScratchPlane<uint16_t> a_, b_;  // the map, and the second plane of a blur
  std::vector<float> taps_;    // the blur row, reflected
  mw::UnitRange colours_;
};

}  // namespace isl
