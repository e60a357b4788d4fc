// Layer merging: the rectangle worker, whole-layer and paint-layer merges,
// flattening the layer stack and merging 8-bit page buffers into a layer.
#pragma once

#include <cstdint>

#include "morlith/core/page/layers.h"

namespace mrl {

// Composites the width x height rectangle of src at (src_x, src_y) onto dst at
// (dst_x, dst_y); strides are in 16-bit values. mask (read at the source's
// coordinates with the source's stride) acts only when mask_kind is 73. Both
// rectangles must lie inside their planes: callers clip. Rows run in parallel
// when the planes do not overlap; the result is the same as row by row.
void MergeRGBA64(const uint16_t* src, int32_t src_x, int32_t src_y, int32_t width, int32_t height,
                 int32_t src_stride, const uint16_t* mask, uint16_t* dst, int32_t dst_x,
                 int32_t dst_y, int32_t dst_stride, int32_t mode, int32_t mask_kind, int32_t opacity,
                 int32_t strength, uint8_t alpha_lock, uint8_t same_alpha_mode);

// Merges a page-sized RGBA32 buffer (rows of page width x 4 bytes, each byte v
// taken as v << 8) into a page-sized plane with strength 255, row by row
// without a page-sized temporary plane.
void MergeRGBA32IntoLayer(const uint8_t* buffer, uint16_t* dst, int32_t mode, int32_t mask_kind,
                          int32_t opacity, uint8_t alpha_lock);
// Same into a layer record, clipped to the part of the page the record holds.
void MergeRGBA32IntoLayer(const uint8_t* buffer, LayerRecord& dst, int32_t mode, int32_t mask_kind,
                          int32_t opacity, uint8_t alpha_lock);

// The engine functions behind the merge exports (slots are checked and every
// rectangle is clipped to the page and the planes involved).
void merge_layer(int32_t src_slot, int32_t dst_slot);
void merge_layer_into_rect(int32_t slot, uint16_t* buffer, int32_t x, int32_t y, int32_t width,
                           int32_t height);
void merge_rect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);
void merge_paint_layer(int32_t slot);
void merge_rgba32_layer(const uint8_t* buffer, int32_t slot, int32_t mode, int32_t opacity);

}  // namespace mrl
