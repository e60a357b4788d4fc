// The clipboard image fitted into a size x size square: as the image brush,
// as an image-brush PNG file, or as a grey brush-shape PNG file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "morlith.h"
#include "morlith/core/brush/image_brush.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/page/common.h"
#include "morlith/exchange/clipboard.h"
#include "morlith/exchange/clipboard_session.h"
#include "morlith/exchange/file_write.h"
#include "morlith/exchange/import_buffer.h"
#include "libraries/isl/isl.h"

namespace mrl {
namespace {

// Rotation of the shape pictures (nearest samples; always premultiplied).
constexpr uint32_t kRotateShape = 2;
// The square files' resolution.
constexpr int32_t kSquareDpi = 300;

enum class Square { brush, brush_file, shape_file };

// An opaque picture's dark parts become the shape: alpha 255 - mean of R, G, B.
void shape_from_darkness(uint8_t* px, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i)
    if (px[i * 4 + 3] != 255) return;
  for (uint64_t i = 0; i < n; ++i, px += 4)
    px[3] = uint8_t(255 - (uint32_t(px[0]) + px[1] + px[2]) / 3);
}

// The clipboard image fitted into a size x size square, centred, in the
// import buffer; false when there is no image or no square.
bool fit_clipboard_into_square(int32_t size, int32_t angle, Square kind) {
  if (!read_clipboard() || !import_size_ok(size, size) || int64_t(size) * 4 > INT32_MAX) return false;
  int32_t w = 0, h = 0;
  if (fitted_size(size, w, h))
    resize_import(w, h, true,
                  w < g_new_rgba.width ? IS_RESIZE_AREA_AVERAGE : IS_RESIZE_LANCZOS3);
  if (kind == Square::shape_file) {
    rotate_import(angle, kRotateShape, true);
    shape_from_darkness(g_new_rgba.pixels, pixel_count(g_new_rgba.width, g_new_rgba.height));
  }
  const uint64_t bytes = pixel_count(size, size) * 4;
  std::unique_ptr<uint8_t, HeapDeleter> square(x_NewCharUndoReduce(int64_t(bytes)));
  if (!square) return false;
  std::memset(square.get(), 0, size_t(bytes));
  const NewRGBA& img = g_new_rgba;
  // Halves truncated toward zero; a rotated picture larger than the square
  // lands at a negative offset and is clipped.
  const int32_t x = int32_t((int64_t(size) - img.width) / 2);
  const int32_t y = int32_t((int64_t(size) - img.height) / 2);
  if (!IS3OverlayImage(square.get(), size, size, 4, size * 4, img.pixels, img.width, img.height,
                       img.width * 4, x, y, 1.0, 1))
    return false;
  adopt_new_rgba(square.release(), size, size);
  if (kind == Square::shape_file) {
    // White on black: each pixel (a, a, a, 255).
    uint8_t* p = g_new_rgba.pixels;
    for (uint64_t i = 0; i < pixel_count(size, size); ++i, p += 4) {
      p[0] = p[1] = p[2] = p[3];
      p[3] = 255;
    }
  }
  return true;
}

void square_out(const char* path, int32_t size, int32_t angle, Square kind) {
  ImportRelease release;
  if (!fit_clipboard_into_square(size, angle, kind)) return;
  const NewRGBA& img = g_new_rgba;
  if (kind == Square::brush)
    load_image_brush_rgba32(img.pixels, size, size);
  else
    write_rgba32_file(img.pixels, size, size, path, ".png", kSquareDpi);
}

}  // namespace
}  // namespace mrl

using namespace mrl;

extern "C" {

void MRL_FromClipboardToImageBrush(int32_t size) {
  guarded_void("FromClipBoardToImageBrush Excpt",
               [&] { square_out(nullptr, size, 0, Square::brush); });
}

void MRL_FromClipboardToImageBrushFile(const char* path, int32_t size) {
  guarded_void("MRL_FromClipboardToImageBrushFile Excpt",
               [&] { square_out(path, size, 0, Square::brush_file); });
}

void MRL_FromClipboardToShapeFile(const char* path, int32_t size, int32_t angle) {
  guarded_void("MRL_FromClipboardToShapeFile Excpt",
               [&] { square_out(path, size, angle, Square::shape_file); });
}

}  // extern "C"
