// What the one-step tools (fill, shapes, gradient, mask tools, move) share:
// their value conversions, colour packing and the scratch images they own for
// one run.
#pragma once

#include <algorithm>
#include <cstdint>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/page_buffers.h"
#include "libraries/isl/scratch.h"

namespace mrl {

struct LayerRecord;

// Colour tolerance of the fill and the wand: trunc(t x 0.00002 x 195075), both
// factors in single precision, the product in extended precision (100 gives
// 390, 1000 gives 3901, 50000 gives 195074). Never below 0. It is a bound on
// the squared colour distance (3 x 255^2 = 195075 at most).
uint32_t colour_tolerance(int32_t t);
// Range tolerance of the alpha, colour, luminance and hue ranges: t / 500.
inline int32_t range_tolerance_of(int32_t t) { return t / 500; }
// Opacity and strength percentages to 0..255: trunc(p x 2.559), clamped.
int32_t percent_to_byte(int32_t p);

// A radius of the ellipse a tool draws between lo and hi on one axis: half
// their distance (a 64-bit difference: ends far apart cannot wrap), at least 2.
inline int32_t ellipse_radius(int32_t lo, int32_t hi) {
  return static_cast<int32_t>(std::max<int64_t>((int64_t(hi) - lo) / 2, 2));
}

// Colours for the imaging layer: bytes R, G, B, A of a 32-bit pixel.
inline uint32_t pack_rgba(int32_t r, int32_t g, int32_t b, int32_t a) {
  return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24;
}
// The colour of a pixel of an RGBA32 image, without its alpha.
inline uint32_t pixel_colour(const uint8_t* p) { return pack_rgba(p[0], p[1], p[2], 0); }

// On the background (slot 1) and the top slots (254 and above) erasing paints
// the paper colour instead of making pixels transparent.
inline bool erase_paints(int32_t slot) { return slot <= 1 || slot >= 254; }

// A tool buffer slot held for one run: allocated by the allocation rule (the
// source filled from the current layer) and freed on every way out. A source
// filled from the layer is taken from the working planes the filter buffers
// keep (freed with them, so with every new page size) when they can give it:
// a fill or a wand after another one takes no fresh page image, whose pages
// the system would have to clear first. Otherwise it is the slot's own
// buffer from the undo-reducing allocator.
class ToolBuffer {
 public:
  enum class Fill { none, from_layer };
  ToolBuffer(BufferSlot& slot, Fill fill);
  ToolBuffer(const ToolBuffer&) = delete;
  ToolBuffer& operator=(const ToolBuffer&) = delete;
  ~ToolBuffer();
  uint8_t* get() const { return data_; }

 private:
  static void fill_from_layer(uint8_t* img, const LayerRecord* rec);

  BufferSlot& slot_;
  isl::ScratchLease kept_;
  uint8_t* data_ = nullptr;
};

// Page-sized scratch images from the undo-reducing allocator, null when they
// cannot be had: bpp bytes a pixel, zeroed.
HeapBytes page_scratch(int32_t bpp);

}  // namespace mrl
