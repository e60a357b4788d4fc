/* What the first scanner probe of a process costs the calling thread (SANE
 * opened and its local backends asked for devices), and the calls after it,
 * which answer from the probe. One process is one measurement: run it several
 * times, on a quiet machine and beside busy cores. As root, run it in a mount
 * namespace of its own with a throwaway /var/lib/snmp to see what it writes
 * there (unshare -m sh -c 'mount -t tmpfs none /var/lib/snmp; ...; ls -A
 * /var/lib/snmp').
 * Usage: morlith_scanner_probe */
#include <stdio.h>
#include <time.h>

#include "morlith.h"

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

int main(void) {
  const double t0 = now_ms();
  const int first = MRL_IsTwain();
  const double t1 = now_ms();
  const int select = MRL_TwainSelectSource();
  const double t2 = now_ms();
  const int again = MRL_IsTwain();
  const double t3 = now_ms();
  printf("first MRL_IsTwain %d: %.1f ms; MRL_TwainSelectSource %d: %.3f ms; MRL_IsTwain again %d: %.3f ms\n",
         first, t1 - t0, select, t2 - t1, again, t3 - t2);
  return 0;
}
