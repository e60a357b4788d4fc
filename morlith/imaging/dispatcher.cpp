#include "morlith/imaging/dispatcher.h"

#include <cstring>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/core/page/page_buffers.h"

namespace mrl {

namespace {

void epilogue(FilterRun& run) {
  run.temps.free_all();
  free_buffer_slot(g_imaging.ipl_src24);
  free_buffer_slot(g_imaging.ipl_dst24);
  MRL_InvalidateDirtyUndoCanvas();
}

// A test's run is watched while its blocks run.
struct WatchScope {
  explicit WatchScope(const ControlWatch* w) { g_control_watch = w; }
  ~WatchScope() { g_control_watch = nullptr; }
  WatchScope(const WatchScope&) = delete;
  WatchScope& operator=(const WatchScope&) = delete;
};

}  // namespace

int32_t image_process(FilterRun& run, const FilterRow* table, int32_t rows) {
  FilterSettings& s = run.s;
  if (!s.name) s.name = "";
  if (!s.path) s.path = "";
  derive_entry_values(s);
  if (!filter_buffers_ready()) return 0;
  s.colour = colour_reference(s.red, s.green, s.blue);
  // A block that raises ends the comparisons; the epilogue runs all the same.
  guarded_void("IPLImageProc Excpt", [&] {
    // Every row is compared, also after a match, so that names sharing a
    // block run it at each of their places.
    for (int32_t i = 0; i < rows; ++i) {
      if (!table[i].block || std::strcmp(table[i].name, s.name) != 0) continue;
      const ControlWatch watch{&run.s, &run.s + 1, run.reads};
      const WatchScope scope(run.reads ? &watch : nullptr);
      table[i].block(run);
    }
  });
  epilogue(run);
  return 1;
}

int32_t image_process(const FilterSettings& settings) {
  FilterRun run;
  run.s = settings;
  return image_process(run);
}

}  // namespace mrl

extern "C" {

int32_t MRL_IPLImageProcess(int32_t reserved, const char* name, int32_t variant, int32_t slider1,
                            int32_t slider2, int32_t slider3, int32_t slider4, int32_t slider5,
                            int32_t slider6, int32_t style1, int32_t style2, int32_t flag1,
                            int32_t flag2, int32_t flag3, int32_t flag4, int32_t flag5,
                            int32_t flag6, int32_t red, int32_t green, int32_t blue,
                            const char* path) {
  mrl::FilterSettings s;
  s.reserved = reserved;
  s.name = name ? name : "";
  mrl::set_dialog_values(s, mrl::dialog_values(variant, slider1, slider2, slider3, slider4, slider5,
                                               slider6, style1, style2, flag1, flag2, flag3, flag4,
                                               flag5, flag6));
  s.red = red;
  s.green = green;
  s.blue = blue;
  s.path = path ? path : "";
  // The run catches what its blocks raise; this guard only keeps anything
  // else (the epilogue) from crossing the interface.
  return mrl::guarded("IPLImageProc Excpt", int32_t{1}, [&] { return mrl::image_process(s); });
}

}  // extern "C"
