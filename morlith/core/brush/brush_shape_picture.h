// Loading brush-shape pictures into the shape cache (effect scripts or image
// files, then the rotation effect) and resizing them to the brush size.
#pragma once

#include <cstdint>
#include <memory>

#include "morlith/core/page/alloc.h"
#include "morlith/outside/library_calls.h"

namespace mrl {

// Renders an effect-script file into a new RGBA32 picture from the
// undo-reducing allocator (render_effect_script). True when the script loaded.
bool render_script_picture(const char* path, HeapBytes& rgba, int32_t& w, int32_t& h);

// Loads path into the (empty) shape cache and rotates it. The original
// builder reads pictures only and records the rotation only when a picture
// was loaded; the current one tries an effect script first and always
// records the rotation.
void load_shape_picture(const char* path, int32_t rotation, bool original);

// The blur of a shape picture: "Value Blur" of the in-house filter library,
// which sits above the core and registers itself here when the engine loads.
// It blurs `picture` (w x h RGBA32) in place; `source` is the unblurred copy.
using ShapePictureBlur = void (*)(const uint8_t* source, uint8_t* picture, int32_t w, int32_t h,
                                  int32_t strength);
void set_shape_picture_blur(ShapePictureBlur blur);

struct PictureResizeResult {
  bool attempted = false;  // a resampler ran (successfully or not)
  HeapBytes grey;          // s x s grey levels, null on failure
};
// Resizes a w x h RGBA32 picture to s x s and converts it to grey; blur >= 1
// runs "Value Blur" on a copy first (current builder only).
PictureResizeResult resize_shape_picture(const uint8_t* picture, int32_t w, int32_t h, int32_t s,
                                         int32_t blur, bool original);

}  // namespace mrl
