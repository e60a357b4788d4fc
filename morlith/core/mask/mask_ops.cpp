// Mask flags and options, whole-mask operations and the conversions between
// the mask and the current layer. None of these saves undo or redraws, and
// all work on the plane whatever the mask-enabled flag says.
#include <algorithm>
#include <cstring>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/caller_buffers.h"

namespace mrl {

MaskState g_mask;

namespace {

// Frees the mask plane and, through delete_texture, the texture, then resets the flags and options
// to their defaults.
void reset_mask() {
  heap_free(g_mask.mask);
  delete_texture();
  g_mask = MaskState{};
}

// own_state is given the name, layer, reset_mask and g_mask during static initialisation; the
// constant only holds its result.
const bool g_mask_registered = own_state("mask", StateLayer::core, 40, reset_mask, {held(g_mask)});

uint64_t page_pixels() { return pixel_count(g_page.width, g_page.height); }

// The current layer when it can be walked with the page geometry.
LayerRecord* page_sized_current() {
  // Null unless the current layer has pixels of exactly page size and stride, so the layer
  // conversions below do nothing otherwise.
  LayerRecord* c = current_layer();
  return (c && is_page_sized(c)) ? c : nullptr;
}

struct CombineName {
  const char* name;
  CombineMode mode;
};
// Matched with strcmp, so the names are case-sensitive and must match exactly.
constexpr CombineName kCombineNames[] = {
    {"Add", CombineMode::Add},
    {"Subtract", CombineMode::Subtract},
    {"Replace", CombineMode::Replace},
};

}  // namespace

// The plane pointer alone is not enough: a page of zero width or height has no pixels to walk.
bool mask_ready() { return g_mask.mask && g_page.width > 0 && g_page.height > 0; }

int32_t range_tolerance(int32_t percent) {
  // Single precision like every percent conversion of the engine; kept within
  // a range that converts safely (anything above 255 already matches all).
  const float t = static_cast<float>(percent) * 2.56f;
  // Percent 10 gives 25.6, which is truncated to 25; the clamp keeps the float-to-int conversion
  // defined.
  if (t >= 65536.0f) return 65536;
  if (t <= -65536.0f) return -65536;
  return static_cast<int32_t>(t);
}

void set_mask_options(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                      int32_t solid) {
  // Shifted as unsigned so that a negative input still shifts without undefined behaviour; 200
  // becomes 51200.
  auto shifted = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 8); };
  MaskOptions& o = g_mask.options;
  o.first_r = shifted(r1);
  o.first_g = shifted(g1);
  o.first_b = shifted(b1);
  o.second_r = shifted(r2);
  o.second_g = shifted(g2);
  o.second_b = shifted(b2);
  o.solid = solid;
}

void invert_mask() {
  if (!mask_ready()) return;
  const uint64_t n = page_pixels();
  // 0xFFFF and 0 swap, and 0xFF00 becomes 0x00FF.
  for (uint64_t i = 0; i < n; ++i) g_mask.mask[i] = static_cast<uint16_t>(0xFFFFu - g_mask.mask[i]);
}

void clear_mask(int32_t r, int32_t g, int32_t b) {
  if (!mask_ready()) return;
  // The mean of the three arguments is read as 16-bit grey: 0x8000 each gives 65280 - 32768 =
  // 0x7F00, a mean up to 255 gives 0xFFFF, and a mean above 65280 gives 0.
  const int64_t grey = (static_cast<int64_t>(r) + g + b) / 3;
  std::fill_n(g_mask.mask, page_pixels(), grey_to_mask(grey));
}

void save_mask(uint8_t* rgb24, int32_t stride) {
  if (!rgb24 || !mask_ready()) return;
  if (!caller_rows_ok(rgb24, stride, int64_t(g_page.width) * 3, g_page.height)) return;
  const int64_t w = g_page.width;
  for (int64_t y = 0; y < g_page.height; ++y) {
    uint8_t* d = rgb24 + y * stride;
    const uint16_t* m = g_mask.mask + y * w;
    for (int64_t x = 0; x < w; ++x, d += 3) {
      // Shows paintable as black and protected as white: 0xFFFF and 0xFF00 both give 0, and mask 0
      // gives 255.
      const uint8_t v = static_cast<uint8_t>(255u - (m[x] >> 8));
      d[0] = d[1] = d[2] = v;
    }
  }
}

// Pixels outside the clipped width and height keep their old mask values.
void load_mask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height) {
  if (!rgb24 || !mask_ready() || width <= 0 || height <= 0) return;
  if (!caller_rows_ok(rgb24, stride, int64_t(width) * 3, height)) return;
  // The caller's size must not exceed the page: clip it so no row or column
  // beyond the page is written.
  const int64_t w = std::min(width, g_page.width);
  const int64_t h = std::min(height, g_page.height);
  for (int64_t y = 0; y < h; ++y) {
    const uint8_t* s = rgb24 + y * stride;
    // Mask rows step by page width, while source rows step by stride.
    uint16_t* m = g_mask.mask + y * g_page.width;
    for (int64_t x = 0; x < w; ++x, s += 3) {
      const uint32_t grey = (static_cast<uint32_t>(s[0]) + s[1] + s[2]) / 3u;
      // Only pure black gives 0xFFFF; grey 1 already gives 0xFE00, and grey 255 gives 0.
      m[x] = grey == 0 ? 0xFFFF : static_cast<uint16_t>((255u - grey) << 8);
    }
  }
}

CombineMode combine_mode_from_name(const char* name) {
  if (name) {
    for (const CombineName& c : kCombineNames)
      if (std::strcmp(name, c.name) == 0) return c.mode;
  }
  return CombineMode::Add;
}

void combine_mask(const uint8_t* rgb24, int32_t stride, bool invert, int32_t value,
                  CombineMode mode) {
  if (!rgb24 || !mask_ready()) return;
  if (!caller_rows_ok(rgb24, stride, int64_t(g_page.width) * 3, g_page.height)) return;
  const int64_t w = g_page.width;
  for (int64_t y = 0; y < g_page.height; ++y) {
    const uint8_t* s = rgb24 + y * stride;
    uint16_t* m = g_mask.mask + y * w;
    for (int64_t x = 0; x < w; ++x, s += 3) {
      uint32_t grey = (static_cast<uint32_t>(s[0]) + s[1] + s[2]) / 3u;
      // With invert, black pixels take value as their grey and all others become 0, so only the
      // black ones then change the mask.
      if (invert) grey = grey == 0 ? static_cast<uint32_t>(value) : 0u;
      const uint32_t v = grey << 8;
      if (v <= 255) continue;  // black keeps the pixel's value
      const uint32_t old = m[x];
      uint32_t out;
      // With grey 128 (v 0x8000), Add turns 0xFFFF into 0x7FFF, Subtract turns 0x1000 into 0x9000,
      // and Replace stores 0xFF00 - 0x8000 = 0x7F00 whatever the old value was.
      switch (mode) {
        case CombineMode::Add:  // more protection
          out = v > old ? 0u : old - v;
          break;
        case CombineMode::Subtract:  // less protection
          out = std::min<uint32_t>(old + v, 0xFFFFu);
          break;
        default:  // Replace; a value above 255 stops at 0 instead of wrapping
          out = v > 0xFF00u ? 0u : 0xFF00u - v;
          break;
      }
      m[x] = static_cast<uint16_t>(out);
    }
  }
}

namespace {

// Writes f(R, G, B, A) of every current-layer pixel into the mask.
template <class F>
void mask_from_layer(F f) {
  // The layer is read as packed RGBA64, four 16-bit channels a pixel, and pixel i writes mask
  // entry i.
  if (!mask_ready()) return;
  const LayerRecord* c = page_sized_current();
  if (!c) return;
  const uint64_t n = page_pixels();
  const uint16_t* p = c->pixels;
  for (uint64_t i = 0; i < n; ++i, p += 4) g_mask.mask[i] = f(p[0], p[1], p[2], p[3]);
}

}  // namespace

void mask_from_layer_grey() {
  mask_from_layer([](uint32_t r, uint32_t g, uint32_t b, uint32_t) {
    return grey_to_mask((r + g + b) / 3u);
  });
}

void mask_from_layer_luma() {
  mask_from_layer([](uint32_t r, uint32_t g, uint32_t b, uint32_t) {
    // Weights of 3/8, 4/8 and 1/8; white 0xFFFF in each channel gives 0xFFFF, which is above
    // 65280, so the pixel is fully protected.
    return grey_to_mask((3u * r + 4u * g + b) >> 3);
  });
}

void mask_from_layer_alpha() {
  // The alpha is copied as it is, so opaque pixels become fully paintable and transparent ones
  // fully protected.
  mask_from_layer(
      [](uint32_t, uint32_t, uint32_t, uint32_t a) { return static_cast<uint16_t>(a); });
}

void layer_from_mask() {
  if (!mask_ready()) return;
  LayerRecord* c = page_sized_current();
  if (!c) return;
  const uint64_t n = page_pixels();
  uint16_t* p = c->pixels;
  for (uint64_t i = 0; i < n; ++i, p += 4) {
    // Paintable pixels become black, protected ones white (0xFF00).
    const uint16_t g = static_cast<uint16_t>(std::min(0xFFFFu - g_mask.mask[i], 0xFF00u));
    p[0] = p[1] = p[2] = g;
    p[3] = 0xFFFF;
  }
}

void alpha_from_mask(int32_t kind) {
  // Kind 0 copies the mask into alpha, 1 adds it and saturates at 0xFFFF, and 2 subtracts it and
  // stops at 0; any other kind does nothing. Colour channels are untouched.
  if (kind < 0 || kind > 2 || !mask_ready()) return;
  LayerRecord* c = page_sized_current();
  if (!c) return;
  const uint64_t n = page_pixels();
  uint16_t* a = c->pixels + 3;
  for (uint64_t i = 0; i < n; ++i, a += 4) {
    const uint32_t m = g_mask.mask[i];
    if (kind == 0)
      *a = static_cast<uint16_t>(m);
    else if (kind == 1)
      *a = static_cast<uint16_t>(std::min<uint32_t>(*a + m, 0xFFFFu));
    else
      *a = static_cast<uint16_t>(*a > m ? *a - m : 0u);
  }
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                        int32_t solid) {
  set_mask_options(r1, g1, b1, r2, g2, b2, solid);
}

// Sets the one-shot flag; nothing here clears it.
void MRL_SetMaskMakerOn(void) { g_mask.mask_maker = 1; }

void MRL_DisplayMask(int32_t on) { g_mask.displayed = flag_byte(on); }

void MRL_EnableMask(int32_t on) { g_mask.enabled = flag_byte(on); }

void MRL_InvertMask(void) { invert_mask(); }

void MRL_ClearMask(int32_t r, int32_t g, int32_t b) { clear_mask(r, g, b); }

void MRL_SaveMask(uint8_t* rgb24, int32_t stride) { save_mask(rgb24, stride); }

void MRL_LoadMask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height) {
  load_mask(rgb24, stride, width, height);
}

void MRL_CombineMask(const uint8_t* rgb24, int32_t stride, int32_t invert, int32_t value,
                     const char* mode_name) {
  // Invert applies only when flag_byte of the argument is exactly 1.
  combine_mask(rgb24, stride, flag_byte(invert) == 1, value, combine_mode_from_name(mode_name));
}

// Uses the plain mean of R, G and B, unlike the weighted luma below.
void MRL_CreateMaskFromImage(void) { mask_from_layer_grey(); }

void MRL_CreateMaskFromImageLuma(void) { mask_from_layer_luma(); }

void MRL_CreateMaskFromAlpha(void) { mask_from_layer_alpha(); }

void MRL_CreateImageFromMask(void) { layer_from_mask(); }

void MRL_CreateAlphaFromMask(int32_t kind) { alpha_from_mask(kind); }

}  // extern "C"
