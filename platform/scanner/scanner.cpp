#include "platform/scanner/scanner.h"

#include <sane/sane.h>
#include <sane/saneopts.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/scanner/local_devices.h"
#include "platform/scanner/sane_library.h"

// One frame of a scan as the device delivered it: rows of bytes_per_line
// bytes, samples packed most significant bit first at depth 1, native 16-bit
// words at depth 16.
struct ScannerFrame {
  SANE_Frame format = SANE_FRAME_GRAY;
  int32_t depth = 8;
  int64_t pixels_per_line = 0;
  int64_t lines = 0;
  int64_t bytes_per_line = 0;
  std::vector<uint8_t> data;
};

// A whole scan: one grey or RGB frame, or a red, a green and a blue frame.
struct ScannerImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<ScannerFrame> frames;
};

namespace {

using scan::SaneCalls;

std::string g_selected;

// The local devices as the last probe found them; asked of SANE once and
// answered from then on, until an acquisition asks again.
struct Probe {
  bool done = false;
  std::vector<std::string> devices;
};
Probe g_probe;

const std::vector<std::string>& probe_devices() {
  if (!g_probe.done) {
    g_probe.devices = scan::sane_calls() ? scan::local_devices(scan::sane_backend_folder())
                                          : std::vector<std::string>{};
    g_probe.done = true;
  }
  return g_probe.devices;
}

// Bytes asked for per read.
constexpr SANE_Int kReadChunk = 1 << 16;
// Reads in a row that bring no bytes and no end before the scan is given up;
// a blocking device never answers so, a broken one might for ever.
constexpr int kMaxIdleReads = 100000;
// Largest frame: 16-bit RGB takes 6 bytes a pixel; room for line padding.
constexpr int64_t kMaxFrameBytes = int64_t(SCANNER_MAX_PIXELS) * 8;
// A three-pass scan has the most frames.
constexpr size_t kMaxFrames = 3;

// SANE from start to stop within one acquisition.
class SaneSession {
 public:
  explicit SaneSession(const SaneCalls& sane) : sane_(sane) {
    SANE_Int version = 0;
    ok_ = sane_.init(&version, nullptr) == SANE_STATUS_GOOD;
  }
  ~SaneSession() {
    if (ok_) sane_.exit();
  }
  SaneSession(const SaneSession&) = delete;
  SaneSession& operator=(const SaneSession&) = delete;
  bool ok() const { return ok_; }

 private:
  const SaneCalls& sane_;
  bool ok_ = false;
};

void (*g_cancel_hook)(void) = nullptr;

class DeviceHandle {
 public:
  DeviceHandle(const SaneCalls& sane, const std::string& name) : sane_(sane) {
    if (sane_.open(name.c_str(), &h_) != SANE_STATUS_GOOD) h_ = nullptr;
  }
  ~DeviceHandle() {
    if (h_) {
      if (g_cancel_hook) g_cancel_hook();
      sane_.cancel(h_);
      sane_.close(h_);
    }
  }
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  SANE_Handle get() const { return h_; }

 private:
  const SaneCalls& sane_;
  SANE_Handle h_ = nullptr;
};

// The configured device when it is listed, else the first one.
std::string default_source(const std::vector<std::string>& devices) {
  if (devices.empty()) return {};
  const char* configured = std::getenv("SANE_DEFAULT_DEVICE");
  if (configured && *configured)
    for (const std::string& d : devices)
      if (d == configured) return d;
  return devices.front();
}

// Sets the scan-mode option to colour where the device offers it: the
// standard "Color" entry, else the first entry naming colour. A device
// without a settable mode scans in what it has.
void ask_for_colour(const SaneCalls& sane, SANE_Handle h) {
  SANE_Int count = 0;
  if (sane.control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return;
  for (SANE_Int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = sane.get_option_descriptor(h, i);
    if (!d || !d->name || std::strcmp(d->name, SANE_NAME_SCAN_MODE) != 0) continue;
    if (d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap) ||
        !SANE_OPTION_IS_ACTIVE(d->cap) || d->constraint_type != SANE_CONSTRAINT_STRING_LIST ||
        d->size <= 0)
      return;
    const char* pick = nullptr;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !pick; ++s)
      if (std::strcmp(*s, SANE_VALUE_SCAN_MODE_COLOR) == 0) pick = *s;
    for (const SANE_String_Const* s = d->constraint.string_list; *s && !pick; ++s)
      if (strcasestr(*s, "color") || strcasestr(*s, "colour")) pick = *s;
    if (!pick || std::strlen(pick) >= size_t(d->size)) return;
    std::vector<char> value(size_t(d->size), '\0');
    std::memcpy(value.data(), pick, std::strlen(pick));
    sane.control_option(h, i, SANE_ACTION_SET_VALUE, value.data(), nullptr);
    return;
  }
}

int64_t samples_per_pixel(SANE_Frame f) { return f == SANE_FRAME_RGB ? 3 : 1; }

// Parameters the image can be built from; lines -1 (not known before the end)
// is allowed. Every size in 64 bits.
bool usable(const SANE_Parameters& p) {
  switch (p.format) {
    case SANE_FRAME_GRAY: case SANE_FRAME_RGB: case SANE_FRAME_RED: case SANE_FRAME_GREEN:
    case SANE_FRAME_BLUE: break;
    default: return false;
  }
  if (p.depth != 1 && p.depth != 8 && p.depth != 16) return false;
  const int64_t ppl = p.pixels_per_line, bpl = p.bytes_per_line, lines = p.lines;
  if (ppl <= 0 || bpl <= 0 || (lines <= 0 && lines != -1)) return false;
  if (bpl < (ppl * samples_per_pixel(p.format) * p.depth + 7) / 8) return false;
  if (ppl > int64_t(SCANNER_MAX_PIXELS)) return false;
  const int64_t known_lines = lines > 0 ? lines : 1;
  if (known_lines > int64_t(SCANNER_MAX_PIXELS) / ppl) return false;
  return bpl <= kMaxFrameBytes / known_lines;
}

// After a frame's last byte the device must report its end.
bool frame_ends(const SaneCalls& sane, SANE_Handle h) {
  uint8_t scratch[64];
  for (int idle = 0; idle < kMaxIdleReads; ++idle) {
    SANE_Int len = 0;
    const SANE_Status st = sane.read(h, scratch, SANE_Int(sizeof scratch), &len);
    if (st == SANE_STATUS_EOF) return true;
    if (st != SANE_STATUS_GOOD || len != 0) return false;  // more bytes than announced
  }
  return false;
}

// Reads one frame to its end. A frame of known length must bring exactly
// bytes_per_line x lines bytes; one of unknown length whole lines.
bool read_frame(const SaneCalls& sane, SANE_Handle h, const SANE_Parameters& p, ScannerFrame& out) {
  out.format = p.format;
  out.depth = p.depth;
  out.pixels_per_line = p.pixels_per_line;
  out.bytes_per_line = p.bytes_per_line;
  const int64_t bpl = p.bytes_per_line;

  if (p.lines > 0) {
    const int64_t expected = bpl * p.lines;
    out.data.resize(size_t(expected));
    int64_t got = 0;
    int idle = 0;
    while (got < expected) {
      const SANE_Int ask = SANE_Int(std::min<int64_t>(kReadChunk, expected - got));
      SANE_Int len = 0;
      const SANE_Status st = sane.read(h, out.data.data() + got, ask, &len);
      if (st != SANE_STATUS_GOOD || len < 0 || len > ask) return false;  // EOF here: too short
      idle = len == 0 ? idle + 1 : 0;
      if (idle >= kMaxIdleReads) return false;
      got += len;
    }
    out.lines = p.lines;
    return frame_ends(sane, h);
  }

  // Lines unknown (hand-held devices): read to the end within the size limit.
  const int64_t max_lines = int64_t(SCANNER_MAX_PIXELS) / p.pixels_per_line;
  const int64_t max_bytes = std::min(kMaxFrameBytes / bpl, max_lines) * bpl;
  int64_t got = 0;
  int idle = 0;
  for (;;) {
    if (got == max_bytes) {
      if (!frame_ends(sane, h)) return false;
      break;
    }
    const SANE_Int ask = SANE_Int(std::min<int64_t>(kReadChunk, max_bytes - got));
    if (int64_t(out.data.size()) < got + ask) out.data.resize(size_t(got + ask));
    SANE_Int len = 0;
    const SANE_Status st = sane.read(h, out.data.data() + got, ask, &len);
    if (st == SANE_STATUS_EOF) break;
    if (st != SANE_STATUS_GOOD || len < 0 || len > ask) return false;
    idle = len == 0 ? idle + 1 : 0;
    if (idle >= kMaxIdleReads) return false;
    got += len;
  }
  if (got == 0 || got % bpl != 0) return false;
  out.data.resize(size_t(got));
  out.lines = got / bpl;
  return true;
}

// One grey or RGB frame, or red, green and blue frames of one size and depth.
bool frames_form_image(const std::vector<ScannerFrame>& frames) {
  if (frames.empty()) return false;
  const ScannerFrame& f0 = frames[0];
  if (f0.format == SANE_FRAME_GRAY || f0.format == SANE_FRAME_RGB) return frames.size() == 1;
  if (frames.size() != 3) return false;
  bool seen[3] = {false, false, false};
  for (const ScannerFrame& f : frames) {
    if (f.format != SANE_FRAME_RED && f.format != SANE_FRAME_GREEN && f.format != SANE_FRAME_BLUE)
      return false;
    if (f.pixels_per_line != f0.pixels_per_line || f.lines != f0.lines || f.depth != f0.depth)
      return false;
    bool& s = seen[f.format - SANE_FRAME_RED];
    if (s) return false;
    s = true;
  }
  return true;
}

// Opening a device asks SANE for the devices again, and that list answers
// the probes after it.
ScannerImage* acquire(const std::string& selected) {
  g_probe.done = false;
  const std::vector<std::string>& devices = probe_devices();
  const SaneCalls* sane = scan::sane_calls();
  if (devices.empty() || !sane) return nullptr;
  const std::string name = selected.empty() ? default_source(devices) : selected;
  SaneSession session(*sane);
  if (!session.ok()) return nullptr;
  DeviceHandle dev(*sane, name);
  if (!dev.get()) return nullptr;
  ask_for_colour(*sane, dev.get());

  std::vector<ScannerFrame> frames;
  for (;;) {
    if (frames.size() == kMaxFrames) return nullptr;
    if (sane->start(dev.get()) != SANE_STATUS_GOOD) return nullptr;
    SANE_Parameters p;
    if (sane->get_parameters(dev.get(), &p) != SANE_STATUS_GOOD || !usable(p)) return nullptr;
    frames.emplace_back();
    if (!read_frame(*sane, dev.get(), p, frames.back())) return nullptr;
    if (p.last_frame) break;
  }
  if (!frames_form_image(frames)) return nullptr;

  auto* img = new ScannerImage;
  img->width = int32_t(frames[0].pixels_per_line);
  img->height = int32_t(frames[0].lines);
  img->frames = std::move(frames);
  return img;
}

// Sample c (0 for grey) of pixel x in one row of a frame, as a byte.
inline uint8_t sample(const ScannerFrame& f, const uint8_t* row, int64_t x, int64_t c) {
  const int64_t i = x * samples_per_pixel(f.format) + c;
  switch (f.depth) {
    case 1: {
      const bool set = (row[i >> 3] >> (7 - (i & 7))) & 1;
      if (f.format == SANE_FRAME_GRAY) return set ? 0 : 255;  // line art: a set bit is ink
      return set ? 255 : 0;
    }
    case 16: {
      uint16_t v;
      std::memcpy(&v, row + i * 2, 2);
      return uint8_t(v >> 8);
    }
    default: return row[i];
  }
}

}  // namespace

extern "C" {

int32_t scanner_available(void) {
  try {
    return probe_devices().empty() ? 0 : 1;
  } catch (...) {
    return 0;
  }
}

int32_t scanner_select_source(void) {
  try {
    std::string chosen = default_source(probe_devices());
    if (chosen.empty()) return 0;
    g_selected = std::move(chosen);
    return 1;
  } catch (...) {
    return 0;
  }
}

const char* scanner_selected_source(void) { return g_selected.c_str(); }

void scanner_reset(void) {
  g_selected.clear();
  g_probe = Probe{};
  scan::sane_release();
}

void scanner_set_cancel_hook(void (*hook)(void)) { g_cancel_hook = hook; }

ScannerImage* scanner_acquire(void) {
  try {
    return acquire(g_selected);
  } catch (...) {
    return nullptr;
  }
}

int32_t scanner_image_width(const ScannerImage* img) { return img ? img->width : 0; }
int32_t scanner_image_height(const ScannerImage* img) { return img ? img->height : 0; }

int32_t scanner_image_to_rgba(const ScannerImage* img, uint8_t* dst) {
  if (!img || !dst || img->frames.empty()) return 0;
  const int64_t w = img->width, h = img->height;
  // Which frame and which of its samples give red, green and blue.
  const ScannerFrame* src[3];
  int64_t chan[3];
  const ScannerFrame& f0 = img->frames[0];
  for (int c = 0; c < 3; ++c) {
    src[c] = &f0;
    chan[c] = f0.format == SANE_FRAME_RGB ? c : 0;
  }
  if (f0.format != SANE_FRAME_GRAY && f0.format != SANE_FRAME_RGB)
    for (const ScannerFrame& f : img->frames) src[f.format - SANE_FRAME_RED] = &f;
  for (int64_t y = 0; y < h; ++y) {
    uint8_t* d = dst + y * w * 4;
    const uint8_t* rows[3];
    for (int c = 0; c < 3; ++c) rows[c] = src[c]->data.data() + y * src[c]->bytes_per_line;
    for (int64_t x = 0; x < w; ++x, d += 4) {
      for (int c = 0; c < 3; ++c) d[c] = sample(*src[c], rows[c], x, chan[c]);
      d[3] = 255;
    }
  }
  return 1;
}

void scanner_free_image(ScannerImage* img) { delete img; }

}  // extern "C"
