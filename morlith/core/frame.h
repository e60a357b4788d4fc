// Module-wide state of the engine frame: the page geometry and the frame's
// own values (last error, start folder, seed, display-changed flag).
#pragma once

#include <cstdint>

namespace mrl {

// Written only by page creation and resizing.
struct PageGeometry {
  void* window = nullptr;     // application's main window
  int32_t width = 0;          // 0..10000
  int32_t height = 0;         // 0..10000
  int32_t row_stride = 0;     // width * 4, in 16-bit units
  int32_t max_dab = 0;        // N: side of the brush-sized square planes
  int32_t square_stride = 0;  // N * 4, in 16-bit units
};

struct EngineFrame {
  char last_error[512] = {};  // LastError: 511 characters and a terminator
  char start_dir[1024] = {};  // StartDir
  int32_t random_seed = 0;    // RandomSeed
  uint8_t display_changed = 0;  // DisplayChangedFlag
  void* hidden_window = nullptr;  // HiddenWindow
};

extern PageGeometry g_page;
extern EngineFrame g_frame;

}  // namespace mrl
