// Colour replacement and the span-based region search behind the flood fill
// and the colour-match mask.
#include "standins/imaging/fills.h"

#include <cstring>
#include <vector>

#include "standins/imaging/internal.h"

namespace {

// Every entry point here accepts only 3- or 4-byte pixels.
bool image_ok(const void* p, int32_t w, int32_t h, int32_t bpp, int32_t row) {
  return (bpp == 3 || bpp == 4) && isl::plane_ok(p, w, h, bpp, row);
}

// Byte i counting from the lowest: byte_of(0x00332211, 1) is 0x22.
uint8_t byte_of(uint32_t v, int i) { return uint8_t(v >> (8 * i)); }

// Whether a pixel lies within the tolerance of a reference over the picked channels.
struct Matcher {
  uint8_t ref[4] = {};
  bool pick[4] = {};
  int32_t channels = 0;
  uint32_t tolerance = 0;

  // Squared distance over the picked channels, compared with the tolerance: reference (10, 20, 30)
  // and pixel (13, 24, 30) give 9 + 16 = 25, accepted for a tolerance of 25 or more.
  bool operator()(const uint8_t* p) const {
    uint32_t d = 0;
    for (int32_t c = 0; c < channels; ++c) {
      if (!pick[c]) continue;
      const int32_t e = int32_t(p[c]) - ref[c];
      d += uint32_t(e * e);
    }
    return d <= tolerance;
  }
};

// The reference bytes are copied, so repainting the pixel they came from does not change what
// matches; channels holds one byte per channel, nonzero meaning compared.
Matcher matcher(const uint8_t* ref, int32_t bpp, uint32_t channels, uint32_t tolerance) {
  Matcher m;
  m.channels = bpp;
  m.tolerance = tolerance;
  for (int32_t c = 0; c < bpp; ++c) {
    m.ref[c] = ref[c];
    m.pick[c] = byte_of(channels, c) != 0;
  }
  return m;
}

// Visits the region connected to (x, y) of pixels the matcher accepts, one
// row span at a time (span(y, x0, x1), x1 inclusive). Every span is handed on
// before its neighbours are looked at, and a pixel once taken is never tested
// again, so span may repaint what it is given.
template <class Span>
void for_each_span(const uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row, int64_t x,
                   int64_t y, const Matcher& match, Span&& span) {
  // One flag a pixel, w x h, marking pixels already handed to span.
  std::vector<uint8_t> taken(size_t(w * h), 0);
  auto free_match = [&](int64_t px, int64_t py) {
    return !taken[size_t(py * w + px)] && match(img + py * row + px * bpp);
  };
  struct Seed { int64_t x, y; };
  std::vector<Seed> stack{{x, y}};
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    // A seed pushed earlier may already lie inside a span taken since then, so it is dropped here.
    if (!free_match(s.x, s.y)) continue;
    int64_t l = s.x, r = s.x;
    while (l > 0 && free_match(l - 1, s.y)) --l;
    while (r + 1 < w && free_match(r + 1, s.y)) ++r;
    std::memset(&taken[size_t(s.y * w + l)], 1, size_t(r - l + 1));
    span(s.y, l, r);
    // Each run of free matching pixels under the span, in the rows above and below, gets one seed;
    // that run's own span later grows past l and r if the row continues.
    for (const int64_t ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      for (int64_t i = l; i <= r;) {
        if (!free_match(i, ny)) {
          ++i;
          continue;
        }
        stack.push_back({i, ny});
        while (i <= r && free_match(i, ny)) ++i;
      }
    }
  }
}

}  // namespace

extern "C" {

int32_t IS3ColorReplaceImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             uint32_t old_colour, uint32_t new_colour, uint32_t tolerance,
                             uint32_t flags) {
  if (!image_ok(buf, w, h, bpp, row)) return 0;
  uint8_t ref[4], put[4];
  for (int c = 0; c < 4; ++c) {
    ref[c] = byte_of(old_colour, c);
    put[c] = byte_of(new_colour, c);
  }
  // Only the low three bytes are compared, so a fourth byte never affects matching.
  const Matcher match = matcher(ref, bpp, 0x00FFFFFFu, tolerance);
  // The fourth byte of new_colour is written only for 4-byte pixels with IS_REPLACE_WITH_ALPHA;
  // otherwise the existing fourth byte is kept.
  const int32_t written = (bpp == 4 && (flags & IS_REPLACE_WITH_ALPHA)) ? 4 : 3;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* p = buf + y * row;
    for (int64_t x = 0; x < w; ++x, p += bpp)
      if (match(p)) std::memcpy(p, put, size_t(written));
  }
  return 1;
}

int32_t IS3FloodFillImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t x,
                          int32_t y, uint32_t colour, int32_t, uint32_t tolerance, uint32_t) {
  if (!image_ok(buf, w, h, bpp, row) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  // Allocation failures in the search vectors become a 0 result.
  try {
    const Matcher match = matcher(buf + int64_t(y) * row + int64_t(x) * bpp, bpp, 0x00FFFFFFu, tolerance);
    const uint8_t put[3] = {byte_of(colour, 0), byte_of(colour, 1), byte_of(colour, 2)};
    for_each_span(buf, w, h, bpp, row, x, y, match, [&](int64_t sy, int64_t x0, int64_t x1) {
      uint8_t* p = buf + sy * row + x0 * bpp;
      // Only the first three bytes of each pixel are set; a fourth byte is left as it was.
      for (int64_t i = x0; i <= x1; ++i, p += bpp) std::memcpy(p, put, 3);
    });
    return 1;
  } catch (...) {
    return 0;
  }
}

int32_t IS3GetColorMatchMaskFromImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                      int32_t row, int32_t x, int32_t y, uint32_t channels,
                                      uint8_t mark, uint32_t tolerance, uint8_t* mask,
                                      int32_t mask_row, uint32_t flags) {
  if (!image_ok(src, w, h, bpp, row) || !isl::plane_ok(mask, w, h, 1, mask_row)) return 0;
  if (x < 0 || y < 0 || x >= w || y >= h) return 0;
  bool any = false;
  // A selection that picks none of the pixel's channels is refused.
  for (int32_t c = 0; c < bpp; ++c) any = any || byte_of(channels, c) != 0;
  if (!any) return 0;
  // The mask may not share memory with the image it is built from.
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, row), mask, isl::plane_span(w, h, 1, mask_row)))
    return 0;
  try {
    const Matcher match = matcher(src + int64_t(y) * row + int64_t(x) * bpp, bpp, channels, tolerance);
    // Pixels outside the region stay 0; the region is built densely and then copied row by row
    // into the mask at its own stride.
    std::vector<uint8_t> region(size_t(int64_t(w) * h), 0);
    // Every pixel within tolerance of the seed is marked, whether or not it is connected to it.
    if (flags & IS_MATCH_ANYWHERE) {
      for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c)
          if (match(src + r * row + c * bpp)) region[size_t(r * w + c)] = mark;
    } else {
      for_each_span(src, w, h, bpp, row, x, y, match, [&](int64_t sy, int64_t x0, int64_t x1) {
        std::memset(&region[size_t(sy * w + x0)], mark, size_t(x1 - x0 + 1));
      });
    }
    for (int64_t r = 0; r < h; ++r) std::memcpy(mask + r * mask_row, &region[size_t(r * w)], size_t(w));
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
