// Noise removal blocks.
#include "morlith/imaging/filters/noise_blocks.h"

#include "morlith/imaging/shapes/magick_shape.h"

namespace mrl {

// MagickWand's noise-reducing enhancement of the layer.
void BlockDenoise(FilterRun& run) {
  magick_block(run, "MagickEnhanceImage failed", [](MagickWand* wand) { return MagickEnhanceImage(wand); });
}

}  // namespace mrl
