// Page lifecycle: creating, resizing and deleting the one open page and the
// page-sized and dab-sized planes it owns.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "morlith.h"
#include "morlith/core/page/alloc.h"
#include "morlith/core/brush/blend_buffers.h"
#include "morlith/core/brush/brush.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/history/undo.h"
#include "morlith/core/compositing/view.h"
#include "morlith/core/page/page_buffers.h"

namespace mrl {

namespace {

// A side outside 0..10000 becomes 100; 0 is accepted.
int32_t checked_side(int32_t v) { return (v < 0 || v > kMaxPageSide) ? kDefaultPageSide : v; }

// The dab size N is kept to values whose square stride (N x 4) fits in 32 bits.
int32_t checked_dab(int32_t n) {
  return std::clamp<int32_t>(n, 0, std::numeric_limits<int32_t>::max() / 4);
}

// Direct allocation of a plane made with the page: a failure stops the page
// operation at this step (the guard turns it into the operation's text).
template <class T>
T* direct_plane(uint64_t elements) {
  void* p = heap_alloc(elements * sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <class T>
void free_plane(T*& p) {
  heap_free(p);
  p = nullptr;
}

void free_layer_planes() {
  for (auto& rec : g_layers.slots) free_plane(rec.pixels);
}

// The undo side of the page: back buffers, every step's copies, the history.
void free_undo_planes() {
  free_plane(g_undo_back.layer);
  free_plane(g_undo_back.mask);
  free_all_undo_steps();
  MRL_ClearUndo();
  g_undo.used = 0;
}

// Frees what deletion and resizing free before the page-sized planes are rebuilt.
void free_page_planes() {
  free_plane(g_mask.mask);
  delete_texture();
  free_undo_planes();
  set_blend_buffer_count(0);
  free_plane(g_layers.paint.pixels);
  free_brush_page_planes();
}

// The steps page creation and resizing share, from the grain patterns on.
void build_page_planes() {
  const int32_t w = g_page.width;
  const int32_t h = g_page.height;
  const uint64_t pixels = pixel_count(w, h);

  // Grain patterns (undo-reducing, a failure stays null) and the brush shape (direct).
  if (!alloc_brush_page_planes(g_page.max_dab)) throw std::bad_alloc();

  set_blend_buffer_count(1);

  // The selection mask: everything paintable, switched on. A plane left from a
  // page that was not deleted is replaced, not leaked.
  free_plane(g_mask.mask);
  g_mask.mask = direct_plane<uint16_t>(pixels);
  std::fill_n(g_mask.mask, pixels, static_cast<uint16_t>(0xFFFF));
  g_mask.enabled = 1;

  g_brush.tracing = 0;

  free_plane(g_undo_back.layer);
  g_undo_back.layer = direct_plane<uint16_t>(pixels * 4u);
  free_plane(g_undo_back.mask);
  g_undo_back.mask = direct_plane<uint16_t>(pixels);

  MRL_ClearUndo();
  g_undo.used = static_cast<int32_t>(pixels * 10u / 1024u);

  make_rand_array_byte(g_brush_planes.rand_a, 255, kRandArrayLength);
  make_rand_array_byte(g_brush_planes.rand_b, 254, kRandArrayLength);
}

}  // namespace

void create_image(void* window, int32_t width, int32_t height, int32_t max_dab) {
  guarded_void("CreateImage Excpt", [&] {
    const int32_t w = checked_side(width);
    const int32_t h = checked_side(height);
    const int32_t n = checked_dab(max_dab);
    g_page.window = window;
    g_page.width = w;
    g_page.height = h;
    g_page.row_stride = w * 4;
    g_page.max_dab = n;
    g_page.square_stride = n * 4;

    reset_view();

    // Every slot loses its plane; its flags, opacity, mode and extents stay.
    free_layer_planes();
    g_layers.current = nullptr;

    build_page_planes();

    // Filter buffers of an earlier page are freed, so none is left unreachable.
    free_filter_buffers();
  });
}

void new_size(void* window, int32_t width, int32_t height, int32_t max_dab) {
  guarded_void("NewSize Excpt", [&] {
    const int32_t w = checked_side(width);
    const int32_t h = checked_side(height);
    const int32_t n = checked_dab(max_dab);
    g_page.window = window;
    g_page.width = w;
    g_page.height = h;

    free_page_planes();
    free_filter_buffers();

    g_page.row_stride = w * 4;
    g_page.max_dab = n;
    g_page.square_stride = n * 4;
    reset_view();

    build_page_planes();
  });
}

void delete_image() {
  guarded_void("DeleteImage Excpt", [&] {
    free_page_planes();
    for (int32_t slot = 0; slot < kLayerSlots; ++slot) MRL_DeleteLayer(slot);
    free_filter_buffers();
  });
}

namespace {

// First of core's resets: the page goes the way the engine always frees it
// (every page plane, the undo steps, the blend buffers, the layer planes, the
// paint layer), before any area restores its records.
void free_page() {
  delete_image();
  MRL_DeletePaintLayer();
}

const bool g_page_registered = own_state("page planes", StateLayer::core, 5, free_page, {});

}  // namespace

}  // namespace mrl

extern "C" {

void MRL_CreateImage(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused) {
  (void)unused;
  mrl::create_image(window, width, height, max_dab);
}

void MRL_NewSize(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused) {
  (void)unused;
  mrl::new_size(window, width, height, max_dab);
}

void MRL_DeleteImage(void) { mrl::delete_image(); }

}  // extern "C"
