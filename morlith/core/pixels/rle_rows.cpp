// Rows of the layers and of the selection mask in their run-length form, as
// the page files store them. A row is the page width; row numbers outside the
// page are refused, and slots whose plane is not of the page size are skipped.
#include <cstdint>

#include "morlith.h"
#include "morlith/core/page/frame.h"
#include "morlith/core/page/layers.h"
#include "morlith/core/mask/mask.h"
#include "morlith/core/pixels/rle_codec.h"

namespace mrl {
namespace {

bool page_row(int32_t row) { return g_page.width > 0 && row >= 0 && row < g_page.height; }

// The given row of a page-sized slot, or null.
uint16_t* layer_row(int32_t slot, int32_t row) {
  LayerRecord* rec = layer_slot(slot);
  if (!rec || !is_page_sized(rec) || !page_row(row)) return nullptr;
  return rec->pixels + static_cast<int64_t>(row) * rec->row_stride;
}

// The given row of the selection mask, or null.
uint16_t* mask_row(int32_t row) {
  if (!g_mask.mask || !page_row(row)) return nullptr;
  return g_mask.mask + static_cast<int64_t>(row) * g_page.width;
}

}  // namespace
}  // namespace mrl

extern "C" {

MRL_API int32_t MRL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t slot, int32_t row) {
  const uint16_t* px = mrl::layer_row(slot, row);
  if (!dst || !px) return 0;
  return mrl::rle_encode_rgba64_row(px, dst, mrl::g_page.width);
}

MRL_API void MRL_PutRGBA32LayerLineRLE(const uint8_t* runs, int32_t slot, int32_t row) {
  uint16_t* px = mrl::layer_row(slot, row);
  if (!runs || !px) return;
  const int32_t w = mrl::g_page.width;
  mrl::rle_decode_rgba32_row(runs, mrl::layer_row_capacity(w), px, w);
}

MRL_API int32_t MRL_GetMaskLineRLE(uint8_t* dst, int32_t row) {
  const uint16_t* px = mrl::mask_row(row);
  if (!dst || !px) return 0;
  return mrl::rle_encode_g16_row(px, dst, mrl::g_page.width);
}

MRL_API void MRL_PutMaskLineRLE(const uint8_t* runs, int32_t row) {
  uint16_t* px = mrl::mask_row(row);
  if (!runs || !px) return;
  const int32_t w = mrl::g_page.width;
  mrl::rle_decode_g8_row(runs, mrl::mask_row_capacity(w), px, w);
}

}  // extern "C"
