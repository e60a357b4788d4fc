// "Patternizer" and the tile transforms and tiling it shares.
#include "morlith/imaging/filters/patternizer_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "morlith/core/page/alloc.h"
#include "morlith/core/page/layers.h"
#include "morlith/imaging/shapes/page_images.h"
#include "morlith/outside/library_calls.h"
#include "libraries/isl/isl.h"

namespace mrl {

TileOffset tile_offset(int32_t variant, int32_t tw, int32_t th) {
  // An empty tile gives offset 0, 0 and keeps wrap from taking a modulo by zero.
  if (tw < 1 || th < 1) return {0, 0};
  // |p| stays below 2^17 x tw x th: no overflow in 64 bits.
  const int64_t p = static_cast<int64_t>(std::trunc(static_cast<double>(variant) / 32767.0 * tw * th));
  // C++ % keeps the dividend's sign, so a negative remainder is moved up by n into 0..n-1.
  auto wrap = [](int64_t a, int64_t n) {
    const int64_t r = a % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
  };
  // Traced with tw 100 and th 50: variant 8192 gives p = trunc(1250.04) = 1250, x = 50 and y = 25.
  // Variant -8192 gives p = -1250, x = -50 + 100 = 50 and y = -25 + 50 = 25.
  return {wrap(p, tw), wrap(p / th, th)};
}

void run_pattern_tile_effects(FilterRun& run, uint8_t* tile, int32_t tw, int32_t th) {
  const FilterSettings& s = run.s;
  const float p1 = s.slider_pct(1), p2 = s.slider_pct(2), p3 = s.slider_pct(3);
  const float p4 = s.slider_pct(4), p5 = s.slider_pct(5);
  auto effect = [&](int32_t number, std::initializer_list<VxlValue> values) {
    if (!run_vxl_effect(number, values, tile, tw, th))
      run.note_failure(("tile effect " + std::to_string(number) + " failed").c_str());
  };
  // Value 75 turns the tile by 75 x 7.2 - 360 = 180 degrees.
  if (p4 != 50) effect(51, {{3, trunc_i32(static_cast<double>(p4) * 7.2 - 360)}, {4, 100}});
  if (p1 > 0 || p2 > 0)
    effect(16, {{3, trunc_i32(static_cast<double>(p1) * 10)}, {4, trunc_i32(p2)}, {6, 0}, {5, 1}});
  if (p3 > 0) {
    const int32_t amount = trunc_i32(p3 * 0.2f);  // single precision
    effect(13, {{3, amount}, {4, amount}, {5, 4}, {6, 4}, {7, 0}, {8, 0}, {9, 1}});
  }
  if (s.flag_set(2)) effect(6, {{3, 360}, {4, 3}, {5, 3}, {7, 1}});
  // tw / 50 is integer division: tw 120 and value 75 give 2 x 75 - 120 = 30, not 60.
  if (p5 != 50)
    effect(54, {{3, trunc_i32((tw / 50) * static_cast<double>(p5) - tw)},
                {4, trunc_i32((th / 50) * static_cast<double>(p5) - th)}});
  const TileOffset o = tile_offset(s.variant, tw, th);
  // The kaleidoscope always runs last, on whatever the earlier transforms left in the tile.
  effect(49, {{3, o.x}, {4, o.y}, {5, s.flag_low(1) == 0 ? 1 : 2}, {6, 0}});
}

bool overlay_tiles(uint8_t* page, int32_t w, int32_t h, const uint8_t* tile, int32_t tw, int32_t th, int32_t ox,
                   int32_t oy) {
  // A zero tile side would stop the loops below from ever advancing. A zero page side just skips
  // them, and the function returns true.
  if (!page || !tile || tw < 1 || th < 1) return false;
  for (int64_t x = -static_cast<int64_t>(ox); x < w; x += tw)
    for (int64_t y = -static_cast<int64_t>(oy); y < h; y += th)
      if (!IS3OverlayImage(page, w, h, 4, w * 4, tile, tw, th, tw * 4, static_cast<int32_t>(x),
                           static_cast<int32_t>(y), 1.0, 0))
        return false;
  return true;
}

// The layer scaled by pct6 percent (below 100; each side at least 5), run
// through the tile transforms, tiled over the source from the top left and
// loaded fully opaque. Without memory for the scaled copy the tile stays at
// the page size.
void BlockPatternizer(FilterRun& run) {
  refill_src32();
  uint8_t* src = filter_src32();
  if (!src) return;
  const PageSize p = page_size();
  const int64_t bytes = p.row32() * p.h;
  HeapBytes tile(static_cast<uint8_t*>(heap_alloc(static_cast<uint64_t>(bytes))));
  if (!tile) {
    run.note_failure("tile not allocated");
    return;
  }
  // The tile is copied out first because the tiling overwrites the source it was taken from.
  std::memcpy(tile.get(), src, static_cast<size_t>(bytes));
  int32_t tw = p.w, th = p.h;

  const float p6 = run.s.slider_pct(6);
  if (p6 < 100) {
    const double scale = static_cast<double>(p6) * 0.01;
    // A 400 x 300 page at value 25 gives a 100 x 75 tile. At value 1 the 4 x 3 result is raised to
    // 5 x 5.
    const int32_t sw = std::max(trunc_i32(p.w * scale), 5), sh = std::max(trunc_i32(p.h * scale), 5);
    HeapBytes scaled(x_NewCharUndoReduce(static_cast<int64_t>(sw) * sh * 4));
    if (!scaled)
      run.note_failure("scaled tile not allocated");
    else if (!IS3ResizeImageBicubic(tile.get(), p.w, p.h, p.w * 4, scaled.get(), sw, sh, sw * 4, 4))
      run.note_failure("IS3ResizeImageBicubic failed");
    else {
      // The tile switches to the scaled copy only on success; otherwise tw and th stay at the page
      // size.
      tile = std::move(scaled);
      tw = sw;
      th = sh;
    }
  }

  run_pattern_tile_effects(run, tile.get(), tw, th);
  if (!overlay_tiles(src, p.w, p.h, tile.get(), tw, th)) run.note_failure("IS3OverlayImage failed");
  tile.reset();
  // Alpha is set to 255 even after a failed overlay, so whatever was tiled is still loaded.
  SetAlphaRGBA32(src, p.w, p.h, 255);
  load_rgba32_page(src);
}

}  // namespace mrl
