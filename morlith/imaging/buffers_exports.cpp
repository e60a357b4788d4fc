// Exports of the work, tool and filter buffers.
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/page_buffers.h"

using namespace mrl;

extern "C" {

// Each export hands its work to guarded_void under its own message, so a failure is caught there
// rather than crossing the C interface.
void MRL_IPLAllocWrkBuffer(int32_t index) {
  guarded_void("IPLAllocWrkBuffer32 Excpt", [&] { alloc_work_buffer(index); });
}

void MRL_IPLFreeWrkBuffer32(int32_t index) {
  guarded_void("IPLFreeWrkBuffer32 Excpt", [&] { free_work_buffer(index); });
}

// Goes through the single-slot export for each index from 0 to kWorkBuffers - 1, so each free is
// guarded on its own and a failure in one does not stop the rest.
void MRL_IPLFreeAllWrkBuffer32(void) {
  for (int32_t i = 0; i < kWorkBuffers; ++i) MRL_IPLFreeWrkBuffer32(i);
}

void MRL_IPLAllocSrcBuffer32(void) {
  guarded_void("IPLAllocSrcBuffer32 Excpt", [&] {
    // The slot is filled from the current layer only when alloc_page_slot reports success; 4 is
    // the bytes per pixel, as 3 is for the 24-bit slots.
    if (alloc_page_slot(g_imaging.ipl_src32, 4)) fill_rgba32_from_layer(g_imaging.ipl_src32);
  });
}

// These three call straight through, with no guard of their own.
void MRL_IPLUpdateSrcBuffer32(void) { update_src_buffer32(); }

void MRL_IPLSetSrcBuffer32(const uint8_t* image) { set_buffer_from(g_imaging.ipl_src32, image); }

void MRL_ApplyMaskToAlpha_IPLSrcRGBA(void) { apply_mask_to_src_alpha(); }

void MRL_IPLFreeSrcBuffer32(void) {
  // The 32-bit filter slots are released through free_filter_buffer, while the 24-bit and tool
  // slots use free_buffer_slot.
  guarded_void("IPLFreeSrcBuffer32 Excpt", [&] { free_filter_buffer(g_imaging.ipl_src32); });
}

void MRL_IPLAllocDstBuffer32(void) {
  // Destination slots are allocated but left unfilled.
  guarded_void("IPLAllocDstBuffer32 Excpt", [&] { alloc_page_slot(g_imaging.ipl_dst32, 4); });
}

void MRL_IPLSetDstBuffer32(const uint8_t* image) { set_buffer_from(g_imaging.ipl_dst32, image); }

void MRL_IPLFreeDstBuffer32(void) {
  guarded_void("IPLFreeDstBuffer32 Excpt", [&] { free_filter_buffer(g_imaging.ipl_dst32); });
}

void MRL_IPLAllocSrcBuffer24(void) {
  guarded_void("IPLAllocSrcBuffer24 Excpt", [&] {
    if (alloc_page_slot(g_imaging.ipl_src24, 3)) fill_rgb24_from_layer(g_imaging.ipl_src24);
  });
}

void MRL_IPLFreeSrcBuffer24(void) {
  guarded_void("IPLFreeSrcBuffer24 Excpt", [&] { free_buffer_slot(g_imaging.ipl_src24); });
}

void MRL_IPLAllocDstBuffer24(void) {
  guarded_void("IPLAllocDstBuffer24 Excpt", [&] { alloc_page_slot(g_imaging.ipl_dst24, 3); });
}

void MRL_IPLFreeDstBuffer24(void) {
  guarded_void("IPLFreeDstBuffer24 Excpt", [&] { free_buffer_slot(g_imaging.ipl_dst24); });
}

void MRL_ToolAllocSrcBuffer32(void) {
  guarded_void("ToolAllocSrcBuffer32 Excpt", [&] {
    if (alloc_page_slot(g_imaging.tool_src32, 4)) fill_rgba32_from_layer(g_imaging.tool_src32);
  });
}

void MRL_ToolFreeSrcBuffer32(void) {
  guarded_void("ToolFreeSrcBuffer32 Excpt", [&] { free_buffer_slot(g_imaging.tool_src32); });
}

void MRL_ToolAllocDstBuffer32(void) {
  guarded_void("ToolAllocDstBuffer32 Excpt", [&] { alloc_page_slot(g_imaging.tool_dst32, 4); });
}

void MRL_ToolFreeDstBuffer32(void) {
  guarded_void("ToolFreeDstBuffer32 Excpt", [&] { free_buffer_slot(g_imaging.tool_dst32); });
}

}  // extern "C"
