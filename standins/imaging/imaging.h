/* Imaging layer: image files, resampling, geometry, overlays, packed bitmaps,
 * zlib buffers and the library-wide transform list the engine calls.
 *
 * Conventions shared by every call:
 * - Pixel arrays belong to the caller: top row first, each row `row` bytes
 *   after the previous one. Bytes per pixel (bpp) is 1, 3 or 4 for 8-bit
 *   channels (4 = R, G, B, A), 2 for one 16-bit channel and 8 for four 16-bit
 *   channels (native byte order).
 * - Sizes are checked before any memory is touched: width and height 1..2^20,
 *   row >= width x bpp, and width x height computed in 64 bits. Null buffers
 *   and bad sizes fail.
 * - Success is a non-zero result (or a non-null pointer). On failure the target
 *   is left as it was.
 * - Image blocks the readers return are heap blocks the caller releases with
 *   GlobalFree.
 * - Main thread only; the transform list and the last-read state are
 *   library-wide. */
#ifndef MORLITH_STANDINS_IMAGING_H
#define MORLITH_STANDINS_IMAGING_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- memory ----------------------------------------------------------- */

/* Releases a block returned by a reader or a packing call; null is fine.
 * Returns null (the block is gone). */
void* GlobalFree(void* block);

/* ---- library start and stop (nothing to set up; always 1) -------------- */

int32_t is6_Initialize(const char* key);
int32_t is5_Initialize(const char* key);
int32_t IS40_Initialize(const char* key);
int32_t ISE40_Initialize(const char* key);
int32_t IS3Initialize(const char* key);
int32_t ISE3Initialize(const char* key);
int32_t SARAW_Initialize(const char* key);
/* The exit calls also clear the transform list. */
int32_t is6_Exit(void);
int32_t SARAW_Exit(void);
int32_t is5_Exit(void);
int32_t IS40_Exit(void);
int32_t IS3Exit(void);

/* ---- zlib buffers ------------------------------------------------------ */

/* Compresses in_len bytes into a standard zlib stream (RFC 1950) at level
 * -1..9 (other values are clamped). Returns the stream's length, or 0 when it
 * does not fit into out_cap bytes (out is then untouched). */
uint32_t IS3ZDeflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           int32_t level);
/* Inflates a zlib stream of in_len bytes into at most out_cap bytes. Returns
 * the number of bytes produced, 0 for a corrupt or truncated stream or one
 * that inflates to more than out_cap bytes (out is then untouched). flags: 0. */
uint32_t IS3ZInflateBuffer(const void* in, uint32_t in_len, void* out, uint32_t out_cap,
                           uint32_t flags);

/* ---- overlay ----------------------------------------------------------- */

/* Puts a source image with its top-left at (x, y) of the destination, clipped
 * to both images; both have the same bpp.
 * flags 0: every byte is copied unchanged at opacity 1.0; below 1.0 each
 *   channel becomes dst + (src - dst) x opacity.
 * flags 1 (bpp 4 and 8): the source is composited over the destination with its
 *   own alpha times opacity; other bpp behave as flags 0.
 * Opacity is clamped to 0..1. Returns 1 when the arguments are valid (also when
 * nothing overlaps), 0 otherwise. */
int32_t IS3OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp, int32_t dst_row,
                        const uint8_t* src, int32_t src_w, int32_t src_h, int32_t src_row,
                        int32_t x, int32_t y, double opacity, int32_t flags);
/* The same; the last three values (0.0, 0, 0 from every caller) are unused. */
int32_t IS40_OverlayImage(uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t bpp,
                          int32_t dst_row, const uint8_t* src, int32_t src_w, int32_t src_h,
                          int32_t src_row, int32_t x, int32_t y, double opacity,
                          double unused_value, int32_t flags, int32_t unused_flags);

/* ---- blur -------------------------------------------------------------- */

/* A 3 x 3 blur (weights 1 2 1 / 2 4 2 / 1 2 1, edges repeated) of the 8-bit
 * channels selected by channel_mask (bit i = channel i), mixed with the source
 * by amount percent (0..100, clamped): out = src + (blur - src) x amount / 100,
 * rounded. Channels outside the mask are copied. bpp 1, 3 or 4; src and dst
 * must not overlap. */
int32_t IS3BlurImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t amount, uint32_t channel_mask);

/* ---- file sources ------------------------------------------------------ */

/* A source holds the whole file in memory (files up to 2 GiB); readers parse
 * it from the current position, bounded by its real length. The three
 * families' calls are the same. */
typedef struct ISSource ISSource;

/* File type codes from the content (never from the name). */
enum {
  IS_TYPE_UNKNOWN = 0,
  IS_TYPE_BMP = 1,
  IS_TYPE_PCX = 2,
  IS_TYPE_JPEG = 3,
  IS_TYPE_PNG = 4,
  IS_TYPE_GIF = 5,
  IS_TYPE_TIFF = 6,
  IS_TYPE_WMF = 7,
  IS_TYPE_EMF = 8,
  IS_TYPE_TGA = 9,
  IS_TYPE_PSD = 10
};

/* Resolution as a file states it: BMP unit 2 = per metre; JPEG 1 = per inch,
 * 2 = per cm; PNG 1 = per metre; TIFF and PSD 2 = per inch, 3 = per cm;
 * unit 0: none given. */
typedef struct IS3Resolution {
  uint32_t x, y, unit;
} IS3Resolution;

/* Null when the file cannot be opened or read. */
ISSource* IS3OpenFileSource(const char* path);
ISSource* IS40_OpenFileSource(const char* path);
ISSource* is5_OpenFileSource(const char* path);
int32_t IS3CloseSource(ISSource* src);
int32_t IS40_CloseSource(ISSource* src);
int32_t is5_CloseSource(ISSource* src);
/* origin 0 from the start, 1 from the current position, 2 from the end. */
int32_t IS3Seek(ISSource* src, int64_t offset, int32_t origin);
int32_t IS40_Seek(ISSource* src, int64_t offset, int32_t origin);
/* IS_TYPE_* of the bytes from the current position; the position stays. */
int32_t IS3GuessFileType(ISSource* src);
int32_t IS40_GuessFileType(ISSource* src);
/* Size and resolution of an image of the given type from the current
 * position; 1 on success (outputs untouched otherwise; any may be null). */
int32_t IS3GetImageDims(ISSource* src, int32_t type, uint32_t* w, uint32_t* h,
                        IS3Resolution* res);
/* Reads the image at the current position (any type above; a metafile at its
 * own size over white) into a new block of w x h RGBA32 pixels with the
 * file's alpha (255 where it has none); release with GlobalFree. Null on any
 * failure, with w and h untouched. */
void* IS3ReadImageToRGBA(ISSource* src, uint32_t* w, uint32_t* h);
/* The same; keep_alpha 0 makes every alpha 255. flags: 0. */
void* IS40_ReadImageToRGBA(ISSource* src, uint32_t* w, uint32_t* h, int32_t keep_alpha,
                           int32_t flags);
/* Renders the bitmap records of a WMF or EMF file at w x h (0 x 0: its own
 * size) over background (R | G << 8 | B << 16) into a new block of R, G, B
 * pixels; the size goes to out_w, out_h. flags: 0. */
void* IS40_ReadMetafileToRGB(const char* path, uint32_t w, uint32_t h, uint32_t background,
                             uint32_t* out_w, uint32_t* out_h, int32_t flags);

/* ---- file destinations and writers ------------------------------------ */

typedef struct ISDest ISDest;

/* Creates (or with append non-zero, appends to) the file; null on failure. */
ISDest* IS3OpenFileDest(const char* path, int32_t append);
ISDest* IS40_OpenFileDest(const char* path, int32_t append);
ISDest* is5_OpenFileDest(const char* path, int32_t append);
/* Closes the file; 0 for null or when the data could not be written. */
int32_t IS3CloseDest(ISDest* dst);
int32_t IS40_CloseDest(ISDest* dst);
int32_t is5_CloseDest(ISDest* dst);

/* PNG: 8 bits per channel; color_type 0 grey (bpp 1), 2 RGB (3), 3 palette
 * (1 byte a pixel; palette_colors entries of 4 bytes R, G, B, unused), 6 RGBA
 * (4). gamma > 0 writes a gAMA record. res (may be null) writes the pHYs
 * record when x and y are non-zero: unit 1 = per metre, 0 = aspect only.
 * Returns the number of bytes written, 0 on failure. flags: 0. */
uint32_t IS3WritePNG(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bit_depth, int32_t color_type, const uint8_t* palette,
                     int32_t palette_colors, double gamma, const IS3Resolution* res,
                     uint32_t flags);

/* ---- packed bitmaps ---------------------------------------------------- */

/* A packed bitmap is a bitmap header (12, 40, 52, 56, 108 or 124 bytes),
 * optional masks and palette, then the rows; `size` is the block's length,
 * which bounds every read. Width and height are 0 for no valid bitmap. */
uint32_t IS3DIBWidth(const void* dib, uint32_t size);
uint32_t IS3DIBHeight(const void* dib, uint32_t size);
/* Expands to width x height RGBA32 pixels at dst (top row first, rows back to
 * back). A 32-bit bitmap keeps its alpha unless all alpha bytes are 0; every
 * other bitmap gets default_alpha. 1 on success, dst untouched otherwise. */
int32_t IS3DIBToRGBA(const void* dib, uint32_t size, uint8_t default_alpha, uint8_t* dst);
/* Writes a 40-byte header and w x h 32-bit B, G, R, A pixels (bottom row
 * first), alpha kept, into dst of dst_cap bytes (callers pass w x h x 4 + 4000).
 * Returns the bytes written, 0 when they do not fit. */
uint32_t IS3RGBAToDIB(const uint8_t* rgba, int32_t w, int32_t h, int32_t row, uint8_t* dst,
                      uint32_t dst_cap);

/* ---- the transform list ------------------------------------------------- */

/* One library-wide list of coordinate transforms; callers clear it before each
 * use, add transforms, then process an image through all of them (last added
 * applied last). */
int32_t is5_ClearAllTransforms(void);
/* Shifts the image by (dx, dy) pixels; wrap non-zero (low byte) wraps around
 * the w x h image, 0 leaves the background where nothing lands. */
int32_t is5_AddOffsetTransform(int32_t w, int32_t h, double dx, double dy, int32_t wrap);
/* Processes src into dst (same w x h, bpp 1, 3 or 4; must not overlap) through
 * the list. mode 0 samples the nearest pixel, other modes bilinear. Points
 * with no source get the background, packed R | G << 8 | B << 16 | A << 24.
 * 0 when the list is empty. flags: 0. */
int32_t is5_TransformProcess(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                             int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t mode,
                             uint32_t background, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
