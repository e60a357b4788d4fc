// The resampling kernels, one table row per method code.
#include <cmath>
#include <numbers>

#include "libraries/isl/isl.h"
#include "libraries/isl/geometry/resample_kernels.h"

namespace isl {
namespace {

// Normalized sinc, sin(pi x) / (pi x). Zero returns 1 directly because the quotient would be 0 / 0
// there. For example, sinc(0.5) = sin(pi / 2) / (pi / 2) ≈ 0.637.
double sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

// Cubic of the Mitchell-Netravali family with parameters b and c.
double cubic_bc(double x, double b, double c) {
  // The kernel is even, so only the distance matters. It has two cubic bands, |x| < 1 and 1 ≤ |x|
  // < 2, and is zero from 2 on, which matches support 2 in the table. At x = 0 the value is (6 -
  // 2b) / 6: 2/3 for b = 1 and 1 for b = 0.
  x = std::fabs(x);
  if (x < 1)
    return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
  if (x < 2)
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
  return 0;
}

// Half-open interval, so a sample exactly midway between two pixels counts for one side only.
double box(double x) { return (x >= -0.5 && x < 0.5) ? 1.0 : 0.0; }
double triangle(double x) { x = std::fabs(x); return x < 1 ? 1 - x : 0; }
double hamming(double x) { return std::fabs(x) < 1 ? sinc(x) * (0.54 + 0.46 * std::cos(std::numbers::pi * x)) : 0; }
double hanning(double x) { return std::fabs(x) < 1 ? sinc(x) * (0.5 + 0.5 * std::cos(std::numbers::pi * x)) : 0; }
// fn itself never reaches zero; the table's support of 2 cuts it off, where exp(-8) ≈ 0.00034.
double gaussian(double x) { return std::exp(-2.0 * x * x); }
double bell(double x) {
  x = std::fabs(x);
  // The two quadratic pieces meet at 0.5: 0.75 - 0.25 = 0.5 = 0.5 × 1².
  if (x < 0.5) return 0.75 - x * x;
  if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
  return 0;
}
// The (b, c) pairs picked here are bspline (1, 0), mitchell (1/3, 1/3), cubic_sharp (0, 0.75) and
// catrom (0, 0.5).
double bspline(double x) { return cubic_bc(x, 1, 0); }
double mitchell(double x) { return cubic_bc(x, 1.0 / 3, 1.0 / 3); }
double cubic_sharp(double x) { return cubic_bc(x, 0, 0.75); }
double catrom(double x) { return cubic_bc(x, 0, 0.5); }
double lanczos3(double x) { return std::fabs(x) < 3 ? sinc(x) * sinc(x / 3) : 0; }
double sinc4(double x) { return std::fabs(x) < 4 ? sinc(x) * sinc(x / 4) : 0; }
double hermite(double x) {
  x = std::fabs(x);
  // This is 2x³ - 3x² + 1: 1 at x = 0, 0 at x = 1, with zero slope at both ends.
  return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

struct Row {
  int32_t code;
  Kernel k;
};

// kernel_for takes the first matching code. BICUBIC reuses catrom and BILINEAR reuses triangle.
// AREA_AVERAGE has a null fn and area set, so callers must check area before calling fn.
const Row kRows[] = {
    {IS_RESIZE_BOX, {box, 0.5, false}},
    {IS_RESIZE_TRIANGLE, {triangle, 1, false}},
    {IS_RESIZE_HAMMING, {hamming, 1, false}},
    {IS_RESIZE_GAUSSIAN, {gaussian, 2, false}},
    {IS_RESIZE_BELL, {bell, 1.5, false}},
    {IS_RESIZE_BSPLINE, {bspline, 2, false}},
    {IS_RESIZE_CUBIC1, {mitchell, 2, false}},
    {IS_RESIZE_CUBIC2, {cubic_sharp, 2, false}},
    {IS_RESIZE_LANCZOS3, {lanczos3, 3, false}},
    {IS_RESIZE_SINC, {sinc4, 4, false}},
    {IS_RESIZE_HERMITE, {hermite, 1, false}},
    {IS_RESIZE_HANNING, {hanning, 1, false}},
    {IS_RESIZE_CATROM, {catrom, 2, false}},
    {IS_RESIZE_AREA_AVERAGE, {nullptr, 0, true}},
    {IS_RESIZE_BICUBIC, {catrom, 2, false}},
    {IS_RESIZE_BILINEAR, {triangle, 1, false}},
};

}  // namespace

// Linear scan of the static table. The returned pointer stays valid for the whole program; an
// unknown code gives nullptr.
const Kernel* kernel_for(int32_t code) {
  for (const Row& r : kRows)
    if (r.code == code) return &r.k;
  return nullptr;
}

}  // namespace isl
