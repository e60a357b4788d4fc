// The X11 back end: this process owns the CLIPBOARD selection while it holds
// a bitmap and serves it to other programs from a thread with a connection of
// its own; reads from another owner go through a second connection on the
// caller's thread. Transfers larger than one property go in increments (the
// INCR protocol), in both directions. X errors (a requestor's window gone
// mid-transfer, for one) are ignored: every wait is bounded, and a transfer
// that stalls is dropped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/clipboard/backend.h"

namespace clip {
namespace {

using Clock = std::chrono::steady_clock;

// How long a reader waits for each answer of the owner, and how long a
// served transfer may stand still before it is dropped.
constexpr auto kReplyWait = std::chrono::milliseconds(3000);
constexpr auto kTransferIdle = std::chrono::milliseconds(10000);
// Largest property this side writes at once; larger data goes in increments.
constexpr long kMaxChunkBytes = 1 << 18;
// Property reads ask for this many 32-bit units at a time.
constexpr long kReadUnits = 1 << 20;

// Xlib's error handlers belong to the whole process: ours ignore errors on
// the back end's own connections (a lost server ends the connection, never
// the process) and hand every other connection's to the handler before them.
struct Handlers {
  std::mutex m;
  std::vector<Display*> ours;
  std::vector<Display*> dropped;  // connections the server dropped (still ours)
  XErrorHandler previous_error = nullptr;
  XIOErrorHandler previous_io = nullptr;

  bool is_ours(Display* d) {
    std::lock_guard<std::mutex> lock(m);
    return std::find(ours.begin(), ours.end(), d) != ours.end();
  }
};

// Never destroyed: Xlib may call the handlers until the process is gone.
Handlers& handlers() {
  static Handlers* h = new Handlers;
  return *h;
}

int on_x_error(Display* d, XErrorEvent* e) {
  Handlers& h = handlers();
  if (h.is_ours(d) || !h.previous_error) return 0;
  return h.previous_error(d, e);
}

int on_io_error(Display* d) {
  Handlers& h = handlers();
  if (h.is_ours(d) || !h.previous_io) return 0;
  return h.previous_io(d);
}

void install_handlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    Handlers& h = handlers();
    h.previous_error = XSetErrorHandler(on_x_error);
    h.previous_io = XSetIOErrorHandler(on_io_error);
  });
}

// After the I/O error handler, a lost connection marks its flag instead of
// ending the process.
void note_connection_lost(Display*, void* flag) {
  static_cast<std::atomic<bool>*>(flag)->store(true);
}

struct Atoms {
  Atom clipboard = 0, targets = 0, timestamp = 0, incr = 0, packed = 0, png = 0, bmp = 0;
  Atom transfer = 0;  // the property a read lands in
  Atom stamp = 0;     // the property touched to learn the server's time

  bool intern(Display* d) {
    const char* names[] = {"CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR", kTargetPackedBitmap,
                           kTargetPNG, kTargetBMP, "MORLITH_CLIPBOARD_TRANSFER",
                           "MORLITH_CLIPBOARD_STAMP"};
    Atom out[9] = {};
    if (!XInternAtoms(d, const_cast<char**>(names), 9, False, out)) return false;
    clipboard = out[0]; targets = out[1]; timestamp = out[2]; incr = out[3]; packed = out[4];
    png = out[5]; bmp = out[6]; transfer = out[7]; stamp = out[8];
    return true;
  }
};

// One connection with a 1 x 1 window of its own that sees its property changes.
struct Connection {
  Display* d = nullptr;
  Window w = 0;
  std::atomic<bool> lost{false};

  bool open(const std::string& name) {
    d = XOpenDisplay(name.c_str());
    if (!d) return false;
    {
      std::lock_guard<std::mutex> lock(handlers().m);
      handlers().ours.push_back(d);
    }
    XSetIOErrorExitHandler(d, note_connection_lost, &lost);
    w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(d, w, PropertyChangeMask);
    XFlush(d);
    return true;
  }
  // A connection the server dropped is kept, never closed: Xlib cannot close
  // it safely once its I/O failed (the close waits on the connection's lock).
  ~Connection() {
    if (!d) return;
    Handlers& h = handlers();
    if (lost) {
      std::lock_guard<std::mutex> lock(h.m);
      h.dropped.push_back(d);
      return;
    }
    XDestroyWindow(d, w);
    XCloseDisplay(d);
    std::lock_guard<std::mutex> lock(h.m);
    h.ours.erase(std::remove(h.ours.begin(), h.ours.end(), d), h.ours.end());
  }
};

int ms_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return int(std::max<int64_t>(0, left.count()));
}

// Waits for an event the predicate accepts, leaving every other event
// queued; false when the deadline passes or the connection is lost.
template <class Match>
bool wait_for_event(Connection& c, XEvent& ev, Clock::time_point deadline, Match match) {
  struct Arg {
    Match* m;
  } arg{&match};
  auto pred = [](Display*, XEvent* e, XPointer p) -> Bool {
    return (*reinterpret_cast<Arg*>(p)->m)(*e) ? True : False;
  };
  for (;;) {
    if (c.lost) return false;
    if (XCheckIfEvent(c.d, &ev, pred, reinterpret_cast<XPointer>(&arg))) return true;
    const int ms = ms_until(deadline);
    if (ms == 0) return false;
    pollfd p{ConnectionNumber(c.d), POLLIN, 0};
    poll(&p, 1, ms);
  }
}

// Bytes of an 8-bit property (or the 32-bit items of a 32-bit one as longs).
struct Property {
  Atom type = None;
  int format = 0;
  std::vector<uint8_t> bytes;
  std::vector<long> items;
};

bool read_property(Connection& c, Atom prop, Property& out) {
  out = Property{};
  long offset = 0;  // in 32-bit units
  for (;;) {
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c.d, c.w, prop, offset, kReadUnits, False, AnyPropertyType, &type,
                           &format, &n, &after, &data) != Success)
      return false;
    std::unique_ptr<unsigned char, int (*)(void*)> hold(data, XFree);
    if (type == None) return false;
    out.type = type;
    out.format = format;
    if (format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      out.items.insert(out.items.end(), v, v + n);
      offset += long(n);
    } else {
      const size_t bytes = format == 16 ? n * sizeof(short) : n;
      if (out.bytes.size() + bytes > kMaxTransferBytes) return false;
      out.bytes.insert(out.bytes.end(), data, data + bytes);
      offset += long(format == 16 ? n / 2 : n / 4);
    }
    if (after == 0) return true;
  }
}

// The selection converted to `target` into the reader's window, with
// increments followed to the end.
bool convert(Connection& c, const Atoms& a, Atom target, Property& out) {
  XDeleteProperty(c.d, c.w, a.transfer);
  XConvertSelection(c.d, a.clipboard, target, a.transfer, c.w, CurrentTime);
  XFlush(c.d);
  XEvent ev;
  if (!wait_for_event(c, ev, Clock::now() + kReplyWait, [&](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == c.w &&
               e.xselection.selection == a.clipboard;
      }))
    return false;
  if (ev.xselection.property == None) return false;
  // Drop the notices of changes made before the answer.
  while (XCheckTypedWindowEvent(c.d, c.w, PropertyNotify, &ev)) {}
  if (!read_property(c, a.transfer, out)) return false;
  if (out.type != a.incr) {
    XDeleteProperty(c.d, c.w, a.transfer);
    XFlush(c.d);
    return true;
  }
  // Deleting the INCR property asks for the first piece; each piece is read
  // and deleted in turn, and an empty piece ends the transfer.
  std::vector<uint8_t> whole;
  XDeleteProperty(c.d, c.w, a.transfer);
  XFlush(c.d);
  for (;;) {
    if (!wait_for_event(c, ev, Clock::now() + kReplyWait, [&](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == c.w &&
                 e.xproperty.atom == a.transfer && e.xproperty.state == PropertyNewValue;
        }))
      return false;
    Property piece;
    if (!read_property(c, a.transfer, piece)) return false;
    XDeleteProperty(c.d, c.w, a.transfer);
    XFlush(c.d);
    if (piece.bytes.empty()) break;
    if (whole.size() + piece.bytes.size() > kMaxTransferBytes) return false;
    whole.insert(whole.end(), piece.bytes.begin(), piece.bytes.end());
    out.type = piece.type;
  }
  out.bytes = std::move(whole);
  out.format = 8;
  return true;
}

// Data being served: the bitmap itself or one of its encodings.
struct Payload {
  Bitmap bitmap;
  std::shared_ptr<const std::vector<uint8_t>> encoded;
  const uint8_t* p = nullptr;
  size_t n = 0;
};

// An increment transfer to one requestor's property.
struct Transfer {
  Window requestor = 0;
  Atom property = 0, type = 0;
  Payload data;
  size_t sent = 0;
  Clock::time_point active;
};

class X11Owner final : public X11Clipboard {
 public:
  explicit X11Owner(std::string name) : name_(std::move(name)) {}

  ~X11Owner() override {
    if (thread_.joinable()) {
      command(Command::quit, nullptr);
      thread_.join();
    }
    // Both connections go to the same server: when it dropped one, the other
    // is gone too.
    if (serve_.lost || read_.lost) serve_.lost = read_.lost = true;
    for (int fd : wake_)
      if (fd >= 0) close(fd);
  }

  bool start() {
    XInitThreads();
    install_handlers();
    if (!serve_.open(name_) || !read_.open(name_) || !atoms_.intern(read_.d)) return false;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    const long max_request = XMaxRequestSize(serve_.d) * 4 - 1024;
    chunk_ = size_t(std::clamp<long>(max_request, 4096, kMaxChunkBytes));
    alive_ = true;
    thread_ = std::thread([this] { serve(); });
    return true;
  }

  const std::string& display_name() const override { return name_; }

  bool alive() override {
    if (!read_.lost) {
      // A server that went away has hung up the connection, whether or not
      // the serving thread has noticed yet.
      pollfd p{ConnectionNumber(read_.d), POLLIN, 0};
      if (poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR))) read_.lost = true;
    }
    std::lock_guard<std::mutex> lock(m_);
    return alive_ && !read_.lost;
  }

  bool own(ClipMemory* block) override { return command(Command::own, block); }

  void disown() override { command(Command::disown, nullptr); }

  Bitmap read() override {
    if (read_.lost) return nullptr;
    // The server says who owns the clipboard now: another program may have
    // taken it before our thread heard of it.
    const Window owner = XGetSelectionOwner(read_.d, atoms_.clipboard);
    if (read_.lost || owner == None) return nullptr;
    if (owner == serve_.w) {
      std::lock_guard<std::mutex> lock(m_);
      return content_;
    }
    const Atom preferred[] = {atoms_.packed, atoms_.png, atoms_.bmp};
    std::vector<Atom> offered(std::begin(preferred), std::end(preferred));
    Property list;
    if (convert(read_, atoms_, atoms_.targets, list) && list.format == 32) {
      offered.clear();
      for (long t : list.items) offered.push_back(Atom(t));
    }
    for (Atom target : preferred) {
      if (std::find(offered.begin(), offered.end(), target) == offered.end()) continue;
      Property data;
      if (!convert(read_, atoms_, target, data) || data.format != 8 || data.bytes.empty()) continue;
      Bitmap b = target == atoms_.packed ? copy_bitmap(data.bytes.data(), data.bytes.size())
                                         : image_file_to_bitmap(data.bytes.data(), data.bytes.size());
      if (b) return b;
    }
    return nullptr;
  }

 private:
  enum class Command { none, own, disown, quit };

  // Hands a command to the serving thread and waits for its answer.
  bool command(Command c, ClipMemory* block) {
    std::unique_lock<std::mutex> lock(m_);
    if (!alive_) return false;
    command_ = c;
    offered_ = block;
    answered_ = false;
    const char byte = 1;
    if (write(wake_[1], &byte, 1) != 1 && errno != EAGAIN) return false;
    cv_.wait(lock, [&] { return answered_ || !alive_; });
    return answered_ && result_;
  }

  void answer(bool result) {
    std::lock_guard<std::mutex> lock(m_);
    command_ = Command::none;
    offered_ = nullptr;
    result_ = result;
    answered_ = true;
    cv_.notify_all();
  }

  // The serving thread: commands from the pipe, requests from the server.
  void serve() {
    bool quit = false;
    while (!quit && !serve_.lost) {
      while (!serve_.lost && XPending(serve_.d)) {
        XEvent ev;
        XNextEvent(serve_.d, &ev);
        handle(ev);
      }
      expire_transfers();
      pollfd p[2] = {{ConnectionNumber(serve_.d), POLLIN, 0}, {wake_[0], POLLIN, 0}};
      poll(p, 2, transfers_.empty() ? -1 : 1000);
      if (p[1].revents & POLLIN) {
        char drain[64];
        while (::read(wake_[0], drain, sizeof drain) > 0) {}
        Command c;
        ClipMemory* block;
        {
          std::lock_guard<std::mutex> lock(m_);
          c = command_;
          block = offered_;
        }
        if (c == Command::own) answer(take_selection(block));
        else if (c == Command::disown) { give_up_selection(); answer(true); }
        else if (c == Command::quit) { give_up_selection(); answer(true); quit = true; }
      }
    }
    std::lock_guard<std::mutex> lock(m_);
    alive_ = false;
    content_.reset();
    cv_.notify_all();
  }

  // The server's time, learnt from a change to a property of our own window.
  Time server_time() {
    XChangeProperty(serve_.d, serve_.w, atoms_.stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(serve_.d);
    XEvent ev;
    if (!wait_for_event(serve_, ev, Clock::now() + kReplyWait, [&](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == serve_.w &&
                 e.xproperty.atom == atoms_.stamp;
        }))
      return CurrentTime;
    return ev.xproperty.time;
  }

  bool take_selection(ClipMemory* block) {
    const Time t = server_time();
    XSetSelectionOwner(serve_.d, atoms_.clipboard, serve_.w, t);
    if (XGetSelectionOwner(serve_.d, atoms_.clipboard) != serve_.w) return false;
    Bitmap held = adopt(block);
    if (!held) {
      XSetSelectionOwner(serve_.d, atoms_.clipboard, None, t);
      return false;
    }
    owned_at_ = t;
    png_.reset();
    bmp_.reset();
    std::lock_guard<std::mutex> lock(m_);
    content_ = std::move(held);
    return true;
  }

  void give_up_selection() {
    bool had;
    {
      std::lock_guard<std::mutex> lock(m_);
      had = content_ != nullptr;
      content_.reset();
    }
    if (had && !serve_.lost) {
      XSetSelectionOwner(serve_.d, atoms_.clipboard, None, owned_at_);
      XFlush(serve_.d);
    }
    png_.reset();
    bmp_.reset();
  }

  Bitmap content() {
    std::lock_guard<std::mutex> lock(m_);
    return content_;
  }

  void handle(const XEvent& ev) {
    if (ev.type == SelectionClear && ev.xselectionclear.selection == atoms_.clipboard) {
      // Another program took the clipboard, or this is the notice of our own
      // emptying before a copy, which can arrive after the copy has taken the
      // clipboard again (its time, the emptying's, may be the copy's own
      // millisecond): only the server knows whether we still own it.
      if (XGetSelectionOwner(serve_.d, atoms_.clipboard) == serve_.w) return;
      std::lock_guard<std::mutex> lock(m_);
      content_.reset();
    } else if (ev.type == SelectionRequest) {
      handle_request(ev.xselectionrequest);
    } else if (ev.type == PropertyNotify && ev.xproperty.state == PropertyDelete) {
      continue_transfer(ev.xproperty.window, ev.xproperty.atom);
    }
  }

  // The bitmap in the requested form; false for a target we do not offer.
  bool payload(const Bitmap& bitmap, Atom target, Payload& out) {
    out = Payload{};
    if (target == atoms_.packed) {
      out.bitmap = bitmap;
      out.p = bitmap->block->data;
      out.n = size_t(bitmap->block->size);
      return true;
    }
    std::shared_ptr<const std::vector<uint8_t>>* cache =
        target == atoms_.png ? &png_ : target == atoms_.bmp ? &bmp_ : nullptr;
    if (!cache) return false;
    if (!*cache) {
      auto bytes = std::make_shared<std::vector<uint8_t>>();
      const bool ok = target == atoms_.png ? bitmap_to_png(*bitmap->block, *bytes)
                                           : bitmap_to_bmp_file(*bitmap->block, *bytes);
      if (!ok) return false;
      *cache = std::move(bytes);
    }
    out.encoded = *cache;
    out.p = (*cache)->data();
    out.n = (*cache)->size();
    return true;
  }

  void handle_request(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    // Old clients name no property: the target's name stands for it.
    const Atom prop = r.property == None ? r.target : r.property;
    const Bitmap bitmap = content();
    const bool ours = bitmap && r.selection == atoms_.clipboard &&
                      (r.time == CurrentTime || owned_at_ == CurrentTime || r.time >= owned_at_);
    try {
      if (ours && r.target == atoms_.targets) {
        const long list[] = {long(atoms_.targets), long(atoms_.timestamp), long(atoms_.packed),
                             long(atoms_.png), long(atoms_.bmp)};
        XChangeProperty(serve_.d, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), 5);
        reply.property = prop;
      } else if (ours && r.target == atoms_.timestamp) {
        const long t = long(owned_at_);
        XChangeProperty(serve_.d, r.requestor, prop, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&t), 1);
        reply.property = prop;
      } else if (Payload data; ours && payload(bitmap, r.target, data)) {
        send(r.requestor, prop, r.target, std::move(data));
        reply.property = prop;
      }
    } catch (...) {
      reply.property = None;
    }
    XSendEvent(serve_.d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(serve_.d);
  }

  void send(Window requestor, Atom prop, Atom type, Payload data) {
    if (data.n <= chunk_) {
      XChangeProperty(serve_.d, requestor, prop, type, 8, PropModeReplace, data.p, int(data.n));
      return;
    }
    // Announce the size; each deletion of the property by the requestor then
    // asks for the next piece.
    XSelectInput(serve_.d, requestor, PropertyChangeMask);
    const long size = long(std::min<size_t>(data.n, size_t(LONG_MAX)));
    XChangeProperty(serve_.d, requestor, prop, atoms_.incr, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&size), 1);
    Transfer t;
    t.requestor = requestor;
    t.property = prop;
    t.type = type;
    t.data = std::move(data);
    t.active = Clock::now();
    transfers_.push_back(std::move(t));
  }

  void continue_transfer(Window w, Atom prop) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& t) {
      return t.requestor == w && t.property == prop;
    });
    if (it == transfers_.end()) return;
    const size_t n = std::min(chunk_, it->data.n - it->sent);
    // The last, empty piece ends the transfer.
    XChangeProperty(serve_.d, w, prop, it->type, 8, PropModeReplace, it->data.p + it->sent, int(n));
    it->sent += n;
    it->active = Clock::now();
    if (n == 0) finish(it);
    XFlush(serve_.d);
  }

  void finish(std::vector<Transfer>::iterator it) {
    const Window w = it->requestor;
    transfers_.erase(it);
    const bool more = std::any_of(transfers_.begin(), transfers_.end(),
                                  [&](const Transfer& t) { return t.requestor == w; });
    if (!more) XSelectInput(serve_.d, w, NoEventMask);
  }

  void expire_transfers() {
    const auto now = Clock::now();
    for (auto it = transfers_.begin(); it != transfers_.end();) {
      if (now - it->active > kTransferIdle) {
        finish(it);
        it = transfers_.begin();
      } else {
        ++it;
      }
    }
  }

  const std::string name_;
  Connection serve_, read_;  // serve_: the serving thread's; read_: the caller's
  Atoms atoms_;
  size_t chunk_ = 4096;
  int wake_[2] = {-1, -1};
  std::thread thread_;

  std::mutex m_;
  std::condition_variable cv_;
  // Under m_:
  bool alive_ = false;
  Command command_ = Command::none;
  ClipMemory* offered_ = nullptr;
  bool answered_ = false, result_ = false;
  Bitmap content_;

  // The serving thread's own:
  Time owned_at_ = CurrentTime;
  std::shared_ptr<const std::vector<uint8_t>> png_, bmp_;
  std::vector<Transfer> transfers_;
};

}  // namespace

std::unique_ptr<X11Clipboard> connect_x11(const std::string& display) {
  auto owner = std::make_unique<X11Owner>(display);
  if (!owner->start()) return nullptr;
  return owner;
}

}  // namespace clip
