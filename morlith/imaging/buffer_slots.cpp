/*
 * Holds the engine's single set of imaging buffer slots and frees a slot, resetting it to a null
 * pointer and zero size.
 */
#include <initializer_list>

#include "morlith/core/alloc.h"
#include "morlith/imaging/buffers.h"

namespace mrl {

ImagingBuffers g_imaging;

void free_buffer_slot(BufferSlot& slot) {
  heap_free(slot.data);
  slot.data = nullptr;
  slot.size = 0;
}

void free_filter_buffers() {
  for (BufferSlot* s : {&g_imaging.ipl_src32, &g_imaging.ipl_dst32, &g_imaging.ipl_src24, &g_imaging.ipl_dst24})
    free_buffer_slot(*s);
}

}  // namespace mrl
