/*
 * Holds the global layer table and the test for layers walkable with page geometry.
 */
#include "morlith/core/layers.h"

#include "morlith/core/frame.h"

namespace mrl {

LayerTable g_layers;

bool is_page_sized(const LayerRecord* rec) {
  return rec && rec->pixels && rec->width == g_page.width && rec->height == g_page.height &&
         rec->row_stride == g_page.width * 4;
}

}  // namespace mrl
