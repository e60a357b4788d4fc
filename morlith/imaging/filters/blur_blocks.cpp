// Blur blocks.
#include "morlith/imaging/block_shapes.h"
#include "morlith/imaging/filter_blocks.h"

namespace mrl {

// The in-house "Box Blur" on premultiplied colour, all settings forwarded.
void BlockBoxBlur(FilterRun& run) { kernel_block(run.s, "Box Blur", true); }

}  // namespace mrl
