// The one size rule of decoded images, shared by the imaging layer's readers
// and the engine's other readers (ImageMagick, camera raw): each side 1..2^20,
// w x h x 4 bytes within IS_MAX_IMAGE_BYTES, and a size believed only as far
// as the file's bytes can hold it at the coding's densest.
#pragma once

#include <cstdint>

#include "libraries/isl/isl.h"

namespace isl {

// Largest side the layer accepts; w x h x 8 then stays far inside 64 bits.
constexpr int64_t kMaxSide = 1 << 20;
// Largest single image the readers will allocate (bytes of RGBA).
constexpr uint64_t kMaxImageBytes = IS_MAX_IMAGE_BYTES;

// Image sizes a reader accepts: both sides 1..kMaxSide and w x h x 4 bytes
// within kMaxImageBytes, all in 64 bits.
inline bool image_size_ok(uint64_t w, uint64_t h) {
  return w > 0 && h > 0 && w <= uint64_t(kMaxSide) && h <= uint64_t(kMaxSide) &&
         w * h * 4 <= kMaxImageBytes;
}

// Pixels a header may claim whatever the file holds: a small image always
// passes (a GIF screen larger than its first frame, a run-length bitmap that
// ends early).
constexpr uint64_t kFreePixels = uint64_t(1) << 22;

// Deflate gives at most 1032 bytes a byte, over rows of 1-bit pixels: the
// densest coding of the formats read.
constexpr uint32_t kDeflateDensest = 1032 * 8;

// The size rule with the data: image_size_ok, and a w x h image must fit into
// `bytes` bytes of a coding that carries at most `densest` pixels a byte.
// Readers check it before they allocate anything of the image's size.
inline bool data_can_hold(uint64_t w, uint64_t h, uint64_t bytes, uint64_t densest) {
  return image_size_ok(w, h) && w * h <= kFreePixels + bytes * densest;
}

}  // namespace isl
