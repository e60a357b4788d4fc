// The plug-in scan queue and the plug-in block. Plug-in modules are Windows
// programs: the scan reads their filter lists from the file, but running one
// fails on this platform, leaving the layer as it was.
#include "morlith/imaging/filters/plugin_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/imaging/shapes/page_images.h"
#include "libraries/isl/isl.h"
#include "platform/pluginhost/pluginhost.h"

namespace mrl {

PluginQueue g_plugins;

namespace {

void reset_plugin_queue() {
  free_plugin_queue();
  g_plugins = PluginQueue{};
}

const bool g_plugins_registered =
    own_state("plug-in queue", StateLayer::imaging, 10, reset_plugin_queue, {held(g_plugins)});

char* copy_text(const char* s) {
  const size_t n = s ? std::strlen(s) : 0;
  char* c = static_cast<char*>(std::malloc(n + 1));
  if (!c) throw std::bad_alloc();
  if (n) std::memcpy(c, s, n);
  c[n] = '\0';
  return c;
}

void free_entry(PluginEntry* e) {
  std::free(e->s1);
  std::free(e->s2);
  std::free(e->s3);
  delete e;
}

// Red and blue exchanged in place (RGBA <-> BGRA), as the plug-in host takes them.
void reorder_for_plugin(uint8_t* image, int32_t w, int32_t h) {
  static const int32_t kOrder[4] = {2, 1, 0, 3};
  const int32_t row = w * 4;
  IS40_ReorderChannels(image, w, h, 4, row, nullptr, row, kOrder, 4);
}

}  // namespace

int32_t PhotoshopPluginScan_cb(const char* s1, const char* s2, const char* s3) {
  guarded_void("PhotoshopPluginScan_cb Excpt", [&] {
    struct Drop {
      void operator()(PluginEntry* e) const { free_entry(e); }
    };
    std::unique_ptr<PluginEntry, Drop> e(new PluginEntry);
    e->s1 = copy_text(s1);
    e->s2 = copy_text(s2);
    e->s3 = copy_text(s3);
    e->next = g_plugins.head;
    g_plugins.head = e.release();
  });
  return 0;
}

void free_plugin_queue() {
  while (PluginEntry* e = g_plugins.head) {
    g_plugins.head = e->next;
    free_entry(e);
  }
  g_plugins.name_text[0] = '\0';
}

int32_t plugin_progress(int32_t, int32_t) { return 0; }

void BlockAdobePlugins(FilterRun& run) {
  uint8_t* src = filter_src32();
  uint8_t* dst = filter_dst32();
  LayerRecord* rec = current_layer();
  if (!src || !dst) return;
  const PageSize p = page_size();
  refill_src32();
  reorder_for_plugin(src, p.w, p.h);
  const PSImageRecord source{p.w, p.h, src, p.w};
  PSImageRecord destination{p.w, p.h, dst, p.w};
  const bool keep_alpha = run.s.flag_set(1);
  const int32_t result = InvokePSPlugin(&source, &destination, run.s.path, plugin_progress, MRL_EndFade,
                                        g_page.window, 0, -1, 0, 0, keep_alpha ? 0 : 2, 0, 0, 0, 0, 0);
  if (result != 0) {
    // The source stays in the plug-in's channel order until the next refill.
    run.note_failure("InvokePSPlugin failed");
    if (result == PS_PLUGIN_CANNOT_RUN) set_last_error("Plug-in filters do not run on this platform");
    return;
  }
  reorder_for_plugin(dst, p.w, p.h);
  if (!rec) return;
  // With alpha compatibility the layer keeps its own alpha through the load.
  const uint8_t lock = rec->lock_alpha;
  if (keep_alpha) rec->lock_alpha = 1;
  load_rgba32_page(dst);
  rec->lock_alpha = lock;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

int32_t MRL_PhotoshopPluginScan(const char* path) { return ScanPSPlugin(path, PhotoshopPluginScan_cb); }

char* MRL_PhotoshopPluginNextName(void) {
  guarded_void("MRL_PhotoshopPluginNextName Excpt", [] {
    PluginEntry* e = g_plugins.head;
    if (!e) {
      g_plugins.name_text[0] = '\0';
      return;
    }
    // A longer entry is cut at the buffer's end.
    std::snprintf(g_plugins.name_text, sizeof g_plugins.name_text, "%s :: %s :: %s", e->s2, e->s3, e->s1);
    g_plugins.head = e->next;
    free_entry(e);
  });
  return g_plugins.name_text;
}

}  // extern "C"
