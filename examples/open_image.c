/* Opens an image file on a page of its own size and saves the page as PNG.
 *
 * A file is read into the engine's import buffer (the type is taken from the
 * content), a page of the picture's size is created, the picture is loaded
 * into a layer above the white background, and the flattened page is saved.
 *
 * Usage: morlith_open_image input-file output.png */
#include <stdio.h>

#include "morlith.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s input-file output.png\n", argv[0]);
    return 2;
  }
  MRL_IPLInit("");
  if (!MRL_ReadFromFile(argv[1])) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int w = MRL_GetNewRGBAWidth(), h = MRL_GetNewRGBAHeight();
  MRL_CreateImage(NULL, w, h, 64, 0);
  if (!MRL_CreateLayer(1, w, h) || !MRL_CreateLayer(2, w, h)) {
    fprintf(stderr, "no memory for a %d x %d page\n", w, h);
    return 1;
  }
  MRL_SetLayer(1);
  MRL_Clear(255, 255, 255, 255);
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetLayerOptions(2, 1, 0, 100, "Normal");
  MRL_SetLayer(2);
  MRL_SetInNewRGBA();  /* the picture into the current layer */
  MRL_DeleteNewRGBA();
  printf("%s: %d x %d, %s\n", argv[1], w, h,
         MRL_IsLayerTransparent(2) ? "fully transparent" : "loaded");
  MRL_SavePageToFileRGB32(argv[2], ".png", 96);
  MRL_DeleteImage();
  MRL_IPLExit();
  FILE* check = fopen(argv[2], "rb");
  if (!check) {
    fprintf(stderr, "could not write %s\n", argv[2]);
    return 1;
  }
  fclose(check);
  return 0;
}
