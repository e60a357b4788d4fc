/* System memory status: the machine's total and available physical memory,
 * its page-file (commit) figures and the process's virtual address space, in
 * bytes, shaped like the desktop memory-status call. Figures come from the kernel (/proc/meminfo); a test
 * can set fixed figures so that results depending on free memory are
 * deterministic. */
#ifndef MORLITH_MEMORY_STATUS_H
#define MORLITH_MEMORY_STATUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct SysMemoryStatus {
  uint32_t memory_load;       /* percent of physical memory in use, 0..100 */
  uint64_t total_phys;        /* installed physical memory */
  uint64_t avail_phys;        /* physical memory available without swapping */
  uint64_t total_page_file;   /* commit limit: physical memory plus swap */
  uint64_t avail_page_file;   /* what can still be committed: available physical plus free swap */
  uint64_t total_virtual;     /* the process's user address space (or its address-space limit) */
  uint64_t avail_virtual;     /* that space less what the process has mapped */
} SysMemoryStatus;

/* Fills *out; returns 1 on success, 0 when the figures cannot be read (then
 * *out is all zero). A null out returns 0. */
int32_t sys_global_memory_status(SysMemoryStatus* out);

/* Test hook: non-null makes every later sys_global_memory_status report a
 * copy of *fixed; null returns to the kernel's figures. */
void sys_set_memory_status_override(const SysMemoryStatus* fixed);

#ifdef __cplusplus
}
#endif

#endif
