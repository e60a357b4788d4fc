// What each element of an effect script costs, for the script budget: the
// picoseconds of one core it takes a pixel it visits and the nanoseconds of a
// fixed part an element, measured by tools/effect_costs at the values that make it
// dearest (every value of the element tried from 0 to +-1 000 000, the worst
// kept), single-threaded, on the machine the engine is built on. A script's
// elements add up to its cost; more than the budget and it fails to load.
#include <span>

#include "libraries/vxl/vxl.h"
#include "libraries/vxl/scripts/script.h"

namespace vxl {

namespace {

constexpr CostRow kCosts[] = {
    // Drawing elements (an effect number of 0).
    {"fill", Op::Fill, 0, {421, 1553}},
    {"rect", Op::Rect, 0, {9684, 1290}},
    {"ellipse", Op::Ellipse, 0, {16859, 800}},
    {"linear", Op::Linear, 0, {24214, 1510}},
    {"radial", Op::Radial, 0, {40525, 1140}},
    {"noise", Op::Noise, 0, {7549, 1239}},
    // Effects by number.
    {"lines", Op::Effect, VXL_EFFECT_LINES, {1147085, 3096133}},
    {"circles", Op::Effect, VXL_EFFECT_CIRCLES, {753063, 2454145}},
    {"rectangles", Op::Effect, VXL_EFFECT_RECTANGLES, {560701, 1551578}},
    {"splines", Op::Effect, VXL_EFFECT_SPLINES, {859134, 5810930}},
    {"plasma", Op::Effect, VXL_EFFECT_PLASMA, {212699, 0}},
    {"twirl", Op::Effect, VXL_EFFECT_TWIRL, {133453, 0}},
    {"perlin noise", Op::Effect, VXL_EFFECT_PERLIN_NOISE, {314249, 10438}},
    {"sine distortion", Op::Effect, VXL_EFFECT_SINE_DISTORTION, {205214, 0}},
    {"waves", Op::Effect, VXL_EFFECT_WAVES, {118051, 0}},
    {"divider", Op::Effect, VXL_EFFECT_DIVIDER, {94092, 455}},
    {"carpet", Op::Effect, VXL_EFFECT_CARPET, {32755, 1475}},
    {"edges", Op::Effect, VXL_EFFECT_EDGES, {86568, 0}},
    {"blobs", Op::Effect, VXL_EFFECT_BLOBS, {483010, 417892}},
    {"noise generator", Op::Effect, VXL_EFFECT_NOISE, {125131, 8484}},
    {"voxel", Op::Effect, VXL_EFFECT_VOXEL, {20155, 799}},
    {"relief", Op::Effect, VXL_EFFECT_RELIEF, {97310, 65610}},
    {"sine plasma", Op::Effect, VXL_EFFECT_SINE_PLASMA, {490220, 22059}},
    {"maximum", Op::Effect, VXL_EFFECT_MAXIMUM, {126672, 10881}},
    {"minimum", Op::Effect, VXL_EFFECT_MINIMUM, {120939, 5508}},
    {"bump", Op::Effect, VXL_EFFECT_BUMP, {69275, 0}},
    {"colorize", Op::Effect, VXL_EFFECT_COLORIZE, {1978, 9563}},
    {"worms", Op::Effect, VXL_EFFECT_WORMS, {841152, 2955850}},
    {"glass", Op::Effect, VXL_EFFECT_GLASS, {151885, 0}},
    {"pattern", Op::Effect, VXL_EFFECT_PATTERN, {58319, 13238}},
    {"points", Op::Effect, VXL_EFFECT_POINTS, {1316912, 2773505}},
    {"kaleidoscope", Op::Effect, VXL_EFFECT_KALEIDOSCOPE, {120127, 16094}},
    {"zoom", Op::Effect, VXL_EFFECT_ZOOM, {54559, 4303}},
    {"rotate", Op::Effect, VXL_EFFECT_ROTATE, {108529, 983}},
    {"seamless", Op::Effect, VXL_EFFECT_SEAMLESS, {40156, 0}},
    {"tilt", Op::Effect, VXL_EFFECT_TILT, {61985, 885}},
    {"fractal plasma", Op::Effect, VXL_EFFECT_FRACTAL_PLASMA, {1358983, 1429645}},
    {"scratches", Op::Effect, VXL_EFFECT_SCRATCHES, {40022, 2047}},
    {"trees", Op::Effect, VXL_EFFECT_TREES, {1014694, 8392007}},
    {"fibers", Op::Effect, VXL_EFFECT_FIBERS, {655387, 1855840}},
};

}  // namespace

std::span<const CostRow> cost_table() { return kCosts; }

ElementCost element_cost(const Element& e) {
  for (const CostRow& r : kCosts)
    if (r.op == e.op && (e.op != Op::Effect || r.effect == e.effect)) return r.cost;
  return {};
}

}  // namespace vxl
