/* Imaging layer: stylizing effects: edge detection, deinterlacing, image
 * statistics and the local enhancement built on them, and glows. The
 * conventions of imaging.h hold (caller planes, sizes checked first, non-zero
 * on success, the target untouched on failure). Results computed in floating
 * point are rounded to the nearest unit and clamped to 0..255. */
#ifndef MORLITH_ISL_STYLIZE_EFFECTS_H
#define MORLITH_ISL_STYLIZE_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- edges --------------------------------------------------------------- */

/* Canny edges of a grey plane (w x h bytes, rows w bytes apart) into `edges`
 * (the same form; it may be the grey plane itself): 255 on an edge, 0
 * elsewhere. The plane is smoothed with a Gaussian of standard deviation
 * sigma (0.05..100, clamped; NaN counts as 0.05), its Sobel gradient taken
 * (edges repeated), thinned to the local maxima across each edge (one pixel
 * wide), and kept by hysteresis: a gradient of at least high x the image's
 * largest gradient starts an edge, which runs on through touching pixels of at
 * least low x that largest gradient. high and low are limited to 0..1 (NaN
 * counts as 0), low to at most high; a flat plane has no edges. */
int32_t ISE3CannyEdgeDetector(const uint8_t* grey, int32_t w, int32_t h, uint8_t* edges,
                              double sigma, double high, double low);

/* ---- interlaced frames --------------------------------------------------- */

/* Rebuilds one field of an interlaced image in place. mode bit 2 (4) keeps
 * the odd rows (1, 3, ...) and rebuilds the even ones, else the even rows are
 * kept and the odd ones rebuilt; bit 0 (1) makes each rebuilt row the mean of
 * the kept rows above and below it (halves up), else a copy of the kept row
 * above it. A rebuilt row with one kept neighbour copies it; an image without
 * a kept row stays as it is. Other bits are ignored. bpp 1, 3 or 4. */
int32_t IS3Deinterlace(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, int32_t mode);

/* ---- image statistics ----------------------------------------------------- */

/* The mean (respectively the standard deviation over all pixels, dividing by
 * their number) of each channel of the mask into result[channel]; result has
 * room for four values, and the entries of channels outside the image or the
 * mask are 0. bpp 1, 3 or 4. */
int32_t ISE40_FindImageMean(const uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            double* result, uint32_t channel_mask);
int32_t ISE40_FindImageStandardDeviation(const uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                         int32_t row, double* result, uint32_t channel_mask);

/* Local enhancement by neighbourhood statistics, src into dst: a value v of a
 * selected channel c whose size x size neighbourhood (the windows of
 * neighbourhood_effects.h, cut at the edges; size 1..255, clamped) has the
 * mean m and standard deviation s becomes gain x v when
 *   m <= k0 x means[c]  and  k1 x deviations[c] <= s <= k2 x deviations[c]
 * (a dark area of moderate local contrast, measured against the image's own
 * statistics, which the caller passes; four entries each) and stays v
 * otherwise. Channels outside the mask are copied. bpp 1, 3 or 4; src and dst
 * must not overlap. NaN parameters fail. */
int32_t ISE40_LocalHistogramEnhancement(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                        int32_t src_row, uint8_t* dst, int32_t dst_row,
                                        int32_t size, const double* means,
                                        const double* deviations, double k0, double k1,
                                        double k2, double gain, uint32_t channel_mask);

/* ---- glows (RGBA images, in place) ---------------------------------------- */

/* The glow of a shape, by its alpha: the alpha (for the inner glow, the
 * transparency) is spread by size / 2 pixels (a maximum filter of that size)
 * and softened by a Gaussian of standard deviation size / 4, so the glow is
 * nearly full at the shape's edge and fades out about `size` pixels away
 * from it. Its coverage is that spread value x opacity (0..1, clamped; NaN
 * counts as 0). colour: R | G << 8 | B << 16.
 * - Outer: the image is laid over the glow colour at that coverage, so the
 *   glow shows around the shape and through its translucent parts.
 * - Inner: the colour moves toward the glow colour by the coverage and the
 *   alpha stays, so the glow shows inside the shape along its edges.
 * size 0..1000 (clamped); size 0 or opacity 0 changes nothing. The two last
 * values are unused (0). */
int32_t ISE40_InnerGlowRGBA(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t size,
                            double opacity, uint32_t colour, int32_t unused1, int32_t unused2);
int32_t ISE40_OuterGlowRGBA(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t size,
                            double opacity, uint32_t colour, int32_t unused1, int32_t unused2);

#ifdef __cplusplus
}
#endif

#endif
