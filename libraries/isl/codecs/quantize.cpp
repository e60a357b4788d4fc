// Colour quantisation. Images of few colours keep them exactly. Otherwise the
// pixels are counted in a histogram of 6 bits a channel (each cell keeps the
// sum of its exact colours, so cell means are true averages); median cut then
// splits the cell set, always cutting the box whose squared error is largest
// at the point that leaves the least error; refinement passes (k-means over the
// cells) move each palette colour to the mean of the cells nearest to it.
// Every pixel takes the palette entry nearest to its cell's mean.
#include "libraries/isl/quantize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "libraries/isl/common/internal.h"

namespace isl {
namespace {

constexpr int kCellBits = 6;
constexpr uint32_t kCells = 1u << (3 * kCellBits);
constexpr int kMaxPasses = 100;

uint32_t cell_of(const uint8_t* p) {
  constexpr int s = 8 - kCellBits;
  return uint32_t(p[0] >> s) << (2 * kCellBits) | uint32_t(p[1] >> s) << kCellBits | uint32_t(p[2] >> s);
}

// Up to `limit` distinct colours in the order met; false when there are more.
bool exact_colours(const uint8_t* rgb, int64_t w, int64_t h, int64_t row, int32_t limit,
                   std::vector<uint32_t>& colours) {
  // Open addressing over packed colours; the table stays at most a quarter full.
  constexpr uint32_t kEmpty = 0xFFFFFFFFu, kSlots = 1024;
  std::vector<uint32_t> key(kSlots, kEmpty);
  std::vector<uint16_t> index(kSlots, 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = rgb + y * row;
    for (int64_t x = 0; x < w; ++x, p += 3) {
      const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      uint32_t slot = (c * 2654435761u) >> 22;
      while (key[slot] != kEmpty && key[slot] != c) slot = (slot + 1) & (kSlots - 1);
      if (key[slot] == kEmpty) {
        if (int32_t(colours.size()) == limit) return false;
        key[slot] = c;
        index[slot] = uint16_t(colours.size());
        colours.push_back(c);
      }
    }
  }
  return true;
}

void map_exact(const uint8_t* rgb, int64_t w, int64_t h, int64_t row, const std::vector<uint32_t>& colours,
               uint8_t* dst, uint8_t* palette) {
  std::memset(palette, 0, 256 * 4);
  for (size_t i = 0; i < colours.size(); ++i) {
    palette[i * 4] = uint8_t(colours[i] >> 16);
    palette[i * 4 + 1] = uint8_t(colours[i] >> 8);
    palette[i * 4 + 2] = uint8_t(colours[i]);
  }
  // Few colours: a sorted list and a binary search per pixel.
  std::vector<std::pair<uint32_t, uint8_t>> sorted;
  for (size_t i = 0; i < colours.size(); ++i) sorted.push_back({colours[i], uint8_t(i)});
  std::sort(sorted.begin(), sorted.end());
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = rgb + y * row;
    uint8_t* o = dst + y * w;
    for (int64_t x = 0; x < w; ++x, p += 3) {
      const uint32_t c = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      o[x] = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(c, uint8_t(0)))->second;
    }
  }
}

// A non-empty histogram cell: its pixel count and the mean of its colours.
struct Cell {
  double m[3];
  double n;
  uint32_t id;
};

// Weighted sums of a run of cells, from which the squared error follows.
struct Sums {
  double n = 0, s[3] = {0, 0, 0}, q = 0;
  void add(const Cell& c) {
    n += c.n;
    for (int k = 0; k < 3; ++k) {
      s[k] += c.n * c.m[k];
      q += c.n * c.m[k] * c.m[k];
    }
  }
  double error() const {
    if (n <= 0) return 0;
    return q - (s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / n;
  }
};

struct Box {
  size_t lo, hi;  // cells [lo, hi)
  double error;
};

Sums sums_of(const std::vector<Cell>& cells, size_t lo, size_t hi) {
  Sums s;
  for (size_t i = lo; i < hi; ++i) s.add(cells[i]);
  return s;
}

// The box's cells in order of one channel of their means (ties by cell).
void sort_along(std::vector<Cell>& cells, const Box& b, int axis) {
  std::sort(cells.begin() + std::ptrdiff_t(b.lo), cells.begin() + std::ptrdiff_t(b.hi),
            [axis](const Cell& a, const Cell& c) {
              return a.m[axis] < c.m[axis] || (a.m[axis] == c.m[axis] && a.id < c.id);
            });
}

// Sorts the box along the axis and at the cut that leave the least error;
// returns the first cell of the second half (lo when no cut helps).
size_t best_cut(std::vector<Cell>& cells, const Box& b) {
  double best = std::numeric_limits<double>::infinity();
  int best_axis = -1;
  size_t best_at = b.lo;
  std::vector<double> left(b.hi - b.lo);
  for (int axis = 0; axis < 3; ++axis) {
    sort_along(cells, b, axis);
    Sums l;
    for (size_t i = b.lo; i + 1 < b.hi; ++i) {
      l.add(cells[i]);
      left[i - b.lo] = l.error();
    }
    Sums r;
    for (size_t i = b.hi - 1; i > b.lo; --i) {
      r.add(cells[i]);
      const double e = left[i - 1 - b.lo] + r.error();
      if (e < best) {
        best = e;
        best_axis = axis;
        best_at = i;
      }
    }
  }
  if (best_axis < 0) return b.lo;
  sort_along(cells, b, best_axis);
  return best_at;
}

double dist2(const double* a, const double* b) {
  const double d0 = a[0] - b[0], d1 = a[1] - b[1], d2 = a[2] - b[2];
  return d0 * d0 + d1 * d1 + d2 * d2;
}

// Nearest palette colour, searched outwards from the colour's red value in a
// palette sorted by red, stopping once the red distance alone is too far.
struct Nearest {
  std::vector<std::array<double, 3>> by_red;
  std::vector<int32_t> entry;  // palette entry of each sorted colour
  explicit Nearest(const std::vector<std::array<double, 3>>& pal) {
    std::vector<int32_t> order(pal.size());
    for (size_t i = 0; i < pal.size(); ++i) order[i] = int32_t(i);
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      const double ra = pal[size_t(a)][0], rb = pal[size_t(b)][0];
      return ra < rb || (ra == rb && a < b);
    });
    for (int32_t i : order) {
      by_red.push_back(pal[size_t(i)]);
      entry.push_back(i);
    }
  }
  int32_t find(const double* c) const {
    const auto it = std::lower_bound(by_red.begin(), by_red.end(), c[0],
                                     [](const std::array<double, 3>& p, double r) { return p[0] < r; });
    const int64_t start = it - by_red.begin(), n = int64_t(by_red.size());
    double best = std::numeric_limits<double>::infinity();
    int32_t best_i = 0;
    auto visit = [&](int64_t i) {
      const double d = dist2(c, by_red[size_t(i)].data());
      if (d < best || (d == best && entry[size_t(i)] < best_i)) {
        best = d;
        best_i = entry[size_t(i)];
      }
    };
    for (int64_t lo = start - 1, hi = start; lo >= 0 || hi < n;) {
      const double dl = lo >= 0 ? c[0] - by_red[size_t(lo)][0] : std::numeric_limits<double>::infinity();
      const double dh = hi < n ? by_red[size_t(hi)][0] - c[0] : std::numeric_limits<double>::infinity();
      if (std::min(dl, dh) * std::min(dl, dh) > best) break;
      if (dh <= dl) visit(hi++);
      else visit(lo--);
    }
    return best_i;
  }
};

int32_t quantize(const uint8_t* rgb, int64_t w, int64_t h, int64_t row, uint8_t* dst, uint8_t* palette,
                 int32_t passes, int32_t colors) {
  std::vector<uint32_t> exact;
  if (exact_colours(rgb, w, h, row, colors, exact)) {
    map_exact(rgb, w, h, row, exact, dst, palette);
    return int32_t(exact.size());
  }
  // Histogram: count and exact colour sums per cell.
  std::vector<uint32_t> count(kCells, 0);
  std::vector<uint64_t> sum(size_t(kCells) * 3, 0);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = rgb + y * row;
    for (int64_t x = 0; x < w; ++x, p += 3) {
      const uint32_t c = cell_of(p);
      ++count[c];
      for (int k = 0; k < 3; ++k) sum[size_t(c) * 3 + size_t(k)] += p[k];
    }
  }
  std::vector<Cell> cells;
  for (uint32_t c = 0; c < kCells; ++c) {
    if (!count[c]) continue;
    const double n = count[c];
    cells.push_back({{double(sum[size_t(c) * 3]) / n, double(sum[size_t(c) * 3 + 1]) / n,
                      double(sum[size_t(c) * 3 + 2]) / n},
                     n, c});
  }
  // Median cut.
  std::vector<Box> boxes{{0, cells.size(), sums_of(cells, 0, cells.size()).error()}};
  while (int32_t(boxes.size()) < colors) {
    size_t pick = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i)
      if (boxes[i].hi - boxes[i].lo > 1 && (pick == boxes.size() || boxes[i].error > boxes[pick].error)) pick = i;
    if (pick == boxes.size()) break;
    const Box b = boxes[pick];
    const size_t cut = best_cut(cells, b);
    if (cut <= b.lo || cut >= b.hi) break;
    boxes[pick] = {b.lo, cut, sums_of(cells, b.lo, cut).error()};
    boxes.push_back({cut, b.hi, sums_of(cells, cut, b.hi).error()});
  }
  std::vector<std::array<double, 3>> pal(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) {
    const Sums s = sums_of(cells, boxes[i].lo, boxes[i].hi);
    for (int k = 0; k < 3; ++k) pal[i][size_t(k)] = s.s[k] / s.n;
  }
  // Refinement: each cell to its nearest colour, each colour to its cells' mean.
  std::vector<int32_t> owner(cells.size(), -1);
  for (int32_t pass = 0; pass < passes; ++pass) {
    const Nearest nearest(pal);
    bool moved = false;
    std::vector<Sums> acc(pal.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      const int32_t o = nearest.find(cells[i].m);
      moved |= o != owner[i];
      owner[i] = o;
      acc[size_t(o)].add(cells[i]);
    }
    if (!moved) break;
    for (size_t k = 0; k < pal.size(); ++k)
      if (acc[k].n > 0)
        for (int c = 0; c < 3; ++c) pal[k][size_t(c)] = acc[k].s[c] / acc[k].n;
  }
  // The palette as stored, and each cell's entry from those stored colours.
  std::memset(palette, 0, 256 * 4);
  for (size_t k = 0; k < pal.size(); ++k)
    for (int c = 0; c < 3; ++c) {
      const double v = std::floor(pal[k][size_t(c)] + 0.5);
      pal[k][size_t(c)] = std::clamp(v, 0.0, 255.0);
      palette[k * 4 + size_t(c)] = uint8_t(pal[k][size_t(c)]);
    }
  const Nearest nearest(pal);
  std::vector<uint8_t> cell_entry(kCells, 0);
  for (const Cell& c : cells) cell_entry[c.id] = uint8_t(nearest.find(c.m));
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* p = rgb + y * row;
    uint8_t* o = dst + y * w;
    for (int64_t x = 0; x < w; ++x, p += 3) o[x] = cell_entry[cell_of(p)];
  }
  return int32_t(pal.size());
}

}  // namespace
}  // namespace isl

extern "C" int32_t is5_QuantizeRGBTo8Bit(const uint8_t* rgb, int32_t w, int32_t h, int32_t row,
                                         uint8_t* dst, uint8_t* palette, int32_t method,
                                         int32_t passes, int32_t colors) {
  if (colors == 0) colors = 256;
  if (!isl::plane_ok(rgb, w, h, 3, row) || !dst || !palette || method != 1 || passes < 0 ||
      passes > isl::kMaxPasses || colors < 1 || colors > 256)
    return 0;
  const uint64_t n = uint64_t(w) * uint64_t(h);
  if (isl::overlaps(rgb, isl::plane_span(w, h, 3, row), dst, n) || isl::overlaps(palette, 1024, dst, n) ||
      isl::overlaps(palette, 1024, rgb, isl::plane_span(w, h, 3, row)))
    return 0;
  try {
    return isl::quantize(rgb, w, h, row, dst, palette, passes, colors);
  } catch (...) {
    return 0;
  }
}
