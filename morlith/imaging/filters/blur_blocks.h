// Blur blocks (the in-house blurs are kernel rows of the table).
#pragma once

#include "morlith/imaging/filter_table.h"

namespace mrl {

void BlockBlur(FilterRun& run);
inline constexpr ControlInfo kBlurControls[] = {{Control::slider1, "Strength"}};

}  // namespace mrl
