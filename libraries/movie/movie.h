/* Movie layer: AVI files (RIFF "AVI ") holding one video stream of
 * uncompressed DIB frames (bottom-up rows, 4-byte aligned), with the index
 * (idx1) that marks key frames. The calls follow the movie-file interface the
 * engine uses: open a file, create its stream, pick compression options, make
 * the compressed stream, set its format, write frames, release.
 *
 * The file is written as frames arrive, into a temporary file beside the
 * path; its headers and the index are put in place when the last reference
 * to the file is released, and only then, when no write failed, does it
 * replace the file at the path (which until then stays as it was). No RIFF
 * size ever passes 32 bits: a frame that would make the file larger is
 * refused. Main thread only. */
#ifndef MORLITH_MOVIE_H
#define MORLITH_MOVIE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Results: 0 success, else one of these. */
enum {
  MOVIE_OK = 0,
  MOVIE_ERR_PARAM = -1,       /* a null or refused argument */
  MOVIE_ERR_FILE_OPEN = -2,   /* the file cannot be created */
  MOVIE_ERR_FILE_WRITE = -3,  /* a write failed, or the file would pass 32-bit sizes */
  MOVIE_ERR_UNSUPPORTED = -4, /* a mode, stream type, second stream or format not written */
  MOVIE_ERR_NO_COMPRESSOR = -5,
  MOVIE_ERR_MEMORY = -6
};

/* Four-character codes, first character in the low byte. */
#define MOVIE_FOURCC(a, b, c, d) \
  ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
   ((uint32_t)(uint8_t)(d) << 24))
#define MOVIE_STREAM_VIDEO MOVIE_FOURCC('v', 'i', 'd', 's')
/* The uncompressed DIB handler. */
#define MOVIE_HANDLER_DIB MOVIE_FOURCC('D', 'I', 'B', ' ')

/* Open modes: create and write (the only mode written). */
enum { MOVIE_OF_WRITE = 0x1, MOVIE_OF_CREATE = 0x1000 };
/* Sample flag of a key frame. */
enum { MOVIE_KEYFRAME = 0x10 };

typedef struct MovieFile MovieFile;
typedef struct MovieStream MovieStream;

typedef struct MovieStreamInfo {
  uint32_t type;                  /* MOVIE_STREAM_VIDEO */
  uint32_t handler;               /* four-character code, 0 for none */
  uint32_t scale, rate;           /* rate / scale samples a second; neither 0 */
  uint32_t suggested_buffer_size; /* bytes of the largest sample expected */
  int32_t left, top, right, bottom; /* the frame rectangle */
} MovieStreamInfo;

typedef struct MovieCompressOptions {
  uint32_t type;    /* stream type, MOVIE_STREAM_VIDEO */
  uint32_t handler; /* MOVIE_HANDLER_DIB (0 also means uncompressed) */
  uint32_t quality; /* unused by the DIB handler */
  uint32_t key_frame_every; /* unused: every DIB frame is a key frame */
} MovieCompressOptions;

/* Start and end of the library's use (counted); always 0 / nothing. */
int32_t AVIFileInit(void);
void AVIFileExit(void);

/* Creates the movie for the path (a temporary file beside it until the
 * release); mode MOVIE_OF_CREATE | MOVIE_OF_WRITE; handler: null. *file is
 * null on failure. */
int32_t AVIFileOpenA(MovieFile** file, const char* path, uint32_t mode, const void* handler);
/* The file's one video stream; *stream is null on failure. */
int32_t AVIFileCreateStream(MovieFile* file, MovieStream** stream, const MovieStreamInfo* info);

/* Picks compression options for each stream: the installed chooser answers
 * (a dialog where there is one); without one, uncompressed DIB frames are
 * chosen. Returns 1 when options were chosen, 0 when the choice was
 * cancelled. */
typedef int32_t (*MovieOptionsChooser)(void* window, uint32_t flags, int32_t streams,
                                       MovieStream* const* list, MovieCompressOptions* const* options);
int32_t AVISaveOptions(void* window, uint32_t flags, int32_t streams, MovieStream* const* list,
                       MovieCompressOptions* const* options);
/* Installs the chooser (null restores the default). */
void movie_set_options_chooser(MovieOptionsChooser chooser);

/* A stream that writes through `source` with the options' handler; only the
 * DIB handler exists (MOVIE_ERR_NO_COMPRESSOR otherwise). unused: null. */
int32_t AVIMakeCompressedStream(MovieStream** out, MovieStream* source,
                                const MovieCompressOptions* options, const void* unused);
/* The stream's format: a 40-byte bitmap header (uncompressed, 8, 16, 24 or 32
 * bits, positive width and height) and its colour table of 4-byte entries.
 * Set once, before the first frame, at position 0. */
int32_t AVIStreamSetFormat(MovieStream* stream, int32_t pos, const void* format, int32_t size);
/* Writes `samples` (1) frame of `bytes` bytes at position `start`, which must
 * be the number of frames written so far; flags: MOVIE_KEYFRAME or 0. The
 * counts written go to the last two values (either may be null). */
int32_t AVIStreamWrite(MovieStream* stream, int32_t start, int32_t samples, const void* data,
                       int32_t bytes, uint32_t flags, int32_t* samples_written,
                       int32_t* bytes_written);
/* Drops a reference; returns the references left. */
uint32_t AVIStreamRelease(MovieStream* stream);
/* Drops the caller's reference; when none is left the headers and the index
 * are written and the file closed. Returns the references left. */
uint32_t AVIFileRelease(MovieFile* file);

/* Result of the last completion of a file: MOVIE_OK or the first error. */
int32_t movie_last_close_result(void);

/* Test seam: the largest file written (0 restores 2^32 - 1 bytes). */
void movie_set_size_limit(uint64_t bytes);

#ifdef __cplusplus
}
#endif

#endif
