// The small MagickWand functions the filter blocks, the image import and the
// view's grid blur share. The wand is MagickWand's own type.
#pragma once

#include <cstdint>

#include <wand/MagickWand.h>

namespace mrl {

// Loads a width x height RGBA32 image (bytes R, G, B, A) into the wand; true
// when MagickWand reports success. Null arguments and empty sizes fail.
bool MagickConstituteRGBA32(MagickWand* wand, const uint8_t* pixels, int32_t width, int32_t height);
// Writes the wand's image from (0, 0) into a width x height RGBA32 buffer; true on success.
bool MagickExportRGBA32(MagickWand* wand, uint8_t* pixels, int32_t width, int32_t height);
// Blurs the current layer's 16-bit plane in place (radius 5, sigma 5). Nothing
// happens without a current page-sized layer.
void GaussianBlurLayerMagick();

}  // namespace mrl
