// The MagickWand block: one wand operation on the refilled layer. The only
// shape that pulls MagickWand's header in.
#pragma once

#include <wand/MagickWand.h>

#include "morlith/imaging/shapes/page_images.h"

namespace mrl {

// A new wand constituted from the refilled source; the operation; when it
// reports success, the wand's image exported into the destination and loaded.
// The wand is destroyed in every case; a failed step is noted as `what`.
void magick_block(FilterRun& run, const char* what, FnRef<MagickBooleanType(MagickWand* wand)> operation);

}  // namespace mrl
