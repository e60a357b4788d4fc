// The lane loops of "Box Blur" on 16-bit window sums, with the exact 16-bit
// division: vector forms (SSE2, and AVX2 where the processor has it) over a
// per-lane tail; every form gives the same bytes.
#pragma once

#include <cstdint>

#include "morlith/imaging/inhouse/divide_u16.h"

namespace mrl {

// out[i] = sum[i] / d, then sum[i] += on[i] - off[i] (on and off may be null)
// for the n lanes of a row of column sums.
void emit_and_slide16(uint16_t* sum, const DivideU16& d, uint8_t* out, const uint8_t* on,
                      const uint8_t* off, int64_t n);

// out[i] = (prefix[i + ahead] - prefix[i - behind]) / d for i in [i0, i1),
// the differences taken modulo 2^16; i0 >= behind.
void emit_window_sums16(const uint16_t* prefix, int64_t ahead, int64_t behind, const DivideU16& d,
                        uint8_t* out, int64_t i0, int64_t i1);

}  // namespace mrl
