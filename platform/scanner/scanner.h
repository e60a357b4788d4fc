/* Scanner layer: one image from a scanner or camera through SANE.
 *
 * A source is a SANE device attached to this machine; network scanners are
 * not looked for (see local_devices.h). There is no selection dialog:
 * selecting takes the device that SANE_DEFAULT_DEVICE names when it is
 * listed, else the first device listed. Acquiring without a selection makes
 * the same choice.
 *
 * SANE is opened on the first call (sane_library.h); without it no device is
 * listed. The devices are asked for once and every later call answers from
 * that list, until an acquisition, which opens a device and asks again (a
 * scanner plugged in since is found then). Main thread only. */
#ifndef MORLITH_SCANNER_H
#define MORLITH_SCANNER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An acquired image: every frame of one scan, read whole and checked. */
typedef struct ScannerImage ScannerImage;

/* Largest image: width x height x 4 bytes must fit in 32 bits. */
#define SCANNER_MAX_PIXELS (0xFFFFFFFFull / 4u)

/* 1 when SANE lists at least one device, else 0. */
int32_t scanner_available(void);

/* Chooses the source for the next acquisitions; 1 when one was chosen, 0
 * (the previous choice kept) when no device is listed. */
int32_t scanner_select_source(void);
/* The chosen source's device name, "" before any choice. */
const char* scanner_selected_source(void);
/* Forgets the chosen source and the device list, and lets go of SANE: the
 * next call opens it again (under MORLITH_SANE_LIBRARY's value then) and asks
 * for the devices afresh. */
void scanner_reset(void);

/* Runs just before a started scan is cancelled (tests: SANE's own test
 * backend cancels its reader thread asynchronously, which deadlocks when the
 * thread is inside the allocator at that moment; a test lets it settle first). */
void scanner_set_cancel_hook(void (*hook)(void));

/* Scans one image from the chosen source, asking for colour. Every frame is
 * read to its end; null when there is no device, the device cannot be opened
 * or started, a frame's parameters are not usable (unknown format or depth,
 * a line shorter than its pixels, an image above SCANNER_MAX_PIXELS; sizes
 * computed in 64 bits), a read fails, or a frame brings fewer or more bytes
 * than its parameters announced. */
ScannerImage* scanner_acquire(void);

int32_t scanner_image_width(const ScannerImage* img);
int32_t scanner_image_height(const ScannerImage* img);
/* Writes width x height RGBA32 pixels (rows top first, back to back) with
 * alpha 255: 16-bit samples give their high byte, a grey frame gives R = G = B,
 * 1-bit grey is black for a set bit, 1-bit colour full intensity for a set
 * bit. 1 on success, 0 (dst untouched) for a null argument. */
int32_t scanner_image_to_rgba(const ScannerImage* img, uint8_t* dst);
/* Releases an image; null is fine. */
void scanner_free_image(ScannerImage* img);

#ifdef __cplusplus
}
#endif

#endif
