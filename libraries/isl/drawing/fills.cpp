// Colour replacement and the span-based region search behind the flood fill
// and the colour-match mask.
#include "libraries/isl/fills.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "libraries/isl/drawing/fill_rows.h"
#include "libraries/isl/common/internal.h"
#include "libraries/isl/lanes/lane_kernels.h"
#include "libraries/isl/common/parallel_rows.h"
#include "libraries/isl/scratch.h"

namespace {

bool image_ok(const void* p, int32_t w, int32_t h, int32_t bpp, int32_t row) {
  return (bpp == 3 || bpp == 4) && isl::plane_ok(p, w, h, bpp, row);
}

uint8_t byte_of(uint32_t v, int i) { return uint8_t(v >> (8 * i)); }

// Whether a pixel lies within the tolerance of a reference over the picked
// channels. The common case, four-byte pixels compared on R, G and B with no
// tolerance, is one masked comparison of the pixel's 32 bits.
struct Matcher {
  uint8_t ref[4] = {};
  bool pick[4] = {};
  int32_t channels = 0;
  uint32_t tolerance = 0;
  bool exact4 = false;    // bpp 4, the colour channels, tolerance 0
  uint32_t ref32 = 0;     // the reference's colour bytes (exact4)

  bool operator()(const uint8_t* p) const {
    if (exact4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return (v & 0x00FFFFFFu) == ref32;
    }
    uint32_t d = 0;
    for (int32_t c = 0; c < channels; ++c) {
      if (!pick[c]) continue;
      const int32_t e = int32_t(p[c]) - ref[c];
      d += uint32_t(e * e);
    }
    return d <= tolerance;
  }
};

Matcher matcher(const uint8_t* ref, int32_t bpp, uint32_t channels, uint32_t tolerance) {
  Matcher m;
  m.channels = bpp;
  m.tolerance = tolerance;
  for (int32_t c = 0; c < bpp; ++c) {
    m.ref[c] = ref[c];
    m.pick[c] = byte_of(channels, c) != 0;
  }
  m.exact4 = bpp == 4 && tolerance == 0 && m.pick[0] && m.pick[1] && m.pick[2] && !m.pick[3];
  m.ref32 = uint32_t(m.ref[0]) | uint32_t(m.ref[1]) << 8 | uint32_t(m.ref[2]) << 16;
  return m;
}

// Visits the region connected to (x, y) of pixels the matcher accepts, one
// row span at a time (span(y, x0, x1), x1 inclusive). Every span is handed on
// before its neighbours are looked at, and a pixel once taken is never tested
// again, so span may repaint what it is given.
//
// The search runs on two bit planes, a bit a pixel: the pixels the matcher
// accepts, each tested once beforehand (rows on the pool; a taken pixel is
// never tested again, so testing the picture as it was first gives the same
// answers), and the pixels taken. Runs of free pixels are found a 64-bit word
// at a time.
template <class Span>
void for_each_span(const uint8_t* img, int64_t w, int64_t h, int32_t bpp, int64_t row, int64_t x,
                   int64_t y, const Matcher& match, Span&& span) {
  const int64_t words = (w + 63) / 64;  // bit words a row
  isl::ScratchLease planes(uint64_t(words) * uint64_t(h) * 16);
  if (!planes) throw std::bad_alloc();
  uint64_t* accepted = planes.as<uint64_t>();
  uint64_t* taken = accepted + words * h;
  std::memset(taken, 0, size_t(words * h * 8));
  const isl::LaneKernels& k = isl::lanes();
  isl::parallel_rows(h, w, [&](int64_t r) {
    uint64_t* bits = accepted + r * words;
    const uint8_t* p = img + r * row;
    if (match.exact4) return k.match_colour_bits(p, w, match.ref32, bits);
    std::memset(bits, 0, size_t(words * 8));
    for (int64_t c = 0; c < w; ++c, p += bpp)
      if (match(p)) bits[c / 64] |= uint64_t{1} << (c % 64);
  });
  auto free_word = [&](int64_t py, int64_t wi) { return accepted[py * words + wi] & ~taken[py * words + wi]; };
  auto is_free = [&](int64_t px, int64_t py) { return free_word(py, px / 64) >> (px % 64) & 1; };
  // The last pixel of the free run that starts at px (free itself).
  auto run_end = [&](int64_t px, int64_t py) {
    for (int64_t i = px;;) {
      const int64_t b = i % 64;
      const int64_t ones = std::countr_one(free_word(py, i / 64) >> b);
      if (ones < 64 - b) return std::min(i + ones - 1, w - 1);
      i += 64 - b;
      if (i >= w) return w - 1;
    }
  };
  // The first pixel of the free run that ends at px (free itself).
  auto run_start = [&](int64_t px, int64_t py) {
    for (int64_t i = px;;) {
      const int64_t b = i % 64;
      const int64_t ones = std::countl_one(free_word(py, i / 64) << (63 - b));
      if (ones < b + 1) return i - ones + 1;
      i -= b + 1;
      if (i < 0) return int64_t{0};
    }
  };
  auto take = [&](int64_t py, int64_t l, int64_t r) {
    uint64_t* t = taken + py * words;
    for (int64_t i = l; i <= r;) {
      const int64_t b = i % 64, n = std::min<int64_t>(64 - b, r - i + 1);
      t[i / 64] |= (n == 64 ? ~uint64_t{0} : ((uint64_t{1} << n) - 1)) << b;
      i += n;
    }
  };
  struct Seed { int64_t x, y; };
  std::vector<Seed> stack{{x, y}};
  while (!stack.empty()) {
    const Seed s = stack.back();
    stack.pop_back();
    if (!is_free(s.x, s.y)) continue;
    const int64_t l = run_start(s.x, s.y), r = run_end(s.x, s.y);
    take(s.y, l, r);
    span(s.y, l, r);
    for (const int64_t ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= h) continue;
      // The first pixel of every free run within l .. r.
      for (int64_t i = l; i <= r;) {
        const int64_t b = i % 64;
        const uint64_t f = free_word(ny, i / 64) >> b;
        if (f == 0) {
          i += 64 - b;
          continue;
        }
        const int64_t start = i + std::countr_zero(f);
        if (start > r) break;
        stack.push_back({start, ny});
        i = run_end(start, ny) + 1;
      }
    }
  }
}

}  // namespace

namespace isl {

void match_colour_bits_plain(const uint8_t* px, int64_t n, uint32_t ref, uint64_t* bits) {
  std::memset(bits, 0, size_t((n + 63) / 64 * 8));
  for (int64_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, px + 4 * i, 4);
    if ((v & 0x00FFFFFFu) == (ref & 0x00FFFFFFu)) bits[i / 64] |= uint64_t{1} << (i % 64);
  }
}

void paint_colour_plain(uint8_t* px, int64_t n, uint32_t rgb) {
  for (int64_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, px + 4 * i, 4);
    v = (v & 0xFF000000u) | (rgb & 0x00FFFFFFu);
    std::memcpy(px + 4 * i, &v, 4);
  }
}

void replace_colour_plain(uint8_t* px, int64_t n, uint32_t ref, uint32_t put, bool with_alpha) {
  for (int64_t i = 0; i < n; ++i) {
    uint32_t v;
    std::memcpy(&v, px + 4 * i, 4);
    if ((v & 0x00FFFFFFu) != (ref & 0x00FFFFFFu)) continue;
    v = with_alpha ? put : (v & 0xFF000000u) | (put & 0x00FFFFFFu);
    std::memcpy(px + 4 * i, &v, 4);
  }
}

}  // namespace isl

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
  const Matcher match = matcher(ref, bpp, 0x00FFFFFFu, tolerance);
  const int32_t written = (bpp == 4 && (flags & IS_REPLACE_WITH_ALPHA)) ? 4 : 3;
  // Rows on their own: every pixel is looked at once.
  const isl::LaneKernels& k = isl::lanes();
  isl::parallel_rows(h, w, [&](int64_t y) {
    uint8_t* p = buf + y * row;
    if (match.exact4) return k.replace_colour(p, w, match.ref32, new_colour, written == 4);
    for (int64_t x = 0; x < w; ++x, p += bpp)
      if (match(p)) std::memcpy(p, put, size_t(written));
  });
  return 1;
}

int32_t IS3FloodFillImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t x,
                          int32_t y, uint32_t colour, int32_t, uint32_t tolerance, uint32_t) {
  if (!image_ok(buf, w, h, bpp, row) || x < 0 || y < 0 || x >= w || y >= h) return 0;
  try {
    const Matcher match = matcher(buf + int64_t(y) * row + int64_t(x) * bpp, bpp, 0x00FFFFFFu, tolerance);
    const uint8_t put[3] = {byte_of(colour, 0), byte_of(colour, 1), byte_of(colour, 2)};
    const uint32_t rgb = uint32_t(put[0]) | uint32_t(put[1]) << 8 | uint32_t(put[2]) << 16;
    const isl::LaneKernels& k = isl::lanes();
    for_each_span(buf, w, h, bpp, row, x, y, match, [&](int64_t sy, int64_t x0, int64_t x1) {
      uint8_t* p = buf + sy * row + x0 * bpp;
      if (bpp == 4) return k.paint_colour(p, x1 - x0 + 1, rgb);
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
  for (int32_t c = 0; c < bpp; ++c) any = any || byte_of(channels, c) != 0;
  if (!any) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, row), mask, isl::plane_span(w, h, 1, mask_row)))
    return 0;
  try {
    const Matcher match = matcher(src + int64_t(y) * row + int64_t(x) * bpp, bpp, channels, tolerance);
    std::vector<uint8_t> region(size_t(int64_t(w) * h), 0);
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
