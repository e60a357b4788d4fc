// The 20 pick-up planes of smudging and mixing brushes.
#pragma once

#include <cstdint>

#include "morlith/core/layers.h"

namespace mrl {

constexpr int32_t kBlendBuffers = 20;

struct BlendBuffers {
  LayerRecord buffers[kBlendBuffers];  // pixels N x N RGBA64, stride 4N
  int32_t count = 0;                   // the first count records hold pixels
  int32_t selected = 0;
};

extern BlendBuffers g_blend;

// MRL_SetBlendBufferCount: (re)allocates the first n buffers cleared to 0 and
// selects buffer 0.
void set_blend_buffer_count(int32_t n);

// The selected buffer when the count is above 0 and it has pixels, else null.
LayerRecord* selected_blend_buffer();

}  // namespace mrl
