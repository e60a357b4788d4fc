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
  void* hidden_window = nullptr;  // HiddenWindow (an SwWindow*)
  void* module_instance = nullptr;  // base address of the engine's module
};

extern PageGeometry g_page;
extern EngineFrame g_frame;

constexpr int32_t kMaxPageSide = 10000;
constexpr int32_t kDefaultPageSide = 100;  // replaces a side outside 0..10000

// Page lifecycle (MRL_CreateImage, MRL_NewSize, MRL_DeleteImage). A failed
// direct allocation stops the operation at its step and sets the fixed text.
void create_image(void* window, int32_t width, int32_t height, int32_t max_dab);
void new_size(void* window, int32_t width, int32_t height, int32_t max_dab);
void delete_image();

// Start folder: stored when shorter than 1024 characters; null counts as empty.
void set_start_dir(const char* path);
// Stores the page seed and seeds the calling thread's generator with it.
void set_random_seed(int32_t seed);
// True floor of x.
float floor_value(float x);
// Renames a file; never replaces an existing target. True on success.
bool rename_file(const char* from, const char* to);

// Registers the hidden window's class and creates the window that notes
// display-mode changes, unless it exists (done when the engine loads).
void create_hidden_window();
// Returns the display-changed flag and clears it.
bool take_display_changed();

}  // namespace mrl
