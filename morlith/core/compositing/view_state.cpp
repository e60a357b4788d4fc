/*
 * Holds the renderer's global view and checkerboard state, registered with the engine's state
 * owner so that its reset restores the struct defaults.
 */
#include "morlith/core/compositing/view.h"
#include "morlith/core/page/engine_state.h"

namespace mrl {

ViewState g_view;
TransCheckerColor g_checker;

namespace {

void reset_view_state() {
  g_view = ViewState{};
  g_checker = TransCheckerColor{};
}

const bool g_view_registered =
    own_state("view", StateLayer::core, 50, reset_view_state, {held(g_view), held(g_checker)});

}  // namespace

// View size, area of interest and checkerboard greys are left as they are.
void reset_view() {
  g_view.int_zoom = 1;
  g_view.float_zoom = 1.0f;
  g_view.offset_x = 0;
  g_view.offset_y = 0;
}

}  // namespace mrl
