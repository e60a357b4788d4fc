// The blend-mode table (name, alpha rules, colour formula per code) and the
// per-pixel composite.
#include "morlith/core/compositing/blend_modes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "morlith/core/page/engine_state.h"
#include "morlith/core/pixels/colour_space.h"
#include "libraries/isl/lane_level.h"

namespace mrl {

// Shared state of the blend step: the opacity that alpha rules give to the pixels they treat as
// opaque, the highlight settings and the Alpha Smooth Lum4 tables. own_state below registers it so
// that reset_blend_modes can restore the defaults.
BlendModeParams g_blend_modes;

namespace {

// Replaces every field with its default-constructed value, so the Lum4 tables stay at their
// defaults until calculate_smooth_lum4_presets or SetSmoothLum4Preset fills them.
void reset_blend_modes() { g_blend_modes = BlendModeParams{}; }

// The bool exists only so the registration call runs during static initialisation.
const bool g_blend_modes_registered =
    own_state("blend modes", StateLayer::core, 51, reset_blend_modes, {held(g_blend_modes)});

// ---------------------------------------------------------------------------
// Alpha rules. They work on the source colour and alpha after the mask and
// strength steps and may pick another mode for the colour step or make the
// source replace the destination.

struct RuleState {
  uint32_t r, g, b;  // source colour
  uint32_t a;        // source alpha
  // Starts as the folded mode; a rule that changes it makes composite use that code's colour
  // formula in place of the mode's own.
  int32_t eff;       // mode of the colour step
  bool replace;      // destination taken as transparent
  // Read only by rule_smooth_lum4, as the column of the Lum4 tables.
  int32_t preset;    // Alpha Smooth Lum4 entry
};

using AlphaRule = void (*)(RuleState&);

// Rules that make a pixel fully visible give it this alpha, not a fixed 65535.
uint32_t ao() { return g_blend_modes.alpha_layer_opacity; }

// trunc toward zero, limited to 0..65535 (NaN gives 0).
uint32_t to_channel(double v) {
  // The negated test also catches NaN. For example 123.9 gives 123 and 70000.5 gives 65535.
  if (!(v > 0.0)) return 0;
  if (v >= 65535.0) return 65535;
  return static_cast<uint32_t>(v);
}

// Moves each channel a fraction k of the way to white: r = 30000 with k = 0.5 gives 30000 + 35535
// x 0.5 = 47767.5, truncated to 47767. A k above 1 overshoots and is clamped.
void brighten(RuleState& s, double k) {
  s.r = to_channel(s.r + (65535.0 - s.r) * k);
  s.g = to_channel(s.g + (65535.0 - s.g) * k);
  s.b = to_channel(s.b + (65535.0 - s.b) * k);
}

// Scales each channel by 1 - k toward black: r = 40000 with k = 0.25 gives 30000.
void darken(RuleState& s, double k) {
  s.r = to_channel(s.r - s.r * k);
  s.g = to_channel(s.g - s.g * k);
  s.b = to_channel(s.b - s.b * k);
}

// Hard threshold: a nonzero alpha below 0x1FFF becomes 0, anything at or above it becomes ao(),
// and 0 stays 0.
void cut(RuleState& s) {
  if (s.a > 0) s.a = (s.a >= 0x1FFF) ? ao() : 0;
}

// Like cut, but with a linear band from 0x1FFF to 0x23FF where alpha climbs 64 per step: a =
// 0x2000 gives 65535 - 1023 x 64 = 63, and a = 0x23FE gives 65471.
void ramp(RuleState& s) {
  if (s.a == 0) return;
  if (s.a < 0x1FFF) s.a = 0;
  else if (s.a >= 0x23FF) s.a = ao();
  else s.a = 0xFFFF - std::min<uint32_t>((0x23FF - s.a) * 64, 0xFFFF);
}

// Any visible source makes composite treat the destination alpha as 0, so the source pixel is
// written as it stands.
void replace_if_any(RuleState& s) {
  if (s.a > 0) s.replace = true;
}

// Settings that are negative or NaN count as 0.
double nonneg(float v) { return (v > 0.0f) ? static_cast<double>(v) : 0.0; }

void set_colour(RuleState& s, uint32_t c) { s.r = s.g = s.b = c; }

void rule_none(RuleState&) {}

// Inverts coverage and paints white. Because alpha modes are not skipped for a transparent source,
// a = 0 becomes opaque white and a = 0xFFFF becomes transparent.
void rule_filter(RuleState& s) {
  s.a = 0xFFFF - s.a;
  set_colour(s, 0xFFFF);
}

// Only edge pixels (alpha 1 to 0xFEFF) turn into black at ao(); fully transparent and nearly
// opaque pixels keep their colour and alpha.
void rule_black_outline(RuleState& s) {
  if (s.a >= 1 && s.a <= 0xFEFF) {
    set_colour(s, 0);
    s.a = ao();
  }
}

// Strong coverage (0x2FFF and up) becomes ao(), while faint coverage is inverted, so a = 0x1000
// becomes 0xEFFF.
void rule_outline_tint(RuleState& s) {
  if (s.a > 0) s.a = (s.a >= 0x2FFF) ? ao() : 0xFFFF - s.a;
}

void rule_invert(RuleState& s) {
  if (s.a > 0) s.a = 0xFFFF - s.a;
}

// The coverage becomes a grey level (a = 0x8000 paints grey 0x8000) and the pixel is then shown at
// ao().
void rule_shader(RuleState& s) {
  if (s.a > 0) {
    set_colour(s, s.a);
    s.a = ao();
  }
}

// Shifts the colour down below half alpha and up above it.
void shade_by_alpha(RuleState& s) {
  // Signed 64-bit arithmetic keeps the shift from wrapping below zero. Example: a = 0x3FFF shifts
  // each channel down by 2 x 0x4000 = 32768; a = 0x7FFF leaves it unchanged; a = 0xFFFF shifts up
  // by 65536, which clamps to 0xFFFF.
  const int64_t a = s.a;
  auto shift = [a](uint32_t& c) {
    if (a < 0x7FFF) c = static_cast<uint32_t>(std::max<int64_t>(int64_t{c} - 2 * (0x7FFF - a), 0));
    else c = static_cast<uint32_t>(std::min<int64_t>(int64_t{c} + 2 * a - 0xFFFE, 0xFFFF));
  };
  shift(s.r);
  shift(s.g);
  shift(s.b);
}

// Keeps only covered pixels, colour shaded by their coverage, then shown at ao().
void rule_shader_color(RuleState& s) {
  if (s.a > 0) {
    shade_by_alpha(s);
    s.a = ao();
  }
}

// Brightening needs at least half coverage and a mean channel above 8000; its factor runs from 0
// at 0x7FFF to about 1 x highlight_strength at 0xFFFF. Alpha is then scaled by
// highlight_transparency: 0.5 turns 40000 into 20000, and a negative or NaN setting clears it.
void rule_lum_highlight(RuleState& s) {
  if (s.a == 0) return;
  if (s.a >= 0x7FFF && (s.r + s.g + s.b) / 3 > 8000)
    brighten(s, static_cast<double>(s.a - 0x7FFF) / 32767.0 * nonneg(g_blend_modes.highlight_strength));
  s.a = to_channel(s.a * nonneg(g_blend_modes.highlight_transparency));
}

// In same-mode form the pixel keeps its colour and alpha but is composited by Multiply.
void rule_lum_highlight_same(RuleState& s) {
  if (s.a > 0) s.eff = kModeMultiply;
}

// Shades like Alpha Shader Color, then takes the Texturize2 formula even when the alpha was 0.
void rule_shader_texture2(RuleState& s) {
  rule_shader_color(s);
  s.eff = kModeTexturize2;
}

// Upper half: channels rise as in shade_by_alpha and alpha becomes ao(). Lower half: alpha shrinks
// by twice its distance from 0x7FFF, so 0x6000 becomes 24576 - 16382 = 8194. A zero alpha returns
// before eff changes, so it stays on Normal.
void rule_highlight_texture2(RuleState& s) {
  if (s.a == 0) return;
  if (s.a >= 0x7FFF) {
    const int64_t a = s.a;
    auto up = [a](uint32_t& c) { c = static_cast<uint32_t>(std::min<int64_t>(int64_t{c} + 2 * a - 0xFFFE, 0xFFFF)); };
    up(s.r);
    up(s.g);
    up(s.b);
    s.a = ao();
  } else {
    s.a = static_cast<uint32_t>(std::max<int64_t>(int64_t{s.a} - 2 * (0x7FFF - int64_t{s.a}), 0));
  }
  s.eff = kModeTexturize2;
}

// Half coverage and up becomes ao(); below it the alpha falls four times as fast, so 0x7000
// becomes 28672 - 4 x 4095 = 12292.
void rule_smooth(RuleState& s) {
  if (s.a > 0)
    s.a = (s.a >= 0x7FFF) ? ao()
                          : static_cast<uint32_t>(std::max<int64_t>(int64_t{s.a} - 4 * (0x7FFF - int64_t{s.a}), 0));
}

// Same-mode form of 44 and of the modes that share it.
void rule_smooth2_same(RuleState& s) {
  // Three bands: below 0x1FFF nothing is drawn, 0x1FFF up to 0x23FE composites by Multiply, and
  // from 0x23FF the source replaces the destination.
  if (s.a < 0x1FFF) s.a = 0;
  else if (s.a < 0x23FF) s.eff = kModeMultiply;
  else s.replace = true;
}

// Same-mode form of 45, 46 and 47.
void rule_smooth_lum_same(RuleState& s) {
  // Coverage of 0x1FFF or more replaces the destination outright; anything less is dropped.
  if (s.a >= 0x1FFF) s.replace = true;
  else s.a = 0;
}

// Alpha 0x7FFF is neutral. a = 0 darkens by k = 1 to black, and a = 0xFFFF brightens by 32768 /
// 32767, which clamps to white.
void shade_smooth_lum(RuleState& s) {
  if (s.a > 0x7FFF) brighten(s, static_cast<double>(s.a - 0x7FFF) / 32767.0);
  else darken(s, static_cast<double>(0x7FFF - s.a) / 32767.0);
}

// The alpha that chose the shade then goes through cut.
void rule_smooth_lum(RuleState& s) {
  shade_smooth_lum(s);
  cut(s);
}

// Darkening runs at half strength (a = 0 gives k = 0.5) and brightening at full strength.
void rule_smooth_lum2(RuleState& s) {
  if (s.a > 0x7FFF) brighten(s, static_cast<double>(s.a - 0x7FFF) / 32767.0);
  else darken(s, static_cast<double>(0x7FFF - s.a) / 65535.0);
  cut(s);
}

// The pivot moves up to 0x8FFE. Below it the factor can pass 1 (a = 0 gives 36862 / 30000), and
// to_channel then clamps the channels to 0.
void rule_smooth_lum3(RuleState& s) {
  if (s.a > 0x8FFE) brighten(s, static_cast<double>(s.a - 0x8FFE) / 28672.0);
  else darken(s, static_cast<double>(0x8FFE - s.a) / 30000.0);
  cut(s);
}

// Maps coverage above 0x1FFF through the preset's low, slope and knee to a level x in 0..1, then
// darkens below 0.5 and brightens above it. With preset 0 (low 0, slope 32767 / 57344, knee
// 65535), a = 0x1FFF gives x = 0 and black, and a = 0xFFFF gives x just under 0.5, so that preset
// never brightens.
void rule_smooth_lum4(RuleState& s) {
  if (s.a < 0x1FFF) {
    s.a = 0;
    return;
  }
  const SmoothLum4Tables& t = g_blend_modes.lum4;
  const int32_t p = s.preset;
  const int64_t a = s.a;
  // The boost adds only above the knee, so an infinite boost at knee 65535 is never multiplied.
  const double e = (a > t.knee[p]) ? static_cast<double>(a - t.knee[p]) * static_cast<double>(t.boost[p]) : 0.0;
  double x = (static_cast<double>(a - 0x1FFF) * static_cast<double>(t.slope[p]) + t.low[p] + e) / 65535.0;
  x = (x > 0.0) ? std::min(x, 1.0) : 0.0;
  if (x <= 0.5) darken(s, (0.5 - x) * 2.0);
  else brighten(s, (x - 0.5) * 2.0);
  // The pixel's alpha then goes through ramp, as in Alpha Smooth2.
  ramp(s);
}

// The same shade as Alpha Smooth Lum, with ramp in place of cut.
void rule_smooth_lum5(RuleState& s) {
  shade_smooth_lum(s);
  ramp(s);
}

void rule_highlight(RuleState& s) {
  // Keeps only faint coverage: alpha above 0x7F00 is removed.
  if (s.a > 0x7F00) s.a = 0;
}

void rule_highlight_same(RuleState& s) {
  // The reverse of the ordinary rule: strong coverage replaces the destination and faint coverage
  // is dropped.
  if (s.a > 0x7F00) s.replace = true;
  else s.a = 0;
}

// The source never draws; composite then leaves a covered destination unchanged and clears an
// empty one to zeros.
void rule_layer_mask(RuleState& s) { s.a = 0; }

void rule_lum_alpha(RuleState& s) {
  // Alpha becomes the mean of the channels, so (30000, 30000, 60000) gives 40000, and the colour
  // becomes white.
  s.a = (s.r + s.g + s.b) / 3;
  set_colour(s, 0xFFFF);
}

void rule_lum_alpha_invert(RuleState& s) {
  s.a = 0xFFFF - (s.r + s.g + s.b) / 3;
  set_colour(s, 0);
}

// ---------------------------------------------------------------------------
// Colour formulas on premultiplied channels; rca gets the premultiplied
// result per channel and ra may be replaced.

// Sa, Da, Sca, Dca and the source colour as the alpha rule left it; the
// renderer fills the same struct.
using FloatIn = ColourInputs;
using ColourFormula = ColourFormulaFn;

// The source-over remainder: source where the destination is empty plus destination where the
// source is empty. Formulas that use per_channel add it to their blend term.
inline double x_term(const FloatIn& f, int c) { return f.Sca[c] * (1.0 - f.Da) + f.Dca[c] * (1.0 - f.Sa); }

template <class Op>
inline void per_channel(const FloatIn& f, double (&rca)[3], Op op) {
  for (int c = 0; c < 3; ++c) rca[c] = op(f.Sca[c], f.Dca[c], x_term(f, c));
}

// Plain premultiplied source-over.
void f_normal(const FloatIn& f, double (&rca)[3], double&) {
  for (int c = 0; c < 3; ++c) rca[c] = f.Sca[c] + f.Dca[c] * (1.0 - f.Sa);
}

void f_multiply(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [](double s, double d, double x) { return s * d + x; });
}

// Screen needs no remainder term, since s + d - s x d already covers both regions.
void f_screen(const FloatIn& f, double (&rca)[3], double&) {
  for (int c = 0; c < 3; ++c) rca[c] = f.Sca[c] + f.Dca[c] - f.Sca[c] * f.Dca[c];
}

void f_darken(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [&f](double s, double d, double x) { return std::min(s * f.Da, d * f.Sa) + x; });
}

void f_lighten(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [&f](double s, double d, double x) { return std::max(s * f.Da, d * f.Sa) + x; });
}

// Difference takes twice the smaller cross product from the sum.
void f_difference(const FloatIn& f, double (&rca)[3], double&) {
  for (int c = 0; c < 3; ++c)
    rca[c] = f.Sca[c] + f.Dca[c] - 2.0 * std::min(f.Sca[c] * f.Da, f.Dca[c] * f.Sa);
}

void f_exclusion(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca,
              [&f](double s, double d, double x) { return s * f.Da + d * f.Sa - 2.0 * s * d + x; });
}

// The bitwise modes work on trunc(65535 * Sca * Sa) and trunc(65535 * Dca).
template <class Op>
void f_bitwise(const FloatIn& f, double (&rca)[3], Op op) {
  // Bitwise modes turn each channel into an integer first, apply the operation and scale the
  // result back, so their results always fall between 0 and 1.
  for (int c = 0; c < 3; ++c) {
    const uint32_t s = static_cast<uint32_t>(65535.0 * f.Sca[c] * f.Sa);
    const uint32_t d = static_cast<uint32_t>(65535.0 * f.Dca[c]);
    rca[c] = static_cast<double>(op(s, d)) / 65535.0;
  }
}

void f_and(const FloatIn& f, double (&rca)[3], double&) {
  f_bitwise(f, rca, [](uint32_t s, uint32_t d) { return s & d; });
}
void f_or(const FloatIn& f, double (&rca)[3], double&) {
  f_bitwise(f, rca, [](uint32_t s, uint32_t d) { return s | d; });
}
void f_xor(const FloatIn& f, double (&rca)[3], double&) {
  f_bitwise(f, rca, [](uint32_t s, uint32_t d) { return s ^ d; });
}

// The low branch is the multiply form 2sd; the high branch is the screen form, both in
// premultiplied terms.
inline double overlay_term(const FloatIn& f, double s, double d, double x, bool low) {
  return low ? 2.0 * s * d + x : f.Sa * f.Da - 2.0 * (f.Da - d) * (f.Sa - s) + x;
}

void f_overlay(const FloatIn& f, double (&rca)[3], double&) {
  // Overlay branches on the destination, Hard Light on the source; both share overlay_term.
  per_channel(f, rca, [&f](double s, double d, double x) { return overlay_term(f, s, d, x, 2.0 * d < f.Da); });
}

void f_hard_light(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [&f](double s, double d, double x) { return overlay_term(f, s, d, x, 2.0 * s < f.Sa); });
}

void f_soft_light(const FloatIn& f, double (&rca)[3], double&) {
  // m is the un-premultiplied destination. The division by Da is defined because composite returns
  // before any formula when the destination alpha is 0. The branches run, in order, for a dark
  // source, for a dark destination, and for the rest, through sqrt(m).
  per_channel(f, rca, [&f](double s, double d, double x) {
    const double m = d / f.Da;
    if (2.0 * s < f.Sa) return d * (f.Sa + (2.0 * s - f.Sa) * (1.0 - m)) + x;
    if (8.0 * d <= f.Da) return d * (f.Sa + (2.0 * s - f.Sa) * (1.0 - m) * (3.0 - 8.0 * m)) + x;
    return d * f.Sa + (std::sqrt(m) * f.Da - d) * (2.0 * s - f.Sa) + x;
  });
}

void f_dodge(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [&f](double s, double d, double x) {
    // Saturates to Sa x Da once the weighted sum reaches full coverage; otherwise it divides by
    // the inverted source.
    if (s * f.Da + d * f.Sa >= f.Sa * f.Da) return f.Sa * f.Da + x;
    return d * f.Sa / (1.0 - s / f.Sa) + x;
  });
}

void f_burn(const FloatIn& f, double (&rca)[3], double&) {
  per_channel(f, rca, [&f](double s, double d, double x) {
    // Where the weighted sum stays below full coverage only the remainder is left, which gives
    // black inside the overlap.
    if (s * f.Da + d * f.Sa <= f.Sa * f.Da) return x;
    return f.Sa * (s * f.Da + d * f.Sa - f.Sa * f.Da) / s + x;
  });
}

void f_add(const FloatIn& f, double (&rca)[3], double& ra) {
  // Add and Subtract also sum the alphas. composite clamps the result to 1 before the colours are
  // divided by it.
  for (int c = 0; c < 3; ++c) rca[c] = f.Sca[c] + f.Dca[c];
  ra = f.Sa + f.Da;
}

void f_subtract(const FloatIn& f, double (&rca)[3], double& ra) {
  for (int c = 0; c < 3; ++c) rca[c] = f.Sca[c] + f.Dca[c] - f.Sa * f.Da;
  ra = f.Sa + f.Da;
}

template <int kFactorX4>
void f_color(const FloatIn& f, double (&rca)[3], double& ra) {
  const double L = (f.Dca[0] + f.Dca[1] + f.Dca[2]) / 3.0;
  const double k = kFactorX4 / 4.0;
  for (int c = 0; c < 3; ++c) rca[c] = f.Sca[c] + k * f.Sa * (L - 0.5) + f.Dca[c] * (1.0 - f.Sa);
  ra = f.Da;
}

// Which of hue, saturation and lightness come from the source (the others
// from the premultiplied destination); Colorize takes its lightness from the
// weighted destination grey.
enum HslPick { kPickHue = 1, kPickSat = 2, kPickLum = 4, kPickWeightedLum = 8 };

template <int kPick>
void f_hsl(const FloatIn& f, double (&rca)[3], double& ra) {
  // The source channels go in on the 0..65280 colour scale and the destination goes in
  // premultiplied. The picked hue, saturation and lightness are recombined and blended by Sa over
  // the destination, whose alpha is kept.
  float sh, ss, sl, dh, ds, dl;
  RGBToHSLf(static_cast<float>(f.s[0]) / 65280.0f, static_cast<float>(f.s[1]) / 65280.0f,
            static_cast<float>(f.s[2]) / 65280.0f, sh, ss, sl);
  const float dr = static_cast<float>(f.Dca[0]), dg = static_cast<float>(f.Dca[1]),
              db = static_cast<float>(f.Dca[2]);
  RGBToHSLf(dr, dg, db, dh, ds, dl);
  const float h = (kPick & kPickHue) ? sh : dh;
  const float s = (kPick & kPickSat) ? ss : ds;
  float l = (kPick & kPickLum) ? sl : dl;
  // Colorize weights the destination 3 : 4 : 1 for red, green and blue; a destination of (0.8,
  // 0.4, 0.0) gives a lightness of 0.5.
  if (kPick & kPickWeightedLum) l = (3.0f * dr + 4.0f * dg + db) / 8.0f;
  float C[3];
  HSLToRGBf(h, s, l, C[0], C[1], C[2]);
  for (int c = 0; c < 3; ++c) rca[c] = static_cast<double>(C[c]) * f.Sa + f.Dca[c] * (1.0 - f.Sa);
  ra = f.Da;
}

// Mean of the unpremultiplied source channels on the 0..1 scale.
inline double source_grey(const FloatIn& f) {
  return static_cast<double>(f.s[0] + f.s[1] + f.s[2]) / (3.0 * 65280.0);
}

void f_texturize(const FloatIn& f, double (&rca)[3], double& ra) {
  const double T = source_grey(f);
  double u[3];
  for (int c = 0; c < 3; ++c) u[c] = f.Dca[c] / f.Da + f.Sa * (T - 0.5);
  const double L1 = (u[0] + u[1] + u[2]) / 3.0;
  for (int c = 0; c < 3; ++c) rca[c] = f.Dca[c] / f.Da + 1.75 * f.Sa * (L1 - 0.5);
  ra = f.Da;
}

// Like Texturize, but the source grey enters once, amplified by 1.75, so a grey of 0.5 leaves the
// destination unchanged.
void f_texturize2(const FloatIn& f, double (&rca)[3], double& ra) {
  const double T = source_grey(f);
  for (int c = 0; c < 3; ++c) rca[c] = f.Dca[c] / f.Da + 1.75 * f.Sa * (T - 0.5);
  ra = f.Da;
}

void f_texturize3(const FloatIn& f, double (&rca)[3], double& ra) {
  // Leaves the destination colour and alpha untouched.
  for (int c = 0; c < 3; ++c) rca[c] = f.Dca[c];
  ra = f.Da;
}

// ---------------------------------------------------------------------------
// The mode table: index = code. Colour modes have no alpha rule; alpha modes
// composite with the Normal formula unless their rule picks another mode.

struct ModeRow {
  // Null only for the unused code 31, which blend_mode_name then reports as having no name.
  const char* name;
  ColourFormula colour;
  AlphaRule ordinary;  // null: no rule
  AlphaRule same;
  // A colour mode that needs a destination: onto a transparent one it leaves
  // (0, 0, 0, 0).
  bool needs_destination = false;
};

// Rows are listed in code order; Negation and Exclusion share one formula, as do Outline Tint 1
// and 2 and every Lum4 preset row.
constexpr ModeRow kModes[] = {
    {"Normal", f_normal, nullptr, nullptr},
    {"Multiply", f_multiply, nullptr, nullptr},
    {"Screen", f_screen, nullptr, nullptr},
    {"Darken", f_darken, nullptr, nullptr},
    {"Lighten", f_lighten, nullptr, nullptr},
    {"Difference", f_difference, nullptr, nullptr},
    {"Negation", f_exclusion, nullptr, nullptr},
    {"Exclusion", f_exclusion, nullptr, nullptr},
    {"AND", f_and, nullptr, nullptr},
    {"OR", f_or, nullptr, nullptr},
    {"XOR", f_xor, nullptr, nullptr},
    {"Overlay", f_overlay, nullptr, nullptr},
    {"Hard Light", f_hard_light, nullptr, nullptr},
    {"Soft Light", f_soft_light, nullptr, nullptr},
    {"Dodge", f_dodge, nullptr, nullptr},
    {"Burn", f_burn, nullptr, nullptr},
    {"Reflect", f_normal, nullptr, nullptr},
    {"Glow", f_normal, nullptr, nullptr},
    {"Add", f_add, nullptr, nullptr},
    {"Subtract", f_subtract, nullptr, nullptr},
    {"Color", f_color<4>, nullptr, nullptr, true},
    {"Hard Color", f_color<7>, nullptr, nullptr, true},
    {"Colorize", f_hsl<kPickHue | kPickSat | kPickWeightedLum>, nullptr, nullptr},
    {"HSL Hue", f_hsl<kPickHue>, nullptr, nullptr},
    {"HSL Sat", f_hsl<kPickSat>, nullptr, nullptr},
    {"HSL Lum", f_hsl<kPickLum>, nullptr, nullptr},
    {"HSL Color", f_hsl<kPickHue | kPickSat>, nullptr, nullptr},
    {"Texturize", f_texturize, nullptr, nullptr, true},
    {"Texturize2", f_texturize2, nullptr, nullptr, true},
    {"Texturize3", f_texturize3, nullptr, nullptr, true},
    {"Silhoulette", f_normal, nullptr, nullptr},  // spelled so
    {nullptr, f_normal, nullptr, nullptr},         // 31: unused
    {"Alpha Normal", f_normal, rule_none, replace_if_any},
    {"Alpha Filter", f_normal, rule_filter, replace_if_any},
    {"Alpha Black Outline", f_normal, rule_black_outline, replace_if_any},
    {"Alpha Outline Tint 1", f_normal, rule_outline_tint, replace_if_any},
    {"Alpha Outline Tint 2", f_normal, rule_outline_tint, replace_if_any},
    {"Alpha Invert", f_normal, rule_invert, replace_if_any},
    {"Alpha Shader", f_normal, rule_shader, replace_if_any},
    {"Alpha Shader Color", f_normal, rule_shader_color, replace_if_any},
    {"Alpha Lum Highlight", f_normal, rule_lum_highlight, rule_lum_highlight_same},
    {"Alpha Shader Texture2", f_normal, rule_shader_texture2, replace_if_any},
    {"Alpha Highlight Texture2", f_normal, rule_highlight_texture2, replace_if_any},
    {"Alpha Smooth", f_normal, rule_smooth, replace_if_any},
    {"Alpha Smooth2", f_normal, ramp, rule_smooth2_same},
    {"Alpha Smooth Lum", f_normal, rule_smooth_lum, rule_smooth_lum_same},
    {"Alpha Smooth Lum2", f_normal, rule_smooth_lum2, rule_smooth_lum_same},
    {"Alpha Smooth Lum3", f_normal, rule_smooth_lum3, rule_smooth_lum_same},
    {"Alpha Smooth Lum4", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Default", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Soft", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Clay", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Skin", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Muted", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Rubber", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Puddle", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Flat", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Full Range", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Plastic 1", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Plastic 2", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Aluminum", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Steel", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Dark Metal 1", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Dark Metal 2", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Dark Metal 3", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Chrome", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Gold", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Brass", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Soft Light", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum4 Bright Light", f_normal, rule_smooth_lum4, rule_smooth2_same},
    {"Alpha Smooth Lum5", f_normal, rule_smooth_lum5, rule_smooth2_same},
    {"Alpha Overlay Outline", f_normal, rule_black_outline, replace_if_any},
    {"Alpha Highlight", f_normal, rule_highlight, rule_highlight_same},
    {"Layer Mask", f_normal, rule_layer_mask, rule_layer_mask},
    {"Luminance Alpha", f_normal, rule_lum_alpha, rule_lum_alpha},
    {"Luminance Alpha Invert", f_normal, rule_lum_alpha_invert, rule_lum_alpha_invert},
};
// One row for every code 0 .. kLastMode, none left to zero.
static_assert(std::size(kModes) == kLastMode + 1);

}  // namespace

// The needs_destination column as a compile-time array indexed by code.
constexpr std::array<bool, kLastMode + 1> kModeNeedsDestination = [] {
  std::array<bool, kLastMode + 1> a{};
  for (int32_t m = 0; m <= kLastMode; ++m) a[static_cast<size_t>(m)] = kModes[m].needs_destination;
  return a;
}();

namespace {

// The formula of an effective mode; codes outside the table composite as Normal.
inline ColourFormula formula_of(int32_t eff) {
  // Codes outside the table use the Normal formula.
  return (eff >= 0 && eff <= kLastMode) ? kModes[eff].colour : f_normal;
}


// Alpha lock keeps the destination's alpha, but the colour channels are still written.
inline void write(Pixel64& d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool lock) {
  d.r = r;
  d.g = g;
  d.b = b;
  if (!lock) d.a = a;
}

// The Normal formula of the merge kernels in a cheaper form of the same real
// arithmetic: Rca / A x 65280 = s x (Sa / A) + d x (Da (1 - Sa) / A), one
// division per pixel. Results may differ from the plain form by one unit.
inline uint32_t channel_65280(double v) {
  // Truncates into the 0..65280 colour scale; NaN and negatives give 0.
  return static_cast<uint32_t>(v > 0.0 ? (v < 65280.0 ? v : 65280.0) : 0.0);
}

// One division in place of three. Example: source alpha 0x8000 onto an opaque destination gives Sa
// of about 0.5, A = 1 and ks = kd of about 0.5, so each channel becomes close to the average of
// source and destination.
inline void normal_fast(uint32_t a, uint32_t da, const RuleState& s, Pixel64& dst, bool lock) {
  const double Sa = a * (1.0 / 65535.0), Da = da * (1.0 / 65535.0);
  const double dw = Da * (1.0 - Sa);
  const double A = clamp01(Sa + dw);
  const double inv = 1.0 / A;
  const double ks = Sa * inv, kd = dw * inv;
  write(dst, channel_65280(s.r * ks + dst.r * kd), channel_65280(s.g * ks + dst.g * kd),
        channel_65280(s.b * ks + dst.b * kd), static_cast<uint32_t>(A * 65535.0), lock);
}

// The composite; kFormula is the colour formula fixed for the whole merge or
// null to look it up from the effective mode per pixel. kRules is false for
// modes known to have no alpha rule. kFast picks the merge kernels' Normal
// arithmetic whenever the Normal formula applies.
template <ColourFormula kFormula, bool kRules, bool kFast = false>
inline void composite(const CompositeParams& p, const Pixel64& src, const Pixel64* mask, Pixel64& dst) {
  const int32_t mode = p.mode;
  // Only colour modes skip a transparent source; alpha rules such as Alpha Filter can create
  // coverage from zero.
  if (src.a == 0 && mode <= 31) return;

  uint32_t sa = src.a;
  // The mask's mean grey scales the alpha; >> 16 makes a white mask cost one part in 65536. A mask
  // pixel with alpha 0 is ignored.
  if (mask && mask->a > 0) sa = (((mask->r + mask->g + mask->b) / 3) * sa) >> 16;

  // Strength 255 keeps the alpha as it is, and 127 halves it.
  RuleState s{src.r, src.g, src.b, p.apply_strength ? ((static_cast<uint32_t>(p.strength) + 1) * sa) >> 8 : sa,
              mode, false, p.preset};
  if constexpr (kRules) {
    if (mode >= kModeAlphaNormal && mode <= kLastMode) {
      // same_alpha_mode selects the rule's same-mode form. Codes from kModeAlphaNormal to
      // kLastMode always have both forms.
      const AlphaRule rule = p.same_alpha_mode ? kModes[mode].same : kModes[mode].ordinary;
      rule(s);
    }
  }
  uint32_t a = s.a;
  // Opacity 255 and 256 leave the alpha as it is. Opacity 0 still leaves a >> 8, so 65535 becomes
  // 255.
  if (p.opacity < 255) a = ((static_cast<uint32_t>(p.opacity) + 1) * a) >> 8;

  const uint32_t da = s.replace ? 0 : dst.a;
  // Onto empty or replaced pixels the source is written directly, without premultiplied
  // arithmetic. Modes that need a destination, and zero coverage, write (0, 0, 0, 0) instead.
  // test_effective_mode decides whether the rule's chosen mode or the requested one is checked.
  if (da == 0) {
    if (mode_needs_destination(p.test_effective_mode ? s.eff : mode) || a == 0) write(dst, 0, 0, 0, 0, p.alpha_lock);
    else write(dst, s.r, s.g, s.b, a, p.alpha_lock);
    return;
  }
  if (a == 0) return;
  // A source alpha of 0xFF00 or more in the Normal formula counts as opaque and overwrites the
  // destination.
  if (a >= 0xFF00 && s.eff == kModeNormal) {
    write(dst, s.r, s.g, s.b, a, p.alpha_lock);
    return;
  }

  if constexpr (kFast) {
    // The fast form is used only when no rule changed the formula; rows built with kFast always
    // composite by Normal.
    if (s.eff == mode) {
      normal_fast(a, da, s, dst, p.alpha_lock);
      return;
    }
  }

  // Colours use the 65280 scale and alphas the 65535 scale; Sca and Dca are premultiplied.
  FloatIn f;
  f.Sa = a / 65535.0;
  f.Da = da / 65535.0;
  f.s[0] = s.r;
  f.s[1] = s.g;
  f.s[2] = s.b;
  f.Sca[0] = s.r * f.Sa / 65280.0;
  f.Sca[1] = s.g * f.Sa / 65280.0;
  f.Sca[2] = s.b * f.Sa / 65280.0;
  f.Dca[0] = dst.r * f.Da / 65280.0;
  f.Dca[1] = dst.g * f.Da / 65280.0;
  f.Dca[2] = dst.b * f.Da / 65280.0;
  double rca[3];
  // Sa + Da - Sa Da, ordered so that an opaque destination gives exactly 1.
  double ra = f.Sa + f.Da * (1.0 - f.Sa);
  ColourFormula formula = kFormula;
  // A fixed kFormula applies only while the effective mode is the requested one.
  if (!formula || s.eff != mode) formula = formula_of(s.eff);
  formula(f, rca, ra);

  const double A = clamp01(ra);
  // Un-premultiplies by the clamped result alpha and clamps each channel to 0..1 before scaling.
  write(dst, static_cast<uint32_t>(clamp01(rca[0] / A) * 65280.0),
        static_cast<uint32_t>(clamp01(rca[1] / A) * 65280.0),
        static_cast<uint32_t>(clamp01(rca[2] / A) * 65280.0), static_cast<uint32_t>(A * 65535.0),
        p.alpha_lock);
}

inline Pixel64 load(const uint16_t* p) { return {p[0], p[1], p[2], p[3]}; }

// Works on rows of four 16-bit channels per pixel; the mask pointer, when given, moves in step
// with the source.
template <ColourFormula kFormula, bool kRules, bool kFast = false>
void merge_row(const CompositeParams& p, const uint16_t* src, const uint16_t* mask, uint16_t* dst,
               int32_t n) {
  for (int32_t i = 0; i < n; ++i, src += 4, dst += 4) {
    // Transparent source in a colour mode: nothing to do.
    if (!kRules && src[3] == 0 && p.mode <= 31) {
      if (mask) mask += 4;
      continue;
    }
    Pixel64 d = load(dst);
    Pixel64 m;
    const Pixel64* mp = nullptr;
    if (mask) {
      m = load(mask);
      mp = &m;
      mask += 4;
    }
    composite<kFormula, kRules, kFast>(p, load(src), mp, d);
    dst[0] = static_cast<uint16_t>(d.r);
    dst[1] = static_cast<uint16_t>(d.g);
    dst[2] = static_cast<uint16_t>(d.b);
    dst[3] = static_cast<uint16_t>(d.a);
  }
}

// Row kernels of the colour modes, index = code.
template <size_t... I>
constexpr auto make_colour_rows(std::index_sequence<I...>) {
  // One kernel per colour code with its formula fixed at compile time; the fast Normal arithmetic
  // goes only to rows whose formula is f_normal.
  return std::array<MergeRowFn, sizeof...(I)>{&merge_row<kModes[I].colour, false, kModes[I].colour == f_normal>...};
}
constexpr auto kColourRows = make_colour_rows(std::make_index_sequence<31>{});

}  // namespace

// Returns null outside the table and for code 31.
const char* blend_mode_name(int32_t code) {
  return (code < 0 || code > kLastMode) ? nullptr : kModes[code].name;
}

// Exact, case-sensitive match; the last matching code wins, and null or an unknown name gives
// kModeNormal, the same result as "Normal".
int32_t BlendModeFromName(const char* name) {
  if (!name) return kModeNormal;
  int32_t found = kModeNormal;
  for (int32_t code = 0; code <= kLastMode; ++code)
    if (kModes[code].name && std::strcmp(kModes[code].name, name) == 0) found = code;
  return found;
}

// Indexes outside 0..kSmoothLum4Entries - 1 are ignored. slope spreads low..mid over the 57344
// alpha steps above 0x1FFF; knee maps high into 8191..65535. Example: high 49151 gives knee 51198,
// and gamma 0.1 then gives a boost of about 0.1 x 57344 / 14337 x 0.5 = 0.2.
void SetSmoothLum4Preset(int32_t low, int32_t mid, int32_t high, float gamma, int32_t index) {
  if (index < 0 || index >= kSmoothLum4Entries) return;
  SmoothLum4Tables& t = g_blend_modes.lum4;
  t.gamma[index] = gamma;
  t.mid[index] = mid;
  t.low[index] = low;
  t.slope[index] = static_cast<float>(static_cast<double>(mid - low) / 57344.0);
  const double knee = static_cast<double>(high) * 57344.0 / 65535.0 + 8191.0;
  // A knee outside the int32 range is stored as 0.
  t.knee[index] = (knee > -2147483648.0 && knee < 2147483647.0) ? static_cast<int32_t>(knee) : 0;
  // Infinite when the knee is 65535; never read then, as no alpha exceeds it.
  t.boost[index] = static_cast<float>(static_cast<double>(gamma) * 57344.0 /
                                      (65535.0 - static_cast<double>(t.knee[index])) * 0.5);
}

// Writes the fixed presets into entries 0 .. kSmoothLum4Presets - 1, in table order.
void calculate_smooth_lum4_presets() {
  struct Preset {
    int32_t low, mid, high;
    float gamma;
  };
  static constexpr Preset kPresets[kSmoothLum4Presets] = {
      {0, 32767, 65535, 1.0f},      {0, 32767, 65535, 1.0f},      {2048, 40958, 65535, 1.0f},
      {10000, 32767, 65535, 1.0f},  {2000, 49151, 49151, 0.1f},   {8000, 24767, 65535, 1.0f},
      {4096, 40958, 65535, 1.0f},   {20000, 36863, 57535, 0.4f},  {32767, 32767, 65535, 1.0f},
      {0, 65535, 65535, 1.0f},      {4096, 40958, 49151, 0.4f},   {8191, 49151, 40958, 0.5f},
      {12000, 36863, 36863, 0.5f},  {4096, 40958, 40958, 0.6f},   {0, 24576, 28671, 1.25f},
      {0, 16383, 53247, 2.2f},      {0, 10000, 53247, 2.4f},      {0, 24576, 53247, 2.4f},
      {4000, 32767, 30719, 0.45f},  {2000, 32767, 34815, 0.45f},  {32767, 65535, 65535, 1.0f},
      {34815, 65535, 57344, 0.7f},
  };
  for (int32_t i = 0; i < kSmoothLum4Presets; ++i)
    SetSmoothLum4Preset(kPresets[i].low, kPresets[i].mid, kPresets[i].high, kPresets[i].gamma, i);
}

// Opacity may be 256, which composite treats like 255.
CompositeParams make_composite_params(int32_t mode, int32_t opacity, int32_t strength,
                                      bool same_alpha_mode, bool alpha_lock) {
  CompositeParams p;
  p.mode = fold_mode(mode);
  p.preset = smooth_lum4_preset(mode);
  // Out-of-range values are held to their ranges so no alpha above 65535 arises.
  p.opacity = std::clamp(opacity, 0, 256);
  p.strength = std::clamp(strength, 0, 255);
  p.same_alpha_mode = same_alpha_mode;
  p.alpha_lock = alpha_lock;
  return p;
}

// General path: the formula is looked up per pixel and rules run; there is no fast Normal form.
void composite_pixel(const CompositeParams& p, const Pixel64& src, const Pixel64* mask, Pixel64& dst) {
  composite<nullptr, true>(p, src, mask, dst);
}

// Single-pixel merge on int channels clamped to 0..65535, without strength scaling and checking
// the effective mode for empty destinations.
void merge_pixel(int32_t& r, int32_t& g, int32_t& b, int32_t& a, int32_t sr, int32_t sg, int32_t sb,
                 int32_t sa, int32_t mode, int32_t opacity, bool lock_alpha) {
  auto u16 = [](int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 65535)); };
  CompositeParams p = make_composite_params(mode, opacity, 255, false, lock_alpha);
  p.apply_strength = false;
  p.test_effective_mode = true;
  Pixel64 d{u16(r), u16(g), u16(b), u16(a)};
  const Pixel64 before = d;
  composite<nullptr, true>(p, {u16(sr), u16(sg), u16(sb), u16(sa)}, nullptr, d);
  // Untouched channels keep the caller's own values.
  if (d.r != before.r || d.g != before.g || d.b != before.b || d.a != before.a) {
    r = static_cast<int32_t>(d.r);
    g = static_cast<int32_t>(d.g);
    b = static_cast<int32_t>(d.b);
    if (!lock_alpha) a = static_cast<int32_t>(d.a);
  }
}

// Plain Normal kernel with the fast arithmetic.
void merge_normal_row_plain(const CompositeParams& p, const uint16_t* src, const uint16_t* mask, uint16_t* dst,
                            int32_t n) {
  merge_row<f_normal, false, true>(p, src, mask, dst, n);
}

MergeRowFn merge_normal_row_avx2();
MergeRowFn merge_normal_row_avx512();

// Picks a row kernel by folded mode; Normal takes the widest lane kernel that isl::lane_level
// reports.
MergeRowFn merge_row_kernel(int32_t folded_mode) {
  // Normal in lanes, to the bit of its plain kernel.
  if (folded_mode == kModeNormal) {
    switch (isl::lane_level()) {
      case isl::LaneLevel::avx512: return merge_normal_row_avx512();
      case isl::LaneLevel::avx2: return merge_normal_row_avx2();
      default: break;
    }
  }
  // Codes 0..30 get their fixed colour kernels, and alpha modes get rules with the fast Normal
  // arithmetic.
  if (folded_mode >= 0 && folded_mode <= 30) return kColourRows[static_cast<size_t>(folded_mode)];
  if (folded_mode >= kModeAlphaNormal && folded_mode <= kLastMode) return &merge_row<f_normal, true, true>;
  // 31 and unknown codes: no rule, Normal formula, no opaque exit.
  return &merge_row<nullptr, false>;
}

// Runs only the ordinary rule of an alpha mode on one source pixel; the replace flag it may set is
// dropped, and other modes leave the source unchanged.
void apply_ordinary_alpha_rule(int32_t folded_mode, int32_t preset, RuledSource& src) {
  if (folded_mode < kModeAlphaNormal || folded_mode > kLastMode) return;
  RuleState s{src.r, src.g, src.b, src.a, src.eff, false, preset};
  kModes[folded_mode].ordinary(s);
  src = {s.r, s.g, s.b, s.a, s.eff};
}

// Exposes formula_of, so unknown codes give the Normal formula.
ColourFormulaFn colour_formula(int32_t eff) { return formula_of(eff); }

}  // namespace mrl
