// Photoshop-compatible filter plug-ins: the scan's queue of filters found,
// its two exports, and the "Adobe Compatible Plug-ins" block.
#pragma once

#include <cstdint>

#include "morlith/imaging/filter_table.h"

namespace mrl {

// One filter the scan reported: the module's path (s1), its category (s2) and
// name (s3), engine-owned copies. The queue is last in, first out.
struct PluginEntry {
  char* s1 = nullptr;
  char* s2 = nullptr;
  char* s3 = nullptr;
  PluginEntry* next = nullptr;  // the entry queued before this one
};

struct PluginQueue {
  PluginEntry* head = nullptr;
  char name_text[1024] = {};  // PluginNameText, returned by MRL_PhotoshopPluginNextName
};

extern PluginQueue g_plugins;

// The scan's callback: a copy of the three texts at the head of the queue; 0.
int32_t PhotoshopPluginScan_cb(const char* s1, const char* s2, const char* s3);
// Drops every queued entry (the library's unload; the tests' reset).
void free_plugin_queue();

// The progress callback handed to plug-ins: ignores its arguments, returns 0.
int32_t plugin_progress(int32_t done, int32_t total);

void BlockAdobePlugins(FilterRun& run);
inline constexpr ControlInfo kAdobePluginsControls[] = {
    {Control::flag1, "Alpha compatibility", 0, 1, Scaling::raw,
     "on: the layer keeps its own alpha and the plug-in runs in its mode 0; off: mode 2, and the plug-in's "
     "alpha is loaded too"},
    {Control::path, "Plug-in", 0, 0, Scaling::raw,
     "the plug-in module to run: the path the scan reported, the text after the second \" :: \" of a "
     "listed name"},
};

}  // namespace mrl
