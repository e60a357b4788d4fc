// The 20 pick-up planes of smudging and mixing brushes.
//
// Each buffer is N x N RGBA64 (N the page's largest dab size), row stride 4N
// values. Colour view: pixel (r, c) is the four values at r x 4N + 4c. Mask
// view: one 16-bit value at r x 4N + c (used by the mask copy and the mask dab).
//
// The operations that take a position work on the brush square: side the
// unscaled brush size (never more than N), top-left page pixel
// (x - trunc(size / 2), y - trunc(size / 2)); page pixel (x0 + c, y0 + r) is
// buffer pixel (r, c). The square is clipped to the page without moving the
// buffer: columns and rows before the page edge are skipped, not shifted.
//
// Amounts are 0..256 (clamped). The copy, mask copy, mix and colour operations
// do nothing while the blend strength is 0; every operation does nothing when
// no buffer is selected (count 0 or a failed allocation).
#pragma once

#include <cstdint>

#include "morlith/core/page/layers.h"
#include "platform/threads/parallel.h"

namespace mrl {

constexpr int32_t kBlendBuffers = 20;
// The highest colour channel a blend buffer holds (255 x 256).
constexpr uint32_t kChannelLimit = 0xFF00u;
// The mix runs its rows in parallel from this many pixels of the brush
// square on, at least per_thread pixels a thread: a 128 x 128 mix takes
// 13 us on every core against 19 us on one, 256 x 256 31 us against 42
// (bench/blend_buffers_bench.cpp, quiet machine, 8 cores).
constexpr par::Grain kBlendMixGrain{1 << 14, 1 << 12};

struct BlendBuffers {
  LayerRecord buffers[kBlendBuffers];  // pixels N x N RGBA64, stride 4N
  int32_t count = 0;                   // the first count records hold pixels
  int32_t selected = 0;
};

extern BlendBuffers g_blend;

// The part of the brush square that lies on the page, as buffer rows r0..r1-1
// and columns c0..c1-1; page pixel (x0 + c, y0 + r) for buffer pixel (r, c).
struct BrushSquare {
  int64_t x0 = 0, y0 = 0;
  int64_t r0 = 0, r1 = 0;
  int64_t c0 = 0, c1 = 0;
  bool empty() const { return r1 <= r0 || c1 <= c0; }
  int64_t rows() const { return r1 > r0 ? r1 - r0 : 0; }
};

// Brush square centred at (x, y) for a buffer of the given side, clipped to
// the page.
BrushSquare brush_square(int32_t x, int32_t y, int32_t side);

// Source alpha weighted by a selection-mask value m:
// trunc(m' x (1 / 65535) x alpha) in double precision, m' = 65535 for
// m >= 65535, else (m x 65535) >> 16.
inline uint32_t mask_weighted_alpha(uint32_t alpha, uint32_t m) {
  const uint32_t mp = m >= 65535u ? 65535u : (m * 65535u) >> 16;
  return static_cast<uint32_t>(static_cast<double>(mp) * (1.0 / 65535.0) * static_cast<double>(alpha));
}

// The selection mask while it is enabled, else null.
const uint16_t* enabled_mask();

// ---- count and selection (blend_buffer_count.cpp) ----

// (Re)allocates the first n buffers cleared to 0 when n differs from the count
// or the buffers are not of the page's N; always selects buffer 0. n above 20
// is 20; a negative n is refused. A failed allocation leaves the count at 0 so
// that the next call allocates again.
void set_blend_buffer_count(int32_t n);
// Selects max(index, 0), at most count - 1; nothing while the count is 0.
void select_blend_buffer(int32_t index);

// The selected buffer when the count is above 0 and it has pixels of the
// page's N, else null.
LayerRecord* selected_blend_buffer();

// ---- whole-buffer operations (blend_buffer_ops.cpp) ----

void clear_blend_buffer();
// Every byte of the selected buffer := low byte of (high x 256 + low).
void fill_blend_buffer(int32_t high, int32_t low);
// Kinds 289 grey, 290 negative, 291 low threshold, 292 high threshold,
// 519 grey to alpha, on the top-left size x size pixels; value 0..100.
void filter_blend_buffer(int32_t kind, int32_t value);

// ---- copies and colour (blend_buffer_ops.cpp) ----

// Copy from a page-sized RGBA64 plane, mixed with the current colour by amount.
void copy_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount, bool flag);
// Copy from the current layer; from layer slot `slot` (0..271); from the undo
// back buffer; from the trace layer.
void copy_blend_buffer_surface(int32_t x, int32_t y, int32_t amount, bool flag);
void copy_blend_buffer_layer(int32_t slot, int32_t x, int32_t y, int32_t amount);
void copy_blend_buffer_under_layer(int32_t x, int32_t y, int32_t amount);
void copy_blend_buffer_trace(int32_t x, int32_t y, int32_t amount);
// Copy from the selection mask into the mask view, mixed with the current
// colour's mask level.
void copy_blend_buffer_mask(int32_t x, int32_t y, int32_t amount);
// Tints the square toward an 8-bit colour by amount; alpha is kept.
void color_blend_buffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                        int32_t amount);

// ---- mix (blend_buffer_mix.cpp) ----

// Mixes a page-sized RGBA64 plane into the square with the brush's mix code.
void mix_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount);
// From the paint layer when it exists, else the current layer; from layer slot
// `slot`; from the undo back buffer; from the trace layer.
void mix_blend_buffer_surface(int32_t x, int32_t y, int32_t amount);
void mix_blend_buffer_layer(int32_t slot, int32_t x, int32_t y, int32_t amount);
void mix_blend_buffer_under_layer(int32_t x, int32_t y, int32_t amount);
void mix_blend_buffer_trace(int32_t x, int32_t y, int32_t amount);

// The page plane of a record when it is page-sized, else null.
const uint16_t* page_plane_of(const LayerRecord* rec);

}  // namespace mrl
