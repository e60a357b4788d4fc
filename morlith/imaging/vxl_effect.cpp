#include "morlith/imaging/vxl_effect.h"

#include "effectscript/effectscript.h"
#include "morlith/imaging/block_shapes.h"

namespace mrl {

bool run_vxl_effect(int32_t effect, std::initializer_list<VxlValue> values, uint8_t* pixels,
                    int32_t width, int32_t height) {
  if (!pixels || width <= 0 || height <= 0) return false;
  if (!VXL_Initialize()) return false;
  bool ok = false;
  if (VXL_AddEffect(effect, 1)) {
    for (const VxlValue& v : values) VXL_SetEffectValue(0, v.index, v.value);
    ok = VXL_ExecuteScriptOnImage(pixels, width, height) != 0;
  }
  VXL_Finish();
  return ok;
}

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
