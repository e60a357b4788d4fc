// Putting images on the clipboard and reading them back: the alpha
// conventions, the copies, the plain paste into the import buffer, the flip
// and the paste into a file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "morlith.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/page/page_buffers.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/clipboard_session.h"
#include "morlith/exchange/file_read.h"
#include "morlith/exchange/file_write.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/clipboard/clipboard.h"
#include "libraries/isl/isl.h"

namespace mrl {
namespace {

// The clipboard block holds the pixels and this much room for the header.
constexpr uint64_t kHeaderRoom = 4000;

// Frees the clipboard block on every early return, until put_on_clipboard hands it to the
// clipboard.
struct BlockDeleter {
  void operator()(ClipMemory* m) const { clip_free(m); }
};

// The scale of the mask over a page image's alpha while the mask is enabled.
void mask_page_alpha(uint8_t* page) {
  // Covers the whole page, with inclusive right and bottom corners (width - 1, height - 1).
  if (g_mask.enabled)
    apply_mask_to_alpha_rect(page, g_page.width * 4, 0, 0, g_page.width - 1, g_page.height - 1);
}

void to_clipboard(int32_t apply_mask) {
  ToolSource src;
  if (!src.data()) return;
  if (flag_on(apply_mask)) mask_page_alpha(src.data());
  put_on_clipboard(src.data(), g_page.width, g_page.height);
}

// The rectangle between two corners (right and bottom edges exclusive, in
// either order), cut to the page; an empty one copies nothing.
void to_clipboard_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Example: corners (50, 80) and (10, 20) on a 40 x 100 page give left 10, top 20, right min(50,
  // 40) = 40, bottom 80, so a 30 x 60 cut.
  const int64_t left = std::max<int64_t>(std::min(x0, x1), 0);
  const int64_t top = std::max<int64_t>(std::min(y0, y1), 0);
  const int64_t right = std::min<int64_t>(std::max(x0, x1), g_page.width);
  const int64_t bottom = std::min<int64_t>(std::max(y0, y1), g_page.height);
  if (right <= left || bottom <= top) return;
  const int32_t w = int32_t(right - left), h = int32_t(bottom - top);
  // Declared outside the block so the tool source buffer is freed before the clipboard work while
  // the cut survives.
  HeapBytes cut;
  {
    ToolSource src;
    if (!src.data()) return;
    mask_page_alpha(src.data());
    cut.reset(x_NewCharUndoReduce(int64_t(pixel_count(w, h) * 4)));
    if (!cut) return;
    if (!IS3CropImage(src.data(), g_page.width, g_page.height, 4, g_page.width * 4, cut.get(),
                      w * 4, int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)))
      return;
  }
  PrepareClipboardAlpha(cut.get(), pixel_count(w, h));
  put_on_clipboard(cut.get(), w, h);
}

// A caller's w x h image lying at page position (x, y), changed in place.
void rgba32_to_clipboard_rect(uint8_t* image, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t apply_mask) {
  if (!image || w <= 0 || h <= 0 || int64_t(w) * 4 > INT32_MAX) return;
  if (flag_on(apply_mask) && g_mask.enabled) {
    // The mask takes inclusive page corners, clamped so that x + w - 1 cannot overflow.
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + w - 1, INT32_MAX));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + h - 1, INT32_MAX));
    apply_mask_to_alpha_rect(image, w * 4, x, y, right, bottom);
  }
  // The caller's buffer is changed in place by both the mask and the alpha preparation.
  PrepareClipboardAlpha(image, pixel_count(w, h));
  put_on_clipboard(image, w, h);
}

void to_clipboard_from_file(const char* path) {
  ImportRelease release;
  if (!read_from_file(path)) return;
  NewRGBA& img = g_new_rgba;
  PrepareClipboardAlpha(img.pixels, pixel_count(img.width, img.height));
  put_on_clipboard(img.pixels, img.width, img.height);
}

void clipboard_flip(int32_t direction) {
  ImportRelease release;
  if (!read_clipboard()) return;
  NewRGBA& img = g_new_rgba;
  // Direction 1 flips horizontally; any other value flips vertically.
  if (direction == 1)
    IS3HorizontalFlipImage(img.pixels, img.width, img.height, 4, img.width * 4);
  else
    IS3VerticalFlipImage(img.pixels, img.width * 4, img.height);
  put_on_clipboard(img.pixels, img.width, img.height);
}

void from_clipboard_to_file(const char* path, const char* ext, int32_t dpi) {
  ImportRelease release;
  if (!read_clipboard()) return;
  const NewRGBA& img = g_new_rgba;
  write_rgba32_file(img.pixels, img.width, img.height, path, ext, dpi);
}

}  // namespace

// Changes alpha only when every value is 0 or 255 and the two are not mixed. An all-255 image gets
// alpha 0 everywhere; on paste, FixPastedAlpha turns that back into opaque. An all-0 image gets
// alpha 1 on its first pixel, so it is not all zero and is not made opaque on paste.
void PrepareClipboardAlpha(uint8_t* rgba, uint64_t pixels) {
  if (!rgba || pixels == 0) return;
  bool zero = false, full = false;
  for (uint64_t i = 0; i < pixels; ++i) {
    const uint8_t a = rgba[i * 4 + 3];
    if (a != 0 && a != 255) return;
    (a == 0 ? zero : full) = true;
    if (zero && full) return;
  }
  if (full) {
    for (uint64_t i = 0; i < pixels; ++i) rgba[i * 4 + 3] = 0;
  } else {
    rgba[3] = 1;
  }
}

// Sets alpha to 255 only when every pixel's alpha is 0; with zero pixels nothing happens.
void FixPastedAlpha(uint8_t* rgba, uint64_t pixels) {
  if (!rgba) return;
  for (uint64_t i = 0; i < pixels; ++i)
    if (rgba[i * 4 + 3] != 0) return;
  for (uint64_t i = 0; i < pixels; ++i) rgba[i * 4 + 3] = 255;
}

bool put_on_clipboard(const uint8_t* rgba, int32_t w, int32_t h) {
  if (!rgba || w <= 0 || h <= 0 || int64_t(w) * 4 > INT32_MAX) return false;
  // Example: 100 x 100 needs 40000 pixel bytes plus 4000 of header room, so 44000.
  const uint64_t bytes = pixel_count(w, h) * 4 + kHeaderRoom;
  if (bytes > 0xFFFFFFFFu) return false;
  std::unique_ptr<ClipMemory, BlockDeleter> block(clip_alloc(bytes));
  if (!block) return false;
  if (!IS3RGBAToDIB(rgba, w, h, w * 4, clip_data(block.get()), uint32_t(bytes))) return false;
  ClipboardSession session;
  // The clipboard is opened only once the block is ready and is emptied before the bitmap is set.
  // On failure the deleter frees the block.
  if (!session.open() || !clip_empty() || !clip_set_bitmap(block.get())) return false;
  block.release();  // the clipboard's now
  return true;
}

bool read_clipboard() {
  ClipboardSession session;
  if (!session.open()) return false;
  const ClipMemory* bitmap = clip_get_bitmap();
  if (!bitmap) return false;
  const uint8_t* data = clip_const_data(bitmap);
  // The block's real length bounds every read of the bitmap.
  const uint32_t size = uint32_t(std::min<uint64_t>(clip_size(bitmap), 0xFFFFFFFFu));
  const uint32_t w = IS3DIBWidth(data, size), h = IS3DIBHeight(data, size);
  // Rejects an empty bitmap and any side that does not fit int32.
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
  uint8_t* dst = CreateNewRGBA(int32_t(w), int32_t(h));
  if (!dst) return false;
  // On a failed conversion the import buffer just created is freed, so no partial image remains.
  if (!IS3DIBToRGBA(data, size, 255, dst)) {
    free_new_rgba();
    return false;
  }
  FixPastedAlpha(dst, pixel_count(w, h));
  return true;
}

}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_ToClipboard(int32_t apply_mask) {
  guarded_void("ToClipBoard Excpt", [&] { to_clipboard(apply_mask); });
}

void MRL_ToClipboardRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  guarded_void("ToClipBoardRect Excpt", [&] { to_clipboard_rect(x0, y0, x1, y1); });
}

void MRL_RGBA32ToClipboardRect(uint8_t* image, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t apply_mask) {
  guarded_void("RGBA32ToClipBoardRect Excpt",
               [&] { rgba32_to_clipboard_rect(image, x, y, w, h, apply_mask); });
}

void MRL_ToClipboardFromFile(const char* path) {
  guarded_void("ToClipBoardFromFile Excpt", [&] { to_clipboard_from_file(path); });
}

// Unlike the other paths, the import buffer is not released here; on 1 it holds the clipboard
// image for the caller's next calls.
int32_t MRL_FromClipboard(void) {
  return guarded("FromClipBoard Excpt", 0, [] { return read_clipboard() ? 1 : 0; });
}

void MRL_ClipboardFlip(int32_t direction) {
  guarded_void("ClipBoardHFlip Excpt", [&] { clipboard_flip(direction); });
}

void MRL_FromClipboardToFile(const char* path, const char* ext, int32_t dpi) {
  guarded_void("FromClipBoardToFile Excpt", [&] { from_clipboard_to_file(path, ext, dpi); });
}

}  // extern "C"
