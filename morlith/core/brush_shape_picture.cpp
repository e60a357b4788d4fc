// Brush-shape pictures. Until the imaging layer reads files and effect
// scripts, no picture loads and the builders fall back to the round shape.
#include "morlith/core/brush_shape_picture.h"

namespace mrl {

void load_shape_picture(const char*, int32_t, bool) {}

PictureResizeResult resize_shape_picture(const uint8_t*, int32_t, int32_t, int32_t, int32_t,
                                         bool) {
  return {};
}

}  // namespace mrl
