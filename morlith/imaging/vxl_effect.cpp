#include "morlith/imaging/vxl_effect.h"

#include "effectscript/effectscript.h"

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

}  // namespace mrl
