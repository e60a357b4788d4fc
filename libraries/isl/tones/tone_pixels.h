// Shared pieces of the tone adjustments: argument checks, the brightness
// measure, rounding, row loops split over threads, and per-channel tables.
#pragma once

#include <cmath>
#include <cstdint>

#include "libraries/isl/common/internal.h"
#include "platform/threads/parallel.h"

namespace isl {

// Images of 3 or 4 bytes a pixel (also 1 where allow_grey is set).
inline bool tone_image_ok(const void* img, int64_t w, int64_t h, int64_t bpp, int64_t row,
                          bool allow_grey) {
  return (bpp == 3 || bpp == 4 || (allow_grey && bpp == 1)) && plane_ok(img, w, h, bpp, row);
}

// The luma of the grey conversion; the byte itself for grey pixels.
inline int32_t brightness_of(const uint8_t* p, int32_t bpp) {
  return bpp == 1 ? p[0] : int32_t((77u * p[0] + 150u * p[1] + 29u * p[2] + 128u) >> 8);
}

// Number of colour channels: the alpha of 4-byte pixels is not a colour.
inline int32_t colour_channels(int32_t bpp) { return bpp == 4 ? 3 : bpp; }

inline uint8_t clamp_byte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Row loops over bytes (a table look-up or a few operations a byte): split
// over threads from 256 KiB on, at least 128 KiB a thread, so that a
// worker's wake-up stays a small part of its share (bench/threads_bench.cpp).
constexpr par::Grain kByteGrain{1 << 18, 1 << 17};

// fn(row pointer, y) for every row; rows are independent.
template <class F>
void for_rows(uint8_t* img, int64_t h, int64_t row, int64_t row_bytes, F&& fn) {
  par::for_each(h, row_bytes, kByteGrain, [&](int64_t y) { fn(img + y * row, y); });
}

// One 256-entry table per channel (null: channel kept), applied in place.
void apply_tables(uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                  const uint8_t* const* tables);
// The same table on every colour channel (alpha of 4-byte pixels kept).
void apply_colour_table(uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row,
                        const uint8_t table[256]);

// Colour values of a pixel moved to Y + (v - Y) x factor (grey stays).
void scale_chroma(uint8_t* px, int32_t bpp, double factor);

}  // namespace isl
