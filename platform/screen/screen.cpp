/*
 * Copies the primary monitor's rectangle of the X root window into an XImage, which is then
 * converted to RGBA. Each public call opens its own DisplayConnection and closes it on return.
 * Requests the server may refuse run inside an ErrorTrap, whose destructor syncs so that late
 * errors are counted in g_x_errors before the old handler comes back. primary_rect takes the
 * rectangle from XRandR monitors when the server offers version 1.5 or later and clips it to the
 * root. The picture keeps the visual's channel masks, which channel uses to scale each channel to
 * 8 bits.
 */
#include "platform/screen/screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

// The copied pixels with the visual's channel masks; the image outlives the
// connection it came from.
struct ScreenPicture {
  // Owned by the picture: freed by screen_free_picture, or by screen_copy_primary itself on its
  // failure paths.
  XImage* image = nullptr;
  unsigned long masks[3] = {0, 0, 0};  // red, green, blue
};

namespace {

class DisplayConnection {
 public:
  // d_ is null when no display can be opened; callers check get() before making any request.
  DisplayConnection() : d_(XOpenDisplay(nullptr)) {}
  ~DisplayConnection() {
    if (d_) XCloseDisplay(d_);
  }
  DisplayConnection(const DisplayConnection&) = delete;
  DisplayConnection& operator=(const DisplayConnection&) = delete;
  Display* get() const { return d_; }

 private:
  Display* d_;
};

// Xlib's default error handler ends the process; while a trap is set, a
// refused request only makes its call fail.
int g_x_errors = 0;
int note_x_error(Display*, XErrorEvent*) {
  ++g_x_errors;
  return 0;
}
class ErrorTrap {
 public:
  // Resetting the count on entry means g_x_errors counts only the errors that arrive while this
  // trap is set.
  explicit ErrorTrap(Display* d) : d_(d), old_(XSetErrorHandler(note_x_error)) { g_x_errors = 0; }
  ~ErrorTrap() {
    // XSync waits until the server has answered every queued request, so an error from a request
    // made under the trap reaches note_x_error before the old handler is restored.
    XSync(d_, False);
    XSetErrorHandler(old_);
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  Display* d_;
  int (*old_)(Display*, XErrorEvent*);
};

struct Rect {
  int64_t x = 0, y = 0, w = 0, h = 0;
};

bool has_monitors(Display* d) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  // Without the extension, or below version 1.5, primary_rect uses the whole root window.
  if (!XRRQueryExtension(d, &event_base, &error_base)) return false;
  if (!XRRQueryVersion(d, &major, &minor)) return false;
  return major > 1 || (major == 1 && minor >= 5);  // monitors came with 1.5
}

// The primary monitor (or the first, or the root) cut to the root window.
bool primary_rect(Display* d, Rect& out) {
  const int screen = DefaultScreen(d);
  const int64_t root_w = DisplayWidth(d, screen), root_h = DisplayHeight(d, screen);
  Rect r{0, 0, root_w, root_h};
  if (has_monitors(d)) {
    int n = 0;
    XRRMonitorInfo* m = XRRGetMonitors(d, RootWindow(d, screen), True, &n);
    if (m && n > 0) {
      // Stays 0, the first monitor, when none is marked primary.
      int pick = 0;
      for (int i = 0; i < n; ++i)
        if (m[i].primary) {
          pick = i;
          break;
        }
      r = Rect{m[pick].x, m[pick].y, m[pick].width, m[pick].height};
    }
    if (m) XRRFreeMonitors(m);
  }
  // Clipping example: a monitor at x = -100 with width 1920 on a 1920-wide root gives x0 = 0 and
  // x1 = 1820, so width 1820. A monitor wholly outside the root returns false.
  const int64_t x0 = std::max<int64_t>(r.x, 0), y0 = std::max<int64_t>(r.y, 0);
  const int64_t x1 = std::min(r.x + r.w, root_w), y1 = std::min(r.y + r.h, root_h);
  if (x1 <= x0 || y1 <= y0) return false;
  out = Rect{x0, y0, x1 - x0, y1 - y0};
  return true;
}

// One channel of a pixel value, scaled from the mask's width to 8 bits.
inline uint8_t channel(unsigned long px, unsigned long mask) {
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const unsigned long v = (px & mask) >> shift;
  // Channels wider than 8 bits keep their top 8 bits. Narrower ones are rounded to 0..255: with
  // mask 0xF800 (5 bits), value 31 gives (31*255+15)/31 = 255 and value 16 gives 132.
  if (bits >= 8) return uint8_t(v >> (bits - 8));
  const unsigned long max = (1ul << bits) - 1;
  return uint8_t((v * 255 + max / 2) / max);
}

bool native_32bit(const XImage* img) {
  // Storing 1 and reading its first byte reveals the host's byte order.
  const uint32_t probe = 1;
  uint8_t first;
  std::memcpy(&first, &probe, 1);
  const int native_order = first ? LSBFirst : MSBFirst;
  return img->bits_per_pixel == 32 && img->byte_order == native_order;
}

}  // namespace

extern "C" {

int32_t screen_primary_rect(int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
  DisplayConnection c;
  if (!c.get()) return 0;
  Rect r;
  {
    // The trap ends at this brace, and it also syncs on the early return.
    ErrorTrap trap(c.get());
    if (!primary_rect(c.get(), r)) return 0;
  }
  if (x) *x = int32_t(r.x);
  if (y) *y = int32_t(r.y);
  if (w) *w = int32_t(r.w);
  if (h) *h = int32_t(r.h);
  return 1;
}

ScreenPicture* screen_copy_primary(void) {
  DisplayConnection c;
  Display* d = c.get();
  if (!d) return nullptr;
  const Window root = DefaultRootWindow(d);
  XImage* image = nullptr;
  unsigned long masks[3];
  {
    ErrorTrap trap(d);
    XWindowAttributes attr;
    if (!XGetWindowAttributes(d, root, &attr) || !attr.visual || attr.visual->c_class != TrueColor)
      return nullptr;
    masks[0] = attr.visual->red_mask;
    masks[1] = attr.visual->green_mask;
    masks[2] = attr.visual->blue_mask;
    Rect r;
    if (!primary_rect(d, r)) return nullptr;
    image = XGetImage(d, root, int(r.x), int(r.y), unsigned(r.w), unsigned(r.h), AllPlanes,
                      ZPixmap);
  }
  if (!image) return nullptr;
  // This check runs after the trap has synced, so an error from any request made under the trap
  // fails the copy.
  if (g_x_errors || image->width <= 0 || image->height <= 0 || !image->data) {
    XDestroyImage(image);
    return nullptr;
  }
  auto* pic = new (std::nothrow) ScreenPicture;
  if (!pic) {
    XDestroyImage(image);
    return nullptr;
  }
  pic->image = image;
  std::copy(masks, masks + 3, pic->masks);
  return pic;
}

int32_t screen_picture_width(const ScreenPicture* pic) { return pic ? pic->image->width : 0; }
int32_t screen_picture_height(const ScreenPicture* pic) { return pic ? pic->image->height : 0; }

int32_t screen_picture_to_rgba(const ScreenPicture* pic, uint8_t* dst) {
  if (!pic || !dst) return 0;
  XImage* img = pic->image;
  const int64_t w = img->width, h = img->height;
  const bool direct = native_32bit(img);
  for (int64_t y = 0; y < h; ++y) {
    // dst must hold w*h*4 bytes. Output rows are packed back to back, while source rows advance by
    // bytes_per_line, which may include padding.
    uint8_t* d = dst + y * w * 4;
    const uint8_t* row = reinterpret_cast<const uint8_t*>(img->data) + y * img->bytes_per_line;
    for (int64_t x = 0; x < w; ++x, d += 4) {
      unsigned long px;
      if (direct) {
        uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        px = v;
      } else {
        // XGetPixel handles every other pixel size and byte order.
        px = XGetPixel(img, int(x), int(y));
      }
      for (int c = 0; c < 3; ++c) d[c] = channel(px, pic->masks[c]);
      d[3] = 255;
    }
  }
  return 1;
}

void screen_free_picture(ScreenPicture* pic) {
  if (!pic) return;
  XDestroyImage(pic->image);
  delete pic;
}

}  // extern "C"
