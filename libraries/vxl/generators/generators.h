// The generator effects: shapes, noise, plasma and patterns drawn onto the
// picture with a mix code, each deterministic from its values (the seed
// among them). effects.cpp finds them here after its own table.
#pragma once

#include <cstdint>

#include "libraries/vxl/generators/generator_canvas.h"

namespace vxl {

// What one generator run sees: its values, the picture, the mix code, the
// colour of its colour indexes (white when it has none) and a random source
// seeded from its seed value.
struct Drawing {
  const int32_t* v;
  uint8_t* px;
  int32_t w, h;
  int32_t mix;
  Rgb colour;
  Random rnd;
  bool flag(int32_t index) const { return v[index] != 0; }
};

struct GeneratorEffect {
  int32_t number;
  int32_t mix_index;     // value index of the mix code
  int32_t colour_index;  // the red value's index (green and blue follow); -1: white
  int32_t seed_index;    // -1: no seed
  void (*draw)(Drawing& d);
};

const GeneratorEffect* find_generator(int32_t number);
// Mix code Normal, colour white, every other value 0.
void generator_defaults(const GeneratorEffect& g, int32_t v[kValueCount]);
bool run_generator(const GeneratorEffect& g, const int32_t v[kValueCount], uint8_t* bgra, int32_t w,
                   int32_t h);

// The shapes (shape_generators.cpp).
void draw_lines(Drawing& d);
void draw_points(Drawing& d);
void draw_circles(Drawing& d);
void draw_rectangles(Drawing& d);
void draw_splines(Drawing& d);
void draw_worms(Drawing& d);
void draw_fibers(Drawing& d);
void draw_trees(Drawing& d);
void draw_blobs(Drawing& d);
// The fields, one value for every pixel (field_generators.cpp).
void draw_noise(Drawing& d);
void draw_plasma(Drawing& d);
void draw_sine_plasma(Drawing& d);
void draw_fractal_plasma(Drawing& d);
void draw_perlin_noise(Drawing& d);
void draw_pattern(Drawing& d);

}  // namespace vxl
