// MagickWand's EnhanceImage (default channels, an 8-bit RGBA image), our own,
// on the engine's threads: each pixel becomes the weighted mean of the pixels
// of the 5 x 5 square about it that are near it in colour and opacity, with
// MagickWand's weights, nearness test and rounding, so the bytes are the same.
//
// In MagickWand's 16-bit units (a byte b is 257 b; the opacity is 65535 - 257
// alpha) a neighbour n of the pixel p counts when, with m_c = (n_c + p_c) /
// 131070 and d_c = (n_c - p_c) / 65535 per channel,
//   (4 + m_r) d_r^2 + (7 - m_g) d_g^2 + (5 - m_b) d_b^2 + (5 - m_o) d_o^2 < 0.069,
// with weight 5 8 10 8 5 / 8 20 40 20 8 / 10 40 80 40 10 / ... by its place;
// each channel, opacity too, becomes trunc((sum w n + W / 2 - 1) / W) for the
// counted weights' sum W. Pixels off the image repeat the edge pixels.
#pragma once

#include <cstdint>

namespace isl {

// src and dst: w x h RGBA32 planes that do not overlap. False for bad planes,
// for pictures narrower or lower than 5 pixels (MagickWand refuses them) or
// when working memory cannot be had; dst is then untouched.
bool enhance_rgba(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row);

}  // namespace isl
