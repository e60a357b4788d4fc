/*
 * Runs numbered effects of the effect-script library on the page's 32-bit source as steps of a
 * filter run. effect_block wraps one effect between two red/blue swaps inside run_page_step.
 * alpha_separated_block runs the same effect twice: first on the alpha, copied into byte 0, then
 * on the colour, writing the moved alpha from a temporary plane back into byte 3. The vxl
 * functions bind an effect number and its values to these shapes.
 */
#include "morlith/imaging/shapes/effect_shape.h"

#include <string>

#include "morlith/core/page/common.h"

namespace mrl {

void effect_block(FilterRun& run, const char* what, EffectRun effect) {
  // These options keep run_page_step from refilling, take the source rewritten in place as the
  // result, and need no destination buffer.
  run_page_step(run, what, {.refill = false, .result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) {
                  swap_red_blue(src, w, h);
                  const bool ok = effect(src, w, h);
                  // Back to RGBA also after a failed run, so the buffer never stays reordered.
                  swap_red_blue(src, w, h);
                  return ok;
                });
}

void alpha_separated_block(FilterRun& run, const char* what, EffectRun effect, Premultiply pre) {
  uint8_t* src = filter_src32();
  // Without a source buffer nothing runs and no failure is noted.
  if (!src) return;
  const PageSize p = page_size();
  const uint64_t n = pixel_count(p.w, p.h);
  refill_src32();
  uint8_t* alpha = run.temps.make(static_cast<int64_t>(n), false);
  if (!alpha) {
    run.note_failure("alpha plane not allocated");
    return;
  }

  // Pass 1: the alpha travels through byte 0.
  for (uint64_t i = 0; i < n; ++i) {
    alpha[i] = src[i * 4 + 3];
    // A pixel (10, 20, 30, 200) becomes (200, 20, 30, 200); whatever the effect leaves in byte 0
    // becomes the new alpha.
    src[i * 4] = alpha[i];
  }
  // A failed first pass is noted, but pass 2 still runs and writes back the alpha as saved before
  // the effect.
  if (effect(src, p.w, p.h))
    for (uint64_t i = 0; i < n; ++i) alpha[i] = src[i * 4];
  else
    run.note_failure(what);

  // Pass 2: the colour, then the alpha written back.
  run_page_step(run, what, {.premultiply = pre, .result = Result::source, .needs_destination = false},
                [&](uint8_t* s, uint8_t*, int32_t w, int32_t h) {
                  if (!effect(s, w, h)) return false;
                  // Byte 3 of each of the n pixels takes the moved alpha, replacing whatever the
                  // colour pass left there.
                  for (uint64_t i = 0; i < n; ++i) s[i * 4 + 3] = alpha[i];
                  return true;
                });
}

namespace {

// For effect 7 the failure text is "effect 7 failed".
std::string effect_name(int32_t effect) { return "effect " + std::to_string(effect) + " failed"; }

}  // namespace

void vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values) {
  // The string from effect_name lives until the end of this full expression, so its c_str() stays
  // valid for the whole of effect_block.
  effect_block(run, effect_name(effect).c_str(), [&](uint8_t* image, int32_t w, int32_t h) {
    return run_vxl_effect(effect, values, image, w, h);
  });
}

void premultiplied_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values) {
  // The same swap, effect and swap back as effect_block, but on a premultiplied source, which
  // effect_block's fixed options never ask for.
  run_page_step(run, effect_name(effect).c_str(),
                {.premultiply = Premultiply::yes, .result = Result::source, .needs_destination = false},
                [&](uint8_t* src, uint8_t*, int32_t w, int32_t h) {
                  swap_red_blue(src, w, h);
                  const bool ok = run_vxl_effect(effect, values, src, w, h);
                  swap_red_blue(src, w, h);
                  return ok;
                });
}

void alpha_separated_vxl_block(FilterRun& run, int32_t effect, std::initializer_list<VxlValue> values,
                               Premultiply pre) {
  alpha_separated_block(
      run, effect_name(effect).c_str(),
      [&](uint8_t* image, int32_t w, int32_t h) { return run_vxl_effect(effect, values, image, w, h); },
      pre);
}

}  // namespace mrl
