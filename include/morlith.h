/* morlith: the painting engine's flat C interface.
 *
 * Conventions: integers are int32_t, floats are 32-bit float (double where
 * marked), addresses and window handles are pointers, texts are const char*.
 * Flags are int32_t of which only the low byte counts. Every export acts on
 * the engine's one open page; there are no handles or objects. */
#ifndef MORLITH_H
#define MORLITH_H

#include <stdint.h>

#define MRL_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Page, memory and host utilities ------------------------------------ */

MRL_API void MRL_SetLastError(const char* text);
MRL_API const char* MRL_GetLastError(void);

/* ---- end of page, memory and host utilities ---- */


/* ---- Layers and the paint layer ----------------------------------------- */

/* ---- end of layers ---- */


/* ---- Pixel transfer ----------------------------------------------------- */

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

/* ---- end of run-length rows ---- */


/* ---- Undo --------------------------------------------------------------- */

MRL_API void MRL_ClearUndo(void);
MRL_API int32_t MRL_CanUndo(void);
MRL_API int32_t MRL_CanRedo(void);
MRL_API int32_t MRL_GetRedoCount(void);
MRL_API void MRL_ReduceUndo(int32_t kilobytes);
MRL_API void MRL_SaveUndoBackBuffer(int32_t slot);

/* ---- end of undo ---- */


/* ---- Blend modes and merging -------------------------------------------- */

/* ---- end of blend modes and merging ---- */


/* ---- Mask and texture --------------------------------------------------- */

/* ---- end of mask and texture ---- */


/* ---- Rendering and view state ------------------------------------------- */

/* ---- end of rendering ---- */


/* ---- Brush state and tool set-up ---------------------------------------- */

/* ---- end of brush state ---- */


/* ---- Dabs --------------------------------------------------------------- */

/* ---- end of dabs ---- */


/* ---- Blend buffers ------------------------------------------------------ */

/* ---- end of blend buffers ---- */


/* ---- Image brushes ------------------------------------------------------ */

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

/* ---- end of colour probes ---- */


/* ---- Image files and the import buffer ---------------------------------- */

/* ---- end of image files ---- */


/* ---- Clipboard, screen capture and scanner ------------------------------ */

/* ---- end of clipboard ---- */


/* ---- Movie, GIF and PDF writers ----------------------------------------- */

/* ---- end of writers ---- */


/* ---- Image processing (IPL) --------------------------------------------- */

/* ---- end of image processing ---- */


/* ---- Script filters ----------------------------------------------------- */

/* ---- end of script filters ---- */

#ifdef __cplusplus
}
#endif

#endif /* MORLITH_H */
