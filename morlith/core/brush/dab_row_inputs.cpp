// The scalar part of the lane rows: what each pixel of a row needs before the
// mix, in the order and with the random draws of the plain row kernel
// (dab_kernels.h), written into per-thread arrays for the lane part.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "morlith/core/brush/dab_kernels.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/page/random.h"

namespace mrl {

namespace {

struct RowScratch {
  std::vector<uint32_t> words;
  std::vector<uint16_t> shape;
  std::vector<uint8_t> grain;
  DabRowInputs in;
  int64_t capacity = 0;
};

thread_local RowScratch t_rows;

constexpr int kWordArrays = 7;  // c, mv, three brush channels, brush alpha, buffer index

}  // namespace

DabRowInputs& dab_row_inputs(int32_t s) {
  RowScratch& t = t_rows;
  const int64_t need = int64_t{std::max(s, 0)} + kMaxLanes;
  if (need > t.capacity) {
    t.words.assign(static_cast<size_t>(need * kWordArrays), 0);
    t.shape.assign(static_cast<size_t>(need), 0);
    t.grain.assign(static_cast<size_t>(need), 0);
    uint32_t* w = t.words.data();
    uint32_t** arrays[kWordArrays] = {&t.in.c,    &t.in.mv, &t.in.b[0],  &t.in.b[1],
                                      &t.in.b[2], &t.in.sA, &t.in.buffer};
    for (int i = 0; i < kWordArrays; ++i) *arrays[i] = w + i * need;
    t.in.shape = t.shape.data();
    t.in.grain = t.grain.data();
    t.capacity = need;
  }
  return t.in;
}

void gather_shape_row(const DabParams& p, int32_t r, int32_t k_begin, int32_t k_end, DabRowInputs& in) {
  const int64_t n = p.n;
  const int32_t m_row = p.map[r];
  const uint16_t* shape_row = p.shape + m_row * n;
  int32_t j = 0;
  for (int32_t k = k_begin; k < k_end; ++k) in.shape[j++] = shape_row[p.map[k]];
  std::fill(in.shape + j, in.shape + j + kMaxLanes, uint16_t{0});
  if (p.grain) {
    const uint8_t* grain_row = p.grain + m_row * n;
    j = 0;
    for (int32_t k = k_begin; k < k_end; ++k) in.grain[j++] = grain_row[p.map[k]];
    std::fill(in.grain + j, in.grain + j + kMaxLanes, uint8_t{0});
  }
}

void gather_full_row(const DabParams& p, int32_t r, DabRowInputs& in) {
  const int32_t y = p.y0 + r;
  const bool row_inside = y >= 0 && y < p.height;
  const int64_t n = p.n;
  const int32_t m_row = p.map[r];
  const dab::RowVary rv = dab::row_vary(p, r);
  const uint8_t* vary = rv.pix;
  const uint8_t* lum = rv.lum;
  const int64_t plane_row = static_cast<int64_t>(y) * p.width;

  for (int32_t k = 0; k < p.s; ++k) {
    in.c[k] = 0;
    const int32_t x = p.x0 + k;
    int32_t sc = p.map[k];
    int32_t sr = m_row;
    if (p.rotate) {
      const float cx = static_cast<float>(sc - p.half), cy = static_cast<float>(sr - p.half);
      const float fu = cx * p.cos - cy * p.sin;
      const float fv = cx * p.sin + cy * p.cos;
      const int32_t u = static_cast<int32_t>(fu) + p.half;
      const int32_t v = static_cast<int32_t>(fv) + p.half;
      if (u >= 0 && u < p.size && v >= 0 && v < p.size) {
        sr = v;
        sc = u;
      }
    }
    const int64_t at = sr * n + sc;
    if (p.grain && static_cast<int32_t>(p.grain[at]) > p.density_threshold) continue;
    uint32_t c = p.shape[at];
    if (p.opacity_scaled) c = (c * p.opacity_factor) >> 7;
    const bool outside = p.crosses_edge && (!row_inside || x < 0 || x >= p.width);
    uint32_t mv = 0xFFFFu;
    if (!outside) {
      if (p.texture) {
        const uint32_t t = p.texture[plane_row + x];
        if (t < 255u) c = (t * c) >> 8;
      }
      if (p.mask) {
        mv = p.mask[plane_row + x];
        if (!p.paint_regime && mv < 0xFFFFu) c = (mv * c) >> 16;
      }
    }
    if (c == 0) continue;
    if (p.solid) c = 0xFFFFu;

    uint32_t b[3] = {p.colour[0], p.colour[1], p.colour[2]};
    uint32_t sA = p.colour[3];
    if (p.pickup) {
      const uint16_t* bp = p.blend + at * 4;
      b[0] = bp[0];
      b[1] = bp[1];
      b[2] = bp[2];
      sA = bp[3];
      if (p.image_brush && sA < 0xFFFFu) {
        c = std::max((c * sA) >> 16, 1u);
        sA = 0xFFFFu;
      }
      in.buffer[k] = static_cast<uint32_t>(at * 4);
    }
    if (vary) {
      const int32_t a = p.pix_vary;
      const int64_t e = (int64_t{a & ~1} - 2 * (int64_t{*vary++} % a)) * 128;
      for (uint32_t& v : b) v = dab::clamp_signed(int64_t{v} + e);
      if (!p.pickup) sA = dab::clamp_signed(int64_t{sA} + e);
    }
    if (lum) {
      const int32_t L = p.lum_vary;
      const int32_t num = 128 - (L >> 1) + static_cast<int32_t>(*lum++) % L;
      const float f = static_cast<float>(num) / 256.0f;
      const bool up = f > 0.5f;
      const float w = up ? (f - 0.5f) * 2.0f : (0.5f - f) * 2.0f;
      for (uint32_t& v : b) v = dab::lum_shift(v, up, w);
    }
    if (p.pickup && p.primary > 0) {
      for (int i = 0; i < 3; ++i) b[i] = (b[i] * p.primary_complement + p.premix[i]) >> 8;
      sA = (sA * p.primary_complement + p.premix[3]) >> 8;
    }
    in.c[k] = c;
    in.mv[k] = mv;
    in.b[0][k] = b[0];
    in.b[1][k] = b[1];
    in.b[2][k] = b[2];
    in.sA[k] = sA;
  }
  for (int32_t k = p.s; k < p.s + kMaxLanes; ++k) in.c[k] = 0;
}

}  // namespace mrl
