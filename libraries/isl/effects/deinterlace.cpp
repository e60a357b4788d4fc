// Deinterlacing: one field of rows is kept and the other rebuilt from it.
#include <cstdint>
#include <cstring>

#include "libraries/isl/common/internal.h"
#include "libraries/isl/stylize_effects.h"

// Bit 4 of mode keeps the odd rows and rebuilds the even ones; without it, the odd rows are
// rebuilt. Bit 1 averages the two neighbouring kept rows instead of copying one.
extern "C" int32_t IS3Deinterlace(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                  int32_t mode) {
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !isl::plane_ok(img, w, h, bpp, row)) return 0;
  const int64_t kept_parity = (mode & 4) ? 1 : 0;
  const bool interpolate = (mode & 1) != 0;
  const int64_t bytes = int64_t(w) * bpp;
  for (int64_t y = 1 - kept_parity; y < h; y += 2) {
    uint8_t* out = img + y * row;
    const uint8_t* above = y > 0 ? img + (y - 1) * row : nullptr;
    const uint8_t* below = y + 1 < h ? img + (y + 1) * row : nullptr;
    // A one-row image has nothing to rebuild from.
    if (!above && !below) continue;
    if (!interpolate || !above || !below) {
      // A rebuilt first or last row copies its only neighbour.
      std::memcpy(out, above ? above : below, size_t(bytes));
      continue;
    }
    // This is a rounded average: 10 and 13 give 12.
    for (int64_t i = 0; i < bytes; ++i) out[i] = uint8_t((above[i] + below[i] + 1) >> 1);
  }
  return 1;
}
