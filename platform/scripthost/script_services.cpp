/*
 * Routes a filter script's message boxes and debug text to handlers the application installs, and
 * writes them to standard error when none is installed. It also keeps one Escape flag that the
 * application sets and the script's poll clears. Each handler's context pointer is stored in one
 * process-wide record, and shost_reset returns everything to the defaults.
 */
#include "platform/scripthost/script_services.h"

#include <atomic>
#include <cstdio>

namespace {

struct Handlers {
  ShostMessageBoxFn message_box = nullptr;
  void* message_box_ctx = nullptr;
  ShostDebugOutputFn debug_output = nullptr;
  void* debug_output_ctx = nullptr;
};

Handlers g_handlers;
std::atomic<bool> g_escape_pending{false};

const char* or_empty(const char* s) { return s ? s : ""; }

}  // namespace

extern "C" {

void shost_message_box(const char* text, const char* title) {
  if (g_handlers.message_box) {
    g_handlers.message_box(or_empty(text), or_empty(title), g_handlers.message_box_ctx);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", or_empty(title), or_empty(text));
  std::fflush(stderr);
}

void shost_set_message_box_handler(ShostMessageBoxFn fn, void* ctx) {
  g_handlers.message_box = fn;
  // Setting a null handler also drops its context, so the default path never keeps a leftover
  // pointer.
  g_handlers.message_box_ctx = fn ? ctx : nullptr;
}

void shost_output_debug_string(const char* text) {
  if (g_handlers.debug_output) {
    g_handlers.debug_output(or_empty(text), g_handlers.debug_output_ctx);
    return;
  }
  std::fputs(or_empty(text), stderr);
  std::fflush(stderr);
}

void shost_set_debug_output_handler(ShostDebugOutputFn fn, void* ctx) {
  g_handlers.debug_output = fn;
  g_handlers.debug_output_ctx = fn ? ctx : nullptr;
}

void shost_note_escape_pressed(void) { g_escape_pending.store(true); }

// The exchange reads and clears the flag in one step, so no press is lost between them; two
// presses before one poll give a single 1.
int32_t shost_escape_pressed(void) { return g_escape_pending.exchange(false) ? 1 : 0; }

void shost_reset(void) {
  g_handlers = Handlers{};
  g_escape_pending.store(false);
}

}  // extern "C"
