// Seam carving: dynamic-programming seams over a gradient energy, weighted by
// an optional protection map; removal and insertion.
#include "libraries/isl/seam_carve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libraries/isl/common/internal.h"

namespace {

// A working image whose rows keep the stride of its widest state, so removing
// a seam is a move within each row.
struct Carver {
  int64_t stride = 0;  // pixels a row
  int64_t w = 0, h = 0;
  int32_t ch = 0;
  std::vector<uint8_t> px;
  std::vector<uint8_t> level;   // protection high byte per pixel
  std::vector<int32_t> origin;  // column of the pixel in the stage's input
  std::vector<int32_t> energy;
  std::vector<int64_t> cost;
  std::vector<int8_t> step;     // -1, 0, 1: column offset of the pixel above on the best path
  int64_t unit = 0;             // cost of one protection level

  const uint8_t* at(int64_t x, int64_t y) const { return &px[size_t((y * stride + x) * ch)]; }

  int32_t energy_at(int64_t x, int64_t y) const {
    const int64_t xl = std::max<int64_t>(x - 1, 0), xr = std::min<int64_t>(x + 1, w - 1);
    const int64_t yu = std::max<int64_t>(y - 1, 0), yd = std::min<int64_t>(y + 1, h - 1);
    const uint8_t *l = at(xl, y), *r = at(xr, y), *u = at(x, yu), *d = at(x, yd);
    int32_t e = 0;
    for (int32_t c = 0; c < ch; ++c) e += std::abs(r[c] - l[c]) + std::abs(d[c] - u[c]);
    return e;
  }

  void compute_energy() {
    for (int64_t y = 0; y < h; ++y)
      for (int64_t x = 0; x < w; ++x) energy[size_t(y * stride + x)] = energy_at(x, y);
  }

  int64_t pixel_cost(int64_t x, int64_t y) const {
    const size_t i = size_t(y * stride + x);
    return int64_t(energy[i]) + int64_t(level[i]) * unit;
  }

  // The lowest-cost seam, one column per row. Ties go to the straight step,
  // then left, then right, and to the leftmost end.
  void find_seam(std::vector<int64_t>& seam) {
    for (int64_t x = 0; x < w; ++x) cost[size_t(x)] = pixel_cost(x, 0);
    for (int64_t y = 1; y < h; ++y) {
      const int64_t* above = &cost[size_t((y - 1) * stride)];
      int64_t* row = &cost[size_t(y * stride)];
      int8_t* st = &step[size_t(y * stride)];
      for (int64_t x = 0; x < w; ++x) {
        int64_t best = above[x];
        int8_t s = 0;
        if (x > 0 && above[x - 1] < best) { best = above[x - 1]; s = -1; }
        if (x + 1 < w && above[x + 1] < best) { best = above[x + 1]; s = 1; }
        row[x] = best + pixel_cost(x, y);
        st[x] = s;
      }
    }
    const int64_t* last = &cost[size_t((h - 1) * stride)];
    int64_t col = 0;
    for (int64_t x = 1; x < w; ++x)
      if (last[x] < last[col]) col = x;
    seam[size_t(h - 1)] = col;
    for (int64_t y = h - 1; y > 0; --y) {
      col += step[size_t(y * stride + col)];
      seam[size_t(y - 1)] = col;
    }
  }

  // Takes the seam out of every plane; energies change only next to it.
  void remove_seam(const std::vector<int64_t>& seam) {
    for (int64_t y = 0; y < h; ++y) {
      const int64_t s = seam[size_t(y)], n = w - 1 - s;
      const size_t i = size_t(y * stride + s);
      std::memmove(&px[i * size_t(ch)], &px[(i + 1) * size_t(ch)], size_t(n * ch));
      std::memmove(&level[i], &level[i + 1], size_t(n));
      std::memmove(&origin[i], &origin[i + 1], size_t(n) * sizeof(int32_t));
      std::memmove(&energy[i], &energy[i + 1], size_t(n) * sizeof(int32_t));
    }
    --w;
    if (w == 0) return;
    for (int64_t y = 0; y < h; ++y) {
      int64_t lo = seam[size_t(y)], hi = lo;
      for (int64_t k = std::max<int64_t>(y - 1, 0); k <= std::min<int64_t>(y + 1, h - 1); ++k) {
        lo = std::min(lo, seam[size_t(k)]);
        hi = std::max(hi, seam[size_t(k)]);
      }
      for (int64_t x = std::max<int64_t>(lo - 2, 0); x <= std::min<int64_t>(hi + 1, w - 1); ++x)
        energy[size_t(y * stride + x)] = energy_at(x, y);
    }
  }
};

// Most energy one pixel can have: two full differences per channel.
int64_t max_pixel_energy(int32_t ch) { return int64_t(2) * 255 * ch; }

void load(Carver& c, const uint8_t* src, int64_t w, int64_t h, int32_t bpp, int64_t row,
          const uint8_t* levels, int64_t stride) {
  c.stride = stride;
  c.w = w;
  c.h = h;
  c.ch = bpp;
  const size_t n = size_t(stride * h);
  c.px.assign(n * size_t(bpp), 0);
  c.level.assign(n, 0);
  c.origin.assign(n, 0);
  c.energy.assign(n, 0);
  c.cost.assign(n, 0);
  c.step.assign(n, 0);
  for (int64_t y = 0; y < h; ++y) {
    std::memcpy(&c.px[size_t(y * stride * bpp)], src + y * row, size_t(w * bpp));
    std::memcpy(&c.level[size_t(y * stride)], levels + y * w, size_t(w));
    for (int64_t x = 0; x < w; ++x) c.origin[size_t(y * stride + x)] = int32_t(x);
  }
  c.compute_energy();
}

int64_t protection_unit(int64_t h, int32_t ch, int32_t weight) {
  const int64_t seam_max = h * max_pixel_energy(ch);
  if (weight <= 0) return 0;
  if (weight >= 1000) return seam_max + 1;
  return seam_max * weight / 1000;
}

// Narrows a packed image (rows of w pixels) by k seams.
void remove_seams(std::vector<uint8_t>& img, std::vector<uint8_t>& levels, int64_t& w, int64_t h,
                  int32_t bpp, int64_t k, int32_t weight) {
  Carver c;
  load(c, img.data(), w, h, bpp, w * bpp, levels.data(), w);
  c.unit = protection_unit(h, bpp, weight);
  std::vector<int64_t> seam(static_cast<size_t>(h));
  for (int64_t i = 0; i < k; ++i) {
    c.find_seam(seam);
    c.remove_seam(seam);
  }
  std::vector<uint8_t> out(size_t(c.w * h * bpp)), out_levels(size_t(c.w * h));
  for (int64_t y = 0; y < h; ++y) {
    std::memcpy(&out[size_t(y * c.w * bpp)], c.at(0, y), size_t(c.w * bpp));
    std::memcpy(&out_levels[size_t(y * c.w)], &c.level[size_t(y * c.stride)], size_t(c.w));
  }
  img.swap(out);
  levels.swap(out_levels);
  w = c.w;
}

// Widens a packed image by k seams, k <= w: the k seams removal would take
// first, each pixel of them followed by its mean with its right neighbour.
void insert_seams(std::vector<uint8_t>& img, std::vector<uint8_t>& levels, int64_t& w, int64_t h,
                  int32_t bpp, int64_t k, int32_t weight) {
  Carver c;
  load(c, img.data(), w, h, bpp, w * bpp, levels.data(), w);
  c.unit = protection_unit(h, bpp, weight);
  std::vector<uint8_t> doubled(size_t(w * h), 0);
  std::vector<int64_t> seam(static_cast<size_t>(h));
  for (int64_t i = 0; i < k; ++i) {
    c.find_seam(seam);
    for (int64_t y = 0; y < h; ++y) doubled[size_t(y * w + c.origin[size_t(y * c.stride + seam[size_t(y)])])] = 1;
    c.remove_seam(seam);
  }
  const int64_t nw = w + k;
  std::vector<uint8_t> out(size_t(nw * h * bpp)), out_levels(size_t(nw * h));
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = &img[size_t(y * w * bpp)];
    uint8_t* d = &out[size_t(y * nw * bpp)];
    const uint8_t* sl = &levels[size_t(y * w)];
    uint8_t* dl = &out_levels[size_t(y * nw)];
    for (int64_t x = 0; x < w; ++x) {
      std::memcpy(d, s + x * bpp, size_t(bpp));
      d += bpp;
      *dl++ = sl[x];
      if (!doubled[size_t(y * w + x)]) continue;
      const uint8_t* a = s + x * bpp;
      const uint8_t* b = s + std::min(x + 1, w - 1) * bpp;
      for (int32_t ch = 0; ch < bpp; ++ch) d[ch] = uint8_t((a[ch] + b[ch] + 1) / 2);
      d += bpp;
      *dl++ = sl[x];
    }
  }
  img.swap(out);
  levels.swap(out_levels);
  w = nw;
}

}  // namespace

extern "C" {

int32_t ISE40_SeamCarve(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        const uint16_t* map, int32_t map_row, uint8_t* dst, int32_t dst_row,
                        int32_t delta, int32_t protect_weight, uint32_t flags) {
  if (bpp != 1 && bpp != 3 && bpp != 4) return 0;
  if (!isl::plane_ok(src, w, h, bpp, src_row)) return 0;
  const int64_t nw = int64_t(w) + delta;
  if (nw < 1 || nw > isl::kMaxSide || !isl::plane_ok(dst, nw, h, bpp, dst_row)) return 0;
  const bool has_map = map != nullptr && map_row != 0;
  if (has_map && map_row < w) return 0;
  if (isl::overlaps(src, isl::plane_span(w, h, bpp, src_row), dst, isl::plane_span(nw, h, bpp, dst_row)))
    return 0;
  try {
    int64_t cw = w;
    std::vector<uint8_t> img(size_t(int64_t(w) * h * bpp));
    std::vector<uint8_t> levels(size_t(int64_t(w) * h), 0);
    for (int64_t y = 0; y < h; ++y) {
      std::memcpy(&img[size_t(y * w * bpp)], src + y * src_row, size_t(int64_t(w) * bpp));
      if (!has_map) continue;
      for (int64_t x = 0; x < w; ++x) {
        const uint16_t v = map[y * map_row + x];
        const uint16_t p = (flags & ISE_SEAM_MAP_IS_SELECTION) ? uint16_t(0xFFFF - v) : v;
        levels[size_t(y * w + x)] = uint8_t(p >> 8);
      }
    }
    const int32_t weight = has_map ? protect_weight : 0;
    if (delta < 0) {
      remove_seams(img, levels, cw, h, bpp, -int64_t(delta), weight);
    } else {
      // Each round inserts at most as many seams as the image has columns.
      for (int64_t left = delta; left > 0;) {
        const int64_t k = std::min(left, cw);
        insert_seams(img, levels, cw, h, bpp, k, weight);
        left -= k;
      }
    }
    for (int64_t y = 0; y < h; ++y)
      std::memcpy(dst + y * dst_row, &img[size_t(y * cw * bpp)], size_t(cw * bpp));
    return 1;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
