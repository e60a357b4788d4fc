// Clears of layers and of caller buffers.
#include <algorithm>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/caller_buffers.h"
#include "morlith/core/pixels/pixel_formats.h"
#include "morlith/core/pixels/pixel_transfer.h"

namespace mrl {

namespace {

// Stride is counted in uint16_t elements, since it is added to the uint16_t pointer, not in bytes.
void fill_plane(const LayerPlane& p, const uint16_t v[4]) {
  for (int64_t row = 0; row < p.height; ++row) {
    uint16_t* d = p.px + row * p.stride;
    for (int64_t i = 0; i < p.width; ++i, d += 4) {
      d[0] = v[0];
      d[1] = v[1];
      d[2] = v[2];
      d[3] = v[3];
    }
  }
}

// The mask when it limits writes, else null.
const uint16_t* enabled_mask() {
  // Without a page the mask has no row length to index by, so it is not offered.
  return (g_mask.enabled != 0 && g_page.width > 0 && g_page.height > 0) ? g_mask.mask : nullptr;
}

}  // namespace

// Ignores mask, texture and alpha lock. Each channel goes through widen8; a null record or a
// record without a plane leaves nothing to do.
void clear_layer(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a) {
  LayerPlane p;
  if (!layer_plane(rec, p)) return;
  const uint16_t v[4] = {widen8(static_cast<uint32_t>(r)), widen8(static_cast<uint32_t>(g)),
                         widen8(static_cast<uint32_t>(b)), widen8(static_cast<uint32_t>(a))};
  fill_plane(p, v);
}

// With the mask enabled, 0xFFFF writes the full colour, 0 leaves the pixel, and values in between
// blend the 8-bit colour into the pixel. The texture is not consulted.
void clear_masked(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a) {
  LayerPlane p;
  if (!layer_plane(rec, p)) return;
  const uint16_t* mask = enabled_mask();
  if (!mask) {
    clear_layer(rec, r, g, b, a);
    return;
  }
  const uint32_t v8[3] = {static_cast<uint32_t>(r) & 0xFFu, static_cast<uint32_t>(g) & 0xFFu,
                          static_cast<uint32_t>(b) & 0xFFu};
  const uint16_t full[4] = {widen8(v8[0]), widen8(v8[1]), widen8(v8[2]),
                            widen8(static_cast<uint32_t>(a))};
  // The mask holds values for page positions only.
  const int64_t cols = std::min<int64_t>(p.width, g_page.width);
  const int64_t rows = std::min<int64_t>(p.height, g_page.height);
  for (int64_t row = 0; row < rows; ++row) {
    uint16_t* d = p.px + row * p.stride;
    // The mask row advances by the page width, separately from the plane's own stride.
    const uint16_t* m = mask + row * static_cast<int64_t>(g_page.width);
    for (int64_t i = 0; i < cols; ++i, d += 4) {
      const uint32_t mv = m[i];
      if (mv == 0xFFFFu) {
        d[0] = full[0];
        d[1] = full[1];
        d[2] = full[2];
        d[3] = full[3];
      } else if (mv != 0u) {
        const uint32_t inv = 0xFFFFu - mv;
        for (int k = 0; k < 3; ++k)
          d[k] = static_cast<uint16_t>((v8[k] * mv + ((d[k] * inv) >> 8)) >> 8);
        // Partly covered pixels become opaque whatever a is.
        d[3] = 0xFFFFu;
      }
    }
  }
}

void clear_masked_alpha(LayerRecord* rec, int32_t r, int32_t g, int32_t b, int32_t a) {
  LayerPlane p;
  if (!layer_plane(rec, p)) return;
  // A texture alone does not take the coverage path; only an enabled mask or an alpha lock does.
  if (!enabled_mask() && rec->lock_alpha == 0) {
    clear_layer(rec, r, g, b, a);
    return;
  }
  // A solid page loaded with coverage, so the mask, the texture and the alpha
  // lock all hold.
  const int32_t w = g_page.width, h = g_page.height;
  // Without a page nothing is cleared, not even plainly.
  if (w <= 0 || h <= 0) return;
  uint8_t* buf = x_NewCharUndoReduce(static_cast<int64_t>(pixel_count(w, h) * 4u));
  if (!buf) return;
  clear_rgba32(buf, static_cast<int64_t>(w) * 4, w, h, r, g, b, a);
  // The true flag loads the buffer with coverage, over the whole page from (0, 0).
  load_rgba32_layer(buf, static_cast<int64_t>(w) * 4, rec, 0, 0, w, h, true);
  heap_free(buf);
}

// Unlike clear_layer, channels are taken as 16-bit values (low 16 bits), and stride is in bytes,
// applied through row_at.
void clear_rgba64(uint16_t* buf, int64_t stride_bytes, int32_t w, int32_t h, int32_t r, int32_t g,
                  int32_t b, int32_t a) {
  if (!buf || w <= 0 || h <= 0 || !caller_rows_ok(buf, stride_bytes, int64_t(w) * 8, h, 2)) return;
  const auto v = [](int32_t c) { return static_cast<uint16_t>(c & 0xFFFF); };
  const uint16_t px[4] = {v(r), v(g), v(b), v(a)};
  for (int64_t row = 0; row < h; ++row) {
    uint16_t* d = row_at(buf, stride_bytes, row);
    for (int64_t i = 0; i < w; ++i, d += 4) {
      d[0] = px[0];
      d[1] = px[1];
      d[2] = px[2];
      d[3] = px[3];
    }
  }
}

void clear_rgba32(uint8_t* buf, int64_t stride, int32_t w, int32_t h, int32_t r, int32_t g,
                  int32_t b, int32_t a) {
  // Each channel keeps its low byte.
  if (!buf || w <= 0 || h <= 0 || !caller_rows_ok(buf, stride, int64_t(w) * 4, h)) return;
  const uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a)};
  for (int64_t row = 0; row < h; ++row) {
    uint8_t* d = row_at(buf, stride, row);
    for (int64_t i = 0; i < w; ++i, d += 4) {
      d[0] = px[0];
      d[1] = px[1];
      d[2] = px[2];
      d[3] = px[3];
    }
  }
}

}  // namespace mrl

extern "C" {

// Clears the current layer; clear_layer returns when it has no layer or no plane.
void MRL_Clear(int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("Clear Excpt", [&] { mrl::clear_layer(mrl::current_layer(), r, g, b, a); });
}

void MRL_ClearLayer(int32_t slot, int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("ClearLayer Excpt",
                    [&] { mrl::clear_layer(mrl::layer_slot(slot), r, g, b, a); });
}

void MRL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("ClearMasked Excpt",
                    [&] { mrl::clear_masked(mrl::current_layer(), r, g, b, a); });
}

void MRL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("ClearMaskedAlpha Excpt",
                    [&] { mrl::clear_masked_alpha(mrl::current_layer(), r, g, b, a); });
}

// A page-sized buffer with the caller's byte stride.
void MRL_ClearRGBA64(uint16_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("ClearRGBA64 Excpt", [&] {
    mrl::clear_rgba64(buf, stride, mrl::g_page.width, mrl::g_page.height, r, g, b, a);
  });
}

void MRL_ClearRGBA32(uint8_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b, int32_t a) {
  mrl::guarded_void("ClearRGBA32 Excpt", [&] {
    mrl::clear_rgba32(buf, stride, mrl::g_page.width, mrl::g_page.height, r, g, b, a);
  });
}

// A packed buffer: its stride is w x 4 bytes.
void MRL_ClearRGBA32Buf(uint8_t* buf, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                        int32_t a) {
  mrl::guarded_void("ClearRGBA32Buf Excpt",
                    [&] { mrl::clear_rgba32(buf, static_cast<int64_t>(w) * 4, w, h, r, g, b, a); });
}

}  // extern "C"
