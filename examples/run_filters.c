/* Runs filters by name on a layer and saves the result as PNG.
 *
 * The page is a picture read from a file (or, without one, a generated
 * pattern); each named filter runs on the picture's layer as the
 * image-processing dialog applies it: the two filter buffers, the colour, one
 * call of MRL_IPLImageProcess with the dialog's values, one undo step. The
 * engine returns 1 also for a name it has no filter of (and then changes
 * nothing), so each line says whether the layer changed.
 *
 * Usage: morlith_run_filters [-i input-file] output.png filter-name...
 *   e.g. morlith_run_filters out.png "Box Blur" "Hyper Contrast" */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "morlith.h"

enum { kSide = 256 };

static int page_w, page_h; /* the page's size */

/* Colour stripes and a dark square, so blurs and tone filters show. */
static int generate(void) {
  unsigned char* px = malloc((size_t)kSide * kSide * 4);
  if (!px) return 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      unsigned char* p = px + ((size_t)y * kSide + x) * 4;
      const int inside = x > 80 && x < 176 && y > 80 && y < 176;
      p[0] = (unsigned char)(inside ? 30 : (x * 255) / kSide);
      p[1] = (unsigned char)(inside ? 30 : (y * 255) / kSide);
      p[2] = (unsigned char)(inside ? 60 : ((x / 32) % 2) * 255);
      p[3] = 255;
    }
  MRL_CreateImage(NULL, kSide, kSide, 64, 0);
  page_w = page_h = kSide;
  const int ok = MRL_CreateLayer(1, kSide, kSide);
  MRL_SetLayer(1);
  MRL_LoadRGBA32(px, kSide * 4, 0); /* a page image into the current layer */
  free(px);
  return ok;
}

static int open_file(const char* path) {
  if (!MRL_ReadFromFile(path)) return 0;
  const int w = MRL_GetNewRGBAWidth(), h = MRL_GetNewRGBAHeight();
  MRL_CreateImage(NULL, w, h, 64, 0);
  page_w = w;
  page_h = h;
  if (!MRL_CreateLayer(1, w, h)) return 0;
  MRL_SetLayer(1);
  MRL_SetInNewRGBA();
  MRL_DeleteNewRGBA();
  return 1;
}

/* Whether the layer's pixels differ from the copy taken before. */
static int layer_changed(const unsigned short* before, unsigned short* now, size_t values) {
  MRL_GetLayerData(now, 1);
  return memcmp(before, now, values * sizeof *now) != 0;
}

int main(int argc, char** argv) {
  int arg = 1;
  const char* input = NULL;
  if (argc > 2 && strcmp(argv[1], "-i") == 0) {
    input = argv[2];
    arg = 3;
  }
  if (argc - arg < 2) {
    fprintf(stderr, "usage: %s [-i input-file] output.png filter-name...\n", argv[0]);
    return 2;
  }
  const char* output = argv[arg++];
  MRL_IPLInit("");
  if (input ? !open_file(input) : !generate()) {
    fprintf(stderr, "cannot open %s\n", input ? input : "a page");
    return 1;
  }
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetUndoLevels(10);
  /* The layer before each filter, to tell whether the filter changed it. */
  const size_t values = (size_t)page_w * (size_t)page_h * 4;
  unsigned short* before = malloc(values * sizeof *before);
  unsigned short* now = malloc(values * sizeof *now);
  if (!before || !now) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }
  int failed = 0;
  for (; arg < argc; ++arg) {
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    MRL_SetColor(255, 255, 255);
    MRL_SetLastError("None");
    MRL_GetLayerData(before, 1);
    /* Sliders in the middle of the dialog's 0..1000, variant 1 (repeatable). */
    const int ran = MRL_IPLImageProcess(0, argv[arg], 1, 500, 500, 500, 500, 500, 500, 0, 0, 0, 0, 0,
                                        0, 0, 0, 255, 255, 255, "");
    MRL_SaveUndoBuffer(1, 0);
    /* 0: a filter buffer is missing. 1: the engine compared the name with
     * its filters and ran the one of that name, if any; an unknown name
     * changes nothing and sets no text, as does a filter that leaves this
     * picture as it is. */
    const char* outcome = !ran                              ? "not run: a filter buffer is missing"
                          : layer_changed(before, now, values) ? "ran: the layer changed"
                                                             : "changed nothing: no filter of this name, "
                                                               "or one that leaves this picture as it is";
    printf("%-24s returned %d, %s (last error \"%s\")\n", argv[arg], ran, outcome, MRL_GetLastError());
    failed |= !ran;
  }
  free(before);
  free(now);
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  MRL_SavePageToFileRGB32(output, ".png", 96);
  MRL_DeleteImage();
  MRL_IPLExit();
  return failed;
}
