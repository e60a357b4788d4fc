/*
 * Keeps an in-process registry of window classes and windows behind one mutex, and delivers
 * messages by calling the window's procedure directly on the calling thread. Windows are owned by
 * unique_ptrs in a vector and are never removed: destroying one only clears its alive flag. Every
 * handle check is therefore a pointer search over that vector, and a destroyed or foreign handle
 * reads as no window. Calls that run caller code (procedures, the redraw observer) read what they
 * need under the lock and make the call with it released, since std::mutex is not recursive and
 * that code may call back in.
 */
#include "platform/window/window_services.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// x and y are the client area's screen origin and cw, ch its size. alive goes false on destroy and
// never back.
struct SwWindow {
  std::string class_name;
  std::string title;
  SwWndProc proc = nullptr;
  int32_t x = 0, y = 0, cw = 0, ch = 0;
  bool alive = true;
};

namespace {

struct WindowSystem {
  std::mutex lock;
  std::vector<SwWindowClass> classes;
  // class_names[i] names classes[i]. Lookups compare against these copies, case-sensitively, not
  // against the caller's name pointer.
  std::vector<std::string> class_names;  // own copies of the class names
  std::vector<std::unique_ptr<SwWindow>> windows;
  SwRedrawObserver observer = nullptr;
  void* observer_ctx = nullptr;
  int32_t screen_w = 1920, screen_h = 1080;
  bool quit_posted = false;
  int32_t quit_code = 0;
};

WindowSystem& ws() {
  static WindowSystem s;
  return s;
}

// The caller must hold ws().lock. Only addresses are compared, so a pointer the registry never
// handed out answers false without being read.
bool alive(SwWindow* w) {
  if (!w) return false;
  for (auto& p : ws().windows)
    if (p.get() == w) return p->alive;
  return false;
}

}  // namespace

extern "C" {

int32_t sw_register_class(const SwWindowClass* cls) {
  if (!cls || !cls->name || !*cls->name || !cls->proc) return 0;
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto& n : s.class_names)
    if (n == cls->name) return 0;
  s.class_names.emplace_back(cls->name);
  s.classes.push_back(*cls);
  return 1;
}

SwWindow* sw_create_window(const char* class_name, const char* title, uint32_t, uint32_t, int32_t x,
                           int32_t y, int32_t w, int32_t h, SwWindow*, void*) {
  if (!class_name) return nullptr;
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  // Extended style, style, parent and instance are ignored, and an unregistered name gives null.
  for (size_t i = 0; i < s.class_names.size(); ++i) {
    if (s.class_names[i] != class_name) continue;
    auto win = std::make_unique<SwWindow>();
    win->class_name = class_name;
    win->title = title ? title : "";
    win->proc = s.classes[i].proc;
    // Each coordinate equal to SW_CW_USEDEFAULT becomes 0 on its own: (CW_USEDEFAULT, 50) gives x
    // 0, y 50.
    win->x = x == SW_CW_USEDEFAULT ? 0 : x;
    win->y = y == SW_CW_USEDEFAULT ? 0 : y;
    win->cw = w == SW_CW_USEDEFAULT ? 0 : w;
    win->ch = h == SW_CW_USEDEFAULT ? 0 : h;
    s.windows.push_back(std::move(win));
    return s.windows.back().get();
  }
  return nullptr;
}

SwWindow* sw_create_plain_window(int32_t x, int32_t y, int32_t client_w, int32_t client_h) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  auto win = std::make_unique<SwWindow>();
  win->proc = sw_def_window_proc;
  win->x = x;
  win->y = y;
  win->cw = client_w;
  win->ch = client_h;
  s.windows.push_back(std::move(win));
  return s.windows.back().get();
}

void sw_destroy_window(SwWindow* w) {
  // The procedure sees WM_DESTROY while the window still exists.
  sw_send_message(w, SW_WM_DESTROY, 0, 0);
  // The lock is taken only after the message, because sw_send_message takes it itself. A window
  // already destroyed gets no second WM_DESTROY, since sw_send_message skips dead windows.
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  for (auto& p : s.windows)
    if (p.get() == w) p->alive = false;
}

int32_t sw_is_window(SwWindow* w) {
  std::lock_guard<std::mutex> g(ws().lock);
  return alive(w) ? 1 : 0;
}

const char* sw_window_title(SwWindow* w) {
  std::lock_guard<std::mutex> g(ws().lock);
  return alive(w) ? w->title.c_str() : nullptr;
}

const char* sw_window_class(SwWindow* w) {
  std::lock_guard<std::mutex> g(ws().lock);
  return alive(w) ? w->class_name.c_str() : nullptr;
}

intptr_t sw_send_message(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  SwWndProc proc = nullptr;
  {
    std::lock_guard<std::mutex> g(ws().lock);
    if (!alive(w)) return 0;
    proc = w->proc;
  }
  // The procedure runs with the lock released, so it may call locking functions such as
  // sw_destroy_window. A null procedure answers 0.
  return proc ? proc(w, msg, wparam, lparam) : 0;
}

intptr_t sw_def_window_proc(SwWindow* w, uint32_t msg, uintptr_t wparam, intptr_t) {
  auto& s = ws();
  if (msg == SW_WM_SETREDRAW) {
    // wparam reaches the observer narrowed to 32 bits.
    if (s.observer) s.observer(w, SW_REDRAW_SETREDRAW, static_cast<uint32_t>(wparam), s.observer_ctx);
    return 0;
  }
  if (msg == SW_WM_CLOSE) {
    // Closing destroys the window, which sends WM_DESTROY back to the window's own procedure
    // through sw_send_message.
    sw_destroy_window(w);
    return 0;
  }
  return 0;
}

void sw_post_quit_message(int32_t code) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  // Once posted the flag stays set; a later post only replaces the code.
  s.quit_posted = true;
  s.quit_code = code;
}

int32_t sw_quit_posted(int32_t* code) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  if (code) *code = s.quit_code;
  return s.quit_posted ? 1 : 0;
}

void sw_set_redraw_observer(SwRedrawObserver obs, void* ctx) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  s.observer = obs;
  s.observer_ctx = ctx;
}

int32_t sw_redraw_window(SwWindow* w, uint32_t flags) {
  auto& s = ws();
  {
    std::lock_guard<std::mutex> g(s.lock);
    if (!alive(w)) return 0;
  }
  // The observer is called after the lock is released, so it may query the window. With no
  // observer set, a live window still returns 1.
  if (s.observer) s.observer(w, SW_REDRAW_REDRAWWINDOW, flags, s.observer_ctx);
  return 1;
}

void sw_set_screen_size(int32_t w, int32_t h) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  s.screen_w = w;
  s.screen_h = h;
}

void sw_get_screen_size(int32_t* w, int32_t* h) {
  auto& s = ws();
  std::lock_guard<std::mutex> g(s.lock);
  if (w) *w = s.screen_w;
  if (h) *h = s.screen_h;
}

void sw_set_window_rect(SwWindow* w, int32_t x, int32_t y, int32_t client_w, int32_t client_h) {
  std::lock_guard<std::mutex> g(ws().lock);
  if (!alive(w)) return;
  w->x = x;
  w->y = y;
  w->cw = client_w;
  w->ch = client_h;
}

int32_t sw_client_origin(SwWindow* w, int32_t* x, int32_t* y) {
  std::lock_guard<std::mutex> g(ws().lock);
  if (!alive(w)) return 0;
  if (x) *x = w->x;
  if (y) *y = w->y;
  return 1;
}

int32_t sw_client_size(SwWindow* w, int32_t* cw, int32_t* ch) {
  std::lock_guard<std::mutex> g(ws().lock);
  if (!alive(w)) return 0;
  if (cw) *cw = w->cw;
  if (ch) *ch = w->ch;
  return 1;
}

int32_t sw_get_window_placement(SwWindow* w, SwWindowPlacement* p) {
  std::lock_guard<std::mutex> g(ws().lock);
  if (!alive(w) || !p || p->length != sizeof(SwWindowPlacement)) return 0;
  p->flags = 0;
  p->show_cmd = SW_SHOWNORMAL;
  p->min_x = p->min_y = p->max_x = p->max_y = -1;
  p->normal.left = w->x;
  p->normal.top = w->y;
  // The sums are taken in 64 bits before narrowing: x 100 with cw 640 gives right 740.
  p->normal.right = static_cast<int32_t>(int64_t{w->x} + w->cw);
  p->normal.bottom = static_cast<int32_t>(int64_t{w->y} + w->ch);
  return 1;
}

int32_t sw_set_window_placement(SwWindow* w, const SwWindowPlacement* p) {
  std::lock_guard<std::mutex> g(ws().lock);
  if (!alive(w) || !p || p->length != sizeof(SwWindowPlacement)) return 0;
  // The differences are taken in 64 bits and clamped to 0 .. INT32_MAX. Left 100 and right 50 give
  // width 0; left INT32_MIN and right INT32_MAX give INT32_MAX.
  const int64_t cw = int64_t{p->normal.right} - p->normal.left;
  const int64_t ch = int64_t{p->normal.bottom} - p->normal.top;
  w->x = p->normal.left;
  w->y = p->normal.top;
  w->cw = static_cast<int32_t>(cw < 0 ? 0 : (cw > INT32_MAX ? INT32_MAX : cw));
  w->ch = static_cast<int32_t>(ch < 0 ? 0 : (ch > INT32_MAX ? INT32_MAX : ch));
  return 1;
}

}  // extern "C"
