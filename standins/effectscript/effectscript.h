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
#ifndef MORLITH_STANDINS_EFFECTSCRIPT_H
#define MORLITH_STANDINS_EFFECTSCRIPT_H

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

/* Effect numbers. All but colorize move pixels by a backward map sampled
 * bilinearly on all four bytes alike (so an alpha plane carried in any byte moves with the
 * colour); the same values give the same pixels.
 * - Twirl: value 3 the angle in degrees, values 4 and 5 the number of twirls
 *   across and down (at least 1), value 7 = 1 turns them all the same way
 *   (otherwise neighbours alternate). Angle 0 changes nothing.
 * - Sine distortion: values 3 and 4 the horizontal and vertical amplitude in
 *   pixels, 5 and 6 the number of waves across the width and down the
 *   height, 7 and 8 the horizontal and vertical phase in pixels, 9 = 1 wraps
 *   around the edges (otherwise what comes in from beyond them is 0 in all
 *   four bytes). Amplitudes 0 change nothing.
 * - Kaleidoscope: values 3 and 4 move the point the first face shows from,
 *   value 5 the zoom (the picture scaled down that many times; at least 1),
 *   value 6 the face count (1: twelve, otherwise eight). The image repeats
 *   beyond its edges.
 * - Colorize (not a move): values 3, 4, 5 a colour's red, green and blue
 *   (0..255, clamped); every pixel takes the colour's HSL hue and saturation
 *   and keeps its own HSL lightness (a grey colour turns the image grey);
 *   alpha is kept.
 * - Rotation: value 3 the angle in degrees (counter-clockwise on screen),
 *   value 4 the scale in percent (100 = none); the image turns about its
 *   centre at its own size, and points with no source become 0 in all four
 *   bytes. */
enum {
  VXL_EFFECT_TWIRL = 6,
  VXL_EFFECT_SINE_DISTORTION = 13,
  VXL_EFFECT_COLORIZE = 28,
  VXL_EFFECT_KALEIDOSCOPE = 49,
  VXL_EFFECT_ROTATE = 51
};

/* Starts a run (abandoning any unfinished one); 1 when ready. */
int32_t VXL_Initialize(void);
/* Adds the effect as effect 0 of the run (its values reset to 0, except the
 * twirl counts, the kaleidoscope zoom (1) and the rotation's scale (100)). The second value is the caller's 1 and is not used. 0 for an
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
