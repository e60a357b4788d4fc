// Speck removal: each value is limited to the range of its neighbours' values,
// which moves only pixels that stand out from all eight neighbours the same
// way, so single specks vanish and edges and lines keep their shape.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "libraries/isl/effects/blur_common.h"
#include "libraries/isl/noise_effects.h"

int32_t IS3DespeckleImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                          uint32_t channel_mask) {
  if ((bpp != 1 && bpp != 3 && bpp != 4) || !isl::plane_ok(img, w, h, bpp, row)) return 0;
  int ch[4];
  const int nch = isl::selected_channels(channel_mask, bpp, ch);
  if (nch == 0 || (w == 1 && h == 1)) return 1;
  const int64_t line = int64_t(w) * bpp;
  std::vector<uint8_t> copy;
  try {
    copy.resize(size_t(line) * size_t(h));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int64_t y = 0; y < h; ++y) std::copy(img + y * row, img + y * row + line, copy.data() + y * line);

  isl::parallel_rows(h, int64_t(w), [&](int64_t y) {
    const int64_t y0 = std::max<int64_t>(y - 1, 0), y1 = std::min<int64_t>(y + 1, h - 1);
    uint8_t* out = img + y * row;
    for (int64_t x = 0; x < w; ++x) {
      const int64_t x0 = std::max<int64_t>(x - 1, 0), x1 = std::min<int64_t>(x + 1, w - 1);
      for (int c = 0; c < nch; ++c) {
        const int64_t off = ch[c];
        int lo = 255, hi = 0;
        for (int64_t j = y0; j <= y1; ++j)
          for (int64_t i = x0; i <= x1; ++i) {
            if (i == x && j == y) continue;
            const int v = copy[size_t(j * line + i * bpp + off)];
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        const int v = copy[size_t(y * line + x * bpp + off)];
        out[x * bpp + off] = uint8_t(std::clamp(v, lo, hi));
      }
    }
  });
  return 1;
}
