// Selection mask (G16) and texture (G8) planes with their flags and options,
// and the operations that build, convert and apply the mask.
//
// Stored values: 0xFFFF is fully paintable, 0 fully protected; the high byte is
// the level the operations set and read. Marking with an amount A (0..255)
// stores (255 - A) << 8 in 16 bits, so amount 0 gives 0xFF00 (very slightly
// protected, not 0xFFFF). Every whole-mask loop walks the page rows top to
// bottom; the value of page pixel (x, y) is at y * page width + x.
#pragma once

#include <cstdint>

#include "platform/threads/parallel.h"

namespace mrl {

// Pixels a whole-mask loop runs on the caller below, and gives each thread at
// least: a key-colour test or an alpha scale costs about 1 ns a pixel and a
// hue test about 6, so 64 thousand pixels (a quarter of a millisecond at the
// cheapest) outweigh waking a worker on the development machine.
constexpr par::Grain kMaskGrain{1 << 16, 1 << 15};

struct MaskOptions {
  int32_t first_r = 0, first_g = 0, first_b = 0;     // 8-bit values << 8
  int32_t second_r = 0, second_g = 0, second_b = 0;  // 8-bit values << 8
  int32_t solid = 0;                                 // 0 = half-strength tint
};

struct MaskState {
  uint16_t* mask = nullptr;    // page-sized; 0xFFFF = fully paintable
  uint8_t* texture = nullptr;  // page-sized, values 4..250, or none
  uint8_t enabled = 0;
  uint8_t displayed = 0;
  uint8_t mask_maker = 0;      // one-shot: next dab paints into the mask
  MaskOptions options;
};

extern MaskState g_mask;

// ---- stored-value rules ----

// 16-bit grey -> mask value: white protects, black leaves paintable.
constexpr uint16_t grey_to_mask(int64_t g) {
  if (g > 65280) return 0;
  if (g <= 255) return 0xFFFF;
  return static_cast<uint16_t>(65280 - g);
}

// The value a marking operation stores for an amount: (255 - amount) << 8, low 16 bits.
constexpr uint16_t mark_value(int32_t amount) {
  return static_cast<uint16_t>((255u - static_cast<uint32_t>(amount)) << 8);
}

// Tolerance percent -> 8-bit tolerance trunc(percent * 2.56); 100 gives 256.
int32_t range_tolerance(int32_t percent);

// True when the page has its mask plane.
bool mask_ready();

// ---- flags and options ----
void set_mask_options(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                      int32_t solid);

// ---- whole-mask operations ----
void invert_mask();
void clear_mask(int32_t r, int32_t g, int32_t b);
void save_mask(uint8_t* rgb24, int32_t stride);
// Width and height are clipped to the page.
void load_mask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height);

enum class CombineMode { Add, Subtract, Replace };
// "Add", "Subtract", "Replace"; any other name (or none) is Add.
CombineMode combine_mode_from_name(const char* name);
void combine_mask(const uint8_t* rgb24, int32_t stride, bool invert, int32_t value,
                  CombineMode mode);

// ---- masks from and to the current layer ----
void mask_from_layer_grey();
void mask_from_layer_luma();
void mask_from_layer_alpha();
void layer_from_mask();
void alpha_from_mask(int32_t kind);

// ---- marking from images ----
void mask_from_diff(const uint8_t* a, const uint8_t* b, int32_t value);
void mark_rgba_color(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t amount);
void mark_rgb24_color(const uint8_t* rgb, int32_t r, int32_t g, int32_t b, int32_t amount);
void mark_flood(const uint8_t* map, int32_t amount);
void mark_color_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t percent,
                      int32_t amount);
void mark_alpha_range(const uint8_t* rgba, int32_t alpha, int32_t percent, int32_t amount);
void mark_luminance_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t percent,
                          int32_t amount);
// The hue test shared by the hue and HSL ranges: hp within tol degrees of hk,
// the hue circle wrapping once in each direction.
bool hue_within(double hp, double hk, double tol);
void mark_hue_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, int32_t tolerance,
                    int32_t amount);
void mark_hsl_range(const uint8_t* rgba, int32_t r, int32_t g, int32_t b, double hue_tol,
                    double sat_tol, double light_tol, int32_t amount);

// ---- buffer operations ----
// Rectangle inclusive, clipped to the page; block pixel (x - x0, y - y0).
void apply_mask_to_alpha_rect(uint8_t* rgba, int32_t stride, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1);
void replace_alpha_range(uint8_t* rgba, int32_t alpha, int32_t percent, int32_t r, int32_t g,
                         int32_t b, int32_t a);
void set_pixel_rgb24(uint8_t* rgb, int32_t stride, int32_t x, int32_t y, int32_t r, int32_t g,
                     int32_t b);

// ---- texture ----
// Builds the texture plane from a slot's layer (MRL_CreateTexture).
void create_texture(int32_t slot);
// Frees the texture plane (MRL_DeleteTexture).
void delete_texture();

}  // namespace mrl
