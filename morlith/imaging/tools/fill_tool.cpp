// The flood fill in its six modes and the flood-mask colouring.
//
// The colour modes tag the region they act on with a free colour (one no
// pixel of the page has) between two library calls. When every colour occurs
// there is no such tag, and the region is found as a byte mask instead and
// painted directly; in every other case the two ways give the same image.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/pixel_transfer.h"
#include "morlith/core/probes/probes.h"
#include "morlith/imaging/tools/tool_values.h"
#include "morlith/imaging/tools/tools.h"
#include "libraries/isl/fills.h"

namespace mrl {

namespace {

constexpr uint32_t kColourChannels = 0x00FFFFFFu;  // R, G and B compared
constexpr uint8_t kRegion = 1;                      // the mask byte of a region pixel

int32_t page_w() { return g_page.width; }
int32_t page_h() { return g_page.height; }
int32_t row32() { return page_w() * 4; }

// The region the colour modes act on, as a byte mask: connected to the seed
// or anywhere. Null when the mask cannot be had.
HeapBytes region_mask(const uint8_t* img, const FloodFillRequest& q, bool connected) {
  HeapBytes mask = page_scratch(1);
  if (mask && !IS3GetColorMatchMaskFromImage(img, page_w(), page_h(), 4, row32(), q.x, q.y, kColourChannels,
                                             kRegion, colour_tolerance(q.tolerance), mask.get(), page_w(),
                                             connected ? 0u : IS_MATCH_ANYWHERE))
    mask.reset();
  return mask;
}

// Pixels of the mask's region: colour (r, g, b) with alpha 255, or alpha 0
// with the colour kept.
void paint_region(uint8_t* img, const uint8_t* mask, int32_t r, int32_t g, int32_t b) {
  color_from_flood_mask(img, mask, r, g, b, 255);
}
void clear_region(uint8_t* img, const uint8_t* mask) {
  const uint64_t n = pixel_count(page_w(), page_h());
  for (uint64_t i = 0; i < n; ++i)
    if (mask[i] == kRegion) img[i * 4 + 3] = 0;
}

uint8_t byte_of(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

// ---- the modes; each returns whether the image is to be loaded

bool paint_non_connected(uint8_t* img, int32_t, const FloodFillRequest& q, std::optional<uint32_t>) {
  const uint8_t* seed = img + (int64_t(q.y) * page_w() + q.x) * 4;
  return IS3ColorReplaceImage(img, page_w(), page_h(), 4, row32(), pixel_colour(seed),
                              pack_rgba(q.r, q.g, q.b, 255), colour_tolerance(q.tolerance), 0) != 0;
}

bool erase_non_connected(uint8_t* img, int32_t slot, const FloodFillRequest& q,
                         std::optional<uint32_t> marker) {
  if (erase_paints(slot)) return paint_non_connected(img, slot, q, marker);
  if (!marker) {
    const HeapBytes mask = region_mask(img, q, false);
    if (!mask) return false;
    clear_region(img, mask.get());
    return true;
  }
  const uint8_t* seed = img + (int64_t(q.y) * page_w() + q.x) * 4;
  if (!IS3ColorReplaceImage(img, page_w(), page_h(), 4, row32(), pixel_colour(seed), *marker,
                            colour_tolerance(q.tolerance), 0))
    return false;
  set_alpha_from_rgba_image_color(img, byte_of(*marker, 0), byte_of(*marker, 1), byte_of(*marker, 2));
  return true;
}

// The connected region tagged with the marker (the fill's result is not looked at).
void tag_connected(uint8_t* img, const FloodFillRequest& q, uint32_t marker) {
  IS3FloodFillImage(img, page_w(), page_h(), 4, row32(), q.x, q.y, marker, 1, colour_tolerance(q.tolerance), 0);
}

bool paint_connected(uint8_t* img, int32_t, const FloodFillRequest& q, std::optional<uint32_t> marker) {
  if (!marker) {
    const HeapBytes mask = region_mask(img, q, true);
    if (!mask) return false;
    paint_region(img, mask.get(), q.r, q.g, q.b);
    return true;
  }
  tag_connected(img, q, *marker);
  return IS3ColorReplaceImage(img, page_w(), page_h(), 4, row32(), *marker, pack_rgba(q.r, q.g, q.b, 255), 0,
                              IS_REPLACE_WITH_ALPHA) != 0;
}

bool erase_connected(uint8_t* img, int32_t slot, const FloodFillRequest& q, std::optional<uint32_t> marker) {
  if (erase_paints(slot)) return paint_connected(img, slot, q, marker);
  if (!marker) {
    const HeapBytes mask = region_mask(img, q, true);
    if (!mask) return false;
    clear_region(img, mask.get());
    return true;
  }
  tag_connected(img, q, *marker);
  set_alpha_from_rgba_image_color(img, byte_of(*marker, 0), byte_of(*marker, 1), byte_of(*marker, 2));
  return true;
}

bool paint_alpha_connected(uint8_t* img, int32_t slot, const FloodFillRequest& q, std::optional<uint32_t>) {
  if (slot <= kBackgroundSlot) return false;
  const HeapBytes grey = page_scratch(3);
  const HeapBytes mask = page_scratch(1);
  if (!grey || !mask) return false;
  get_rgb24_from_alpha(grey.get(), int64_t(page_w()) * 3, current_layer());
  IS3GetColorMatchMaskFromImage(grey.get(), page_w(), page_h(), 3, page_w() * 3, q.x, q.y, 0xff0000ffu, kRegion,
                                colour_tolerance(q.tolerance), mask.get(), page_w(), 0);
  MRL_ColorRGBA32FromFloodMask(img, mask.get(), q.r, q.g, q.b, 255);
  return true;
}

bool paint_alpha_non_connected(uint8_t* img, int32_t, const FloodFillRequest& q, std::optional<uint32_t>) {
  const int32_t alpha = static_cast<int32_t>(current_channel(q.x, q.y, 3) >> 8);
  replace_alpha_range(img, alpha, range_tolerance_of(q.tolerance), q.r, q.g, q.b, 255);
  return true;
}

struct FillMode {
  const char* name;
  bool (*run)(uint8_t* img, int32_t slot, const FloodFillRequest& q, std::optional<uint32_t> marker);
  bool needs_marker;  // whether the mode may tag a region
};

constexpr FillMode kFillModes[] = {
    {"Paint Non-connected", paint_non_connected, false},
    {"Erase Non-connected", erase_non_connected, true},
    {"Paint Connected", paint_connected, true},
    {"Erase Connected", erase_connected, true},
    {"Paint Alpha Connected", paint_alpha_connected, false},
    {"Paint Alpha Non-Connected", paint_alpha_non_connected, false},
};

const FillMode* fill_mode(const char* name) {
  if (name)
    for (const FillMode& m : kFillModes)
      if (std::strcmp(m.name, name) == 0) return &m;
  return nullptr;
}

bool inside_page(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < page_w() && y < page_h(); }

}  // namespace

std::optional<uint32_t> free_marker(const uint8_t* rgba32) {
  const int32_t c = FindUnusedColor(rgba32);
  if (c == kNoUnusedColor || c < 0) return std::nullopt;
  return static_cast<uint32_t>(c);  // blue * 65536 + green * 256 + red: the bytes R, G, B
}

bool flood_fill_image(uint8_t* img, int32_t slot, const FloodFillRequest& q, std::optional<uint32_t> marker) {
  const FillMode* m = fill_mode(q.mode);
  return m && m->run(img, slot, q, marker);
}

void flood_fill(const FloodFillRequest& q) {
  LayerRecord* rec = current_layer();
  if (!rec || !inside_page(q.x, q.y)) return;
  const ToolBuffer src(g_imaging.tool_src32, ToolBuffer::Fill::from_layer);
  if (!src.get()) return;
  const FillMode* m = fill_mode(q.mode);
  const std::optional<uint32_t> marker = (m && m->needs_marker) ? free_marker(src.get()) : std::nullopt;
  if (flood_fill_image(src.get(), g_layers.current_number, q, marker))
    load_rgba32_layer(src.get(), row32(), rec, 0, 0, std::min(rec->width, page_w()),
                      std::min(rec->height, page_h()), true);
  MRL_InvalidateDirtyUndoCanvas();
}

void color_from_flood_mask(uint8_t* rgba32, const uint8_t* mask, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (!rgba32 || !mask) return;
  const uint8_t px[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                         static_cast<uint8_t>(a)};
  const uint64_t n = pixel_count(page_w(), page_h());
  for (uint64_t i = 0; i < n; ++i)
    if (mask[i] == kRegion) std::memcpy(rgba32 + i * 4, px, 4);
}

}  // namespace mrl

extern "C" {

void MRL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                      const char* mode) {
  mrl::guarded_void("IPLFloodFill Excpt", [&] { mrl::flood_fill({r, g, b, x, y, tolerance, mode}); });
}

void MRL_ColorRGBA32FromFloodMask(uint8_t* rgba32, const uint8_t* mask, int32_t r, int32_t g, int32_t b,
                                  int32_t a) {
  mrl::guarded_void("ColorRGBA32FromFloodMask Excpt", [&] {
    mrl::color_from_flood_mask(rgba32, mask, r, g, b, a);
    MRL_InvalidateDirtyUndoCanvas();
  });
}

}  // extern "C"
