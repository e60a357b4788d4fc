// Run-length row codecs of the page files.
//
// Layer rows are runs of 5 bytes (count 1..255, then the high bytes of red,
// green, blue and alpha); mask rows are runs of 2 bytes (count, high byte of
// the 16-bit mask value). Runs follow each other with no header or end mark,
// and the counts of a well-formed row add up to its width. Decoded values are
// the stored byte << 8, so the low bytes of the 16-bit channels are lost.
//
// A row holds at most one run per pixel, so a layer row never exceeds
// 5 x width bytes and a mask row 2 x width: the encoders write no more, and the
// decoders read no more than the length they are given (rows come from files,
// so their counts cannot be trusted to cover the width).
#pragma once

#include <cstdint>

namespace mrl {

constexpr int64_t kLayerRunBytes = 5;
constexpr int64_t kMaskRunBytes = 2;
constexpr int32_t kMaxRunCount = 255;

// The widest rows whose encoded length still fits the 32-bit byte count.
constexpr int32_t kMaxLayerRowWidth = static_cast<int32_t>(INT32_MAX / kLayerRunBytes);
constexpr int32_t kMaxMaskRowWidth = static_cast<int32_t>(INT32_MAX / kMaskRunBytes);

// Largest encoded size of a row of the given width (0 for width <= 0).
inline int64_t layer_row_capacity(int32_t width) {
  return width > 0 ? kLayerRunBytes * width : 0;
}
inline int64_t mask_row_capacity(int32_t width) {
  return width > 0 ? kMaskRunBytes * width : 0;
}

// Encodes width RGBA64 pixels as layer-row runs into dst (room for
// layer_row_capacity(width) bytes). Returns the bytes written; 0 for a null
// address, width <= 0 or a width above kMaxLayerRowWidth.
int32_t rle_encode_rgba64_row(const uint16_t* row, uint8_t* dst, int32_t width) noexcept;

// Decodes layer-row runs into width RGBA64 pixels, reading whole runs from
// the first src_len bytes only. Runs of count 0 are passed over; a run that
// passes the end of the row is cut there; pixels the input does not reach are
// left as they were. Returns the number of pixels written.
int32_t rle_decode_rgba32_row(const uint8_t* src, int64_t src_len, uint16_t* row,
                              int32_t width) noexcept;

// The same two for mask rows: 16-bit values in, 2-byte runs out.
int32_t rle_encode_g16_row(const uint16_t* row, uint8_t* dst, int32_t width) noexcept;
int32_t rle_decode_g8_row(const uint8_t* src, int64_t src_len, uint16_t* row,
                          int32_t width) noexcept;

}  // namespace mrl
