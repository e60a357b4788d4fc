// Pixel formats of the engine and the caller, and the conversions between them.
//
//   RGBA64  8 bytes: u16 red, green, blue, alpha (layers, paint layer, blend buffers)
//   RGBA32  4 bytes: red, green, blue, alpha
//   RGB24   3 bytes: red, green, blue
//   BGR24   3 bytes: blue, green, red (the view buffer)
//   G16     u16 (the selection mask), G8 byte (the texture)
//
// A byte v becomes the 16-bit value v << 8 (255 -> 0xFF00, low byte 0); a
// 16-bit value becomes its high byte (no rounding). Grey of an RGB pixel is
// (R + G + B) / 3 in integers.
#pragma once

#include <cstdint>

namespace mrl {

constexpr int32_t kRGBA64Bytes = 8;
constexpr int32_t kRGBA32Bytes = 4;
constexpr int32_t kRGB24Bytes = 3;

inline uint16_t widen8(uint32_t v) { return static_cast<uint16_t>((v & 0xFFu) << 8); }
inline uint8_t narrow16(uint32_t v) { return static_cast<uint8_t>((v >> 8) & 0xFFu); }
inline uint32_t grey_of(uint32_t r, uint32_t g, uint32_t b) { return (r + g + b) / 3u; }

// Packed rows (width x 4 bytes in, width x 4 u16 out), each byte v -> v << 8.
void RGBA32ToRGBA64Rows(const uint8_t* src, uint16_t* dst, int32_t width, int32_t height);
// Packed rows, each 16-bit channel -> its high byte.
void RGBA64ToRGBA32Rows(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height);

// Row addressing of caller buffers whose strides are given in bytes.
inline uint8_t* row_at(uint8_t* base, int64_t stride_bytes, int64_t row) {
  return base + row * stride_bytes;
}
inline const uint8_t* row_at(const uint8_t* base, int64_t stride_bytes, int64_t row) {
  return base + row * stride_bytes;
}
inline uint16_t* row_at(uint16_t* base, int64_t stride_bytes, int64_t row) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(base) + row * stride_bytes);
}
inline const uint16_t* row_at(const uint16_t* base, int64_t stride_bytes, int64_t row) {
  return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(base) +
                                           row * stride_bytes);
}

}  // namespace mrl
