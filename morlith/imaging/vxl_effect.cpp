/*
 * Fits one effect-script effect and its values into the dispatcher's two block shapes. Each lambda
 * hands the block's image to run_vxl_effect and returns its success.
 */
#include "morlith/imaging/vxl_effect.h"

#include "morlith/imaging/block_shapes.h"

namespace mrl {

void vxl_block(int32_t effect, std::initializer_list<VxlValue> values) {
  effect_block([&](uint8_t* image, int32_t w, int32_t h) {
    return run_vxl_effect(effect, values, image, w, h);
  });
}

void alpha_separated_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values,
                               bool pre_post) {
  alpha_separated_block(
      run,
      [&](uint8_t* image, int32_t w, int32_t h) { return run_vxl_effect(effect, values, image, w, h); },
      pre_post);
}

}  // namespace mrl
