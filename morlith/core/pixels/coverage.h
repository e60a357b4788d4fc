// Coverage of a write with its apply flag set: how far the selection mask
// (G16, only while enabled) and the texture (G8, whenever it exists) let a
// write change the pixel at a page position. Two rules exist; each caller uses
// the one its operation names. Both give c in 0..65535 (65535 = full write).
//
// Arithmetic: unsigned 32-bit products, logical shifts, truncation. The
// largest product, 65535 x 65534, still fits in 32 bits.
#pragma once

#include <cstdint>

#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"

namespace mrl {

constexpr uint32_t kFullCoverage = 65535u;

// 16-bit rule, texture step: t >= 128 gives full coverage, else (2t x 65535) >> 8.
inline uint32_t texture_coverage_16bit(uint32_t t) {
  return t >= 128u ? kFullCoverage : (2u * t * kFullCoverage) >> 8;
}

// 16-bit rule, mask step: a mask value m below 0xFFFF scales c by m / 65536.
inline uint32_t mask_coverage_16bit(uint32_t c, uint32_t m) {
  return m < 0xFFFFu ? (c * m) >> 16 : c;
}

// High-byte rule, texture step: 0 writes nothing, t >= 128 writes fully, else
// ((2t + 1) x 65535) >> 8.
inline uint32_t texture_coverage_high_byte(uint32_t t) {
  if (t == 0u) return 0u;
  if (t >= 128u) return kFullCoverage;
  return ((2u * t + 1u) * kFullCoverage) >> 8;
}

// High-byte rule, mask step on the mask's high byte h: 0 writes nothing, 255
// keeps c, else (c x (h + 1)) >> 8.
inline uint32_t mask_coverage_high_byte(uint32_t c, uint32_t m) {
  const uint32_t h = m >> 8;
  if (h == 0u) return 0u;
  if (h == 255u) return c;
  return (c * (h + 1u)) >> 8;
}

// The coverage planes as they stand when a write starts. The planes are
// page-sized and indexed by y x page width + x; callers keep the positions they
// ask for inside the page. The view is read-only and safe to share between the
// worker threads of a parallel loop.
struct CoveragePlanes {
  const uint16_t* mask = nullptr;    // null while the mask is disabled or absent
  const uint8_t* texture = nullptr;  // null when there is no texture
  int32_t page_width = 0;
  int32_t page_height = 0;

  // True when either plane limits writes.
  bool active() const { return mask != nullptr || texture != nullptr; }

  bool inside(int64_t x, int64_t y) const {
    return x >= 0 && y >= 0 && x < page_width && y < page_height;
  }

  static uint64_t index(int64_t x, int64_t y, int32_t page_width) {
    return static_cast<uint64_t>(y) * static_cast<uint64_t>(page_width) + static_cast<uint64_t>(x);
  }

  // 16-bit rule at plane index i.
  uint32_t rule_16bit(uint64_t i) const {
    uint32_t c = kFullCoverage;
    if (texture) c = texture_coverage_16bit(texture[i]);
    if (mask) c = mask_coverage_16bit(c, mask[i]);
    return c;
  }

  // High-byte rule at plane index i.
  uint32_t rule_high_byte(uint64_t i) const {
    uint32_t c = kFullCoverage;
    if (texture) c = texture_coverage_high_byte(texture[i]);
    if (mask) c = mask_coverage_high_byte(c, mask[i]);
    return c;
  }

  uint32_t rule_16bit_at(int64_t x, int64_t y) const { return rule_16bit(index(x, y, page_width)); }
  uint32_t rule_high_byte_at(int64_t x, int64_t y) const {
    return rule_high_byte(index(x, y, page_width));
  }
};

// The planes that limit a write now: the mask only while it is enabled, the
// texture whenever it exists. Without a page neither plane is offered.
inline CoveragePlanes current_coverage() {
  CoveragePlanes p;
  if (g_page.width <= 0 || g_page.height <= 0) return p;
  p.page_width = g_page.width;
  p.page_height = g_page.height;
  p.mask = (g_mask.enabled != 0) ? g_mask.mask : nullptr;
  p.texture = g_mask.texture;
  return p;
}

// Coverage for a write with the given apply flag: inactive (plain write) when
// the flag is clear, or when the mask is off and there is no texture.
inline CoveragePlanes coverage_for_write(bool apply) {
  return apply ? current_coverage() : CoveragePlanes{};
}

}  // namespace mrl
