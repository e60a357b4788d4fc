/*
 * Moves the dialog's values into and out of a settings record, derives the entry values, packs the
 * colour reference, converts computed doubles to saturated integers, and manages a run's seven
 * scratch slots and failure text. Every Watched or WatchedSix read tests the shared pointer
 * g_control_watch. When it is set and the read falls inside its range, note_control_read ORs the
 * control's bit into the test's ControlReads. derive_entry_values must run before any block reads
 * pct1..pct6.
 */
#include "morlith/imaging/filter_settings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/random.h"

namespace mrl {

// Every read of a watched value tests this pointer first. Only a test installs a watch, and the
// seam below clears it again.
const ControlWatch* g_control_watch = nullptr;

namespace {

// A seam of the tests: a run a test left watched is watched no more.
void reset_control_watch() { g_control_watch = nullptr; }
// Initialising a namespace-scope constant makes own_state run during static initialisation. That
// registers reset_control_watch together with the pointer it holds.
const bool g_control_watch_registered =
    own_state("control watch", StateLayer::seams, 40, reset_control_watch, {held(g_control_watch)});

}  // namespace

DialogValues dialog_values(int32_t variant, int32_t slider1, int32_t slider2, int32_t slider3,
                           int32_t slider4, int32_t slider5, int32_t slider6, int32_t style1,
                           int32_t style2, int32_t flag1, int32_t flag2, int32_t flag3, int32_t flag4,
                           int32_t flag5, int32_t flag6) {
  return DialogValues{variant,
                      {slider1, slider2, slider3, slider4, slider5, slider6},
                      style1,
                      style2,
                      {flag1, flag2, flag3, flag4, flag5, flag6}};
}

// These writes go through the watched types' assignments, which note nothing. dialog_values_of
// reads through const operator[], so its reads are noted while the record is watched.
void set_dialog_values(FilterSettings& s, const DialogValues& d) {
  s.variant = d.variant;
  for (int i = 0; i < 6; ++i) {
    s.slider[i] = d.slider[i];
    s.flag[i] = d.flag[i];
  }
  s.style1 = d.style1;
  s.style2 = d.style2;
}

DialogValues dialog_values_of(const FilterSettings& s) {
  DialogValues d;
  d.variant = s.variant;
  for (int i = 0; i < 6; ++i) {
    d.slider[i] = s.slider[i];
    d.flag[i] = s.flag[i];
  }
  d.style1 = s.style1;
  d.style2 = s.style2;
  return d;
}

// value is the address of the Watched or WatchedSix object read, so only objects inside [begin,
// end) count. Bits only accumulate, so relaxed order is enough. Example: reading slider[2] gives
// slider1 + 2 = slider3, which is bit 1 << 2 = 4.
void note_control_read(const void* value, Control c, bool as_pct) {
  const ControlWatch* w = g_control_watch;
  if (!w || value < w->begin || value >= w->end) return;  // another record's values
  w->reads->read.fetch_or(control_bit(c), std::memory_order_relaxed);
  if (as_pct) w->reads->read_as_pct.fetch_or(control_bit(c), std::memory_order_relaxed);
}

void note_controls_forwarded() {
  if (const ControlWatch* w = g_control_watch) w->reads->forwarded.store(true, std::memory_order_relaxed);
}

// NaN is tested first because every comparison with it is false. Examples: -2.7 gives -2, 3e9
// gives 2147483647, -1e12 gives the minimum.
int32_t trunc_i32(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

// Example: slider 555 gives pct 55.5f. A nonzero variant is kept; 0 is replaced by a draw in
// 0..32766.
void derive_entry_values(FilterSettings& s) {
  for (int i = 0; i < 6; ++i) s.pct[i] = slider_percent(s.slider[i]);
  if (s.variant == 0) s.variant = engine_rand() % 32767;
}

// Red takes the low byte. Example: (255, 128, 0) gives 0x0080FF.
uint32_t colour_reference(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
         static_cast<uint32_t>(blue) << 16;
}

// Uses the first empty slot. A failed allocation stores null, so that slot stays free for the next
// call.
uint8_t* BlockTemporaries::make(int64_t bytes, bool undo_reduce) {
  if (bytes <= 0) return nullptr;
  for (uint8_t*& slot : blocks_) {
    if (slot) continue;
    uint8_t* p = undo_reduce ? x_NewCharUndoReduce(bytes)
                             : static_cast<uint8_t*>(heap_alloc(static_cast<uint64_t>(bytes)));
    if (p) std::memset(p, 0, static_cast<size_t>(bytes));
    slot = p;
    return p;
  }
  return nullptr;
}

// Blocks from either allocator are released with heap_free. Clearing each slot lets make reuse it
// and keeps the destructor's call from freeing twice.
void BlockTemporaries::free_all() {
  for (uint8_t*& slot : blocks_) {
    heap_free(slot);
    slot = nullptr;
  }
}

int BlockTemporaries::count() const {
  int n = 0;
  for (const uint8_t* slot : blocks_) n += slot != nullptr;
  return n;
}

// Messages are joined with "; " and a null one is recorded as "?". Example: "a" then "b" gives "a;
// b".
void FilterRun::note_failure(const char* what) {
  if (!failures.empty()) failures += "; ";
  failures += what ? what : "?";
}

}  // namespace mrl
