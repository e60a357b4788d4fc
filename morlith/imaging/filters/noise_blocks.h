// Noise removal blocks.
#pragma once

#include "morlith/imaging/filter_settings.h"

namespace mrl {

void BlockDenoise(FilterRun& run);

}  // namespace mrl
