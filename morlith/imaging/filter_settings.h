// The values of one filter run: the dialog's values as the application passes
// them (FilterValues, the one view every block and kernel reads), the values
// the dispatcher derives from them on entry, and the scratch allocations and
// failure notes of the run.
//
// Sliders come in three scalings, each with one accessor:
//   slider_raw(n)       the integer as passed, 0..1000 from the dialog
//   slider_pct(n)       pctN: slider x 0.1 rounded once to single precision
//                       (0..100), the dispatcher's blocks' scaling
//   slider_fraction(n)  slider x 0.001 in double (0..1), the in-house kernels'
// Sliders are not clamped on entry: every value computed from them that sizes
// or indexes anything goes through trunc_i32 and a clamp of its own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace mrl {

// pct = slider x 0.1, computed in double and rounded once to single precision.
inline float slider_percent(int32_t slider) { return static_cast<float>(static_cast<double>(slider) * 0.1); }
// The in-house kernels' parameter: slider x 0.001.
inline double slider_fraction(int32_t slider) { return static_cast<double>(slider) * 0.001; }

// trunc(v) toward zero, saturated to the 32-bit range (NaN gives 0): the one
// conversion of computed values to integers.
int32_t trunc_i32(double v);

struct FilterValues {
  int32_t slider[6] = {};     // slider1..slider6
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};       // flag1..flag6; only the low byte is read
  int32_t red = 0, green = 0, blue = 0;

  int32_t slider_raw(int32_t n) const { return slider[n - 1]; }  // n = 1..6
  double slider_fraction(int32_t n) const { return mrl::slider_fraction(slider[n - 1]); }
  // Unless a block says otherwise a flag is set when its low byte is 1 ...
  bool flag_set(int32_t n) const { return (flag[n - 1] & 0xFF) == 1; }
  // ... and some blocks count any set bit of the low byte.
  bool flag_any(int32_t n) const { return (flag[n - 1] & 0xFF) != 0; }
  uint8_t flag_low(int32_t n) const { return static_cast<uint8_t>(flag[n - 1] & 0xFF); }
};

struct FilterSettings : FilterValues {
  int32_t reserved = 0;       // not read
  const char* name = "";      // never null (a null name reads as "")
  int32_t variant = 0;        // seed / variant; 0 is drawn from the engine generator on entry
  const char* path = "";      // never null

  // Derived on entry, before any block runs.
  float pct[6] = {};          // pct1..pct6
  uint32_t colour = 0;        // red | green << 8 | blue << 16 (background of transforms)

  float slider_pct(int32_t n) const { return pct[n - 1]; }  // n = 1..6
};

// Draws a variant of 0 (0..32766), computes pct1..pct6. The colour is computed
// separately, once the filter buffers are known to exist.
void derive_entry_values(FilterSettings& s);
uint32_t colour_reference(int32_t red, int32_t green, int32_t blue);

// Up to seven scratch allocations of one run (grey planes, displacement maps,
// scaled images), all freed by the run's epilogue.
class BlockTemporaries {
 public:
  static constexpr int kSlots = 7;
  BlockTemporaries() = default;
  BlockTemporaries(const BlockTemporaries&) = delete;
  BlockTemporaries& operator=(const BlockTemporaries&) = delete;
  ~BlockTemporaries() { free_all(); }

  // `bytes` zero-filled bytes from the undo-reducing allocator (undo_reduce)
  // or the plain heap; null when that fails, when bytes <= 0 or when all
  // seven slots are taken.
  uint8_t* make(int64_t bytes, bool undo_reduce);
  void free_all();
  int count() const;

 private:
  std::array<uint8_t*, kSlots> blocks_{};
};

// One dispatcher run as the blocks see it.
struct FilterRun {
  FilterSettings s;
  BlockTemporaries temps;
  // What failed inside the run's blocks ("is5_TransformProcess failed", ...),
  // for the tests and for diagnosis; the dispatcher's result stays 1.
  std::string failures;

  void note_failure(const char* what);
};

}  // namespace mrl
