#include "morlith/core/compositing/view.h"

namespace mrl {

ViewState g_view;
TransCheckerColor g_checker;

void reset_view() {
  g_view.int_zoom = 1;
  g_view.float_zoom = 1.0f;
  g_view.offset_x = 0;
  g_view.offset_y = 0;
}

}  // namespace mrl
