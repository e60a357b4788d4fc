// Pen-tablet input through a tablet library loaded at run time.
#include "morlith/core/brush/tablet.h"

#include <cstring>

#include "morlith.h"
#include "morlith/core/page/engine_state.h"
#include "platform/system/run_time_library.h"

namespace mrl {

TabletState g_tablet;

namespace {

// The five library calls, bound by name on first use.
enum TabletCall { kInfo, kOpen, kClose, kPacketsGet, kQueueSizeSet, kCallCount };
constexpr const char* kCallNames[kCallCount] = {TABLET_FN_INFO, TABLET_FN_OPEN, TABLET_FN_CLOSE,
                                                TABLET_FN_PACKETS_GET, TABLET_FN_QUEUE_SIZE_SET};

// Loaded on the first tablet call, by the name the setting gives.
syslib::RunTimeLibrary g_library(kTabletLibrarySetting, kTabletLibraryDefault, kCallNames, kCallCount);

// The context closed, the library unloaded (the next call loads it again).
void reset_tablet() {
  close_tablet();
  tablet_release_library();
  g_tablet = TabletState{};
}

const bool g_tablet_registered =
    own_state("tablet", StateLayer::core, 24, reset_tablet, {held(g_tablet), held(g_library)});

// The named call, loading the library first when it is not loaded yet. Null
// when the library or the call is missing; both are looked for again next time.
template <class Fn>
Fn bind(TabletCall call) {
  return g_library.call_as<Fn>(call);
}

uint32_t tablet_info(uint32_t category, uint32_t index, void* out) {
  auto fn = bind<TabletInfoFn>(kInfo);
  return fn ? fn(category, index, out) : 0;
}
TabletContext tablet_open(SwWindow* window, TabletContextRecord* record, int32_t enable) {
  auto fn = bind<TabletOpenFn>(kOpen);
  return fn ? fn(window, record, enable) : nullptr;
}
int32_t tablet_close(TabletContext context) {
  auto fn = bind<TabletCloseFn>(kClose);
  return fn ? fn(context) : 0;
}
int32_t tablet_packets_get(TabletContext context, int32_t max, void* packets) {
  auto fn = bind<TabletPacketsGetFn>(kPacketsGet);
  return fn ? fn(context, max, packets) : 0;
}
int32_t tablet_queue_size_set(TabletContext context, int32_t size) {
  auto fn = bind<TabletQueueSizeSetFn>(kQueueSizeSet);
  return fn ? fn(context, size) : 0;
}

// The index names a packet of the last batch; a negative index never does.
const TabletPacket* packet_at(int32_t index) {
  const TabletState& t = g_tablet;
  if (!t.context || static_cast<uint32_t>(index) >= t.packet_count) return nullptr;
  return &t.packets[static_cast<uint32_t>(index)];
}

// Device pressure x scale, truncated, at most 100. The cap comes before the
// conversion, so a reading beyond the axis cannot overflow the integer.
int32_t scaled_pressure(uint32_t raw) {
  const float v = static_cast<float>(raw) * g_tablet.pressure_scale;
  return v >= 100.0f ? 100 : static_cast<int32_t>(v);
}

}  // namespace

int32_t init_tablet(SwWindow* window) {
  TabletState& t = g_tablet;
  t.window = window;
  // One context at a time: a context left open would keep queueing packets.
  close_tablet();

  TabletAxis axis{};
  if (tablet_info(TABLET_INFO_DEVICE, TABLET_DEVICE_NORMAL_PRESSURE, &axis) == 0) return 0;
  t.pressure_min = axis.minimum;
  t.pressure_max = axis.maximum;
  const uint32_t range = static_cast<uint32_t>(axis.maximum) - static_cast<uint32_t>(axis.minimum);
  t.pressure_range = static_cast<int32_t>(range);
  // A device without a pressure span cannot be scaled.
  if (range == 0) return 0;
  t.pressure_scale = 100.0f / static_cast<float>(range);

  // The default context, changed to report status, x, y and normal pressure,
  // all absolute, in screen pixels with y growing downward.
  TabletContextRecord rec{};
  tablet_info(TABLET_INFO_DEFAULT_CONTEXT, 0, &rec);
  std::memset(rec.name, 0, sizeof rec.name);
  std::strncpy(rec.name, kTabletContextName, sizeof rec.name - 1);
  rec.options = TABLET_OPTION_SYSTEM_CURSOR;
  rec.packet_data = TABLET_PK_STATUS | TABLET_PK_X | TABLET_PK_Y | TABLET_PK_NORMAL_PRESSURE;
  rec.move_mask = rec.packet_data;
  rec.packet_mode = 0;
  rec.button_up_mask = rec.button_down_mask;
  rec.locks |= TABLET_LOCK_OUTPUT_ORIGIN;
  int32_t screen_w = 0, screen_h = 0;
  sw_get_screen_size(&screen_w, &screen_h);
  rec.out_origin_x = 0;
  rec.out_origin_y = 0;
  rec.out_extent_x = screen_w;
  rec.out_extent_y = -screen_h;
  rec.system_mode = 0;

  t.context = tablet_open(window, &rec, 1);
  if (!t.context) return 0;
  // The context stays open even when the queue cannot hold a whole batch.
  return tablet_queue_size_set(t.context, kTabletBatch);
}

void close_tablet() {
  TabletState& t = g_tablet;
  if (!t.context) return;
  tablet_close(t.context);
  t.context = nullptr;
}

int32_t set_tablet_origin() {
  TabletState& t = g_tablet;
  if (!t.context) return 0;
  int32_t x = 0, y = 0;
  if (!sw_client_origin(t.window, &x, &y)) return 0;
  t.origin_x = x;
  t.origin_y = y;
  return 1;
}

int32_t read_tablet_packets() {
  TabletState& t = g_tablet;
  t.packet_count = 0;
  if (!t.context) return 0;
  const int32_t n = tablet_packets_get(t.context, kTabletBatch, t.packets);
  // The count comes from the library: keep it within the batch.
  t.packet_count = n <= 0 ? 0u : n >= kTabletBatch ? static_cast<uint32_t>(kTabletBatch) : static_cast<uint32_t>(n);
  return static_cast<int32_t>(t.packet_count);
}

int32_t read_tablet_pressure(int32_t index) {
  TabletState& t = g_tablet;
  if (!t.context) return t.fallback_pressure;
  if (const TabletPacket* p = packet_at(index)) {
    int32_t v = scaled_pressure(p->normal_pressure);
    if (v == 0) v = 1;
    t.fallback_pressure = v;
    return v;
  }
  // Past the packets (mouse samples): ease the pressure back up per sample.
  const int32_t v = t.fallback_pressure;
  t.fallback_pressure = v + kPressureStep > 100 ? 100 : v + kPressureStep;
  return v;
}

int32_t read_raw_tablet_pressure(int32_t index) {
  const TabletPacket* p = packet_at(index);
  return p ? scaled_pressure(p->normal_pressure) : 0;
}

void reset_tablet_pressure() {
  TabletState& t = g_tablet;
  t.fallback_pressure = kPressureAfterReset;
  if (t.context) tablet_packets_get(t.context, kTabletDiscard, nullptr);
}

int32_t packet_invert(int32_t index) {
  const TabletPacket* p = packet_at(index);
  return p && (p->status & TABLET_STATUS_INVERT) ? 1 : 0;
}

int32_t packet_status(int32_t index) {
  const TabletPacket* p = packet_at(index);
  return p ? static_cast<int32_t>(p->status) : 0;
}

// Positions relative to the origin, wrapping rather than overflowing.
int32_t read_tablet_x(int32_t index) {
  const TabletPacket* p = packet_at(index);
  return p ? static_cast<int32_t>(static_cast<uint32_t>(p->x) - static_cast<uint32_t>(g_tablet.origin_x)) : 0;
}

int32_t read_tablet_y(int32_t index) {
  const TabletPacket* p = packet_at(index);
  return p ? static_cast<int32_t>(static_cast<uint32_t>(p->y) - static_cast<uint32_t>(g_tablet.origin_y)) : 0;
}

void tablet_release_library() {
  g_tablet.context = nullptr;
  g_library.release();
}

}  // namespace mrl

extern "C" {

int32_t MRL_InitTablet(void* window) { return mrl::init_tablet(static_cast<SwWindow*>(window)); }
void MRL_CloseTablet(void) { mrl::close_tablet(); }
int32_t MRL_SetTabletOrigin(void) { return mrl::set_tablet_origin(); }
int32_t MRL_ReadTabletPackets(void) { return mrl::read_tablet_packets(); }
int32_t MRL_ReadTabletPressure(int32_t index) { return mrl::read_tablet_pressure(index); }
int32_t MRL_ReadRawTabletPressure(int32_t index) { return mrl::read_raw_tablet_pressure(index); }
void MRL_ResetTabletPressure(void) { mrl::reset_tablet_pressure(); }
int32_t MRL_IsPacketInvert(int32_t index) { return mrl::packet_invert(index); }
int32_t MRL_PacketStatus(int32_t index) { return mrl::packet_status(index); }
int32_t MRL_ReadTabletX(int32_t index) { return mrl::read_tablet_x(index); }
int32_t MRL_ReadTabletY(int32_t index) { return mrl::read_tablet_y(index); }

}  // extern "C"
