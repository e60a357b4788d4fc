/*
 * Keeps the global brush planes and brush state, creates and frees the seeded random byte tables,
 * and allocates or frees the planes sized by the page's dab size. alloc_brush_page_planes clears
 * the grain position and shape before any allocation, and free_brush_page_planes does the same, so
 * nothing points into freed patterns.
 */
#include <cstring>

#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/random.h"

namespace mrl {

BrushPlanes g_brush_planes;
BrushState g_brush;

namespace {

// Frees every heap block before the defaults are assigned, because the default structs drop the
// pointers and the blocks would otherwise never be freed.
void reset_brush() {
  free_brush_page_planes();
  free_rand_array_byte(g_brush_planes.rand_a);
  free_rand_array_byte(g_brush_planes.rand_b);
  free_rand_array_byte(g_brush.pix_color_table);
  free_rand_array_byte(g_brush.pix_lum_table);
  g_brush_planes = BrushPlanes{};
  g_brush = BrushState{};
}

const bool g_brush_registered =
    own_state("brush", StateLayer::core, 20, reset_brush, {held(g_brush_planes), held(g_brush)});

}  // namespace

void free_rand_array_byte(RandArrayByte& table) {
  guarded_void("DeleteRandArrayBtye Excpt", [&] { heap_free(table.data); });
  table.data = nullptr;
}

// The seed is part of the match, so a new frame seed rebuilds a table even when length and modulus
// are unchanged.
void make_rand_array_byte(RandArrayByte& table, int32_t modulus, int32_t length) {
  const int32_t seed = g_frame.random_seed;
  if (table.data && table.length == length && table.modulus == modulus && table.seed == seed) return;
  guarded_void("MakeRandArrayByte Excpt", [&] {
    free_rand_array_byte(table);
    engine_reseed();
    // The reseed runs even when the length or modulus is refused, and the old data is already
    // freed.
    if (length <= 0 || modulus <= 0) return;
    auto* data = static_cast<uint8_t*>(heap_alloc(static_cast<uint64_t>(length)));
    if (!data) return;  // stays without data and with its old parameters
    // Each byte lies in 0..modulus-1, for example 0..254 for modulus 255.
    for (int32_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(engine_rand() % modulus);
    table.data = data;
    table.length = length;
    table.modulus = modulus;
    table.seed = seed;
  });
}

void free_brush_page_planes() {
  for (auto*& g : g_brush_planes.grain) {
    heap_free(g);
    g = nullptr;
  }
  heap_free(g_brush_planes.shape);
  g_brush_planes.shape = nullptr;
  BrushShapeCache& cache = g_brush_planes.shape_cache;
  heap_free(cache.picture);
  cache.picture = nullptr;  // its recorded size, path and rotation stay
  ++cache.generation;
  g_brush.grain_pos = GrainPosition{};
  invalidate_brush_shape();
}

// For n = 100 this gives 20 x 125 x 125 = 312500 grain bytes plus 10000 x 10 bytes for the shape
// and one blend buffer, 412500 in all.
uint64_t dab_plane_bytes(int32_t n) {
  const uint64_t side = uint64_t(n < 0 ? 0 : n);
  const uint64_t grain = (side + kGrainMargin) * (side + kGrainMargin);
  return kGrainPatterns * grain + side * side * (sizeof(uint16_t) + 4 * sizeof(uint16_t));
}

bool alloc_brush_page_planes(int32_t n) {
  g_brush.grain_pos = GrainPosition{};  // the old patterns are gone
  invalidate_brush_shape();
  // A dab size whose planes the allocation limit cannot hold is refused
  // before any of them is asked for.
  if (dab_plane_bytes(n) > kMaxAllocationBytes) {
    free_brush_page_planes();
    return false;
  }
  const int64_t side = static_cast<int64_t>(n < 0 ? 0 : n) + kGrainMargin;
  for (auto*& g : g_brush_planes.grain) {
    heap_free(g);
    // A grain pattern that fails to allocate does not change the return value; only the shape
    // decides it.
    g = x_NewCharUndoReduce(side * side);  // a failure stays null silently
  }
  heap_free(g_brush_planes.shape);
  g_brush_planes.shape = nullptr;
  const uint64_t count = pixel_count(n, n);
  g_brush_planes.shape = static_cast<uint16_t*>(heap_alloc(count * 2u));
  return g_brush_planes.shape != nullptr;
}

}  // namespace mrl
