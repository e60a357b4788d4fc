// Loading brush-shape pictures into the shape cache (effect scripts or image
// files, then the rotation effect) and resizing them to the brush size.
#pragma once

#include <cstdint>
#include <memory>

#include "morlith/core/alloc.h"

namespace mrl {

struct HeapDeleter {
  void operator()(uint8_t* p) const { heap_free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t, HeapDeleter>;

// A pixel block of the imaging layer, released with GlobalFree.
struct GlobalDeleter {
  void operator()(void* p) const;
};
using GlobalBlock = std::unique_ptr<void, GlobalDeleter>;

// Reads an image file through the imaging layer into a block of w x h RGBA32
// pixels; null (w and h untouched) when it cannot be opened or read.
GlobalBlock read_picture_file(const char* path, int32_t& w, int32_t& h);

// Turns w x h 4-byte pixels in place about their centre by the rotation effect
// of the effect-script layer (counter-clockwise degrees, scale 100); true when
// the effect ran.
bool rotate_by_effect(uint8_t* px, int32_t w, int32_t h, int32_t degrees);

// Loads path into the (empty) shape cache and rotates it. The original
// builder reads pictures only and records the rotation only when a picture
// was loaded; the current one tries an effect script first and always
// records the rotation.
void load_shape_picture(const char* path, int32_t rotation, bool original);

struct PictureResizeResult {
  bool attempted = false;  // a resampler ran (successfully or not)
  HeapBytes grey;          // s x s grey levels, null on failure
};
// Resizes a w x h RGBA32 picture to s x s and converts it to grey; blur >= 1
// runs "Value Blur" on a copy first (current builder only).
PictureResizeResult resize_shape_picture(const uint8_t* picture, int32_t w, int32_t h, int32_t s,
                                         int32_t blur, bool original);

}  // namespace mrl
