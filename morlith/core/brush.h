// Brush state: the planes made with the page (grain patterns, brush shape),
// the shape cache, the random byte tables and the brush and tool values.
#pragma once

#include <cstdint>

namespace mrl {

constexpr int32_t kGrainPatterns = 20;

// A random byte table with the parameters it was built from.
struct RandArrayByte {
  uint8_t* data = nullptr;
  int32_t modulus = 0;
  int32_t seed = 0;
  int32_t length = 0;
};

// Picture behind the current brush shape; the picture is freed with the page,
// its recorded size, path and rotation stay.
struct BrushShapeCache {
  uint8_t* picture = nullptr;  // RGBA32
  int32_t width = 0;
  int32_t height = 0;
};

struct BrushPlanes {
  uint8_t* grain[kGrainPatterns] = {};  // (N + 25)^2 bytes each, row stride N
  uint16_t* shape = nullptr;            // N x N
  BrushShapeCache shape_cache;
  RandArrayByte rand_a;  // 1,000,000 bytes, modulus 255
  RandArrayByte rand_b;  // 1,000,000 bytes, modulus 254
};

struct BrushState {
  uint8_t tracing = 0;
  uint8_t alpha_locked = 0;  // global alpha lock (MRL_SetAlphaLocked); read by the paint-layer merge
};

extern BrushPlanes g_brush_planes;
extern BrushState g_brush;

// Rebuilds a table unless its length, modulus and seed already match.
void make_rand_array_byte(RandArrayByte& table, int32_t modulus, int32_t length);
void free_rand_array_byte(RandArrayByte& table);

// Frees the grain patterns, the brush shape and the shape cache's picture.
void free_brush_page_planes();
// Allocates the grain patterns (undo-reducing) and the brush shape (direct);
// false when the brush shape could not be allocated.
bool alloc_brush_page_planes(int32_t n);

}  // namespace mrl
