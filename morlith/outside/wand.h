// MagickWand's own types for outside/ and for the tests and benchmarks that
// drive a wand themselves: one holder that destroys its wand on every way
// out, and the pixel exchanges of 8-bit RGBA32 images. No layer above
// outside/ includes it.
#pragma once

#include <cstdint>

#include <wand/MagickWand.h>

namespace mrl {

// A new wand, or one adopted, destroyed with the holder; `wand` is null when
// none could be made.
class WandHolder {
 public:
  WandHolder() : wand(NewMagickWand()) {}
  explicit WandHolder(MagickWand* adopted) : wand(adopted) {}
  WandHolder(const WandHolder&) = delete;
  WandHolder& operator=(const WandHolder&) = delete;
  ~WandHolder() {
    if (wand) DestroyMagickWand(wand);
  }
  MagickWand* const wand;
};

// Loads a width x height RGBA32 image (bytes R, G, B, A) into the wand; true
// when MagickWand reports success. Null arguments and empty sizes fail.
bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height);
// Writes the wand's image from (0, 0) into a width x height RGBA32 buffer; true on success.
bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height);

}  // namespace mrl
