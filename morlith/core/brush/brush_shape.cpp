// The brush shape: a round shape with a soft rim, or a picture's grey levels
// resized to the brush size. The picture is kept in the shape cache; the
// built shape is remembered by everything that determines it, so a call that
// would build the same shape again leaves the plane as it is.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/brush/brush_shape_picture.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"

namespace mrl {

namespace {

enum class ShapeKind : int32_t { kNone, kRound, kRoundOriginal, kPicture, kPictureOriginal };

// Everything a built shape depends on.
struct ShapeKey {
  ShapeKind kind = ShapeKind::kNone;
  int32_t n = 0;
  int32_t size = 0;
  float factor = 0.0f;
  uint8_t softness = 0;
  uint8_t invert = 0;
  int32_t blur = 0;            // pictures: shape blur, 0 when below 1
  uint64_t generation = 0;     // pictures: the cache picture it came from
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey g_built;             // what the plane holds (kind kNone: unknown)
int32_t g_written_side = -1;  // rows and columns written since the last clear; -1 unknown

// The plane is cleared before every build; only the square written since the
// last clear can be non-zero, so only that square is cleared again.
void clear_shape_plane() {
  uint16_t* shape = g_brush_planes.shape;
  const int64_t n = g_page.max_dab;
  if (!shape || n <= 0) return;
  if (g_written_side < 0 || g_written_side > n) {
    std::memset(shape, 0, static_cast<size_t>(n * n) * 2u);
  } else {
    for (int64_t y = 0; y < g_written_side; ++y)
      std::memset(shape + y * n, 0, static_cast<size_t>(g_written_side) * 2u);
  }
  g_written_side = 0;
  g_built = ShapeKey{};
}

// Recently built shapes, so that a stroke whose size moves between a few
// values (pressure) rebuilds each shape once. Bounded in count and bytes.
struct BuiltShape {
  ShapeKey key;
  std::vector<uint16_t> values;  // size x size, row stride size
  uint64_t last_use = 0;
};
constexpr size_t kRecentShapes = 8;
constexpr uint64_t kRecentShapeBytes = 16u << 20;
std::vector<BuiltShape> g_recent;
uint64_t g_use_clock = 0;

// Nothing built, nothing remembered (the remembered shapes' memory goes too).
void reset_shape_cache() {
  g_built = ShapeKey{};
  g_written_side = -1;
  g_recent = std::vector<BuiltShape>{};
  g_use_clock = 0;
}

const bool g_shape_cache_registered =
    own_state("brush shape cache", StateLayer::core, 21, reset_shape_cache,
              {held(g_built), held(g_written_side), held(g_recent), held(g_use_clock)});

// Copies a remembered shape into the plane; false when there is none.
bool recall_shape(const ShapeKey& key) {
  for (BuiltShape& b : g_recent) {
    if (!(b.key == key)) continue;
    clear_shape_plane();
    const int64_t n = g_page.max_dab, sz = key.size;
    for (int64_t y = 0; y < sz; ++y)
      std::memcpy(g_brush_planes.shape + y * n, b.values.data() + y * sz,
                  static_cast<size_t>(sz) * 2u);
    b.last_use = ++g_use_clock;
    g_written_side = key.size;
    g_built = key;
    return true;
  }
  return false;
}

// Remembers the shape the plane now holds, dropping the least recently used.
void remember_shape(const ShapeKey& key) {
  const int64_t n = g_page.max_dab, sz = key.size;
  const uint64_t bytes = static_cast<uint64_t>(sz) * static_cast<uint64_t>(sz) * 2u;
  if (sz <= 0 || bytes > kRecentShapeBytes / kRecentShapes) return;
  // Remembering is optional: when it fails the list is dropped.
  const bool kept = guarded_quiet(false, [&] {
    BuiltShape* slot = nullptr;
    if (g_recent.size() < kRecentShapes) {
      slot = &g_recent.emplace_back();
    } else {
      slot = &*std::min_element(g_recent.begin(), g_recent.end(),
                                [](const BuiltShape& a, const BuiltShape& b) {
                                  return a.last_use < b.last_use;
                                });
    }
    slot->key = key;
    slot->values.resize(static_cast<size_t>(sz * sz));
    for (int64_t y = 0; y < sz; ++y)
      std::memcpy(slot->values.data() + y * sz, g_brush_planes.shape + y * n,
                  static_cast<size_t>(sz) * 2u);
    slot->last_use = ++g_use_clock;
    return true;
  });
  if (!kept) g_recent.clear();
}

// Low 16 bits of trunc(v x factor) would wrap factors above 1: saturate.
uint16_t scaled_value(float v, float factor) {
  const float x = v * factor;
  if (!(x > 0.0f)) return 0;
  if (x >= 65535.0f) return 65535;
  return static_cast<uint16_t>(x);
}

int32_t shape_side() { return std::clamp(g_brush.size, 0, g_page.max_dab); }

ShapeKey round_key(ShapeKind kind) {
  ShapeKey k;
  k.kind = kind;
  k.n = g_page.max_dab;
  k.size = shape_side();
  k.factor = g_tool.shape_factor;
  k.softness = g_tool.edge_softness;
  k.invert = g_tool.alpha_invert;
  return k;
}

// Disc of radius s / 2 with a linear rim of softness / 255 of the radius.
// The centred form samples pixel centres; the original uses the integer
// centre trunc(s / 2) and pixel corners.
void draw_round(bool original) {
  uint16_t* shape = g_brush_planes.shape;
  const int32_t n = g_page.max_dab;
  const ShapeKey key = round_key(original ? ShapeKind::kRoundOriginal : ShapeKind::kRound);
  if (!shape || n <= 0) return;
  if (g_built == key || recall_shape(key)) return;
  clear_shape_plane();
  const int32_t s = key.size;
  const float r = static_cast<float>(s) * 0.5f;
  const float soft = static_cast<float>(key.softness) / 255.0f * r;
  const float inner = r - soft;
  const auto value = [&](float dx, float dy) -> uint16_t {
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > r) return 0;  // outside stays 0, also when inverted
    float v = 65535.0f;
    if (key.softness != 0 && d > inner)
      v = std::clamp(65535.0f * (soft - (d - inner)) / soft, 0.0f, 65535.0f);
    return scaled_value(key.invert ? 65535.0f - v : v, key.factor);
  };
  const auto at = [&](int32_t i, int32_t j) -> uint16_t& {
    return shape[static_cast<int64_t>(i) * n + j];
  };
  if (original) {
    const int32_t c = s / 2;
    for (int32_t i = 0; i < s; ++i)
      for (int32_t j = 0; j < s; ++j)
        at(i, j) = value(static_cast<float>(j - c), static_cast<float>(i - c));
  } else {
    // Pixel centres lie symmetric about r: (j + 0.5 - r) for j and s - 1 - j
    // differ only in sign, exactly, and dx and dy may swap. One eighth of the
    // square is computed and mirrored.
    const int32_t half = (s + 1) / 2;
    for (int32_t i = 0; i < half; ++i) {
      const float dy = static_cast<float>(i) + 0.5f - r;
      for (int32_t j = i; j < half; ++j) {
        const uint16_t v = value(static_cast<float>(j) + 0.5f - r, dy);
        const int32_t mi = s - 1 - i, mj = s - 1 - j;
        at(i, j) = at(i, mj) = at(mi, j) = at(mi, mj) = v;
        at(j, i) = at(j, mi) = at(mj, i) = at(mj, mi) = v;
      }
    }
  }
  g_written_side = s;
  g_built = key;
  remember_shape(key);
}

ShapeKey picture_key(ShapeKind kind) {
  ShapeKey k;
  k.kind = kind;
  k.n = g_page.max_dab;
  k.size = shape_side();
  k.factor = g_tool.shape_factor;
  k.blur = (kind == ShapeKind::kPicture && g_brush.shape_blur >= 1) ? g_brush.shape_blur : 0;
  k.generation = g_brush_planes.shape_cache.generation;
  return k;
}

// shape[y x N + x] := trunc(grey x 256 x factor), saturated.
void store_grey_shape(const uint8_t* grey, int32_t s, const ShapeKey& key) {
  uint16_t* shape = g_brush_planes.shape;
  const int64_t n = g_page.max_dab;
  for (int32_t y = 0; y < s; ++y)
    for (int32_t x = 0; x < s; ++x)
      shape[y * n + x] =
          scaled_value(static_cast<float>(grey[static_cast<int64_t>(y) * s + x] * 256), key.factor);
  g_written_side = s;
  g_built = key;
}

void reset_cache_picture() {
  BrushShapeCache& cache = g_brush_planes.shape_cache;
  heap_free(cache.picture);
  cache.picture = nullptr;
  cache.width = cache.height = 0;
  ++cache.generation;
}

bool cache_holds(const char* path, int32_t rotation) {
  const BrushShapeCache& cache = g_brush_planes.shape_cache;
  return cache.picture && cache.path == path && cache.rotation == rotation;
}

// Builds the shape from the cache picture at the brush size. False when the
// round shape is to be drawn instead.
bool picture_shape(bool original) {
  const BrushShapeCache& cache = g_brush_planes.shape_cache;
  const ShapeKey key = picture_key(original ? ShapeKind::kPictureOriginal : ShapeKind::kPicture);
  if (g_built == key || recall_shape(key)) {
    g_brush.grain_countdown = g_tool.grain_interval;  // as after a resize
    return true;
  }
  const int32_t s = key.size;
  if (s <= 0 || !cache.picture) return false;
  PictureResizeResult res = resize_shape_picture(cache.picture, cache.width, cache.height, s,
                                                 key.blur, original);
  if (res.attempted) g_brush.grain_countdown = g_tool.grain_interval;
  if (!res.grey) return false;
  clear_shape_plane();
  store_grey_shape(res.grey.get(), s, key);
  remember_shape(key);
  return true;
}

}  // namespace

void invalidate_brush_shape() {
  g_built = ShapeKey{};
  g_written_side = -1;
  g_recent.clear();
}

void set_brush_shape(const char* path, int32_t rotation) {
  guarded_void("SetBrushShape Excpt", [&] {
    if (!g_brush_planes.shape || g_page.max_dab <= 0) return;
    if (!path || std::strlen(path) <= 1) {
      draw_round(false);
      return;
    }
    // A picture that cannot be read or built leaves the round shape; its
    // temporaries are owned and already gone.
    const bool built = guarded_quiet(false, [&] {
      if (!cache_holds(path, rotation)) {
        if (g_brush_planes.shape_cache.picture) reset_cache_picture();
        load_shape_picture(path, rotation, false);
      }
      return picture_shape(false);
    });
    if (!built) draw_round(false);
  });
}

void set_brush_shape_original(const char* path, int32_t rotation) {
  guarded_void("SetBrushShape Excpt", [&] {
    if (!g_brush_planes.shape || g_page.max_dab <= 0) return;
    if (!path || std::strlen(path) <= 1) {
      draw_round(true);
      return;
    }
    // A picture that cannot be read or built leaves the round shape; its
    // temporaries are owned and already gone.
    const bool built = guarded_quiet(false, [&] {
      if (!cache_holds(path, rotation)) {
        if (g_brush_planes.shape_cache.picture) reset_cache_picture();
        load_shape_picture(path, rotation, true);
      }
      return picture_shape(true);
    });
    if (!built) draw_round(true);
  });
}

void unload_brush_shape() {
  guarded_void("MRL_UnloadBrushShape Excpt", [] {
    if (g_brush_planes.shape_cache.picture) reset_cache_picture();
  });
}

}  // namespace mrl

extern "C" {

void MRL_SetBrushShape(const char* path, int32_t rotation) {
  mrl::set_brush_shape(path, rotation);
}
void MRL_SetBrushShape_ORIGINAL(const char* path, int32_t rotation) {
  mrl::set_brush_shape_original(path, rotation);
}
void MRL_UnloadBrushShape(void) { mrl::unload_brush_shape(); }

}  // extern "C"
