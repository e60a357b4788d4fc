/* A first program: opens a page, makes a visible layer, paints a stroke of
 * dabs whose size and opacity follow the pen's pressure, blurs it with a
 * named filter, undoes the blur, renders the view and saves the page.
 *
 * Usage: morlith_first_program [output.png]   (exits 0 when every step did
 * what it should) */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "morlith.h"

enum { kW = 320, kH = 200, kLayer = 2 };

/* Within one unit: the soft dabs' sums may round a unit down. */
static int near(int v, int want) { return v >= want - 1 && v <= want + 1; }

static int check(int ok, const char* what) {
  printf("%-44s %s\n", what, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

/* The layer's 8-bit red and alpha at (x, y) (the probe packs 0xAARRGGBB). */
static int red_at(int x, int y) { return (int)((MRL_GetColorAtLayer(x, y, kLayer) >> 16) & 0xFF); }
static int alpha_at(int x, int y) { return (int)(MRL_GetColorAtLayer(x, y, kLayer) >> 24); }

int main(int argc, char** argv) {
  const char* output = argc > 1 ? argv[1] : "first_program.png";
  int bad = 0;

  /* The page: the imaging libraries once, then a page whose brush planes
   * allow dabs up to 128 pixels; undo keeps nothing until it has levels. */
  MRL_IPLInit("");
  MRL_CreateImage(NULL, kW, kH, 128, 0);
  MRL_SetUndoLevels(25);
  MRL_SetUndoMB(64);

  /* Layers. Slot 1 starts opaque white, every other slot transparent, and
   * every new layer starts hidden: show both, then paint on slot 2. */
  bad |= check(MRL_CreateLayer(1, kW, kH) && MRL_CreateLayer(kLayer, kW, kH), "two layers created");
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetLayerOptions(kLayer, 1, 0, 100, "Normal");
  MRL_SetLayer(kLayer);

  /* The brush: size, opacity and density, then the tool, which builds the
   * round shape (soft edge 128 of 255, no grain). */
  MRL_SetSize(30);
  MRL_SetAlpha(100);
  MRL_SetDensity(256);
  MRL_SetTool(1.0f, 0, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);

  /* A stroke from left to right. The pressure rises and falls as a pen's
   * would (from a tablet: MRL_ReadTabletPressure of each packet, 1..100); it
   * sets each dab's size and opacity, and the dabs lie a quarter of their
   * size apart. */
  for (double x = 30; x <= kW - 30;) {
    const double t = (x - 30) / (kW - 60);
    const int pressure = 20 + (int)(80 * sin(t * 3.14159265));
    const int size = 6 + 34 * pressure / 100;
    MRL_SetSize(size);
    MRL_SetBrushShape("", 0); /* the round shape at the new size */
    MRL_SetAlpha(pressure);
    MRL_DrawDabGrit((int)x, kH / 2 + (int)(30 * sin(t * 6.2831853)), 200 * 256, 30 * 256, 40 * 256);
    MRL_DecDrawingLength();
    x += size / 4.0 > 1 ? size / 4.0 : 1;
  }
  MRL_SaveUndoBuffer(1, 0); /* the stroke is one undo step */
  const int cx = kW / 2, cy = kH / 2;
  bad |= check(alpha_at(cx, cy) == 255 && near(red_at(cx, cy), 200),
               "the stroke is painted, opaque at its middle");
  bad |= check(alpha_at(5, 5) == 0, "the layer is clear away from it");

  /* A filter by name on the current layer: both filter buffers, the colour,
   * the dialog's values (slider1 in the middle), one undo step. The result
   * is 0 only when a filter buffer is missing: an unknown name returns 1. */
  const int edge_before = alpha_at(cx, cy - 28);
  MRL_IPLAllocSrcBuffer32();
  MRL_IPLAllocDstBuffer32();
  MRL_SetColor(255, 255, 255);
  const int ran = MRL_IPLImageProcess(0, "Gaussian Blur", 1, 500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      255, 255, 255, "");
  MRL_SaveUndoBuffer(1, 0);
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();
  bad |= check(ran == 1 && alpha_at(cx, cy - 28) != edge_before,
               "\"Gaussian Blur\" softened the stroke's edge");

  /* Undo takes the blur back; the stroke stays. */
  MRL_Undo();
  bad |= check(alpha_at(cx, cy - 28) == edge_before && alpha_at(cx, cy) == 255,
               "undo brought the stroke back");

  /* The view at 100 %: the visible layers as BGR24 into the program's
   * buffer, the white background where nothing is painted. */
  unsigned char* view = malloc((size_t)kW * kH * 3);
  if (!view) return 1;
  memset(view, 0, (size_t)kW * kH * 3);
  MRL_SetViewSize(kW, kH);
  MRL_SetScale(1, 1.0f);
  MRL_Render(view, kW * 3, 0, 0, kW, kH);
  const unsigned char* corner = view;
  const unsigned char* middle = view + ((size_t)cy * kW + cx) * 3;
  bad |= check(corner[0] == 255 && corner[1] == 255 && corner[2] == 255 && near(middle[2], 200) &&
                   near(middle[0], 40),
               "the view shows the stroke on white");
  free(view);

  /* Saving: the flattened visible layers as PNG. The save always returns 0:
   * a failure replaces the text stored before it. */
  MRL_SetLastError("None");
  MRL_SavePageToFileRGB32(output, ".png", 96);
  bad |= check(strcmp(MRL_GetLastError(), "None") == 0, "the page is saved");
  bad |= check(MRL_ReadFromFile(output) && MRL_GetNewRGBAWidth() == kW && !MRL_IsNewRGBA32Transparent(),
               "the saved file reads back opaque");
  MRL_DeleteNewRGBA();

  MRL_DeleteImage();
  MRL_IPLExit();
  printf("%s\n", bad ? "MISMATCH" : "ok");
  return bad;
}
