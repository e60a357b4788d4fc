/* Imaging layer: noise added to images, noise removed from them and noise
 * patterns generated. The conventions of imaging.h hold (caller planes, sizes
 * checked first, non-zero on success, the target untouched on failure); in
 * addition:
 * - bpp is 1, 3 or 4 (8-bit channels). channel_mask bit i selects channel i
 *   (alpha is bit 3 of a 4-byte pixel); the 256 bit of the version-5 callers
 *   is ignored; channels outside the mask are kept.
 * - Random choices draw from the layer's random source (random_source.h) in
 *   a fixed order: the same source state gives the same pixels.
 * - Results are rounded to the nearest unit and clamped to 0..255. Amounts
 *   and sizes are clamped before they size anything: NaN counts as 0. */
#ifndef MORLITH_ISL_NOISE_EFFECTS_H
#define MORLITH_ISL_NOISE_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- noise adders, in place ------------------------------------------- */

/* Each adds to every selected channel value a random amount of the given
 * variance (in squared 8-bit units, 0..1e6; 0 or less adds none) drawn from
 * one distribution, shifted to zero mean, plus `mean` where the call takes
 * one (-1e4..1e4). mono non-zero (low byte): one draw a pixel serves all its
 * selected channels, so the noise is grey; otherwise each channel draws its
 * own. Draws run pixel by pixel, rows top first. */
int32_t ISE3AddGaussianNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             double variance, double mean, int32_t mono, uint32_t channel_mask);
/* Negative exponential (exp(-x)) noise: bright outliers, many small darkenings. */
int32_t ISE3AddNegativeExpNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                double variance, int32_t mono, uint32_t channel_mask);
/* Rayleigh noise (the length of a random 2-D Gaussian step). */
int32_t ISE3AddRayleighNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                             double variance, int32_t mono, uint32_t channel_mask);
/* Uniform noise over an interval centred on `mean`. */
int32_t ISE3AddUniformNoise(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            double variance, double mean, int32_t mono, uint32_t channel_mask);

/* ---- noise removal ----------------------------------------------------- */

/* Removes specks in place: each selected channel value above the largest of
 * its (up to) eight neighbours' values drops to that largest, one below the
 * smallest rises to the smallest. Lone pixels take their surroundings' value;
 * edges, lines and uniform areas stay as they are. */
int32_t IS3DespeckleImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                          uint32_t channel_mask);

/* Dust and scratches, src into dst: m is the median of the channel over the
 * (2 radius + 1)^2 square around the pixel (the pixels inside the image; of
 * an even count, the lower middle value). Where |v - m| > threshold (0..255)
 * the value moves towards m by amount (0..1): v + (m - v) x amount; elsewhere
 * it stays. radius 1..1000 (below 1 copies). The cost per pixel hardly
 * depends on the radius. src and dst must not overlap. */
int32_t ISE3DustAndScratches(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                             int32_t src_row, int32_t dst_row, int32_t radius, int32_t threshold,
                             double amount, uint32_t channel_mask);

/* ---- noise patterns ---------------------------------------------------- */

/* Lays coloured noise over an RGB image in place: every pixel becomes
 * v + (c - v) x n, c the colour (R | G << 8 | B << 16) and n in 0..1 a noise
 * field of the type: 0 Perlin (gradient noise of features `size` pixels
 * across, at least 2), 1 Hugo (four octaves of it, the first `size` pixels
 * across, each next half the size and half the weight), 2 Gaussian,
 * 3 negative exponential, 4 Rayleigh, 5 uniform (one zero-mean, unit-variance
 * draw of that kind for every square of `size` pixels (at least 1), n = 0.5 +
 * draw / 6). size 0..4096. Other types fail. */
int32_t ISE3GenerateColoredNoise(uint8_t* rgb, int32_t w, int32_t h, int32_t row, uint32_t colour,
                                 int32_t size, int32_t type);

/* Fractal gradient noise into a grey plane: `octaves` (1..16) layers, the
 * first of features 4 + 252 x scale pixels across (scale 0..1), each next
 * half as large and weighted 0.5^(smoothness / 5) of the previous one
 * (smoothness 0..20: 0 weighs them all alike, 10 a quarter each); layers
 * finer than 2 pixels are left out. The sum is scaled to 0..255. */
int32_t ISE3GenerateHugoNoise(uint8_t* grey, int32_t w, int32_t h, int32_t row, int32_t octaves,
                              double smoothness, double scale);
/* Gradient noise into a grey plane, features 4 + 252 x scale pixels across
 * (scale 0..1), 0..255 around a middle grey. */
int32_t ISE3GeneratePerlinNoise(uint8_t* grey, int32_t w, int32_t h, int32_t row, double scale);

#ifdef __cplusplus
}
#endif

#endif
