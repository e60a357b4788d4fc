// The engine's shared calls into the imaging and effect-script layers: reading
// a picture file to RGBA32, one numbered effect on a BGRA buffer, and rendering
// an effect-script file. Every caller (brush shapes, grain textures, image
// brushes, filters) goes through these so each calling order lives once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace mrl {

// The allocator a caller hands in for the pictures made here: n bytes, null on
// failure; the block is released with std::free.
using ByteAllocator = uint8_t* (*)(int64_t n);

// A pixel block of the imaging layer, released with GlobalFree.
struct GlobalDeleter {
  void operator()(void* p) const;
};
using GlobalBlock = std::unique_ptr<void, GlobalDeleter>;

// Reads an image file through the imaging layer into a block of w x h RGBA32
// pixels; null (w and h untouched) when it cannot be opened or read.
GlobalBlock read_picture_file(const char* path, int32_t& w, int32_t& h);

struct VxlValue {
  int32_t index;  // 3..19
  int32_t value;
};

// One run of a numbered effect on w x h 4-byte pixels in place: initialise, add
// the effect, set its values, execute, finish. True when the image holds the
// result; a failed step ends the run and leaves the image as it was.
bool run_vxl_effect(int32_t effect, std::initializer_list<VxlValue> values, uint8_t* pixels,
                    int32_t width, int32_t height);

// Turns w x h 4-byte pixels in place about their centre by the rotation effect
// (51; counter-clockwise degrees, scale 100); true when the effect ran.
bool rotate_by_effect(uint8_t* px, int32_t w, int32_t h, int32_t degrees);

// Renders an effect-script file: initialise, load, init buffers, read the
// header, render into a w x h picture from `alloc`, finish. Returns true when
// the script loaded; *rgba then holds the picture as RGBA32 (red and blue
// swapped back from the library's order), owned by the caller, or null when
// its size is empty or the picture could not be allocated.
bool render_effect_script(const char* path, ByteAllocator alloc, uint8_t** rgba, int32_t& w,
                          int32_t& h);

}  // namespace mrl
