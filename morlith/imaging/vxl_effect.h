// The effect-script block shapes of the filter dispatcher.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "morlith/imaging/filter_settings.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

// The effect-script block shapes with one effect: on IPLSrcBuffer32 as it
// stands (red and blue swapped around the run), and alpha-separated on the
// refilled layer (see block_shapes.h).
void vxl_block(int32_t effect, std::initializer_list<VxlValue> values);
void alpha_separated_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values,
                               bool pre_post);

}  // namespace mrl
