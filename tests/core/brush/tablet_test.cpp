#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/brush/tablet.h"
#include "platform/tablet/tablet_library.h"
#include "platform/window/window_services.h"

namespace {

// Points the engine at one of our tablet libraries and opens the same library
// here, so that the test sees and sets the state the engine talks to.
class Tablet : public ::testing::Test {
 protected:
  void SetUp() override {
    sw_set_screen_size(1600, 900);
    window_ = sw_create_plain_window(100, 200, 640, 480);
    use_library(MORLITH_TABLET_DRIVER);
  }

  void TearDown() override {
    MRL_CloseTablet();
    drop_library();
    unsetenv(mrl::kTabletLibrarySetting);
    sw_destroy_window(window_);
  }

  void use_library(const char* path) {
    drop_library();
    setenv(mrl::kTabletLibrarySetting, path, 1);
    lib_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib_, nullptr) << dlerror();
    auto state = reinterpret_cast<TslStateFn>(dlsym(lib_, TSL_FN_STATE));
    auto reset = reinterpret_cast<TslResetFn>(dlsym(lib_, TSL_FN_RESET));
    push_ = reinterpret_cast<TslPushPacketFn>(dlsym(lib_, TSL_FN_PUSH_PACKET));
    ASSERT_TRUE(state && reset && push_);
    reset();
    st_ = state();
  }

  // Engine back to its state at load: no library, no context, fallback 100.
  void drop_library() {
    MRL_CloseTablet();
    mrl::tablet_release_library();
    mrl::g_tablet = mrl::TabletState{};
    if (lib_) dlclose(lib_);
    lib_ = nullptr;
    st_ = nullptr;
  }

  void push(uint32_t status, int32_t x, int32_t y, uint32_t pressure) {
    ASSERT_EQ(push_(status, x, y, pressure), 1);
  }

  // Opens the tablet and reads one batch of packets with the given pressures.
  void read_pressures(const std::vector<uint32_t>& pressures) {
    ASSERT_NE(MRL_InitTablet(window_), 0);
    for (uint32_t p : pressures) push(0, 0, 0, p);
    ASSERT_EQ(MRL_ReadTabletPackets(), static_cast<int32_t>(pressures.size()));
  }

  SwWindow* window_ = nullptr;
  void* lib_ = nullptr;
  TabletStandinState* st_ = nullptr;
  TslPushPacketFn push_ = nullptr;
};

// Every per-packet read must answer 0 at the index (pressure aside).
void expect_no_packet(int32_t index) {
  SCOPED_TRACE(index);
  EXPECT_EQ(MRL_ReadRawTabletPressure(index), 0);
  EXPECT_EQ(MRL_IsPacketInvert(index), 0);
  EXPECT_EQ(MRL_PacketStatus(index), 0);
  EXPECT_EQ(MRL_ReadTabletX(index), 0);
  EXPECT_EQ(MRL_ReadTabletY(index), 0);
}

TEST_F(Tablet, MissingLibraryBehavesAsNoTabletAndIsLookedForAgain) {
  setenv(mrl::kTabletLibrarySetting, "/nonexistent/libno_tablet.so", 1);
  EXPECT_EQ(MRL_InitTablet(window_), 0);
  EXPECT_EQ(MRL_SetTabletOrigin(), 0);
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);
  for (int32_t i : {0, 5, -1}) expect_no_packet(i);
  // The fallback is answered unchanged: no easing without a tablet.
  EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
  EXPECT_EQ(MRL_ReadTabletPressure(9), 100);
  MRL_ResetTabletPressure();
  EXPECT_EQ(MRL_ReadTabletPressure(0), 10);
  EXPECT_EQ(MRL_ReadTabletPressure(9), 10);
  MRL_CloseTablet();

  // Once the library can be found, the next call loads it.
  setenv(mrl::kTabletLibrarySetting, MORLITH_TABLET_DRIVER, 1);
  EXPECT_NE(MRL_InitTablet(window_), 0);
  EXPECT_EQ(st_->open_contexts, 1);
}

TEST_F(Tablet, LibraryWithoutTheCallsBehavesAsNoTablet) {
  // A library that loads but holds none of the tablet calls.
  setenv(mrl::kTabletLibrarySetting, "libz.so.1", 1);
  EXPECT_EQ(MRL_InitTablet(window_), 0);
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);
  expect_no_packet(0);
  EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
}

TEST_F(Tablet, MissingQueueResizeFailsInitButLeavesTheContextOpen) {
  use_library(MORLITH_TABLET_DRIVER_PARTIAL);
  EXPECT_EQ(MRL_InitTablet(window_), 0);
  EXPECT_EQ(st_->open_contexts, 1);
  push(0x10, 5, 6, 1023);
  EXPECT_EQ(MRL_ReadTabletPackets(), 1);
  EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
  EXPECT_EQ(MRL_IsPacketInvert(0), 1);
  MRL_CloseTablet();
  EXPECT_EQ(st_->open_contexts, 0);
}

TEST_F(Tablet, OpensTheDefaultContextChangedForScreenPixels) {
  const TabletContextRecord d = st_->default_context;
  ASSERT_NE(MRL_InitTablet(window_), 0);
  EXPECT_EQ(st_->open_calls, 1);
  EXPECT_EQ(st_->opened_window, window_);
  EXPECT_EQ(st_->opened_enable, 1);
  EXPECT_EQ(st_->queue_size_calls, 1);
  EXPECT_EQ(st_->last_queue_size, 256);

  const TabletContextRecord& r = st_->opened_record;
  EXPECT_STREQ(r.name, "morlith tablet context");
  EXPECT_EQ(r.options, 1u);
  EXPECT_EQ(r.packet_data, 0x582u);
  EXPECT_EQ(r.move_mask, 0x582u);
  EXPECT_EQ(r.packet_mode, 0u);
  EXPECT_EQ(r.button_up_mask, d.button_down_mask);
  EXPECT_EQ(r.button_down_mask, d.button_down_mask);
  EXPECT_EQ(r.locks, d.locks | 0x10u);
  EXPECT_EQ(r.out_origin_x, 0);
  EXPECT_EQ(r.out_origin_y, 0);
  EXPECT_EQ(r.out_extent_x, 1600);
  EXPECT_EQ(r.out_extent_y, -900);
  EXPECT_EQ(r.system_mode, 0);
  // Fields not named stay as the device gave them.
  EXPECT_EQ(r.status, d.status);
  EXPECT_EQ(r.message_base, d.message_base);
  EXPECT_EQ(r.device, d.device);
  EXPECT_EQ(r.packet_rate, d.packet_rate);
  EXPECT_EQ(r.in_extent_x, d.in_extent_x);
  EXPECT_EQ(r.in_extent_y, d.in_extent_y);
}

TEST_F(Tablet, InitFailuresAnswerZero) {
  struct Case {
    const char* what;
    void (*arrange)(TabletStandinState&);
    int32_t open_calls;    // whether a context was asked for
    int32_t left_open;     // whether it stays open
  };
  const Case cases[] = {
      {"info fails", [](TabletStandinState& s) { s.fail_info = 1; }, 0, 0},
      {"no pressure axis", [](TabletStandinState& s) { s.has_pressure_axis = 0; }, 0, 0},
      {"pressure range 0",
       [](TabletStandinState& s) { s.pressure_axis.minimum = s.pressure_axis.maximum = 512; }, 0, 0},
      {"open fails", [](TabletStandinState& s) { s.fail_open = 1; }, 1, 0},
      {"queue resize fails", [](TabletStandinState& s) { s.fail_queue_size_set = 1; }, 1, 1},
      {"queue too small", [](TabletStandinState& s) { s.max_queue_size = 255; }, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_library(MORLITH_TABLET_DRIVER);
    c.arrange(*st_);
    EXPECT_EQ(MRL_InitTablet(window_), 0);
    EXPECT_EQ(st_->open_calls, c.open_calls);
    EXPECT_EQ(st_->open_contexts, c.left_open);
    EXPECT_EQ(mrl::g_tablet.context != nullptr, c.left_open != 0);
    // Without a context nothing is read.
    if (!c.left_open) {
      EXPECT_EQ(MRL_ReadTabletPackets(), 0);
      EXPECT_EQ(st_->packets_get_calls, 0);
      EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
    }
  }
}

TEST_F(Tablet, PressureIsScaledToOneThroughHundred) {
  struct Case {
    int32_t min, max;
    uint32_t raw;
    int32_t pressure, unclamped;  // MRL_ReadTabletPressure, MRL_ReadRawTabletPressure
  };
  const Case cases[] = {
      {0, 1023, 1023, 100, 100},
      {0, 1023, 512, 50, 50},
      {0, 1023, 0, 1, 0},
      {0, 1023, 10, 1, 0},    // 0.977 truncates to 0; the pressure read lifts it to 1
      {0, 1023, 11, 1, 1},
      {0, 255, 128, 50, 50},  // 50.196
      {0, 255, 254, 99, 99},
      {-1, 254, 255, 100, 100},
      // Readings beyond the axis are held at 100 and never overflow.
      {0, 1023, 2000, 100, 100},
      {100, 1123, 1123, 100, 100},
      {0, 1023, 0xFFFFFFFFu, 100, 100},
      // A reversed axis spans nearly the whole unsigned range.
      {1023, 0, 1023, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " raw " << c.raw);
    use_library(MORLITH_TABLET_DRIVER);
    st_->pressure_axis.minimum = c.min;
    st_->pressure_axis.maximum = c.max;
    read_pressures({c.raw});
    EXPECT_EQ(MRL_ReadRawTabletPressure(0), c.unclamped);
    EXPECT_EQ(MRL_ReadTabletPressure(0), c.pressure);
  }
}

TEST_F(Tablet, FallbackPressureEasesUpPastThePackets) {
  read_pressures({512, 0, 300});
  // Past the packets: the start value, raised by 25 per sample to 100.
  EXPECT_EQ(MRL_ReadTabletPressure(5), 100);
  EXPECT_EQ(MRL_ReadTabletPressure(5), 100);
  // A packet sets the fallback.
  EXPECT_EQ(MRL_ReadTabletPressure(0), 50);
  EXPECT_EQ(MRL_ReadTabletPressure(5), 50);
  EXPECT_EQ(MRL_ReadTabletPressure(3), 75);
  EXPECT_EQ(MRL_ReadTabletPressure(-1), 100);  // a negative index is past the packets too
  // A zero reading answers 1 and eases up from there.
  EXPECT_EQ(MRL_ReadTabletPressure(1), 1);
  std::vector<int32_t> seq;
  for (int i = 0; i < 6; ++i) seq.push_back(MRL_ReadTabletPressure(3));
  EXPECT_EQ(seq, (std::vector<int32_t>{1, 26, 51, 76, 100, 100}));

  MRL_ResetTabletPressure();
  seq.clear();
  for (int i = 0; i < 6; ++i) seq.push_back(MRL_ReadTabletPressure(3));
  EXPECT_EQ(seq, (std::vector<int32_t>{10, 35, 60, 85, 100, 100}));
}

TEST_F(Tablet, ResetDiscardsTheQueuedPackets) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  for (int i = 0; i < 5; ++i) push(0, i, i, 100);
  MRL_ResetTabletPressure();
  EXPECT_EQ(st_->last_packets_max, 1000);
  EXPECT_EQ(st_->last_packets_without_buffer, 1);
  EXPECT_EQ(st_->queue_length, 0);
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);
  EXPECT_EQ(MRL_ReadTabletPressure(0), 10);
}

TEST_F(Tablet, PositionsAreRelativeToTheOriginOnceTaken) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  push(0, 150, 260, 0);
  push(0, 10, 20, 0);
  push(0, INT32_MIN, INT32_MAX, 0);
  ASSERT_EQ(MRL_ReadTabletPackets(), 3);
  // The origin is (0, 0) until it is taken.
  EXPECT_EQ(MRL_ReadTabletX(0), 150);
  EXPECT_EQ(MRL_ReadTabletY(0), 260);

  EXPECT_EQ(MRL_SetTabletOrigin(), 1);  // the window's client area is at (100, 200)
  EXPECT_EQ(MRL_ReadTabletX(0), 50);
  EXPECT_EQ(MRL_ReadTabletY(0), 60);
  EXPECT_EQ(MRL_ReadTabletX(1), -90);
  EXPECT_EQ(MRL_ReadTabletY(1), -180);
  EXPECT_EQ(MRL_ReadTabletX(2), INT32_MAX - 99);  // wraps, as screen arithmetic does
  EXPECT_EQ(MRL_ReadTabletY(2), INT32_MAX - 200);

  // The origin stays until it is taken again.
  sw_set_window_rect(window_, 0, 0, 640, 480);
  EXPECT_EQ(MRL_ReadTabletX(0), 50);
  EXPECT_EQ(MRL_SetTabletOrigin(), 1);
  EXPECT_EQ(MRL_ReadTabletX(0), 150);

  // A window that is gone leaves the origin as it was.
  sw_set_window_rect(window_, 30, 30, 640, 480);
  sw_destroy_window(window_);
  EXPECT_EQ(MRL_SetTabletOrigin(), 0);
  EXPECT_EQ(MRL_ReadTabletX(0), 150);
}

TEST_F(Tablet, EraserFollowsStatusBit0x10Only) {
  const uint32_t statuses[] = {0x0, 0x10, 0x0F, 0x20, 0x30, 0xFFFFFFEFu, 0xFFFFFFFFu};
  const int32_t invert[] = {0, 1, 0, 0, 1, 0, 1};
  ASSERT_NE(MRL_InitTablet(window_), 0);
  for (uint32_t s : statuses) push(s, 1, 2, 3);
  ASSERT_EQ(MRL_ReadTabletPackets(), 7);
  for (int32_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(MRL_IsPacketInvert(i), invert[i]);
    EXPECT_EQ(static_cast<uint32_t>(MRL_PacketStatus(i)), statuses[i]);
  }
}

TEST_F(Tablet, ReadsAnswerOnlyForPacketsOfTheLastBatch) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  for (int i = 0; i < 3; ++i) push(0x10, 300 + i, 400 + i, 1023);
  ASSERT_EQ(MRL_ReadTabletPackets(), 3);
  EXPECT_EQ(st_->last_packets_max, 256);
  EXPECT_EQ(MRL_ReadTabletX(2), 302);
  for (int32_t i : {3, 255, 256, -1, INT32_MIN}) expect_no_packet(i);

  // Each read replaces the batch.
  ASSERT_EQ(MRL_ReadTabletPackets(), 0);
  expect_no_packet(0);

  // After closing nothing is answered, whatever the batch held.
  push(0x10, 1, 1, 1023);
  ASSERT_EQ(MRL_ReadTabletPackets(), 1);
  MRL_CloseTablet();
  expect_no_packet(0);
  EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
  EXPECT_EQ(MRL_ReadTabletPressure(0), 100);
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);
}

TEST_F(Tablet, QueueIsReadInBatchesOf256) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  // The context's queue holds 256 packets; more are lost by the device.
  int32_t queued = 0;
  for (int i = 0; i < 300; ++i) queued += push_(0, i, -i, static_cast<uint32_t>(i));
  EXPECT_EQ(queued, 256);
  ASSERT_EQ(MRL_ReadTabletPackets(), 256);
  for (int32_t i : {0, 128, 255}) {
    EXPECT_EQ(MRL_ReadTabletX(i), i);
    EXPECT_EQ(MRL_ReadTabletY(i), -i);
  }
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);

  // A longer queue is drained 256 packets per read.
  st_->queue_capacity = 600;
  for (int i = 0; i < 300; ++i) push(0, i, 0, 0);
  ASSERT_EQ(MRL_ReadTabletPackets(), 256);
  ASSERT_EQ(MRL_ReadTabletPackets(), 44);
  EXPECT_EQ(MRL_ReadTabletX(43), 299);
  expect_no_packet(44);
}

TEST_F(Tablet, PacketCountFromTheLibraryIsKeptWithinTheBatch) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  st_->override_packet_count = 1;
  st_->packet_count_answer = 1000;
  EXPECT_EQ(MRL_ReadTabletPackets(), 256);
  EXPECT_EQ(MRL_ReadTabletX(256), 0);
  st_->packet_count_answer = -5;
  EXPECT_EQ(MRL_ReadTabletPackets(), 0);
}

TEST_F(Tablet, SecondInitClosesTheFirstContext) {
  ASSERT_NE(MRL_InitTablet(window_), 0);
  const TabletContext first = st_->opened_context;
  ASSERT_NE(MRL_InitTablet(window_), 0);
  EXPECT_EQ(st_->close_calls, 1);
  EXPECT_EQ(st_->last_closed, first);
  EXPECT_EQ(st_->open_contexts, 1);

  MRL_CloseTablet();
  EXPECT_EQ(st_->close_calls, 2);
  EXPECT_EQ(st_->last_closed, st_->opened_context);
  EXPECT_EQ(st_->open_contexts, 0);
  MRL_CloseTablet();  // nothing left to close
  EXPECT_EQ(st_->close_calls, 2);
}

}  // namespace
