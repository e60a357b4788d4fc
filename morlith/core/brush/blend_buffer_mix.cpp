// Blend-buffer mix: page colour mixed into the selected buffer with the
// brush's mix code.
//
// Per pixel of the clipped brush square, with buffer pixel b and plane pixel p
// (alpha a' weighted by the enabled selection mask) and k = amount x 256
// limited to 65535: a transparent p only lowers b's alpha by k; k = 0 keeps b;
// a transparent b takes p's colour (limited to 0xFF00) and a'. Otherwise the
// code's body (mix_codes.h, b the brush colour, p the destination, no pull,
// amount or coverage blend) gives R and A, and the buffer becomes
// R x (65536 - k) + p x k, plus one and limited to 0xFF00, with the alpha
// A x (65536 - k) + a' x k. Codes without a body keep b.
//
// Arithmetic: unsigned 32-bit; R x (65536 - k) stays below 2^32. The bodies
// use signed arithmetic where their formulas go negative. The rows run as a
// parallel loop for large squares (kBlendMixGrain); each row writes only its
// own buffer row, so the result does not depend on the thread count. Each row runs through the
// processor's lane kernel (lane_kernels.h) when there is one; this loop is
// its reference.
#include <algorithm>

#include "morlith.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/brush/lane_kernels.h"
#include "morlith/core/brush/mix_codes.h"
#include "morlith/core/history/undo.h"

namespace mrl {

namespace {

MixParams mix_params() {
  MixParams p;
  for (int i = 0; i < 4; ++i) {
    p.bank[i][0] = g_brush.banks.red[i];
    p.bank[i][1] = g_brush.banks.green[i];
    p.bank[i][2] = g_brush.banks.blue[i];
  }
  p.shift = g_brush.mix.shift;
  for (int i = 0; i < 3; ++i) p.tint[i] = g_brush.color[i];
  return p;
}

// One buffer pixel d mixed with plane pixel s of weighted alpha a.
inline void mix_pixel(uint16_t* d, const uint16_t* s, uint32_t a, uint32_t k, const MixCodeEntry* code,
                      const MixParams& params) {
  if (a == 0u) {
    d[3] = static_cast<uint16_t>((d[3] * (65536u - k)) >> 16);
    return;
  }
  if (k == 0u) return;
  if (d[3] == 0u) {
    for (int i = 0; i < 3; ++i) d[i] = static_cast<uint16_t>(std::min<uint32_t>(s[i], kChannelLimit));
    d[3] = static_cast<uint16_t>(a);
    return;
  }
  const uint32_t b[3] = {d[0], d[1], d[2]};
  const uint32_t p[3] = {s[0], s[1], s[2]};
  uint32_t R[3] = {b[0], b[1], b[2]};
  uint32_t A = d[3];
  if (code) {
    MixOut o;
    code->body(b, p, params, o);
    R[0] = o.rgb[0];
    R[1] = o.rgb[1];
    R[2] = o.rgb[2];
    if (o.alpha == MixAlpha::kDest) A = a;  // the body chose the plane's colour
    else if (o.alpha == MixAlpha::kGrey) A = mix::grey(b);
  }
  const uint32_t rest = 65536u - k;
  for (int i = 0; i < 3; ++i) {
    const uint32_t v = ((((R[i] * rest) >> 8) + ((p[i] * k) >> 8)) >> 8) + 1u;
    d[i] = static_cast<uint16_t>(std::min(v, kChannelLimit));
  }
  d[3] = static_cast<uint16_t>(std::min((((A * rest) >> 8) + ((a * k) >> 8)) >> 8, 65535u));
}

// The lane row of the code, or null for the plain loop.
BlendMixRowFn lane_mix_row(int32_t code) {
  const LaneKernelTable* t = lane_kernels();
  if (!t) return nullptr;
  for (const LaneKernelRow& row : t->rows)
    if (row.code == code) return row.mix;
  return t->mix_keep;
}

}  // namespace

void mix_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount) {
  if (g_brush.blend_strength == 0 || !plane) return;
  LayerRecord* buffer = selected_blend_buffer();
  if (!buffer) return;
  const BrushSquare sq = brush_square(x, y, buffer->width);
  if (sq.empty()) return;
  const uint32_t k = std::min(static_cast<uint32_t>(std::clamp(amount, 0, 256)) * 256u, 65535u);
  const MixCodeEntry* code = find_mix_code(g_brush.mix.code);
  const MixParams params = mix_params();
  const uint16_t* mask = enabled_mask();
  const uint64_t width = static_cast<uint64_t>(g_page.width);
  const uint64_t stride = static_cast<uint64_t>(buffer->row_stride);
  uint16_t* pixels = buffer->pixels;
  const BlendMixRowFn lane_row = lane_mix_row(g_brush.mix.code);

  par::for_each(sq.rows(), sq.c1 - sq.c0, kBlendMixGrain, [&](int64_t i) {
    const int64_t r = sq.r0 + i;
    uint16_t* row = pixels + static_cast<uint64_t>(r) * stride;
    const uint64_t page_row = static_cast<uint64_t>(sq.y0 + r) * width;
    if (lane_row) {
      const uint64_t first = page_row + static_cast<uint64_t>(sq.x0 + sq.c0);
      lane_row(row + static_cast<uint64_t>(sq.c0) * 4u, plane + first * 4u, mask ? mask + first : nullptr,
               sq.c1 - sq.c0, k, params);
      return;
    }
    for (int64_t c = sq.c0; c < sq.c1; ++c) {
      const uint64_t j = page_row + static_cast<uint64_t>(sq.x0 + c);
      const uint16_t* s = plane + j * 4u;
      const uint32_t a = mask ? mask_weighted_alpha(s[3], mask[j]) : s[3];
      mix_pixel(row + static_cast<uint64_t>(c) * 4u, s, a, k, code, params);
    }
  });
}

void mix_blend_buffer_surface(int32_t x, int32_t y, int32_t amount) {
  const LayerRecord* src = g_layers.paint.pixels ? &g_layers.paint : current_layer();
  mix_blend_buffer(x, y, page_plane_of(src), amount);
}

void mix_blend_buffer_layer(int32_t slot, int32_t x, int32_t y, int32_t amount) {
  if (!valid_slot(slot)) return;
  mix_blend_buffer(x, y, page_plane_of(layer_slot(slot)), amount);
}

void mix_blend_buffer_under_layer(int32_t x, int32_t y, int32_t amount) {
  mix_blend_buffer(x, y, g_undo_back.layer, amount);
}

void mix_blend_buffer_trace(int32_t x, int32_t y, int32_t amount) {
  mix_blend_buffer(x, y, page_plane_of(layer_slot(kTraceSlot)), amount);
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount) {
  guarded_void("DoMixBlendBuffer Excpt", [&] { mix_blend_buffer(x, y, plane, amount); });
}

void MRL_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount) {
  guarded_void("MixBlendBufferSurface Excpt", [&] { mix_blend_buffer_surface(x, y, amount); });
}

void MRL_MixBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount) {
  guarded_void("MixBlendBufferLayer Excpt", [&] { mix_blend_buffer_layer(layer, x, y, amount); });
}

void MRL_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount) {
  guarded_void("MixBlendBufferUnderLayer Excpt", [&] { mix_blend_buffer_under_layer(x, y, amount); });
}

void MRL_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount) {
  guarded_void("MixBlendBufferHistory Excpt", [&] { mix_blend_buffer_under_layer(x, y, amount); });
}

void MRL_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount) {
  guarded_void("MixBlendBufferTrace Excpt", [&] { mix_blend_buffer_trace(x, y, amount); });
}

}  // extern "C"
