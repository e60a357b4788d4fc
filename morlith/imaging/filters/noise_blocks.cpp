// Noise removal blocks.
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/filter_blocks.h"

namespace mrl {

// MagickWand's noise-reducing enhancement of the layer.
void BlockDenoise(FilterRun&) {
  magick_block([](MagickWand* wand) { MagickEnhanceImage(wand); });
}

}  // namespace mrl
