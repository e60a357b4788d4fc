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
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace mrl {

// pct = slider x 0.1, computed in double and rounded once to single precision.
inline float slider_percent(int32_t slider) { return static_cast<float>(static_cast<double>(slider) * 0.1); }
// The in-house kernels' parameter: slider x 0.001.
inline double slider_fraction(int32_t slider) { return static_cast<double>(slider) * 0.001; }

// trunc(v) toward zero, saturated to the 32-bit range (NaN gives 0): the one
// conversion of computed values to integers.
int32_t trunc_i32(double v);

// The values of the filter dialog, each a bit of a ControlSet.
// clang-format off
enum class Control : uint8_t {
  slider1, slider2, slider3, slider4, slider5, slider6,
  style1, style2,
  flag1, flag2, flag3, flag4, flag5, flag6,
  colour, path,
};
// clang-format on
using ControlSet = uint32_t;
constexpr ControlSet control_bit(Control c) { return ControlSet{1} << static_cast<uint32_t>(c); }

// Which controls the blocks of one run read (for the tests): the dispatcher
// watches the run's values while its blocks run when the run asks for it.
struct ControlReads {
  std::atomic<ControlSet> read{0};
  std::atomic<ControlSet> read_as_pct{0};  // sliders read through pct1..pct6
  // A block handed every value on whole (an in-house kernel, a script).
  std::atomic<bool> forwarded{false};
};
// The values being watched and where their reads go; null when nothing is
// watched (every run but a test's), so a read costs one test of this pointer.
struct ControlWatch {
  const void* begin;
  const void* end;
  ControlReads* reads;
};
extern const ControlWatch* g_control_watch;
void note_control_read(const void* value, Control c, bool as_pct = false);
// The block hands every value of the watched run on whole.
void note_controls_forwarded();

// One value of the dialog as the blocks read it: reading it notes its control
// while its run is watched; writing it notes nothing.
template <class T, Control C>
class Watched {
 public:
  constexpr Watched() = default;
  Watched& operator=(T v) {
    v_ = v;
    return *this;
  }
  operator T() const {  // NOLINT
    if (g_control_watch) [[unlikely]]
      note_control_read(this, C);
    return v_;
  }

 private:
  T v_{};
};

// Six values of one kind (slider1..slider6, flag1..flag6, pct1..pct6),
// indexed from 0.
template <class T, Control First, bool AsPct = false>
class WatchedSix {
 public:
  class Ref {
   public:
    Ref(WatchedSix& six, int32_t i) : six_(six), i_(i) {}
    Ref& operator=(T v) {
      six_.v_[i_] = v;
      return *this;
    }
    Ref& operator=(const Ref& o) { return *this = static_cast<T>(o); }
    operator T() const { return std::as_const(six_)[i_]; }  // NOLINT

   private:
    WatchedSix& six_;
    int32_t i_;
  };

  T operator[](int32_t i) const {
    if (g_control_watch) [[unlikely]]
      note_control_read(this, static_cast<Control>(static_cast<int32_t>(First) + i), AsPct);
    return v_[i];
  }
  Ref operator[](int32_t i) { return Ref(*this, i); }
  // For filling all six (for (int32_t& v : s.slider) v = ...); reads go through [].
  T* begin() { return v_; }
  T* end() { return v_ + 6; }

 private:
  T v_[6] = {};
};

struct FilterValues {
  WatchedSix<int32_t, Control::slider1> slider;  // slider1..slider6
  Watched<int32_t, Control::style1> style1;
  Watched<int32_t, Control::style2> style2;
  WatchedSix<int32_t, Control::flag1> flag;  // flag1..flag6; only the low byte is read
  Watched<int32_t, Control::colour> red, green, blue;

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
  WatchedSix<float, Control::slider1, true> pct;  // pct1..pct6
  Watched<uint32_t, Control::colour> colour;      // red | green << 8 | blue << 16 (background of transforms)

  float slider_pct(int32_t n) const { return pct[n - 1]; }  // n = 1..6
};

// The dialog's values as a filter call passes them after the name: the
// variant, six sliders, two styles and six flags (whole).
struct DialogValues {
  int32_t variant = 0;
  int32_t slider[6] = {};
  int32_t style1 = 0, style2 = 0;
  int32_t flag[6] = {};
};

// Gathers a call's arguments, in the interface's order, into one record.
DialogValues dialog_values(int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3,
                           int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1,
                           int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4,
                           int32_t flag5, int32_t flag6);
// Into and out of a settings record (the reads are watched as a block's are).
void set_dialog_values(FilterSettings& s, const DialogValues& d);
DialogValues dialog_values_of(const FilterSettings& s);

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
  // Set by a test: the controls this run's blocks read.
  ControlReads* reads = nullptr;

  void note_failure(const char* what);
};

// Slider n's percentage, as the blocks compute with it.
inline double pct(const FilterSettings& s, int32_t n) { return static_cast<double>(s.slider_pct(n)); }
inline double pct(const FilterRun& run, int32_t n) { return pct(run.s, n); }
// A value rounded to single precision and passed on as a double.
inline double single(double v) { return static_cast<float>(v); }

}  // namespace mrl
