// The pixel and utility functions a filter script calls: pixel reads and
// writes in RGB, HSV, HSL, Lab and CMYK, the selection mask, the brush and
// bank colours, flush and merge, the host services and 32-bit bit operations.
//
// Values cross as numbers: channels 0.0 .. 1.0 (byte / 255, written back as
// trunc(v x 255) limited to 0..255), coordinates as pixel numbers truncated
// toward zero, the mask as its 16-bit value / 65535. Reads outside the page
// give zeros (or the colour-space values of black); writes there are ignored.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "morlith.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/pixels/colour_space.h"
#include "morlith/core/mask/mask.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/imaging/script/script_budget.h"
#include "morlith/imaging/script/script_functions.h"
#include "platform/scripthost/script_services.h"

namespace mrl {

ScriptPixels g_script_pixels;

namespace {

void reset_script_pixels() { g_script_pixels = ScriptPixels{}; }

const bool g_script_pixels_registered =
    own_state("script pixels", StateLayer::script, 1, reset_script_pixels, {held(g_script_pixels)});

}  // namespace

int32_t arg_int(lua_State* L, int index) { return trunc_i32(lua_tonumber(L, index)); }

const char* called_name(lua_State* L) {
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) return ar.name;
  return "?";
}

namespace {

constexpr double kByte = 255.0;
// What a pass over the page (flush, merge) costs the run's budget a pixel.
constexpr uint64_t kStepsPerPagePass = 8;

// The pixel at script coordinates (x, y), or null outside the page. Reads
// follow the single-buffer rule; writes always go to the destination.
struct PixelAt {
  const uint8_t* read = nullptr;
  uint8_t* write = nullptr;
};

PixelAt pixel_at(lua_State* L, int x_index) {
  const ScriptPixels& s = g_script_pixels;
  const int32_t x = arg_int(L, x_index), y = arg_int(L, x_index + 1);
  if (!s.source || !s.destination || x < 0 || y < 0 || x >= s.width || y >= s.height) return {};
  const int64_t at = (static_cast<int64_t>(y) * s.width + x) * 4;
  return {(s.single_buffer ? s.destination : s.source) + at, s.destination + at};
}

uint8_t unit_to_byte(double v) { return static_cast<uint8_t>(std::clamp(trunc_i32(v * kByte), 0, 255)); }
uint8_t arg_byte(lua_State* L, int index) { return unit_to_byte(arg_number(L, index)); }

// A script value limited to lo..hi; NaN counts as lo.
double arg_clamped(lua_State* L, int index, double lo, double hi) {
  const double v = arg_number(L, index);
  return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

int push_units(lua_State* L, const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i) lua_pushnumber(L, p ? p[i] / kByte : 0.0);
  return n;
}

int push3(lua_State* L, double a, double b, double c) {
  lua_pushnumber(L, a);
  lua_pushnumber(L, b);
  lua_pushnumber(L, c);
  return 3;
}

// Red, green and blue of the pixel read; black outside the page.
void read_rgb(const PixelAt& p, int32_t rgb[3]) {
  for (int i = 0; i < 3; ++i) rgb[i] = p.read ? p.read[i] : 0;
}

// ---- RGB and alpha ----

int get_value(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  lua_pushnumber(L, p.read ? (p.read[0] / kByte + p.read[1] / kByte + p.read[2] / kByte) / 3.0 : 0.0);
  return 1;
}

int set_value(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write) p.write[0] = p.write[1] = p.write[2] = arg_byte(L, 3);
  return 0;
}

int get_rgb(lua_State* L) { return push_units(L, pixel_at(L, 1).read, 3); }

int set_rgb(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    for (int i = 0; i < 3; ++i) p.write[i] = arg_byte(L, 3 + i);
  return 0;
}

int get_alpha(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  lua_pushnumber(L, p.read ? p.read[3] / kByte : 0.0);
  return 1;
}

int set_alpha(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write) p.write[3] = arg_byte(L, 3);
  return 0;
}

int get_rgba(lua_State* L) { return push_units(L, pixel_at(L, 1).read, 4); }

int set_rgba(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    for (int i = 0; i < 4; ++i) p.write[i] = arg_byte(L, 3 + i);
  return 0;
}

// ---- other colour spaces: reads convert the pixel read (black outside),
// writes set the three colour bytes and keep alpha ----

int get_hsv(lua_State* L) {
  int32_t c[3];
  read_rgb(pixel_at(L, 1), c);
  double h, s, v;
  RGBToHSV(c[0], c[1], c[2], h, s, v);
  return push3(L, h, s, v);
}

int set_hsv(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    HSVToRGB(arg_clamped(L, 3, 0, 359), arg_clamped(L, 4, 0, 1), arg_clamped(L, 5, 0, 1),
             p.write[0], p.write[1], p.write[2]);
  return 0;
}

int get_hsl(lua_State* L) {
  int32_t c[3];
  read_rgb(pixel_at(L, 1), c);
  double h, s, l;
  RGBToHSL(c[0], c[1], c[2], h, s, l);
  return push3(L, h, s, l);
}

int set_hsl(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    HSLToRGB(arg_clamped(L, 3, 0, 359), arg_clamped(L, 4, 0, 1), arg_clamped(L, 5, 0, 1),
             p.write[0], p.write[1], p.write[2]);
  return 0;
}

int get_lab(lua_State* L) {
  int32_t c[3];
  read_rgb(pixel_at(L, 1), c);
  double l, a, b;
  RGBToLab(c[0], c[1], c[2], l, a, b);
  return push3(L, l, a, b);
}

// Lab and CMYK values are converted as given; the conversions keep any
// value, NaN included, from reaching a byte undefined.
int set_lab(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    LabToRGB(arg_number(L, 3), arg_number(L, 4), arg_number(L, 5), p.write[0], p.write[1],
             p.write[2]);
  return 0;
}

int get_cmyk(lua_State* L) {
  int32_t c[3];
  read_rgb(pixel_at(L, 1), c);
  double cc, m, y, k;
  RGBToCMYK(c[0], c[1], c[2], cc, m, y, k);
  push3(L, cc, m, y);
  lua_pushnumber(L, k);
  return 4;
}

int set_cmyk(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (p.write)
    CMYKToRGB(arg_number(L, 3), arg_number(L, 4), arg_number(L, 5), arg_number(L, 6), p.write[0],
              p.write[1], p.write[2]);
  return 0;
}

// ---- the selection mask (page-sized, like the filter buffers) ----

uint16_t* mask_value_at(lua_State* L) {
  const PixelAt p = pixel_at(L, 1);
  if (!p.write || !g_mask.mask) return nullptr;
  return g_mask.mask + (p.write - g_script_pixels.destination) / 4;
}

int get_mask(lua_State* L) {
  const uint16_t* m = mask_value_at(L);
  lua_pushnumber(L, m ? *m / 65535.0 : 0.0);
  return 1;
}

// The low 16 bits of trunc(v x 65535): values beyond 0..1 wrap around (1.5
// stores 32766). fmod keeps the wrap exact for any magnitude; NaN and the
// infinities store 0.
int set_mask(lua_State* L) {
  uint16_t* m = mask_value_at(L);
  if (!m) return 0;
  double w = std::fmod(std::trunc(arg_number(L, 3) * 65535.0), 65536.0);
  if (std::isnan(w)) w = 0;
  if (w < 0) w += 65536.0;
  *m = static_cast<uint16_t>(w);
  return 0;
}

// ---- brush and bank colours: the high byte of each channel / 255 ----

int push_colour16(lua_State* L, uint16_t r, uint16_t g, uint16_t b) {
  return push3(L, (r >> 8) / kByte, (g >> 8) / kByte, (b >> 8) / kByte);
}

int get_color(lua_State* L) {
  return push_colour16(L, g_brush.color[0], g_brush.color[1], g_brush.color[2]);
}

template <int Bank>
int get_bank_color(lua_State* L) {
  const ColorBanks& b = g_brush.banks;
  return push_colour16(L, b.red[Bank], b.green[Bank], b.blue[Bank]);
}

// ---- the layer ----

// The destination into the current layer with the texture-and-mask
// coverage; the source then holds what was committed.
int flush(lua_State* L) {
  ScriptPixels& s = g_script_pixels;
  if (!s.source || !s.destination) return 0;
  charge_steps(L, kStepsPerPagePass * pixel_count(s.width, s.height));
  MRL_LoadRGBA32(s.destination, s.width * 4, 1);
  std::memcpy(s.source, s.destination, pixel_count(s.width, s.height) * 4u);
  return 0;
}

// merge(mode, opacity): the destination's alpha limited by the coverage (the
// destination keeps it), merged into the current layer with the blend mode
// and the layer's alpha lock; the source then reads the merged layer. The
// opacity is a fraction like every value of this interface: trunc(v x 255),
// limited to 0..255.
int merge(lua_State* L) {
  ScriptPixels& s = g_script_pixels;
  if (!s.source || !s.destination) return 0;
  charge_steps(L, kStepsPerPagePass * pixel_count(s.width, s.height));
  composite_ending(s.destination, arg_int(L, 1), unit_to_byte(arg_number(L, 2)));
  MRL_GetRGBA32(s.source, s.width * 4);
  return 0;
}

int single_buffer(lua_State* L) {
  g_script_pixels.single_buffer = lua_toboolean(L, 1) ? 1 : 0;
  return 0;
}

// ---- host services ----

int progress(lua_State*) { return 0; }

int message_box(lua_State* L) {
  shost_message_box(lua_tostring(L, 1), lua_tostring(L, 2));
  return 0;
}

int is_escape(lua_State* L) {
  lua_pushnumber(L, shost_escape_pressed());
  return 1;
}

int output_debug_string(lua_State* L) {
  shost_output_debug_string(lua_tostring(L, 1));
  return 0;
}

// ---- 32-bit two's-complement bit operations ----

uint32_t arg_bits(lua_State* L, int index) { return static_cast<uint32_t>(arg_int(L, index)); }

int push_bits(lua_State* L, uint32_t v) {
  lua_pushnumber(L, static_cast<int32_t>(v));
  return 1;
}

int bit_not(lua_State* L) { return push_bits(L, ~arg_bits(L, 1)); }
int bit_and(lua_State* L) { return push_bits(L, arg_bits(L, 1) & arg_bits(L, 2)); }
int bit_or(lua_State* L) { return push_bits(L, arg_bits(L, 1) | arg_bits(L, 2)); }
int bit_xor(lua_State* L) { return push_bits(L, arg_bits(L, 1) ^ arg_bits(L, 2)); }
// Right shifts keep the sign.
int bit_shfr(lua_State* L) {
  return push_bits(L, static_cast<uint32_t>(arg_int(L, 1) >> (arg_bits(L, 2) & 31)));
}
int bit_shfl(lua_State* L) { return push_bits(L, arg_bits(L, 1) << (arg_bits(L, 2) & 31)); }

template <lua_CFunction F>
constexpr lua_CFunction G = guarded_script_function<F>;

constexpr ScriptFunction kPixelFunctions[] = {
    {"get_value", G<get_value>},       {"set_value", G<set_value>},
    {"get_rgb", G<get_rgb>},           {"set_rgb", G<set_rgb>},
    {"get_alpha", G<get_alpha>},       {"set_alpha", G<set_alpha>},
    {"get_rgba", G<get_rgba>},         {"set_rgba", G<set_rgba>},
    {"get_hsv", G<get_hsv>},           {"set_hsv", G<set_hsv>},
    {"get_hsl", G<get_hsl>},           {"set_hsl", G<set_hsl>},
    {"get_lab", G<get_lab>},           {"set_lab", G<set_lab>},
    {"get_cmyk", G<get_cmyk>},         {"set_cmyk", G<set_cmyk>},
    {"get_mask", G<get_mask>},         {"set_mask", G<set_mask>},
    {"get_color", G<get_color>},       {"get_color1", G<get_bank_color<0>>},
    {"get_color2", G<get_bank_color<1>>}, {"get_color3", G<get_bank_color<2>>},
    {"get_color4", G<get_bank_color<3>>}, {"flush", G<flush>},
    {"merge", G<merge>},               {"single_buffer", G<single_buffer>},
    {"progress", G<progress>},         {"message_box", G<message_box>},
    {"is_escape", G<is_escape>},       {"bit_not", G<bit_not>},
    {"bit_and", G<bit_and>},           {"bit_or", G<bit_or>},
    {"bit_xor", G<bit_xor>},           {"bit_shfr", G<bit_shfr>},
    {"bit_shfl", G<bit_shfl>},
};
static_assert(std::size(kPixelFunctions) == 35);

constexpr ScriptFunction kDebugFunctions[] = {{"output_debug_string", G<output_debug_string>}};

}  // namespace

std::span<const ScriptFunction> pixel_functions() { return kPixelFunctions; }
std::span<const ScriptFunction> debug_functions() { return kDebugFunctions; }

}  // namespace mrl
