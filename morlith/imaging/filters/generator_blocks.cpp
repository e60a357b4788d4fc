// Generator blocks: each refills the source and runs one generator effect on
// it (swapped to the library's byte order), loading the result. The values go
// in a fixed order: the mix code at the generator's mix index, the variant at
// index 3 (not in "Sine Plasma" and "Pattern"), the generator's own values,
// then red, green and blue of the colour choice at three consecutive indexes.
// Products of a slider's pct with an integer or a single-precision constant
// are single precision, with a double constant double.
#include "morlith/imaging/filters/generator_blocks.h"

#include <algorithm>
#include <initializer_list>

#include "morlith/imaging/shapes/effect_shape.h"
#include "morlith/imaging/shapes/page_images.h"
#include "libraries/vxl/vxl.h"

namespace mrl {

namespace {

// The dialog's list: Normal, then Add .. Color (library codes 0 .. 11), then
// And, XOR, OR, Overcolor, Skipcolor (their own index).
constexpr int32_t kGeneratorMixCodes[] = {12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};

// The values every generator block computes from the run.
struct Generator {
  const FilterSettings& s;
  PageCounts counts = page_counts();

  float pct(int32_t n) const { return s.slider_pct(n); }
  VxlValue at(int32_t index, double v) const { return {index, trunc_i32(v)}; }
  VxlValue mix(int32_t index) const { return {index, GeneratorMixModeFromIndex(s.style2)}; }
  VxlValue variant() const { return {3, s.variant}; }
  VxlValue flag(int32_t index, int32_t n) const { return {index, s.flag_low(n)}; }
  // trunc(count x pctN), single precision.
  VxlValue per_kilo(int32_t index, int32_t n) const { return at(index, static_cast<float>(counts.kilo_pixels) * pct(n)); }
  VxlValue per_ten_kilo(int32_t index, int32_t n) const {
    return at(index, static_cast<float>(counts.ten_kilo_pixels) * pct(n));
  }
  // Colour choice 0 draws white.
  VxlValue red(int32_t index) const { return {index, s.style1 == 0 ? 255 : s.red}; }
  VxlValue green(int32_t index) const { return {index, s.style1 == 0 ? 255 : s.green}; }
  VxlValue blue(int32_t index) const { return {index, s.style1 == 0 ? 255 : s.blue}; }
};

// Refill, then the effect block (red and blue swapped around the run; the
// source loaded when it succeeds).
void generate(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values) {
  refill_src32();
  vxl_block(run, effect, values);
}

}  // namespace

int32_t GeneratorMixModeFromIndex(int32_t index) {
  constexpr int32_t n = sizeof(kGeneratorMixCodes) / sizeof(kGeneratorMixCodes[0]);
  return index >= 0 && index < n ? kGeneratorMixCodes[index] : index;
}

PageCounts page_counts() {
  const PageSize p = page_size();
  const int64_t pixels = static_cast<int64_t>(p.w) * p.h;
  return {std::max<int64_t>(1, pixels / 1000), std::max<int64_t>(1, pixels / 10000)};
}

void BlockLines(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_LINES,
           {g.mix(14), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 10), g.at(18, g.pct(3)),
            g.at(6, g.pct(4) * 0.01 * 360), g.at(7, g.pct(5) * 0.25), g.at(17, g.pct(6)), g.flag(15, 1),
            g.flag(16, 2), g.red(8), g.green(9), g.blue(10)});
}

void BlockPoints(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_POINTS,
           {g.mix(12), g.variant(), g.per_kilo(4, 1), g.at(5, g.pct(2) * 0.25), g.at(14, g.pct(3)),
            g.flag(13, 1), g.red(6), g.green(7), g.blue(8)});
}

void BlockCircles(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_CIRCLES,
           {g.mix(14), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 10), g.at(18, g.pct(3)),
            g.at(7, g.pct(4) * 0.25), g.at(17, g.pct(5)), g.flag(15, 1), g.flag(16, 2), g.red(8), g.green(9),
            g.blue(10)});
}

void BlockRectangles(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_RECTANGLES,
           {g.mix(14), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 10), g.at(6, g.pct(3) * 10),
            g.at(18, g.pct(4)), g.at(7, g.pct(5) * 0.25), g.at(17, g.pct(6)), g.flag(15, 1), g.flag(16, 2),
            g.red(8), g.green(9), g.blue(10)});
}

void BlockSplines(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_SPLINES,
           {g.mix(15), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 0.64), g.at(7, g.pct(3) * 10),
            g.at(18, g.pct(4)), g.at(8, g.pct(5) * 0.25), g.at(17, g.pct(6)), g.flag(16, 1), g.red(9),
            g.green(10), g.blue(11)});
}

void BlockWorms(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_WORMS,
           {g.mix(14), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 10), g.at(6, g.pct(3) * 10),
            g.at(7, g.pct(4) * 0.25), g.at(16, g.pct(5)), g.flag(15, 1), g.red(8), g.green(9), g.blue(10)});
}

void BlockFibers(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_FIBERS,
           {g.mix(16), g.variant(), g.at(4, g.pct(1) + 4), g.at(5, g.pct(2) * 10), g.at(6, g.pct(3) * 0.25),
            g.at(12, g.pct(4)), g.at(7, g.pct(5) * 0.25), g.at(11, g.pct(6)), g.red(8), g.green(9),
            g.blue(10)});
}

void BlockTrees(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_TREES,
           {g.mix(15), g.variant(), g.per_ten_kilo(4, 1), g.at(19, g.pct(2)), g.at(5, g.pct(3) * 10),
            g.at(6, g.pct(4) * 0.1f), g.at(8, g.pct(5) * 0.25), g.at(17, g.pct(6)), g.flag(16, 1), g.red(9),
            g.green(10), g.blue(11)});
}

// Cells in pixels, or with flag2 (proportional; any bit of its low byte) in
// percent of the page's width and height.
void BlockGenerateNoise(FilterRun& run) {
  const Generator g{run.s};
  const PageSize p = page_size();
  const bool proportional = run.s.flag_any(2);
  const VxlValue cell_w = proportional ? g.at(4, g.pct(1) * 0.01 * p.w + 1) : g.at(4, g.pct(1) + 1);
  const VxlValue cell_h = proportional ? g.at(5, g.pct(2) * 0.01 * p.h + 1) : g.at(5, g.pct(2) + 1);
  generate(run, VXL_EFFECT_NOISE,
           {g.mix(13), g.variant(), cell_w, cell_h, g.at(6, g.pct(3)), g.flag(14, 1), g.red(7), g.green(8),
            g.blue(9)});
}

void BlockBlobs(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_BLOBS,
           {g.mix(13), g.variant(), g.per_ten_kilo(4, 1), g.at(5, g.pct(2) * 10), g.flag(14, 1), g.red(7),
            g.green(8), g.blue(9)});
}

void BlockPlasma(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_PLASMA,
           {g.mix(11), g.variant(), g.at(4, g.pct(1) * 5), g.flag(12, 1), g.red(5), g.green(6), g.blue(7)});
}

// Index 3 holds the first period here, so there is no variant.
void BlockSinePlasma(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_SINE_PLASMA,
           {g.mix(13), g.at(3, g.pct(1) * 0.33333334f), g.at(4, g.pct(2) * 0.33333334f),
            g.at(5, g.pct(3) * 2.5), g.at(6, g.pct(4) * 2.5), g.red(7), g.green(8), g.blue(9)});
}

void BlockFractalPlasma(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_FRACTAL_PLASMA, {g.mix(10), g.variant(), g.flag(11, 1), g.red(4), g.green(5), g.blue(6)});
}

void BlockGeneratePerlinNoise(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_PERLIN_NOISE,
           {g.mix(12), g.variant(), g.at(4, g.pct(1) + 1), g.at(5, g.pct(2) + 1), g.flag(13, 1), g.red(6),
            g.green(7), g.blue(8)});
}

// Amounts below 1 become 1; style1 is the pattern kind, passed unchanged; no
// colour (the pattern is drawn in white).
void BlockPattern(FilterRun& run) {
  const Generator g{run.s};
  generate(run, VXL_EFFECT_PATTERN,
           {g.mix(10), {3, std::max(trunc_i32(g.pct(1)), 1)}, {4, std::max(trunc_i32(g.pct(2)), 1)},
            g.at(12, g.pct(3)), g.at(5, g.pct(4) * 0.25), g.at(11, g.pct(5)), {6, run.s.style1},
            g.flag(13, 1)});
}

}  // namespace mrl
