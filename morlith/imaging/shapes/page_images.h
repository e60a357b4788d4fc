// The page images every shape works on and the steps shapes are made of.
//
// Blocks work on the current layer through the two page-sized filter buffers
// IPLSrcBuffer32 / IPLDstBuffer32 (RGBA32, rows of W x 4 bytes) and do nothing
// when one is missing. "Load" writes a page image into the current layer with
// the apply flag set (the texture-and-mask coverage); "refill" reads the
// current layer into IPLSrcBuffer32 again; premultiply / un-premultiply are the
// pre- and post-filter alpha adjustments.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_settings.h"
#include "morlith/imaging/fn_ref.h"

namespace mrl {

struct PageSize {
  int32_t w = 0, h = 0;
  int64_t row32() const { return static_cast<int64_t>(w) * 4; }
  int64_t row24() const { return static_cast<int64_t>(w) * 3; }
};
PageSize page_size();

// The filter buffers when they exist at the page size, else null.
uint8_t* filter_src32();
uint8_t* filter_dst32();
bool filter_buffers_ready();

void refill_src32();
void premultiply(uint8_t* rgba32);
void unpremultiply(uint8_t* rgba32);
// Page image into the current layer with the apply flag set; nothing for a null image.
void load_rgba32_page(const uint8_t* rgba32);
// Colour of a page RGB24 image into the current layer, alpha kept, apply set.
void load_rgb24_page(const uint8_t* rgb24);
// Swaps bytes 0 and 2 of every pixel (RGBA <-> BGRA).
void swap_red_blue(uint8_t* rgba32, int32_t w, int32_t h);

// ---- the shared prologue and epilogue ----
enum class Premultiply : uint8_t { no, yes };
enum class Result : uint8_t { destination, source };  // the buffer the step leaves its image in

struct PageStepOptions {
  bool refill = true;                    // read the current layer into the source first
  Premultiply premultiply = Premultiply::no;
  Result result = Result::destination;
  bool needs_destination = true;         // the step writes IPLDstBuffer32
};

// A step of a shape: reads the source (and writes the destination) of a
// W x H page; true on success.
using PageStep = FnRef<bool(uint8_t* src, uint8_t* dst, int32_t w, int32_t h)>;

// The prologue and epilogue of most shapes: nothing without the buffers the
// step needs; refill and premultiply the source as asked; run the step; when
// it succeeds, un-premultiply the result image (when premultiplied) and load
// it. A failed step is noted on the run as `what` and nothing is loaded.
// Returns whether the step succeeded.
bool run_page_step(FilterRun& run, const char* what, PageStepOptions options, PageStep step);

// ---- composite ending ----
// The buffer's alpha is limited by the texture and mask coverage (the buffer
// keeps the change), then it is merged into the current layer's plane with a
// blend-mode code (0..75), opacity 0..255 (clamped) and the layer's alpha
// lock. An unknown mode code merges nothing.
void composite_ending(uint8_t* rgba32, int32_t mode, int32_t opacity);

}  // namespace mrl
