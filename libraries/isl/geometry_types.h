/* Points and rectangles that imaging-layer calls take by address. */
#ifndef MORLITH_ISL_GEOMETRY_TYPES_H
#define MORLITH_ISL_GEOMETRY_TYPES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A pixel position: column x, row y (row 0 at the top). */
typedef struct ISPoint {
  int32_t x, y;
} ISPoint;

/* Columns left .. right - 1 and rows top .. bottom - 1: right and bottom are
 * one past the last pixel. */
typedef struct ISRect {
  int32_t left, top, right, bottom;
} ISRect;

#ifdef __cplusplus
}
#endif

#endif
