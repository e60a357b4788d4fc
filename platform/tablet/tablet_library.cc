// Our own pen-tablet library: one device with a settable pressure axis and
// default context, up to TSL_CONTEXTS open contexts sharing one packet queue
// that tests fill, a failure switch per call, and a record of what it was asked.
// Built as its own shared library; the engine loads it by name at run time.
// Built with TSL_WITHOUT_QUEUE_SIZE_SET it lacks that call, as an incomplete
// driver would.
#include "platform/tablet/tablet_library.h"

#include <cstring>

#define TSL_EXPORT __attribute__((visibility("default")))

namespace {

// Plain data only, so nothing is torn down before a host's last call at exit.
TabletStandinState g_state;
char g_contexts[TSL_CONTEXTS];  // the handles are addresses of these bytes
bool g_open[TSL_CONTEXTS];
bool g_initialised = false;

void reset_state() {
  std::memset(&g_state, 0, sizeof g_state);
  g_state.has_pressure_axis = 1;
  g_state.pressure_axis = TabletAxis{0, 1023, 0, 0};
  TabletContextRecord& d = g_state.default_context;
  std::strncpy(d.name, "Default Digitizing", sizeof d.name - 1);
  d.options = 0x4;
  d.status = 0;
  d.locks = 0x1;
  d.message_base = 0x7FF0;
  d.device = 0;
  d.packet_rate = 100;
  d.packet_data = 0xFFFF;
  d.packet_mode = 0x40;
  d.move_mask = 0xFFFF;
  d.button_down_mask = 0x3;
  d.button_up_mask = 0x1;
  d.in_extent_x = 15200;
  d.in_extent_y = 9500;
  d.out_origin_x = 7;
  d.out_origin_y = 9;
  d.out_extent_x = 15200;
  d.out_extent_y = 9500;
  d.system_mode = 1;
  g_state.max_queue_size = TSL_QUEUE_MAX;
  g_state.queue_capacity = 8;
  std::memset(g_open, 0, sizeof g_open);
  g_initialised = true;
}

TabletStandinState& st() {
  if (!g_initialised) reset_state();
  return g_state;
}

int context_slot(TabletContext c) {
  for (int i = 0; i < TSL_CONTEXTS; ++i)
    if (c == static_cast<void*>(&g_contexts[i])) return g_open[i] ? i : -1;
  return -1;
}

}  // namespace

extern "C" {

TSL_EXPORT TabletStandinState* tsl_state(void) { return &st(); }

TSL_EXPORT void tsl_reset(void) { reset_state(); }

TSL_EXPORT int32_t tsl_push_packet(uint32_t status, int32_t x, int32_t y, uint32_t pressure) {
  TabletStandinState& s = st();
  if (s.open_contexts == 0 || s.queue_length >= s.queue_capacity) return 0;
  s.queue[s.queue_length++] = TabletPacket{status, x, y, pressure};
  return 1;
}

TSL_EXPORT uint32_t WTInfoA(uint32_t category, uint32_t index, void* out) {
  TabletStandinState& s = st();
  if (s.fail_info) return 0;
  if (category == TABLET_INFO_DEVICE && index == TABLET_DEVICE_NORMAL_PRESSURE) {
    if (!s.has_pressure_axis) return 0;
    if (out) std::memcpy(out, &s.pressure_axis, sizeof s.pressure_axis);
    return sizeof s.pressure_axis;
  }
  if (category == TABLET_INFO_DEFAULT_CONTEXT && index == 0) {
    if (out) std::memcpy(out, &s.default_context, sizeof s.default_context);
    return sizeof s.default_context;
  }
  return 0;
}

TSL_EXPORT TabletContext WTOpenA(SwWindow* window, TabletContextRecord* record, int32_t enable) {
  TabletStandinState& s = st();
  ++s.open_calls;
  s.opened_window = window;
  s.opened_enable = enable;
  if (record) s.opened_record = *record;
  if (s.fail_open || !record) return nullptr;
  for (int i = 0; i < TSL_CONTEXTS; ++i) {
    if (g_open[i]) continue;
    g_open[i] = true;
    ++s.open_contexts;
    s.queue_length = 0;  // a new context starts with an empty queue
    s.opened_context = &g_contexts[i];
    return s.opened_context;
  }
  return nullptr;
}

TSL_EXPORT int32_t WTClose(TabletContext context) {
  TabletStandinState& s = st();
  ++s.close_calls;
  s.last_closed = context;
  if (s.fail_close) return 0;
  const int slot = context_slot(context);
  if (slot < 0) return 0;
  g_open[slot] = false;
  --s.open_contexts;
  return 1;
}

TSL_EXPORT int32_t WTPacketsGet(TabletContext context, int32_t max, void* packets) {
  TabletStandinState& s = st();
  ++s.packets_get_calls;
  s.last_packets_max = max;
  s.last_packets_without_buffer = packets == nullptr;
  if (s.fail_packets_get || context_slot(context) < 0 || max <= 0) return 0;
  const int32_t n = max < s.queue_length ? max : s.queue_length;
  if (packets) std::memcpy(packets, s.queue, sizeof(TabletPacket) * static_cast<size_t>(n));
  std::memmove(s.queue, s.queue + n, sizeof(TabletPacket) * static_cast<size_t>(s.queue_length - n));
  s.queue_length -= n;
  return s.override_packet_count ? s.packet_count_answer : n;
}

#ifndef TSL_WITHOUT_QUEUE_SIZE_SET
TSL_EXPORT int32_t WTQueueSizeSet(TabletContext context, int32_t size) {
  TabletStandinState& s = st();
  ++s.queue_size_calls;
  s.last_queue_size = size;
  if (s.fail_queue_size_set || context_slot(context) < 0) return 0;
  if (size <= 0 || size > s.max_queue_size || size > TSL_QUEUE_MAX) return 0;
  s.queue_capacity = size;
  s.queue_length = 0;
  return 1;
}
#endif

}  // extern "C"
