// Exports of the tone adjustments: hue / saturation / lightness (value) shifts
// of a caller's RGBA32 buffer and the photo-pop chain on the current layer.
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/imaging/filters/tone_adjust.h"
#include "morlith/imaging/filters/tone_blocks.h"

using namespace mrl;

extern "C" {

void MRL_ProcessBuffer_HSLAdjust(uint8_t* pixels, int32_t width, int32_t height, int32_t hue,
                                 int32_t saturation, int32_t lightness) {
  guarded_void("MRL_ProcessBuffer_HSLAdjust Excpt",
               [&] { hsl_adjust_buffer(pixels, width, height, hue, saturation, lightness); });
}

void MRL_ProcessBuffer_HSVAdjust(uint8_t* pixels, int32_t width, int32_t height, int32_t hue,
                                 int32_t saturation, int32_t value) {
  guarded_void("MRL_ProcessBuffer_HSVAdjust Excpt",
               [&] { hsv_adjust_buffer(pixels, width, height, hue, saturation, value); });
}

// No failure text of its own.
void MRL_IPLPhotoPop(int32_t level, double saturation, int32_t twice) {
  guarded_quiet_void([&] {
    FilterRun run;
    photo_pop(run, level, saturation, twice);
  });
}

}  // extern "C"
