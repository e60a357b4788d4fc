// The scalar part of the lane rows: what each pixel of a full row needs
// before the mix, by the plain row kernel's own pixel step
// (dab::pixel_inputs), written into per-thread arrays for the lane part.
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

namespace {

template <bool kGrain>
void gather_pixels(const DabParams& p, int32_t r, DabRowInputs& in) {
  const dab::RowCursor rc = dab::row_cursor(p, r);
  const dab::RowVary rv = dab::row_vary(p, r);
  const uint8_t* vary = rv.pix;
  const uint8_t* lum = rv.lum;

  for (int32_t k = 0; k < p.s; ++k) {
    in.c[k] = 0;
    dab::PixelInputs px;
    if (!dab::pixel_inputs<kGrain, true>(p, rc, k, vary, lum, px)) continue;
    in.buffer[k] = static_cast<uint32_t>(px.at * 4);  // read only by the remix, which needs pick-up
    in.c[k] = px.c;
    in.mv[k] = px.mv;
    in.b[0][k] = px.b[0];
    in.b[1][k] = px.b[1];
    in.b[2][k] = px.b[2];
    in.sA[k] = px.sA;
  }
  for (int32_t k = p.s; k < p.s + kMaxLanes; ++k) in.c[k] = 0;
}

}  // namespace

void gather_full_row(const DabParams& p, int32_t r, DabRowInputs& in) {
  if (p.grain)
    gather_pixels<true>(p, r, in);
  else
    gather_pixels<false>(p, r, in);
}

}  // namespace mrl
