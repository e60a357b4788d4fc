/* morlith: the painting engine's flat C interface.
 *
 * Conventions: integers are int32_t, floats are 32-bit float (double where
 * marked), addresses and window handles are pointers, texts are const char*.
 * Flags are int32_t of which only the low byte counts. Every export acts on
 * the engine's one open page; there are no handles or objects. */
#ifndef MORLITH_H
#define MORLITH_H

#include <stdint.h>

/* The engine's version, for a check at build time. A program built against
 * one version runs with any library of the same major version, and while the
 * major version is 0, of the same minor version: the shared library's name
 * (libmorlith.so.0.1 for 0.1.x) and the CMake package follow that rule. The
 * project's build takes its version from these lines. */
#define MORLITH_VERSION_MAJOR 0 /* interface changes that break programs */
#define MORLITH_VERSION_MINOR 1 /* additions (and, in 0.x, any change) */
#define MORLITH_VERSION_PATCH 0 /* fixes that keep the interface */

#define MRL_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Page, memory and host utilities ------------------------------------ */

/* Page lifecycle. window is the application's main window; the fifth value is not used. */
MRL_API void MRL_CreateImage(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused);
MRL_API void MRL_NewSize(void* window, int32_t width, int32_t height, int32_t max_dab, int32_t unused);
MRL_API void MRL_DeleteImage(void);

MRL_API void MRL_SetLastError(const char* text);
MRL_API const char* MRL_GetLastError(void);

/* Memory services for the application's own blocks. */
MRL_API void* MRL_Alloc(int32_t bytes);
MRL_API void MRL_Free(void* block);
MRL_API void* BankAdrs(void* block);
MRL_API void MRL_Memcpy(void* dst, const void* src, int32_t bytes);
MRL_API float MRL_Floor(float x);

/* Host utilities. */
MRL_API void MRL_SetStartDir(const char* path);
MRL_API void MRL_SetRandomSeed(int32_t seed);
MRL_API int32_t MRL_SetWindowRedraw(void* window, int32_t on);
MRL_API int32_t MRL_RedrawWindow(void* window);
MRL_API int32_t MRL_RenameFile(const char* from, const char* to);
MRL_API int32_t MRL_IsDisplayChanged(void);

/* ---- end of page, memory and host utilities ---- */


/* ---- Layers and the paint layer ----------------------------------------- */

/* Slots 0..271 and the current layer. */
MRL_API int32_t MRL_CreateLayer(int32_t slot, int32_t width, int32_t height);
MRL_API void MRL_DeleteLayer(int32_t slot);
MRL_API void MRL_SwapLayers(int32_t a, int32_t b);
MRL_API void MRL_SetLayer(int32_t slot);
MRL_API int32_t MRL_GetLayerNum(void);
MRL_API int32_t MRL_GetLayerCount(void);
MRL_API void MRL_SetLayerOptions(int32_t slot, int32_t visible, int32_t lock_alpha, int32_t opacity_pct,
                                 const char* mode_name);
MRL_API void MRL_SetAlphaLayerOpacity(int32_t pct);

/* The paint layer. */
MRL_API void MRL_CreatePaintLayer(int32_t opacity_pct, int32_t strength_pct, const char* mode_name);
MRL_API void MRL_ClearPaintLayer(void);
MRL_API void MRL_ClearPaintLayer_old(void);
MRL_API void MRL_DeletePaintLayer(void);
MRL_API void MRL_SetPaintLayerExtents(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
MRL_API void MRL_SwapPaintLayer(int32_t slot);
MRL_API void MRL_BlurPaintLayerAlpha(void);

/* Layer queries. */
MRL_API void MRL_FindDataExtentsLayer(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
MRL_API void MRL_FindDataExtentsLayerEX(int32_t slot, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1);
MRL_API int32_t MRL_IsLayerTransparent(int32_t slot);
MRL_API int32_t MRL_IsSingleColor(int32_t slot);

/* Alpha operations; RGBA32 buffers hold the bytes R, G, B, A. */
MRL_API void MRL_InvertAlpha(int32_t slot);
MRL_API void MRL_InvertAlpha_RGBA32(uint8_t* page_buffer);
MRL_API void MRL_SetLayerAlpha(int32_t slot, int32_t alpha);
MRL_API void MRL_NormalizeLayerAlpha(int32_t slot);
MRL_API void MRL_SetColorAlpha(int32_t r, int32_t g, int32_t b);
MRL_API void MRL_SetColorAlphaRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g,
                                      int32_t b);
MRL_API void MRL_SetColorRGBABuf(uint8_t* buf, int32_t width, int32_t height, int32_t r, int32_t g, int32_t b);
MRL_API void MRL_SetAlphaFromRGBAImageColor(uint8_t* page_buffer, int32_t r, int32_t g, int32_t b);
MRL_API void MRL_CreateBlobFromImage(int32_t slot, int32_t mode);

/* ---- end of layers ---- */


/* ---- Pixel transfer ----------------------------------------------------- */

/* Caller buffers (here and in every export below that takes one): a row
 * stride below the bytes of the rows the call touches, or negative, a 16-bit
 * buffer at an odd address or with an odd stride, and sizes larger than the
 * page where a page-sized or page-rectangle buffer is meant (or than any
 * buffer of 2^33 bytes) are refused: the call then does nothing.
 *
 * Writes into layers. Strides are in bytes; apply (low byte) limits the write
 * by the mask and texture coverage. */
MRL_API void MRL_LoadRGBA32Layer(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                 int32_t y, int32_t w, int32_t h, int32_t apply);
MRL_API void MRL_LoadRGBA32(const uint8_t* src, int32_t stride, int32_t apply);
MRL_API void MRL_LoadRGBA32Into(const uint8_t* src, int32_t stride, int32_t slot, int32_t x,
                                int32_t y, int32_t w, int32_t h);
MRL_API void MRL_LoadRGB24(const uint8_t* src, int32_t stride, int32_t apply);
MRL_API void MRL_LoadRGB24ToAlpha(const uint8_t* src, int32_t stride, int32_t apply);
MRL_API void MRL_Load(const uint8_t* src_bgr24, int32_t stride, int32_t w, int32_t h);
MRL_API void MRL_SetRGBA64Layer(const uint16_t* src, int32_t stride, int32_t slot);
MRL_API void MRL_SetLayerData(const uint16_t* src, int32_t slot);
MRL_API void MRL_CopyLayerData(int32_t src_slot, int32_t dst_slot);

/* Reads from layers (page-sized destinations). */
MRL_API void MRL_GetRGBA32Layer(uint8_t* dst, int32_t stride, int32_t slot);
MRL_API void MRL_GetRGBA32(uint8_t* dst, int32_t stride);
MRL_API void MRL_GetRGB24Layer(uint8_t* dst, int32_t stride, int32_t slot);
MRL_API void MRL_GetRGB24(uint8_t* dst, int32_t stride);
MRL_API void MRL_GetRGB24FromAlpha(uint8_t* dst, int32_t stride);
MRL_API void MRL_GetRGBA64Layer(uint16_t* dst, int32_t stride, int32_t slot);
MRL_API void MRL_GetRGBA64LayerRect(uint16_t* dst, int32_t stride, int32_t slot, int32_t x,
                                    int32_t y, int32_t w, int32_t h);
MRL_API void MRL_GetLayerData(uint16_t* dst, int32_t slot);

/* Converters of caller buffers. */
MRL_API void MRL_RGBA64RectToRGBA32(const uint16_t* src, int32_t x, int32_t y, int32_t w,
                                    int32_t h, int32_t stride_px, int32_t unused, uint8_t* dst);
MRL_API void MRL_RGBA64RectToRGBA24(const uint16_t* src, int32_t x, int32_t y, int32_t w,
                                    int32_t h, int32_t stride_px, int32_t unused, uint8_t* dst);
MRL_API void MRL_GetRGBA32FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                         int32_t src_stride, int32_t x, int32_t y, int32_t w,
                                         int32_t h);
MRL_API void MRL_GetRGBA32FromRGBA64(uint8_t* dst, int32_t dst_stride, int32_t w, int32_t h,
                                     const uint16_t* src, int32_t src_stride);
MRL_API void MRL_GetRGB24FromRGBA64Rect(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                        int32_t src_stride, int32_t x, int32_t y, int32_t w,
                                        int32_t h);
MRL_API void MRL_GetRGB24FromRGBA64(uint8_t* dst, int32_t dst_stride, const uint16_t* src,
                                    int32_t src_stride);
MRL_API void MRL_RGBAlphaToRGB(uint8_t* dst_rgb24, int32_t w, int32_t h, const uint8_t* src_rgba32);
MRL_API void MRL_RGBToRGBAlpha(uint8_t* dst_rgba32, int32_t w, int32_t h, const uint8_t* src_rgb24);
MRL_API void MRL_RGBToRGBA(uint8_t* dst_rgba32, int32_t w, int32_t h, const uint8_t* src_rgb24);
MRL_API void MRL_RGBAToRGB(uint8_t* dst_rgb24, int32_t w, int32_t h, const uint8_t* src_rgba32);

/* Clears: 8-bit values for layers and RGBA32 buffers, 16-bit for RGBA64. */
MRL_API void MRL_Clear(int32_t r, int32_t g, int32_t b, int32_t a);
MRL_API void MRL_ClearLayer(int32_t slot, int32_t r, int32_t g, int32_t b, int32_t a);
MRL_API void MRL_ClearMasked(int32_t r, int32_t g, int32_t b, int32_t a);
MRL_API void MRL_ClearMaskedAlpha(int32_t r, int32_t g, int32_t b, int32_t a);
MRL_API void MRL_ClearRGBA64(uint16_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b,
                             int32_t a);
MRL_API void MRL_ClearRGBA32(uint8_t* buf, int32_t stride, int32_t r, int32_t g, int32_t b,
                             int32_t a);
MRL_API void MRL_ClearRGBA32Buf(uint8_t* buf, int32_t w, int32_t h, int32_t r, int32_t g,
                                int32_t b, int32_t a);

/* Alpha adjustments of caller buffers. */
MRL_API void MRL_AdjustRGBA32ByMaskAndTexture(uint8_t* buf, int32_t w, int32_t h);
MRL_API void MRL_AdjustRGBA32RectByMaskAndTexture(uint8_t* buf, int32_t x, int32_t y, int32_t w,
                                                  int32_t h);
MRL_API void MRL_AdjustRGBA32ForAlphaComp(int32_t flag, uint8_t* buf);
MRL_API void MRL_AdjustRGBA32PreFilter(uint8_t* buf, int32_t w, int32_t h);
MRL_API void MRL_AdjustRGBA32PostFilter(uint8_t* buf, int32_t w, int32_t h);
MRL_API void MRL_AdjustRGBA64PreFilter(uint16_t* buf, int32_t w, int32_t h);
MRL_API void MRL_AdjustRGBA64PostFilter(uint16_t* buf, int32_t w, int32_t h);

/* ---- end of pixel transfer ---- */


/* ---- Run-length rows and compressed layers ------------------------------ */

/* Layer rows: runs of (count, R, G, B, A high bytes), at most 5 x width bytes.
 * Mask rows: runs of (count, value high byte), at most 2 x width bytes.
 * Encoders return the bytes written; decoders read at most that many bytes. */
MRL_API int32_t MRL_RLECompressRGBA64ToRGBA32(const uint16_t* row, uint8_t* dst, int32_t width);
MRL_API void MRL_RLEUncompressRGBA32ToRGBA64(const uint8_t* runs, uint16_t* row, int32_t width);
MRL_API int32_t MRL_RLECompressG16ToG8(const uint16_t* row, uint8_t* dst, int32_t width);
MRL_API void MRL_RLEUncompressG8ToG16(const uint8_t* runs, uint16_t* row, int32_t width);
MRL_API int32_t MRL_GetRGBA32LayerLineRLE(uint8_t* dst, int32_t slot, int32_t row);
MRL_API void MRL_PutRGBA32LayerLineRLE(const uint8_t* runs, int32_t slot, int32_t row);
MRL_API int32_t MRL_GetMaskLineRLE(uint8_t* dst, int32_t row);
MRL_API void MRL_PutMaskLineRLE(const uint8_t* runs, int32_t row);

/* A slot's RGBA32 image as one zlib stream (no header of its own). */
MRL_API int32_t MRL_GetRGBA32LayerCompressed(uint8_t* dst, int32_t unused, int32_t capacity,
                                             int32_t slot, int32_t level);
MRL_API void MRL_LoadRGBA32LayerCompressed(const uint8_t* data, int32_t unused_stride,
                                           int32_t length, int32_t slot);

/* ---- end of run-length rows ---- */


/* ---- Undo --------------------------------------------------------------- */

MRL_API void MRL_SetUndoLevels(int32_t levels);
MRL_API void MRL_SetUndoMB(int32_t megabytes);
MRL_API void MRL_ClearUndo(void);
MRL_API void MRL_SaveUndoBuffer(int32_t save_layer, int32_t save_mask);
MRL_API void MRL_SaveUndoBackBuffer(int32_t slot);
MRL_API void MRL_InvalidateDirtyUndoCanvas(void);
MRL_API void MRL_PauseUndo(void);
MRL_API void MRL_ResumeUndo(void);
MRL_API void MRL_Undo(void);
MRL_API void MRL_Redo(void);
MRL_API int32_t MRL_CanUndo(void);
MRL_API int32_t MRL_CanRedo(void);
MRL_API int32_t MRL_GetUndoCount(void);
MRL_API int32_t MRL_GetRedoCount(void);
MRL_API void MRL_ReduceUndo(int32_t kilobytes);
MRL_API int32_t MRL_GetTotalUndoMemory(void);
MRL_API int32_t MRL_GetCurrentUndoMemory(void);
MRL_API void MRL_StartFade(void);
MRL_API void MRL_EndFade(void);

/* ---- end of undo ---- */


/* ---- Blend modes and merging -------------------------------------------- */

MRL_API void MRL_MergePixel(int32_t* r, int32_t* g, int32_t* b, int32_t* a, int32_t sr, int32_t sg,
                            int32_t sb, int32_t sa, int32_t mode, int32_t opacity, int32_t lock_alpha);
MRL_API void MRL_CalculateAlphaSmoothLum4Values(void);
MRL_API void MRL_SetAlphaSmoothLum4Values(int32_t v1, int32_t v2, int32_t v3, int32_t v4);
MRL_API void MRL_SetAlphaLumHighlightStrength(float value);
MRL_API void MRL_SetAlphaLumHighlightTransparent(float value);
MRL_API void MRL_MergeLayer(int32_t src_slot, int32_t dst_slot);
MRL_API void MRL_MergeLayerIntoRect(int32_t slot, uint16_t* buffer, int32_t x, int32_t y,
                                    int32_t width, int32_t height);
MRL_API void MRL_MergeLayerInto(int32_t slot, uint16_t* buffer);
MRL_API void MRL_MergeRect(uint16_t* buffer, int32_t x, int32_t y, int32_t width, int32_t height);
MRL_API void MRL_Merge(uint16_t* buffer);
MRL_API void MRL_MergePaintLayer(int32_t slot);
MRL_API void MRL_MergeRGBA32Layer(const uint8_t* buffer, int32_t slot, int32_t mode, int32_t opacity);

/* ---- end of blend modes and merging ---- */


/* ---- Mask and texture --------------------------------------------------- */

/* Flags and options. Colours are 8-bit channels; amounts are 0..255; a
 * tolerance percent becomes the 8-bit tolerance trunc(percent * 2.56). */
MRL_API void MRL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                                int32_t b2, int32_t solid);
MRL_API void MRL_SetMaskMakerOn(void);
MRL_API void MRL_DisplayMask(int32_t on);
MRL_API void MRL_EnableMask(int32_t on);

/* Whole-mask operations; RGB24 images carry their row stride in bytes. */
MRL_API void MRL_InvertMask(void);
MRL_API void MRL_ClearMask(int32_t r, int32_t g, int32_t b);
MRL_API void MRL_SaveMask(uint8_t* rgb24, int32_t stride);
MRL_API void MRL_LoadMask(const uint8_t* rgb24, int32_t stride, int32_t width, int32_t height);
MRL_API void MRL_CombineMask(const uint8_t* rgb24, int32_t stride, int32_t invert, int32_t value,
                             const char* mode_name);

/* Masks from and to the current layer. */
MRL_API void MRL_CreateMaskFromImage(void);
MRL_API void MRL_CreateMaskFromImageLuma(void);
MRL_API void MRL_CreateMaskFromAlpha(void);
MRL_API void MRL_CreateImageFromMask(void);
MRL_API void MRL_CreateAlphaFromMask(int32_t kind);

/* Marking from page-sized images. */
MRL_API void MRL_CreateMaskFromDiff_RGBA32(const uint8_t* a, const uint8_t* b, int32_t value);
MRL_API void MRL_CreateMaskFromRGBAImageColor(const uint8_t* rgba, int32_t r, int32_t g,
                                              int32_t b, int32_t amount);
MRL_API void MRL_CreateMaskFromRGB24ImageColor(const uint8_t* rgb, int32_t r, int32_t g,
                                               int32_t b, int32_t amount);
MRL_API void MRL_CreateMaskFromFloodMask(const uint8_t* map, int32_t amount);
MRL_API void MRL_CreateMaskFromRGBAImageColorRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                   int32_t b, int32_t percent, int32_t amount);
MRL_API void MRL_CreateMaskFromRGBAImageAlphaRange(const uint8_t* rgba, int32_t alpha,
                                                   int32_t percent, int32_t amount);
MRL_API void MRL_CreateMaskFromRGBAImageLuminanceRange(const uint8_t* rgba, int32_t r,
                                                       int32_t g, int32_t b, int32_t percent,
                                                       int32_t amount);
MRL_API void MRL_CreateMaskFromRGBAImageHueRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                 int32_t b, int32_t tolerance, int32_t amount);
MRL_API void MRL_CreateMaskFromRGBAImageHSLRange(const uint8_t* rgba, int32_t r, int32_t g,
                                                 int32_t b, double hue_tol, double sat_tol,
                                                 double light_tol, int32_t amount);

/* Buffer operations. */
MRL_API void MRL_ApplyMaskToAlphaRect_RGBA32(uint8_t* rgba, int32_t stride, int32_t x0,
                                             int32_t y0, int32_t x1, int32_t y1);
MRL_API void MRL_ApplyMaskToAlpha_RGBA32(uint8_t* rgba);
MRL_API void MRL_ReplaceFromRGBAImageAlphaRange(uint8_t* rgba, int32_t alpha, int32_t percent,
                                                int32_t r, int32_t g, int32_t b, int32_t a);
MRL_API void MRL_SetPixelRGB24(uint8_t* rgb, int32_t stride, int32_t x, int32_t y, int32_t r,
                               int32_t g, int32_t b);

/* Texture plane. */
MRL_API void MRL_CreateTexture(int32_t slot);
MRL_API void MRL_DeleteTexture(void);

/* ---- end of mask and texture ---- */


/* ---- Rendering and view state ------------------------------------------- */

/* Composites the page rectangle (x, y, w, h) at the current zoom into dst as
 * BGR24, rows pitch bytes apart; writes at most the view size. */
MRL_API void MRL_Render(uint8_t* dst, int32_t pitch, int32_t x, int32_t y, int32_t w, int32_t h);
/* Integer zoom n (magnify) and float zoom f (page pixels per view pixel). */
MRL_API void MRL_SetScale(int32_t n, float f);
MRL_API void MRL_SetViewSize(int32_t width, int32_t height);
MRL_API void MRL_SetOffset(int32_t x, int32_t y);
MRL_API void MRL_SetAOI(int32_t a, int32_t b, int32_t c, int32_t d);
/* The low 16 bits of each: grey of the odd and of the even checker cells. */
MRL_API void MRL_SetTransCheckerColor(int32_t grey1, int32_t grey2);
/* Blurs the current layer (the argument is not read). */
MRL_API void MRL_SetGrid(int32_t unused);
/* Do nothing. */
MRL_API void MRL_SetGridSpacing(int32_t value);
MRL_API void MRL_UpdateFade(int32_t value);

/* ---- end of rendering ---- */


/* ---- Brush state and tool set-up ---------------------------------------- */

/* Colours are 8-bit channels stored x 256 (modulo 65536); MRL_SetColor16 takes
 * 16-bit channels. The size is clamped to 0..min(maximum dab size, 999). */
MRL_API void MRL_SetColor(int32_t red, int32_t green, int32_t blue);
MRL_API void MRL_SetColor16(int32_t red, int32_t green, int32_t blue);
MRL_API void MRL_SetColorBanks(int32_t r0, int32_t g0, int32_t b0, int32_t r1, int32_t g1,
                               int32_t b1, int32_t r2, int32_t g2, int32_t b2, int32_t r3,
                               int32_t g3, int32_t b3);
MRL_API void MRL_SetSize(int32_t size);
MRL_API void MRL_SetScaleSize(int32_t n);
MRL_API void MRL_SetDensity(int32_t density);
MRL_API void MRL_SetAlpha(int32_t percent);
MRL_API void MRL_SetColorVary(int32_t range);
MRL_API void MRL_SetAlphaLocked(int32_t flag);
MRL_API void MRL_SetColorLocked(int32_t flag);
MRL_API void MRL_SetBlobLocked(int32_t flag);
MRL_API void MRL_SetAlphaLevel(int32_t level);
MRL_API void MRL_SetImageBrushMode(int32_t flag);
MRL_API void MRL_SetSolidBrushMode(int32_t flag);
MRL_API void MRL_SetRotateBrushMode(int32_t flag, int32_t degrees);
MRL_API void MRL_SetBlendStrength(int32_t strength);
MRL_API void MRL_SetBlendPrimaryColorStrength(int32_t strength);
MRL_API void MRL_SetBlendRemix(int32_t flag);
MRL_API void MRL_SetMixMode(int32_t code, int32_t amount);
MRL_API void MRL_SetTracingMode(int32_t flag);
/* One-shot flags: they affect the next dab only. */
MRL_API void MRL_TempDisableBlend(void);
MRL_API void MRL_SetEraseModeOn(void);
MRL_API void MRL_DecDrawingLength(void);
MRL_API void MRL_SetPixColorVary(int32_t amount);
MRL_API void MRL_SetPixLumVary(int32_t amount);
MRL_API void MRL_SetShapeBlur(int32_t blur);
/* The 16 tool values in order: shape factor, grain cell size, cell threshold,
 * pixel threshold, edge softness, colour vary, grain interval, blend strength,
 * primary colour strength, remix, primary priming, alpha invert, square draw,
 * grain texture path, brush shape path, shape rotation. */
MRL_API void MRL_SetTool(float shape_factor, int32_t cell_size, int32_t cell_threshold,
                         int32_t pixel_threshold, int32_t edge_softness, int32_t color_vary,
                         int32_t grain_interval, int32_t blend_strength,
                         int32_t primary_strength, int32_t remix, int32_t primary_priming,
                         int32_t alpha_invert, int32_t square_draw, const char* texture_path,
                         const char* shape_path, int32_t shape_rotation);
/* A path of at most one character, or one that cannot be loaded, gives the
 * round shape. */
MRL_API void MRL_SetBrushShape(const char* path, int32_t rotation);
MRL_API void MRL_SetBrushShape_ORIGINAL(const char* path, int32_t rotation);
MRL_API void MRL_UnloadBrushShape(void);

/* ---- end of brush state ---- */


/* ---- Dabs --------------------------------------------------------------- */

/* One dab of the brush at (x, y) with the 16-bit colour red, green, blue (the
 * low byte of each is ignored); it becomes the current colour. While the mask
 * maker is on the dab paints the selection mask instead. */
MRL_API void MRL_DrawDabGrit(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue);
MRL_API void MRL_DrawDabGritMask(int32_t x, int32_t y);

/* ---- end of dabs ---- */


/* ---- Blend buffers ------------------------------------------------------ */

/* Up to 20 square RGBA64 pick-up planes of the largest dab size, one selected.
 * Positioned operations work on the brush square around (x, y), clipped to
 * the page; amounts are 0..256. The copies, the mix and the colour do nothing
 * while the blend strength is 0. */
MRL_API void MRL_SetBlendBufferCount(int32_t count);
MRL_API void MRL_SelectBlendBuffer(int32_t index);
MRL_API void MRL_ClearBlendBuffer(void);
/* Every byte of the selected buffer becomes the low byte of low. */
MRL_API void MRL_FillBlendBuffer(int32_t unused1, int32_t unused2, int32_t high, int32_t low);
/* plane: a page-sized RGBA64 plane. */
MRL_API void MRL_DoCopyBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount,
                                   int32_t flag);
MRL_API void MRL_CopyBlendBufferSurface(int32_t x, int32_t y, int32_t amount, int32_t flag);
MRL_API void MRL_CopyBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_CopyBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_CopyBlendBufferHistory(int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_CopyBlendBufferTrace(int32_t x, int32_t y, int32_t amount);
/* Copies the selection mask into the buffer as single 16-bit values. */
MRL_API void MRL_DoCopyBlendBufferMask(int32_t x, int32_t y, int32_t amount);
/* Tints toward an 8-bit colour; alpha is kept. */
MRL_API void MRL_DoColorBlendBuffer(int32_t x, int32_t y, int32_t red, int32_t green, int32_t blue,
                                    int32_t unused, int32_t amount);
/* Kinds 289 grey, 290 negative, 291 low threshold, 292 high threshold,
 * 519 grey to alpha; value 0..100. */
MRL_API void MRL_FilterBlendBuffer(int32_t kind, int32_t value);
/* Mixes page colour into the buffer with the brush's mix code. The surface
 * is the paint layer when it exists, else the current layer. */
MRL_API void MRL_DoMixBlendBuffer(int32_t x, int32_t y, const uint16_t* plane, int32_t amount);
MRL_API void MRL_MixBlendBufferSurface(int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_MixBlendBufferLayer(int32_t layer, int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_MixBlendBufferUnderLayer(int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_MixBlendBufferHistory(int32_t x, int32_t y, int32_t amount);
MRL_API void MRL_MixBlendBufferTrace(int32_t x, int32_t y, int32_t amount);

/* ---- end of blend buffers ---- */


/* ---- Image brushes ------------------------------------------------------ */

/* The image brush is an RGBA64 picture kept across page creation, resizing and
 * deletion. Loaders take pictures whose sides are at most the maximum dab size
 * N; a strip is a row of square frames of height at most N. Percentages
 * (0..100, clamped) weigh the selected blend buffer against the brush: 0
 * copies the brush into it. Colours are 8-bit channels. */
MRL_API void MRL_LoadImageBrush(const char* path);
MRL_API void MRL_LoadImageBrushFromRGBA32(const uint8_t* pixels, int32_t width, int32_t height);
MRL_API void MRL_LoadImageBrushArray(const char* path);
/* t in 0 .. below 1 picks frame trunc(frame count x t); out-of-range values
 * pick the first or the last frame. */
MRL_API void MRL_CopyFromImageBrushArray(float t);
MRL_API void MRL_CopyToImageBrush(void);
MRL_API void MRL_SizeImageBrush(void);
MRL_API void MRL_CopyFromImageBrush(int32_t percent);
MRL_API void MRL_RotateImageBrush(int32_t degrees);
MRL_API void MRL_CopyFromImageBrushRotate(int32_t percent);
MRL_API void MRL_FillImageBrush(int32_t red, int32_t green, int32_t blue);
MRL_API void MRL_ColorImageBrush(int32_t red, int32_t green, int32_t blue);
/* Writes an 8-bit RGBA PNG file at 72 dots per inch. */
MRL_API void MRL_SaveImageBrush(const char* path);

/* ---- end of image brushes ---- */


/* ---- Tablet ------------------------------------------------------------- */

/* Pen tablet. The window handle is the canvas window. Per-packet reads take
 * an index into the last batch read; past it (or without a tablet) they
 * answer 0, and the pressure read answers the fallback pressure instead. */
MRL_API int32_t MRL_InitTablet(void* window);
MRL_API void MRL_CloseTablet(void);
MRL_API int32_t MRL_SetTabletOrigin(void);
MRL_API int32_t MRL_ReadTabletPackets(void);
MRL_API int32_t MRL_ReadTabletPressure(int32_t index);
MRL_API int32_t MRL_ReadRawTabletPressure(int32_t index);
MRL_API void MRL_ResetTabletPressure(void);
MRL_API int32_t MRL_IsPacketInvert(int32_t index);
MRL_API int32_t MRL_PacketStatus(int32_t index);
MRL_API int32_t MRL_ReadTabletX(int32_t index);
MRL_API int32_t MRL_ReadTabletY(int32_t index);

/* ---- end of tablet ---- */


/* ---- Colour probes and system information ------------------------------- */

/* Pixel probes at page coordinates. Colour form 0xAARRGGBB, RGBA form
 * 0xRRGGBBAA, from the high bytes of the 16-bit channels. Colour-form probes
 * give 0xFFFFFF outside the page and RGBA-form probes clamp to it; a plane
 * that does not exist, or one at an odd address, gives 0. plane: a
 * page-sized RGBA64 plane. */
MRL_API uint32_t MRL_GetColorAt(int32_t x, int32_t y, const uint16_t* plane);
MRL_API uint32_t MRL_GetColorAtSurface(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetColorAtLayer(int32_t x, int32_t y, int32_t slot);
MRL_API uint32_t MRL_GetColorAtUnderLayer(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetColorAtHistory(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetColorAtPaintLayer(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetColorAtTrace(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetColorAtMerged(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetRGBAAt(int32_t x, int32_t y, const uint16_t* plane);
MRL_API uint32_t MRL_GetRGBAAtSurface(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetRGBAAtLayer(int32_t x, int32_t y, int32_t slot);
MRL_API uint32_t MRL_GetRGBAAtUnderLayer(int32_t x, int32_t y);
MRL_API uint32_t MRL_GetRGBAAtTrace(int32_t x, int32_t y);

/* 16-bit channels of the current layer; 0 outside the page or without one.
 * MRL_GetMask64: how much the enabled mask protects the pixel (0xFFFF - value). */
MRL_API int32_t MRL_GetRed64(int32_t x, int32_t y);
MRL_API int32_t MRL_GetGreen64(int32_t x, int32_t y);
MRL_API int32_t MRL_GetBlue64(int32_t x, int32_t y);
MRL_API int32_t MRL_GetAlpha64(int32_t x, int32_t y);
MRL_API int32_t MRL_GetMask64(int32_t x, int32_t y);

/* Whole-mask copies of width x height 16-bit values; nothing without a mask. */
MRL_API void MRL_GetMaskData16(uint16_t* dst);
MRL_API void MRL_SetMaskData16(const uint16_t* src);

/* The three-point spline: 100 points, read back truncated toward zero. */
MRL_API int32_t MRL_CalcSpline3(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                int32_t unused);
MRL_API int32_t MRL_GetSplinePointCount(void);
MRL_API int32_t MRL_GetSplinePointX(int32_t index);
MRL_API int32_t MRL_GetSplinePointY(int32_t index);

/* System facts: colours 0x00BBGGRR, sizes in pixels, memory in MB. */
MRL_API uint32_t MRL_GetWindowBackgroundColor(void);
MRL_API uint32_t MRL_GetWindowTextColor(void);
MRL_API int32_t MRL_GetWindowCaptionSize(void);
MRL_API int32_t MRL_GetWindowSmallCaptionSize(void);
MRL_API int32_t MRL_GetWindowFixedFrameSize(void);
MRL_API int32_t MRL_GetWindowSizedFrameSize(void);
MRL_API int32_t MRL_GetTotalPhyMemory(void);
MRL_API int32_t MRL_GetAvailPhyMemory(void);
MRL_API int32_t MRL_GetTotalPgMemory(void);
MRL_API int32_t MRL_GetAvailPgMemory(void);
MRL_API int32_t MRL_GetTotalVirMemory(void);
MRL_API int32_t MRL_GetAvailVirMemory(void);
MRL_API int32_t MRL_IsCompositionEnabled(void);
/* Restored rectangle of the page's window := (left, top, right - 1, bottom - 1). */
MRL_API int32_t MRL_SetWindowBasePos(int32_t left, int32_t top, int32_t right, int32_t bottom);

/* ---- end of colour probes ---- */


/* ---- Image files and the import buffer ---------------------------------- */

/* The import buffer: the one RGBA32 image (bytes R, G, B, A, rows back to
 * back) into which every import lands. Freeing keeps its width and height.
 * The copies do nothing without an image. */
MRL_API void MRL_DeleteNewRGBA(void);
MRL_API int32_t MRL_GetNewRGBAWidth(void);
MRL_API int32_t MRL_GetNewRGBAHeight(void);
MRL_API int32_t MRL_IsNewRGBA32Transparent(void);
/* Loads the image at (0, 0) into the current layer with the coverage rule. */
MRL_API void MRL_SetInNewRGBA(void);
MRL_API void MRL_GetNewRGBA32(uint8_t* dst);
MRL_API void MRL_GetNewRGBA24(uint8_t* dst);
/* B, G, R rows, each pitch bytes after the previous one. */
MRL_API void MRL_GetNewBGR24(uint8_t* dst, int32_t pitch);
/* Resampled to w x h, R, G, B rows of w x 3 bytes. */
MRL_API void MRL_GetResizedNewRGBA24(uint8_t* dst, int32_t w, int32_t h);

/* Readers: 1 on success, 0 otherwise (the import buffer as it was when the
 * file cannot be read). Metafiles are rendered at the page size over the
 * current brush colour. */
MRL_API int32_t MRL_ReadFromFile(const char* path);
/* Copy into dst only when the file's size is exactly w x h. */
MRL_API int32_t MRL_ReadFromFileRGB24(uint8_t* dst, int32_t w, int32_t h, const char* path);
MRL_API int32_t MRL_ReadFromFileRGBA32(uint8_t* dst, int32_t w, int32_t h, const char* path);
/* Any type ImageMagick reads (one operation under two names). */
MRL_API int32_t MRL_ReadFromFileRAW(const char* path);
MRL_API int32_t MRL_ImportFromFile(const char* path);
/* Camera raw files through the imaging layer's raw reader. */
MRL_API int32_t MRL_ReadFromFileRAW_OLD(const char* path);

/* Probes: resolution in dots per inch (72, 96, 150, 200, 300, 450 or 600;
 * 72 when the file gives none), and the size of a PNG file (0 otherwise). */
MRL_API int32_t MRL_GetDPIFromFile(const char* path);
MRL_API int32_t MRL_GetWidthFromPNG(const char* path);
MRL_API int32_t MRL_GetHeightFromPNG(const char* path);

/* Writers. The extension argument (".png", compared without regard to case)
 * alone picks the format; dpi gives the resolution record. A file is put in
 * place only once it is complete: a failed write leaves an existing file as
 * it was. The buffer writers return non-zero when the file was written, 0
 * for a null buffer, a size of 0 or less, a side above 2^20 or more than
 * 2^30 pixels, or an extension outside their list.
 * RGB24: ".bmp", ".png", ".emf", ".gif" (256 colours), ".jpg" (quality 97),
 * ".pcx", ".psd", ".wmf" (written as an enhanced metafile). */
MRL_API int32_t MRL_WriteToFileRGB24(const uint8_t* rgb, int32_t w, int32_t h, const char* path,
                                     const char* ext, int32_t dpi);
/* RGBA32: ".png", ".tga", ".tif". */
MRL_API int32_t MRL_WriteToFileRGBA32(const uint8_t* rgba, int32_t w, int32_t h, const char* path,
                                      const char* ext, int32_t dpi);
/* The flattened visible layers, one row at a time: RGB24 as ".bmp", ".png" or
 * ".jpg", RGBA32 as ".png", ".tga" or ".tif". Always 0; a failure sets the
 * last-error text. */
MRL_API int32_t MRL_SavePageToFileRGB24(const char* path, const char* ext, int32_t dpi);
MRL_API int32_t MRL_SavePageToFileRGB32(const char* path, const char* ext, int32_t dpi);
/* A 24-bit BMP of any readable image, its longer side `size` pixels (at
 * least 1 each; size 1..10000, the largest page side: nothing is written for
 * another), fully transparent pixels white. Always 0. */
MRL_API int32_t MRL_MakeThumbnail(const char* src_path, const char* dst_path, int32_t size);
/* A JPEG (quality 75) of any readable image fitted into box_w x box_h,
 * never enlarged. Always 0. */
MRL_API int32_t MRL_MakeWebPic(const char* src_path, const char* dst_path, int32_t box_w,
                               int32_t box_h);


/* ---- end of image files ---- */


/* ---- Clipboard, screen capture and scanner ------------------------------ */

/* The system clipboard holds one image, a 32-bit packed bitmap with alpha.
 * Copies that go through the alpha convention (the rectangle copies and the
 * copy from a file) send an opaque image with alpha 0 and a fully transparent
 * one with the first alpha 1; every paste turns an image whose alpha is 0
 * everywhere opaque. Pastes go through the import buffer and free it. */

/* The current layer; with apply_mask set and the mask enabled, the mask
 * applied to alpha first. */
MRL_API void MRL_ToClipboard(int32_t apply_mask);
/* The rectangle between two corners (right and bottom edges exclusive, in
 * either order, cut to the page) of the current layer, the enabled mask
 * applied to alpha; an empty rectangle copies nothing. */
MRL_API void MRL_ToClipboardRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
/* A w x h RGBA32 image lying at page position (x, y); the mask (with
 * apply_mask) and the alpha convention change the caller's image in place. */
MRL_API void MRL_RGBA32ToClipboardRect(uint8_t* image, int32_t x, int32_t y, int32_t w, int32_t h,
                                       int32_t apply_mask);
/* An image file of any type the readers read. */
MRL_API void MRL_ToClipboardFromFile(const char* path);
/* The clipboard image into the import buffer; 1 when read. */
MRL_API int32_t MRL_FromClipboard(void);
/* Pasted over the current layer at (x, y) (its middle there with centred 1),
 * with the coverage rule; 1 when pasted. */
MRL_API int32_t MRL_FromClipboardInto(int32_t x, int32_t y, int32_t centred);
/* Scaled so that its longer side is size, turned by angle / 100 degrees
 * (counter-clockwise), with filtered resampling when filter is set, then
 * merged at (x, y) at opacity (0..256) into the paint layer ("Alpha Normal",
 * with to_paint_layer and a paint layer) or the current layer ("Normal");
 * apply_coverage limits its alpha by the mask and texture. The scaled and
 * turned image is cached: a paste with the same size, angle and filter uses
 * the cached image, whatever the clipboard holds, until the cache is
 * cleared. Always 0. */
MRL_API int32_t MRL_FromClipboardIntoEX2(int32_t x, int32_t y, int32_t size, int32_t angle,
                                         int32_t centred, int32_t filter, int32_t opacity,
                                         int32_t to_paint_layer, int32_t apply_coverage);
/* Stretched to w x h (at least 1 each) and merged at (x, y) as above; no
 * cache. Always 0. */
MRL_API int32_t MRL_FromClipboardWarpSize(int32_t x, int32_t y, int32_t w, int32_t h, int32_t filter,
                                          int32_t opacity, int32_t to_paint_layer,
                                          int32_t apply_coverage);
MRL_API void MRL_ClearClipEX2Cache(void);
/* Mirrors the clipboard image: direction 1 left to right, any other value
 * top to bottom. */
MRL_API void MRL_ClipboardFlip(int32_t direction);
/* The clipboard image written by MRL_WriteToFileRGBA32. */
MRL_API void MRL_FromClipboardToFile(const char* path, const char* ext, int32_t dpi);
/* The clipboard image fitted into a size x size square (centred) becomes the
 * image brush, or is written as a PNG file (300 dpi). */
MRL_API void MRL_FromClipboardToImageBrush(int32_t size);
MRL_API void MRL_FromClipboardToImageBrushFile(const char* path, int32_t size);
/* The same as a grey brush-shape PNG: the picture turned by angle / 100
 * degrees, its alpha (or, for an opaque picture, its darkness) as white on
 * black. */
MRL_API void MRL_FromClipboardToShapeFile(const char* path, int32_t size, int32_t angle);

/* Screen capture: the primary screen (the XRandR primary monitor, else the
 * first monitor, else the root window). 0 without a display, the import
 * buffer then as it was. */
/* The picture into the import buffer, every alpha 255. */
MRL_API int32_t MRL_ScreenCapture(void);
/* The picture pasted at (0, 0) into the current layer with the coverage rule,
 * cut to the page; the import buffer and the tool source buffer are freed
 * afterwards. 0 without a current layer. */
MRL_API int32_t MRL_ScreenCaptureInto(void);

/* Scanners through SANE. There is no selection dialog: a source is the device
 * SANE_DEFAULT_DEVICE names when it is listed, else the first device. */
/* 1 when at least one device is listed. */
MRL_API int32_t MRL_IsTwain(void);
/* 1 when a source was chosen (0, the previous choice kept, without devices). */
MRL_API int32_t MRL_TwainSelectSource(void);
/* One colour scan into the import buffer, alpha 255; 0 with the import buffer
 * as it was when there is no device or the scan fails or comes up short. */
MRL_API int32_t MRL_TwainAcquire(void);

/* ---- end of clipboard ---- */


/* ---- Movie, GIF and PDF writers ----------------------------------------- */

/* One movie (AVI: uncompressed 24-bit key frames, each lasting duration_ms)
 * and one animated GIF (looping, 256 colours a frame) can be open at a time;
 * creating one while one is open finishes and closes the open one first.
 * Negative durations are 0. The GIF takes frames of the page size at its
 * creation and skips any other. Every frame of a movie has the size of its
 * first frame: MRL_WriteAVI_RGB24 takes only frames of the page size at the
 * movie's creation, MRL_WriteAVI a BMP file of any size, and once the first
 * frame is in, a frame of another size is skipped; so after a first BMP of
 * another size than the page every page-size frame is dropped. A movie
 * replaces the file at its path only when it is closed and nothing failed;
 * until then, and after a failed write, that file stays as it was. */
MRL_API void MRL_CreateAVI(const char* path, int32_t duration_ms);
/* The picture of a BMP file as the next frame (skipped when it cannot be
 * loaded). After a failure the movie stays open but takes no more frames. */
MRL_API void MRL_WriteAVI(const char* bmp_path);
MRL_API void MRL_WriteAVI_RGB24(const uint8_t* rgb, int32_t w, int32_t h);
MRL_API void MRL_CloseAVI(void);
/* palette: 256 entries of 4 bytes R, G, B, unused for the file's global
 * palette, or null (black). The frame delay is duration_ms / 10 hundredths
 * of a second. */
MRL_API void MRL_CreateGIF(const char* path, int32_t duration_ms, const uint8_t* palette);
MRL_API void MRL_WriteGIF_RGB24(const uint8_t* rgb, int32_t w, int32_t h);
MRL_API void MRL_CloseGIF(void);
/* A PDF document of image files, one page each at 96 dots per inch with a
 * border of 20 points in grey 196 on each side. Making it empties the list
 * and deletes the listed files that went into it, once it is written
 * (never the document itself); an empty list writes nothing. The slide show
 * turns the pages with a box transition of 1 s every 4 s. */
MRL_API void MRL_I2PDF_Reset(void);
MRL_API void MRL_I2PDF_AddImage(const char* path);
MRL_API void MRL_I2PDF_MakePDF(const char* pdf_path);
MRL_API void MRL_I2PDF_MakePDFSlideshow(const char* pdf_path);

/* ---- end of writers ---- */


/* ---- Image processing (IPL) --------------------------------------------- */

/* Library start and stop; the text (the program folder) is not read. */
MRL_API void MRL_IPLInit(const char* program_folder);
MRL_API void MRL_IPLExit(void);

/* Work, tool and filter buffers: page images (RGBA32 W x H x 4, RGB24 W x H x 3
 * bytes) owned by the engine. Work buffers 0..3 keep their content between
 * filter runs; the four filter buffers are freed with the page. */
MRL_API void MRL_IPLAllocWrkBuffer(int32_t index);
MRL_API void MRL_IPLFreeWrkBuffer32(int32_t index);
MRL_API void MRL_IPLFreeAllWrkBuffer32(void);
MRL_API void MRL_IPLAllocSrcBuffer32(void);
MRL_API void MRL_IPLUpdateSrcBuffer32(void);
MRL_API void MRL_IPLSetSrcBuffer32(const uint8_t* image);
MRL_API void MRL_ApplyMaskToAlpha_IPLSrcRGBA(void);
MRL_API void MRL_IPLFreeSrcBuffer32(void);
MRL_API void MRL_IPLAllocDstBuffer32(void);
MRL_API void MRL_IPLSetDstBuffer32(const uint8_t* image);
MRL_API void MRL_IPLFreeDstBuffer32(void);
MRL_API void MRL_IPLAllocSrcBuffer24(void);
MRL_API void MRL_IPLFreeSrcBuffer24(void);
MRL_API void MRL_IPLAllocDstBuffer24(void);
MRL_API void MRL_IPLFreeDstBuffer24(void);
MRL_API void MRL_ToolAllocSrcBuffer32(void);
MRL_API void MRL_ToolFreeSrcBuffer32(void);
MRL_API void MRL_ToolAllocDstBuffer32(void);
MRL_API void MRL_ToolFreeDstBuffer32(void);

/* Runs the named filter on the current layer with the dialog's values; 0 when
 * a filter buffer is missing, else 1. Texts may be null (read as ""). */
MRL_API int32_t MRL_IPLImageProcess(int32_t reserved, const char* name, int32_t variant,
                                    int32_t slider1, int32_t slider2, int32_t slider3,
                                    int32_t slider4, int32_t slider5, int32_t slider6,
                                    int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                                    int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6,
                                    int32_t red, int32_t green, int32_t blue, const char* path);

/* Blurs a caller's RGB24 buffer (rows of width x 3 bytes) in place: the mean
 * of the square of radius / 5 pixels around each pixel, mixed in by strength
 * percent. Nothing happens for a null buffer, sizes of 0 or less, a radius
 * below 5 or when memory runs out. */
MRL_API void MRL_BlurMoreBufferRGB24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                                     int32_t strength);

/* Displacement of the filter source (as it stands: the caller refills and
 * premultiplies it) by the slopes of an image's grey level, loaded into the
 * current layer through the coverage. The map is a W x H RGBA32 image with
 * strength amount x 5, or the picture an effect-script file renders, tiled
 * over the page (from a random offset when random_offset's low byte is 1),
 * with strength amount. background: R | G << 8 | B << 16 where nothing maps.
 * Nothing happens without both filter buffers, an image, or a script that
 * renders. */
MRL_API void MRL_IPLDisplacementBumpRGBA(const uint8_t* image, double amount, uint32_t background);
MRL_API void MRL_IPLDisplacementBumpVXLFile(const char* path, double amount, int32_t random_offset,
                                            uint32_t background);
/* The warp tools' push: the premultiplied filter source with the content at
 * (x0, y0) carried to (x1, y1) (points clipped to the page) is loaded into the
 * current layer, through the coverage when apply is set; the page is marked
 * dirty. Nothing happens without both filter buffers. */
MRL_API void MRL_WarpPointToPoint(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t apply);
/* Photoshop-compatible filter plug-ins. The scan queues one entry per filter
 * the ".8bf" module at path describes (its result is not needed); each call of
 * NextName takes the newest entry off the queue as "category :: name :: path"
 * (the empty text once the queue is empty). The text lives in the engine until
 * the next call. Running a plug-in ("Adobe Compatible Plug-ins") fails on this
 * platform and leaves the layer as it was. */
MRL_API int32_t MRL_PhotoshopPluginScan(const char* path);
MRL_API char* MRL_PhotoshopPluginNextName(void);
/* Tone adjustments of a caller's w x h RGBA32 buffer (rows w x 4): the hue
 * turned by `hue` degrees, saturation and lightness (value) moved by their
 * percentages and clamped; grey pixels change only their lightness (value);
 * alpha is kept. Null buffers and sizes of 0 or less are ignored. */
MRL_API void MRL_ProcessBuffer_HSLAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hue, int32_t saturation, int32_t lightness);
MRL_API void MRL_ProcessBuffer_HSVAdjust(uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t hue, int32_t saturation, int32_t value);
/* The photo-pop chain on the current layer: sharpened, contrast raised by
 * level / 1000 (twice with a low byte of 1: first once more at 0.001), then
 * saturated by the percentage. Nothing without both filter buffers. */
MRL_API void MRL_IPLPhotoPop(int32_t level, double saturation, int32_t twice);

/* Whole-page geometry: every used layer (slots 1 up to the highest with pixels)
 * is re-created at the new size with its options kept; the caller then sets the
 * page size with MRL_NewSize. Sizes outside 1..10000 change nothing. The
 * resampler names: "Area Average", "Nearest Neighbor", "Bilinear", "Bicubic",
 * "Box", "Triangle", "Hamming", "Gaussian", "Bell", "B-Spline", "Cubic 1",
 * "Cubic 2", "Lanczos3", "Sinc", "Hermite", "Hanning", "Catrom", "Adaptive",
 * "Mitchell"; any other is "Lanczos3". */
MRL_API void MRL_IPLResize(int32_t width, int32_t height, const char* resampler);
/* Seam carving to a new width; height must be the page height (the third
 * value is not read). The enabled selection mask protects what it shields. */
MRL_API void MRL_IPLSeamCarvingRGBA(int32_t width, int32_t height, int32_t unused);
/* Canvas size with the old image placed by the anchor "TL", "TC", "TR", "ML",
 * "MC", "MR", "BL", "BC" or "BR" (any other: "TL"); the new area is (r, g, b)
 * on slot 1, transparent on slots 2..253 and white above. */
MRL_API void MRL_IPLResizePage(int32_t width, int32_t height, const char* anchor, int32_t r,
                               int32_t g, int32_t b);
/* Crop to [x0, x1) x [y0, y1), cut to the page; an empty rectangle changes nothing. */
MRL_API void MRL_IPLCrop(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
MRL_API void MRL_IPLRotateLeft(void);
MRL_API void MRL_IPLRotateRight(void);
/* Mirrors in place; an alpha-locked layer keeps its alpha where it was. */
MRL_API void MRL_IPLFlipHorizontal(void);
MRL_API void MRL_IPLFlipVertical(void);

/* One-step tools on the current layer (nothing without one). Colours are
 * 8-bit r, g, b; percentages become 0..255 as trunc(p x 2.559). The fill and
 * the wand take a tolerance of 0..50000: colours match within a squared
 * distance of trunc(t x 0.00002 x 195075), the ranges within t / 500. Every
 * tool but the move marks the whole page for the next undo step. */
/* Modes: "Paint Non-connected", "Erase Non-connected", "Paint Connected",
 * "Erase Connected", "Paint Alpha Connected", "Paint Alpha Non-Connected". */
MRL_API void MRL_IPLFloodFill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t tolerance,
                              const char* mode);
/* Every pixel of a page RGBA32 image whose byte in the page-sized mask is 1
 * becomes (r, g, b, a). */
MRL_API void MRL_ColorRGBA32FromFloodMask(uint8_t* rgba32, const uint8_t* mask, int32_t r, int32_t g,
                                          int32_t b, int32_t a);
MRL_API void MRL_IPLRectangle(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1, int32_t opacity);
MRL_API void MRL_IPLEllipse(int32_t r, int32_t g, int32_t b, int32_t x0, int32_t y0, int32_t x1,
                            int32_t y1, int32_t opacity);
/* Up to four colours (count 0: colour 1 fading in, 1: fading out) from
 * (x1, y1) to (x2, y2); type "Linear", or radial about (x1, y1). */
MRL_API void MRL_IPLGradient(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                             int32_t r3, int32_t g3, int32_t b3, int32_t r4, int32_t g4, int32_t b4,
                             int32_t count, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             const char* type);
/* Selection shapes combined into the mask by "Add", "Subtract" or "Replace";
 * invert 1 selects what lies outside. */
MRL_API void MRL_IPLMaskEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength,
                                int32_t invert, const char* combine);
MRL_API void MRL_IPLMaskRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t strength,
                                  int32_t invert, const char* combine);
/* Modes: "Non-connected", "Connected", "Color Range", "Luminance Range",
 * "Hue Range", "HSL Range", "Alpha Connected", "Alpha Non-connected". */
MRL_API void MRL_IPLMaskWand(int32_t x, int32_t y, int32_t tolerance, int32_t strength, const char* mode);
/* The move: the filter source shifted by (dx, dy), wrapped around the page
 * unless wrap is 0 (then uncovered pixels are transparent), merged into the
 * current layer, through the coverage when apply is set; r, g, b, a is the
 * background of the wrapped shift. Nothing without both filter buffers. */
MRL_API void MRL_IPLPan(int32_t dx, int32_t dy, int32_t wrap, int32_t r, int32_t g, int32_t b,
                        int32_t a, int32_t apply);

/* Text. The text tool and the text brush each draw in a font of their own,
 * DejaVu Sans at a 16-pixel cell until one is set. Texts are UTF-8; bytes
 * that are not valid UTF-8 are read as Windows-1252. Lines break at CR, LF or
 * CR LF. */
/* The text in the text tool font and (r, g, b), its box's top-left at (x, y),
 * through the texture and mask coverage; smooth (low byte) antialiases. The
 * four values before the text are not read. Nothing but marking the page for
 * undo without the filter source buffer. */
MRL_API void MRL_IPLText(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t unused1,
                         int32_t unused2, int32_t unused3, int32_t unused4, const char* text,
                         int32_t smooth);
/* The font dialog for the text tool font and the text brush font: non-zero
 * when a font was chosen. This platform has no font dialog: both answer 0, as
 * a cancelled dialog does. */
MRL_API int32_t MRL_ChooseFont(void);
MRL_API int32_t MRL_ChooseTextBrushFont(void);
/* Sets the text tool font and the text brush font: face name (up to 31 bytes;
 * null or empty: DejaVu Sans; a name the system does not know gives its
 * default face), height in pixels (above 0 the cell height, below 0 the
 * character height, 0 a 16-pixel cell; at most 4096), weight (0 or 400
 * normal, 700 bold), and the italic, underline and strike-out flags (low
 * byte). */
MRL_API void MRL_SetTextToolFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                                 int32_t underline, int32_t strike_out);
MRL_API void MRL_SetTextBrushFont(const char* face, int32_t height, int32_t weight, int32_t italic,
                                  int32_t underline, int32_t strike_out);
/* One PNG picture per character of the text, "<folder>/clip<i>.png" with i
 * counting from 0: the character in the text brush font and (r, g, b) over
 * transparency, as wide as the character (1 pixel when it has no width) and
 * as high as "W", at 3937 pixels per metre. Paths longer than 255 bytes are
 * not written. */
MRL_API void MRL_BuildTextBrushClips(int32_t r, int32_t g, int32_t b, const char* text,
                                     const char* folder);

/* ---- end of image processing ---- */


/* ---- Script filters ----------------------------------------------------- */

/* Runs the Lua script at `path` on the filter buffers: the script reads
 * IPLSrcBuffer32 and writes IPLDstBuffer32 (a copy of it to start with), which
 * becomes the current layer when the script ends without an error. Sliders
 * reach the script x 0.001, styles counted from 1, flags as booleans of their
 * low byte. A script that cannot be loaded or fails is reported in one
 * "Lua Script Error" message box; nothing happens without the filter buffers.
 * The "Lua Filter" filter calls it. */
MRL_API void MRL_LuaFilterRun(const char* path, int32_t variant, int32_t slider1, int32_t slider2,
                              int32_t slider3, int32_t slider4, int32_t slider5, int32_t slider6,
                              int32_t style1, int32_t style2, int32_t flag1, int32_t flag2,
                              int32_t flag3, int32_t flag4, int32_t flag5, int32_t flag6);

/* A script's message box (the script function message_box, and the
 * "Lua Script Error" box): the text and the title, never null (a missing one
 * reads as ""), and the context the host gave. The box is modal: the script
 * goes on when the handler returns. */
typedef void (*MRL_ScriptMessageBoxHandler)(const char* text, const char* title, void* context);
/* A script's debug output (output_debug_string): the text, never null. */
typedef void (*MRL_ScriptDebugOutputHandler)(const char* text, void* context);

/* Installs the host's message box, called with `context` on the thread that
 * runs the script, until another handler is installed. Null restores the
 * default: "[title] text" and a line end on standard error, returning at once
 * as if OK were pressed. */
MRL_API void MRL_SetScriptMessageBoxHandler(MRL_ScriptMessageBoxHandler handler, void* context);
/* Installs the host's debug output, called with `context` on the thread that
 * runs the script, until another handler is installed. Null restores the
 * default: the text as it is on standard error. */
MRL_API void MRL_SetScriptDebugOutputHandler(MRL_ScriptDebugOutputHandler handler, void* context);

/* ---- end of script filters ---- */

#ifdef __cplusplus
}
#endif

#endif /* MORLITH_H */
