// The engine's own tone arithmetic: the saturation factors of the dialog's
// percentages, hue / saturation / lightness (value) shifts of RGBA32 buffers,
// and the two lookup tables of "Levels".
#pragma once

#include <cstdint>

namespace mrl {

// Saturation factor of a percentage s: 1 + (s - 50) x 0.04 above 50, else
// s x 0.06 - 2 (-2 at 0, 1 at 50, 3 at 100). The hyper-saturation factor:
// 1 + (s - 50) x 0.18 above 50, else s x 0.22 - 10 (-10 at 0, 1 at 50, 10 at
// 100). Computed in double, rounded once to single precision; callers pass
// them on as doubles.
float saturation_factor(double pct);
float hyper_saturation_factor(double pct);

// Every pixel of a w x h RGBA32 buffer (rows w x 4) through HSL (or HSV):
// the hue turned by hue_shift degrees (wrapped into 0..360), saturation and
// lightness (value) moved by their shifts in percent and clamped to 0..1;
// grey pixels get hue and saturation 0, so only their lightness (value)
// changes. Alpha is kept. Nothing happens for a null buffer or a size of 0 or
// less.
void hsl_adjust_buffer(uint8_t* rgba32, int32_t w, int32_t h, int32_t hue_shift,
                       int32_t saturation_shift, int32_t lightness_shift);
void hsv_adjust_buffer(uint8_t* rgba32, int32_t w, int32_t h, int32_t hue_shift,
                       int32_t saturation_shift, int32_t value_shift);

// "Levels" input range [lo, hi] from the brightness histogram: T = pixels /
// 100; lo is the first bin from 0 up whose running sum exceeds T, looking at
// bins 0..254 (0 when none); hi the first bin from 254 down whose running sum
// (from 254) exceeds T (255 when none). Bin 255 is never counted.
void levels_auto_range(const uint64_t hist[256], uint64_t pixels, int32_t& lo, int32_t& hi);

// The input table of [lo, hi] (both clamped to 0..255): 0 below lo; a ramp
// from 0 that climbs by 127 / (mid - lo) per entry up to mid - 1, with mid =
// lo + (hi - lo) / 2; from mid it goes on from where it stood by 127 / (hi -
// mid) per entry up to hi - 1; 255 from hi on. Entries are the ramp truncated
// (computed exactly), never above 255; an empty ramp adds nothing. With hi
// below lo: 0 below lo, 255 from lo on.
void levels_input_table(int32_t lo, int32_t hi, uint8_t table[256]);

// The output table: a ramp from ol that adds (oh - ol) / 255 per entry, each
// entry the ramp truncated (computed exactly); ol and oh are clamped to
// 0..255, and oh below ol gives a falling (inverted) range. 0 and 255 give the
// identity.
void levels_output_table(int32_t ol, int32_t oh, uint8_t table[256]);

}  // namespace mrl
