// Scope guards of the clipboard operations: the open clipboard, the tool
// source buffer and the import buffer, each released on every path out
// (also when an exception ends the operation).
#pragma once

#include <cstdint>

#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/clipboard/clipboard.h"

namespace mrl {

// The clipboard, open for the scope when it could be opened.
class ClipboardSession {
 public:
  ClipboardSession() : open_(clip_open() != 0) {}
  ~ClipboardSession() {
    if (open_) clip_close();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

// The current layer as a page image in the tool source buffer, which is
// freed when the scope ends; no data without a current layer or when the
// buffer cannot be had.
class ToolSource {
 public:
  ToolSource() {
    BufferSlot& slot = g_imaging.tool_src32;
    if (current_layer() && alloc_page_slot(slot, 4)) {
      fill_rgba32_from_layer(slot);
      data_ = slot.data;
    }
  }
  ~ToolSource() { free_buffer_slot(g_imaging.tool_src32); }
  ToolSource(const ToolSource&) = delete;
  ToolSource& operator=(const ToolSource&) = delete;
  uint8_t* data() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
};

// The import buffer, used as the operation's scratch image, freed at the end.
struct ImportRelease {
  ImportRelease() = default;
  ImportRelease(const ImportRelease&) = delete;
  ImportRelease& operator=(const ImportRelease&) = delete;
  ~ImportRelease() { free_new_rgba(); }
};

}  // namespace mrl
