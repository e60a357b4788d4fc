// Painting the root window of a test X server: a solid colour, a pattern
// whose pixels name their own position, and XRandR monitors made by hand.
// Include after every other header: Xlib defines short macro names.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace xroot {

// A 24-bit true-colour pixel: 0xRRGGBB.
inline unsigned long rgb_pixel(uint8_t r, uint8_t g, uint8_t b) {
  return (unsigned long)r << 16 | (unsigned long)g << 8 | b;
}

// The pattern's colour at root position (x, y): red x, green y, blue their mix.
inline void pattern_at(int x, int y, uint8_t out[3]) {
  out[0] = uint8_t(x);
  out[1] = uint8_t(y);
  out[2] = uint8_t(x * 7 + y * 13 + 5);
}

class Root {
 public:
  Root() : d_(XOpenDisplay(nullptr)) {}
  ~Root() {
    if (!d_) return;
    for (Atom a : monitors_) XRRDeleteMonitor(d_, root(), a);
    XSync(d_, False);
    XCloseDisplay(d_);
  }
  Root(const Root&) = delete;
  Root& operator=(const Root&) = delete;

  bool ok() const { return d_ != nullptr; }
  Window root() const { return DefaultRootWindow(d_); }
  int width() const { return DisplayWidth(d_, DefaultScreen(d_)); }
  int height() const { return DisplayHeight(d_, DefaultScreen(d_)); }
  // True when pixels are 0xRRGGBB, as rgb_pixel writes them.
  bool standard_visual() const {
    Visual* v = DefaultVisual(d_, DefaultScreen(d_));
    return v->red_mask == 0xFF0000 && v->green_mask == 0xFF00 && v->blue_mask == 0xFF &&
           DefaultDepth(d_, DefaultScreen(d_)) == 24;
  }

  void fill(uint8_t r, uint8_t g, uint8_t b) {
    XSetWindowBackground(d_, root(), rgb_pixel(r, g, b));
    XClearWindow(d_, root());
    XSync(d_, False);
  }

  // Every root pixel set to pattern_at(x, y).
  void paint_pattern() {
    const int w = width(), h = height();
    XImage* img = XCreateImage(d_, DefaultVisual(d_, DefaultScreen(d_)), 24, ZPixmap, 0, nullptr,
                               unsigned(w), unsigned(h), 32, 0);
    img->data = static_cast<char*>(std::malloc(size_t(img->bytes_per_line) * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t c[3];
        pattern_at(x, y, c);
        XPutPixel(img, x, y, rgb_pixel(c[0], c[1], c[2]));
      }
    GC gc = XCreateGC(d_, root(), 0, nullptr);
    XSetSubwindowMode(d_, gc, IncludeInferiors);
    XPutImage(d_, root(), gc, img, 0, 0, 0, 0, unsigned(w), unsigned(h));
    XFreeGC(d_, gc);
    XDestroyImage(img);
    XSync(d_, False);
  }

  // A monitor of its own on the root, removed again when the Root goes.
  void add_monitor(const char* name, int x, int y, int w, int h, bool primary) {
    XRRMonitorInfo* m = XRRAllocateMonitor(d_, 0);
    m->name = XInternAtom(d_, name, False);
    m->primary = primary ? True : False;
    m->x = x;
    m->y = y;
    m->width = w;
    m->height = h;
    m->mwidth = w;
    m->mheight = h;
    XRRSetMonitor(d_, root(), m);
    monitors_.push_back(m->name);
    XRRFreeMonitors(m);
    XSync(d_, False);
  }

 private:
  Display* d_;
  std::vector<Atom> monitors_;
};

}  // namespace xroot
