/* Demo: creates a page and a few layers through the exported interface and
 * reports what the engine holds afterwards. The output path argument is
 * accepted for the painting demo this grows into. */
#include <stdio.h>

#include "morlith.h"

static void report_layer(int32_t slot) {
  int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  MRL_FindDataExtentsLayer(slot, &x0, &y0, &x1, &y1);
  printf("  slot %3d: transparent %d, single colour %d, data extents (%d, %d)-(%d, %d)\n", slot,
         MRL_IsLayerTransparent(slot), MRL_IsSingleColor(slot), x0, y0, x1, y1);
}

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  const int32_t width = 800, height = 600;

  MRL_SetLastError("None");
  MRL_SetRandomSeed(1234);
  MRL_CreateImage(NULL, width, height, 999, 32);
  printf("morlith demo: page %d x %d created, current layer %d, %d layers\n", width, height,
         MRL_GetLayerNum(), MRL_GetLayerCount());

  /* The background (opaque white), two ordinary layers and the paint layer. */
  if (!MRL_CreateLayer(1, width, height) || !MRL_CreateLayer(2, width, height) ||
      !MRL_CreateLayer(3, width, height)) {
    printf("could not create the layers: %s\n", MRL_GetLastError());
    return 1;
  }
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetLayerOptions(2, 1, 0, 60, "Multiply");
  MRL_SetLayerOptions(3, 0, 1, 37, "Screen");
  MRL_SetLayer(2);
  printf("created slots 1..3, current layer %d, %d layers\n", MRL_GetLayerNum(), MRL_GetLayerCount());

  /* Slot 2 starts transparent black: invert its alpha to make it opaque, then
   * normalise it so its 60 % opacity goes into the pixels' alpha. */
  MRL_InvertAlpha(2);
  printf("slot 2 with its alpha inverted:\n");
  report_layer(2);
  MRL_NormalizeLayerAlpha(2);
  printf("slot 2 with its opacity moved into the alpha:\n");
  report_layer(2);

  MRL_CreatePaintLayer(100, 100, "Normal");
  MRL_SwapLayers(2, 3);
  printf("slots 2 and 3 swapped; current layer is still %d:\n", MRL_GetLayerNum());
  for (int32_t slot = 1; slot <= 3; ++slot) report_layer(slot);

  MRL_NewSize(NULL, width, height, 999, 32);
  printf("page rebuilt at the same size: %d layers kept, last error \"%s\"\n", MRL_GetLayerCount(),
         MRL_GetLastError());

  MRL_DeleteImage();
  printf("page deleted: %d layers left, current layer number %d\n", MRL_GetLayerCount(),
         MRL_GetLayerNum());
  return 0;
}
