// The clipboard calls: memory blocks, the open session, the choice of back end
// and the in-process clipboard.
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/clipboard/backend.h"
#include "platform/clipboard/clipboard.h"

namespace clip {
namespace {

// Largest block: a 2^32-byte image with room for its header.
constexpr uint64_t kMaxBlockBytes = (uint64_t(1) << 32) + 65536;

struct Session {
  bool open = false;
  int32_t backend = CLIP_BACKEND_NONE;
  uint32_t failures = 0;
  Bitmap in_process;  // the in-process clipboard's bitmap
  Bitmap read;        // what clip_get_bitmap returned, held until the clipboard closes
  std::unique_ptr<X11Clipboard> x11;
};

Session& session() {
  // Torn down when the process ends, which stops the X11 thread.
  static Session s;
  return s;
}

// The back end for this opening: X11 when DISPLAY names a display that
// answers (reconnecting when it names another one or the connection was
// lost), else in-process.
int32_t choose_backend(Session& s) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    s.x11.reset();
    return CLIP_BACKEND_IN_PROCESS;
  }
  if (!s.x11 || s.x11->display_name() != name || !s.x11->alive()) {
    s.x11.reset();
    s.x11 = connect_x11(name);
  }
  return s.x11 ? CLIP_BACKEND_X11 : CLIP_BACKEND_IN_PROCESS;
}

}  // namespace

Bitmap adopt(ClipMemory* block) noexcept {
  try {
    Bitmap b = std::make_shared<HeldBitmap>();
    b->block = block;
    return b;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace clip

using clip::session;

extern "C" {

ClipMemory* clip_alloc(uint64_t bytes) {
  if (bytes == 0 || bytes > clip::kMaxBlockBytes) return nullptr;
  if (session().failures & CLIP_FAIL_ALLOC) return nullptr;
  ClipMemory* m = new (std::nothrow) ClipMemory;
  if (!m) return nullptr;
  m->data = static_cast<uint8_t*>(std::calloc(size_t(bytes), 1));
  if (!m->data) {
    delete m;
    return nullptr;
  }
  m->size = bytes;
  return m;
}

uint8_t* clip_data(ClipMemory* block) { return block ? block->data : nullptr; }
const uint8_t* clip_const_data(const ClipMemory* block) { return block ? block->data : nullptr; }
uint64_t clip_size(const ClipMemory* block) { return block ? block->size : 0; }

void clip_free(ClipMemory* block) {
  if (!block) return;
  std::free(block->data);
  delete block;
}

int32_t clip_open(void) {
  clip::Session& s = session();
  if (s.open || (s.failures & CLIP_FAIL_OPEN)) return 0;
  try {
    s.backend = clip::choose_backend(s);
  } catch (...) {
    s.backend = CLIP_BACKEND_IN_PROCESS;
  }
  s.open = true;
  return 1;
}

int32_t clip_close(void) {
  clip::Session& s = session();
  if (!s.open) return 0;
  s.read.reset();
  s.open = false;
  s.backend = CLIP_BACKEND_NONE;
  return 1;
}

int32_t clip_empty(void) {
  clip::Session& s = session();
  if (!s.open) return 0;
  if (s.backend == CLIP_BACKEND_X11)
    s.x11->disown();
  else
    s.in_process.reset();
  return 1;
}

int32_t clip_set_bitmap(ClipMemory* block) {
  clip::Session& s = session();
  if (!s.open || !block || (s.failures & CLIP_FAIL_SET)) return 0;
  try {
    if (s.backend == CLIP_BACKEND_X11) return s.x11->own(block) ? 1 : 0;
    clip::Bitmap held = clip::adopt(block);
    if (!held) return 0;
    s.in_process = std::move(held);
    return 1;
  } catch (...) {
    return 0;
  }
}

const ClipMemory* clip_get_bitmap(void) {
  clip::Session& s = session();
  if (!s.open) return nullptr;
  try {
    s.read = s.backend == CLIP_BACKEND_X11 ? s.x11->read() : s.in_process;
  } catch (...) {
    s.read.reset();
  }
  return s.read ? s.read->block : nullptr;
}

int32_t clip_backend(void) { return session().backend; }

void clip_reset(void) {
  clip::Session& s = session();
  s.read.reset();
  s.in_process.reset();
  s.x11.reset();
  s.open = false;
  s.backend = CLIP_BACKEND_NONE;
  s.failures = 0;
}

void clip_set_failures(uint32_t failures) { session().failures = failures; }

}  // extern "C"
