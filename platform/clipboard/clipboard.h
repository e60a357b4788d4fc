/* Clipboard layer: the system clipboard, which holds one image as a packed
 * bitmap (a bitmap header, optional masks and palette, then the rows; see the
 * imaging layer's DIB calls).
 *
 * Two back ends, chosen when the clipboard is opened:
 * - X11, when DISPLAY names a display that answers: the layer owns the
 *   CLIPBOARD selection and offers the bitmap to other programs as the packed
 *   bitmap itself ("image/x-packed-dib"), as "image/png" and as "image/bmp",
 *   served by a thread of its own (large transfers go in increments); it reads
 *   what another owner offers in the same order of preference. An image that
 *   goes out as PNG or BMP gets its alpha fixed first: when no alpha is above
 *   0 (a bitmap without alpha), every alpha becomes 255.
 * - in-process, without a display: the clipboard is a block of this process.
 *
 * Use: open, then empty and set (a copy), or get (a paste), then close. Main
 * thread only. */
#ifndef MORLITH_CLIPBOARD_H
#define MORLITH_CLIPBOARD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- clipboard memory -------------------------------------------------- */

/* A zero-filled block of clipboard memory. Whoever holds it frees it, until
 * clip_set_bitmap hands it to the clipboard. */
typedef struct ClipMemory ClipMemory;

/* Null for 0 bytes, more than 2^32 + 2^16 bytes or when memory runs out. */
ClipMemory* clip_alloc(uint64_t bytes);
uint8_t* clip_data(ClipMemory* block);
const uint8_t* clip_const_data(const ClipMemory* block);
uint64_t clip_size(const ClipMemory* block);
/* Null is fine. */
void clip_free(ClipMemory* block);

/* ---- the clipboard ------------------------------------------------------ */

/* 1 when the clipboard is now open for this process; 0 when it is open
 * already (another program holds it). */
int32_t clip_open(void);
/* 1 when it was open. */
int32_t clip_close(void);
/* Drops what the clipboard holds (other programs then find it empty); 1 on
 * success, 0 when the clipboard is not open. */
int32_t clip_empty(void);
/* Hands the block (a packed bitmap) to the clipboard, replacing what it held;
 * the clipboard owns the block from then on. 0 when the clipboard is not open
 * or did not take the block (which the caller then still holds). */
int32_t clip_set_bitmap(ClipMemory* block);
/* The clipboard's bitmap, owned by the clipboard and valid until it closes;
 * null when the clipboard is not open or holds no image. A PNG or BMP image
 * of another program comes as a 32-bit packed bitmap. */
const ClipMemory* clip_get_bitmap(void);

/* ---- back ends ---------------------------------------------------------- */

enum {
  CLIP_BACKEND_NONE = 0, /* not open */
  CLIP_BACKEND_IN_PROCESS = 1,
  CLIP_BACKEND_X11 = 2
};
/* The back end of the open clipboard. */
int32_t clip_backend(void);

/* Drops the clipboard's content, closes it and stops the X11 back end's
 * thread and connection (tests; also done when the process ends). */
void clip_reset(void);

/* Test seams: failures of the steps a copy or a paste takes, as when another
 * program holds the clipboard (CLIP_FAIL_OPEN), memory runs out
 * (CLIP_FAIL_ALLOC) or the clipboard refuses the block (CLIP_FAIL_SET);
 * cleared by clip_reset. */
enum { CLIP_FAIL_OPEN = 1, CLIP_FAIL_ALLOC = 2, CLIP_FAIL_SET = 4 };
void clip_set_failures(uint32_t failures);

#ifdef __cplusplus
}
#endif

#endif
