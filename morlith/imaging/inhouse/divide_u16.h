// Exact division of 16-bit numbers by an invariant divisor through a
// multiply: Granlund and Montgomery's round-up method ("Division by invariant
// integers using multiplication", 1994, figure 4.1). With l = ceil(log2 d),
// m = floor(2^16 (2^l - d) / d) + 1 and t = (n x m) >> 16,
//   n / d = (t + ((n - t) >> min(l, 1))) >> max(l - 1, 0)
// for every n below 2^16 and every d from 1 to 2^16 - 1. Every step stays in
// 16 bits, so vector loops run it on 16-bit lanes.
#pragma once

#include <cstdint>

namespace mrl {

struct DivideU16 {
  uint16_t m = 1;
  uint8_t shift1 = 0, shift2 = 0;

  explicit DivideU16(uint32_t d) {
    uint32_t l = 0;
    while ((uint32_t{1} << l) < d) ++l;
    m = static_cast<uint16_t>(((uint32_t{1} << 16) * ((uint32_t{1} << l) - d)) / d + 1);
    shift1 = static_cast<uint8_t>(l < 1 ? l : 1);
    shift2 = static_cast<uint8_t>(l > 1 ? l - 1 : 0);
  }

  uint16_t operator()(uint16_t n) const {
    const auto t = static_cast<uint16_t>((uint32_t{n} * m) >> 16);
    return static_cast<uint16_t>((t + static_cast<uint16_t>((n - t) >> shift1)) >> shift2);
  }
};

}  // namespace mrl
