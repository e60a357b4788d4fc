// The 20 grain patterns: random cells drawn from the two large random arrays,
// or windows of a grey texture. Every draw comes from the engine generator in
// a fixed order, so the patterns follow from the seed and the tool values.
#include <algorithm>
#include <cstring>
#include <memory>

#include "libraries/isl/isl.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/random.h"

namespace mrl {

namespace {

bool all_patterns_present() {
  if (g_page.max_dab <= 0) return false;
  for (const uint8_t* g : g_brush_planes.grain)
    if (!g) return false;
  return true;
}

int64_t pattern_bytes() {
  const int64_t side = static_cast<int64_t>(g_page.max_dab) + kGrainMargin;
  return side * side;
}

// Side of the square the patterns cover: size + 25, but never more than the
// N + 25 the patterns were made for.
int32_t grain_square() { return std::min(g_brush.size, g_page.max_dab) + kGrainMargin; }

void start_pattern(int32_t p) {
  g_brush.grain_pos = GrainPosition{p, 0};
  std::memset(g_brush_planes.grain[p], 0xFF, static_cast<size_t>(pattern_bytes()));
}

}  // namespace

const uint8_t* grain_position_pointer() {
  const GrainPosition& pos = g_brush.grain_pos;
  if (pos.pattern < 0 || pos.pattern >= kGrainPatterns) return nullptr;
  const uint8_t* base = g_brush_planes.grain[pos.pattern];
  if (!base || pos.offset < 0 || pos.offset >= pattern_bytes()) return nullptr;
  return base + pos.offset;
}

bool grain_at_pattern_start(int32_t k) {
  return g_brush.grain_pos.pattern == k && g_brush.grain_pos.offset == 0;
}

void build_grain_patterns() {
  const int64_t c = g_tool.grain_cell_size;
  if (c <= 0) return;  // no grain; a zero step would never end the walk
  const RandArrayByte& a_arr = g_brush_planes.rand_a;
  const RandArrayByte& b_arr = g_brush_planes.rand_b;
  if (!a_arr.data || !b_arr.data || !all_patterns_present()) return;
  const int64_t n = g_page.max_dab;
  const int64_t s = grain_square();
  const int32_t cell_threshold = g_tool.grain_cell_threshold;
  const int32_t pixel_threshold = g_tool.grain_pixel_threshold;
  // Spread of the random start positions; array A's length serves both.
  const int64_t a_spread = std::max<int64_t>(0, (a_arr.length - 2 * c) / 32767);
  const int64_t b_spread = std::max<int64_t>(0, (a_arr.length - c) / 32767);
  for (int32_t p = 0; p < kGrainPatterns; ++p) {
    start_pattern(p);
    uint8_t* pat = g_brush_planes.grain[p];
    for (int64_t y = 0; y < s; y += c) {
      int64_t ai = engine_rand() * a_spread;
      int64_t bi = engine_rand() * b_spread;
      const int64_t rows = std::min(c, s - y);
      for (int64_t x = 0; x < s; x += c) {
        if (rand_byte_at(a_arr, ai++) >= cell_threshold) continue;
        const uint8_t level = rand_byte_at(b_arr, bi++);
        const int64_t cols = std::min(c, s - x);
        for (int64_t i = 0; i < rows; ++i) {
          uint8_t* row = pat + (y + i) * n + x;
          for (int64_t j = 0; j < cols; ++j)
            if (rand_byte_at(a_arr, ai++) < pixel_threshold) row[j] = level;
        }
      }
    }
  }
  g_brush.grain_pos = GrainPosition{kGrainPatterns - 1, 0};
}

void fill_grain_from_grey(const uint8_t* grey, int32_t w, int32_t h) {
  if (!grey || w <= 0 || h <= 0 || !all_patterns_present()) return;
  const int32_t n = g_page.max_dab;
  const int32_t s = grain_square();
  for (int32_t p = 0; p < kGrainPatterns; ++p) {
    start_pattern(p);
    const int32_t ox = (w - s > 0) ? engine_rand() % (w - s) : 0;
    const int32_t oy = (h - s > 0) ? engine_rand() % (h - s) : 0;
    // The S x S window, cut to what the grey plane holds.
    const int32_t ww = std::min(s, w - ox), wh = std::min(s, h - oy);
    const uint8_t* src = grey + static_cast<int64_t>(oy) * w + ox;
    IS3OverlayImage(g_brush_planes.grain[p], n, n, 1, n, src, ww, wh, w, 0, 0, 1.0, 0);
  }
  g_brush.grain_pos = GrainPosition{kGrainPatterns - 1, 0};
}

}  // namespace mrl
namespace mrl {

namespace {

constexpr int32_t kTextureCanvas = 600;  // side of the canvas a script tile is repeated on

// Renders the script, tiles it over a 600 x 600 canvas and fills the patterns
// from the canvas's grey levels. True when the script loaded.
bool texture_from_script(const char* path) {
  HeapBytes pic;
  int32_t w = 0, h = 0;
  const bool loaded = render_script_picture(path, pic, w, h);
  if (!pic) return loaded;  // an empty size would never finish tiling
  const int64_t c = kTextureCanvas;
  HeapBytes canvas(x_NewCharUndoReduce(c * c * 4));
  if (!canvas) return loaded;
  for (int32_t x = 0; x < kTextureCanvas; x += w)
    for (int32_t y = 0; y < kTextureCanvas; y += h)
      IS3OverlayImage(canvas.get(), kTextureCanvas, kTextureCanvas, 4, kTextureCanvas * 4,
                      pic.get(), w, h, 4 * w, x, y, 1.0, 0);
  HeapBytes grey(x_NewCharUndoReduce(c * c));
  if (grey) {
    IS3ImageToGrayScale8Bit(canvas.get(), kTextureCanvas, kTextureCanvas, 4, kTextureCanvas * 4,
                            grey.get(), kTextureCanvas, kTextureCanvas);
    fill_grain_from_grey(grey.get(), kTextureCanvas, kTextureCanvas);
    g_brush.grain_countdown = g_tool.grain_interval;
  }
  return loaded;
}

void texture_from_file(const char* path) {
  int32_t w = 0, h = 0;
  GlobalBlock block = read_picture_file(path, w, h);
  if (!block) return;
  const int64_t pixels = static_cast<int64_t>(w) * h;
  HeapBytes copy(x_NewCharUndoReduce(pixels * 4));
  if (!copy) return;
  std::memcpy(copy.get(), block.get(), static_cast<size_t>(pixels) * 4u);
  HeapBytes grey(x_NewCharUndoReduce(pixels));
  if (!grey) return;
  IS3ImageToGrayScale8Bit(copy.get(), w, h, 4, 4 * w, grey.get(), w, 0);
  copy.reset();
  block.reset();
  fill_grain_from_grey(grey.get(), w, h);
  g_brush.grain_countdown = g_tool.grain_interval;
}

}  // namespace

void build_grain_texture(const char* path) {
  if (!path) return;
  if (!texture_from_script(path)) texture_from_file(path);
}

}  // namespace mrl
