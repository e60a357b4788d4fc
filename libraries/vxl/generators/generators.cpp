// The generator effects' table: each effect's number, the value indexes of
// its mix code, colour and seed, and its drawing.
#include "libraries/vxl/generators/generators.h"

#include <cstring>

#include "libraries/vxl/vxl.h"

namespace vxl {
namespace {

// Each row gives the effect number, then the value indexes of its mix code, red colour value and
// seed (-1 where the effect has none), then its drawing function.
constexpr GeneratorEffect kGenerators[] = {
    {VXL_EFFECT_LINES, 14, 8, 3, draw_lines},
    {VXL_EFFECT_POINTS, 12, 6, 3, draw_points},
    {VXL_EFFECT_CIRCLES, 14, 8, 3, draw_circles},
    {VXL_EFFECT_RECTANGLES, 14, 8, 3, draw_rectangles},
    {VXL_EFFECT_SPLINES, 15, 9, 3, draw_splines},
    {VXL_EFFECT_WORMS, 14, 8, 3, draw_worms},
    {VXL_EFFECT_FIBERS, 16, 8, 3, draw_fibers},
    {VXL_EFFECT_TREES, 15, 9, 3, draw_trees},
    {VXL_EFFECT_NOISE, 13, 7, 3, draw_noise},
    {VXL_EFFECT_BLOBS, 13, 7, 3, draw_blobs},
    {VXL_EFFECT_PLASMA, 11, 5, 3, draw_plasma},
    {VXL_EFFECT_SINE_PLASMA, 13, 7, -1, draw_sine_plasma},
    {VXL_EFFECT_FRACTAL_PLASMA, 10, 4, 3, draw_fractal_plasma},
    {VXL_EFFECT_PERLIN_NOISE, 12, 6, 3, draw_perlin_noise},
    {VXL_EFFECT_PATTERN, 10, -1, -1, draw_pattern},
};

}  // namespace

// Scans the table in order and gives the first row with this number, or null when no generator has
// it.
const GeneratorEffect* find_generator(int32_t number) {
  for (const GeneratorEffect& g : kGenerators)
    if (g.number == number) return &g;
  return nullptr;
}

void generator_defaults(const GeneratorEffect& g, int32_t v[kValueCount]) {
  std::memset(v, 0, sizeof(int32_t) * kValueCount);
  // The mix code is set after the zeroing, so it holds even where other indexes would overlap it.
  v[g.mix_index] = kMixNormal;
  if (g.colour_index >= 0)
    for (int i = 0; i < 3; ++i) v[g.colour_index + i] = 255;
}

bool run_generator(const GeneratorEffect& g, const int32_t v[kValueCount], uint8_t* bgra, int32_t w,
                   int32_t h) {
  // Without a seed index the seed is 0, so such an effect still draws the same picture for the
  // same effect number.
  const int32_t seed = g.seed_index >= 0 ? v[g.seed_index] : 0;
  // The mix code goes in unchecked, because mix_pixel draws any unknown code as Normal.
  Drawing d{v, bgra, w, h, v[g.mix_index], g.colour_index >= 0 ? colour_at(v, g.colour_index) : Rgb{},
            Random(drawing_seed(g.number, seed))};
  g.draw(d);
  // Drawing has no failure path here, so every run reports success.
  return true;
}

}  // namespace vxl
