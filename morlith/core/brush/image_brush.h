// Image brushes: a small RGBA64 picture the pick-up dab paints with, a strip
// of square frames to pick it from, its copy resized to the brush size and
// the rotated RGBA32 copy of that. The state belongs to the module, not to the
// page: creating, resizing or deleting the page leaves it alone.
#pragma once

#include <cstdint>

namespace mrl {

struct ImageBrush {
  uint16_t* picture = nullptr;  // RGBA64, width x height
  int32_t width = 0;
  int32_t height = 0;
  uint16_t* sized = nullptr;  // RGBA64, sized_width x sized_height
  int32_t sized_width = 0;
  int32_t sized_height = 0;
  uint8_t* rotation_source = nullptr;  // RGBA32 high bytes of the sized copy
  uint8_t* rotated = nullptr;          // RGBA32, the rotation source turned
  int32_t rotation_width = 0;          // size of both rotation buffers
  int32_t rotation_height = 0;
  uint8_t rotation_ready = 0;  // 1 when the rotation source matches the sized copy
  uint16_t* strip = nullptr;  // RGBA64 frames side by side, strip_width x strip_height
  int32_t strip_width = 0;
  int32_t strip_height = 0;
  int32_t frame_count = 0;  // strip_width / strip_height
};

extern ImageBrush g_image_brush;

// Frees every image-brush buffer and resets the record.
void free_image_brush();

// ---- loading (image_brush_io.cpp) ----
// A picture file whose sides are both at most N becomes the image brush.
void load_image_brush(const char* path);
// A strip of square frames (height at most N, at least one frame); the
// picture becomes a cleared frame-sized buffer.
void load_image_brush_array(const char* path);
// Writes the picture as an 8-bit RGBA PNG file at 72 dots per inch.
void save_image_brush(const char* path);
// Remakes the rotated copy: colours and alpha turned separately by the
// rotation effect, the alpha travelling through the first channel.
void rotate_image_brush(int32_t degrees);

// ---- picture and copies (image_brush.cpp) ----
// rows_rgba32 holds height rows of 4 x width bytes; nothing for a null buffer
// or sides outside 1..N.
void load_image_brush_rgba32(const uint8_t* rows_rgba32, int32_t width, int32_t height);
// Frame trunc(frame count x t), clamped to the strip, becomes the picture.
void copy_from_image_brush_array(float t);
// The picture becomes a size x size copy of the selected blend buffer.
void copy_to_image_brush();
// Remakes the sized copy; false when there is none of the brush size after.
bool size_image_brush();
// Sizes the picture and mixes it into the selected blend buffer: 0 copies,
// larger percentages keep more of the buffer.
void copy_from_image_brush(int32_t percent);
// Mixes the rotated copy into the selected blend buffer the same way.
void copy_from_image_brush_rotate(int32_t percent);
// The picture becomes a size x size opaque square of one colour.
void fill_image_brush(int32_t red, int32_t green, int32_t blue);
// Recolours the picture (an opaque white one of size x size when there is
// none), keeping its alpha.
void color_image_brush(int32_t red, int32_t green, int32_t blue);

// w x h RGBA64 pixels cleared to 0 (an undo-reducing block), or null.
uint16_t* new_rgba64(int32_t w, int32_t h);
// Replaces the picture with an owned RGBA64 buffer of w x h pixels.
void replace_image_brush_picture(uint16_t* pixels, int32_t w, int32_t h);
// Buffer weight of the blend-buffer mixes: trunc(percent x 2.559), with the
// percent clamped to 0..100.
int32_t image_brush_mix_weight(int32_t percent);

}  // namespace mrl
