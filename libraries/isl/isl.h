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
#ifndef MORLITH_ISL_H
#define MORLITH_ISL_H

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

/* The one size rule of every image a reader decodes and the engine imports:
 * each side 1..2^20 and width x height x 4 bytes at most IS_MAX_IMAGE_BYTES
 * (fewer than 2^30 pixels), the largest block the engine's allocators hand
 * out. A reader also believes a header's size only as far as the file's bytes
 * can hold it at the format's densest coding, checked before it allocates:
 * images of up to 2^22 pixels pass whatever the file holds. */
#define IS_MAX_IMAGE_BYTES 0xFFFFFFFFull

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
/* A source over a copy of size bytes of memory (another program's image, for
 * one); null for null data or size 0. */
ISSource* IS3OpenMemorySource(const void* data, uint32_t size);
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

/* A new file is written to a temporary file beside the path and put in the
 * path's place when the destination closes after a successful write; an
 * existing file of that name stays as it was until then, and for good when
 * nothing was written or a write failed. With append non-zero the data goes
 * straight to the end of the file (created when missing), and a failed write
 * cuts the file back to its old length. Null when the file cannot be
 * created, or the path names a directory. */
ISDest* IS3OpenFileDest(const char* path, int32_t append);
ISDest* IS40_OpenFileDest(const char* path, int32_t append);
ISDest* is5_OpenFileDest(const char* path, int32_t append);
/* Closes the file; 1 when it now holds what was written, 0 for null, when
 * nothing was written, a write failed or the file could not be completed. */
int32_t IS3CloseDest(ISDest* dst);
int32_t IS40_CloseDest(ISDest* dst);
int32_t is5_CloseDest(ISDest* dst);
/* A destination that collects the bytes in memory, for formats written front
 * to back (not TIFF, whose writer reads back). IS3CloseDest on it discards
 * them; IS3CloseMemoryDest hands them over: a block the caller releases with
 * GlobalFree and its length in *size, or null (nothing written, a write
 * failed, more than 0xFFFFFFFF bytes, or a file destination, which is then
 * closed as by IS3CloseDest). */
ISDest* IS3OpenMemoryDest(void);
void* IS3CloseMemoryDest(ISDest* dst, uint32_t* size);

/* Resolution record of the version-4 writers. */
typedef struct IS40_Resolution {
  double x, y;
  int32_t unit;
} IS40_Resolution;

/* Whole-image writers: one image from a caller's pixel array into the
 * destination. Each returns the number of bytes written (at most
 * 0xFFFFFFFF), 0 on failure; arguments refused before anything was written
 * leave the destination as it was, a failure after that makes it fail.
 * Resolution records may be null (none written); their unit codes are the
 * format's own (below), and a value below 1 writes none. flags: 0. */

/* PNG: 8 bits per channel; color_type 0 grey (bpp 1), 2 RGB (3), 3 palette
 * (1 byte a pixel; palette_colors entries of 4 bytes R, G, B, unused), 6 RGBA
 * (4). gamma > 0 writes a gAMA record. res writes the pHYs record: unit 1 =
 * per metre, 0 = aspect only. */
uint32_t IS3WritePNG(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bit_depth, int32_t color_type, const uint8_t* palette,
                     int32_t palette_colors, double gamma, const IS3Resolution* res,
                     uint32_t flags);
/* BMP of 24 bits from R, G, B pixels (bits: 24); palette: unused (null);
 * compression: 0 (uncompressed rows). res: pixels per metre, whatever the
 * unit. */
uint32_t IS3WriteBMP(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bits, const uint8_t* palette, int32_t compression,
                     const IS3Resolution* res, uint32_t flags);
/* Baseline JPEG from R, G, B pixels (bits: 24) at quality 1..100 (clamped),
 * with libjpeg's standard coder settings. res: the JFIF density, unit 1 per
 * inch, 2 per cm, 0 aspect only (up to 65535). */
uint32_t IS3WriteJPG(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t quality, int32_t bits, const IS3Resolution* res, uint32_t flags);
/* GIF of one image of palette indexes (1 byte a pixel) with a palette of
 * 2^bits entries (bits 1..8) of 4 bytes R, G, B, unused. interlace: 0 (rows
 * in order, the only layout written); background: the screen's colour index;
 * transparent: the index shown transparent, -1 for none (which writes a
 * GIF87a file). Indexes count modulo 2^bits. Sides up to 65535. */
uint32_t IS3Write8BitToGIF(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                           int32_t interlace, int32_t background, int32_t transparent,
                           int32_t bits, const uint8_t* palette);
/* PCX (version 5, three run-length planes) from R, G, B pixels (bits: 24);
 * palette: unused (null); compression: 0 (the format's run-length coding).
 * Width up to 65534, height up to 65535. */
uint32_t IS3WritePCX(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bits, const uint8_t* palette, int32_t compression);
/* PSD (one merged RGB image, 8 bits a channel, no layers) from R, G, B pixels
 * (bits: 24); palette: unused (null); compression: 0 (raw channels). Sides up
 * to 30000. */
uint32_t IS3WritePSD(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bits, const uint8_t* palette, int32_t compression);
/* TGA (true colour, top row first) from R, G, B, A pixels (bits: 32);
 * palette: unused (null); compression: 0 (uncompressed). Sides up to 65535. */
uint32_t IS3WriteTGA(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     int32_t bits, const uint8_t* palette, int32_t compression);
/* TIFF (RGB with unassociated alpha, 8 bits a sample) from R, G, B, A pixels
 * (bits: 32); palette: unused (null); compression: 0 or 1 none, 8 deflate.
 * res: unit 2 per inch, 3 per cm, 1 no unit. */
uint32_t IS3WriteTIFF(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                      int32_t bits, const uint8_t* palette, int32_t compression,
                      const IS3Resolution* res, uint32_t flags);
/* Enhanced metafile holding the R, G, B pixels as one 24-bit bitmap record
 * at 96 dots per inch. */
uint32_t IS3WriteEMF(ISDest* dst, const uint8_t* px, int32_t w, int32_t h, int32_t row,
                     uint32_t flags);

/* Line writers: the same encoders fed one row per call, so that an image is
 * never held whole. Rows go in the order the file stores them: BMP bottom
 * row first, every other format top row first. An init call returns null for
 * refused settings; destroy the writer before closing its destination. */
typedef struct ISLineWriter ISLineWriter;

ISLineWriter* IS40_InitWriteBMPLines(ISDest* dst, int32_t w, int32_t h, int32_t bits,
                                     const uint8_t* palette, int32_t compression,
                                     const IS40_Resolution* res, uint32_t flags);
/* row: the bytes of one row the caller will pass (w x bpp of the colour type). */
ISLineWriter* IS40_InitWritePNGLines(ISDest* dst, int32_t w, int32_t h, int32_t row,
                                     int32_t bit_depth, int32_t color_type,
                                     const uint8_t* palette, int32_t palette_colors,
                                     double gamma, const IS40_Resolution* res, uint32_t flags);
/* Takes the coder settings last given to IS40_SetJPGOptions. */
ISLineWriter* IS40_InitWriteJPGLines(ISDest* dst, int32_t w, int32_t h, int32_t quality,
                                     int32_t bits, const IS40_Resolution* res, uint32_t flags);
ISLineWriter* IS40_InitWriteTGALines(ISDest* dst, int32_t w, int32_t h, int32_t bits,
                                     const uint8_t* palette, int32_t compression);
ISLineWriter* IS40_InitWriteTIFFLines(ISDest* dst, int32_t w, int32_t h, int32_t bits,
                                      const uint8_t* palette, int32_t compression,
                                      const IS40_Resolution* res, uint32_t flags);
/* The next row; 0 for null, once every row was given, or when the encoder
 * failed (the destination then fails). */
int32_t IS40_WriteNextLine(ISLineWriter* writer, const uint8_t* row);
/* Completes the file and frees the writer. Returns the bytes written (at most
 * 0xFFFFFFFF), 0 for null or when rows are missing or the encoder failed; the
 * destination then fails, so that no partial file takes the path's place. */
uint32_t IS40_DestroyLineWriter(ISLineWriter* writer);

/* Coder settings of the version-4 JPEG writers, kept until set again (the
 * start and exit calls restore the standard ones). dct_method: 0 and 2
 * accurate integer, 1 fast integer, 3 floating point. smoothing: 0..100.
 * h_factors and v_factors: sampling factors 1..4 of up to ten components in
 * coding order (Y, Cb, Cr), 0 keeping the standard factor; null keeps all.
 * 0 (nothing changed) for a value out of range. */
int32_t IS40_SetJPGOptions(int32_t dct_method, int32_t smoothing, const int32_t* h_factors,
                           const int32_t* v_factors);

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

/* ---- resampling -------------------------------------------------------- */

/* Method codes of is5_ResizeImage. Kernels (x in source pixels, widened by the
 * scale when shrinking): Box 1 on [-0.5, 0.5); Triangle and Bilinear 1 - |x|;
 * Hamming and Hanning sinc(x) windowed on |x| < 1; Gaussian exp(-2x^2) to 2;
 * Bell the quadratic B-spline; B-Spline the cubic B-spline; Cubic 1 Mitchell
 * (B = C = 1/3); Cubic 2 the sharper cubic B = 0, C = 0.75; Catrom and Bicubic
 * Catmull-Rom (B = 0, C = 0.5); Lanczos3 sinc(x) sinc(x/3); Sinc sinc(x)
 * sinc(x/4); Hermite (2|x| - 3)x^2 + 1; Area Average the exact overlap of each
 * output pixel with the source pixels. */
enum {
  IS_RESIZE_BOX = 0,
  IS_RESIZE_TRIANGLE = 1,
  IS_RESIZE_HAMMING = 2,
  IS_RESIZE_GAUSSIAN = 3,
  IS_RESIZE_BELL = 4,
  IS_RESIZE_BSPLINE = 5,
  IS_RESIZE_CUBIC1 = 6,
  IS_RESIZE_CUBIC2 = 7,
  IS_RESIZE_LANCZOS3 = 8,
  IS_RESIZE_SINC = 10,
  IS_RESIZE_HERMITE = 11,
  IS_RESIZE_HANNING = 12,
  IS_RESIZE_CATROM = 13,
  IS_RESIZE_AREA_AVERAGE = 15,
  IS_RESIZE_BICUBIC = 17,
  IS_RESIZE_BILINEAR = 18
};

/* Resamples src (sw x sh) into dst (dw x dh), any bpp (2 and 8: 16-bit
 * channels), separably with the method's kernel. Equal sizes copy the bytes;
 * an axis of equal length is not filtered; a uniform image stays exactly
 * uniform. Colours are resampled as stored. src and dst must not overlap.
 * 0 for an unknown method or bad planes. flags: 0. */
int32_t is5_ResizeImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                        int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp, int32_t method,
                        uint32_t flags);
/* The simple resampler: Bilinear. */
int32_t IS3ResizeImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                       int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp);
/* Bicubic (Catmull-Rom). */
int32_t IS3ResizeImageBicubic(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row,
                              uint8_t* dst, int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp);
/* Reduction by area averaging (mode: 1; any mode averages). */
int32_t IS3DecimateImage(const uint8_t* src, int32_t sw, int32_t sh, int32_t src_row, uint8_t* dst,
                         int32_t dw, int32_t dh, int32_t dst_row, int32_t bpp, int32_t mode);

/* ---- geometry ---------------------------------------------------------- */

/* Copies the rectangle [left, right) x [top, bottom), which must lie inside
 * the w x h source, into dst ((right - left) x (bottom - top), row dst_row). */
int32_t IS3CropImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                     uint8_t* dst, int32_t dst_row, int32_t left, int32_t top, int32_t right,
                     int32_t bottom);
/* Mirrors left-right in place. */
int32_t IS3HorizontalFlipImage(uint8_t* buf, int32_t w, int32_t h, int32_t bpp, int32_t row);
/* Mirrors top-bottom in place: h rows of row_bytes bytes, back to back. */
int32_t IS3VerticalFlipImage(uint8_t* buf, int32_t row_bytes, int32_t h);
/* Quarter turns: turn 0 a quarter clockwise, 1 half a turn, 2 a quarter
 * counter-clockwise. dst is h x w for turns 0 and 2, else w x h; src and dst
 * must not overlap. */
int32_t IS3QuickRotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                            int32_t src_row, uint8_t* dst, int32_t dst_row, int32_t turn);
/* Size of the bounding box of a w x h image turned by the angle. */
int32_t is5_GetRotatedImageSize(int32_t w, int32_t h, double radians, int32_t* out_w,
                                int32_t* out_h);
/* Turns src by the angle (positive: counter-clockwise on screen) about its
 * centre into the centre of dst (dst_w x dst_h, normally the bounding box);
 * points with no source get background (packed R | G << 8 | B << 16 | A << 24).
 * bpp 1, 3 or 4. flags bit 0: bilinear (else nearest); other bits unused. */
int32_t is5_RotateImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                        uint8_t* dst, int32_t dst_w, int32_t dst_h, int32_t dst_row,
                        uint32_t background, uint32_t unused, double radians, uint32_t flags);

/* ---- channels ---------------------------------------------------------- */

/* Swaps the first and third byte of every 4-byte pixel in place. */
int32_t IS3RGBAToBGRA(uint8_t* buf, int32_t w, int32_t h, int32_t row);
/* Output channel i := input channel order[i] for i < channels (= bpp, 8-bit
 * channels). dst null: in place. */
int32_t IS40_ReorderChannels(uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                             uint8_t* dst, int32_t dst_row, const int32_t* order,
                             int32_t channels);
/* Grey = (77 R + 150 G + 29 B + 128) >> 8 for bpp 3 and 4 (alpha ignored),
 * the byte itself for bpp 1; one byte a pixel into dst. flags: 0. */
int32_t IS3ImageToGrayScale8Bit(const uint8_t* src, int32_t w, int32_t h, int32_t bpp,
                                int32_t src_row, uint8_t* dst, int32_t dst_row, uint32_t flags);
/* Channel c of src (bpp channels of 8 bits) into planes[c] (rows plane_row
 * bytes apart); null planes are skipped. */
int32_t IS3SplitImage(const uint8_t* src, int32_t w, int32_t h, int32_t bpp, int32_t src_row,
                      uint8_t* const* planes, int32_t plane_row);
/* planes[c] into channel c of dst (channels bytes a pixel); channels of null
 * planes stay as they are. */
int32_t IS3CombineImageChannels(const uint8_t* const* planes, int32_t w, int32_t h,
                                int32_t channels, int32_t plane_row, uint8_t* dst,
                                int32_t dst_row);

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

/* ---- curves ------------------------------------------------------------ */

/* Samples a cardinal spline through ctrl_count control points (cx, cy, cz)
 * at out_count points (ox, oy, oz), evenly spaced in the curve's parameter:
 * the first output is the first control point and the last the last one.
 * Each segment is a cubic Hermite piece whose tangent at a control point is
 * tension_pct percent of the chord between its neighbours (at an end, the
 * next point mirrored through the end stands in for the missing neighbour);
 * 50 gives the Catmull-Rom spline. Returns 1, or 0 (outputs untouched) for fewer than 2 control or
 * output points, more than 1 << 20 of either, or a null array. */
int32_t ISE40_Get3DSplinePoints(uint32_t out_count, uint32_t ctrl_count, uint32_t tension_pct,
                                const double* cx, const double* cy, const double* cz, double* ox,
                                double* oy, double* oz);

#ifdef __cplusplus
}
#endif

#endif
