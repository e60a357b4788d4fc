// Pixel probes of the layers, the current layer, the undo back buffer, the
// trace layer and the paint layer; single channels and mask values of the
// current pixel; whole-mask copies. Every coordinate is checked against the
// page (and against the plane where a layer is smaller) before a read.
#include "morlith/core/probes/probes.h"

#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"

namespace mrl {

namespace {

// Half-open bounds test: x in [0, w) and y in [0, h). It is used with the page size or with a
// record's part of the page.
bool inside(int32_t x, int32_t y, int32_t w, int32_t h) { return x >= 0 && y >= 0 && x < w && y < h; }

// A caller's plane at an odd address is no plane of 16-bit values.
bool plane_ok(const uint16_t* plane) {
  return plane && reinterpret_cast<uintptr_t>(plane) % alignof(uint16_t) == 0;
}

// Stride is in 16-bit units per row and each pixel is 4 channels. For example, a packed plane 100
// wide has stride 400, so (3, 2) lands at 2 x 400 + 12 = 812. y is widened by the int64 stride
// before the multiply.
const uint16_t* plane_pixel(const uint16_t* plane, int64_t stride, int32_t x, int32_t y) {
  return plane + y * stride + int64_t{x} * 4;
}

// A record covers the page only up to its own size, and a record larger than the page is read only
// over the page. So a 300-wide layer on a 200-wide page gives 200.
int32_t record_width(const LayerRecord& rec) { return std::min(g_page.width, rec.width); }
int32_t record_height(const LayerRecord& rec) { return std::min(g_page.height, rec.height); }

// The record's pixel at (x, y) clamped into the part of the page it holds;
// null when it holds none.
const uint16_t* clamped_record_pixel(const LayerRecord* rec, int32_t x, int32_t y) {
  if (!rec || !rec->pixels) return nullptr;
  const int32_t w = record_width(*rec), h = record_height(*rec);
  // A record with no width or height has no pixel to clamp to, so the caller gets null and returns
  // 0.
  if (w <= 0 || h <= 0) return nullptr;
  // Out-of-range coordinates repeat the nearest edge pixel. With w = 100, x = -5 reads column 0
  // and x = 150 reads column 99.
  return plane_pixel(rec->pixels, rec->row_stride, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
}

}  // namespace

uint32_t color_at_plane(int32_t x, int32_t y, const uint16_t* plane) {
  // A null or misaligned plane gives 0, which is kept apart from the off-page result below.
  if (!plane_ok(plane)) return 0;
  if (!inside(x, y, g_page.width, g_page.height)) return kOutsidePageColor;
  // The plane is taken as packed at page size, so the row stride is page width x 4.
  return color_form(plane_pixel(plane, int64_t{g_page.width} * 4, x, y));
}

uint32_t rgba_at_plane(int32_t x, int32_t y, const uint16_t* plane) {
  // Unlike color_at_plane, an off-page point is clamped to the edge rather than refused. Only an
  // empty page or a bad plane yields 0.
  if (!plane_ok(plane) || g_page.width <= 0 || g_page.height <= 0) return 0;
  x = std::clamp(x, 0, g_page.width - 1);
  y = std::clamp(y, 0, g_page.height - 1);
  return rgba_form(plane_pixel(plane, int64_t{g_page.width} * 4, x, y));
}

uint32_t color_at_record(int32_t x, int32_t y, const LayerRecord* rec) {
  if (!rec || !rec->pixels) return 0;
  // The record's own width and height bound the read, so a pixel a smaller layer lacks reports
  // kOutsidePageColor like one off the page.
  if (!inside(x, y, record_width(*rec), record_height(*rec))) return kOutsidePageColor;
  return color_form(plane_pixel(rec->pixels, rec->row_stride, x, y));
}

uint32_t rgba_at_record(int32_t x, int32_t y, const LayerRecord* rec) {
  const uint16_t* px = clamped_record_pixel(rec, x, y);
  return px ? rgba_form(px) : 0u;
}

uint32_t current_channel(int32_t x, int32_t y, int32_t channel) {
  const LayerRecord* cur = current_layer();
  // The result is the raw 16-bit channel value (0..65535), not its high byte. An unknown channel
  // or a missing current layer gives 0.
  if (!cur || channel < 0 || channel > 3) return 0;
  if (!inside(x, y, record_width(*cur), record_height(*cur))) return 0;
  return plane_pixel(cur->pixels, cur->row_stride, x, y)[channel];
}

uint32_t mask_protection(int32_t x, int32_t y) {
  if (!g_mask.enabled || !g_mask.mask || !current_layer()) return 0;
  if (!inside(x, y, g_page.width, g_page.height)) return 0;
  // The mask is packed at page width. A fully selected value 0xFFFF gives 0, and an unselected 0
  // gives 0xFFFF.
  return 0xFFFFu - g_mask.mask[int64_t{y} * g_page.width + x];
}

void get_mask_data16(uint16_t* dst) {
  if (!dst || !g_mask.mask) return;
  // dst must hold page width x height 16-bit values. Nothing is copied while there is no mask.
  std::memcpy(dst, g_mask.mask, pixel_count(g_page.width, g_page.height) * sizeof(uint16_t));
}

void set_mask_data16(const uint16_t* src) {
  if (!src || !g_mask.mask) return;
  // memmove lets src overlap the mask itself.
  std::memmove(g_mask.mask, src, pixel_count(g_page.width, g_page.height) * sizeof(uint16_t));
}

}  // namespace mrl

extern "C" {

using mrl::g_layers;

MRL_API uint32_t MRL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane) {
  return mrl::color_at_plane(x, y, plane);
}
MRL_API uint32_t MRL_GetColorAtSurface(int32_t x, int32_t y) {
  return mrl::color_at_record(x, y, mrl::current_layer());
}
MRL_API uint32_t MRL_GetColorAtLayer(int32_t x, int32_t y, int32_t slot) {
  return mrl::color_at_record(x, y, mrl::layer_slot(slot));
}
MRL_API uint32_t MRL_GetColorAtUnderLayer(int32_t x, int32_t y) {
  return mrl::color_at_plane(x, y, mrl::g_undo_back.layer);
}
MRL_API uint32_t MRL_GetColorAtHistory(int32_t x, int32_t y) {
  // The back buffer is probed only while an undo step exists; otherwise 0.
  return MRL_CanUndo() == 1 ? mrl::color_at_plane(x, y, mrl::g_undo_back.layer) : 0u;
}
MRL_API uint32_t MRL_GetColorAtPaintLayer(int32_t x, int32_t y) {
  return mrl::color_at_record(x, y, &g_layers.paint);
}
MRL_API uint32_t MRL_GetColorAtTrace(int32_t x, int32_t y) {
  // The trace layer is reached through its fixed slot, with the record's own geometry.
  return mrl::color_at_record(x, y, mrl::layer_slot(mrl::kTraceSlot));
}

MRL_API uint32_t MRL_GetRGBAAt(int32_t x, int32_t y, const uint16_t* plane) {
  return mrl::rgba_at_plane(x, y, plane);
}
MRL_API uint32_t MRL_GetRGBAAtSurface(int32_t x, int32_t y) {
  return mrl::rgba_at_record(x, y, mrl::current_layer());
}
MRL_API uint32_t MRL_GetRGBAAtLayer(int32_t x, int32_t y, int32_t slot) {
  return mrl::rgba_at_record(x, y, mrl::layer_slot(slot));
}
MRL_API uint32_t MRL_GetRGBAAtUnderLayer(int32_t x, int32_t y) {
  return mrl::rgba_at_plane(x, y, mrl::g_undo_back.layer);
}
MRL_API uint32_t MRL_GetRGBAAtTrace(int32_t x, int32_t y) {
  return mrl::rgba_at_record(x, y, mrl::layer_slot(mrl::kTraceSlot));
}

MRL_API int32_t MRL_GetRed64(int32_t x, int32_t y) {
  return static_cast<int32_t>(mrl::current_channel(x, y, 0));
}
MRL_API int32_t MRL_GetGreen64(int32_t x, int32_t y) {
  return static_cast<int32_t>(mrl::current_channel(x, y, 1));
}
MRL_API int32_t MRL_GetBlue64(int32_t x, int32_t y) {
  return static_cast<int32_t>(mrl::current_channel(x, y, 2));
}
MRL_API int32_t MRL_GetAlpha64(int32_t x, int32_t y) {
  return static_cast<int32_t>(mrl::current_channel(x, y, 3));
}
MRL_API int32_t MRL_GetMask64(int32_t x, int32_t y) {
  // Protection rather than the stored mask value, and 0 while the mask is off.
  return static_cast<int32_t>(mrl::mask_protection(x, y));
}

MRL_API void MRL_GetMaskData16(uint16_t* dst) { mrl::get_mask_data16(dst); }
MRL_API void MRL_SetMaskData16(const uint16_t* src) { mrl::set_mask_data16(src); }

}  // extern "C"
