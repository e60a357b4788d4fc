// Resampling kernels by method code.
#pragma once

#include <cstdint>

namespace isl {

struct Kernel {
  double (*fn)(double x);  // weight at distance x (source pixels)
  double support;          // fn is 0 beyond +-support
  bool area;               // exact area coverage instead of a kernel
};

// Null for an unknown code.
const Kernel* kernel_for(int32_t code);

// Tests: false sends the triangle's halving and doubling of 8-bit RGBA down
// the general path too (the default is true).
void set_resize_shortcuts(bool on);

bool resize(const uint8_t* src, int64_t sw, int64_t sh, int64_t src_row, uint8_t* dst, int64_t dw,
            int64_t dh, int64_t dst_row, int32_t bpp, const Kernel& k);

}  // namespace isl
