/** @file
 * morlith: the painting engine's flat C interface.
 *
 * The engine holds one open page of a raster painting program: 272 layer
 * slots of 16-bit RGBA pixels, a paint layer, pick-up blend buffers, a 16-bit
 * selection mask, the undo history and the brush state, and does all of its
 * pixel work. Every export acts on that one page; there are no handles or
 * objects.
 *
 * Conventions that hold for every export below:
 * - Integers are int32_t, floats are 32-bit float (double where the
 *   declaration says so), addresses and window handles are pointers, texts
 *   are const char* (UTF-8 file paths), read only during the call.
 * - Flags are int32_t of which only the low byte counts: 257 is set, 256 is
 *   not. Most flags count as set when the low byte is 1; those that count any
 *   non-zero low byte say so.
 * - Colours passed as separate channels are 8-bit (0..255) unless a
 *   declaration says 16-bit. The engine stores a byte v as v << 8 and gives
 *   back the high byte of a 16-bit value.
 * - Page coordinates run from (0, 0) at the top left; the page is at most
 *   10000 x 10000 pixels.
 * - Bad input never crashes the engine: a null pointer, a slot outside
 *   0..271, a missing layer or buffer, or a rectangle outside the page makes
 *   a call do nothing (or as much as lies inside), and a query answer its
 *   neutral value (0 unless the export says otherwise). Each export says
 *   what it does with the arguments it refuses.
 * - Exports that allocate memory or process pixels catch every failure
 *   inside (above all, memory running out) and set a fixed last-error text,
 *   "<name> Excpt" (see MRL_GetLastError and the page "Errors"); nothing
 *   raised inside the engine crosses this interface. Setters and simple
 *   queries set no text.
 * - Call the engine from one thread at a time (see the page "Threads").
 *
 * The header is valid C89 and C++ from C++98 to C++20.
 */
#ifndef MORLITH_H
#define MORLITH_H

#include <stdint.h>

/** @name Version
 * The engine's version, for a check at build time. A program built against
 * one version runs with any library of the same major version and, while the
 * major version is 0, of the same minor version: the shared library's name
 * (libmorlith.so.0.1 for 0.1.x) and the CMake package follow that rule. The
 * project's build takes its version from these lines. */
/** @{ */
/** The major version: it changes with interface changes that break programs. */
#define MORLITH_VERSION_MAJOR 0
/** The minor version: it changes with additions (and, while the major
 * version is 0, with any change of the interface). */
#define MORLITH_VERSION_MINOR 1
/** The patch version: it changes with fixes that keep the interface. */
#define MORLITH_VERSION_PATCH 0
/** @} */

/** Marks the engine's exported functions (default visibility). */
#define MRL_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/** @defgroup page Page, memory and host utilities
 * The one open page and the engine-wide services around it.
 *
 * A program creates the page once with MRL_CreateImage, then creates layer
 * slots (MRL_CreateLayer), shows them (MRL_SetLayerOptions: a new layer
 * starts hidden) and makes one current (MRL_SetLayer). Until a slot that has
 * pixels is current, every operation on the current layer does nothing and
 * answers its neutral value. To open a page of another size, call
 * MRL_DeleteImage and MRL_CreateImage; after a whole-page geometry operation
 * (MRL_IPLResize and its kind), which has re-created the layers at the new
 * size, call MRL_NewSize.
 * @{
 */

/** @name Page lifecycle */
/** @{ */

/** Creates the page: width x height pixels and square brush planes of side
 * max_dab (the largest dab size; programs pass 999, tests a smaller one).
 *
 * A side below 0 or above 10000 becomes 100; 0 gives an empty page. Every
 * layer slot loses its pixels (its options stay) and no layer is current.
 * The selection mask is made fully paintable (0xFFFF) and enabled, the view
 * is reset to zoom 1 at offset (0, 0), there is one blend buffer, the undo
 * history is empty, the filter buffers of an earlier page are freed.
 * window is the program's main window (or null): the owner of the engine's
 * dialogs and the window MRL_SetWindowBasePos moves. The fifth value is not
 * read.
 * @par Last error
 * "CreateImage Excpt" when a plane cannot be made; the planes made before
 * that step exist, the later ones do not. */
MRL_API void MRL_CreateImage(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused);
/** Changes the page size after the layers were re-created at the new size.
 *
 * Takes the values of MRL_CreateImage, with the same checks. Rebuilds the
 * page-sized planes (mask all 0xFFFF and enabled, undo history cleared, paint
 * layer, blend buffers, brush shape and the four filter buffers freed) and
 * keeps the layer table, the current layer, the brush state, the mask options
 * and the work and tool buffers. It does not resize the layers: call it after
 * MRL_IPLResize, MRL_IPLResizePage, MRL_IPLCrop or a rotation, then set the
 * brush size, the tool and the zoom again.
 * @par Last error
 * "NewSize Excpt" when a plane cannot be made. */
MRL_API void MRL_NewSize(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused);
/** Frees everything the page owns: every layer's pixels, the paint layer,
 * the mask, the texture, the undo history, the blend buffers, the brush
 * shape and the four filter buffers.
 *
 * The page size, the current layer number, the image brush, the work, tool
 * and import buffers and the tablet stay. The next call is MRL_CreateImage.
 * @par Last error
 * "DeleteImage Excpt" when a failure is caught inside. */
MRL_API void MRL_DeleteImage(void);

/** @} */

/** @name Last error */
/** @{ */

/** Stores text as the last-error text: its first 511 bytes (a null text
 * stores the empty text). Programs store "None" before an operation whose
 * failure they want to see. */
MRL_API void MRL_SetLastError(const char* text);
/** The last-error text: empty at load, then the last text an export or
 * MRL_SetLastError stored (a failed export stores "<name> Excpt", see the
 * page "Errors"). The engine never clears it itself.
 * @return the engine's own buffer (never null), valid until the next text is
 * stored: copy it at once. */
MRL_API const char* MRL_GetLastError(void);

/** @} */

/** @name Memory services
 * Blocks for the program's own page-sized data. */
/** @{ */

/** Allocates bytes bytes; when memory runs out the oldest undo steps are
 * dropped and the allocation retried, until it succeeds or no undo or redo
 * step is left.
 * @return the block, to be freed with MRL_Free; null for a negative size,
 * one above the engine's largest buffer, or when memory cannot be had.
 * @par Last error
 * "Alloc Excpt" when dropping undo steps fails. */
MRL_API void* MRL_Alloc(int32_t bytes);
/** Frees a block of MRL_Alloc; null is ignored. */
MRL_API void MRL_Free(void* block);
/** Returns block unchanged: the address of one of the program's blocks, to
 * pass to other exports. */
MRL_API void* BankAdrs(void* block);
/** Copies bytes bytes from src to dst (overlapping blocks as if through a
 * temporary); nothing for a null address or a size of 0 or less. */
MRL_API void MRL_Memcpy(void* dst, const void* src, int32_t bytes);
/** x truncated toward zero for x >= 0, and (x - 1) truncated toward zero
 * for x < 0: 2.9 gives 2, -2.5 gives -3, and -2.0 also gives -3. */
MRL_API float MRL_Floor(float x);

/** @} */

/** @name Host utilities */
/** @{ */

/** Stores the program folder (below which a script filter records its
 * painting script, "scripts/luapaint.srp"). A path of 1024 bytes or more is
 * ignored and the old folder stays; null stores the empty folder. */
MRL_API void MRL_SetStartDir(const char* path);
/** Stores the seed of the engine's random generator and reseeds it; the
 * grain patterns, random byte tables and MRL_SetTool reseed from it, so a
 * stroke repeats exactly from the same seed and tool values. */
MRL_API void MRL_SetRandomSeed(int32_t seed);
/** Turns the redrawing of window on or off (on: low byte) while the
 * program rearranges it.
 * @return the window's answer; 0 for a window the engine does not know
 * (null included). */
MRL_API int32_t MRL_SetWindowRedraw(void* window, int32_t on);
/** Asks window to redraw itself whole, frame and children included.
 * @return 1 when asked; 0 for a window the engine does not know (null
 * included). */
MRL_API int32_t MRL_RedrawWindow(void* window);
/** Renames the file from to the path to; an existing file at to is never
 * replaced.
 * @return 1 when renamed; 0 for a null or empty path, an existing target or
 * a failed rename (both files then stay as they were). */
MRL_API int32_t MRL_RenameFile(const char* from, const char* to);
/** Whether the display settings changed (mode, settings, user, resume from
 * suspend, the program activated) since the last call.
 * @return 1 once after a change, and clears the mark; else 0. */
MRL_API int32_t MRL_IsDisplayChanged(void);

/** @} */

/** @} */

/** @defgroup layers Layers and the paint layer
 * The 272 layer slots, the current layer and the paint layer.
 *
 * Slots are numbered 0..271: slot 0 is the trace layer (the tracing view,
 * the trace probes and blend buffers read it), slot 1 the background (it
 * starts opaque white), slots 2..253 ordinary layers, 254..271 special
 * slots (programs use 254 for mask editing, 255 as the scratch layer that
 * "Distort by Scratch Layer" reads, 256 for the paper texture). Every layer
 * is created at the page size. A slot number outside 0..271 is refused by
 * every export: nothing happens and queries answer 0 or leave their outputs
 * unwritten.
 *
 * @warning A new layer starts hidden: MRL_CreateLayer gives a slot pixels
 * but leaves its options as they were (hidden, opacity 0, on a fresh page).
 * Call MRL_SetLayerOptions(slot, 1, 0, 100, "Normal") before rendering or
 * saving the page, or the view and the saved file show nothing of it.
 *
 * The paint layer is a page-sized plane outside the table into which a
 * brush stroke can be painted before it is merged into the current layer.
 * Blend-mode names are the names the merging exports take: "Normal",
 * "Multiply", "Screen", "Overlay", "Alpha Normal" and the others; a name the
 * engine does not know (or a null name) is "Normal".
 * @{
 */

/** @name Slots and the current layer */
/** @{ */

/** Gives slot pixels of width x height (the page size: the page-wide
 * operations assume it). Slot 1 is filled opaque white, every other slot
 * transparent black; an existing plane of the same size is cleared the same
 * way, one of another size is freed first. The slot's options (visibility,
 * alpha lock, opacity, mode) are left as they were: a slot never set up is
 * hidden (see MRL_SetLayerOptions).
 * @return 1; 0 for a slot outside 0..271, a side outside 0..10000, or when
 * memory cannot be had (after dropping the oldest undo steps).
 * @par Last error
 * "CreateLayer Excpt" when a failure is caught inside (the result is then 0). */
MRL_API int32_t MRL_CreateLayer(int32_t slot, int32_t width, int32_t height);
/** Frees the slot's pixels; its options stay. Deleting the current layer
 * leaves no pixels to work on until another slot is made current.
 * @par Last error
 * "DeleteLayer Excpt" when freeing fails. */
MRL_API void MRL_DeleteLayer(int32_t slot);
/** Exchanges two whole slots (pixels, size, options, mode). The current
 * layer number stays, so after swapping the current slot the current layer
 * shows the other slot's pixels. Nothing for a slot outside 0..271. */
MRL_API void MRL_SwapLayers(int32_t a, int32_t b);
/** Makes slot the current layer, the one most exports work on, and copies
 * it into the undo history's back buffer (the state the next undo step goes
 * back to). Nothing for an empty slot or one outside 0..271: the current
 * layer stays. Leaving a visible "Texturize3" layer builds the texture from
 * it; entering one deletes the texture. */
MRL_API void MRL_SetLayer(int32_t slot);
/** @return the number of the current layer (0 at load; it stays after its
 * slot is deleted). */
MRL_API int32_t MRL_GetLayerNum(void);
/** @return how many of the slots 0..271 have pixels. */
MRL_API int32_t MRL_GetLayerCount(void);
/** Sets a slot's options: visible (low byte; 1 shows the layer in the view,
 * the merges and the saved page, 0 hides it), lock_alpha (low byte; 1 keeps
 * the layer's alpha in every write), opacity_pct (0..100, clamped; stored as
 * trunc(pct x 2.56), so 100 is full) and the blend mode by name (a name of
 * 50 bytes or more, an unknown name or null give "Normal").
 * Works on empty slots too; nothing for a slot outside 0..271. Showing a
 * "Texturize3" layer other than the current one builds the texture from it. */
MRL_API void MRL_SetLayerOptions(int32_t slot, int32_t visible, int32_t lock_alpha, int32_t opacity_pct,
                                 const char* mode_name);
/** Sets the opacity that the alpha blend modes apply (percent, 0..100,
 * clamped; stored as trunc(pct x 0.01 x 65535)). Programs set 100 at the
 * start of every stroke. */
MRL_API void MRL_SetAlphaLayerOpacity(int32_t pct);

/** @} */

/** @name The paint layer */
/** @{ */

/** Creates the paint layer at the page size, transparent, when it does not
 * exist (an existing one keeps its pixels), and sets its options: visible,
 * not alpha-locked, opacity_pct (0..100, clamped) as trunc(pct x 2.56),
 * strength_pct as trunc(pct x 2.559) and the blend mode by name (a null name,
 * or one of 50 bytes or more, keeps the old name).
 * @par Last error
 * "CreatePaintLayer Excpt" when a failure is caught inside; when memory
 * cannot be had the paint layer does not exist. */
MRL_API void MRL_CreatePaintLayer(int32_t opacity_pct, int32_t strength_pct, const char* mode_name);
/** Clears the paint layer to transparent black and empties its extents;
 * nothing without a paint layer. */
MRL_API void MRL_ClearPaintLayer(void);
/** The older clear: every byte 0xFF, then the extents rectangle transparent
 * black, then the extents emptied; nothing without a paint layer. */
MRL_API void MRL_ClearPaintLayer_old(void);
/** Frees the paint layer's pixels. */
MRL_API void MRL_DeletePaintLayer(void);
/** Stores the rectangle of the paint layer that holds paint, x1 and y1
 * exclusive, as given (the dabs keep it up to date themselves). */
MRL_API void MRL_SetPaintLayerExtents(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
/** Exchanges the paint layer with a slot (pixels and options), so that a
 * filter can run on the stroke as the current layer; swap back before the
 * merge. Nothing for a slot outside 0..271. */
MRL_API void MRL_SwapPaintLayer(int32_t slot);
/** Softens the paint layer's alpha: blurred, except that alpha of 240/255
 * and above becomes fully opaque. Nothing without a paint layer or when
 * memory runs out.
 * @par Last error
 * "BlurPaintLayerAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_BlurPaintLayerAlpha(void);

/** @} */

/** @name Layer queries */
/** @{ */

/** The bounding box of the slot's pixels whose alpha is not 0, with x1 and
 * y1 inclusive; (page width, page height, 0, 0) when there is none. The
 * outputs are not written for an empty slot, one outside 0..271, or a null
 * output.
 * @par Last error
 * "FindDataExtentsLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_FindDataExtentsLayer(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
/** As MRL_FindDataExtentsLayer, except that when the top-left pixel is not
 * transparent the box holds the pixels that differ from it in any channel
 * (the extent of a picture on a plain background).
 * @par Last error
 * "FindDataExtentsLayerEX Excpt" when a failure is caught inside. */
MRL_API void MRL_FindDataExtentsLayerEX(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
/** @return 1 when the slot has no pixels (or lies outside 0..271) or any
 * pixel's alpha is below 0xFF00 (255 as a byte); 0 when it is opaque.
 * @par Last error
 * "IsLayerTransparent Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_IsLayerTransparent(int32_t slot);
/** @return 1 when every pixel of the slot equals the first one in all four
 * 16-bit channels; 0 otherwise and for an empty slot.
 * @par Last error
 * "IsSingleColor Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_IsSingleColor(int32_t slot);

/** @} */

/** @name Alpha operations
 * RGBA32 buffers hold the bytes R, G, B, A, rows back to back; a
 * page-sized buffer is width x height x 4 bytes. */
/** @{ */

/** Inverts the slot's alpha (0xFFFF - alpha); nothing for an empty slot.
 * @par Last error
 * "InvertAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_InvertAlpha(int32_t slot);
/** Inverts the alpha bytes (255 - alpha) of a page-sized RGBA32 buffer;
 * nothing for null.
 * @par Last error
 * "InvertAlpha_RGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_InvertAlpha_RGBA32(uint8_t* page_buffer);
/** Sets every alpha of the slot to the 16-bit value alpha (0..65535).
 * @par Last error
 * "SetLayerAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_SetLayerAlpha(int32_t slot, int32_t alpha);
/** Bakes the opacity of a slot in a colour blend mode into its pixels:
 * alpha := (opacity x alpha) >> 8, then opacity := full. Slots in an alpha
 * mode are left alone.
 * @par Last error
 * "NormalizeLayerAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_NormalizeLayerAlpha(int32_t slot);
/** Gives every pixel of the current layer whose alpha is below 256 (of
 * 65535) the colour (r, g, b) x 257 and alpha 0. Nothing without a current
 * layer.
 * @par Last error
 * "SetColorAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_SetColorAlpha(int32_t r, int32_t g, int32_t b);
/** Gives every pixel of a width x height RGBA32 buffer whose alpha is 0
 * the colour bytes (r, g, b). Nothing for null or sizes of 0 or less.
 * @par Last error
 * "SetColorAlphaRGBABuf Excpt" when a failure is caught inside. */
MRL_API void MRL_SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g,
                                      int32_t b);
/** Gives every pixel of a width x height RGBA32 buffer the colour bytes
 * (r, g, b), alpha kept. Nothing for null or sizes of 0 or less.
 * @par Last error
 * "SetColorRGBABuf Excpt" when a failure is caught inside. */
MRL_API void MRL_SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
/** Makes every pixel of a page-sized RGBA32 buffer whose colour is exactly
 * (r, g, b) transparent (alpha 0). Nothing for null.
 * @par Last error
 * "SetAlphaFromRGBAImageColor Excpt" when a failure is caught inside. */
MRL_API void MRL_SetAlphaFromRGBAImageColor(uint8_t* page_buffer, int32_t r, int32_t g, int32_t b);
/** Turns the slot into a blob layer, a soft relief of its own lightness:
 * mode 1 moves each colour toward mid grey by its lightness (dark pixels
 * lighter, light ones darker), any other mode makes the colour mid grey;
 * alpha above 8191 becomes trunc(lightness x 0.843 + 10239).
 * @par Last error
 * "CreateBlobFromImage Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateBlobFromImage(int32_t slot, int32_t mode);

/** @} */

/** @} */

/** @defgroup pixels Pixel transfer
 * Moving pixels between the program's 8-bit buffers and the engine's
 * 16-bit layers, clears, and conversions of the program's buffers.
 *
 * Formats: RGBA64 is four 16-bit values R, G, B, A (the layers' own form);
 * RGBA32 the bytes R, G, B, A; RGB24 the bytes R, G, B; BGR24 the bytes
 * B, G, R (the view). A byte v goes into a layer as v << 8 (255 becomes
 * 0xFF00) and comes back as the high byte (no rounding). Strides are in
 * bytes unless a declaration says pixels. A page-sized buffer holds
 * width x height pixels of the page.
 *
 * Caller buffers (here and in every export below that takes one): a row
 * stride below the bytes of the rows the call touches, or negative, a 16-bit
 * buffer at an odd address or with an odd stride, a null buffer, and sizes
 * larger than the page where a page-sized or page-rectangle buffer is meant
 * (or than any buffer of 2^33 bytes) are refused: the call then does
 * nothing. A missing slot or current layer makes a call do nothing too.
 *
 * Coverage: a write with apply (low byte) set, while the selection mask is
 * enabled or a texture exists, is limited per pixel by the mask value and
 * the texture; where the coverage is 0 the layer keeps its pixel, where it
 * is full the source replaces it, between the two they are mixed. An
 * alpha-locked layer keeps its alpha in every write.
 * @{
 */

/** @name Writes into layers */
/** @{ */

/** Writes a w x h RGBA32 image into slot with its top-left corner at (x, y),
 * cut to the slot (negative x and y are allowed). With apply set the write
 * goes through the coverage. Without coverage a source pixel of alpha 0
 * clears the layer pixel to transparent black, unless the layer is
 * alpha-locked (then only the colour is written).
 * @par Last error
 * "LoadRGBA32Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGBA32Layer(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                 int32_t y, int32_t w, int32_t h, int32_t apply);
/** MRL_LoadRGBA32Layer of a page-sized image into the current layer at
 * (0, 0).
 * @par Last error
 * "LoadRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGBA32(const uint8_t* src, int32_t stride, int32_t apply);
/** MRL_LoadRGBA32Layer with apply set.
 * @par Last error
 * "LoadRGBA32Into Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGBA32Into(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                int32_t y, int32_t w, int32_t h);
/** Writes the colour of a page-sized RGB24 image into the current layer;
 * its alpha is kept. With apply set the write goes through the coverage.
 * @par Last error
 * "LoadRGB24 Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGB24(const uint8_t* src, int32_t stride, int32_t apply);
/** Writes the grey ((R + G + B) / 3) of a page-sized RGB24 image into the
 * current layer's alpha; its colour is kept. With apply set the write goes
 * through the coverage. Programs edit a layer's alpha as a grey picture with
 * MRL_GetRGB24FromAlpha and this.
 * @par Last error
 * "LoadRGB24ToAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGB24ToAlpha(const uint8_t* src, int32_t stride, int32_t apply);
/** Writes a w x h BGR24 image (bytes B, G, R) into the current layer from
 * (0, 0), cut to the page, fully opaque.
 * @par Last error
 * "Load Excpt" when a failure is caught inside. */
MRL_API void MRL_Load(const uint8_t* src_bgr24, int32_t stride, int32_t w, int32_t h);
/** Copies a page-sized RGBA64 image (rows stride bytes apart) into slot
 * unchanged.
 * @par Last error
 * "SetRGBA64Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_SetRGBA64Layer(const uint16_t* src, int32_t stride, int32_t slot);
/** Copies a page-sized RGBA64 image (rows back to back) into slot
 * unchanged.
 * @par Last error
 * "SetLayerData Excpt" when a failure is caught inside. */
MRL_API void MRL_SetLayerData(const uint16_t* src, int32_t slot);
/** Copies one slot's pixels into another; nothing unless both have pixels.
 * @par Last error
 * "CopyLayerData Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyLayerData(int32_t src_slot, int32_t dst_slot);

/** @} */

/** @name Reads from layers
 * Page-sized destinations: the layer's high bytes. */
/** @{ */

/** The slot as a page-sized RGBA32 image, alpha included.
 * @par Last error
 * "GetRGBA32Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA32Layer(uint8_t* dst, int32_t stride, int32_t slot);
/** The current layer as a page-sized RGBA32 image.
 * @par Last error
 * "GetRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA32(uint8_t* dst, int32_t stride);
/** The slot's colour as a page-sized RGB24 image.
 * @par Last error
 * "GetRGB24Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGB24Layer(uint8_t* dst, int32_t stride, int32_t slot);
/** The current layer's colour as a page-sized RGB24 image.
 * @par Last error
 * "GetRGB24 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGB24(uint8_t* dst, int32_t stride);
/** The current layer's alpha as a grey page-sized RGB24 image (the alpha
 * byte in all three bytes).
 * @par Last error
 * "GetRGB24FromAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGB24FromAlpha(uint8_t* dst, int32_t stride);
/** The slot's pixels as a page-sized RGBA64 image, unchanged.
 * @par Last error
 * "GetRGBA64Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA64Layer(uint16_t* dst, int32_t stride, int32_t slot);
/** The slot's pixels of the rectangle (x, y, w, h) as a w x h RGBA64 image,
 * unchanged; only the part of the rectangle inside the page is copied, to
 * its own place in the destination.
 * @par Last error
 * "GetRGBA64LayerRect Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA64LayerRect(uint16_t* dst, int32_t stride, int32_t slot, int32_t x,
                                    int32_t y, int32_t w, int32_t h);
/** The slot's pixels as a page-sized RGBA64 image, rows back to back.
 * @par Last error
 * "GetLayerData Excpt" when a failure is caught inside. */
MRL_API void MRL_GetLayerData(uint16_t* dst, int32_t slot);

/** @} */

/** @name Converters of caller buffers
 * 16-bit values become their high bytes. */
/** @{ */

/** The rectangle (x, y, w, h) of a page-sized RGBA64 image (rows stride_px
 * pixels apart) as packed RGBA32 rows. x and y below 0 become 0; a
 * rectangle that reaches the page's right or bottom edge is cut one pixel
 * short of it (the full page gives (width - 1) x (height - 1) pixels). The
 * seventh value is not read.
 * @par Last error
 * "RGBA64RectToRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t w,
                                    int32_t h, int32_t stride_px, int32_t unused, uint8_t* dst);
/** The same copy as packed RGB24 rows of width w, without the cut: only the
 * part inside the page is copied, to its own place in the destination; a
 * rectangle larger than the page is refused. The seventh value is not read.
 * @par Last error
 * "RGBA64RectToRGBA24 Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t w,
                                    int32_t h, int32_t stride_px, int32_t unused, uint8_t* dst);
/** A w x h block of an RGBA64 image as RGBA32; src points at the block's
 * first pixel already (x and y only count toward the page check).
 * @par Last error
 * "GetRGBA32FromRGBA64Rect Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                         int32_t src_stride, int32_t x, int32_t y, int32_t w,
                                         int32_t h);
/** A whole w x h RGBA64 image as RGBA32.
 * @par Last error
 * "GetRGBA32FromRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dst_stride, int32_t w, int32_t h,
                                     const uint16_t* src, int32_t src_stride);
/** As MRL_GetRGBA32FromRGBA64Rect, into RGB24 (no alpha).
 * @par Last error
 * "GetRGB24FromRGBA64Rect Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                        int32_t src_stride, int32_t x, int32_t y, int32_t w,
                                        int32_t h);
/** A page-sized RGBA64 image as RGB24.
 * @par Last error
 * "GetRGB24FromRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                    int32_t src_stride);
/** Each pixel of a w x h RGB24 image := the alpha (A, A, A) of the RGBA32
 * source.
 * @par Last error
 * "RGBAlphaToRGB Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBAlphaToRGB(uint8_t* dst_rgb24, int32_t w, int32_t h, const uint8_t* src_rgba32);
/** Each alpha of a w x h RGBA32 image := the grey ((R + G + B) / 3) of the
 * RGB24 source; its colour is kept.
 * @par Last error
 * "RGBToRGBAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBToRGBAlpha(uint8_t* dst_rgba32, int32_t w, int32_t h, const uint8_t* src_rgb24);
/** The colour of a w x h RGB24 image into an RGBA32 image; its alpha is kept.
 * @par Last error
 * "RGBToRGBA Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBToRGBA(uint8_t* dst_rgba32, int32_t w, int32_t h, const uint8_t* src_rgb24);
/** The colour of a w x h RGBA32 image as RGB24.
 * @par Last error
 * "RGBAToRGB Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBAToRGB(uint8_t* dst_rgb24, int32_t w, int32_t h, const uint8_t* src_rgba32);

/** @} */

/** @name Clears
 * 8-bit values for layers and RGBA32 buffers, 16-bit for RGBA64. */
/** @{ */

/** Fills the current layer with (r, g, b, a).
 * @par Last error
 * "Clear Excpt" when a failure is caught inside. */
MRL_API void MRL_Clear(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills a slot with (r, g, b, a).
 * @par Last error
 * "ClearLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearLayer(int32_t slot, int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills the current layer with (r, g, b, a) where the enabled mask lets
 * paint through: fully where the mask is 0xFFFF, not where it is 0, mixed
 * (alpha opaque) between. Without the mask, MRL_Clear.
 * @par Last error
 * "ClearMasked Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a);
/** The fill command: (r, g, b, a) written into the current layer through
 * the coverage and the alpha lock, as MRL_LoadRGBA32 with apply set. Nothing
 * when memory for the page-sized image cannot be had.
 * @par Last error
 * "ClearMaskedAlpha Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a);
/** Fills a page-sized RGBA64 buffer with the 16-bit values (r, g, b, a).
 * @par Last error
 * "ClearRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearRGBA64(uint16_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a page-sized RGBA32 buffer with the bytes (r, g, b, a).
 * @par Last error
 * "ClearRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearRGBA32(uint8_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b,
                             int32_t a);
/** Fills a packed w x h RGBA32 buffer with the bytes (r, g, b, a).
 * @par Last error
 * "ClearRGBA32Buf Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearRGBA32Buf(uint8_t* buf, int32_t w, int32_t h, int32_t r, int32_t g,
                                int32_t b, int32_t a);

/** @} */

/** @name Alpha adjustments of caller buffers */
/** @{ */

/** Multiplies each alpha of a w x h RGBA32 buffer lying at the page's
 * origin by the coverage of the mask and texture at its pixel; nothing when
 * the mask is off and there is no texture.
 * @par Last error
 * "AdjustRGBA32ByMaskAndTexture Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t w, int32_t h);
/** The same for a w x h buffer lying at (x, y) on the page: only its part
 * inside the page is adjusted.
 * @par Last error
 * "AdjustRGBA32RectByMaskAndTexture Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t x, int32_t y, int32_t w,
                                                  int32_t h);
/** With flag set (non-zero), divides the colour of every pixel of a
 * page-sized RGBA32 buffer with alpha above 0 by its alpha (capped at 255):
 * premultiplied colour back to straight colour.
 * @par Last error
 * "AdjustRGBA32ForAlphaComp Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buf);
/** Premultiplies a w x h RGBA32 buffer: each colour byte of a pixel with
 * 0 < alpha < 255 becomes trunc((C + 1) x alpha / 255). The filters run on
 * premultiplied colour.
 * @par Last error
 * "AdjustRGBA32PreFilter Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA32PreFilter(uint8_t* buf, int32_t w, int32_t h);
/** Undoes MRL_AdjustRGBA32PreFilter: alpha 254 is raised to 255 first, then
 * each colour of a pixel with 0 < alpha < 255 (by its old alpha) is divided
 * by alpha / 255 and capped at 255.
 * @par Last error
 * "AdjustRGBA32PostFilter Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA32PostFilter(uint8_t* buf, int32_t w, int32_t h);
/** Premultiplies a w x h RGBA64 buffer: C := trunc(C x A / 65535) where
 * A > 0.
 * @par Last error
 * "AdjustRGBA64PreFilter Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA64PreFilter(uint16_t* buf, int32_t w, int32_t h);
/** Undoes MRL_AdjustRGBA64PreFilter: C := min(trunc(C / (A / 65535)),
 * 65535) where A > 0.
 * @par Last error
 * "AdjustRGBA64PostFilter Excpt" when a failure is caught inside. */
MRL_API void MRL_AdjustRGBA64PostFilter(uint16_t* buf, int32_t w, int32_t h);

/** @} */

/** @} */

/** @defgroup rows Run-length rows and compressed layers
 * The row forms a page file stores layers and the mask in.
 *
 * A layer row is a sequence of runs of 5 bytes (count 1..255, then the high
 * bytes of R, G, B, A), at most 5 x width bytes; a mask row runs of 2 bytes
 * (count, high byte of the mask value), at most 2 x width bytes. Pixels
 * that differ only in their low bytes share a run; decoded values have low
 * bytes 0. Encoders return the bytes written. Decoders take no input
 * length: they read at most the longest row the width can need (5 x width
 * or 2 x width bytes, the buffer a program keeps for a row) and write at
 * most width values; a run of count 0 is passed over, a run past the row's
 * end is cut there, and values the runs do not reach keep what they held.
 * Widths run from 1 to 2^20. Row numbers of layers and the mask run from
 * 0 (top) to height - 1; another row number is refused (encoders return 0).
 * None of these row exports sets a last-error text.
 * @{
 */

/** @name Row codecs */
/** @{ */

/** Encodes width RGBA64 pixels of row into layer-row runs at dst (room for
 * 5 x width bytes).
 * @return the bytes written; 0 for a null address or a width of 0 or less. */
MRL_API int32_t MRL_RLECompressRGBA64ToRGBA32(const uint16_t* row, uint8_t* dst, int32_t width);
/** Decodes layer-row runs into width RGBA64 pixels of row; nothing for a
 * null address. */
MRL_API void MRL_RLEUncompressRGBA32ToRGBA64(const uint8_t* runs, uint16_t* row, int32_t width);
/** Encodes width 16-bit values of row into mask-row runs at dst (room for
 * 2 x width bytes).
 * @return the bytes written; 0 for a null address or a width of 0 or less. */
MRL_API int32_t MRL_RLECompressG16ToG8(const uint16_t* row, uint8_t* dst, int32_t width);
/** Decodes mask-row runs into width 16-bit values of row; nothing for a
 * null address. */
MRL_API void MRL_RLEUncompressG8ToG16(const uint8_t* runs, uint16_t* row, int32_t width);

/** @} */

/** @name Rows of layers and of the mask */
/** @{ */

/** Encodes one row of slot (page width) into dst (5 x width bytes).
 * @return the bytes written; 0 for a null destination, an empty slot or a
 * row outside the page. */
MRL_API int32_t MRL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t slot, int32_t row);
/** Decodes runs into one row of slot; nothing for null runs, an empty slot
 * or a row outside the page. */
MRL_API void MRL_PutRGBA32LayerLineRLE(const uint8_t* runs, int32_t slot, int32_t row);
/** Encodes one row of the selection mask into dst (2 x width bytes).
 * @return the bytes written; 0 for a null destination, no mask (no page) or
 * a row outside the page. */
MRL_API int32_t MRL_GetMaskLineRLE(uint8_t* dst, int32_t row);
/** Decodes runs into one row of the selection mask; nothing for null runs,
 * no mask or a row outside the page. */
MRL_API void MRL_PutMaskLineRLE(const uint8_t* runs, int32_t row);

/** @} */

/** @name Compressed layers
 * A slot's page-sized RGBA32 image as one zlib stream, with no header of
 * its own. */
/** @{ */

/** Compresses the slot's RGBA32 image into dst (capacity bytes) at zlib
 * level (0..9). The second value is not read.
 * @return the compressed size; 0 for an empty slot, a null destination, a
 * stream that does not fit capacity, or when memory runs out.
 * @par Last error
 * "GetRGBA32Layer Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t unused, int32_t capacity,
                                             int32_t slot, int32_t level);
/** Inflates length bytes of a stream made by MRL_GetRGBA32LayerCompressed
 * and loads the image into slot as MRL_LoadRGBA32Layer with apply 0 (alpha 0
 * clears a pixel; an alpha-locked slot keeps its alpha). A stream that does
 * not inflate to the slot's size, or a missing slot, leaves the layer as it
 * was. The second value is not read.
 * @par Last error
 * "LoadRGBA32LayerCompressed Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadRGBA32LayerCompressed(const uint8_t* data, int32_t unused_stride,
                                           int32_t length, int32_t slot);

/** @} */

/** @} */

/** @defgroup undo Undo
 * The page's undo history.
 *
 * A step holds the changed rectangle of one layer (and, when asked, of the
 * mask), taken from a back buffer that mirrors the current layer as it was
 * before the change. The changed rectangle (the dirty rectangle) grows with
 * every dab; the filters, the tools, the crop, rotations and mirrors make it
 * the whole page. After each command a program saves one step with
 * MRL_SaveUndoBuffer. The history is bounded by a number of levels (at most
 * 500) and by a memory budget; when memory runs out anywhere in the engine,
 * the oldest steps are dropped first.
 *
 * @note No step is kept until MRL_SetUndoLevels gives the history levels,
 * and with levels but no budget (before MRL_SetUndoMB) only the newest step
 * survives a save.
 * @{
 */

/** Clears the history and keeps at most levels steps (0..500, clamped).
 * @par Last error
 * "ClearUndo Excpt" when a failure is caught while clearing. */
MRL_API void MRL_SetUndoLevels(int32_t levels);
/** Sets the history's memory budget in megabytes; 0 makes the budget follow
 * the machine's free memory (85 % of what is free plus what the history
 * holds, less 20 pages, at least 15 pages). */
MRL_API void MRL_SetUndoMB(int32_t megabytes);
/** Clears the history: every step is freed, a pause ends, the dirty
 * rectangle is emptied and the back buffer copies the current layer again.
 * @par Last error
 * "ClearUndo Excpt" when a failure is caught inside; the clearing stops
 * there. */
MRL_API void MRL_ClearUndo(void);
/** Saves one step for the dirty rectangle: of the current layer when
 * save_layer (low byte) is set, of the mask when save_mask is set. Undone
 * steps are dropped first (no redo after a save), then older steps from the
 * oldest until the new one fits the budget. A dirty rectangle that is empty
 * or one pixel wide or high saves the whole page. Nothing while paused.
 * When memory for the step cannot be had no step is stored, and the change
 * can no longer be undone. The dirty rectangle is emptied.
 * @par Last error
 * "SaveUndoBuf Excpt" when a failure is caught inside (no step is stored
 * and the dirty rectangle stays); "RemoveAdandonedUndo Excpt" when dropping
 * the undone steps fails. */
MRL_API void MRL_SaveUndoBuffer(int32_t save_layer, int32_t save_mask);
/** Copies the slot into the back buffer, and the mask into its back copy:
 * the state the next step goes back to (MRL_SetLayer does this). Nothing
 * while paused or for an empty slot.
 * @par Last error
 * "SaveUndoBackBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_SaveUndoBackBuffer(int32_t slot);
/** Makes the dirty rectangle the whole page, so that the next step saves
 * the whole current layer (after a change that did not go through the
 * dabs). */
MRL_API void MRL_InvalidateDirtyUndoCanvas(void);
/** Pauses the history: saving, undo, redo and the back-buffer refresh do
 * nothing until MRL_ResumeUndo (or a clear); the dirty rectangle keeps
 * growing. */
MRL_API void MRL_PauseUndo(void);
/** Ends a pause. */
MRL_API void MRL_ResumeUndo(void);
/** Undoes one step: makes the step's layer current when it is not, and
 * brings back its rectangle as it was before the change (and the mask's,
 * when the step holds it). Nothing while paused or when nothing can be
 * undone.
 * @par Last error
 * "Undo Excpt" when a failure is caught inside. */
MRL_API void MRL_Undo(void);
/** Redoes the last undone step (making its layer current). Nothing while
 * paused or when nothing was undone.
 * @par Last error
 * "Redo Excpt" when a failure is caught inside. */
MRL_API void MRL_Redo(void);
/** @return 1 when a step can be undone, else 0. */
MRL_API int32_t MRL_CanUndo(void);
/** @return 1 when an undone step can be redone, else 0. */
MRL_API int32_t MRL_CanRedo(void);
/** @return the number of steps held, undone ones included. */
MRL_API int32_t MRL_GetUndoCount(void);
/** @return the number of undone steps that can be redone. */
MRL_API int32_t MRL_GetRedoCount(void);
/** Frees memory from the history: drops the undone steps, then frees steps
 * holding a layer part, from the oldest, until about kilobytes KB are free
 * (0 frees only the undone steps). Programs call it before retrying an
 * allocation of their own that failed.
 * @par Last error
 * "ReduceUndo Excpt" when a failure is caught inside;
 * "RemoveAdandonedUndo Excpt" when dropping the undone steps fails. */
MRL_API void MRL_ReduceUndo(int32_t kilobytes);
/** @return the history's budget in MB (recomputed first when it follows free
 * memory). */
MRL_API int32_t MRL_GetTotalUndoMemory(void);
/** @return the memory the history holds, in MB (the two back buffers
 * included). */
MRL_API int32_t MRL_GetCurrentUndoMemory(void);
/** Brings the layer part of the step at the undo position back without
 * moving the position (for fading a command: the step's layer is made
 * current); nothing when no step was undone or none is left to undo.
 * @par Last error
 * "StartFade Excpt" when a failure is caught inside. */
MRL_API void MRL_StartFade(void);
/** Does nothing (the end of a fade needs no work). */
MRL_API void MRL_EndFade(void);

/** @} */

/** @defgroup merging Blend modes and merging
 * Compositing layers with their blend modes.
 *
 * A layer's blend mode is set by name (MRL_SetLayerOptions); the codes of
 * the colour modes run from 0 ("Normal") to 30, the alpha modes ("Alpha
 * Normal" and the others, which shape the layer's alpha rather than mix its
 * colour) from 31 on. A visible layer in mode "Layer Mask" masks the layer
 * below it: that layer's alpha is scaled by the mask layer's grey. RGBA64
 * buffers below are the caller's packed rows of four 16-bit values.
 * @{
 */

/** @name One pixel and the mode tables */
/** @{ */

/** Composites the 16-bit source pixel (sr, sg, sb, sa) onto the destination
 * pixel held in *r, *g, *b, *a (16-bit values) with blend-mode code mode and
 * opacity 0..256 (256 is full); writes *r, *g, *b and, unless lock_alpha
 * (low byte) is set, *a. Nothing for a null pointer.
 * @par Last error
 * "MRL_MergePixel Excpt" when a failure is caught inside. */
MRL_API void MRL_MergePixel(int32_t* r, int32_t* g, int32_t* b, int32_t* a, int32_t sr, int32_t sg,
                            int32_t sb, int32_t sa, int32_t mode, int32_t opacity, int32_t lock_alpha);
/** Fills the shading tables of the "Alpha Smooth Lum4" modes (22 presets).
 * Call it once at start-up: until then those modes shade with empty
 * tables. */
MRL_API void MRL_CalculateAlphaSmoothLum4Values(void);
/** Does nothing (the tables are fixed; kept for programs that call it). */
MRL_API void MRL_SetAlphaSmoothLum4Values(int32_t v1, int32_t v2, int32_t v3, int32_t v4);
/** Sets the highlight strength of "Alpha Lum Highlight" (programs pass
 * 1.0). */
MRL_API void MRL_SetAlphaLumHighlightStrength(float value);
/** Sets the highlight transparency of "Alpha Lum Highlight" (programs pass
 * 2.0). */
MRL_API void MRL_SetAlphaLumHighlightTransparent(float value);

/** @} */

/** @name Merges */
/** @{ */

/** Merges the whole src_slot onto dst_slot with the source's blend mode
 * and opacity (and its "Layer Mask" layer, when it has one); the
 * destination's alpha lock and both layers' visibility are not consulted.
 * Nothing unless both slots have pixels.
 * @par Last error
 * "MRL_MergeLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_MergeLayer(int32_t src_slot, int32_t dst_slot);
/** Merges the page rectangle (x, y, width, height) of slot onto a caller
 * RGBA64 buffer of width x height pixels whose first pixel stands for
 * (x, y), with the slot's mode and opacity (its visibility is not
 * consulted). Only the part inside the page is merged. Nothing for an empty
 * slot, a null buffer or sizes of 0 or less.
 * @par Last error
 * "MRL_MergeRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_MergeLayerIntoRect(int32_t slot, uint16_t* buffer, int32_t x, int32_t y,
                                    int32_t width, int32_t height);
/** MRL_MergeLayerIntoRect over the whole page (a page-sized buffer).
 * @par Last error
 * "MRL_MergeRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_MergeLayerInto(int32_t slot, uint16_t* buffer);
/** Flattens the visible layers of the page rectangle (x, y, width, height)
 * into a caller RGBA64 buffer of width x height pixels: the buffer is
 * cleared to transparent, slot 1 copied when visible, then every visible
 * slot from 2 to 271 merged in order (slot 0, the trace layer, never).
 * Hidden layers, new layers among them, are left out.
 * @par Last error
 * "MRL_MergeRGBA64 Excpt" when a layer's merge fails (the others still
 * merge). */
MRL_API void MRL_MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);
/** MRL_MergeRect over the whole page (a page-sized buffer).
 * @par Last error
 * "MRL_MergeRGBA64 Excpt" when a layer's merge fails. */
MRL_API void MRL_Merge(uint16_t* buffer);
/** Ends a stroke painted into the paint layer: merges the paint layer's
 * extents into slot with its mode, opacity and strength (keeping alpha when
 * the current layer or the brush is alpha-locked), then clears the paint
 * layer. Nothing is merged without a paint layer, for an empty slot or
 * empty extents (set them with MRL_SetPaintLayerExtents when the stroke did
 * not go through the dabs).
 * @par Last error
 * "MergeRGBA64 Excpt" when a failure is caught inside. */
MRL_API void MRL_MergePaintLayer(int32_t slot);
/** Merges a page-sized RGBA32 image into slot with blend-mode code mode and
 * opacity 0..255 (255 and above full). Nothing for a null buffer, an empty
 * slot, or when memory for the 16-bit copy cannot be had.
 * @par Last error
 * "MRL_MergeRGBA32Layer Excpt" when a failure is caught inside. */
MRL_API void MRL_MergeRGBA32Layer(const uint8_t* buffer, int32_t slot, int32_t mode, int32_t opacity);

/** @} */

/** @} */

/** @defgroup mask Mask and texture
 * The selection mask and the texture plane.
 *
 * The selection mask holds one 16-bit value per page pixel: 0xFFFF lets
 * paint through fully, smaller values protect more, 0 protects fully. While
 * it is enabled (MRL_EnableMask; it is enabled when the page is made) the
 * dabs and every write with apply set are limited by it. The operations
 * below work on it whether it is enabled or not, save no undo step (save
 * one with MRL_SaveUndoBuffer(0, 1)) and do nothing before a page exists;
 * those that read or write the current layer do nothing without one.
 *
 * To mark a pixel with an amount A (0..255) is to set its mask value to
 * (255 - A) << 8: amount 255 protects fully, amount 0 gives 0xFF00. Pixels
 * that do not match keep their value. A grey image becomes a mask by: white
 * protects, black leaves paintable. A tolerance percent becomes the 8-bit
 * tolerance trunc(percent x 2.56) (0 matches exact values only, 100
 * everything). Images are page-sized unless the arguments say otherwise:
 * RGBA32 rows of page width x 4 bytes, byte maps rows of page width bytes.
 *
 * The texture plane is a grey relief (4..250) taken from a visible layer in
 * mode "Texturize3" that is not the current layer; the dabs and the writes
 * with apply set deposit less where it is dark, like paper grain. The layer
 * options build and delete it themselves.
 * @{
 */

/** @name Flags and options */
/** @{ */

/** Sets the two tint colours of the masked pixels in the view (8-bit
 * channels; alternating 32-pixel cells) and solid (non-zero: a solid tint,
 * 0: half strength). */
MRL_API void MRL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                int32_t b2, int32_t solid);
/** Makes the next dab paint its grey level into the mask instead of the
 * layer (one dab only; MRL_SetTool clears it too). */
MRL_API void MRL_SetMaskMakerOn(void);
/** Shows (on: low byte non-zero) or hides the mask's tint in the view; it
 * shows only while the mask is enabled too. */
MRL_API void MRL_DisplayMask(int32_t on);
/** Enables (on: low byte non-zero) or disables the mask's effect on
 * painting, the writes with apply set and the view. */
MRL_API void MRL_EnableMask(int32_t on);

/** @} */

/** @name Whole-mask operations
 * RGB24 images carry their row stride in bytes. */
/** @{ */

/** Inverts the mask (0xFFFF - value). */
MRL_API void MRL_InvertMask(void);
/** Sets the whole mask from the grey (r + g + b) / 3 of a 16-bit colour:
 * (0, 0, 0) makes it fully paintable (0xFFFF), a grey above 65280 fully
 * protected (0). */
MRL_API void MRL_ClearMask(int32_t r, int32_t g, int32_t b);
/** Writes the mask as a page-sized grey RGB24 image: 255 - (value >> 8) in
 * all three bytes (a paintable mask is black; the low byte is lost). */
MRL_API void MRL_SaveMask(uint8_t* rgb24, int32_t stride);
/** Reads a width x height grey RGB24 image (the page size at most; larger
 * sizes are cut to the page) into the mask: grey 0 gives 0xFFFF, grey G
 * otherwise (255 - G) << 8. Mask values outside the image are kept. */
MRL_API void MRL_LoadMask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height);
/** Combines a page-sized grey RGB24 image into the mask by mode_name: "Add"
 * protects more by the grey, "Subtract" less, "Replace" sets 0xFF00 - grey
 * (any other name is "Add"). With invert exactly 1 the image's black pixels
 * count as the grey value (0..255) and the others as 0. Black pixels (after
 * the invert) change nothing. */
MRL_API void MRL_CombineMask(const uint8_t* rgb24, int32_t stride, int32_t invert, int32_t value,
                             const char* mode_name);

/** @} */

/** @name Masks from and to the current layer */
/** @{ */

/** Sets the mask from the current layer's grey (R + G + B) / 3 (white
 * protects). */
MRL_API void MRL_CreateMaskFromImage(void);
/** Sets the mask from the current layer's luma (3R + 4G + B) / 8. */
MRL_API void MRL_CreateMaskFromImageLuma(void);
/** Copies the current layer's alpha into the mask (opaque pixels stay
 * paintable). */
MRL_API void MRL_CreateMaskFromAlpha(void);
/** Makes the current layer an opaque grey picture of the mask: paintable
 * pixels black, protected ones white. */
MRL_API void MRL_CreateImageFromMask(void);
/** Combines the mask into the current layer's alpha: kind 0 replaces the
 * alpha by the mask value, 1 adds it (capped), 2 subtracts it (down to 0);
 * any other kind changes nothing. The colour is kept. */
MRL_API void MRL_CreateAlphaFromMask(int32_t kind);

/** @} */

/** @name Marking from page-sized images */
/** @{ */

/** Sets the mask to value (its low 16 bits) wherever the RGBA32 images a
 * and b differ in any byte; the other values are kept. */
MRL_API void MRL_CreateMaskFromDiff_RGBA32(const uint8_t* a, const uint8_t* b, int32_t value);
/** Marks with amount the pixels of an RGBA32 image whose colour is exactly
 * (r, g, b) (alpha not compared). */
MRL_API void MRL_CreateMaskFromRGBAImageColor(const uint8_t* rgba, int32_t r, int32_t g,
                                              int32_t b, int32_t amount);
/** The same for an RGB24 image (rows of page width x 3 bytes). */
MRL_API void MRL_CreateMaskFromRGB24ImageColor(const uint8_t* rgb, int32_t r, int32_t g,
                                               int32_t b, int32_t amount);
/** Marks with amount the pixels whose byte in the map is exactly 1 (the
 * flood fill's result). */
MRL_API void MRL_CreateMaskFromFloodMask(const uint8_t* map, int32_t amount);
/** Marks the pixels whose red, green and blue each lie within the
 * tolerance of (r, g, b). */
MRL_API void MRL_CreateMaskFromRGBAImageColorRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                   int32_t b, int32_t percent, int32_t amount);
/** Marks the pixels whose alpha lies within the tolerance of alpha. */
MRL_API void MRL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba, int32_t alpha,
                                                   int32_t percent, int32_t amount);
/** Marks the pixels whose grey (R + G + B) / 3 lies within the tolerance
 * of the grey of (r, g, b). */
MRL_API void MRL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba, int32_t r,
                                                       int32_t g, int32_t b, int32_t percent,
                                                       int32_t amount);
/** Marks the pixels whose hue lies within trunc(tolerance x 1.8) degrees of
 * the hue of (r, g, b), around the colour circle (a grey key, hue -1, marks
 * grey pixels).
 * @par Last error
 * "CreateMaskFromRGBAImageHueRange Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateMaskFromRGBAImageHueRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                 int32_t b, int32_t tolerance, int32_t amount);
/** Marks the pixels whose hue lies within hue_tol x 180 degrees of the hue
 * of (r, g, b) and whose saturation and lightness (0..1) each lie within
 * sat_tol and light_tol of the key's.
 * @par Last error
 * "CreateMaskFromRGBAImageHSLRange Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateMaskFromRGBAImageHSLRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                 int32_t b, double hue_tol, double sat_tol,
                                                 double light_tol, int32_t amount);

/** @} */

/** @name Buffer operations */
/** @{ */

/** Scales the alpha of an RGBA32 block covering the page rectangle x0..x1,
 * y0..y1 (both ends included; cut to the page) by the mask's high byte h
 * there: 0 clears it, 255 keeps it, else (a x (h + 1)) >> 8. */
MRL_API void MRL_ApplyMaskToAlphaRect_RGBA32(uint8_t* rgba, int32_t stride, int32_t x0,
                                             int32_t y0, int32_t x1, int32_t y1);
/** The same over a page-sized RGBA32 image. */
MRL_API void MRL_ApplyMaskToAlpha_RGBA32(uint8_t* rgba);
/** Gives every pixel of a page-sized RGBA32 image whose alpha lies within
 * the tolerance of alpha the bytes (r, g, b, a). */
MRL_API void MRL_ReplaceFromRGBAImageAlphaRange(uint8_t* rgba, int32_t alpha, int32_t percent,
                                                int32_t r, int32_t g, int32_t b, int32_t a);
/** Writes the high bytes of the 16-bit colour (r, g, b) at page position
 * (x, y) of a page-sized RGB24 image; nothing outside the page. */
MRL_API void MRL_SetPixelRGB24(uint8_t* rgb, int32_t stride, int32_t x, int32_t y, int32_t r,
                               int32_t g, int32_t b);

/** @} */

/** @name Texture plane */
/** @{ */

/** Builds the texture from the slot's grey ((R + G + B) / 3, high byte,
 * limited to 4..250). Nothing for an empty slot or when memory runs out
 * (then there is no texture).
 * @par Last error
 * "CreateTexture Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateTexture(int32_t slot);
/** Frees the texture; nothing when there is none. */
MRL_API void MRL_DeleteTexture(void);

/** @} */

/** @} */

/** @defgroup view Rendering and view state
 * The view: the visible layers composited at the zoom into the program's
 * BGR24 view buffer.
 *
 * The view shows the visible layers of slots 1..271 (not "Texturize3"
 * ones), the stroke in the paint layer over the current layer, the trace
 * layer (slot 0) blended in while tracing is on, a checkerboard where the
 * page is transparent, and the mask's tint while the mask is enabled and
 * displayed. Set the view size and the zoom before the first render.
 * @{
 */

/** Composites the page rectangle (x, y, w, h) at the current zoom into dst
 * as BGR24, output pixel (j, k) at dst + k x pitch + 3 x j; writes at most
 * the view size (view width x 3 bytes by view height rows at pitch), so
 * dst must hold that much. The rectangle is cut to the page (x and y below
 * 0 become 0). At zoom (1, 1.0) page pixel (x + j, y + k) is shown; when
 * magnifying by n each page pixel fills n x n output pixels; when reducing
 * by f each output pixel shows every f-th page pixel.
 * Nothing is written without a current layer with pixels, for an empty
 * rectangle, a null buffer or a view size of 0.
 * @par Last error
 * "Render Excpt" when a failure is caught inside (rows already written
 * stay). */
MRL_API void MRL_Render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h);
/** Sets the zoom: (n, 1.0) magnifies n times, (1, f) with f above 1
 * reduces (f page pixels per view pixel; multiples of 0.25), (1, 1.0) is
 * 100 %. When f equals n the view is 1:1, below n it magnifies by n, above
 * n it reduces by f. Page creation resets it to (1, 1.0). */
MRL_API void MRL_SetScale(int32_t n, float f);
/** Sets the size of the view buffer in pixels: no render writes more. */
MRL_API void MRL_SetViewSize(int32_t width, int32_t height);
/** Stores the view's offset (kept for the program; the render takes its
 * rectangle from its arguments). Page creation resets it to (0, 0). */
MRL_API void MRL_SetOffset(int32_t x, int32_t y);
/** Stores an area of interest, four values in argument order (kept for the
 * program; the render does not read it). */
MRL_API void MRL_SetAOI(int32_t a, int32_t b, int32_t c, int32_t d);
/** Sets the checkerboard shown under transparency: the 16-bit greys (low
 * 16 bits of each value) of the odd and of the even cells. */
MRL_API void MRL_SetTransCheckerColor(int32_t grey1, int32_t grey2);
/** Blurs the current layer in place (Gaussian, radius 5 and sigma 5, over
 * its 16-bit channels); saves no undo step and redraws nothing. The
 * argument is not read.
 * @par Last error
 * "SetGrid Excpt" when a failure is caught inside. */
MRL_API void MRL_SetGrid(int32_t unused);
/** Does nothing (kept for programs that call it). */
MRL_API void MRL_SetGridSpacing(int32_t value);
/** Does nothing (the same operation as MRL_SetGridSpacing). */
MRL_API void MRL_UpdateFade(int32_t value);

/** @} */

/** @defgroup brush Brush state and tool set-up
 * Everything a dab needs besides its position.
 *
 * Push a brush with the setters, MRL_SetSize first and MRL_SetTool last
 * (it builds the grain and the brush shape from the size): a program sets
 * them before the first dab and again after every MRL_CreateImage or
 * MRL_NewSize. Pressure is the program's to apply: it changes the size
 * (MRL_SetSize, then MRL_SetTool or MRL_SetBrushShape to rebuild the shape)
 * or the opacity (MRL_SetAlpha) per dab as the pen reports it (see
 * MRL_ReadTabletPressure). The brush state lives as long as the library:
 * page creation leaves it, except that it switches tracing off. None of
 * these setters sets a last-error text unless it says so; flags take their
 * low byte, and non-zero means on.
 * @{
 */

/** @name Colours and size */
/** @{ */

/** Sets the current colour from 8-bit channels, stored x 256 (modulo
 * 65536, so 256 gives 0), fully opaque: the colour filters, fills and text
 * use (every dab sets it to its own colour). */
MRL_API void MRL_SetColor(int32_t red, int32_t green, int32_t blue);
/** Sets the current colour from 16-bit channels (their low 16 bits). */
MRL_API void MRL_SetColor16(int32_t red, int32_t green, int32_t blue);
/** Sets the four bank colours (8-bit channels, stored x 256) that the bank
 * mix codes of the dab and the blend-buffer mix read. */
MRL_API void MRL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1,
                               int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                               int32_t g3, int32_t b3);
/** Sets the dab size, the side in pixels of the brush square, clamped to
 * 0..min(maximum dab size, 999); the dab stamps the whole shape. Rebuild the
 * shape for the new size with MRL_SetTool or MRL_SetBrushShape. */
MRL_API void MRL_SetSize(int32_t size);
/** Stamps the shape at n pixels (after MRL_SetSize; n is limited to 1..the
 * size), sampling it at the middle of each step. */
MRL_API void MRL_SetScaleSize(int32_t n);
/** Sets the density: a grain byte above density - 1 is not painted (256
 * paints every grain byte, 255 or less leaves the grain's background;
 * values are limited to 0..256). */
MRL_API void MRL_SetDensity(int32_t density);
/** Sets the dab opacity in percent (a negative value counts as 0; 100 and
 * above paint the shape's full value). */
MRL_API void MRL_SetAlpha(int32_t percent);
/** Sets the per-dab colour variation range: each dab's colour moves by a
 * random amount within +-range/2 x 256 (0: none). */
MRL_API void MRL_SetColorVary(int32_t range);

/** @} */

/** @name Locks and modes */
/** @{ */

/** Keeps the layer's alpha under the brush (flag). */
MRL_API void MRL_SetAlphaLocked(int32_t flag);
/** Keeps the layer's colour under the brush: the dab writes alpha only
 * (flag). */
MRL_API void MRL_SetColorLocked(int32_t flag);
/** Paints only where both the layer and the dab are above 1/8 alpha
 * (flag). */
MRL_API void MRL_SetBlobLocked(int32_t flag);
/** Makes the dab write the fixed 16-bit alpha level instead of its own;
 * 0 or less turns it off. */
MRL_API void MRL_SetAlphaLevel(int32_t level);
/** Image brush mode (flag): the picked-up colour's alpha scales the dab. */
MRL_API void MRL_SetImageBrushMode(int32_t flag);
/** Solid brush mode (flag): every pixel the shape covers is painted at
 * full coverage. */
MRL_API void MRL_SetSolidBrushMode(int32_t flag);
/** Stamps the shape turned by degrees while flag is set. */
MRL_API void MRL_SetRotateBrushMode(int32_t flag, int32_t degrees);

/** @} */

/** @name Pick-up and mixing */
/** @{ */

/** Sets the pick-up strength of the blend buffers, 0..256 (0 turns them
 * off; a strength of 0 keeps the last complement). */
MRL_API void MRL_SetBlendStrength(int32_t strength);
/** Sets the strength, 0..256, with which the current colour is mixed into
 * the picked-up colour. */
MRL_API void MRL_SetBlendPrimaryColorStrength(int32_t strength);
/** Remix (flag): the dab writes its result back into the blend buffer. */
MRL_API void MRL_SetBlendRemix(int32_t flag);
/** Sets the dab's mix code and its amount 0..256 (the code says how the
 * brush colour meets the layer's; 32 is the plain paint that MRL_SetTool
 * sets, others mix, tint, smear or shift by amount). */
MRL_API void MRL_SetMixMode(int32_t code, int32_t amount);
/** Tracing (flag): the view shows the trace layer (slot 0) blended over the
 * page. */
MRL_API void MRL_SetTracingMode(int32_t flag);

/** @} */

/** @name One-shot flags and variations
 * The one-shot flags affect the next dab only: a dab that paints clears
 * all three, and so does MRL_SetTool. */
/** @{ */

/** The next dab paints without its blend buffer. */
MRL_API void MRL_TempDisableBlend(void);
/** The next dab erases: it lowers the layer's alpha by its coverage and
 * leaves the colour (the layer and alpha locks do not hold). */
MRL_API void MRL_SetEraseModeOn(void);
/** Counts one unit of drawing length toward the next grain pattern change
 * (programs call it once per dab). */
MRL_API void MRL_DecDrawingLength(void);
/** Sets the per-pixel colour variation (0..1000; 0: none). */
MRL_API void MRL_SetPixColorVary(int32_t amount);
/** Sets the per-pixel lightness variation (0..256; 0: none). */
MRL_API void MRL_SetPixLumVary(int32_t amount);
/** Sets the blur (0 none, 1..100) of brush shapes loaded from files after
 * it. */
MRL_API void MRL_SetShapeBlur(int32_t blur);

/** @} */

/** @name The tool and the brush shape */
/** @{ */

/** Sets the 16 tool values and rebuilds the brush, in this order: reseeds
 * the random generator from MRL_SetRandomSeed's seed, stores the values,
 * sets mix code 32, builds the 20 grain patterns when cell_size is not 0,
 * builds the grain from the picture or effect-script file texture_path
 * (ignored when empty, one character long, or when the size + 25 reaches
 * 600), builds the brush shape (MRL_SetBrushShape(shape_path,
 * shape_rotation)) and clears the one-shot flags.
 *
 * The values: shape_factor multiplies every shape value (programs pass
 * their opacity fraction, 0..1; above 1 the values wrap); cell_size the
 * side of a grain cell in pixels (0: no grain); cell_threshold and
 * pixel_threshold (0..255) how many cells and how many of their pixels the
 * grain holds; edge_softness (0..255) the soft rim of the round shape as a
 * fraction of its radius; color_vary as MRL_SetColorVary; grain_interval the
 * drawing length between two grain pattern changes; blend_strength,
 * primary_strength and remix as their setters; primary_priming and
 * square_draw are kept and read by nothing; alpha_invert (flag) inverts the
 * round shape (clear in the middle); shape_rotation is in degrees. A path
 * that cannot be read falls back without a message (grain: the random
 * patterns; shape: the round shape).
 * @par Last error
 * "SetTool Excpt" when a failure is caught while storing the values or
 * building the grain (the shape is then not rebuilt). */
MRL_API void MRL_SetTool(float shape_factor, int32_t cell_size, int32_t cell_threshold,
                         int32_t pixel_threshold, int32_t edge_softness, int32_t color_vary,
                         int32_t grain_interval, int32_t blend_strength,
                         int32_t primary_strength, int32_t remix, int32_t primary_priming,
                         int32_t alpha_invert, int32_t square_draw, const char* texture_path,
                         const char* shape_path, int32_t shape_rotation);
/** Builds the brush shape at the current size from a picture or
 * effect-script file (its grey level: white paints fully, black not at
 * all), turned by rotation degrees. The last file read is cached by path
 * and rotation. A path of at most one character, or one that cannot be
 * loaded, gives the round shape (MRL_SetTool's edge softness and alpha
 * invert).
 * @par Last error
 * "SetBrushShape Excpt" when a failure is caught outside loading (a
 * failure while loading gives the round shape silently). */
MRL_API void MRL_SetBrushShape(const char* path, int32_t rotation);
/** The earlier shape builder: pictures only (no effect scripts), no shape
 * blur, and a round shape centred on a whole pixel.
 * @par Last error
 * "SetBrushShape Excpt" when a failure is caught inside. */
MRL_API void MRL_SetBrushShape_ORIGINAL(const char* path, int32_t rotation);
/** Frees the cached shape picture, so the next MRL_SetBrushShape reads the
 * file again.
 * @par Last error
 * "MRL_UnloadBrushShape Excpt" when a failure is caught inside. */
MRL_API void MRL_UnloadBrushShape(void);

/** @} */

/** @} */

/** @defgroup dabs Dabs
 * One stamp of the brush.
 *
 * A stroke is a sequence of dabs a program places along the pen's path,
 * spacing them by a fraction of the size and setting the size and opacity
 * of each from the pen's pressure. With a paint layer (MRL_CreatePaintLayer)
 * the dabs paint into it, and MRL_MergePaintLayer ends the stroke; without
 * one they paint the current layer directly. Every dab grows the undo
 * dirty rectangle; save one undo step per stroke (MRL_SaveUndoBuffer).
 * Dabs report nothing and set no last-error text; a dab outside the page
 * changes no pixel.
 * @{
 */

/** Paints one dab of the brush centred at page pixel (x, y) in the 16-bit
 * colour (red, green, blue) (the low byte of each is ignored; pass the 8-bit
 * channel x 256); it becomes the current colour. The dab is the brush shape
 * at the current size, scaled by the opacity, the grain, the texture and
 * the enabled mask, mixed with the mix code. It writes alpha only on slots 2
 * and above (or into the paint layer) and while no alpha lock holds, so on
 * the background slot 1 it changes the colour alone. While the mask maker
 * is on (MRL_SetMaskMakerOn) the dab paints the selection mask instead.
 * Nothing without a current layer (or paint layer). */
MRL_API void MRL_DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
/** Paints one dab into the selection mask at (x, y): its grey level
 * protects. MRL_DrawDabGrit hands over to it while the mask maker is on. */
MRL_API void MRL_DrawDabGritMask(int32_t x, int32_t y);

/** @} */

/** @defgroup blendbuffers Blend buffers
 * Pick-up planes: the colour a brush carries and smears.
 *
 * Up to 20 square RGBA64 planes of the largest dab size, one selected.
 * Positioned operations work on the brush square of the current size
 * around page pixel (x, y), cut to the page; amounts are 0..256. The
 * copies, the mix and the colour do nothing while the blend strength
 * (MRL_SetBlendStrength) is 0; the clear, fill, filter, count and selection
 * always act. The sources: Surface is the current layer, Layer a given
 * slot, UnderLayer and History the undo back buffer (the current layer as
 * it was before the stroke), Trace slot 0; a plane argument is a page-sized
 * RGBA64 plane. A missing source does nothing.
 * @{
 */

/** @name Buffers */
/** @{ */

/** Makes count buffers (at most 20) of the largest dab size, transparent,
 * when the count changes (the old ones are freed), and selects buffer 0.
 * @par Last error
 * "SetBlendBufferCount Excpt" when a failure is caught inside (count and
 * selection stay). */
MRL_API void MRL_SetBlendBufferCount(int32_t count);
/** Selects buffer index, limited to 0..count - 1. */
MRL_API void MRL_SelectBlendBuffer(int32_t index);
/** Clears the selected buffer to transparent black.
 * @par Last error
 * "ClearBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearBlendBuffer(void);
/** Sets every byte of the selected buffer to the low byte of low (each
 * 16-bit value that byte x 257: low 255 makes it opaque white). The first
 * two values are not read, nor is high.
 * @par Last error
 * "FillBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_FillBlendBuffer(int32_t unused1, int32_t unused2, int32_t high, int32_t low);

/** @} */

/** @name Copies into the selected buffer
 * A transparent source pixel hands the current colour over (its alpha
 * amount x 256, or (256 - amount) x 256 with flag set); an opaque one is
 * mixed with the current colour by amount / 256 (0: the source alone). The
 * enabled mask weighs the source's alpha. */
/** @{ */

/** Copies the brush square around (x, y) of plane.
 * @par Last error
 * "DoCopyBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount,
                                   int32_t flag);
/** Copies from the current layer.
 * @par Last error
 * "CopyBlendBufferSurface Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t flag);
/** Copies from slot layer (flag 0).
 * @par Last error
 * "CopyBlendBufferLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount);
/** Copies from the undo back buffer (flag 0).
 * @par Last error
 * "CopyBlendBufferUnderLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount);
/** The same as MRL_CopyBlendBufferUnderLayer.
 * @par Last error
 * "CopyBlendBufferHistory Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount);
/** Copies from the trace layer (slot 0) when it has pixels (flag 0).
 * @par Last error
 * "CopyBlendBufferTrace Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount);
/** Copies the selection mask into the buffer as single 16-bit values,
 * mixed with the current colour's grey level by amount (for painting the
 * mask with a pick-up brush).
 * @par Last error
 * "DoCopyBlendBufferMask Excpt" when a failure is caught inside. */
MRL_API void MRL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount);
/** @} */

/** @name Tint and filter of the selected buffer */
/** @{ */

/** Tints the selected buffer's brush square toward the 8-bit colour
 * (red, green, blue) by amount; alpha is kept. The sixth value is not read.
 * @par Last error
 * "DoColorBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                                    int32_t unused, int32_t amount);
/** Filters the selected buffer's brush square: kind 289 grey, 290
 * negative, 291 low threshold, 292 high threshold, 519 grey to alpha, with
 * value 0..100; another kind does nothing.
 * @par Last error
 * "FilterBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_FilterBlendBuffer(int32_t kind, int32_t value);

/** @} */

/** @name Mixes into the selected buffer
 * Page colour mixed into the buffer with the brush's mix code
 * (MRL_SetMixMode), then by amount toward the source (256: almost the
 * source alone). A transparent source pixel thins the buffer's alpha. */
/** @{ */

/** Mixes the brush square around (x, y) of plane. Large squares run on the
 * engine's threads.
 * @par Last error
 * "DoMixBlendBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount);
/** Mixes from the paint layer when it exists, else from the current layer.
 * @par Last error
 * "MixBlendBufferSurface Excpt" when a failure is caught inside. */
MRL_API void MRL_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount);
/** Mixes from slot layer.
 * @par Last error
 * "MixBlendBufferLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_MixBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount);
/** Mixes from the undo back buffer.
 * @par Last error
 * "MixBlendBufferUnderLayer Excpt" when a failure is caught inside. */
MRL_API void MRL_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount);
/** The same as MRL_MixBlendBufferUnderLayer.
 * @par Last error
 * "MixBlendBufferHistory Excpt" when a failure is caught inside. */
MRL_API void MRL_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount);
/** Mixes from the trace layer (slot 0) when it has pixels.
 * @par Last error
 * "MixBlendBufferTrace Excpt" when a failure is caught inside. */
MRL_API void MRL_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount);

/** @} */

/** @} */

/** @defgroup imagebrush Image brushes
 * A picture the brush paints with, through the selected blend buffer.
 *
 * The image brush is an RGBA64 picture kept across page creation, resizing
 * and deletion until it is replaced. Loaders take pictures whose sides are
 * at most the maximum dab size N (MRL_CreateImage); a strip is a row of
 * square frames of height at most N. A file that cannot be read, a picture
 * too large or memory running out leave the previous image brush as it
 * was, without a message. Percentages (0..100, clamped) weigh the selected
 * blend buffer against the brush: 0 copies the brush into it. Colours are
 * 8-bit channels. The sized and rotated copies are of the current brush
 * size.
 * @{
 */

/** Loads a picture file (any type the readers read) as the image brush.
 * @par Last error
 * "LoadImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadImageBrush(const char* path);
/** Loads a width x height RGBA32 picture as the image brush.
 * @par Last error
 * "LoadImageBrushFromRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height);
/** Loads a strip of square frames (each as wide as the strip is high) for
 * MRL_CopyFromImageBrushArray.
 * @par Last error
 * "LoadImageBrushArray Excpt" when a failure is caught inside. */
MRL_API void MRL_LoadImageBrushArray(const char* path);
/** Makes a frame of the strip the image brush: t in 0 .. below 1 picks frame
 * trunc(frame count x t); t below 0 picks the first frame, 1 and above the
 * last. Nothing without a strip. */
MRL_API void MRL_CopyFromImageBrushArray(float t);
/** Makes the image brush a size x size copy of the selected blend buffer.
 * @par Last error
 * "CopyToImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_CopyToImageBrush(void);
/** Remakes the copy of the image brush resized to the brush size.
 * @par Last error
 * "SizeImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_SizeImageBrush(void);
/** Sizes the image brush and mixes it into the selected blend buffer:
 * percent of the buffer is kept (0 copies the brush). */
MRL_API void MRL_CopyFromImageBrush(int32_t percent);
/** Remakes the sized copy turned by degrees.
 * @par Last error
 * "RotateImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_RotateImageBrush(int32_t degrees);
/** Mixes the turned copy into the selected blend buffer as
 * MRL_CopyFromImageBrush does. */
MRL_API void MRL_CopyFromImageBrushRotate(int32_t percent);
/** Replaces the image brush with a size x size square of one opaque colour.
 * @par Last error
 * "FillImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_FillImageBrush(int32_t red, int32_t green, int32_t blue);
/** Recolours the image brush, keeping its alpha.
 * @par Last error
 * "ColorImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_ColorImageBrush(int32_t red, int32_t green, int32_t blue);
/** Writes the image brush as an 8-bit RGBA PNG file at 72 dots per inch;
 * nothing without an image brush.
 * @par Last error
 * "SaveImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_SaveImageBrush(const char* path);

/** @} */

/** @defgroup tablet Tablet
 * The pressure-sensitive pen.
 *
 * The tablet driver is loaded on the first tablet call: the library named
 * by the environment variable MORLITH_TABLET_LIBRARY, else
 * "libmorlith_tablet.so". Without it (or without a pressure device) the
 * engine runs as without a tablet: MRL_InitTablet answers 0 and the
 * per-packet reads answer 0, the pressure read its fallback pressure.
 * Per-packet reads take an index into the last batch MRL_ReadTabletPackets
 * read; past it (a negative index included) they answer 0 as well. None of
 * these calls sets a last-error text.
 *
 * A program reads the batch on every pointer move and turns each packet's
 * pressure (1..100) into the size or opacity of the dab it places there.
 * @{
 */

/** Opens a tablet context on window (the canvas window).
 * @return non-zero when the context is open; 0 without a driver, a pressure
 * device, or when it cannot be opened. */
MRL_API int32_t MRL_InitTablet(void* window);
/** Closes the tablet context. */
MRL_API void MRL_CloseTablet(void);
/** Takes the canvas window's origin, to which the packets' positions are
 * relative (call it at the start of a stroke).
 * @return not meaningful. */
MRL_API int32_t MRL_SetTabletOrigin(void);
/** Reads the queued packets.
 * @return how many were read (0..256); 0 without a context. */
MRL_API int32_t MRL_ReadTabletPackets(void);
/** @return the pressure of packet index, 1..100. Past the packets (and
 * without a context) the fallback pressure: 100 until the first
 * MRL_ResetTabletPressure, 10 after it, and raised by 25 (up to 100) after
 * each such answer; a packet's pressure also becomes the fallback. */
MRL_API int32_t MRL_ReadTabletPressure(int32_t index);
/** @return the pressure of packet index, 0..100 (0 is not raised to 1);
 * 0 past the packets. */
MRL_API int32_t MRL_ReadRawTabletPressure(int32_t index);
/** Sets the fallback pressure to 10 and empties the packet queue (call it
 * at the start of a stroke). */
MRL_API void MRL_ResetTabletPressure(void);
/** @return 1 when packet index came from the pen's eraser end, else 0. */
MRL_API int32_t MRL_IsPacketInvert(int32_t index);
/** @return the status word of packet index. */
MRL_API int32_t MRL_PacketStatus(int32_t index);
/** @return the x of packet index relative to the origin. */
MRL_API int32_t MRL_ReadTabletX(int32_t index);
/** @return the y of packet index relative to the origin. */
MRL_API int32_t MRL_ReadTabletY(int32_t index);

/** @} */

/** @defgroup probes Colour probes and system information
 * One value at a time: pixels, channels, the mask, a spline, system facts.
 *
 * Pixel probes take page coordinates. The colour form is 0xAARRGGBB, the
 * RGBA form 0xRRGGBBAA, both from the high bytes of the 16-bit channels.
 * Colour-form probes answer 0xFFFFFF outside the page, RGBA-form probes
 * clamp the position to the page; a plane that does not exist (an empty
 * slot, no paint layer), or one at an odd address, gives 0. A plane
 * argument is a page-sized RGBA64 plane. None of these calls sets a
 * last-error text but MRL_GetColorAtMerged.
 * @{
 */

/** @name Pixel probes */
/** @{ */

/** @return the colour form of plane's pixel at (x, y). */
MRL_API uint32_t MRL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane);
/** @return the colour form of the current layer's pixel. */
MRL_API uint32_t MRL_GetColorAtSurface(int32_t x, int32_t y);
/** @return the colour form of the slot's pixel. */
MRL_API uint32_t MRL_GetColorAtLayer(int32_t x, int32_t y, int32_t slot);
/** @return the colour form of the undo back buffer's pixel (the current
 * layer as it was before the stroke). */
MRL_API uint32_t MRL_GetColorAtUnderLayer(int32_t x, int32_t y);
/** @return as MRL_GetColorAtUnderLayer while a step can be undone, else 0. */
MRL_API uint32_t MRL_GetColorAtHistory(int32_t x, int32_t y);
/** @return the colour form of the paint layer's pixel. */
MRL_API uint32_t MRL_GetColorAtPaintLayer(int32_t x, int32_t y);
/** @return the colour form of the trace layer's (slot 0) pixel. */
MRL_API uint32_t MRL_GetColorAtTrace(int32_t x, int32_t y);
/** @return the colour form of the flattened visible layers at (x, y), as
 * MRL_MergeRect gives it; 0xFFFFFF outside the page.
 * @par Last error
 * "MRL_GetColorAtMerged Excpt" when a failure is caught inside (the result
 * is then 0). */
MRL_API uint32_t MRL_GetColorAtMerged(int32_t x, int32_t y);
/** @return the RGBA form of plane's pixel at (x, y). */
MRL_API uint32_t MRL_GetRGBAAt(int32_t x, int32_t y, const uint16_t* plane);
/** @return the RGBA form of the current layer's pixel. */
MRL_API uint32_t MRL_GetRGBAAtSurface(int32_t x, int32_t y);
/** @return the RGBA form of the slot's pixel. */
MRL_API uint32_t MRL_GetRGBAAtLayer(int32_t x, int32_t y, int32_t slot);
/** @return the RGBA form of the undo back buffer's pixel. */
MRL_API uint32_t MRL_GetRGBAAtUnderLayer(int32_t x, int32_t y);
/** @return the RGBA form of the trace layer's pixel. */
MRL_API uint32_t MRL_GetRGBAAtTrace(int32_t x, int32_t y);

/** @} */

/** @name Channels and the mask
 * 16-bit values of the current layer at (x, y); 0 outside the page or
 * without a current layer. */
/** @{ */

/** @return the current layer's red (0..65535). */
MRL_API int32_t MRL_GetRed64(int32_t x, int32_t y);
/** @return the current layer's green. */
MRL_API int32_t MRL_GetGreen64(int32_t x, int32_t y);
/** @return the current layer's blue. */
MRL_API int32_t MRL_GetBlue64(int32_t x, int32_t y);
/** @return the current layer's alpha. */
MRL_API int32_t MRL_GetAlpha64(int32_t x, int32_t y);
/** @return how much the enabled mask protects the pixel, 0xFFFF - value;
 * 0 while the mask is disabled. */
MRL_API int32_t MRL_GetMask64(int32_t x, int32_t y);
/** Copies the whole mask out: width x height 16-bit values. Nothing without
 * a mask or for a null destination. */
MRL_API void MRL_GetMaskData16(uint16_t* dst);
/** Copies width x height 16-bit values into the mask. Nothing without a
 * mask or for a null source. */
MRL_API void MRL_SetMaskData16(const uint16_t* src);

/** @} */

/** @name The three-point spline */
/** @{ */

/** Computes 100 points of the spline through three points (the seventh
 * value is not read); read them back with the getters.
 * @return the spline library's result (not needed). */
MRL_API int32_t MRL_CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t unused);
/** @return the number of spline points: 100 after the first
 * MRL_CalcSpline3, 0 before. */
MRL_API int32_t MRL_GetSplinePointCount(void);
/** @return the x of spline point index, truncated toward zero; an index at
 * or beyond the count (or negative) gives the last point; 0 before any
 * spline. */
MRL_API int32_t MRL_GetSplinePointX(int32_t index);
/** @return the y of spline point index, as MRL_GetSplinePointX. */
MRL_API int32_t MRL_GetSplinePointY(int32_t index);

/** @} */

/** @name System facts
 * Colours 0x00BBGGRR, sizes in pixels, memory in MB (0 when the system
 * does not tell). */
/** @{ */

/** @return the face colour of buttons and panels. */
MRL_API uint32_t MRL_GetWindowBackgroundColor(void);
/** @return the text colour of buttons and panels. */
MRL_API uint32_t MRL_GetWindowTextColor(void);
/** @return the height of a window caption, with the padded border. */
MRL_API int32_t MRL_GetWindowCaptionSize(void);
/** @return the height of a small (tool window) caption, with the padded
 * border. */
MRL_API int32_t MRL_GetWindowSmallCaptionSize(void);
/** @return the width of a fixed window frame, with the padded border. */
MRL_API int32_t MRL_GetWindowFixedFrameSize(void);
/** @return the width of a sizable window frame, with the padded border. */
MRL_API int32_t MRL_GetWindowSizedFrameSize(void);
/** @return the physical memory in MB. */
MRL_API int32_t MRL_GetTotalPhyMemory(void);
/** @return the available physical memory in MB. */
MRL_API int32_t MRL_GetAvailPhyMemory(void);
/** @return the size of the page file (swap) in MB. */
MRL_API int32_t MRL_GetTotalPgMemory(void);
/** @return the available page file (swap) in MB. */
MRL_API int32_t MRL_GetAvailPgMemory(void);
/** @return the process's virtual address space in MB. */
MRL_API int32_t MRL_GetTotalVirMemory(void);
/** @return the available virtual address space in MB. */
MRL_API int32_t MRL_GetAvailVirMemory(void);
/** @return 1 when the desktop composites windows, else 0 (also when the
 * system cannot tell). */
MRL_API int32_t MRL_IsCompositionEnabled(void);
/** Sets the restored rectangle of the page's window (MRL_CreateImage's
 * window) to (left, top, right - 1, bottom - 1).
 * @return non-zero when set; 0 when the window's placement cannot be read
 * (no window). */
MRL_API int32_t MRL_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom);

/** @} */

/** @} */

/** @defgroup files Image files and the import buffer
 * Reading and writing image files.
 *
 * Every import (file, clipboard, screen, scanner, the "Clip Fill" filter)
 * lands in the one import buffer: an RGBA32 image (bytes R, G, B, A, rows
 * back to back). A program reads its size, copies or loads it into a layer,
 * then frees it with MRL_DeleteNewRGBA. Readers find the type from the
 * file's content, never its name: BMP, PNG, JPEG, GIF (first frame), TIFF,
 * PSD/PSB (merged image), PCX, TGA and the bitmaps of WMF and EMF
 * metafiles; camera raw files and the other raster types people open in a
 * painting program through their own readers. Every reader holds an image
 * to each side up to 2^20 and fewer than 2^30 pixels, and believes a
 * header's size only as far as the file's bytes can hold it. Readers return
 * 1 on success and 0 otherwise, the import buffer then as it was.
 *
 * Writers take the file type from a separate extension argument (".png",
 * compared without regard to case), never from the path. A file is put in
 * place only once it is complete: a failed write leaves an existing file as
 * it was. dpi gives the resolution record.
 * @{
 */

/** @name The import buffer */
/** @{ */

/** Frees the import buffer's image; its width and height are kept.
 * @par Last error
 * "DeleteNewRGBA Excpt" when a failure is caught inside. */
MRL_API void MRL_DeleteNewRGBA(void);
/** @return the import buffer's width (kept after it is freed; 0 before the
 * first import). */
MRL_API int32_t MRL_GetNewRGBAWidth(void);
/** @return the import buffer's height. */
MRL_API int32_t MRL_GetNewRGBAHeight(void);
/** @return 1 when any pixel of the import buffer has alpha below 255; 0
 * when all are opaque or there is no image.
 * @par Last error
 * "IsNewRGBA32Transparent Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_IsNewRGBA32Transparent(void);
/** Loads the image at (0, 0) into the current layer through the coverage
 * (MRL_LoadRGBA32Into); nothing without an image or a current layer.
 * @par Last error
 * "SetInNewRGBA Excpt" when a failure is caught inside. */
MRL_API void MRL_SetInNewRGBA(void);
/** Copies the image (width x height x 4 bytes) into dst; nothing without
 * an image or for null.
 * @par Last error
 * "GetNewRGBA32 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetNewRGBA32(uint8_t* dst);
/** Copies the image's colour as RGB24 rows of width x 3 bytes into dst.
 * @par Last error
 * "GetNewRGBA24 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetNewRGBA24(uint8_t* dst);
/** Copies the image as B, G, R rows, each pitch bytes after the previous
 * one.
 * @par Last error
 * "GetNewBGR24 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetNewBGR24(uint8_t* dst, int32_t pitch);
/** Resamples the image to w x h and writes R, G, B rows of w x 3 bytes;
 * nothing for sizes of 0 or less.
 * @par Last error
 * "GetResizedNewRGB24 Excpt" when a failure is caught inside. */
MRL_API void MRL_GetResizedNewRGBA24(uint8_t* dst, int32_t w, int32_t h);

/** @} */

/** @name Readers
 * Metafiles are rendered at the page size over the current brush colour.
 * A reader that runs out of memory for the import buffer sets
 * "CreateNewRGBA Excpt". */
/** @{ */

/** Reads an image file of any of the readers' types into the import
 * buffer.
 * @return 1 when read, else 0.
 * @par Last error
 * "ReadFromFile Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ReadFromFile(const char* path);
/** Reads the file and copies it as RGB24 rows into dst only when its size
 * is exactly w x h (the import buffer is left as it was).
 * @return 1 when copied, else 0. */
MRL_API int32_t MRL_ReadFromFileRGB24(uint8_t* dst, int32_t w, int32_t h, const char* path);
/** The same with RGBA32 rows.
 * @return 1 when copied, else 0. */
MRL_API int32_t MRL_ReadFromFileRGBA32(uint8_t* dst, int32_t w, int32_t h, const char* path);
/** Reads any raster type of the wider set (JPEG, PNG, GIF, WebP, JPEG 2000,
 * TIFF, PSD/PSB, XCF, BMP, PCX, DDS, EXR, HDR, the Netpbm and X pictures)
 * into the import buffer, the coder picked from the file's signature; a
 * file of several frames gives its first. A read is given up after half a
 * second of processor time plus 100 ns a pixel.
 * @return 1 when read, else 0.
 * @par Last error
 * "ReadFromFileRAW Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ReadFromFileRAW(const char* path);
/** The same operation as MRL_ReadFromFileRAW.
 * @return 1 when read, else 0.
 * @par Last error
 * "ReadFromFileRAW Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ImportFromFile(const char* path);
/** Reads a camera raw file (DNG among them), demosaiced as 8-bit sRGB, into
 * the import buffer.
 * @return 1 when read, else 0.
 * @par Last error
 * "ReadFromFileRAW Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ReadFromFileRAW_OLD(const char* path);

/** @} */

/** @name Probes of files */
/** @{ */

/** @return the file's resolution in dots per inch, snapped to 72, 96, 150,
 * 200, 300, 450 or 600; 72 when the file gives none or cannot be read. */
MRL_API int32_t MRL_GetDPIFromFile(const char* path);
/** @return the width of a PNG file; 0 for another type or an unreadable
 * file. */
MRL_API int32_t MRL_GetWidthFromPNG(const char* path);
/** @return the height of a PNG file; 0 for another type or an unreadable
 * file. */
MRL_API int32_t MRL_GetHeightFromPNG(const char* path);

/** @} */

/** @name Writers
 * The buffer writers return non-zero when the file was written, 0 for a
 * null buffer or path, a size of 0 or less, a side above 2^20 or more than
 * 2^30 pixels, an extension outside their list, or a failed write. */
/** @{ */

/** Writes a w x h RGB24 image as ".bmp", ".png", ".emf", ".gif" (a
 * median-cut palette of 256 colours), ".jpg" (quality 97), ".pcx", ".psd"
 * or ".wmf" (written as an enhanced metafile).
 * @return non-zero when written, else 0.
 * @par Last error
 * "WriteToFileRGB24 Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_WriteToFileRGB24(const uint8_t* rgb, int32_t w, int32_t h, const char* path,
                                     const char* ext, int32_t dpi);
/** Writes a w x h RGBA32 image as ".png", ".tga" or ".tif".
 * @return non-zero when written, else 0. Sets no last-error text. */
MRL_API int32_t MRL_WriteToFileRGBA32(const uint8_t* rgba, int32_t w, int32_t h, const char* path,
                                      const char* ext, int32_t dpi);
/** Saves the flattened visible layers (as MRL_MergeRect gives them: hidden
 * layers, new layers among them, are left out), one row at a time, as RGB24
 * ".bmp", ".png" or ".jpg".
 * @return always 0: to learn whether the file was written, store a text
 * with MRL_SetLastError before the call and compare after it.
 * @par Last error
 * "MRL_SavePageToFileRGB24 Excpt" on any failure: an extension outside the
 * list, no page, a file that cannot be written, memory running out. */
MRL_API int32_t MRL_SavePageToFileRGB24(const char* path, const char* ext, int32_t dpi);
/** The same as RGBA32 (transparency kept): ".png", ".tga" or ".tif".
 * @return always 0 (see MRL_SavePageToFileRGB24).
 * @par Last error
 * "MRL_SavePageToFileRGB32 Excpt" on any failure. */
MRL_API int32_t MRL_SavePageToFileRGB32(const char* path, const char* ext, int32_t dpi);
/** Writes a 24-bit BMP thumbnail of any readable image, its longer side
 * size pixels (at least 1 each; size 1..10000: nothing is written for
 * another), fully transparent pixels white.
 * @return always 0.
 * @par Last error
 * "MakeThumbnails Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_MakeThumbnail(const char* src_path, const char* dst_path, int32_t size);
/** Writes a JPEG (quality 75) of any readable image fitted into
 * box_w x box_h, never enlarged.
 * @return always 0.
 * @par Last error
 * "MakeWebPic Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_MakeWebPic(const char* src_path, const char* dst_path, int32_t box_w,
                               int32_t box_h);

/** @} */

/** @} */

/** @defgroup clipboard Clipboard, screen capture and scanner
 * Images from and to the system clipboard, the screen and scanners.
 *
 * The system clipboard holds one image, a 32-bit packed bitmap with alpha.
 * Copies that go through the alpha convention (the rectangle copies and the
 * copy from a file) send an opaque image with alpha 0 and a fully
 * transparent one with the first alpha 1; every paste turns an image whose
 * alpha is 0 everywhere opaque. Pastes go through the import buffer and
 * free it. Without a display (no X server) the copies do nothing and the
 * pastes answer 0. The coverage rule of a paste is the mask and texture of
 * MRL_LoadRGBA32Into.
 * @{
 */

/** @name Copies */
/** @{ */

/** Copies the current layer; with apply_mask set and the mask enabled, the
 * mask applied to alpha first.
 * @par Last error
 * "ToClipBoard Excpt" when a failure is caught inside. */
MRL_API void MRL_ToClipboard(int32_t apply_mask);
/** Copies the rectangle between two corners (right and bottom edges
 * exclusive, in either order, cut to the page) of the current layer, the
 * enabled mask applied to alpha; an empty rectangle copies nothing.
 * @par Last error
 * "ToClipBoardRect Excpt" when a failure is caught inside. */
MRL_API void MRL_ToClipboardRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
/** Copies a w x h RGBA32 image lying at page position (x, y); the mask
 * (with apply_mask) and the alpha convention change the caller's image in
 * place.
 * @par Last error
 * "RGBA32ToClipBoardRect Excpt" when a failure is caught inside. */
MRL_API void MRL_RGBA32ToClipboardRect(uint8_t* image, int32_t x, int32_t y, int32_t w, int32_t h,
                                       int32_t apply_mask);
/** Copies an image file of any type the readers read.
 * @par Last error
 * "ToClipBoardFromFile Excpt" when a failure is caught inside. */
MRL_API void MRL_ToClipboardFromFile(const char* path);

/** @} */

/** @name Pastes */
/** @{ */

/** Reads the clipboard image into the import buffer.
 * @return 1 when read, else 0 (no image, no display).
 * @par Last error
 * "FromClipBoard Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_FromClipboard(void);
/** Pastes over the current layer at (x, y) (its middle there with centred
 * 1), through the coverage.
 * @return 1 when pasted, else 0.
 * @par Last error
 * "FromClipBoardInto Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_FromClipboardInto(int32_t x, int32_t y, int32_t centred);
/** Pastes scaled so that its longer side is size, turned by angle / 100
 * degrees (counter-clockwise), with filtered resampling when filter is set,
 * merged at (x, y) (its middle there with centred 1) at opacity (0..256)
 * into the paint layer ("Alpha Normal", with to_paint_layer and a paint
 * layer) or the current layer ("Normal"); apply_coverage limits its alpha by
 * the mask and texture. The scaled and turned image is cached: a paste with
 * the same size, angle and filter uses the cached image, whatever the
 * clipboard holds, until MRL_ClearClipEX2Cache.
 * @return always 0.
 * @par Last error
 * "FromClipBoardIntoEX Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle,
                                         int32_t centred, int32_t filter, int32_t opacity,
                                         int32_t to_paint_layer, int32_t apply_coverage);
/** Pastes stretched to w x h (at least 1 each) and merged at (x, y) as
 * MRL_FromClipboardIntoEX2 does; no cache.
 * @return always 0.
 * @par Last error
 * "FromClipBoardWarpSize Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_FromClipboardWarpSize(int32_t x, int32_t y, int32_t w, int32_t h, int32_t filter,
                                          int32_t opacity, int32_t to_paint_layer,
                                          int32_t apply_coverage);
/** Empties the cache of MRL_FromClipboardIntoEX2.
 * @par Last error
 * "ClearClipEX2Cache Excpt" when a failure is caught inside. */
MRL_API void MRL_ClearClipEX2Cache(void);
/** Mirrors the clipboard image: direction 1 left to right, any other value
 * top to bottom.
 * @par Last error
 * "ClipBoardHFlip Excpt" when a failure is caught inside. */
MRL_API void MRL_ClipboardFlip(int32_t direction);
/** Writes the clipboard image as MRL_WriteToFileRGBA32 does (".png", ".tga"
 * or ".tif").
 * @par Last error
 * "FromClipBoardToFile Excpt" when a failure is caught inside. */
MRL_API void MRL_FromClipboardToFile(const char* path, const char* ext, int32_t dpi);
/** Makes the clipboard image, fitted into a size x size square (centred),
 * the image brush.
 * @par Last error
 * "FromClipBoardToImageBrush Excpt" when a failure is caught inside. */
MRL_API void MRL_FromClipboardToImageBrush(int32_t size);
/** Writes the clipboard image, fitted into a size x size square (centred),
 * as a PNG file at 300 dots per inch.
 * @par Last error
 * "MRL_FromClipboardToImageBrushFile Excpt" when a failure is caught
 * inside. */
MRL_API void MRL_FromClipboardToImageBrushFile(const char* path, int32_t size);
/** Writes the clipboard image as a grey brush-shape PNG, fitted into a
 * size x size square and turned by angle / 100 degrees: its alpha (or, for
 * an opaque picture, its darkness) as white on black.
 * @par Last error
 * "MRL_FromClipboardToShapeFile Excpt" when a failure is caught inside. */
MRL_API void MRL_FromClipboardToShapeFile(const char* path, int32_t size, int32_t angle);

/** @} */

/** @name Screen capture
 * The primary screen (the XRandR primary monitor, else the first monitor,
 * else the root window). */
/** @{ */

/** Captures the screen into the import buffer, every alpha 255.
 * @return 1 when captured; 0 without a display, the import buffer then as
 * it was.
 * @par Last error
 * "ScreenCapture Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ScreenCapture(void);
/** Captures the screen and pastes it at (0, 0) into the current layer
 * through the coverage, cut to the page; the import buffer and the tool
 * source buffer are freed afterwards.
 * @return 1 when pasted; 0 without a display or a current layer.
 * @par Last error
 * "ScreenCaptureInto Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_ScreenCaptureInto(void);

/** @} */

/** @name Scanners
 * Scanners through SANE. There is no selection dialog: a source is the
 * device SANE_DEFAULT_DEVICE names when it is listed, else the first
 * device. */
/** @{ */

/** @return 1 when at least one scanner is listed, else 0.
 * @par Last error
 * "IsTwain Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_IsTwain(void);
/** Chooses the scanner the next MRL_TwainAcquire uses.
 * @return 1 when a source was chosen; 0 without devices (the previous choice
 * kept).
 * @par Last error
 * "TwainSelectSource Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_TwainSelectSource(void);
/** Scans one colour picture into the import buffer, alpha 255.
 * @return 1 when scanned; 0 with the import buffer as it was when there is
 * no device or the scan fails or comes up short.
 * @par Last error
 * "TwainAcquire Excpt" when a failure is caught inside. */
MRL_API int32_t MRL_TwainAcquire(void);

/** @} */

/** @} */

/** @defgroup sequences Movie, GIF and PDF writers
 * Files built from a sequence of frames or pictures.
 *
 * One movie (AVI: uncompressed 24-bit key frames, each lasting duration_ms)
 * and one animated GIF (looping, 256 colours a frame) can be open at a
 * time; creating one while one is open finishes and closes the open one
 * first. Negative durations are 0. The GIF takes frames of the page size at
 * its creation and skips any other. Every frame of a movie has the size of
 * its first frame: MRL_WriteAVI_RGB24 takes only frames of the page size at
 * the movie's creation, MRL_WriteAVI a BMP file of any size, and once the
 * first frame is in, a frame of another size is skipped; so after a first
 * BMP of another size than the page every page-size frame is dropped. A
 * movie or GIF replaces the file at its path only when it is closed and
 * nothing failed; until then, and after a failed write, that file stays as
 * it was.
 * @{
 */

/** @name Movie */
/** @{ */

/** Opens a movie that will be written to path, each frame lasting
 * duration_ms.
 * @par Last error
 * "CreateAVI Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateAVI(const char* path, int32_t duration_ms);
/** Adds the picture of a BMP file as the next frame (skipped when it cannot
 * be loaded). After a failure the movie stays open but takes no more
 * frames.
 * @par Last error
 * "WriteAVI Excpt" when a failure is caught inside. */
MRL_API void MRL_WriteAVI(const char* bmp_path);
/** Adds a w x h RGB24 image (the page size at the movie's creation) as the
 * next frame.
 * @par Last error
 * "WriteAVI_RGB24 Excpt" when a failure is caught inside. */
MRL_API void MRL_WriteAVI_RGB24(const uint8_t* rgb, int32_t w, int32_t h);
/** Finishes the movie and puts it in place; nothing when none is open.
 * @par Last error
 * "CloseAVI Excpt" when a failure is caught inside. */
MRL_API void MRL_CloseAVI(void);

/** @} */

/** @name Animated GIF */
/** @{ */

/** Opens an animated GIF that will be written to path. palette: 256
 * entries of 4 bytes R, G, B, unused for the file's global palette, or null
 * (black). The frame delay is duration_ms / 10 hundredths of a second.
 * @par Last error
 * "CreateGIF Excpt" when a failure is caught inside. */
MRL_API void MRL_CreateGIF(const char* path, int32_t duration_ms, const uint8_t* palette);
/** Adds a w x h RGB24 image (the page size at the GIF's creation) as the
 * next frame, reduced to 256 colours.
 * @par Last error
 * "WriteGIF_RGB24 Excpt" when a failure is caught inside. */
MRL_API void MRL_WriteGIF_RGB24(const uint8_t* rgb, int32_t w, int32_t h);
/** Finishes the GIF and puts it in place; nothing when none is open.
 * @par Last error
 * "CloseGIF Excpt" when a failure is caught inside. */
MRL_API void MRL_CloseGIF(void);

/** @} */

/** @name PDF of pictures
 * A PDF document of image files, one page each at 96 dots per inch with a
 * border of 20 points in grey 196 on each side. Making it empties the list
 * and deletes the listed files that went into it, once it is written
 * (never the document itself); an empty list writes nothing. */
/** @{ */

/** Empties the list of pictures.
 * @par Last error
 * "I2PDF_Reset Excpt" when a failure is caught inside. */
MRL_API void MRL_I2PDF_Reset(void);
/** Adds an image file to the list.
 * @par Last error
 * "I2PDF_AddImage Excpt" when a failure is caught inside. */
MRL_API void MRL_I2PDF_AddImage(const char* path);
/** Writes the document of the listed pictures to pdf_path.
 * @par Last error
 * "I2PDF_MakePDF Excpt" when a failure is caught inside. */
MRL_API void MRL_I2PDF_MakePDF(const char* pdf_path);
/** Writes the document as a slide show: the pages turn with a box
 * transition of 1 s every 4 s.
 * @par Last error
 * "I2PDF_MakePDFSlideshow Excpt" when a failure is caught inside. */
MRL_API void MRL_I2PDF_MakePDFSlideshow(const char* pdf_path);

/** @} */

/** @} */

/** @defgroup imaging Image processing (IPL)
 * Filters, whole-page geometry and the one-step tools.
 *
 * Filters work on 8-bit copies of the current layer: the filter source
 * buffer is filled from the layer, the filter writes the filter destination
 * buffer, and the result goes back into the layer through the coverage of
 * the mask and texture. Most filters run on premultiplied colour. A program
 * allocates both filter buffers (MRL_IPLAllocSrcBuffer32,
 * MRL_IPLAllocDstBuffer32), sets the colour, runs the filter by name with
 * MRL_IPLImageProcess and saves one undo step. The 215 filter names, their
 * controls and what they need are listed in the filter catalogue.
 *
 * Buffers here are page images owned by the engine: RGBA32 W x H x 4 and
 * RGB24 W x H x 3 bytes. An allocation keeps a buffer of the page's size
 * and replaces one of another size; when memory cannot be had (after the
 * undo history was given up) the buffer is absent, and everything that needs
 * it does nothing.
 * @{
 */

/** @name Library start and stop */
/** @{ */

/** Starts the imaging libraries and ImageMagick (its resource limits taken
 * from the engine's size rule). Call it once before the first filter or
 * file; the text (the program folder) is not read.
 * @par Last error
 * "IPLInit Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLInit(const char* program_folder);
/** Stops ImageMagick and the imaging libraries. */
MRL_API void MRL_IPLExit(void);

/** @} */

/** @name Work, tool and filter buffers
 * Work buffers 0..3 keep their content between filter runs (the buffer
 * filters copy the layer into them and back); the four filter buffers are
 * freed with the page. */
/** @{ */

/** Allocates work buffer index (0..3; any other index does nothing),
 * without filling it.
 * @par Last error
 * "IPLAllocWrkBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLAllocWrkBuffer(int32_t index);
/** Frees work buffer index (0..3) when it exists.
 * @par Last error
 * "IPLFreeWrkBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeWrkBuffer32(int32_t index);
/** Frees the four work buffers.
 * @par Last error
 * "IPLFreeWrkBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeAllWrkBuffer32(void);
/** Allocates the filter source buffer and fills it from the current layer
 * (also when the buffer was kept).
 * @par Last error
 * "IPLAllocSrcBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLAllocSrcBuffer32(void);
/** Refills the filter source buffer from the current layer; nothing
 * without it. */
MRL_API void MRL_IPLUpdateSrcBuffer32(void);
/** Copies a page-sized RGBA32 image into the filter source buffer; nothing
 * without it or for null. */
MRL_API void MRL_IPLSetSrcBuffer32(const uint8_t* image);
/** Scales the filter source buffer's alpha by the enabled mask (as
 * MRL_ApplyMaskToAlpha_RGBA32); nothing without the buffer or with the mask
 * disabled. */
MRL_API void MRL_ApplyMaskToAlpha_IPLSrcRGBA(void);
/** Frees the filter source buffer (twice is harmless).
 * @par Last error
 * "IPLFreeSrcBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeSrcBuffer32(void);
/** Allocates the filter destination buffer, not filled.
 * @par Last error
 * "IPLAllocDstBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLAllocDstBuffer32(void);
/** Copies a page-sized RGBA32 image into the filter destination buffer;
 * nothing without it or for null. */
MRL_API void MRL_IPLSetDstBuffer32(const uint8_t* image);
/** Frees the filter destination buffer.
 * @par Last error
 * "IPLFreeDstBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeDstBuffer32(void);
/** Allocates the RGB24 filter source buffer and fills it with the current
 * layer's colour.
 * @par Last error
 * "IPLAllocSrcBuffer24 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLAllocSrcBuffer24(void);
/** Frees the RGB24 filter source buffer.
 * @par Last error
 * "IPLFreeSrcBuffer24 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeSrcBuffer24(void);
/** Allocates the RGB24 filter destination buffer, not filled.
 * @par Last error
 * "IPLAllocDstBuffer24 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLAllocDstBuffer24(void);
/** Frees the RGB24 filter destination buffer.
 * @par Last error
 * "IPLFreeDstBuffer24 Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFreeDstBuffer24(void);
/** Allocates the tool source buffer and fills it from the current layer.
 * @par Last error
 * "ToolAllocSrcBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_ToolAllocSrcBuffer32(void);
/** Frees the tool source buffer.
 * @par Last error
 * "ToolFreeSrcBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_ToolFreeSrcBuffer32(void);
/** Allocates the tool destination buffer, not filled.
 * @par Last error
 * "ToolAllocDstBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_ToolAllocDstBuffer32(void);
/** Frees the tool destination buffer.
 * @par Last error
 * "ToolFreeDstBuffer32 Excpt" when a failure is caught inside. */
MRL_API void MRL_ToolFreeDstBuffer32(void);

/** @} */

/** @name Filters by name */
/** @{ */

/** Runs the filter named name (compared byte for byte, case-sensitive; see
 * the filter catalogue) on the current layer with the dialog's values.
 *
 * variant: the seed or variant of generators and effect scripts (0 draws
 * one from the engine's generator). slider1..slider6: the dialog's sliders,
 * 0..1000 (not clamped here; each filter limits what it computes). style1,
 * style2: indexes of the dialog's choice lists. flag1..flag6: check boxes
 * (low byte; most filters count 1 as set). red, green, blue: a colour
 * (8-bit), also the background of geometric transforms. path: an
 * effect-script, script-filter or plug-in file; reserved is not read. Null
 * texts read as "". Afterwards the RGB24 filter buffers are freed and the
 * undo dirty rectangle is the whole page: save one step then.
 * @return 0 when a filter buffer is missing (nothing else happened). 1 in
 * every other case, also for a name no filter has (nothing is changed then,
 * and no text is set), a filter that stopped early, and a failure caught
 * inside: the result does not tell whether a filter ran.
 * @par Last error
 * "IPLImageProc Excpt" when a failure is caught inside a filter (the run
 * stops there); "Distort by Scratch Layer" sets "GetRGBA32Layer Excpt" for
 * a failure of its own. Any other failure of a filter sets nothing. */
MRL_API int32_t MRL_IPLImageProcess(int32_t reserved, const char* name, int32_t variant,
                                    int32_t slider1, int32_t slider2, int32_t slider3,
                                    int32_t slider4, int32_t slider5, int32_t slider6,
                                    int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                                    int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6,
                                    int32_t red, int32_t green, int32_t blue, const char* path);

/** @} */

/** @name Filters of their own */
/** @{ */

/** Blurs a caller's RGB24 buffer (rows of width x 3 bytes) in place: the
 * mean of the square of radius / 5 pixels around each pixel, mixed in by
 * strength percent. Nothing happens for a null buffer, sizes of 0 or less, a
 * radius below 5 or when memory runs out.
 * @par Last error
 * "BlurMoreBuffer Excpt" when a failure is caught inside. */
MRL_API void MRL_BlurMoreBufferRGB24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                                     int32_t strength);
/** Displaces the filter source (as it stands: the caller refills and
 * premultiplies it) by the slopes of a W x H RGBA32 image's grey level, at
 * strength amount x 5, and loads the result into the current layer through
 * the coverage. background: R | G << 8 | B << 16 where nothing maps.
 * Nothing happens without both filter buffers or an image.
 * @par Last error
 * "IPLDisplacementBumpRGBA Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLDisplacementBumpRGBA(const uint8_t* image, double amount, uint32_t background);
/** The same with the picture an effect-script file renders, tiled over the
 * page (from a random offset when random_offset's low byte is 1), at
 * strength amount. Nothing happens without both filter buffers or a script
 * that renders.
 * @par Last error
 * "IPLDisplacementBumpVXLFile Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLDisplacementBumpVXLFile(const char* path, double amount, int32_t random_offset,
                                            uint32_t background);
/** The warp tools' push: the premultiplied filter source with the content
 * at (x0, y0) carried to (x1, y1) (points clipped to the page) is loaded
 * into the current layer, through the coverage when apply is set; the page
 * is marked dirty for undo. Nothing happens without both filter buffers.
 * @par Last error
 * "WarpPointToPoint Excpt" when a failure is caught inside. */
MRL_API void MRL_WarpPointToPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t apply);
/** Scans a Photoshop-compatible ".8bf" filter plug-in: queues one entry per
 * filter the module at path describes. Running a plug-in ("Adobe
 * Compatible Plug-ins") fails on this platform and leaves the layer as it
 * was.
 * @return not meaningful. */
MRL_API int32_t MRL_PhotoshopPluginScan(const char* path);
/** Takes the newest entry off the plug-in queue.
 * @return "category :: name :: path", or the empty text once the queue is
 * empty; the text lives in the engine until the next call.
 * @par Last error
 * "MRL_PhotoshopPluginNextName Excpt" when a failure is caught inside. */
MRL_API char* MRL_PhotoshopPluginNextName(void);
/** Adjusts a caller's w x h RGBA32 buffer (rows w x 4): the hue turned by
 * hue degrees, saturation and lightness moved by their percentages and
 * clamped; grey pixels change only their lightness; alpha is kept. Null
 * buffers and sizes of 0 or less are ignored.
 * @par Last error
 * "MRL_ProcessBuffer_HSLAdjust Excpt" when a failure is caught inside. */
MRL_API void MRL_ProcessBuffer_HSLAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hue, int32_t saturation, int32_t lightness);
/** The same in hue, saturation and value.
 * @par Last error
 * "MRL_ProcessBuffer_HSVAdjust Excpt" when a failure is caught inside. */
MRL_API void MRL_ProcessBuffer_HSVAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hue, int32_t saturation, int32_t value);
/** The photo-pop chain on the current layer: sharpened, contrast raised by
 * level / 1000 (twice with a low byte of 1: first once more at 0.001), then
 * saturated by the percentage. Nothing without both filter buffers. Sets no
 * last-error text. */
MRL_API void MRL_IPLPhotoPop(int32_t level, double saturation, int32_t twice);

/** @} */

/** @name Whole-page geometry
 * Every used layer (slots 1 up to the highest with pixels) is re-created at
 * the new size with its options kept; the caller then sets the page size
 * with MRL_NewSize. */
/** @{ */

/** Resamples every used layer to width x height (each 1..10000; another
 * size changes nothing) with the resampler named "Area Average", "Nearest
 * Neighbor", "Bilinear", "Bicubic", "Box", "Triangle", "Hamming",
 * "Gaussian", "Bell", "B-Spline", "Cubic 1", "Cubic 2", "Lanczos3", "Sinc",
 * "Hermite", "Hanning", "Catrom", "Adaptive" or "Mitchell"; any other name
 * is "Lanczos3".
 * @par Last error
 * "IPLResize Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLResize(int32_t width, int32_t height, const char* resampler);
/** Seam carving to a new width; height must be the page height (the third
 * value is not read). The enabled selection mask protects what it shields.
 * @par Last error
 * "IPLResize Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLSeamCarvingRGBA(int32_t width, int32_t height, int32_t unused);
/** Canvas size: the old image placed by the anchor "TL", "TC", "TR", "ML",
 * "MC", "MR", "BL", "BC" or "BR" (any other: "TL"); the new area is
 * (r, g, b) on slot 1, transparent on slots 2..253 and white above. Sizes
 * outside 1..10000 change nothing.
 * @par Last error
 * "IPLResizePage Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLResizePage(int32_t width, int32_t height, const char* anchor, int32_t r,
                               int32_t g, int32_t b);
/** Crops to [x0, x1) x [y0, y1), cut to the page; an empty rectangle
 * changes nothing.
 * @par Last error
 * "IPLCrop Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
/** Turns every used layer a quarter turn counter-clockwise (the page's
 * width and height swap).
 * @par Last error
 * "IPLRotateLeft Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLRotateLeft(void);
/** Turns every used layer a quarter turn clockwise.
 * @par Last error
 * "IPLRotateRight Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLRotateRight(void);
/** Mirrors the current layer left to right in place; an alpha-locked layer
 * keeps its alpha where it was.
 * @par Last error
 * "IPLFlipHorizontal Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFlipHorizontal(void);
/** Mirrors the current layer top to bottom in place, as
 * MRL_IPLFlipHorizontal.
 * @par Last error
 * "IPLVlipVertical Excpt" (so spelt) when a failure is caught inside. */
MRL_API void MRL_IPLFlipVertical(void);

/** @} */

/** @name One-step tools
 * Tools on the current layer (nothing without one). Colours are 8-bit
 * r, g, b; percentages become 0..255 as trunc(p x 2.559). The fill and the
 * wand take a tolerance of 0..50000: colours match within a squared
 * distance of trunc(t x 0.00002 x 195075), the ranges within t / 500. Every
 * tool but the move marks the whole page for the next undo step. */
/** @{ */

/** Fills from (x, y) with (r, g, b) by mode: "Paint Non-connected", "Erase
 * Non-connected", "Paint Connected", "Erase Connected", "Paint Alpha
 * Connected", "Paint Alpha Non-Connected".
 * @par Last error
 * "IPLFloodFill Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                              const char* mode);
/** Gives every pixel of a page RGBA32 image whose byte in the page-sized
 * mask is 1 the bytes (r, g, b, a).
 * @par Last error
 * "ColorRGBA32FromFloodMask Excpt" when a failure is caught inside. */
MRL_API void MRL_ColorRGBA32FromFloodMask(uint8_t* rgba32, const uint8_t* mask, int32_t r, int32_t g,
                                          int32_t b, int32_t a);
/** Draws a filled rectangle between the corners (x0, y0) and (x1, y1) in
 * (r, g, b) at opacity percent, through the coverage.
 * @par Last error
 * "IPLRectangle Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1, int32_t opacity);
/** Draws a filled ellipse in the box between the corners (x0, y0) and
 * (x1, y1), as MRL_IPLRectangle.
 * @par Last error
 * "IPLEllipse Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, int32_t opacity);
/** Draws a gradient of up to four colours (count 0: colour 1 fading in,
 * 1: fading out) from (x1, y1) to (x2, y2); type "Linear", or radial about
 * (x1, y1).
 * @par Last error
 * "IPLGradient Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                             int32_t r3, int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4,
                             int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const char* type);
/** Combines an elliptical selection into the mask by combine ("Add",
 * "Subtract" or "Replace") at strength percent; invert 1 selects what lies
 * outside.
 * @par Last error
 * "IPLMaskEllipse Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength,
                                int32_t invert, const char* combine);
/** The same with a rectangle.
 * @par Last error
 * "IPLMaskRectangle Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength,
                                  int32_t invert, const char* combine);
/** Selects into the mask from (x, y) at strength percent by mode:
 * "Non-connected", "Connected", "Color Range", "Luminance Range", "Hue
 * Range", "HSL Range", "Alpha Connected", "Alpha Non-connected".
 * @par Last error
 * "IPLMaskWand Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t strength, const char* mode);
/** The move: the filter source shifted by (dx, dy), wrapped around the page
 * unless wrap is 0 (then uncovered pixels are transparent), merged into the
 * current layer, through the coverage when apply is set; r, g, b, a is the
 * background of the wrapped shift. Nothing without both filter buffers.
 * @par Last error
 * "IPLPan Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLPan(int32_t dx, int32_t dy, int32_t wrap, int32_t r, int32_t g, int32_t b,
                        int32_t a, int32_t apply);

/** @} */

/** @name Text
 * The text tool and the text brush each draw in a font of their own,
 * DejaVu Sans at a 16-pixel cell until one is set. Texts are UTF-8; bytes
 * that are not valid UTF-8 are read as Windows-1252. Lines break at CR, LF
 * or CR LF. */
/** @{ */

/** Draws the text in the text tool font and (r, g, b), its box's top-left
 * at (x, y), through the texture and mask coverage; smooth (low byte)
 * antialiases. The four values before the text are not read. Nothing but
 * marking the page for undo without the filter source buffer.
 * @par Last error
 * "IPLText Excpt" when a failure is caught inside. */
MRL_API void MRL_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t unused1,
                         int32_t unused2, int32_t unused3, int32_t unused4, const char* text,
                         int32_t smooth);
/** The font dialog of the text tool font.
 * @return non-zero when a font was chosen; this platform has no font
 * dialog, so always 0, as a cancelled dialog gives. */
MRL_API int32_t MRL_ChooseFont(void);
/** The font dialog of the text brush font.
 * @return always 0 (no font dialog on this platform). */
MRL_API int32_t MRL_ChooseTextBrushFont(void);
/** Sets the text tool font: face name (up to 31 bytes; null or empty:
 * DejaVu Sans; a name the system does not know gives its default face),
 * height in pixels (above 0 the cell height, below 0 the character height,
 * 0 a 16-pixel cell; at most 4096), weight (0 or 400 normal, 700 bold), and
 * the italic, underline and strike-out flags (low byte). */
MRL_API void MRL_SetTextToolFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                                 int32_t underline, int32_t strike_out);
/** Sets the text brush font, as MRL_SetTextToolFont. */
MRL_API void MRL_SetTextBrushFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                                  int32_t underline, int32_t strike_out);
/** Writes one PNG picture per character of the text, "<folder>/clip<i>.png"
 * with i counting from 0: the character in the text brush font and
 * (r, g, b) over transparency, as wide as the character (1 pixel when it
 * has no width) and as high as "W", at 3937 pixels per metre. Paths longer
 * than 255 bytes are not written.
 * @par Last error
 * "BuildTextBrushClips Excpt" when a failure is caught inside. */
MRL_API void MRL_BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text,
                                     const char* folder);

/** @} */

/** @} */

/** @defgroup scripts Script filters
 * Filters written as Lua scripts.
 *
 * A filter script is a program the user chose to run: it runs with the
 * user's rights, with Lua 5.1's standard libraries. Only Lua source is
 * loaded (precompiled chunks are refused) and no native module. A script's
 * message boxes and debug output go to standard error unless the host
 * installs its own handlers (MRL_SetScriptMessageBoxHandler and
 * MRL_SetScriptDebugOutputHandler).
 * @{
 */

/** Runs the Lua script at path on the filter buffers: the script reads
 * IPLSrcBuffer32 and writes IPLDstBuffer32 (a copy of it to start with),
 * which becomes the current layer when the script ends without an error.
 * Sliders reach the script x 0.001, styles counted from 1, flags as
 * booleans of their low byte; variant as given. A script that cannot be
 * loaded or fails is reported in one "Lua Script Error" message box and
 * changes nothing; nothing happens without the filter buffers. The "Lua
 * Filter" filter calls it with MRL_IPLImageProcess's values.
 * @par Last error
 * "LuaFilterRun Excpt" when a failure is caught inside. */
MRL_API void MRL_LuaFilterRun(const char* path, int32_t variant, int32_t slider1, int32_t slider2,
                              int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6,
                              int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                              int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6);

/** @name Host handlers
 * Where a script's message boxes and debug output go. */
/** @{ */

/** A script's message box (the script function message_box, and the "Lua
 * Script Error" box): the text and the title, never null (a missing one reads
 * as ""), and the context the host gave. The box is modal: the script goes on
 * when the handler returns. */
typedef void (*MRL_ScriptMessageBoxHandler)(const char* text, const char* title, void* context);
/** A script's debug output (the script function output_debug_string): the
 * text, never null, and the context the host gave. */
typedef void (*MRL_ScriptDebugOutputHandler)(const char* text, void* context);

/** Installs the host's message box, called with context on the thread that
 * runs the script, until another handler is installed. Null restores the
 * default: "[title] text" and a line end on standard error, returning at once
 * as if OK were pressed. */
MRL_API void MRL_SetScriptMessageBoxHandler(MRL_ScriptMessageBoxHandler handler, void* context);
/** Installs the host's debug output, called with context on the thread that
 * runs the script, until another handler is installed. Null restores the
 * default: the text as it is on standard error. */
MRL_API void MRL_SetScriptDebugOutputHandler(MRL_ScriptDebugOutputHandler handler, void* context);

/** @} */

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* MORLITH_H */
