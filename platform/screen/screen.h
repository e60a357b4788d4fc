/* Screen layer: a picture of the primary screen through X11.
 *
 * The display is the one DISPLAY names. The primary screen is the XRandR
 * monitor marked primary, else the first monitor XRandR lists, else (no
 * XRandR monitors) the whole root window; the picture is that rectangle of
 * the root window, cut to the root. Each copy opens its own connection and
 * closes it before it returns. True-colour visuals only. Main thread only. */
#ifndef MORLITH_SCREEN_H
#define MORLITH_SCREEN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A copy of the screen's pixels, held until it is released. */
typedef struct ScreenPicture ScreenPicture;

/* The primary screen's rectangle in root-window coordinates; 1 on success, 0
 * without a display. */
int32_t screen_primary_rect(int32_t* x, int32_t* y, int32_t* w, int32_t* h);

/* Copies the primary screen; null without a display, for a visual that is
 * not true-colour, or when the server refuses the copy. */
ScreenPicture* screen_copy_primary(void);

int32_t screen_picture_width(const ScreenPicture* pic);
int32_t screen_picture_height(const ScreenPicture* pic);
/* Writes width x height RGBA32 pixels (rows top first, back to back) with
 * alpha 255; each channel scaled to 8 bits from the visual's own width.
 * 1 on success, 0 (dst untouched) for a null argument. */
int32_t screen_picture_to_rgba(const ScreenPicture* pic, uint8_t* dst);
/* Releases a picture; null is fine. */
void screen_free_picture(ScreenPicture* pic);

#ifdef __cplusplus
}
#endif

#endif
