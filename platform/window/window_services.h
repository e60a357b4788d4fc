/* Window services: the small part of a desktop window system the engine
 * needs. Windows are opaque handles with a class, a title, a procedure, a
 * screen position and a client size; messages are delivered synchronously to
 * the procedure. Redraw requests go to an observer the host (or a test) sets.
 * Screen metrics are settable so that tests are deterministic. */
#ifndef MORLITH_WINDOW_SERVICES_H
#define MORLITH_WINDOW_SERVICES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SwWindow SwWindow;

/* Message numbers, with the values desktop window systems give them. */
enum {
  SW_WM_DESTROY = 0x0002,
  SW_WM_SETREDRAW = 0x000B,
  SW_WM_CLOSE = 0x0010,
  SW_WM_QUIT = 0x0012,
  SW_WM_ACTIVATEAPP = 0x001C,
  SW_WM_SETTINGCHANGE = 0x001A,
  SW_WM_POWERBROADCAST = 0x0218,
  SW_WM_DISPLAYCHANGE = 0x007E,
  SW_WM_USERCHANGED = 0x0054
};
enum { SW_PBT_APMRESUMESUSPEND = 7 };

/* Class styles and redraw flags. */
enum { SW_CS_VREDRAW = 0x0001, SW_CS_HREDRAW = 0x0002 };
enum {
  SW_RDW_INVALIDATE = 0x0001,
  SW_RDW_ERASE = 0x0004,
  SW_RDW_ALLCHILDREN = 0x0080,
  SW_RDW_FRAME = 0x0400
};
enum { SW_CW_USEDEFAULT = (int32_t)0x80000000 };

typedef intptr_t (*SwWndProc)(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam);

typedef struct SwWindowClass {
  const char* name;
  uint32_t style;
  SwWndProc proc;
  void* instance;
  int32_t background_white; /* 1: the stock white brush */
} SwWindowClass;

/* Registers a class; 1 on success, 0 when the name is taken or invalid. */
int32_t sw_register_class(const SwWindowClass* cls);
/* Creates a hidden top-level window of a registered class; null on failure. */
SwWindow* sw_create_window(const char* class_name, const char* title, uint32_t ex_style,
                           uint32_t style, int32_t x, int32_t y, int32_t w, int32_t h,
                           SwWindow* parent, void* instance);
/* A plain window with a position and client size, for hosts and tests. */
SwWindow* sw_create_plain_window(int32_t x, int32_t y, int32_t client_w, int32_t client_h);
/* Destroys a window; its procedure receives WM_DESTROY first. */
void sw_destroy_window(SwWindow* w);
int32_t sw_is_window(SwWindow* w);
const char* sw_window_title(SwWindow* w);
const char* sw_window_class(SwWindow* w);

/* Delivers a message to the window's procedure and returns its result. */
intptr_t sw_send_message(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam);
/* The default processing of a message. */
intptr_t sw_def_window_proc(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam);
/* Posts the quit message: the exit code is kept and readable. */
void sw_post_quit_message(int32_t code);
int32_t sw_quit_posted(int32_t* code);

/* Redraw calls: the observer sees WM_SETREDRAW and RedrawWindow requests. */
typedef void (*SwRedrawObserver)(SwWindow* w, int32_t kind, uint32_t value, void* ctx);
enum { SW_REDRAW_SETREDRAW = 1, SW_REDRAW_REDRAWWINDOW = 2 };
void sw_set_redraw_observer(SwRedrawObserver obs, void* ctx);
/* Redraws the whole window with the given flags; 1 when the window exists. */
int32_t sw_redraw_window(SwWindow* w, uint32_t flags);

/* Screen and window geometry. */
void sw_set_screen_size(int32_t w, int32_t h);
void sw_get_screen_size(int32_t* w, int32_t* h);
void sw_set_window_rect(SwWindow* w, int32_t x, int32_t y, int32_t client_w, int32_t client_h);
/* Screen position of the client area's top-left corner; 0 for no window. */
int32_t sw_client_origin(SwWindow* w, int32_t* x, int32_t* y);
int32_t sw_client_size(SwWindow* w, int32_t* cw, int32_t* ch);

/* Window placement, shaped like the desktop placement calls. The stand-in's
 * windows have no frame, so the restored (normal) rectangle is the client
 * area: left, top, right and bottom with right and bottom exclusive. */
typedef struct SwRect {
  int32_t left, top, right, bottom;
} SwRect;
typedef struct SwWindowPlacement {
  uint32_t length; /* sizeof(SwWindowPlacement) */
  uint32_t flags;
  uint32_t show_cmd;
  int32_t min_x, min_y, max_x, max_y;
  SwRect normal;
} SwWindowPlacement;
enum { SW_SHOWNORMAL = 1 };
/* Fills *p; 0 for no window, a null p or a length other than the struct's. */
int32_t sw_get_window_placement(SwWindow* w, SwWindowPlacement* p);
/* Moves the window to the restored rectangle (a negative width or height
 * becomes 0); 0 for no window, a null p or a wrong length. */
int32_t sw_set_window_placement(SwWindow* w, const SwWindowPlacement* p);

#ifdef __cplusplus
}
#endif

#endif
