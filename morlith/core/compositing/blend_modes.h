// Blend-mode codes, their names, the module-wide alpha-mode parameters and the
// per-pixel composite shared by the merges, MRL_MergePixel and the renderer.
//
// Arithmetic: integer steps (mask factor, strength, alpha rules, opacity and
// the exits for transparent source, transparent destination and opaque Normal
// source) are unsigned 32-bit with logical shifts and are exact. The composite
// proper computes in double on channels normalised by 65280 (colour) and
// 65535 (alpha) and truncates toward zero when converting back; the result
// alpha Sa + Da - Sa Da is evaluated as Sa + Da (1 - Sa) so that an opaque
// destination stays exactly opaque. The HSL modes go through the
// single-precision RGBToHSLf / HSLToRGBf pair; the preset slopes and boosts
// are stored as floats. The merge kernels evaluate the Normal formula as
// s (Sa / A) + d (Da (1 - Sa) / A) with one division. Float-path results may
// differ from the plain formulas (and from another precision) by one 16-bit
// unit; the tests hold every kernel to that against a double reference.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mrl {

constexpr int32_t kModeNormal = 0;
constexpr int32_t kModeMultiply = 1;
constexpr int32_t kModeOverlay = 11;
constexpr int32_t kModeDodge = 14;
constexpr int32_t kModeBurn = 15;
constexpr int32_t kModeSubtract = 19;
constexpr int32_t kModeColor = 20;
constexpr int32_t kModeHardColor = 21;
constexpr int32_t kModeTexturize = 27;
constexpr int32_t kModeTexturize2 = 28;
constexpr int32_t kModeTexturize3 = 29;
constexpr int32_t kModeAlphaNormal = 32;
constexpr int32_t kModeSmoothLum4 = 48;        // 48..69: one algorithm, preset = code - 48
constexpr int32_t kModeSmoothLum4Last = 69;
constexpr int32_t kModeLayerMask = 73;
constexpr int32_t kLastMode = 75;
constexpr int32_t kSmoothLum4Presets = 22;
constexpr int32_t kSmoothLum4Entries = 64;

// The name of a code, or null for 31 and codes outside 0..75.
const char* blend_mode_name(int32_t code);

// The code of the name that matches exactly (case-sensitive); 0 for an unknown,
// empty or missing name.
int32_t BlendModeFromName(const char* name);

inline bool is_alpha_mode(int32_t code) { return code > 31; }

// Colour modes that need a destination: composited onto a transparent one they
// leave (0, 0, 0, 0). Read from the mode table's column.
extern const std::array<bool, kLastMode + 1> kModeNeedsDestination;
inline bool mode_needs_destination(int32_t code) {
  return code >= 0 && code <= kLastMode && kModeNeedsDestination[static_cast<std::size_t>(code)];
}

// Codes 48..69 are taken as 48; the preset is code - 48 (0 for other codes).
inline int32_t fold_mode(int32_t code) {
  return (code >= kModeSmoothLum4 && code <= kModeSmoothLum4Last) ? kModeSmoothLum4 : code;
}
inline int32_t smooth_lum4_preset(int32_t code) {
  return (code >= kModeSmoothLum4 && code <= kModeSmoothLum4Last) ? code - kModeSmoothLum4 : 0;
}

// A blend result clamped to 0..1 (NaN gives 0).
inline double clamp01(double v) { return (v > 0.0) ? (v < 1.0 ? v : 1.0) : 0.0; }

// AlphaSmoothLum4Values: six tables, entries 0..21 used. Compositing reads low,
// slope, knee and boost; gamma and mid are kept for reference.
struct SmoothLum4Tables {
  float gamma[kSmoothLum4Entries] = {};
  int32_t mid[kSmoothLum4Entries] = {};
  int32_t low[kSmoothLum4Entries] = {};
  float slope[kSmoothLum4Entries] = {};
  int32_t knee[kSmoothLum4Entries] = {};
  float boost[kSmoothLum4Entries] = {};
};

// Module-wide parameters of the alpha modes. Page creation and resizing do
// not touch them.
struct BlendModeParams {
  uint16_t alpha_layer_opacity = 0xFFFF;  // MRL_SetAlphaLayerOpacity, 0..65535
  float highlight_strength = 1.0f;      // "Alpha Lum Highlight" brighten factor
  float highlight_transparency = 1.0f;  // "Alpha Lum Highlight" alpha factor
  SmoothLum4Tables lum4;                // zero until the presets are computed
};

extern BlendModeParams g_blend_modes;

// Fills entry index (0..63) of the tables from low, mid, high and gamma.
void SetSmoothLum4Preset(int32_t low, int32_t mid, int32_t high, float gamma, int32_t index);
// Fills the 22 presets (MRL_CalculateAlphaSmoothLum4Values).
void calculate_smooth_lum4_presets();

// One pixel, four 16-bit channels red, green, blue, alpha.
struct Pixel64 {
  uint32_t r, g, b, a;
};

// Parameters of one composite that stay fixed over a merge.
struct CompositeParams {
  int32_t mode = 0;        // folded code
  int32_t preset = 0;      // for the Alpha Smooth Lum4 family
  int32_t opacity = 256;   // 0..256
  int32_t strength = 255;  // 0..255; ignored when apply_strength is false
  bool apply_strength = true;
  bool same_alpha_mode = false;
  bool alpha_lock = false;
  // The transparent-destination test runs on the given mode (rectangle merges)
  // or on the effective mode the alpha rule chose (MRL_MergePixel).
  bool test_effective_mode = false;
};

CompositeParams make_composite_params(int32_t mode, int32_t opacity, int32_t strength,
                                      bool same_alpha_mode, bool alpha_lock);

// The per-pixel composite: src onto dst in place. mask is the "Layer Mask"
// pixel at the same position, or null. dst keeps its alpha when locked.
void composite_pixel(const CompositeParams& p, const Pixel64& src, const Pixel64* mask,
                     Pixel64& dst);

// MRL_MergePixel's form: no strength step, no mask, ordinary alpha rules and
// the transparent-destination test on the effective mode.
void merge_pixel(int32_t& r, int32_t& g, int32_t& b, int32_t& a, int32_t sr, int32_t sg,
                 int32_t sb, int32_t sa, int32_t mode, int32_t opacity, bool lock_alpha);

// Row kernel: composites n pixels of src onto dst (and reads mask when not
// null), all packed RGBA64. Picked per mode from the mode table.
using MergeRowFn = void (*)(const CompositeParams& p, const uint16_t* src, const uint16_t* mask,
                            uint16_t* dst, int32_t n);
MergeRowFn merge_row_kernel(int32_t folded_mode);

// ---- pieces shared with the view renderer's layer stack ----

// A source pixel as an alpha rule leaves it, with the mode its colour step uses.
struct RuledSource {
  uint32_t r, g, b, a;
  int32_t eff;  // starts as the folded mode
};

// The ordinary form of the alpha rule of a folded mode 32..75; other codes
// leave the source as it is.
void apply_ordinary_alpha_rule(int32_t folded_mode, int32_t preset, RuledSource& s);

// Inputs of a colour formula: alphas on 0..1 (65535 = 1), premultiplied
// channels on 0..1 (65280 = 1) and the source colour as the alpha rule left it.
struct ColourInputs {
  double Sa, Da;
  double Sca[3], Dca[3];
  uint32_t s[3];
};

// A colour formula: rca gets the premultiplied result, ra is replaced by the
// modes that set it and otherwise left as given.
using ColourFormulaFn = void (*)(const ColourInputs& in, double (&rca)[3], double& ra);

// The colour formula of an effective mode (codes above 30 and outside the
// table use Normal's).
ColourFormulaFn colour_formula(int32_t eff);

}  // namespace mrl
