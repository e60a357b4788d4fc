// MagickWand's charcoal drawing (CharcoalImage of an 8-bit RGBA image), our
// own, on the engine's threads: the edge map of `radius` (edge_map.h),
// blurred by (radius, sigma); normalised (the colours stretched between the
// intensities below which 0.15 % and above which 0.05 % of the pixels lie);
// inverted; grey at its Rec. 709 luma. The alpha is what the edge map's
// convolutions leave of the opacity (opaque stays opaque).
#pragma once

#include <cstdint>

namespace isl {

// src and dst: w x h RGBA32 planes that do not overlap. False for bad planes,
// NaN values, kernels wider than kMaxMagickWidth or without working memory;
// dst is then untouched.
bool charcoal_rgba(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row,
                   double radius, double sigma);

}  // namespace isl
