// The MagickWand block: one wand operation on the refilled layer.
#pragma once

#include "morlith/imaging/shapes/page_images.h"
#include "morlith/outside/magick.h"

namespace mrl {

// A new wand; the refilled source constituted into it, the call, and when it
// reports success the wand's image exported into the destination and loaded.
// The wand is destroyed in every case; a failed step is noted as the call's
// failure ("MagickShadeImage failed").
void magick_block(FilterRun& run, const WandCall& call);

}  // namespace mrl
