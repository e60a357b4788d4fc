/* Desktop services a filter script asks for: a modal message box, the
 * Escape-key poll and the debug output.
 *
 * By default the message box and the debug text are written to standard
 * error (the box returns at once, as if OK were pressed) and Escape is never
 * pressed. The application installs its own handlers and reports each press
 * of the Escape key; a press is remembered until the next poll. */
#ifndef MORLITH_SCRIPT_SERVICES_H
#define MORLITH_SCRIPT_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A modal box with the text, the title and an OK button, without an owner
 * window; returns when the user has closed it. Null texts read as "". */
typedef void (*ShostMessageBoxFn)(const char* text, const char* title, void* ctx);
void shost_message_box(const char* text, const char* title);
/* Null restores the default (standard error). */
void shost_set_message_box_handler(ShostMessageBoxFn fn, void* ctx);

/* One line of debug output. Null text reads as "". */
typedef void (*ShostDebugOutputFn)(const char* text, void* ctx);
void shost_output_debug_string(const char* text);
void shost_set_debug_output_handler(ShostDebugOutputFn fn, void* ctx);

/* The application reports that Escape went down (any thread). */
void shost_note_escape_pressed(void);
/* 1 when Escape was pressed since the previous poll, else 0; the poll
 * forgets the press. */
int32_t shost_escape_pressed(void);

/* Default handlers and no pending Escape press. */
void shost_reset(void);

#ifdef __cplusplus
}
#endif

#endif
