// Blocks over one call of the imaging layer: on the RGBA32 filter buffers, on
// the source in place, or on the RGB24 buffers made for the run.
#pragma once

#include <cstdint>

#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

// Channel masks the blocks pass to library effects; the version-5 and
// version-6 functions take the same sets with 256 added.
constexpr int32_t kChannelsRGBA = 15, kChannelsRGB = 7, kChannelsAlpha = 8;
constexpr int32_t kChannelsRGBA5 = 271, kChannelsRGB5 = 263, kChannelsAlpha5 = 264;

// Library call from a source to a destination page image; non-zero = success.
using PageCall = FnRef<int32_t(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h)>;
// Library call that rewrites a page image in place; non-zero = success.
using PageInPlaceCall = FnRef<int32_t(uint8_t* image, int32_t w, int32_t h)>;

// The two RGB24 page buffers of a block: allocated on construction (the
// source filled with the layer's colour), both freed on every way out. Either
// is null when it could not be had.
struct Rgb24Pair {
  uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  // Whether the block's calls write every byte of the destination before
  // anything reads it (then it is not cleared first).
  enum class DstWrites : uint8_t { maybe_part, whole };
  explicit Rgb24Pair(DstWrites dst_writes = DstWrites::maybe_part);
  Rgb24Pair(const Rgb24Pair&) = delete;
  Rgb24Pair& operator=(const Rgb24Pair&) = delete;
  ~Rgb24Pair();
  bool ready() const { return src && dst; }
};

// Refill; premultiply the source; call src -> dst; on success un-premultiply
// and load dst. `what` names the call in the run's failure notes.
void library_block(FilterRun& run, const char* what, PageCall call);
// Refill; call src -> dst; on success load dst. No premultiply: for the
// operations of our own that take MagickWand's place, which see the colour as
// it is.
void straight_block(FilterRun& run, const char* what, PageCall call);
// Refill; call on the source in place; on success load it. No premultiply.
void inplace_library_block(FilterRun& run, const char* what, PageInPlaceCall call);
// Both RGB24 buffers allocated (the source filled with the layer's colour);
// call src24 -> dst24; on success load dst24's colour; both freed.
void rgb24_block(FilterRun& run, const char* what, PageCall call);
// The same with the call rewriting the RGB24 source, which is then loaded.
void rgb24_inplace_block(FilterRun& run, const char* what, PageInPlaceCall call);

}  // namespace mrl
