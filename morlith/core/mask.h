// Selection mask (G16) and texture (G8) planes with their flags and options.
#pragma once

#include <cstdint>

namespace mrl {

struct MaskOptions {
  int32_t first_r = 0, first_g = 0, first_b = 0;     // 8-bit values << 8
  int32_t second_r = 0, second_g = 0, second_b = 0;  // 8-bit values << 8
  int32_t solid = 0;                                 // 0 = half-strength tint
};

struct MaskState {
  uint16_t* mask = nullptr;    // page-sized; 0xFFFF = fully paintable
  uint8_t* texture = nullptr;  // page-sized, values 4..250, or none
  uint8_t enabled = 0;
  uint8_t displayed = 0;
  uint8_t mask_maker = 0;      // one-shot: next dab paints into the mask
  MaskOptions options;
};

extern MaskState g_mask;

// Builds the texture plane from a slot's layer (MRL_CreateTexture).
void create_texture(int32_t slot);
// Frees the texture plane (MRL_DeleteTexture).
void delete_texture();

}  // namespace mrl
