/* Imaging layer: tone and colour adjustments of 8-bit images.
 *
 * The conventions of imaging.h hold: caller pixel arrays, sizes checked before
 * memory is touched, 1 on success and 0 (image untouched) on failure. Unless a
 * call says otherwise an image is 3 bytes a pixel (R, G, B) or 4 (R, G, B, A),
 * and the alpha byte of 4-byte pixels is never changed.
 *
 * Brightness, wherever a call speaks of it, is the luma of the grey
 * conversion: (77 R + 150 G + 29 B + 128) >> 8 (the byte itself for 1-byte
 * pixels). Results computed in floating point are rounded to the nearest byte
 * and clamped to 0..255. Settings that leave an image as it is (brightness and
 * contrast 0, gamma 1, saturation factor 1, vibrance 0, tint 0, a full-range
 * threshold, colour balance 0) leave every byte exactly as it was.
 *
 * Channel masks: bit i selects channel i (1 red, 2 green, 4 blue, 8 alpha);
 * the version-5 and version-6 calls take the same bits with 256 added.
 *
 * Large images are processed by rows on several threads; each call returns
 * when all of its rows are done. */
#ifndef MORLITH_TONE_EFFECTS_H
#define MORLITH_TONE_EFFECTS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- curves: one table per channel ------------------------------------- */

/* brightness and contrast in -1..1 (clamped; 0 and 0 change nothing): each
 * colour value v becomes (v + 255 brightness - 127.5) k + 127.5 with
 * k = 1 + contrast for a lower contrast and 1 / (1 - contrast) for a higher
 * one (contrast 1 is a threshold at mid-grey, -1 a flat mid-grey). flags: 1
 * (colour only; the alpha is never changed). */
int32_t IS3AdjustBrightnessContrast(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    double brightness, double contrast, uint32_t flags);

/* Each colour value v becomes 255 (v / 255)^(1 / gamma): above 1 brightens,
 * below 1 darkens, 1 changes nothing. gamma is limited to 0.01..100 (0 gives
 * the darkest curve); NaN fails. flags: 0. */
int32_t IS3AdjustGamma(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, double gamma,
                       uint32_t flags);

/* luts[c] (256 entries) replaces the value of channel c, for c < bpp; a null
 * table leaves its channel alone; also the alpha of 4-byte pixels when its
 * table is given. bpp 1, 3 or 4. flags: 0. */
int32_t IS40_ApplyLUTsToImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              const uint8_t* const* luts, uint32_t flags);

/* Colour values become 255 - v (bpp 1: the byte). flags: 0. */
int32_t ISE3InvertImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                        uint32_t flags);
/* The version-4 form: with bit 0 of flags set the colour values become
 * 255 - v and the alpha of 4-byte pixels stays (as ISE3InvertImage); with it
 * clear every byte is inverted, the alpha too. */
int32_t ISE40_InvertImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                          uint32_t flags);

/* 3-byte pixels: each channel keeps `levels` evenly spaced values (0 and 255
 * among them): v becomes the nearest byte to q x 255 / (levels - 1) with
 * q = v x levels / 256 (integer division). levels is limited to 2..256, so
 * 0 and 1 give two values per channel and 256 changes nothing. */
int32_t ISE3PosterizeRGB(uint8_t* img, int32_t w, int32_t h, int32_t row, int32_t levels);

/* Colour values above the threshold become 255 - v, the others stay. The
 * threshold is limited to 0..255, and 0 (what callers pass for no setting of
 * their own) stands for the usual mid-grey threshold 128; 255 changes
 * nothing. */
int32_t ISE3SolarizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                          int32_t threshold);

/* On the channels of channel_mask (alpha included when bit 8 is set): values
 * below lo become 0, then values above hi become 255, the rest stay. lo and hi
 * are limited to 0..255; lo 0 and hi 254 or 255 change nothing, lo above hi
 * makes a two-valued threshold at lo. */
int32_t ISE3ThresholdFilter(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                            int32_t lo, int32_t hi, uint32_t channel_mask);

/* Colour balance of shadows, midtones and highlights, each shift -100..100
 * (clamped; nominally -50..50) for red, green and blue. A channel value v, at
 * l = v / 255, moves by 2.55 (shadows (1 - l)^2 + midtones 4 l (1 - l) +
 * highlights l^2); then density d (-100..100, clamped) darkens (d > 0) or
 * lightens (d < 0) with the curve 255 (x / 255)^(2^(d / 50)), which keeps black
 * and white. All zero changes nothing. flags: 0. */
int32_t ISE40_AdjustImageColorBalance(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                      int32_t mid_r, int32_t mid_g, int32_t mid_b, int32_t shadow_r,
                                      int32_t shadow_g, int32_t shadow_b, int32_t high_r,
                                      int32_t high_g, int32_t high_b, int32_t density,
                                      uint32_t flags);

/* ---- brightness and channel histograms --------------------------------- */

/* hist[0..255] := the number of pixels of each brightness. mode: 2 (the luma
 * above; no other mode exists). */
int32_t is5_GetBrightnessHistogram(const uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                   int32_t row, uint64_t* hist, int32_t mode);

/* Histogram equalisation of the band lo..hi (each limited to 0..255, swapped
 * when lo > hi): values inside the band are spread over it by their
 * cumulative count, values outside stay; 0..255 equalises the whole range. A
 * band that holds one value only stays.
 * - per channel: each channel of channel_mask by its own histogram;
 * - brightness: the brightness histogram; each colour channel of
 *   channel_mask moves by the change of its pixel's brightness (alpha bit
 *   ignored). */
int32_t IS40_HistogramEqualizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                    int32_t lo, int32_t hi, uint32_t channel_mask);
int32_t IS40_BrightnessHistogramEqualizeImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                              int32_t row, int32_t lo, int32_t hi,
                                              uint32_t channel_mask);

/* Histogram stretch between two percentiles, low and high (0..100, clamped):
 * the value at the low percentile becomes 0 and the value at the high one
 * 255, linearly between, clamped outside (0 and 100 stretch the darkest value
 * to the brightest one). When the two values are not in rising order the image
 * stays.
 * - per channel: each channel of channel_mask by its own histogram;
 * - brightness: on the brightness; colour channels move by the change of
 *   their pixel's brightness;
 * - in HSL: on the HSL lightness (max + min) / 2; hue and saturation kept.
 * `unused` and `flags`: 0. */
int32_t IS40_HistogramStretchImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                   double low, double high, uint32_t unused,
                                   uint32_t channel_mask);
int32_t IS40_BrightnessHistogramStretchImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                             int32_t row, double low, double high,
                                             uint32_t unused, uint32_t flags);
int32_t IS3BrightnessHistogramStretchImageInHSL(uint8_t* img, int32_t w, int32_t h, int32_t bpp,
                                                int32_t row, double low, double high,
                                                uint32_t flags);

/* ---- saturation, hue and toning ---------------------------------------- */

/* Each colour value v of a pixel of brightness Y becomes Y + (v - Y) x factor:
 * 1 changes nothing, 0 gives grey, above 1 saturates, below 0 turns colours
 * to the opposite hue. Grey pixels stay as they are. factor is limited to
 * -100..100; NaN fails. */
int32_t IS3ModifyImageSaturation(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                                 double factor);

/* Saturation that favours dull colours: factor 1 + (amount / 10)(1 - s),
 * s = (max - min) / 255 of the pixel, applied as IS3ModifyImageSaturation.
 * amount -10..10 (clamped): 10 doubles the colour of dull pixels and leaves
 * fully saturated ones, -10 turns dull pixels grey; 0 changes nothing.
 * flags: 0. */
int32_t is6_Vibrance(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row, double amount,
                     uint32_t flags);

/* Turns the colour of every pixel about the grey axis in the YIQ plane (the
 * tint of a video signal) by `degrees` (any integer; taken modulo 360): the
 * YIQ brightness (0.299 R + 0.587 G + 0.114 B) is kept up to clipping, grey
 * pixels stay, 0 changes nothing. flags: 0. */
int32_t ISE3AdjustTint(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                       int32_t degrees, uint32_t flags);

/* Tones the image with one colour (R | G << 8 | B << 16): a pixel of
 * brightness Y gets the ramp from black (Y 0) through the colour (Y 127..128)
 * to white (Y 255). flags: 0. */
int32_t is5_DuotoneImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                         uint32_t colour, uint32_t flags);

/* ---- neighbourhood adjustments ----------------------------------------- */

/* Sharpens src into dst: on the channels of channel_mask, v + (v - b) x level
 * / 20 with b the 3 x 3 blur of IS3BlurImage (1 2 1 / 2 4 2 / 1 2 1, edges
 * repeated); other channels are copied. level 0..100 (clamped; 0 copies).
 * bpp 1, 3 or 4; src and dst must not overlap. */
int32_t IS3SharpenImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_row, int32_t level, uint32_t channel_mask);

/* A watercolour wash of 3-byte src into dst at amount 0..1 (clamped; 0
 * copies): detail is softened toward the 3 x 3 blur by the amount and pigment
 * pools where the colour changes (edges darken by their difference from the
 * blur times the amount). options bit 0 raises the contrast about mid-grey by
 * up to half, bit 1 lightens toward the paper by up to half, both scaled by
 * the amount. src and dst must not overlap. */
int32_t ISE3WatercolorTintRGB(const uint8_t* src, int32_t w, int32_t h, int32_t src_row,
                              uint8_t* dst, int32_t dst_row, double amount, uint32_t options);

/* ---- local contrast: both blur a grey copy with is5_GaussianBlurImage ---- */

/* The photographic contrast mask, in place on 3- or 4-byte pixels: the
 * inverted brightness, blurred with standard deviation `sigma` pixels, is laid
 * over the image in soft light, which lifts dark areas and holds back bright
 * ones while detail smaller than the blur stays. higher_contrast non-zero
 * halves the mask's pull, keeping more of the original contrast. sigma is
 * limited to 0.05..1000; NaN fails. flags: 0. */
int32_t is5_ContrastMaskImage(uint8_t* img, int32_t w, int32_t h, int32_t bpp, int32_t row,
                              uint8_t higher_contrast, double sigma, uint32_t flags);

/* Local tone mapping of src into dst (3 or 4 bytes a pixel, alpha copied): the
 * brightness Y is split into its neighbourhood base L = blur x G + (1 - blur) x
 * Y, with G the Gaussian of Y at standard deviation 1 + size / 2 pixels, and
 * the detail Y - L; the base is pulled toward mid-grey, L' = 127.5 + (L -
 * 127.5) / (1 + reduction / 100), and every colour value moves by L' - L, so
 * large bright and dark areas come closer while the detail keeps its
 * contrast. reduction 0..1000, size 0..1000, blur 0..1 (each clamped; NaN
 * counts as 0); reduction 0 copies. src and dst must not overlap. flags: 0. */
int32_t is6_ToneMapping(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_row, double reduction, int32_t size, double blur,
                        uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
