/*
 * Turns an 8-bit RGBA picture into a charcoal-style grey drawing. An EdgeMap of the source first
 * detects edges for the radius and then blurs them with radius and sigma. A histogram of the
 * blurred map's luma is gathered in a separate part per thread and then summed. That histogram
 * yields a contrast stretch, which is applied to each colour before it is inverted and reduced to
 * grey. The result is written to dst, with the blurred opacity turned back into alpha.
 */
#include "libraries/isl/charcoal.h"

#include <cmath>
#include <new>
#include <vector>

#include "libraries/isl/effects/edge_map.h"
#include "libraries/isl/common/internal.h"
#include "platform/threads/parallel.h"

namespace isl {
namespace {

using namespace mw;

constexpr par::Grain kCharcoalGrain{1 << 17, 1 << 15};

// The Rec. 709 luma of a pixel's colours, rounded to a unit.
uint16_t luma(const uint16_t* p) { return to_unit(0.212656 * p[0] + 0.715158 * p[1] + 0.072186 * p[2]); }

// NormalizeImage's stretch: the colour map from the intensities' histogram,
// or none (empty) when the black and white levels meet.
std::vector<uint16_t> normalising_map(const std::vector<uint64_t>& histogram, int64_t pixels) {
  // The black level is the first intensity where the running count passes 0.15% of the pixels,
  // counting up from 0. The white level is found counting down from 65535 until more than 0.05% of
  // the pixels are counted. For example, with 1,000,000 pixels those counts are 1500 and 500.
  const double black_point = double(pixels) * 0.0015, white_point = double(pixels) * 0.9995;
  double count = 0.0;
  int64_t black = 0;
  for (; black <= 65535; ++black) {
    count += double(histogram[size_t(black)]);
    if (count > black_point) break;
  }
  count = 0.0;
  int64_t white = 65535;
  for (; white != 0; --white) {
    count += double(histogram[size_t(white)]);
    if (count > double(pixels) - white_point) break;
  }
  // When both levels meet, every intensity would collapse to one value, so the caller keeps the
  // units as they are.
  if (black == white) return {};
  std::vector<uint16_t> map(65536);
  for (int64_t i = 0; i <= 65535; ++i) {
    if (i < black) {
      map[size_t(i)] = 0;
    } else if (i > white) {
      map[size_t(i)] = 65535;
    } else {
      // For example, with black 1000, white 2000 and i 1500, v is 32767.5, which rounds to 32768.
      const double v = 65535.0 * (double(i) - double(black)) / (double(white) - double(black));
      map[size_t(i)] = v <= 0.0 ? 0 : (v >= 65535.0 ? 65535 : uint16_t(v + 0.5));
    }
  }
  return map;
}

}  // namespace

bool charcoal_rgba(const uint8_t* src, int64_t w, int64_t h, int64_t src_row, uint8_t* dst, int64_t dst_row,
                   double radius, double sigma) {
  // Both planes must hold w x h four-byte pixels and must not share bytes. Either radius or sigma
  // being NaN also gives false.
  if (!plane_ok(src, w, h, 4, src_row) || !plane_ok(dst, w, h, 4, dst_row)) return false;
  if (overlaps(src, plane_span(w, h, 4, src_row), dst, plane_span(w, h, 4, dst_row))) return false;
  if (std::isnan(radius) || std::isnan(sigma)) return false;
  try {
    EdgeMap map(src, w, h, src_row);
    if (!map.detect(radius) || !map.blur(radius, sigma)) return false;
    const uint16_t* p = map.pixels();
    // The intensities' histogram, a part for each thread.
    const int32_t threads = par::threads_for(h, w, kCharcoalGrain);
    // Each thread slot fills its own 65536-bin histogram, so no counter is shared; the parts are
    // added afterwards.
    std::vector<std::vector<uint64_t>> parts(static_cast<size_t>(threads), std::vector<uint64_t>(65536, 0));
    par::for_ranges(h, threads, [&](int64_t b, int64_t e, int32_t slot) {
      std::vector<uint64_t>& part = parts[size_t(slot)];
      for (int64_t i = b * w; i < e * w; ++i) ++part[luma(p + i * 4)];
    });
    std::vector<uint64_t> histogram(65536, 0);
    for (const auto& part : parts)
      for (size_t i = 0; i < 65536; ++i) histogram[i] += part[i];
    const std::vector<uint16_t> stretch = normalising_map(histogram, w * h);
    // Stretched, inverted, grey.
    par::for_each(h, w, kCharcoalGrain, [&](int64_t y) {
      const uint16_t* in = p + y * w * 4;
      uint8_t* out = dst + y * dst_row;
      for (int64_t x = 0; x < w; ++x) {
        uint16_t c[3];
        // The colours are stretched when a map exists, and are otherwise inverted as they stand.
        for (int k = 0; k < 3; ++k) c[k] = uint16_t(65535 - (stretch.empty() ? in[x * 4 + k] : stretch[in[x * 4 + k]]));
        const uint8_t g = to_byte(luma(c));
        out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = g;
        // In units the opacity is 65535 - 257 alpha, so subtracting it from 65535 gives alpha back
        // before it is made a byte.
        out[x * 4 + 3] = to_byte(65535u - in[x * 4 + 3]);
      }
    });
  } catch (const std::bad_alloc&) {
    // A failed allocation anywhere in the map or the histograms gives false.
    return false;
  }
  return true;
}

}  // namespace isl
