/* Undo and redo of painting: paints two dabs as two undo steps, then undoes
 * and redoes them and reads the page back after each step.
 *
 * Usage: morlith_undo_redo   (exits 0 when every step reads back as expected) */
#include <stdio.h>

#include "morlith.h"

enum { kW = 200, kH = 120 };

/* The red channel of the layer at (x, y), 0..255 (the probe packs 0xAARRGGBB). */
static int red_at(int x, int y) { return (int)((MRL_GetColorAtLayer(x, y, 1) >> 16) & 0xFF); }

/* Within one unit: the dab's centre is painted at full opacity. */
static int near(int v, int want) { return v >= want - 1 && v <= want + 1; }

static void dab(int x, int y, int r, int g, int b) {
  MRL_SetColor(r, g, b);
  MRL_SetBrushShape("", 0);
  MRL_DrawDabGrit(x, y, r * 256, g * 256, b * 256);
  MRL_SaveUndoBuffer(1, 0); /* one step per change, as the application saves them */
}

int main(void) {
  MRL_CreateImage(NULL, kW, kH, 64, 0);
  MRL_SetUndoLevels(25); /* no undo is kept before this */
  MRL_SetUndoMB(64);
  MRL_CreateLayer(1, kW, kH);
  MRL_SetLayer(1);
  MRL_Clear(255, 255, 255, 255);
  MRL_SetSize(30);
  MRL_SetAlpha(100);
  MRL_SetDensity(256);
  MRL_SetTool(1.0f, 0, 110, 190, 0, 0, 40, 0, 0, 0, 0, 0, 0, "", "", 0);

  dab(50, 60, 0, 0, 255);   /* blue: red 0 */
  dab(150, 60, 200, 0, 0);  /* dark red */
  const int steps[][2] = {{red_at(50, 60), 0}, {red_at(150, 60), 200}};
  int bad = !near(steps[0][0], steps[0][1]) || !near(steps[1][0], steps[1][1]);
  printf("painted: %d undo steps, red at the dabs %d and %d\n", MRL_GetUndoCount(), steps[0][0],
         steps[1][0]);

  MRL_Undo(); /* the red dab goes */
  bad |= red_at(150, 60) != 255 || !near(red_at(50, 60), 0);
  printf("undo:    red at the dabs %d and %d, can redo: %d\n", red_at(50, 60), red_at(150, 60),
         MRL_CanRedo());
  MRL_Undo(); /* the blue one too */
  bad |= red_at(50, 60) != 255;
  printf("undo:    red at the dabs %d and %d\n", red_at(50, 60), red_at(150, 60));
  MRL_Redo();
  MRL_Redo();
  bad |= !near(red_at(50, 60), 0) || !near(red_at(150, 60), 200);
  printf("redo x2: red at the dabs %d and %d\n", red_at(50, 60), red_at(150, 60));
  MRL_DeleteImage();
  printf("%s\n", bad ? "MISMATCH" : "ok");
  return bad;
}
