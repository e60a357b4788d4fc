// Geometry blocks: mirrors and the rotation of the layer.
#pragma once

#include "morlith/imaging/filter_settings.h"

namespace mrl {

void BlockHorizontalFlip(FilterRun& run);
void BlockVerticalFlip(FilterRun& run);
void BlockRotate(FilterRun& run);

}  // namespace mrl
