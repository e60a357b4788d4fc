/* A program linked with the engine's shared library, as a host is, that
 * paints and then makes the three scanner calls. SANE's library must not be
 * in the process before the first scanner call (it is opened then, not
 * linked).
 *   sane_presence present   SANE installed, a test device configured: the
 *                           probe and the selection give 1 (no scan: the test
 *                           device's reader thread needs the in-process
 *                           tests' pause before it is cancelled)
 *   sane_presence absent    SANE not found: 0, 0, 0, no error text, and SANE
 *                           still not in the process
 *   sane_presence hidden    as absent, and the program checks that the
 *                           system's loader cannot find libsane.so.1 either
 *   sane_presence probe     the probe and the selection of whatever the
 *                           system's SANE finds (exit 0)
 * Exits 0 when every check holds, 1 (with a message) when one fails. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "morlith.h"

static int failures = 0;

static void check(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "sane_presence: %s\n", what);
    ++failures;
  }
}

/* 1 when a library whose name holds `part` is mapped into the process. */
static int mapped(const char* part) {
  FILE* maps = fopen("/proc/self/maps", "r");
  char line[4096];
  int found = 0;
  if (!maps) return -1;
  while (!found && fgets(line, sizeof line, maps)) found = strstr(line, part) != NULL;
  fclose(maps);
  return found;
}

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  const int present = strcmp(mode, "present") == 0;
  const int probe = strcmp(mode, "probe") == 0;
  const int hidden = strcmp(mode, "hidden") == 0;
  int twain, select, acquire;
  if (!present && !probe && !hidden && strcmp(mode, "absent") != 0) {
    fprintf(stderr, "usage: sane_presence present|absent|hidden|probe\n");
    return 2;
  }
  if (hidden) {
    void* lib = dlopen("libsane.so.1", RTLD_LAZY);
    check(lib == NULL, "the loader still finds libsane.so.1");
    if (lib) dlclose(lib);
  }

  /* The engine works without touching the scanner. */
  MRL_CreateImage(NULL, 64, 48, 64, 0);
  check(MRL_CreateLayer(0, 64, 48) != 0, "a layer could not be made");
  MRL_SetLayer(0);
  MRL_SetLayerAlpha(0, 0xFFFF);
  check(MRL_IsLayerTransparent(0) == 0, "the layer did not take its alpha");
  check(mapped("libsane") == 0, "SANE was loaded before the first scanner call");

  twain = MRL_IsTwain();
  select = MRL_TwainSelectSource();
  acquire = present || probe ? -1 : MRL_TwainAcquire();
  if (present) {
    check(twain == 1 && select == 1, "the test device was not found");
    check(mapped("libsane") == 1, "SANE is not in the process after the scanner calls");
  } else if (!probe) {
    check(twain == 0 && select == 0 && acquire == 0, "a scanner call without SANE did not answer 0");
    check(strcmp(MRL_GetLastError(), "") == 0, "a scanner call without SANE set an error text");
    check(mapped("libsane") == 0, "a SANE library is in the process");
  } else {
    printf("IsTwain %d, TwainSelectSource %d\n", twain, select);
  }
  MRL_DeleteImage();
  return failures ? 1 : 0;
}
