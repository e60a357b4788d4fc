// What a dab reads of the brush records, derived in one place for the colour
// dab and the mask dab: pick-up, opacity, strengths, the primary colour,
// rotation, modes and locks.
#pragma once

#include <algorithm>
#include <cstdint>

#include "morlith/core/brush/brush.h"

namespace mrl {

struct DabBrushInputs {
  bool pickup = false;  // blend strength not 0 and pick-up not disabled for this dab
  int32_t density_threshold = 0;
  bool opacity_scaled = false;  // opacity below 100
  uint32_t opacity_factor = 0;  // 0..128
  bool solid = false, image_brush = false;
  bool rotate = false;
  float sin = 0.0f, cos = 0.0f;
  uint32_t strength = 0, strength_complement = 0;  // 0..256 each; 0 without pick-up
  bool remix = false;                              // only with pick-up
  uint32_t primary = 0, primary_complement = 0;    // 0..256 each
  bool color_lock = false, blob_lock = false;
  uint32_t alpha_level = 0;  // 0 = off, else 1..65535
};

inline DabBrushInputs dab_brush_inputs(const BrushState& b) {
  const auto strength = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 256)); };
  DabBrushInputs in;
  in.pickup = b.blend_strength != 0 && !b.blend_disabled;
  in.density_threshold = b.density_threshold;
  in.opacity_scaled = b.opacity < 100;
  in.opacity_factor = static_cast<uint32_t>(std::clamp(b.opacity_factor, 0, 128));
  in.solid = b.solid_brush_mode != 0;
  in.image_brush = b.image_brush_mode != 0;
  in.rotate = b.rotate_mode == 1;
  in.sin = b.rotate_sin;
  in.cos = b.rotate_cos;
  if (in.pickup) {
    in.strength = strength(b.blend_strength);
    in.strength_complement = strength(b.blend_complement);
    in.remix = b.remix != 0;
  }
  in.primary = strength(b.primary_strength);
  in.primary_complement = strength(b.primary_complement);
  in.color_lock = b.color_lock != 0;
  in.blob_lock = b.blob_lock != 0;
  in.alpha_level = b.alpha_level > 0 ? static_cast<uint32_t>(std::min(b.alpha_level, 65535)) : 0u;
  return in;
}

// A shape value weighted by the opacity: (c x factor) >> 7 below 100 %. With
// the factor at most 128 the result stays within 16 bits.
[[gnu::always_inline]] inline uint32_t dab_opacity(uint32_t c, bool scaled, uint32_t factor) {
  return scaled ? (c * factor) >> 7 : c;
}
[[gnu::always_inline]] inline uint32_t dab_opacity(uint32_t c, const DabBrushInputs& in) {
  return dab_opacity(c, in.opacity_scaled, in.opacity_factor);
}

// A per-pixel vary table is read from a random start below N for up to s
// bytes a row: a table too short for that (or missing) is not used.
inline bool vary_table_usable(int32_t amount, const RandArrayByte& t, int64_t n) {
  return amount > 0 && t.data && t.length >= 2 * n;
}

}  // namespace mrl
