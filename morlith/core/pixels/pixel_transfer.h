// Moving pixels between caller buffers (8-bit, or 16-bit RGBA64) and the
// engine's layer planes, clearing layers and buffers, and the alpha
// adjustments of caller buffers. The exported MRL_ functions are thin wrappers
// over these.
//
// Every function does nothing for a null buffer or a record without a plane.
// Page-sized transfers reach only the part a plane shares with the page, so a
// plane of another size is never read or written outside itself; rectangles
// are cut to the plane (and to the page where coverage or a page-sized buffer
// is involved). Strides of caller buffers are in bytes unless named otherwise.
#pragma once

#include <cstdint>

#include "morlith/core/page/layers.h"
#include "platform/threads/parallel.h"

namespace mrl {

// A record's plane as the transfers see it; false when the record has no
// plane or a geometry that does not describe one (row stride < width x 4).
struct LayerPlane {
  uint16_t* px = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int64_t stride = 0;  // 16-bit units per row
};
bool layer_plane(const LayerRecord* rec, LayerPlane& out);

// The conversion loops (a pixel costs well under a nanosecond) run their rows
// in parallel from this many pixels on, at least per_thread pixels a thread,
// so that a worker's wake-up stays a small part of its share
// (bench/threads_bench.cpp).
constexpr par::Grain kConversionGrain{1 << 17, 1 << 16};

// ---- writes into layers
// Source image (w x h) with its top-left corner at (x, y), cut to the plane;
// coverage by the high-byte rule when apply is set. Honours the lock-alpha flag.
void load_rgba32_layer(const uint8_t* src, int64_t stride, LayerRecord* rec, int32_t x, int32_t y,
                       int32_t w, int32_t h, bool apply);
// Page-sized RGB24 source into the colour; alpha untouched; high-byte rule.
void load_rgb24(const uint8_t* src, int64_t stride, LayerRecord* rec, bool apply);
// Page-sized RGB24 source's grey into the alpha; colour untouched; 16-bit rule.
void load_rgb24_to_alpha(const uint8_t* src, int64_t stride, LayerRecord* rec, bool apply);
// BGR24 source of w x h from (0, 0), opaque.
void load_bgr24(const uint8_t* src, int64_t stride, int32_t w, int32_t h, LayerRecord* rec);
// Page-sized RGBA64 source, unchanged.
void set_rgba64_layer(const uint16_t* src, int64_t stride_bytes, LayerRecord* rec);
// Page-sized packed RGBA64 source (rows of page width x 8 bytes), unchanged.
void set_layer_data(const uint16_t* src, LayerRecord* rec);
// Page-sized copy of one plane into another.
void copy_layer_data(const LayerRecord* src, LayerRecord* dst);

// ---- reads from layers (page-sized destinations)
// The part of a page-sized destination a read wrote: columns and rows from
// the top left (the page's part of the layer), 0 x 0 when it wrote nothing.
struct WrittenPart {
  int64_t cols = 0, rows = 0;
};
WrittenPart get_rgba32_layer(uint8_t* dst, int64_t stride, const LayerRecord* rec);
void get_rgb24_layer(uint8_t* dst, int64_t stride, const LayerRecord* rec);
void get_rgb24_from_alpha(uint8_t* dst, int64_t stride, const LayerRecord* rec);
void get_rgba64_layer(uint16_t* dst, int64_t stride_bytes, const LayerRecord* rec);
// Rectangle at (x, y) of w x h into dst (rows of stride_bytes), cut to the page
// and the plane; destination pixel (col - x, row - y).
void get_rgba64_layer_rect(uint16_t* dst, int64_t stride_bytes, const LayerRecord* rec, int32_t x,
                           int32_t y, int32_t w, int32_t h);
// Packed page-sized RGBA64 destination.
void get_layer_data(uint16_t* dst, const LayerRecord* rec);

// ---- converters of caller buffers
// The application's rectangle rule: x, y below 0 become 0; a rectangle that
// reaches the page's right (bottom) edge loses its last column (row) there;
// packed RGBA32 rows of the new width. src_stride_px is in pixels.
void rgba64_rect_to_rgba32(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                           int64_t src_stride_px, uint8_t* dst);
// Packed RGB24 rows of width w; only the part inside the page is copied.
void rgba64_rect_to_rgb24(const uint16_t* src, int32_t x, int32_t y, int32_t w, int32_t h,
                          int64_t src_stride_px, uint8_t* dst);
// w x h block of high bytes; strides in bytes.
void rgba64_block_to_rgba32(uint8_t* dst, int64_t dst_stride, const uint16_t* src,
                            int64_t src_stride, int32_t w, int32_t h);
void rgba64_block_to_rgb24(uint8_t* dst, int64_t dst_stride, const uint16_t* src,
                           int64_t src_stride, int32_t w, int32_t h);
// Packed w x h buffers.
void rgb_alpha_to_rgb(uint8_t* dst24, int32_t w, int32_t h, const uint8_t* src32);
void rgb_to_rgb_alpha(uint8_t* dst32, int32_t w, int32_t h, const uint8_t* src24);
void rgb_to_rgba(uint8_t* dst32, int32_t w, int32_t h, const uint8_t* src24);
void rgba_to_rgb(uint8_t* dst24, int32_t w, int32_t h, const uint8_t* src32);

// ---- clears
// Every pixel of the plane := (r << 8, g << 8, b << 8, a << 8) (8-bit values).
void clear_layer(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a);
// As clear_layer, limited by the enabled mask (blend towards the colour).
void clear_masked(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a);
// The fill command: a coverage load of a solid page, honouring the alpha lock.
void clear_masked_alpha(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a);
// w x h fills of caller buffers; RGBA64 values are 16-bit, RGBA32 bytes.
void clear_rgba64(uint16_t* buf, int64_t stride_bytes, int32_t w, int32_t h, int32_t r, int32_t g,
                  int32_t b, int32_t a);
void clear_rgba32(uint8_t* buf, int64_t stride, int32_t w, int32_t h, int32_t r, int32_t g,
                  int32_t b, int32_t a);

// ---- alpha adjustments of caller buffers
// Alpha of a packed w x h RGBA32 buffer lying at page position (x, y) scaled by
// the 16-bit-rule coverage; only the part inside the page; nothing while the
// mask is off and there is no texture.
void adjust_rgba32_by_mask_and_texture(uint8_t* buf, int32_t x, int32_t y, int32_t w, int32_t h);
// Divide colour by alpha (pixels with alpha > 0), capped at 255.
void adjust_rgba32_for_alpha_comp(uint8_t* buf, int32_t w, int32_t h);
// Premultiply (0 < alpha < 255) and its inverse (alpha 254 raised to 255).
void adjust_rgba32_pre_filter(uint8_t* buf, int32_t w, int32_t h);
void adjust_rgba32_post_filter(uint8_t* buf, int32_t w, int32_t h);
// 16-bit premultiply and its inverse (pixels with alpha > 0).
void adjust_rgba64_pre_filter(uint16_t* buf, int32_t w, int32_t h);
void adjust_rgba64_post_filter(uint16_t* buf, int32_t w, int32_t h);

}  // namespace mrl
