/* PDF layer: a document made in one call from a list of image files, one
 * page each, with a border around every picture and, for a slide show, a
 * page transition and a display time on every page. Written with libharu.
 *
 * Pages: the picture at its size at the set resolution (w x 72 / dpi points
 * wide), plus the border (points) on each side in the border colour. JPEG
 * files go in as they are; every other type the imaging layer reads is
 * decoded, transparent parts over white. Settings last until I2PDF_Reset.
 * Main thread only. */
#ifndef MORLITH_IMAGE_PDF_H
#define MORLITH_IMAGE_PDF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Page transitions of slide shows. */
enum {
  I2PDF_WIPE_RIGHT = 0,
  I2PDF_WIPE_UP = 1,
  I2PDF_WIPE_LEFT = 2,
  I2PDF_WIPE_DOWN = 3,
  I2PDF_BARN_DOORS_HORIZONTAL_OUT = 4,
  I2PDF_BARN_DOORS_HORIZONTAL_IN = 5,
  I2PDF_BARN_DOORS_VERTICAL_OUT = 6,
  I2PDF_BARN_DOORS_VERTICAL_IN = 7,
  I2PDF_BOX_OUT = 8,
  I2PDF_BOX_IN = 9,
  I2PDF_BLINDS_HORIZONTAL = 10,
  I2PDF_BLINDS_VERTICAL = 11,
  I2PDF_DISSOLVE = 12,
  I2PDF_GLITTER_RIGHT = 13,
  I2PDF_GLITTER_DOWN = 14,
  I2PDF_GLITTER_DIAGONAL = 15,
  I2PDF_REPLACE = 16
};

/* Empties the list and restores every setting: 72 dots per inch, no border,
 * white border colour, no slide show, images kept, messages on standard
 * error. Always 1. */
int32_t I2PDF_Reset(void);
/* Adds an image file to the list (the path is copied); 0 for a null or
 * empty path. */
int32_t I2PDF_AddImage(const char* path);
/* The number of images listed. */
int32_t I2PDF_ImageCount(void);

/* Failures are reported only through I2PDF_MakePDF's message. */
int32_t I2PDF_SilentRunning(void);
/* Pixels per inch of the pictures (1..9600); 0 for another value. */
int32_t I2PDF_SetDPI(int32_t dpi);
/* The listed image files are deleted once the document was written. */
int32_t I2PDF_DeleteImagesOnConvert(void);
/* Border widths in points (0..1000 each); 0 for another value. */
int32_t I2PDF_SetBorder_Int(int32_t left, int32_t top, int32_t right, int32_t bottom);
/* Border colour, 8-bit channels (clamped). */
int32_t I2PDF_SetBorderColor_Int(int32_t red, int32_t green, int32_t blue);
/* A slide show: every page opens with the transition `style` (I2PDF_WIPE_RIGHT
 * .. I2PDF_REPLACE) lasting transition_s seconds and stays display_s
 * seconds; the document opens full screen. 0 for a value out of range
 * (style, or seconds outside 0..3600). */
int32_t I2PDF_SlideShow_Int(int32_t style, int32_t transition_s, int32_t display_s);

/* Writes the document of the listed images to path: a file appears there
 * only once it is complete. Images that cannot be read are left out (and
 * kept); nothing is written when no page is left, or for an empty list.
 * options: 0. The message buffer (message_size bytes, may be null) gets a
 * short text of what happened. 0 on success, else an error code (1 empty
 * list, 2 no readable image, 3 the document could not be made, 4 it could not
 * be written). The list stays as it is. */
int32_t I2PDF_MakePDF(const char* path, int32_t options, char* message, int32_t message_size);

#ifdef __cplusplus
}
#endif

#endif
