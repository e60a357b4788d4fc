// Blocks over the effect-script library: one numbered effect on the source as
// it stands (the library sees BGRA), or the alpha and the colour moved by the
// same effect in two passes.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "morlith/imaging/shapes/page_images.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

// One complete run of an effect on a W x H image of 4-byte pixels in place;
// true when the image holds the result.
using EffectRun = FnRef<bool(uint8_t* image, int32_t w, int32_t h)>;

// Red and blue of the source swapped; the effect; swapped back (also after a
// failure); on success the source is loaded. No refill.
void effect_block(FilterRun& run, const char* what, EffectRun effect);
// The alpha in a pass of its own through byte 0 of a refilled source, the
// colour in a second pass on a refilled (premultiplied when asked) source; on
// success the alpha is written back, [un-premultiplied], and loaded. The alpha
// plane is a temporary of the run.
void alpha_separated_block(FilterRun& run, const char* what, EffectRun effect, Premultiply pre);

// The same two shapes with one numbered effect and its values.
void vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values);
// The effect on the refilled source, premultiplied before it and
// un-premultiplied after it (before the load).
void premultiplied_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values);
void alpha_separated_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values,
                               Premultiply pre);

}  // namespace mrl
