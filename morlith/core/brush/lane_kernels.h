// Lane kernels: the dab's row kernels and the blend-buffer mix over SSE4.1 or
// AVX2 lanes, chosen when the engine loads from what the processor has. The
// plain kernels (dab_kernels.h, blend_buffer_mix.cpp) stay the reference:
// every lane kernel gives their values bit for bit, and they run where the
// processor has neither instruction set.
//
// A lane row works in two parts. The scalar part (dab_row_inputs.cpp) does
// what is per pixel and sequential: the scale map and rotation, the grain
// and coverage of a rotated or pick-up dab, the brush colour with its
// per-pixel variation (whose table position advances only over painted
// pixels) and the random draws. The lane part mixes, remixes and writes
// several pixels at once. Without pick-up, variation or rotation the lane
// part reads the shape, grain, texture and mask rows itself and the scalar
// part only gathers the shape row of a scaled dab.
#pragma once

#include <cstdint>

#include "morlith/core/brush/dab.h"
#include "morlith/core/brush/mix_codes.h"

namespace mrl {

enum class LaneIsa : uint8_t { kPlain, kSse41, kAvx2 };

// The widest set the processor runs.
LaneIsa best_lane_isa();
// The set in use: the best one, unless set_lane_isa chose a narrower one.
LaneIsa lane_isa();
// Chooses the set for the dab and the blend-buffer mix (tests and benchmarks
// compare them); a set the processor lacks falls back to the best it has.
void set_lane_isa(LaneIsa isa);
const char* lane_isa_name(LaneIsa isa);

// Widest lane count of any set: the row inputs are padded by it.
constexpr int32_t kMaxLanes = 8;

// Per-row inputs of the lane part, one set per thread, each array at least
// s + kMaxLanes long. Full rows: for every dab column k, the coverage c (0:
// the pixel is skipped), the mask value (the alpha cap), the brush colour and
// the blend-buffer pixel's index. Lean rows of a scaled dab: the shape values
// and grain bytes of the row's columns.
struct DabRowInputs {
  uint32_t* c = nullptr;
  uint32_t* mv = nullptr;
  uint32_t* b[3] = {};
  uint32_t* sA = nullptr;
  uint32_t* buffer = nullptr;
  uint16_t* shape = nullptr;
  uint8_t* grain = nullptr;
};
DabRowInputs& dab_row_inputs(int32_t s);

// Shape values and grain bytes of columns k_begin..k_end - 1 of row r,
// through the scale map, from index 0, followed by kMaxLanes zeros.
void gather_shape_row(const DabParams& p, int32_t r, int32_t k_begin, int32_t k_end, DabRowInputs& in);
// Every column of row r of a full dab through the brush colour; draws the
// row's vary-table positions. Entries s..s + kMaxLanes - 1 are zero.
void gather_full_row(const DabParams& p, int32_t r, DabRowInputs& in);

// One row of the blend-buffer mix: count pixels of the buffer row and the
// page row, the mask row (null while the mask is off), k = amount x 256
// limited to 65535.
using BlendMixRowFn = void (*)(uint16_t* buffer, const uint16_t* plane, const uint16_t* mask, int64_t count,
                               uint32_t k, const MixParams& params);

// One row of kernels per mix code, in the order of kMixCodes, and the kernels
// of codes without an entry.
struct LaneKernelRow {
  int32_t code;
  DabRowFn lean, full;
  BlendMixRowFn mix;
};
struct LaneKernelTable {
  LaneKernelRow rows[kMixCodeCount];
  DabRowFn lean_low, full_low;    // a code up to 33 without an entry (weighted)
  DabRowFn lean_high, full_high;  // a code above 33 without an entry (the brush colour)
  BlendMixRowFn mix_keep;         // a code without an entry keeps the buffer colour
  // q[i] := min(floor(x[i] / d[i]), 65535) (65535 for d[i] = 0), the lane
  // division every kernel uses; for the tests that hold it to the integer one.
  void (*quotients)(const uint32_t* x, const uint32_t* d, uint32_t* q, int64_t n);
};

const LaneKernelTable& lane_kernels_sse41();
const LaneKernelTable& lane_kernels_avx2();
// The table of the set in use; null for the plain kernels.
const LaneKernelTable* lane_kernels();

// True when the lane kernels give the plain kernel's pixels for this dab:
// every dab but a remixing one whose row can reach one blend-buffer pixel
// twice (rotation, or a scale map that repeats a column), where each pixel
// must see the previous one's remix.
inline bool dab_lanes_fit(const DabParams& p) {
  return !(p.pickup && p.remix && (p.rotate || !p.map_increasing));
}

}  // namespace mrl
