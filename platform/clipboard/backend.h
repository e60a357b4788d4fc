// Inside the clipboard layer: the memory block, the bitmap forms other
// programs exchange, and the X11 back end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard.h"

struct ClipMemory {
  uint8_t* data = nullptr;
  uint64_t size = 0;
};

namespace clip {

// A bitmap the clipboard holds; the X11 thread and a reader may share it.
struct HeldBitmap {
  ClipMemory* block = nullptr;
  HeldBitmap() = default;
  HeldBitmap(const HeldBitmap&) = delete;
  HeldBitmap& operator=(const HeldBitmap&) = delete;
  ~HeldBitmap() { clip_free(block); }
};
using Bitmap = std::shared_ptr<HeldBitmap>;
// Takes the block; null (the block still the caller's) when memory runs out.
Bitmap adopt(ClipMemory* block) noexcept;

// ---- bitmap forms (bitmap_forms.cpp) ----
// A PNG file (colour type 6) or a 32-bit BMP file of the bitmap, its alpha
// fixed for other programs: when no alpha is above 0, every alpha is 255.
// False for a bitmap that does not decode.
bool bitmap_to_png(const ClipMemory& bitmap, std::vector<uint8_t>& out);
bool bitmap_to_bmp_file(const ClipMemory& bitmap, std::vector<uint8_t>& out);
// An image file of another program (PNG, BMP or any type the imaging layer
// reads) as a 32-bit packed bitmap with the file's alpha; null when it does
// not decode.
Bitmap image_file_to_bitmap(const uint8_t* data, size_t size);
// A copy of another program's packed bitmap; null for 0 bytes.
Bitmap copy_bitmap(const uint8_t* data, size_t size);

// ---- the X11 back end (x11_clipboard.cpp) ----
// Target names of the three forms, in the order a reader prefers them.
inline constexpr const char* kTargetPackedBitmap = "image/x-packed-dib";
inline constexpr const char* kTargetPNG = "image/png";
inline constexpr const char* kTargetBMP = "image/bmp";

// Largest image accepted from another program, in bytes.
inline constexpr uint64_t kMaxTransferBytes = uint64_t(1) << 31;

class X11Clipboard {
 public:
  virtual ~X11Clipboard() = default;
  // The display it is connected to, and whether the connection still holds.
  virtual const std::string& display_name() const = 0;
  virtual bool alive() = 0;
  // Takes the CLIPBOARD selection with the bitmap, which the back end then
  // owns; false (the caller still holding the block) when the server did not
  // give the selection.
  virtual bool own(ClipMemory* block) = 0;
  // Gives the selection up (when this process holds it).
  virtual void disown() = 0;
  // The selection's image: this process's own bitmap while it holds the
  // selection, else what the owner offers; null when there is none.
  virtual Bitmap read() = 0;
};

// Connects to the named display and starts the thread that serves other
// programs; null when the display does not answer.
std::unique_ptr<X11Clipboard> connect_x11(const std::string& display);

}  // namespace clip
