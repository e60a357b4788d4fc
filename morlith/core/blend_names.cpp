/*
 * Maps blend-mode codes to display names and back through a single table indexed by code, where
 * code 31 has no name. The alpha modes begin after that gap at 32.
 */
#include <cstring>

#include "morlith/core/blend_modes.h"

namespace mrl {

namespace {

// Index = code; 31 has no name.
constexpr const char* kModeNames[kLastMode + 1] = {
    "Normal", "Multiply", "Screen", "Darken", "Lighten", "Difference", "Negation", "Exclusion",
    "AND", "OR", "XOR", "Overlay", "Hard Light", "Soft Light", "Dodge", "Burn", "Reflect", "Glow",
    "Add", "Subtract", "Color", "Hard Color", "Colorize", "HSL Hue", "HSL Sat", "HSL Lum",
    "HSL Color", "Texturize", "Texturize2", "Texturize3", "Silhoulette", nullptr,
    "Alpha Normal", "Alpha Filter", "Alpha Black Outline", "Alpha Outline Tint 1",
    "Alpha Outline Tint 2", "Alpha Invert", "Alpha Shader", "Alpha Shader Color",
    "Alpha Lum Highlight", "Alpha Shader Texture2", "Alpha Highlight Texture2", "Alpha Smooth",
    "Alpha Smooth2", "Alpha Smooth Lum", "Alpha Smooth Lum2", "Alpha Smooth Lum3",
    "Alpha Smooth Lum4", "Alpha Smooth Lum4 Default", "Alpha Smooth Lum4 Soft",
    "Alpha Smooth Lum4 Clay", "Alpha Smooth Lum4 Skin", "Alpha Smooth Lum4 Muted",
    "Alpha Smooth Lum4 Rubber", "Alpha Smooth Lum4 Puddle", "Alpha Smooth Lum4 Flat",
    "Alpha Smooth Lum4 Full Range", "Alpha Smooth Lum4 Plastic 1", "Alpha Smooth Lum4 Plastic 2",
    "Alpha Smooth Lum4 Aluminum", "Alpha Smooth Lum4 Steel", "Alpha Smooth Lum4 Dark Metal 1",
    "Alpha Smooth Lum4 Dark Metal 2", "Alpha Smooth Lum4 Dark Metal 3", "Alpha Smooth Lum4 Chrome",
    "Alpha Smooth Lum4 Gold", "Alpha Smooth Lum4 Brass", "Alpha Smooth Lum4 Soft Light",
    "Alpha Smooth Lum4 Bright Light", "Alpha Smooth Lum5", "Alpha Overlay Outline",
    "Alpha Highlight", "Layer Mask", "Luminance Alpha", "Luminance Alpha Invert",
};

}  // namespace

// Out-of-range codes give null instead of reading past the table, and code 31 gives null through
// its table entry.
const char* blend_mode_name(int32_t code) {
  return (code < 0 || code > kLastMode) ? nullptr : kModeNames[code];
}

// Scans every code and skips the nameless slot. If two entries matched, the later code would win.
// An unknown name falls back to Normal (0), so a caller cannot tell Normal from a miss.
int32_t BlendModeFromName(const char* name) {
  if (!name) return kModeNormal;
  int32_t found = kModeNormal;
  for (int32_t code = 0; code <= kLastMode; ++code)
    if (kModeNames[code] && std::strcmp(kModeNames[code], name) == 0) found = code;
  return found;
}

}  // namespace mrl
