// Image brushes: the picture and its strip of frames, the copies to and from
// the selected blend buffer, the sized copy and the one-colour brushes.
#include "morlith/core/brush/image_brush.h"

#include <algorithm>
#include <cstring>

#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/pixels/pixel_formats.h"

namespace mrl {

// The module's one image-brush record. Its buffers are owned here and released only through
// free_image_brush, or by replace_image_brush_picture for the picture.
ImageBrush g_image_brush;

namespace {

// Frees before resetting: assigning an empty ImageBrush first would drop the pointers and leak
// every buffer.
void reset_image_brush() {
  free_image_brush();
  g_image_brush = ImageBrush{};
}

// Initialising this constant registers reset_image_brush with own_state during static
// initialisation; nothing else in the shown code reads its value.
const bool g_image_brush_registered =
    own_state("image brush", StateLayer::core, 23, reset_image_brush, {held(g_image_brush)});

// Resampling methods of the sized copy: area average when shrinking,
// Lanczos3 otherwise.
constexpr int32_t kShrinkMethod = IS_RESIZE_AREA_AVERAGE;
constexpr int32_t kGrowMethod = IS_RESIZE_LANCZOS3;

// Zeroing the sides matters as much as the pointer: size_image_brush compares them with the brush
// size to decide whether the copy can be reused.
void free_sized_copy(ImageBrush& b) {
  heap_free(b.sized);
  b.sized = nullptr;
  b.sized_width = 0;
  b.sized_height = 0;
}

// Both sides must lie in 1..max_dab; a zero or negative side is refused here, before any
// allocation.
bool fits_dab(int32_t w, int32_t h) {
  return w > 0 && h > 0 && w <= g_page.max_dab && h <= g_page.max_dab;
}

// Mixes src (w x h pixels, 4 channels each, src_row values a row) into the
// selected blend buffer, clipped to the buffer: t = 0 copies, otherwise
// (buffer x t + src x (255 - t)) >> 8. widen turns 8-bit channels into
// v x 256 first.
template <class T>
void mix_into_blend_buffer(const T* src, int32_t w, int32_t h, int64_t src_row, int32_t t,
                           uint32_t widen) {
  // Only the overlap of source and buffer is touched. Each row copies min(w, buffer width) pixels;
  // the rest of the buffer keeps its values.
  LayerRecord* bb = selected_blend_buffer();
  if (!src || !bb) return;
  const int32_t rows = std::min(h, bb->height);
  const int64_t values = static_cast<int64_t>(std::min(w, bb->width)) * 4;
  if (rows <= 0 || values <= 0) return;
  // keep + take is 255, while the shift divides by 256. With t = 127, buffer 1000 and source 2000,
  // (127000 + 256000) >> 8 gives 1496.
  const uint32_t keep = static_cast<uint32_t>(t), take = 255u - keep;
  for (int32_t r = 0; r < rows; ++r) {
    // src_row counts elements of T, not bytes. The buffer's row_stride likewise counts uint16_t
    // values.
    const T* s = src + r * src_row;
    uint16_t* d = bb->pixels + static_cast<int64_t>(r) * bb->row_stride;
    for (int64_t i = 0; i < values; ++i) {
      const uint32_t v = static_cast<uint32_t>(s[i]) * widen;
      const uint32_t out = t == 0 ? v : (static_cast<uint32_t>(d[i]) * keep + v * take) >> 8;
      d[i] = static_cast<uint16_t>(std::min(out, 65535u));
    }
  }
}

}  // namespace

// A zero pixel count gives null without allocating. The clear covers values x 2 bytes, because
// each channel is 16 bits.
uint16_t* new_rgba64(int32_t w, int32_t h) {
  const uint64_t values = pixel_count(w, h) * 4u;
  if (values == 0) return nullptr;
  uint16_t* p = x_NewShortUndoReduce(static_cast<int64_t>(values));
  if (p) std::memset(p, 0, values * 2u);
  return p;
}

void free_image_brush() {
  ImageBrush& b = g_image_brush;
  heap_free(b.picture);
  heap_free(b.sized);
  heap_free(b.rotation_source);
  heap_free(b.rotated);
  heap_free(b.strip);
  b = ImageBrush{};
}

// Takes ownership of pixels and frees the old picture. The sized and rotated copies are left as
// they were, so they describe the old picture until size_image_brush runs again.
void replace_image_brush_picture(uint16_t* pixels, int32_t w, int32_t h) {
  ImageBrush& b = g_image_brush;
  heap_free(b.picture);
  b.picture = pixels;
  b.width = w;
  b.height = h;
}

// 100% gives trunc(255.9) = 255, 50% gives 127 and 0% gives 0, which makes the mix a plain copy.
int32_t image_brush_mix_weight(int32_t percent) {
  percent = std::clamp(percent, 0, 100);
  return static_cast<int32_t>(static_cast<float>(percent) * 2.559f);
}

void load_image_brush_rgba32(const uint8_t* rows_rgba32, int32_t width, int32_t height) {
  if (!rows_rgba32 || !fits_dab(width, height)) return;
  uint16_t* pic = new_rgba64(width, height);
  if (!pic) return;
  RGBA32ToRGBA64Rows(rows_rgba32, pic, width, height);
  replace_image_brush_picture(pic, width, height);
}

// The check refuses strips too narrow for frame_count square frames of the strip's height.
void copy_from_image_brush_array(float t) {
  ImageBrush& b = g_image_brush;
  const int32_t side = b.strip_height;
  if (!b.picture || !b.strip || b.frame_count <= 0 || side <= 0 ||
      pixel_count(b.frame_count, side) > static_cast<uint64_t>(b.strip_width))
    return;
  // Negative and NaN fractions give the first frame, 1 and above the last.
  const float f = static_cast<float>(b.frame_count) * t;
  // With 4 frames, t = 0.6 gives f = 2.4 and frame 2, and t = 1.0 gives f = 4 and frame 3. A NaN
  // fails both comparisons, so it keeps frame 0.
  int32_t k = 0;
  if (f >= static_cast<float>(b.frame_count)) k = b.frame_count - 1;
  else if (f > 0.0f) k = std::min(static_cast<int32_t>(f), b.frame_count - 1);
  // A picture of another size (loaded or captured since the strip) is
  // replaced by a frame-sized one, so the copy never leaves the strip.
  if (b.width != side || b.height != side) {
    uint16_t* pic = new_rgba64(side, side);
    if (!pic) return;
    replace_image_brush_picture(pic, side, side);
  }
  // Frame k begins k x side pixels into each strip row; each picture row takes side x 4 values
  // from there.
  const int64_t frame_values = static_cast<int64_t>(side) * 4;
  const int64_t strip_row = static_cast<int64_t>(b.strip_width) * 4;
  for (int32_t r = 0; r < side; ++r)
    std::memcpy(b.picture + r * frame_values, b.strip + r * strip_row + k * frame_values,
                static_cast<size_t>(frame_values) * 2u);
}

// Rows and columns outside the blend buffer stay cleared to 0, so a small buffer gives a
// transparent border. Each pixel is 8 bytes.
void copy_to_image_brush() {
  const int32_t size = g_brush.size;
  uint16_t* pic = new_rgba64(size, size);
  if (!pic) return;
  if (const LayerRecord* bb = selected_blend_buffer()) {
    const int32_t rows = std::min(size, bb->height);
    const int32_t cols = std::min(size, bb->width);
    for (int32_t r = 0; r < rows && cols > 0; ++r)
      std::memcpy(pic + static_cast<int64_t>(r) * size * 4,
                  bb->pixels + static_cast<int64_t>(r) * bb->row_stride,
                  static_cast<size_t>(cols) * 8u);
  }
  replace_image_brush_picture(pic, size, size);
}

// Reuses the sized buffer when its sides already equal the brush size. Only a failed allocation
// returns false; a failed resample still returns true, with a cleared copy.
bool size_image_brush() {
  ImageBrush& b = g_image_brush;
  const int32_t size = g_brush.size;
  if (!b.picture || size <= 0) return false;
  if (b.sized && (b.sized_width != size || b.sized_height != size)) free_sized_copy(b);
  if (!b.sized) {
    b.sized = new_rgba64(size, size);
    if (!b.sized) {
      b.rotation_ready = 0;
      return false;
    }
    b.sized_width = size;
    b.sized_height = size;
  }
  const uint64_t values = pixel_count(size, size) * 4u;
  if (b.width == size && b.height == size) {
    std::memcpy(b.sized, b.picture, values * 2u);
  } else {
    // Only the width picks the method: when size < width the picture is area-averaged, otherwise
    // it is resampled with Lanczos3.
    const int32_t method = size < b.width ? kShrinkMethod : kGrowMethod;
    const int32_t ok = is5_ResizeImage(reinterpret_cast<const uint8_t*>(b.picture), b.width,
                                       b.height, 8 * b.width, reinterpret_cast<uint8_t*>(b.sized),
                                       size, size, 8 * size, 8, method, 0);
    if (!ok) std::memset(b.sized, 0, values * 2u);
  }
  // The sized copy has changed, so the rotation source must be reconverted before the next
  // rotation.
  b.rotation_ready = 0;
  return true;
}

// The picture is resized on every call. An exception during sizing is reported under its own text,
// and then nothing is mixed.
void copy_from_image_brush(int32_t percent) {
  const int32_t t = image_brush_mix_weight(percent);
  bool sized = false;
  guarded_void("SizeImageBrush Excpt", [&] { sized = size_image_brush(); });
  const ImageBrush& b = g_image_brush;
  if (!sized || !b.sized) return;
  mix_into_blend_buffer(b.sized, b.sized_width, b.sized_height,
                        static_cast<int64_t>(b.sized_width) * 4, t, 1u);
}

// The rotated copy is 8-bit, so widen = 256 brings it to the 16-bit range (255 becomes 65280). It
// is only used after rotate_image_brush has set rotation_ready, and any resize clears that flag
// again.
void copy_from_image_brush_rotate(int32_t percent) {
  const int32_t t = image_brush_mix_weight(percent);
  const ImageBrush& b = g_image_brush;
  if (!b.rotated || !b.rotation_ready) return;
  mix_into_blend_buffer(b.rotated, b.rotation_width, b.rotation_height,
                        static_cast<int64_t>(b.rotation_width) * 4, t, 256u);
}

void fill_image_brush(int32_t red, int32_t green, int32_t blue) {
  const int32_t size = g_brush.size;
  uint16_t* pic = new_rgba64(size, size);
  if (!pic) return;
  // Multiplying by 257 maps 0..255 onto 0..65535 exactly, for example 255 x 257 = 65535. The alpha
  // is always full.
  const uint16_t px[4] = {static_cast<uint16_t>(static_cast<uint32_t>(red) * 257u),
                          static_cast<uint16_t>(static_cast<uint32_t>(green) * 257u),
                          static_cast<uint16_t>(static_cast<uint32_t>(blue) * 257u), 65535};
  const uint64_t n = pixel_count(size, size);
  for (uint64_t i = 0; i < n; ++i) std::memcpy(pic + i * 4u, px, sizeof px);
  replace_image_brush_picture(pic, size, size);
}

void color_image_brush(int32_t red, int32_t green, int32_t blue) {
  ImageBrush& b = g_image_brush;
  if (!b.picture) {
    const int32_t size = g_brush.size;
    uint16_t* pic = new_rgba64(size, size);
    if (!pic) return;
    // Setting every byte to 0xFF makes each channel 65535, which gives opaque white.
    std::memset(pic, 0xFF, pixel_count(size, size) * 8u);
    replace_image_brush_picture(pic, size, size);
  }
  const uint16_t rgb[3] = {static_cast<uint16_t>(static_cast<uint32_t>(red) * 257u),
                           static_cast<uint16_t>(static_cast<uint32_t>(green) * 257u),
                           static_cast<uint16_t>(static_cast<uint32_t>(blue) * 257u)};
  const uint64_t n = pixel_count(b.width, b.height);
  // Only the first three channels (6 bytes) of each pixel are written, so the alpha stays as it
  // was.
  for (uint64_t i = 0; i < n; ++i) std::memcpy(b.picture + i * 4u, rgb, sizeof rgb);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

// Each entry point runs its work inside guarded_void under its own error text, so an exception is
// reported there instead of crossing the C boundary.
void MRL_LoadImageBrush(const char* path) {
  guarded_void("LoadImageBrush Excpt", [&] { load_image_brush(path); });
}

void MRL_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height) {
  guarded_void("LoadImageBrushFromRGBA32 Excpt",
               [&] { load_image_brush_rgba32(pixels, width, height); });
}

void MRL_LoadImageBrushArray(const char* path) {
  guarded_void("LoadImageBrushArray Excpt", [&] { load_image_brush_array(path); });
}

// The frame pick and the blend-buffer copies have no error text of their own.
void MRL_CopyFromImageBrushArray(float t) {
  guarded_quiet_void([&] { copy_from_image_brush_array(t); });
}

void MRL_CopyToImageBrush(void) {
  guarded_void("CopyToImageBrush Excpt", [] { copy_to_image_brush(); });
}

// The sizing result is dropped here; callers that need it use copy_from_image_brush, which checks
// it.
void MRL_SizeImageBrush(void) {
  guarded_void("SizeImageBrush Excpt", [] { size_image_brush(); });
}

void MRL_CopyFromImageBrush(int32_t percent) {
  guarded_quiet_void([&] { copy_from_image_brush(percent); });
}

void MRL_RotateImageBrush(int32_t degrees) {
  guarded_void("RotateImageBrush Excpt", [&] { rotate_image_brush(degrees); });
}

void MRL_CopyFromImageBrushRotate(int32_t percent) {
  guarded_quiet_void([&] { copy_from_image_brush_rotate(percent); });
}

void MRL_FillImageBrush(int32_t red, int32_t green, int32_t blue) {
  guarded_void("FillImageBrush Excpt", [&] { fill_image_brush(red, green, blue); });
}

void MRL_ColorImageBrush(int32_t red, int32_t green, int32_t blue) {
  guarded_void("ColorImageBrush Excpt", [&] { color_image_brush(red, green, blue); });
}

void MRL_SaveImageBrush(const char* path) {
  guarded_void("SaveImageBrush Excpt", [&] { save_image_brush(path); });
}

}  // extern "C"
