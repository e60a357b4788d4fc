// Row kernels of the pixel conversions every filter pays: the layer's 16-bit
// values to the 8-bit filter buffers and back, and the premultiply pair. The
// plain versions are the reference; the lane versions (one table for each
// lane level of the imaging layer, libraries/isl/lane_level.h) give the
// same bytes.
#pragma once

#include <cstdint>

namespace mrl {

struct PixelRowKernels {
  // d[i] = the high byte of s[i], n values.
  void (*narrow)(const uint16_t* s, int64_t n, uint8_t* d);
  // RGBA64 to RGB24: the high bytes of the colour of n pixels.
  void (*narrow_rgb)(const uint16_t* s, int64_t n, uint8_t* d);
  // RGB24 into the colour of n RGBA64 pixels as v << 8; the alpha stays.
  void (*widen_rgb)(const uint8_t* s, int64_t n, uint16_t* d);
  // The pre- and post-filter alpha adjustments of n RGBA32 pixels in place
  // (pixel_alpha.cpp has the formulas).
  void (*premultiply)(uint8_t* px, int64_t n);
  void (*unpremultiply)(uint8_t* px, int64_t n);
};

const PixelRowKernels& pixel_rows();
const PixelRowKernels& plain_pixel_rows();
const PixelRowKernels& avx2_pixel_rows();
const PixelRowKernels& avx512_pixel_rows();

// The plain kernels.
void narrow_plain(const uint16_t* s, int64_t n, uint8_t* d);
void narrow_rgb_plain(const uint16_t* s, int64_t n, uint8_t* d);
void widen_rgb_plain(const uint8_t* s, int64_t n, uint16_t* d);
void premultiply_plain(uint8_t* px, int64_t n);
void unpremultiply_plain(uint8_t* px, int64_t n);

// 1 / 255 in single precision, the factor of the un-premultiply.
constexpr float kInv255 = 1.0f / 255.0f;

}  // namespace mrl
