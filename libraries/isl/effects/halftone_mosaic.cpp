// Cell effects: the halftone screen and the mosaic, each over square cells
// anchored at the top left.
#include <algorithm>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <new>
#include <vector>

#include "libraries/isl/artistic_effects.h"
#include "libraries/isl/effects/blur_common.h"

namespace isl {
namespace {

bool cell_plane_ok(const uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row) {
  return (bpp == 1 || bpp == 3 || bpp == 4) && plane_ok(img, w, h, bpp, row);
}

// Channel sums of the cell [x0, x1) x [y0, y1).
void cell_sums(const uint8_t* img, int64_t bpp, int64_t row, int64_t x0, int64_t x1, int64_t y0,
               int64_t y1, uint64_t sum[4]) {
  for (int c = 0; c < 4; ++c) sum[c] = 0;
  for (int64_t y = y0; y < y1; ++y)
    for (int64_t x = x0; x < x1; ++x)
      for (int64_t c = 0; c < bpp; ++c) sum[c] += img[y * row + x * bpp + c];
}

}  // namespace
}  // namespace isl

int32_t ISE3MosaicImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t size) {
  if (!isl::cell_plane_ok(img, w, h, bpp, row)) return 0;
  const int64_t s = std::clamp<int64_t>(size, 1, 4096);
  if (s == 1) return 1;
  const int64_t rows = (h + s - 1) / s;
  isl::parallel_rows(rows, int64_t(w) * s, [&](int64_t j) {
    const int64_t y0 = j * s, y1 = std::min<int64_t>(h, y0 + s);
    for (int64_t x0 = 0; x0 < w; x0 += s) {
      const int64_t x1 = std::min<int64_t>(w, x0 + s);
      uint64_t sum[4];
      isl::cell_sums(img, bpp, row, x0, x1, y0, y1, sum);
      const uint64_t n = uint64_t((x1 - x0) * (y1 - y0));
      uint8_t mean[4];
      for (int c = 0; c < bpp; ++c) mean[c] = uint8_t((sum[c] + n / 2) / n);
      for (int64_t y = y0; y < y1; ++y)
        for (int64_t x = x0; x < x1; ++x)
          for (int c = 0; c < bpp; ++c) img[y * row + x * bpp + c] = mean[c];
    }
  });
  return 1;
}

int32_t ISE3HalftoneImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t size,
                          int32_t smooth) {
  if (!isl::cell_plane_ok(img, w, h, bpp, row)) return 0;
  const int64_t cell = 2 * std::clamp<int64_t>(size, 1, 256), n = cell * cell;
  const int colours = bpp == 4 ? 3 : int(bpp);
  const bool soft = (smooth & 0xFF) != 0;
  // The screen: the cell's pixels ranked by their spot value (ties in pixel
  // order), so that a share f of ink inks the f x n lowest.
  std::vector<int32_t> rank;
  try {
    std::vector<std::pair<double, int32_t>> spot(static_cast<size_t>(n));
    for (int64_t j = 0; j < cell; ++j)
      for (int64_t i = 0; i < cell; ++i) {
        const double u = (double(i) + 0.5) / double(cell) * 2.0 - 1.0;
        const double v = (double(j) + 0.5) / double(cell) * 2.0 - 1.0;
        const double level = 0.5 - (std::cos(std::numbers::pi * u) + std::cos(std::numbers::pi * v)) / 4.0;
        spot[size_t(j * cell + i)] = {level, int32_t(j * cell + i)};
      }
    std::sort(spot.begin(), spot.end());
    rank.resize(size_t(n));
    for (int64_t k = 0; k < n; ++k) rank[size_t(spot[size_t(k)].second)] = int32_t(k);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // The smooth rim: ink ramps over about one pixel's ring of the dot.
  const double rim = double(cell);
  const int64_t rows = (h + cell - 1) / cell;
  isl::parallel_rows(rows, int64_t(w) * cell, [&](int64_t j) {
    const int64_t y0 = j * cell, y1 = std::min<int64_t>(h, y0 + cell);
    for (int64_t x0 = 0; x0 < w; x0 += cell) {
      const int64_t x1 = std::min<int64_t>(w, x0 + cell);
      uint64_t sum[4];
      isl::cell_sums(img, bpp, row, x0, x1, y0, y1, sum);
      const double area = double((x1 - x0) * (y1 - y0));
      for (int c = 0; c < colours; ++c) {
        // Pixels of ink in a whole cell of this tone.
        const double inked = (1.0 - double(sum[c]) / area / 255.0) * double(n);
        for (int64_t y = y0; y < y1; ++y)
          for (int64_t x = x0; x < x1; ++x) {
            uint8_t& p = img[y * row + x * bpp + c];
            const double k = rank[size_t((y - y0) * cell + (x - x0))];
            if (inked <= 0.0)
              p = 255;
            else if (inked >= double(n))
              p = 0;
            else if (!soft)
              p = k + 0.5 < inked ? 0 : 255;
            else
              p = isl::round_byte(255.0 * std::clamp((k + 0.5 - inked) / rim + 0.5, 0.0, 1.0));
          }
      }
    }
  });
  return 1;
}
