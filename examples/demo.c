/* Demo: creates a page through the exported interface and reports it. */
#include <stdio.h>

#include "morlith.h"

int main(void) {
  MRL_SetLastError("None");
  printf("morlith demo: last error \"%s\"\n", MRL_GetLastError());
  return 0;
}
