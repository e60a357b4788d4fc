/* Imaging layer: sharpening and detail enhancement (the plain 3 x 3 sharpen
 * is in tone_effects.h). The conventions of blur_effects.h hold: caller
 * planes, sizes checked first, non-zero on success, the target untouched on
 * failure; bpp 1, 3 or 4; src and dst must not overlap; off the image the
 * edge pixels are repeated, so a uniform image stays exactly uniform; results
 * rounded to the nearest unit and clamped to 0..255; NaN amounts count as 0.
 * Every call takes v - b, the detail of a value v over a blurred value b, and
 * adds some of it back. */
#ifndef MORLITH_ISL_SHARPEN_EFFECTS_H
#define MORLITH_ISL_SHARPEN_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* b the mean of the (2 radius + 1)^2 square (ISE3BlurImage), radius 0..2000;
 * on the channels of channel_mask v + 2 x amount x (v - b), amount 0..10
 * (clamped). Radius 0 or amount 0 copies. */
int32_t ISE3SharpenImage(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, int32_t bpp,
                         int32_t src_row, int32_t dst_row, int32_t radius, double amount,
                         uint32_t channel_mask);

/* Unsharp mask: b the Gaussian blur of standard deviation sigma
 * (is5_GaussianBlurImage); on the channels of channel_mask v + (v - b) x
 * amount where |v - b| > threshold (0..255), v elsewhere. amount 0..10
 * (clamped); amount 0 copies. */
int32_t IS3UnsharpMaskImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                            uint8_t* dst, int32_t dst_row, int32_t threshold, double amount,
                            double sigma, uint32_t channel_mask);

/* Adaptive unsharp mask: b the mean of the (2 radius + 1)^2 square (radius
 * 1..100, clamped); the colour channels (of 4-byte pixels the first three,
 * alpha copied) become v + amount x d x |d| / (|d| + threshold), d = v - b:
 * strong detail is sharpened by nearly the whole amount, faint detail (noise)
 * hardly at all; threshold 0..255 (clamped; 0 is the plain unsharp mask).
 * amount 0..10 (clamped); 0 copies. flags: 0. */
int32_t is5_AdaptiveUnsharpMask(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t threshold,
                                double amount, int32_t radius, uint32_t flags);

/* Detail enhancement: b an edge-preserving smoothing of the colour channels
 * (is5_BilateralFilterImage over radius 3 with range sigma `smoothing`,
 * 0.1..1000), so that edges do not get halos; the colour channels (alpha of
 * 4-byte pixels copied) become b + (v - b) x (1 + strength / 100), strength
 * 0..1000 percent (clamped). flags: 0. */
int32_t is6_EnhanceDetails(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                           uint8_t* dst, int32_t dst_row, int32_t strength, double smoothing,
                           uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
