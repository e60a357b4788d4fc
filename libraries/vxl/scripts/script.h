// Internal model of the effect-script layer: parsed scripts and effects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vxl {

// Script limits, checked before anything is allocated.
constexpr int32_t kMaxSide = 8192;
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;  // 64 MiB of BGRA
constexpr uint64_t kMaxFileBytes = 1 << 20;
constexpr size_t kMaxElements = 10000;
// Rendering budget: what a script's elements cost together, in nanoseconds
// of one core on the machine their costs were measured on (element_costs.cpp,
// at each element's dearest values): 8 s there, under the 10 s of one core no
// script may take. A script that needs more fails to load.
constexpr uint64_t kMaxWork = uint64_t(8'000'000'000);
constexpr int32_t kValueCount = 20;

struct Colour {
  uint8_t b = 0, g = 0, r = 0, a = 0;
};

enum class Op { Fill, Rect, Ellipse, Linear, Radial, Noise, Effect };

struct Element {
  Op op;
  int32_t n[6] = {};     // integer operands in file order
  Colour c0, c1;
  int32_t effect = 0;    // Effect: the effect number
  int32_t values[kValueCount] = {};
};

struct Script {
  int32_t width = 0, height = 0;
  std::vector<Element> elements;
};

// Parses script text; false (with script untouched) for anything malformed.
bool parse_script(const std::string& text, Script& script);
// Reads and parses a file of at most kMaxFileBytes.
bool load_script(const char* path, Script& script);
// Renders into width x height BGRA pixels.
void render_script(const Script& s, uint8_t* bgra);
// The pixels an element visits on a width x height picture: a rectangle or
// an ellipse the box it can change, every other element the picture.
uint64_t element_pixels(const Element& e, int32_t width, int32_t height);

// An element's cost at the values that make it dearest: picoseconds of one
// core a pixel it visits, and a fixed part in nanoseconds.
struct ElementCost {
  uint32_t ps_per_pixel = 0;
  uint32_t fixed_ns = 0;
};
// One row of the cost table: a drawing element (effect 0) or an effect.
struct CostRow {
  const char* name;
  Op op;
  int32_t effect;
  ElementCost cost;
};
std::span<const CostRow> cost_table();
ElementCost element_cost(const Element& e);
// What the element costs on a width x height picture, in the budget's units.
uint64_t element_work(const Element& e, int32_t width, int32_t height);

// Effects by number: false for an unknown number.
bool effect_known(int32_t effect);
void effect_defaults(int32_t effect, int32_t values[kValueCount]);
bool apply_effect(int32_t effect, const int32_t values[kValueCount], uint8_t* bgra, int32_t w,
                  int32_t h);

// The effects of the table, in place on BGRA pixels with their values.
bool bump(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool colorize(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool edges(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool maximum(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool minimum(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool relief(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool seamless(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool waves(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool divider(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool carpet(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool voxel(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool glass(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);
bool scratches(const int32_t values[kValueCount], uint8_t* bgra, int32_t w, int32_t h);

}  // namespace vxl
