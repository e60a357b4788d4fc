// Blend-mode codes and their names.
#pragma once

#include <cstdint>

namespace mrl {

constexpr int32_t kModeNormal = 0;
constexpr int32_t kModeTexturize3 = 29;
constexpr int32_t kModeLayerMask = 73;
constexpr int32_t kLastMode = 75;

// The name of a code, or null for 31 and codes outside 0..75.
const char* blend_mode_name(int32_t code);

// The code of the name that matches exactly (case-sensitive); 0 for an unknown,
// empty or missing name.
int32_t BlendModeFromName(const char* name);

inline bool is_alpha_mode(int32_t code) { return code > 31; }

}  // namespace mrl
