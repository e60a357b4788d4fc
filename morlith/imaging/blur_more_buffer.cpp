// MRL_BlurMoreBufferRGB24: the square mean blur of a caller's RGB24 buffer
// (the application's colour picker softens its swatch with it).
#include <cstring>
#include <limits>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "libraries/isl/blur_effects.h"

extern "C" {

void MRL_BlurMoreBufferRGB24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                             int32_t strength) {
  mrl::guarded_void("BlurMoreBuffer Excpt", [&] {
    if (!mrl::caller_block_ok(pixels, width, height, 3)) return;
    // Rows are handed on as 32-bit strides.
    if (int64_t{width} * 3 > std::numeric_limits<int32_t>::max()) return;
    const int64_t bytes = int64_t{width} * int64_t{height} * 3;
    mrl::HeapBytes blurred(mrl::x_NewCharUndoReduce(bytes));
    if (!blurred) return;
    const float level = static_cast<float>(strength) * 0.01f;
    // A negative radius divides to a negative one, which blurs nothing.
    if (ISE3BlurImage(pixels, width, height, blurred.get(), 3, width * 3, width * 3, radius / 5, level, 15))
      std::memcpy(pixels, blurred.get(), static_cast<size_t>(bytes));
  });
}

}  // extern "C"
