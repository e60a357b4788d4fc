#include "morlith/imaging/vxl_effect.h"

#include <cmath>
#include <limits>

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

int32_t effect_value(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace mrl
