/* Imaging layer: relief and texture effects: bevelled edges, emboss, crackle,
 * fingerprint ridges and gauze. The conventions of imaging.h hold (caller
 * planes, sizes checked first, non-zero on success, the target untouched on
 * failure); in addition:
 * - "RGB" calls take 3 bytes a pixel (R, G, B); grey planes 1 byte a pixel.
 * - Light directions are counter-clockwise on screen from +x (0 = light from
 *   the right, a quarter turn = from the top); an elevation is the light's
 *   angle above the picture.
 * - Angles, depths and sizes are clamped before they are used: NaN counts as
 *   the neutral value each call names, and values beyond the ranges below
 *   count as the range's end.
 * - Results are rounded to the nearest unit and clamped to 0..255. Large
 *   images are split among the OpenMP threads; the result does not depend on
 *   their number. Random choices draw from the layer's random source
 *   (random_source.h) in a fixed order, before any pixel is written. */
#ifndef MORLITH_ISL_RELIEF_EFFECTS_H
#define MORLITH_ISL_RELIEF_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A bevelled frame shaded in place along the four edges of the image: the
 * pixels less than `width` pixels from an edge (0..half the smaller side)
 * belong to the band of the nearest edge, and pixels as near to two edges
 * (the mitre of a corner) take the mean of both bands' light. Each band's
 * light level (left, top, right, bottom: 0..255, NaN as 128) moves its
 * colour channels toward white above 128 and toward black below it, by
 * (level - 128) / 127 of the way (255 white, 1 black; 128 leaves the band as
 * it is). smoothness (0..500, NaN as 0) rounds the bevel: the inner
 * smoothness / 500 of the band fades the light out toward the inside with a
 * cosine, so 0 gives flat bands with hard inner edges and 500 bands that fade
 * from the outer edge all the way in. bpp 1, 3 or 4 (alpha kept). width 0
 * changes nothing. flags: 0. */
int32_t ISE3ShadeBevelEdge(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t width,
                           int32_t bpp, uint32_t flags, double left, double top, double right,
                           double bottom, double smoothness);

/* Embosses the colours of src by the relief of a grey height map (w x h, one
 * byte a pixel, 255 highest) into dst: the map is a surface of height
 * depth x value / 255 pixels (depth 0..255, negative as 0; its slopes taken
 * by the 3 x 3 Sobel operator, edges repeated) lit from the azimuth (radians,
 * any finite value; NaN as 0) at the elevation (radians 0..pi, NaN as 0;
 * beyond a quarter turn the light passes over to the opposite side). Each
 * colour channel is raised by 255 x (lit - flat): lit is the cosine between
 * the surface's normal and the light, flat the same for a flat surface
 * (sin elevation). Flat areas of the map, and depth 0, keep src's colours
 * exactly; slopes facing the light brighten, slopes facing away darken. src
 * and dst are R, G, B and may be the same plane; the map must not overlap
 * dst. */
int32_t IS3EmbossRGB(const uint8_t* height, int32_t w, int32_t h, int32_t height_row,
                     double azimuth, double elevation, int32_t depth, const uint8_t* src,
                     int32_t src_row, uint8_t* dst, int32_t dst_row);

/* Crackle, src into dst: the picture crazed like old varnish. The cracks are
 * the borders between cells grown around one random point in each square of
 * a grid (two draws a square, rows top first, x before y); the grid's side
 * by mode: 0 fine (8 pixels), 1 medium (16), 2 coarse (32); other modes
 * count as the nearest of these. Each crack is about side / 8 pixels wide
 * (at least 1.5) with soft sides, and darkens the colour by `amount` percent
 * at its middle (0..100; 0 changes nothing, 100 black). relief non-zero (low
 * byte): each cell is also raised like a tile, its rim lit from the top left
 * (brighter on the side facing the light, darker on the other) by the same
 * amount. src and dst must not overlap. */
int32_t ISE3CrackleRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                       int32_t dst_row, int32_t mode, int32_t amount, int32_t relief);

/* Fingerprint ridges of a grey plane into `out` (the same form; it may be
 * the grey plane itself): the plane smoothed by two passes of a box of
 * radius `smoothing` (0..50, clamped), then each value v becomes a ridge
 * profile of 2 + 0.3 x density ridges across the range 0..255 (density
 * 0..100, NaN as 0): 127.5 + 127.5 cos(2 pi ridges v / 255), so the ridges
 * run along the picture's contours, closer where it changes fast. hard
 * non-zero (low byte): every value becomes 255 where that cosine is at least
 * 0 and 0 elsewhere. A flat plane gives a flat result. */
int32_t ISE3Fingerprint(const uint8_t* grey, int32_t w, int32_t h, int32_t grey_row, uint8_t* out,
                        int32_t out_row, double density, int32_t smoothing, int32_t hard);

/* Gauze, src into dst: the picture seen through fine cloth. A copy blurred
 * with a Gaussian of standard deviation 25 x blur pixels (blur 0.01..1, NaN
 * as 0.01) is laid over it by mode: 0 screen (a soft glow), 1 multiply (a
 * soft shade), 2 normal (plain soft focus); other modes count as 0. The
 * result moves back toward the sharp picture by `sharpness` (0..1: 1 keeps
 * the picture as it is), then its contrast about mid grey grows by
 * 1 + clarity (clarity 0..1; 0 changes nothing). NaN sharpness and clarity
 * count as 0. src and dst must not overlap. */
int32_t ISE3GauzyRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row, uint8_t* dst,
                     int32_t dst_row, double blur, double sharpness, double clarity, int32_t mode);

#ifdef __cplusplus
}
#endif

#endif
