// The adaptive blur and the adaptive sharpen of MagickWand (its
// AdaptiveBlurImage and AdaptiveSharpenImage on an 8-bit RGBA image, default
// channels), computed here in time that grows with the radius, not with its
// square.
//
// What they compute, in the 16-bit units MagickWand works in (a byte b is
// 257 b; results rounded to the unit, then to bytes as MagickWand exports
// them):
// 1. An edge map: each colour channel is width_e^2 times the pixel less the
//    sum of the width_e x width_e square around it (width_e = 2 ceil(radius)
//    + 1, or 5 for a radius of 0), clamped to 0..65535; stretched so that its
//    lowest and highest values over all three channels become 0 and 65535;
//    blurred along rows and then columns by a sampled Gaussian of sigma
//    (2 floor(radius) + 1 taps for a radius of at least 1); stretched again.
// 2. The kernel of a pixel: a square of side n = width - i of the Gaussian
//    weights g(u, v) = exp(-(u^2 + v^2) / (2 sigma^2)) / (2 pi sigma^2) about
//    it, where width = 2 ceil(radius) + 1 (for a radius of 0, the width at
//    which the weight falls below a unit) and i, made even, is the rounded
//    width x (edge intensity) for the blur, width x (1 - edge intensity) for
//    the sharpen; the intensity is 0.212656 R + 0.715158 G + 0.072186 B of the
//    edge map over 65535. So the blur is widest far from edges, the sharpen
//    widest on them.
// 3. The blur keeps the off-centre weights and gives the centre what makes
//    the square sum to 1; the sharpen negates them and gives the centre twice
//    their sum. Each pixel is its kernel's weighted sum over its kernel's own
//    sum. Pixels off the image repeat the edge pixels.
// The colour of every pixel is filtered, without regard to alpha; alpha is
// copied. A sigma of at most 1e-12 in size copies the image.
//
// Cost: the squares' sums come from column sums built a ring at a time, each
// pixel reading only its own ring's row, so a pixel costs about 3 n + 2 width
// operations, and the edge map's Gaussian 4 (2 floor(radius) + 1). Rows are
// split among the engine's threads; the result does not depend on them. Sums
// are kept in single precision, so a byte can differ from MagickWand's by one
// where a value falls within a millionth of a rounding step.
#pragma once

#include <cstdint>

#include "libraries/isl/effects/edge_map.h"

namespace isl {

enum class Adaptive : uint8_t { blur, sharpen };

// src and dst: w x h RGBA32 planes (rows of src_row and dst_row bytes) that do
// not overlap. False for bad planes, a width beyond kMaxMagickWidth, a NaN
// radius or sigma, or when working memory cannot be had; dst is then untouched.
bool adaptive_filter(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst,
                     int64_t dst_row, double radius, double sigma, Adaptive kind);

}  // namespace isl
