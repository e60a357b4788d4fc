/* Imaging layer: painterly and pattern effects. The conventions of imaging.h
 * hold (caller planes, sizes checked first, non-zero on success, the target
 * untouched on failure); in addition:
 * - "RGB" calls take 3 bytes a pixel (R, G, B); the others bpp 1, 3 or 4,
 *   and keep the alpha byte of 4-byte pixels where they say so.
 * - Brightness is the luma of the grey conversion,
 *   (77 R + 150 G + 29 B + 128) >> 8.
 * - Sizes are clamped before they size anything; src and dst must not
 *   overlap.
 * - Random choices draw from the layer's random source (random_source.h) in
 *   a fixed order: the same source state gives the same pixels. */
#ifndef MORLITH_ISL_ARTISTIC_EFFECTS_H
#define MORLITH_ISL_ARTISTIC_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Oil paint, src into dst: the pixels of the (2 radius + 1)^2 square around
 * each pixel (those inside the image) are sorted into `levels` bins of
 * brightness (1..256; bin = brightness x levels / 256); the pixel becomes the
 * mean colour of the fullest bin (of equally full bins, the darkest).
 * radius 1..100. options bit 0 (blend edges): the mean over the fullest bin
 * and its two neighbours, which softens the borders between strokes; bit 1
 * (enhance contrast): each channel then moves a quarter further from the
 * square's mean. */
int32_t ISE3OilPaintRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                        int32_t dst_row, int32_t radius, int32_t levels, uint32_t options);

/* Stipple, src into dst: a dot step and a filter step, in the order of mode
 * (1: filter first; any other value: dots first).
 * Dots: each pixel keeps its colour with probability (255 - brightness) / 255
 * and otherwise becomes paper white, one draw a pixel, rows top first; so
 * dark areas stay dense, light ones scatter, white and black stay as they are.
 * Filter: each channel over the (2 (size / 10) + 1)^2 square (size 0..100,
 * clamped; radius 0 leaves it out), inside the image, by blur_type: 0 the
 * mean, 1 the minimum, 2 the maximum, 3 the geometric mean
 * (exp(mean(ln(v + 1))) - 1), 4 the quadratic mean (sqrt(mean(v^2))); other
 * types fail. */
int32_t ISE3Stipple(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                    int32_t dst_row, int32_t size, int32_t blur_type, int32_t mode);

/* Scribble, src into dst (rows of w x 3 bytes): the picture redrawn as pen
 * strokes on white paper. w x h / 8 tries each pick a point (two draws for x,
 * two for y) and draw a stroke there with probability (255 - brightness) /
 * 256 (one draw), so dark areas get dense strokes and white stays white.
 * A stroke is 4..16 pixels long (one draw), in the picture's colour at its
 * point darkened by `darkness` percent (0..100; 100 is black), laid down by
 * keeping the darker value of each channel. Its direction, by mode: 0 along
 * the picture's contours (across its brightness gradient; a random direction
 * where it is flat), 1 horizontal, 2 vertical, 3 either diagonal at random
 * (cross-hatching); other modes act as 0; each tilted by up to +-0.15 radian
 * (one draw, and one more for a random or diagonal direction).
 * Mode 4 draws ink lines instead: sparse strokes along the picture's edges
 * on mid-grey paper (128, what a texturize mix leaves as it is), one try per
 * 16 pixels. A try draws, along the contour there, with a probability that
 * rises from 0 at the edge floor (a Sobel magnitude of the brightness of
 * three times the picture's mean, taken on every fourth pixel of every
 * fourth row before any smoothing, but at least 64: flat areas and grain
 * make none) to 1 at three times the floor.
 * filter_first non-zero (low byte): the picture is first smoothed over 5 x 5
 * squares, so only its broad shapes make strokes (and fewer edges make ink
 * lines). */
int32_t ISE3Scribble(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t mode,
                     int32_t filter_first, int32_t darkness);

/* Halftone in place: every colour channel (alpha of 4-byte pixels kept)
 * becomes a screen of round ink dots on a grid of cells 2 x size pixels
 * square (size 1..256, clamped), anchored at the top left. The cell's pixels
 * are ranked by the spot value 0.5 - (cos(pi u) + cos(pi v)) / 4 (u, v from
 * -1 to 1 across the cell; ties in pixel order), and a cell whose channel
 * mean is m inks (0) its (1 - m / 255) x cell^2 lowest-ranked pixels and
 * leaves the others paper (255), so a whole cell keeps its tone. smooth
 * non-zero (low byte) ramps the ink over the next ring of ranks instead.
 * Cells of paper and of full ink stay exactly 255 and 0. */
int32_t ISE3HalftoneImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t size,
                          int32_t smooth);

/* Mosaic in place: the image cut into size x size squares from the top left
 * (size 1..4096, clamped; the last row and column may be smaller), each
 * channel (alpha too) of every square set to its mean, rounded. */
int32_t ISE3MosaicImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t size);

#ifdef __cplusplus
}
#endif

#endif
