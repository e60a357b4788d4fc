// Row kernels of the fills: the plain versions (the reference) and their
// places in the lane tables (lane_kernels.h).
#pragma once

#include <cstdint>

namespace isl {

// Bit i of the words from bits[0] (bit i % 64 of word i / 64): whether the
// colour bytes of four-byte pixel i equal those of ref (its low three
// bytes); n pixels, the words' unused high bits 0.
void match_colour_bits_plain(const uint8_t* px, int64_t n, uint32_t ref, uint64_t* bits);
// The colour bytes of n four-byte pixels set to those of rgb; alpha stays.
void paint_colour_plain(uint8_t* px, int64_t n, uint32_t rgb);

// Every four-byte pixel of the n whose colour bytes equal those of ref gets
// the colour bytes of put, and its alpha too when with_alpha.
void replace_colour_plain(uint8_t* px, int64_t n, uint32_t ref, uint32_t put, bool with_alpha);

}  // namespace isl
