// One run of a numbered effect of the effect-script library on a buffer of
// 4-byte BGRA pixels: initialise, add the effect, set its values, execute,
// finish. A failed step ends the run (finishing it when it had started).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "morlith/imaging/filter_settings.h"

namespace mrl {

struct VxlValue {
  int32_t index;  // 3..19
  int32_t value;
};

// True when the image, changed in place, holds the result.
bool run_vxl_effect(int32_t effect, std::initializer_list<VxlValue> values, uint8_t* pixels,
                    int32_t width, int32_t height);

// The effect-script block shapes with one effect: on IPLSrcBuffer32 as it
// stands (red and blue swapped around the run), and alpha-separated on the
// refilled layer (see block_shapes.h).
void vxl_block(int32_t effect, std::initializer_list<VxlValue> values);
void alpha_separated_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values,
                               bool pre_post);

}  // namespace mrl
