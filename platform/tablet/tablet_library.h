/* Tablet library interface: the records and the five calls the engine makes
 * into a pen-tablet driver library it loads at run time, and the controls of
 * our own library (libmorlith_tablet) that stands in for a driver in tests.
 *
 * The engine never links this library: it opens it by name and looks the five
 * calls up by the names below. All records are little-endian, packed to 4. */
#ifndef MORLITH_TABLET_LIBRARY_H
#define MORLITH_TABLET_LIBRARY_H

#include <stdint.h>

#include "platform/window/window_services.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Information categories and indexes of TabletInfo. */
enum {
  TABLET_INFO_DEFAULT_CONTEXT = 3,  /* index 0: the whole TabletContextRecord */
  TABLET_INFO_DEVICE = 100,         /* first device; index: one of its items */
  TABLET_DEVICE_NORMAL_PRESSURE = 15 /* the TabletAxis of normal pressure */
};

/* Packet data bits: which fields a packet carries. */
enum {
  TABLET_PK_STATUS = 0x0002,
  TABLET_PK_X = 0x0080,
  TABLET_PK_Y = 0x0100,
  TABLET_PK_NORMAL_PRESSURE = 0x0400
};
enum { TABLET_STATUS_INVERT = 0x10 };      /* the pen's eraser end */
enum { TABLET_OPTION_SYSTEM_CURSOR = 1 };  /* the context moves the system cursor */
enum { TABLET_LOCK_OUTPUT_ORIGIN = 0x10 }; /* the output origin cannot be changed */

/* One device axis. */
typedef struct TabletAxis {
  int32_t minimum;
  int32_t maximum;
  int32_t units;
  int32_t resolution; /* 16.16 fixed point */
} TabletAxis;

/* A tablet context: what it reports and how device coordinates map to output. */
typedef struct TabletContextRecord {
  char name[40];
  uint32_t options;
  uint32_t status;
  uint32_t locks;
  uint32_t message_base;
  uint32_t device;
  uint32_t packet_rate;
  uint32_t packet_data;  /* TABLET_PK_ bits of the fields each packet holds */
  uint32_t packet_mode;  /* bits of the fields reported relative; 0 = all absolute */
  uint32_t move_mask;    /* fields whose change queues a packet */
  uint32_t button_down_mask;
  uint32_t button_up_mask;
  int32_t in_origin_x, in_origin_y;
  int32_t in_extent_x, in_extent_y;
  int32_t out_origin_x, out_origin_y;
  int32_t out_extent_x, out_extent_y; /* a negative y extent: y grows downward */
  int32_t system_mode;
} TabletContextRecord;

/* The packet layout of a context asking for status, x, y and normal pressure. */
typedef struct TabletPacket {
  uint32_t status;
  int32_t x;
  int32_t y;
  uint32_t normal_pressure;
} TabletPacket;

typedef void* TabletContext;

/* The five calls, with their names in the library. */
#define TABLET_FN_INFO "WTInfoA"
#define TABLET_FN_OPEN "WTOpenA"
#define TABLET_FN_CLOSE "WTClose"
#define TABLET_FN_PACKETS_GET "WTPacketsGet"
#define TABLET_FN_QUEUE_SIZE_SET "WTQueueSizeSet"

/* Copies an information item to out; its size in bytes, 0 when it is unknown. */
typedef uint32_t (*TabletInfoFn)(uint32_t category, uint32_t index, void* out);
/* Opens a context for the window; null on failure. */
typedef TabletContext (*TabletOpenFn)(SwWindow* window, TabletContextRecord* record, int32_t enable);
/* Closes a context; non-zero on success. */
typedef int32_t (*TabletCloseFn)(TabletContext context);
/* Moves up to max queued packets into packets (discards them when it is null);
 * the number moved. */
typedef int32_t (*TabletPacketsGetFn)(TabletContext context, int32_t max, void* packets);
/* Resizes the context's queue (emptying it); non-zero on success. */
typedef int32_t (*TabletQueueSizeSetFn)(TabletContext context, int32_t size);

/* ---- Controls of our own library, for tests -------------------------------- */

enum { TSL_QUEUE_MAX = 1024, TSL_CONTEXTS = 8 };

/* Everything the library answers and everything it was asked; plain data so
 * that tests read and set it directly. tsl_reset restores the defaults. */
typedef struct TabletStandinState {
  /* The device */
  int32_t has_pressure_axis; /* 0: the device reports no pressure */
  TabletAxis pressure_axis;
  TabletContextRecord default_context;
  int32_t max_queue_size; /* largest queue a resize accepts */
  /* Failure switches, one per call: the call fails as it would in a driver. */
  int32_t fail_info, fail_open, fail_close, fail_packets_get, fail_queue_size_set;
  /* When set, WTPacketsGet answers this count whatever it moved. */
  int32_t override_packet_count;
  int32_t packet_count_answer;
  /* The queue */
  TabletPacket queue[TSL_QUEUE_MAX];
  int32_t queue_length;
  int32_t queue_capacity;
  /* What the library was asked */
  int32_t open_calls;
  SwWindow* opened_window;
  TabletContextRecord opened_record;
  int32_t opened_enable;
  TabletContext opened_context;
  int32_t close_calls;
  TabletContext last_closed;
  int32_t open_contexts;
  int32_t queue_size_calls;
  int32_t last_queue_size;
  int32_t packets_get_calls;
  int32_t last_packets_max;
  int32_t last_packets_without_buffer;
} TabletStandinState;

typedef TabletStandinState* (*TslStateFn)(void);
typedef void (*TslResetFn)(void);
typedef int32_t (*TslPushPacketFn)(uint32_t status, int32_t x, int32_t y, uint32_t pressure);

/* tsl_state: the library's state. tsl_reset: the defaults (a 0..1023 pressure
 * axis, a plain default context, no failures, nothing open).
 * tsl_push_packet: queues a packet for the open context; 0 when the queue is
 * full or no context is open. */
#define TSL_FN_STATE "tsl_state"
#define TSL_FN_RESET "tsl_reset"
#define TSL_FN_PUSH_PACKET "tsl_push_packet"

#ifdef __cplusplus
}
#endif

#endif
