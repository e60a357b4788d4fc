// The dab: one stamp of the brush into the paint layer (or the current
// layer), and the mask dab that paints the selection mask instead.
//
// MRL_DrawDabGrit prepares every per-dab value once (DabParams) and then runs
// a row kernel over the dab's rows, in parallel for dabs large enough to
// earn the threads (kDabGrain).
// The row kernels are specialised per mix code and option set; a kernel reads
// only DabParams and the planes it points to, and each row writes only its own
// target row (and, without rotation, its own blend-buffer row). Where the
// processor has SSE4.1 or AVX2, the lane kernels of lane_kernels.h run in
// their place with the same values.
#pragma once

#include <cstdint>

#include "morlith/core/brush/dab_inputs.h"
#include "morlith/core/brush/mix_codes.h"
#include "platform/threads/parallel.h"

namespace mrl {

// Rows of a dab run in parallel from this many pixels (rows x columns) on,
// at least per_thread pixels a thread: a sleeping worker starts some tens of
// microseconds after it is woken, so a dab of size 301 (90 thousand pixels)
// paints in 1.0-1.1 ms a batch of 11 on every core against 2.2 ms on one
// and 1.1-1.4 ms on two threads; smaller dabs (size 181 and below) run on
// the calling thread (bench/dab_bench.cpp, quiet
// machine, 8 cores).
constexpr par::Grain kDabGrain{1 << 15, 1 << 12};
// kDabGrain counts lane-kernel pixels; a plain-kernel pixel counts as this
// many. On one thread the plain kernels paint 81-105 Mpx/s at sizes 101 and
// 301 against 350-680 for the lanes, so a plain dab of size 101 costs about
// what a lane dab of size 301 does: on every core it paints a batch in
// 4.8-6.0 ms against 8.8-15.4 ms on the calling thread alone, while size 36
// gains nothing at any weight (bench/dab_bench.cpp, quiet machine, 8 cores).
constexpr int64_t kPlainPixelCost = 4;

// A dab centre farther than this from the page's origin is taken as this far:
// such a dab lies wholly outside any page either way, and every coordinate
// derived from the centre (its rectangle, a pixel's column or row) then stays
// far inside 32 bits.
constexpr int32_t kFarOutside = 1 << 30;
inline int32_t dab_centre(int32_t v) { return v < -kFarOutside ? -kFarOutside : v > kFarOutside ? kFarOutside : v; }

// The brush's part (DabBrushInputs: pick-up, opacity, strengths, primary,
// rotation, modes, locks) comes from dab_brush_inputs; the rest is the dab's.
struct DabParams : DabBrushInputs {
  // Target plane (page-sized RGBA64).
  uint16_t* target = nullptr;
  int64_t stride = 0;  // 16-bit values per row
  int32_t width = 0, height = 0;

  // Rectangle and shape geometry.
  int32_t x0 = 0, y0 = 0;  // top-left page pixel
  int32_t s = 0;           // scaled size: rows and columns stamped
  int32_t size = 0;        // brush size: the shape square
  int32_t half = 0;        // trunc(size / 2), centre of rotation
  int32_t n = 0;           // maximum dab size: shape, grain and buffer row pitch
  const int32_t* map = nullptr;  // scale map, s entries below size
  bool map_identity = false;      // map[k] = k: shape columns are dab columns
  bool map_increasing = false;    // no two dab columns read one shape column
  bool crosses_edge = false;

  // Shape and grain.
  const uint16_t* shape = nullptr;  // N x N
  const uint8_t* grain = nullptr;   // grain position; null = no grain test

  // Coverage planes (page-sized), null when absent or disabled.
  const uint8_t* texture = nullptr;
  const uint16_t* mask = nullptr;
  bool paint_regime = false;

  // Colour.
  uint32_t colour[4] = {};  // dab colour after the per-dab variation
  uint16_t* blend = nullptr;  // selected blend buffer, N x N, row 4N
  uint32_t premix[4] = {};  // primary strength x dab colour
  int32_t pix_vary = 0;     // amount; 0 when off or when the table is missing
  const uint8_t* pix_vary_table = nullptr;
  int32_t lum_vary = 0;
  const uint8_t* lum_vary_table = nullptr;
  // Vary-table offsets of the rows of a full dab, two a row (colour, then
  // luminance), drawn on the calling thread in row order before the rows run
  // so that the picture does not depend on the threads; null: a row draws
  // its own.
  const int32_t* row_draws = nullptr;

  // Mix.
  int32_t code = 0;
  MixFamily family = MixFamily::kLow;
  MixBody body = nullptr;     // codes 34 and above; the brush body for unknown codes
  uint32_t amount = 0, inverse = 0;  // mix amount clamped to 0..256 and 256 - it
  MixParams mix;
  bool erase = false;

  // Target write.
  bool alpha_ok = false;  // alpha may be written at all
};

using DabRowFn = void (*)(const DabParams&, int32_t);

// True when the dab needs the full kernel: pick-up, per-pixel variation or rotation.
inline bool dab_needs_full(const DabParams& p) {
  return p.pickup || p.pix_vary > 0 || p.lum_vary > 0 || p.rotate;
}

// The specialised kernel for the dab's mix code and options.
DabRowFn select_dab_row(const DabParams& p);
// Rows of the dab the kernel must run: all of them for the full kernel, only
// those inside the page otherwise.
void dab_row_range(const DabParams& p, int32_t& first, int32_t& last);
// Runs the dab's rows, in parallel when kDabGrain says so (serially with
// rotation and remix, where two rows can share a blend-buffer pixel).
void run_dab_rows(const DabParams& p);

// Per-dab steps after the current colour and the mask hand-over: fills p and
// grows the dirty rectangle and paint-layer extents. False when the dab is
// refused (no target of the page size, no shape, pick-up without a buffer).
bool prepare_dab(int32_t x, int32_t y, DabParams& p);
// A new grain pattern (never the one in use) at a random offset, when the
// brush has grain and its countdown has run out; the same for both dabs.
void change_grain_pattern();

void draw_dab_grit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
void draw_dab_grit_mask(int32_t x, int32_t y);

}  // namespace mrl
