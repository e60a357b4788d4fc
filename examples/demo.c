/* Demo: paints a small picture through the engine's interface, stroke by
 * stroke as a painting program drives it, and writes it as a PNG file.
 *
 * Each brush is pushed into the engine (colour, banks, size, MRL_SetTool,
 * a paint layer for brushes that paint into one); each stroke is walked one
 * pixel at a time along its segments, placing a dab every few pixels with the
 * per-dab calls (density, opacity and size from a made-up pressure, brush
 * shape, blend-buffer mix, drawing length, colour, mix code) and
 * MRL_DrawDabGrit; the stroke ends with the paint-layer merge and one undo
 * step. The page is then rendered (BGR24) and written with libpng.
 *
 * Usage: morlith_demo [output.png] */
#include <math.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "morlith.h"

/* The shipped effect-script files (the build passes their folder). */
#ifndef MORLITH_EFFECTS_DIR
#define MORLITH_EFFECTS_DIR "effects"
#endif

enum { kWidth = 800, kHeight = 600, kMaxDab = 999 };

typedef struct {
  const char* name;
  int r, g, b;            /* 8-bit colour */
  int size;               /* largest size, at full pressure */
  int spacing;            /* pixels walked between dabs */
  int opacity;            /* percent at full pressure */
  int softness;           /* edge softness 0..255 */
  int grain_cell;         /* 0: no grain */
  int code, amount;       /* mix code and amount of the dabs */
  int blend, remix;       /* pick-up strength and remix (smudging) */
  int pix_vary;           /* per-pixel colour variation x 1000 */
  int rotate;             /* degrees, 0: no rotation */
  int erase;              /* an eraser */
  const char* paint_mode; /* non-null: the brush paints into a paint layer */
} Brush;

static int g_dabs = 0;

static void push_brush(const Brush* b) {
  MRL_SetColor(b->r, b->g, b->b);
  MRL_SetColorBanks(20, 30, 90, 240, 200, 60, 250, 250, 240, 120, 20, 40);
  MRL_SetSize(b->size);
  MRL_SetDensity(b->grain_cell ? 140 : 256);
  MRL_SetAlpha(b->opacity);
  MRL_SetPixColorVary(b->pix_vary);
  MRL_SetRotateBrushMode(b->rotate != 0, b->rotate);
  MRL_SetBlendRemix(b->remix);
  /* shape factor, grain cell size, cell and pixel thresholds, soft edge,
   * colour vary, grain length, blend strength, primary strength, remix,
   * priming, alpha invert, square draw, texture, shape, shape angle */
  MRL_SetTool(1.0f, b->grain_cell, 110, 190, b->softness, 0, 40, b->blend, 0, b->remix, 0, 0, 0, "",
              "", 0);
  if (b->paint_mode) MRL_CreatePaintLayer(100, 100, b->paint_mode);
}

static void place_dab(const Brush* b, int x, int y, float pressure) {
  int size = (int)(b->size * (0.35f + 0.65f * pressure));
  if (size < 1) size = 1;
  MRL_SetDensity(b->grain_cell ? 140 : 256);
  MRL_SetAlpha((int)(b->opacity * (0.5f + 0.5f * pressure)));
  MRL_SetSize(size);
  MRL_SetBrushShape("", 0);
  MRL_MixBlendBufferSurface(x, y, 200);
  MRL_DecDrawingLength();
  MRL_SetColor(b->r, b->g, b->b);
  MRL_SetMixMode(32, 255);
  if (b->code != 32) MRL_SetMixMode(b->code, b->amount);
  if (b->erase) MRL_SetEraseModeOn();
  MRL_DrawDabGrit(x, y, b->r * 256, b->g * 256, b->b * 256);
  ++g_dabs;
}

/* Walks the polyline one pixel at a time along each segment's longer axis,
 * placing a dab whenever the countdown runs out. */
static void stroke(const Brush* b, int layer, const int* pts, int count) {
  MRL_SetLayer(layer);
  push_brush(b);
  if (b->blend > 0) {
    MRL_SetBlendBufferCount(1);
    MRL_SelectBlendBuffer(0);
    MRL_FillBlendBuffer(255, 0, 255, 255);
    MRL_CopyBlendBufferSurface(pts[0], pts[1], 0, 0);
  }
  int countdown = 0, step = 0, total = 0;
  for (int i = 0; i + 1 < count; ++i) total += abs(pts[2 * i + 2] - pts[2 * i]) + abs(pts[2 * i + 3] - pts[2 * i + 1]);
  for (int i = 0; i + 1 < count; ++i) {
    const int x0 = pts[2 * i], y0 = pts[2 * i + 1], x1 = pts[2 * i + 2], y1 = pts[2 * i + 3];
    const int dx = x1 - x0, dy = y1 - y0;
    const int n = abs(dx) > abs(dy) ? abs(dx) : abs(dy);
    for (int k = 0; k < n; ++k, ++step) {
      if (--countdown > 0) continue;
      countdown = b->spacing;
      const int x = x0 + (int)lroundf((float)dx * (float)k / (float)n);
      const int y = y0 + (int)lroundf((float)dy * (float)k / (float)n);
      /* Pressure rises and falls over the stroke. */
      const float t = total > 0 ? (float)step / (float)total : 0.0f;
      place_dab(b, x, y, sinf(3.14159f * t));
    }
  }
  if (b->paint_mode) {
    MRL_MergePaintLayer(layer);
    MRL_DeletePaintLayer();
  }
  MRL_SaveUndoBuffer(1, 0);
  printf("  %-28s %d dabs so far\n", b->name, g_dabs);
}

static int write_png(const char* path, const unsigned char* rgb, int w, int h) {
  FILE* f = fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) png_write_row(png, rgb + (size_t)y * w * 3);
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  return fclose(f) == 0;
}

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "demo.png";
  MRL_SetLastError("None");
  MRL_SetRandomSeed(1234);
  MRL_CreateImage(NULL, kWidth, kHeight, kMaxDab, 32);
  MRL_SetUndoLevels(20);
  MRL_SetUndoMB(256);
  if (!MRL_CreateLayer(1, kWidth, kHeight) || !MRL_CreateLayer(2, kWidth, kHeight) ||
      !MRL_CreateLayer(3, kWidth, kHeight)) {
    printf("could not create the layers: %s\n", MRL_GetLastError());
    return 1;
  }
  MRL_SetLayerOptions(1, 1, 0, 100, "Normal");
  MRL_SetLayerOptions(2, 1, 0, 100, "Normal");
  MRL_SetLayerOptions(3, 1, 0, 100, "Normal");
  printf("morlith demo: page %d x %d, painting\n", kWidth, kHeight);

  /* Paper: a warm wash on layer 2, then the strokes. */
  static const Brush wash = {"wash (soft, paint layer)", 236, 214, 170, 220, 40, 35, 255, 0, 32, 255, 0, 0, 0, 0, 0, "Normal"};
  static const Brush hard = {"hard round, normal", 30, 60, 150, 26, 3, 100, 0, 0, 32, 255, 0, 0, 0, 0, 0, NULL};
  static const Brush soft = {"soft round, 60 %", 200, 70, 40, 60, 6, 60, 255, 0, 32, 255, 0, 0, 0, 0, 0, "Normal"};
  static const Brush grain = {"grain, add", 90, 80, 20, 70, 8, 80, 120, 3, 47, 255, 0, 0, 0, 0, 0, NULL};
  static const Brush multiply = {"weighted multiply", 120, 180, 220, 44, 4, 90, 200, 0, 33, 255, 0, 0, 0, 0, 0, NULL};
  static const Brush colorize = {"colorize with banks", 128, 128, 128, 50, 5, 100, 180, 0, 252, 200, 0, 0, 0, 0, 0, NULL};
  static const Brush vary = {"rotated, pixel colour vary", 40, 140, 60, 36, 5, 100, 60, 0, 32, 255, 0, 0, 300, 30, 0, NULL};
  static const Brush smudge = {"smudge (pick-up, remix)", 255, 255, 255, 48, 3, 100, 200, 0, 32, 255, 190, 1, 0, 0, 0, NULL};
  static const Brush eraser = {"eraser", 0, 0, 0, 30, 4, 100, 120, 0, 32, 255, 0, 0, 0, 0, 1, NULL};
  static const Brush darken = {"darken", 60, 20, 90, 40, 4, 100, 150, 0, 35, 255, 0, 0, 0, 0, 0, NULL};

  static const int wash_pts[] = {60, 120, 740, 140, 720, 300, 80, 320, 90, 480, 740, 500};
  stroke(&wash, 2, wash_pts, 6);
  static const int hard_pts[] = {80, 80, 300, 180, 520, 90, 720, 200};
  stroke(&hard, 3, hard_pts, 4);
  static const int soft_pts[] = {100, 400, 250, 300, 400, 420, 560, 310, 700, 430};
  stroke(&soft, 3, soft_pts, 5);
  static const int grain_pts[] = {120, 540, 680, 540};
  stroke(&grain, 3, grain_pts, 2);
  static const int mult_pts[] = {150, 250, 650, 250};
  stroke(&multiply, 3, mult_pts, 2);
  static const int col_pts[] = {200, 350, 600, 200};
  stroke(&colorize, 3, col_pts, 2);
  static const int vary_pts[] = {60, 560, 200, 440, 340, 560, 480, 440, 620, 560, 760, 440};
  stroke(&vary, 3, vary_pts, 6);
  static const int darken_pts[] = {400, 60, 400, 560};
  stroke(&darken, 3, darken_pts, 2);
  static const int smudge_pts[] = {300, 120, 500, 470};
  stroke(&smudge, 3, smudge_pts, 2);
  static const int erase_pts[] = {560, 60, 760, 260};
  stroke(&eraser, 3, erase_pts, 2);

  /* Filters, as the image-processing dialog applies them: the filter buffers,
   * the colour, one named filter on the current layer, one undo step. The
   * background is one of the effect-script files shipped in effects/. */
  static const struct {
    int layer;
    const char* name;
    int slider[6];
    int style1, style2;
    const char* script; /* below the effects folder, or NULL */
  } filters[] = {
      {1, "Backgrounds Surface", {1000, 1000, 0, 0, 0, 0}, 0, 0, "Backgrounds/Surface/stone.fx"},
      {2, "Box Blur", {6, 500, 900, 900, 0, 0}, 0, 0, NULL},          /* soften the paper wash */
      {3, "Anti Alias", {500, 500, 900, 900, 0, 0}, 0, 0, NULL},      /* smooth the stroke edges */
      {3, "Hyper Contrast", {300, 500, 900, 900, 0, 0}, 0, 0, NULL},  /* lift the strokes' contrast */
      {3, "Splines", {10, 300, 400, 0, 40, 500}, 0, 0, NULL},          /* coloured threads over the strokes */
  };
  MRL_IPLInit("");
  for (size_t i = 0; i < sizeof filters / sizeof filters[0]; ++i) {
    char path[1024] = "";
    if (filters[i].script) snprintf(path, sizeof path, "%s/%s", MORLITH_EFFECTS_DIR, filters[i].script);
    MRL_SetLayer(filters[i].layer);
    MRL_IPLAllocSrcBuffer32();
    MRL_IPLAllocDstBuffer32();
    MRL_SetColor(255, 255, 255);
    const int* v = filters[i].slider;
    const int ran = MRL_IPLImageProcess(0, filters[i].name, 1, v[0], v[1], v[2], v[3], v[4], v[5],
                                        filters[i].style1, filters[i].style2, 0, 0, 0, 0, 0, 0, 255, 255,
                                        255, path);
    MRL_SaveUndoBuffer(1, 0);
    printf("  filter \"%s\" on layer %d: %s\n", filters[i].name, filters[i].layer,
           ran ? "applied" : "no filter buffers");
  }
  MRL_IPLFreeSrcBuffer32();
  MRL_IPLFreeDstBuffer32();

  /* The composite of every visible layer, as the view shows it at zoom 1. */
  MRL_SetViewSize(kWidth, kHeight);
  MRL_SetScale(1, 1.0f);
  MRL_SetOffset(0, 0);
  unsigned char* bgr = malloc((size_t)kWidth * kHeight * 3);
  if (!bgr) return 1;
  memset(bgr, 0, (size_t)kWidth * kHeight * 3);
  MRL_Render(bgr, kWidth * 3, 0, 0, kWidth, kHeight);
  for (size_t i = 0; i < (size_t)kWidth * kHeight; ++i) {
    const unsigned char t = bgr[3 * i];
    bgr[3 * i] = bgr[3 * i + 2];
    bgr[3 * i + 2] = t;
  }
  const int ok = write_png(out, bgr, kWidth, kHeight);
  free(bgr);
  printf("%d dabs painted, %d undo steps; %s %s (last error \"%s\")\n", g_dabs, MRL_GetUndoCount(),
         ok ? "picture written to" : "could not write", out, MRL_GetLastError());
  MRL_DeleteImage();
  MRL_IPLExit();
  return ok ? 0 : 1;
}
