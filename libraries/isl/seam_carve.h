/* Content-aware width change by seams (effects library, version 4).
 *
 * A seam is a path of one pixel per row, each pixel touching the one above it
 * (same column or a diagonal neighbour). Seams follow the lowest energy: the
 * sum over the channels of the central differences across and down, edges
 * repeated. Removing a seam narrows the image by one column; inserting one
 * widens it by a column whose pixels are the rounded mean of the seam pixel and
 * its right neighbour. Insertion places the seams that successive removals
 * would take first, so a widening does not stretch one seam over and over;
 * widenings beyond the image's own width are done in rounds. */
#ifndef MORLITH_ISL_SEAM_CARVE_H
#define MORLITH_ISL_SEAM_CARVE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Bit of the flags: the protection map is a selection mask, where 0xFFFF
 * leaves a pixel free and lower values protect it (protection 0xFFFF - value);
 * without it the map's values are the protection itself. */
#define ISE_SEAM_MAP_IS_SELECTION 1u

/* src: w x h pixels of bpp (1, 3 or 4) bytes, rows src_row bytes apart.
 * map: an optional protection plane of w x h 16-bit values, map_row values a
 *   row (null or map_row 0: none).
 * dst: the result, (w + delta) x h pixels, rows dst_row bytes apart; it must
 *   not overlap src. delta < 0 removes seams, delta > 0 inserts them, 0 copies.
 * protect_weight: how strongly protection repels seams, in thousandths; from
 *   1000 on (callers pass 1000) a seam crosses a protected pixel only where
 *   every seam must, and always the least protection it can. Below, each unit of
 *   protection (its high byte) costs protect_weight / 1000 of the most energy a
 *   seam can gather, so protection yields to very strong edges. 0 ignores the map.
 * Returns 1 with dst written, 0 (dst untouched) for bad planes, a result
 * width outside 1 .. 2^20 or a map row shorter than w. */
int32_t ISE40_SeamCarve(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        const uint16_t* map, int32_t map_row, uint8_t* dst, int32_t dst_row,
                        int32_t delta, int32_t protect_weight, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
