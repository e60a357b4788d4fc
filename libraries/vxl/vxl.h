/* Effect-script layer: numbered effects with numbered integer values applied
 * to 4-byte pixels, and effect-script files (docs/effect-script-format.md)
 * rendered into new images.
 *
 * Pixels are B, G, R, A bytes, rows of width x 4 bytes back to back, top row
 * first. One run at a time, main thread only:
 *   effect: VXL_Initialize, VXL_AddEffect, VXL_SetEffectValue per value,
 *           VXL_ExecuteScriptOnImage, VXL_Finish;
 *   script: VXL_Initialize, VXL_LoadScriptFromFile, VXL_InitBuffers,
 *           VXL_ReadScriptHeaderFromFile, (allocate width x height x 4),
 *           VXL_ExecuteScript, VXL_Finish.
 * Every call but VXL_Finish fails (0) outside a run; VXL_Finish is always
 * harmless. Effects are deterministic: the same values give the same pixels. */
#ifndef MORLITH_VXL_H
#define MORLITH_VXL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The header record of a loaded script. */
typedef struct VxlScriptHeader {
  char magic[8];         /* "mrlfx" and zeros */
  int32_t version;       /* format version, 1 */
  int32_t header_size;   /* sizeof(VxlScriptHeader) = 32 */
  int32_t width;         /* byte offset 16 */
  int32_t height;        /* byte offset 20 */
  int32_t element_count; /* drawing and effect lines of the script */
  int32_t reserved;
} VxlScriptHeader;

/* Value indexes of VXL_SetEffectValue. */
enum { VXL_FIRST_VALUE = 3, VXL_LAST_VALUE = 19 };

/* Effect numbers. The moves (twirl, sine distortion, kaleidoscope, zoom,
 * rotation, tilt) map pixels backwards, sampled on all four bytes alike, and
 * the seamless blend treats all four alike too (so an alpha plane carried in
 * any byte moves with the colour), as do the maximum and minimum; edges,
 * relief, bump and colorize change the colour and keep the alpha. The same values give the same pixels.
 * - Twirl: value 3 the angle in degrees, values 4 and 5 the number of twirls
 *   across and down (at least 1), value 7 = 1 turns them all the same way
 *   (otherwise neighbours alternate). Angle 0 changes nothing.
 * - Sine distortion: values 3 and 4 the horizontal and vertical amplitude in
 *   pixels, 5 and 6 the number of waves across the width and down the
 *   height, 7 and 8 the horizontal and vertical phase in pixels, 9 = 1 wraps
 *   around the edges (otherwise what comes in from beyond them is 0 in all
 *   four bytes). Amplitudes 0 change nothing.
 * - Relief: value 3 the depth (0 or less changes nothing, 256 is steep),
 *   value 4 the light's direction in degrees (counter-clockwise on screen
 *   from +x), value 5 its elevation in degrees (1..90), value 7 the distance
 *   in pixels over which slopes are measured (1..100; 0 counts as 1; a step
 *   shows as a band twice that wide). The picture is shaded
 *   as a surface whose height is its brightness: flat areas keep their
 *   colour, slopes towards the light brighten, slopes away darken.
 * - Edges: value 3 a threshold (0..255): colour gradients up to it count as
 *   none; value 4 the amount in percent (0 changes nothing; 100 gives the
 *   edges alone, black where the picture is flat); value 5 a gain in percent
 *   (the edges are 1 + value 5 / 25 times the gradient, a full step of 255
 *   having 255). Each colour channel has its own edges.
 * - Bump: the picture lit by a relief of its brightness from the top left
 *   at 45 degrees: value 3 the light on flat areas (0..255; 128 keeps the
 *   colours), value 4 the contrast of the shading (26 plain, 0 none), value 5
 *   the depth (-255..255; negative turns the relief inside out, 0 lights
 *   every pixel alike, so the picture keeps its colours under an even
 *   light).
 * - Maximum and minimum: every byte, alpha too, becomes the largest
 *   (smallest) of its square of 2 x value 3 - 1 pixels (value 3 1..1000; 1
 *   changes nothing), the square cut at the image's edges: light areas and
 *   opaque shapes grow under the maximum and shrink under the minimum.
 * - Colorize: values 3, 4, 5 a colour's red, green and blue (0..255,
 *   clamped); every pixel takes the colour's HSL hue and saturation and keeps
 *   its own HSL lightness (a grey colour turns the image grey).
 * - Kaleidoscope: values 3 and 4 move the point the first face shows from,
 *   value 5 the zoom (the picture scaled down that many times; at least 1),
 *   value 6 the face count (1: twelve, otherwise eight). The image repeats
 *   beyond its edges.
 * - Zoom: value 3 the zoom in percent about the image centre (100 = none;
 *   below 1 counts as 1), values 4 and 5 move the point the centre shows by
 *   that many source pixels, value 7 = 1 smooths (bilinear, and the mean of
 *   up to 8 x 8 samples a pixel when shrinking; otherwise the nearest pixel).
 *   Points with no source become 0 in all four bytes.
 * - Rotation: value 3 the angle in degrees (counter-clockwise on screen),
 *   value 4 the scale in percent (100 = none); the image turns about its
 *   centre at its own size, and points with no source become 0 in all four
 *   bytes.
 * - Seamless: value 3 the width in pixels of a band along every edge (at
 *   most half the side; 0 changes nothing) that is cross-faded with the
 *   picture shifted by half its size, so copies side by side join without a
 *   seam.
 * - Tilt: the picture in perspective as a plane turned away from the viewer:
 *   the bottom edge becomes value 3 pixels wider than the top edge (negative:
 *   narrower) and the right edge value 4 pixels taller than the left, each
 *   edge centred where it was; values are limited to the width and the
 *   height, and together to |value 3| / width + |value 4| / height <= 1 (a
 *   pair beyond it is scaled down to it, keeping its direction). 0 and 0
 *   change nothing; points with no source become 0 in all four bytes.
 * The pattern effects treat all four bytes alike too, and the random ones
 * take their choices from their seed value alone:
 * - Waves: value 3 the amplitude in tenths of a pixel, value 4 the length
 *   from crest to crest in pixels (below 4 counts as 4), value 6 the
 *   direction the waves travel in degrees (counter-clockwise on screen from
 *   +x); the picture moves across that direction by the amplitude times
 *   the sine of the phase, 0 at the image centre. Value 5 = 1 wraps around the edges, otherwise
 *   what comes in is 0 in all four bytes. Amplitude 0 changes nothing.
 * - Divider: value 3 columns and value 4 rows of cells (1 up to the side),
 *   each showing the whole picture scaled into it. 1 and 1 change nothing.
 * - Carpet: cells of value 3 by value 4 pixels from the top left, each
 *   made symmetric about its middle lines (its top-left quarter mirrored
 *   into the rest). A size below 2 leaves that direction as it is.
 * - Voxel: cells of value 3 pixels drawn as cubes seen from the upper
 *   right; each face and each corner of ground takes the mean of the pixels
 *   under it. Below 2 changes nothing.
 * - Glass: value 3 the seed, value 4 how far pixels move in tenths of a
 *   pixel (0 changes nothing), value 5 the smoothness (random moves on a
 *   grid of value 5 + 1 pixels, blended between). Edges repeat.
 * - Scratches: value 3 the seed, value 4 the fullness (0..100: about
 *   fullness / 400 of the pixels are scratched), value 5 the longest
 *   scratch in pixels, value 6 the angle in degrees, value 9 = 1 keeps every
 *   scratch at the angle (otherwise within 30 degrees of it), value 7 = 1
 *   blends each line from the pixel at its start to the one at its end
 *   (otherwise it drags the start pixel along). Fullness or length 0 change
 *   nothing. */
enum {
  VXL_EFFECT_TWIRL = 6,
  VXL_EFFECT_SINE_DISTORTION = 13,
  VXL_EFFECT_WAVES = 16,
  VXL_EFFECT_DIVIDER = 17,
  VXL_EFFECT_CARPET = 18,
  VXL_EFFECT_EDGES = 19,
  VXL_EFFECT_VOXEL = 22,
  VXL_EFFECT_RELIEF = 23,
  VXL_EFFECT_MAXIMUM = 25,
  VXL_EFFECT_MINIMUM = 26,
  VXL_EFFECT_BUMP = 27,
  VXL_EFFECT_COLORIZE = 28,
  VXL_EFFECT_GLASS = 39,
  VXL_EFFECT_KALEIDOSCOPE = 49,
  VXL_EFFECT_ZOOM = 50,
  VXL_EFFECT_ROTATE = 51,
  VXL_EFFECT_SEAMLESS = 52,
  VXL_EFFECT_TILT = 54,
  VXL_EFFECT_SCRATCHES = 56
};

/* Value indexes of the moves and pattern effects above, as described there. */
/* clang-format off */
enum {
  VXL_TWIRL_ANGLE = 3, VXL_TWIRL_ACROSS = 4, VXL_TWIRL_DOWN = 5, VXL_TWIRL_SAME_WAY = 7,
  VXL_SINE_AMPLITUDE_X = 3, VXL_SINE_AMPLITUDE_Y = 4, VXL_SINE_WAVES_X = 5, VXL_SINE_WAVES_Y = 6,
  VXL_SINE_PHASE_X = 7, VXL_SINE_PHASE_Y = 8, VXL_SINE_WRAP = 9,
  VXL_KALEIDOSCOPE_X = 3, VXL_KALEIDOSCOPE_Y = 4, VXL_KALEIDOSCOPE_ZOOM = 5, VXL_KALEIDOSCOPE_FACES = 6,
  VXL_ROTATE_ANGLE = 3, VXL_ROTATE_SCALE = 4,
  VXL_WAVES_AMPLITUDE = 3, VXL_WAVES_LENGTH = 4, VXL_WAVES_WRAP = 5, VXL_WAVES_DIRECTION = 6,
  VXL_DIVIDER_COLUMNS = 3, VXL_DIVIDER_ROWS = 4,
  VXL_CARPET_WIDTH = 3, VXL_CARPET_HEIGHT = 4,
  VXL_VOXEL_SIZE = 3,
  VXL_GLASS_SEED = 3, VXL_GLASS_DISTANCE = 4, VXL_GLASS_SMOOTHNESS = 5,
  VXL_SCRATCHES_SEED = 3, VXL_SCRATCHES_FULLNESS = 4, VXL_SCRATCHES_LENGTH = 5, VXL_SCRATCHES_ANGLE = 6,
  VXL_SCRATCHES_BLEND = 7, VXL_SCRATCHES_FIXED_ANGLE = 9
};
/* clang-format on */

/* Generator effects: they draw shapes, noise, plasma or a pattern onto the
 * picture with a mix code, deterministic from their values (value 3 is the
 * seed, except in the sine plasma and the pattern, which have none). Each
 * has a value index for its mix code (0 Add, 1 Middle, 2 Screen, 3 Overlay,
 * 4 Subtract, 5 Difference, 6 Multiply, 7 Lighten, 8 Darken, 9 Shade, 10
 * Value, 11 Color, 12 Normal (the default), 13 And, 14 XOR, 15 OR, 16
 * Overcolor: only over what is there, 17 Skipcolor: only where nothing is;
 * other codes mix as Normal) and, but for the pattern (white), three
 * consecutive indexes for the red, green and blue of the colour (default
 * white). Where a flag for fixed colours is clear, shapes take random parts
 * of the colour's channels and fields have one field per channel. Drawing
 * keeps to a budget of about 16 pixel steps per picture pixel, so absurd
 * amounts end in bounded time. Value indexes (mix; colour; the rest):
 * - Lines (14; 8): 4 count, 5 length, 18 step (2 or more: dots that far
 *   apart), 6 angle in degrees, 7 thickness, 17 hardness (percent), 15 fixed
 *   colours, 16 every line at the angle.
 * - Points (12; 6): 4 count, 5 size, 14 hardness, 13 fixed colours.
 * - Circles (14; 8): 4 count, 5 largest radius, 18 step, 7 thickness, 17
 *   hardness, 15 fixed colours, 16 filled.
 * - Rectangles (14; 8): 4 count, 5 and 6 largest width and height, 18 step,
 *   7 thickness, 17 hardness, 15 fixed colours, 16 filled.
 * - Splines (15; 9): 4 count, 5 knots (2..64), 7 largest length, 18 step, 8
 *   thickness, 17 hardness, 16 fixed colours.
 * - Worms (14; 8): 4 count, 5 largest length, 6 twirl (0..1000), 7
 *   thickness, 16 hardness, 15 fixed colours.
 * - Fibers (16; 8): 4 strand length in percent of the height, 5 bend
 *   (0..1000), 6 knot size, 12 pixels between strands, 7 thickness, 11
 *   hardness.
 * - Trees (15; 9): 4 count, 19 fork angle in degrees, 5 size, 6 branch
 *   levels (0..12), 8 trunk thickness, 17 hardness, 16 fixed colours.
 * - Noise (13; 7): 4 and 5 cell width and height, 6 smoothness (0..100), 14
 *   fixed colours.
 * - Blobs (13; 7): 4 count, 5 largest radius, 14 fixed colours.
 * - Plasma (11; 5): 4 roughness (0..500), 12 fixed colours.
 * - Sine plasma (13; 7): 3 and 4 waves across and down, 5 and 6 the
 *   coefficients of a diagonal and a round wave.
 * - Fractal plasma (10; 4): 11 fixed colours.
 * - Perlin noise (12; 6): 4 and 5 feature width and height in pixels, 13
 *   fixed colours.
 * - Pattern (10; none): 3 and 4 cells across and down, 12 row shift in
 *   percent of a cell, 5 line thickness, 11 hardness, 6 kind (0
 *   checkerboard, 1 brick, 2 grid, 3 horizontal lines, 4 vertical lines, 5
 *   filled circles), 13 invert. */
enum {
  VXL_EFFECT_LINES = 1,
  VXL_EFFECT_CIRCLES = 2,
  VXL_EFFECT_RECTANGLES = 3,
  VXL_EFFECT_SPLINES = 4,
  VXL_EFFECT_PLASMA = 5,
  VXL_EFFECT_PERLIN_NOISE = 11,
  VXL_EFFECT_BLOBS = 20,
  VXL_EFFECT_NOISE = 21,
  VXL_EFFECT_SINE_PLASMA = 24,
  VXL_EFFECT_WORMS = 37,
  VXL_EFFECT_PATTERN = 42,
  VXL_EFFECT_POINTS = 43,
  VXL_EFFECT_FRACTAL_PLASMA = 55,
  VXL_EFFECT_TREES = 58,
  VXL_EFFECT_FIBERS = 59
};

/* Starts a run (abandoning any unfinished one); 1 when ready. */
int32_t VXL_Initialize(void);
/* Adds the effect as effect 0 of the run (its values reset to 0, except the
 * twirl counts, the kaleidoscope zoom (1), the zoom (100) and the rotation's
 * scale (100)). The second value is the caller's 1 and is not used. 0 for an
 * unknown effect or outside a run. */
int32_t VXL_AddEffect(int32_t effect, int32_t unused);
/* Sets value `index` (3..19) of effect 0; other slots and indexes are ignored. */
void VXL_SetEffectValue(int32_t slot, int32_t index, int32_t value);
/* Applies effect 0 in place to width x height BGRA pixels; 1 on success, the
 * image unchanged otherwise. */
int32_t VXL_ExecuteScriptOnImage(uint8_t* pixels, int32_t width, int32_t height);
/* Loads and checks an effect-script file; 1 when loaded. */
int32_t VXL_LoadScriptFromFile(const char* path);
/* Prepares the loaded script for rendering. */
void VXL_InitBuffers(void);
/* Fills the header of the loaded script (the render size is the loaded
 * script's, whatever the file holds now); with no script loaded, reads and
 * checks the file's own header. 1 when filled, the record untouched otherwise. */
int32_t VXL_ReadScriptHeaderFromFile(const char* path, VxlScriptHeader* header);
/* Renders the loaded script into width x height x 4 bytes of BGRA pixels
 * (the header's size) after VXL_InitBuffers. 1 on success. */
int32_t VXL_ExecuteScript(uint8_t* pixels);
/* Ends the run; harmless at any time. */
void VXL_Finish(void);

#ifdef __cplusplus
}
#endif

#endif
