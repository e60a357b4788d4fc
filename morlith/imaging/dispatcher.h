// The filter dispatcher: runs every block whose name equals the given name on
// the current layer, then frees the run's temporaries and the RGB24 buffers
// and marks the whole page dirty for the next undo step.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_settings.h"
#include "morlith/imaging/filter_table.h"

namespace mrl {

// 0 when IPLSrcBuffer32 or IPLDstBuffer32 is missing (after a variant of 0 has
// drawn its value); 1 otherwise, also for unknown names and failed blocks. A
// failure raised inside a block stores "IPLImageProc Excpt" and ends the
// comparisons at once.
int32_t image_process(const FilterSettings& settings);
// The same on a run the caller set up, against the given name table (the
// engine's is kFilterTable); tests read the derived values back.
int32_t image_process(FilterRun& run, const FilterRow* table = kFilterTable,
                      int32_t rows = kFilterNameCount);

}  // namespace mrl
