// The engine's calls into MagickWand: the environment's start and stop, one
// holder that destroys its wand on every way out, and the pixel exchanges of
// 8-bit RGBA32 and 16-bit RGBA64 images. The wand is MagickWand's own type.
#pragma once

#include <cstdint>

#include <wand/MagickWand.h>

namespace mrl {

// MagickWandGenesis / MagickWandTerminus.
void magick_start();
void magick_stop();

// A new wand, destroyed with the holder; `wand` is null when none could be made.
class WandHolder {
 public:
  WandHolder() : wand(NewMagickWand()) {}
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

// Gaussian blur of a packed width x height RGBA64 image in place (map "RGBA",
// 16-bit channels). True when the image was constituted, blurred and exported.
bool magick_gaussian_blur_rgba64(uint16_t* pixels, int32_t width, int32_t height, double radius,
                                 double sigma);

}  // namespace mrl
