// Another program on the X display, for the clipboard tests: it reads the
// CLIPBOARD selection or owns it, with plain Xlib and nothing of the engine.
//
//   clipboard_peer targets                 prints the owner's targets, one a line
//   clipboard_peer read TARGET FILE        writes the selection as TARGET into FILE
//   clipboard_peer own TARGET FILE         offers FILE's bytes as TARGET, prints
//                                          "ready" once it owns the selection and
//                                          serves until SIGTERM or it loses it
//
// Transfers larger than kChunk bytes go in increments (INCR) both ways.
// Exit status: 0 done, 2 no owner or refused, 3 timed out, 4 bad use or I/O.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Small on purpose, so that modest images already go in increments.
constexpr size_t kChunk = 64 * 1024;
// Default time next_event waits for a matching event.
constexpr int kWaitMs = 5000;

// Set by the SIGTERM handler; sig_atomic_t so the handler may write it, and read by next_event and
// the own loop.
volatile sig_atomic_t g_stop = 0;

// Display, window and atoms are set once in main before any other function runs.
Display* g_d = nullptr;
Window g_w = 0;
Atom g_clipboard, g_targets, g_incr, g_prop;

// Swallows X errors, so that a requestor window that has already vanished does not end the process
// through Xlib's default handler.
int ignore_errors(Display*, XErrorEvent*) { return 0; }

// Next event matching the predicate within the wait; false on timeout.
template <class Match>
bool next_event(XEvent& ev, Match match, int ms = kWaitMs) {
  // One deadline for the whole wait, which covers events that do not match as well as ones that
  // do.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Queued events are drained first; poll only waits for new data on the socket.
    while (XPending(g_d)) {
      XNextEvent(g_d, &ev);
      if (match(ev)) return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now()).count();
    // Gives up at the deadline or once SIGTERM has arrived.
    if (left <= 0 || g_stop) return false;
    pollfd p{ConnectionNumber(g_d), POLLIN, 0};
    poll(&p, 1, int(left));
  }
}

// Reads g_prop on our window in slices, without deleting it. XGetWindowProperty offsets count
// 32-bit units: format-32 items advance by n and bytes by n / 4. Format-32 items arrive as longs.
// Returns false on an error or when the property is absent.
bool get_property(Atom& type, int& format, std::vector<unsigned char>& bytes, std::vector<long>& longs) {
  bytes.clear();
  longs.clear();
  long offset = 0;
  for (;;) {
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(g_d, g_w, g_prop, offset, 1 << 16, False, AnyPropertyType, &type,
                           &format, &n, &after, &data) != Success || type == None)
      return false;
    if (format == 32) {
      const long* v = reinterpret_cast<const long*>(data);
      longs.insert(longs.end(), v, v + n);
      offset += long(n);
    } else {
      bytes.insert(bytes.end(), data, data + n);
      offset += long(n / 4);
    }
    XFree(data);
    if (after == 0) return true;
  }
}

// The selection as `target`; 0, 2 or 3 as the exit status says.
int convert(Atom target, std::vector<unsigned char>& out, std::vector<long>& longs) {
  // No owner: refused at once, without sending a request.
  if (XGetSelectionOwner(g_d, g_clipboard) == None) return 2;
  XConvertSelection(g_d, g_clipboard, target, g_prop, g_w, CurrentTime);
  XFlush(g_d);
  XEvent ev;
  if (!next_event(ev, [](const XEvent& e) { return e.type == SelectionNotify; })) return 3;
  // The owner answered with property None, meaning it refused the target.
  if (ev.xselection.property == None) return 2;
  Atom type;
  int format;
  if (!get_property(type, format, out, longs)) return 2;
  // Deleting the property is also what asks an INCR owner for the next piece.
  XDeleteProperty(g_d, g_w, g_prop);
  XFlush(g_d);
  // Not INCR: out already holds the whole value. With INCR, that first value was only the size
  // announcement and is replaced below.
  if (type != g_incr) return 0;
  std::vector<unsigned char> whole, piece;
  std::vector<long> unused;
  for (;;) {
    // PropertyNotify arrives because main selected PropertyChangeMask on g_w.
    if (!next_event(ev, [](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.atom == g_prop &&
                 e.xproperty.state == PropertyNewValue;
        }))
      return 3;
    if (!get_property(type, format, piece, unused)) return 2;
    XDeleteProperty(g_d, g_w, g_prop);
    XFlush(g_d);
    // A zero-length piece ends an INCR transfer.
    if (piece.empty()) break;
    whole.insert(whole.end(), piece.begin(), piece.end());
  }
  out = std::move(whole);
  return 0;
}

// Claims the selection and checks that it really holds it. "ready" is printed only after that
// check, because the tests wait for it.
int own(Atom target, const std::vector<unsigned char>& data) {
  XSetSelectionOwner(g_d, g_clipboard, g_w, CurrentTime);
  if (XGetSelectionOwner(g_d, g_clipboard) != g_w) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  // One INCR transfer in progress: the requestor's window, its property, and how many bytes have
  // gone out so far.
  struct Transfer {
    Window w;
    Atom prop;
    size_t sent;
  };
  std::vector<Transfer> transfers;
  while (!g_stop) {
    XEvent ev;
    // The short wait makes the loop recheck g_stop at least every 200 ms.
    if (!next_event(ev, [](const XEvent&) { return true; }, 200)) continue;
    // Another client took the selection, so serving ends with status 0.
    if (ev.type == SelectionClear) return 0;
    // A requestor deleting its property asks for the next piece of its transfer. Once everything
    // is sent, n is 0 and the zero-length write ends the transfer and drops it. For example,
    // 150000 bytes go as 65536, 65536, 18928, then 0.
    if (ev.type == PropertyNotify && ev.xproperty.state == PropertyDelete) {
      for (size_t i = 0; i < transfers.size(); ++i) {
        Transfer& t = transfers[i];
        if (t.w != ev.xproperty.window || t.prop != ev.xproperty.atom) continue;
        const size_t n = std::min(kChunk, data.size() - t.sent);
        XChangeProperty(g_d, t.w, t.prop, target, 8, PropModeReplace, data.data() + t.sent, int(n));
        t.sent += n;
        if (n == 0) transfers.erase(transfers.begin() + long(i));
        XFlush(g_d);
        break;
      }
      continue;
    }
    if (ev.type != SelectionRequest) continue;
    const XSelectionRequestEvent& r = ev.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    reply.property = None;
    // A request with property None gets its answer in a property named after the target.
    const Atom prop = r.property == None ? r.target : r.property;
    if (r.target == g_targets) {
      const long list[] = {long(g_targets), long(target)};
      XChangeProperty(g_d, r.requestor, prop, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list), 2);
      reply.property = prop;
    } else if (r.target == target) {
      // Data up to kChunk is written whole. Larger data first announces INCR with its total size
      // and watches the requestor's property deletions; the first piece goes out on the first
      // deletion.
      if (data.size() <= kChunk) {
        XChangeProperty(g_d, r.requestor, prop, target, 8, PropModeReplace, data.data(), int(data.size()));
      } else {
        XSelectInput(g_d, r.requestor, PropertyChangeMask);
        const long size = long(data.size());
        XChangeProperty(g_d, r.requestor, prop, g_incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        transfers.push_back({r.requestor, prop, 0});
      }
      reply.property = prop;
    }
    // Every request gets a reply; property None tells the requestor its target was refused.
    XSendEvent(g_d, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
    XFlush(g_d);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad use gives status 4 before the display is touched.
  if (argc < 2) return 4;
  const std::string cmd = argv[1];
  signal(SIGTERM, [](int) { g_stop = 1; });
  g_d = XOpenDisplay(nullptr);
  if (!g_d) return 4;
  XSetErrorHandler(ignore_errors);
  // A 1 x 1 unmapped window that only owns the selection and receives properties.
  g_w = XCreateSimpleWindow(g_d, DefaultRootWindow(g_d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(g_d, g_w, PropertyChangeMask);
  g_clipboard = XInternAtom(g_d, "CLIPBOARD", False);
  g_targets = XInternAtom(g_d, "TARGETS", False);
  g_incr = XInternAtom(g_d, "INCR", False);
  g_prop = XInternAtom(g_d, "PEER_TRANSFER", False);
  int status = 4;
  std::vector<unsigned char> bytes;
  std::vector<long> longs;
  if (cmd == "targets") {
    status = convert(g_targets, bytes, longs);
    // TARGETS comes back as format-32 atoms in longs.
    for (long a : longs) {
      char* name = XGetAtomName(g_d, Atom(a));
      if (name) std::printf("%s\n", name);
      XFree(name);
    }
  } else if (cmd == "read" && argc == 4) {
    status = convert(XInternAtom(g_d, argv[2], False), bytes, longs);
    if (status == 0) {
      std::ofstream f(argv[3], std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!f) status = 4;
    }
  } else if (cmd == "own" && argc == 4) {
    std::ifstream f(argv[3], std::ios::binary);
    // Reads the whole file; a file that cannot be opened leaves the stream failed, so status stays
    // 4.
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.good() || f.eof()) status = own(XInternAtom(g_d, argv[2], False), data);
  }
  // Cleanup runs on every path once the display is open.
  XDestroyWindow(g_d, g_w);
  XCloseDisplay(g_d);
  return status;
}
