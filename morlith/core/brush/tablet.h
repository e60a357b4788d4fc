// Pen-tablet input: the one tablet context on the canvas window, the last batch
// of packets read from its queue, and the pressure answered per packet or,
// past the packets, the fallback pressure that eases back up after a stroke.
// The tablet library is loaded on the first tablet call; without it every read
// behaves as if no tablet were attached.
#pragma once

#include <cstdint>

#include "platform/tablet/tablet_library.h"

namespace mrl {

inline constexpr int32_t kTabletBatch = 256;          // packets per read and queue size
inline constexpr int32_t kTabletDiscard = 1000;       // packets a reset drops at most
inline constexpr int32_t kPressureAfterReset = 10;    // fallback right after a stroke
inline constexpr int32_t kPressureNoTablet = 100;     // fallback from the start
inline constexpr int32_t kPressureStep = 25;          // easing per sample past the packets
inline constexpr const char* kTabletContextName = "morlith tablet context";
// The setting naming the tablet library, and its default.
inline constexpr const char* kTabletLibrarySetting = "MORLITH_TABLET_LIBRARY";
inline constexpr const char* kTabletLibraryDefault = "libmorlith_tablet.so";

struct TabletState {
  SwWindow* window = nullptr;       // the window the context was opened for
  TabletContext context = nullptr;  // null: no tablet
  int32_t pressure_min = 0;
  int32_t pressure_max = 0;
  int32_t pressure_range = 0;       // maximum - minimum
  float pressure_scale = 0.0f;      // 100 / range
  int32_t origin_x = 0;             // the window's client origin on the screen
  int32_t origin_y = 0;
  TabletPacket packets[kTabletBatch] = {};
  uint32_t packet_count = 0;
  int32_t fallback_pressure = kPressureNoTablet;
};

extern TabletState g_tablet;

// Engine side of the exports.
int32_t init_tablet(SwWindow* window);
void close_tablet();
int32_t set_tablet_origin();
int32_t read_tablet_packets();
int32_t read_tablet_pressure(int32_t index);
int32_t read_raw_tablet_pressure(int32_t index);
void reset_tablet_pressure();
int32_t packet_invert(int32_t index);
int32_t packet_status(int32_t index);
int32_t read_tablet_x(int32_t index);
int32_t read_tablet_y(int32_t index);

// Releases the tablet library (done when the engine is unloaded); the next
// tablet call loads it again by the setting's current name. Any context
// handle is dropped with it.
void tablet_release_library();

}  // namespace mrl
