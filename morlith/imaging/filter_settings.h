// The values of one filter run: the dialog's 21 values as the application
// passes them, the values derived from them on entry, and the scratch
// allocations a block may make, which live until the run ends.
#pragma once

#include <array>
#include <cstdint>

namespace mrl {

struct FilterSettings {
  int32_t reserved = 0;       // not read
  const char* name = "";      // never null (a null name reads as "")
  int32_t variant = 0;        // seed / variant; 0 is drawn from the engine generator on entry
  int32_t slider[6] = {};     // slider1..slider6, 0..1000 from the dialog; not clamped
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};       // flag1..flag6; only the low byte is read
  int32_t red = 0, green = 0, blue = 0;
  const char* path = "";      // never null

  // Derived on entry, before any block runs.
  float pct[6] = {};          // pct1..pct6: slider x 0.1 rounded to single precision
  uint32_t colour = 0;        // red | green << 8 | blue << 16 (background of transforms)

  float pct_of(int32_t n) const { return pct[n - 1]; }  // n = 1..6
  int32_t slider_of(int32_t n) const { return slider[n - 1]; }
  // Unless a block says otherwise a flag is set when its low byte is 1.
  bool flag_set(int32_t n) const { return (flag[n - 1] & 0xFF) == 1; }
  uint8_t flag_low(int32_t n) const { return static_cast<uint8_t>(flag[n - 1] & 0xFF); }
};

// pct = slider x 0.1, computed in double and rounded once to single precision.
inline float slider_percent(int32_t slider) { return static_cast<float>(static_cast<double>(slider) * 0.1); }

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
};

}  // namespace mrl
