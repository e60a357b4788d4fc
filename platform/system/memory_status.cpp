// Memory status from the kernel's /proc/meminfo. The physical figure is
// MemAvailable (what can be had without swapping); the page-file figure is,
// as on desktop systems, everything that can still be committed: available
// physical memory plus free swap. The virtual figures are the process's
// address-space limit (the 47-bit user space of the machine when no limit is
// set) and that limit less the process's mapped size (VmSize).
#include "platform/system/memory_status.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

struct MemoryStatusOverride {
  bool active = false;
  SysMemoryStatus fixed{};
};
MemoryStatusOverride g_override;

// Reads the kB figures of /proc/meminfo that the status is built from.
struct MemInfo {
  uint64_t total_kb = 0, available_kb = 0, swap_total_kb = 0, swap_free_kb = 0;
  bool have_total = false, have_available = false;
};

bool read_meminfo(MemInfo& mi) {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (!f) return false;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char key[64] = {};
    unsigned long long value = 0;
    if (std::sscanf(line, "%63[^:]: %llu", key, &value) != 2) continue;
    if (std::strcmp(key, "MemTotal") == 0) {
      mi.total_kb = value;
      mi.have_total = true;
    } else if (std::strcmp(key, "MemAvailable") == 0) {
      mi.available_kb = value;
      mi.have_available = true;
    } else if (std::strcmp(key, "SwapTotal") == 0) {
      mi.swap_total_kb = value;
    } else if (std::strcmp(key, "SwapFree") == 0) {
      mi.swap_free_kb = value;
    }
  }
  std::fclose(f);
  return mi.have_total && mi.have_available;
}

constexpr uint64_t kUserAddressSpace = uint64_t{1} << 47;

// The process's mapped size in bytes (VmSize of /proc/self/status), 0 when unknown.
uint64_t mapped_bytes() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  uint64_t kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long long value = 0;
    if (std::sscanf(line, "VmSize: %llu", &value) == 1) {
      kb = value;
      break;
    }
  }
  std::fclose(f);
  return kb * 1024u;
}

void read_virtual(uint64_t& total, uint64_t& avail) {
  total = kUserAddressSpace;
  struct rlimit rl {};
  if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < total)
    total = rl.rlim_cur;
  const uint64_t used = mapped_bytes();
  avail = used < total ? total - used : 0;
}

}  // namespace

extern "C" {

int32_t sys_global_memory_status(SysMemoryStatus* out) {
  if (!out) return 0;
  if (g_override.active) {
    *out = g_override.fixed;
    return 1;
  }
  *out = SysMemoryStatus{};
  MemInfo mi;
  if (!read_meminfo(mi)) return 0;
  if (mi.available_kb > mi.total_kb) mi.available_kb = mi.total_kb;
  out->total_phys = mi.total_kb * 1024u;
  out->avail_phys = mi.available_kb * 1024u;
  out->total_page_file = (mi.total_kb + mi.swap_total_kb) * 1024u;
  out->avail_page_file = (mi.available_kb + mi.swap_free_kb) * 1024u;
  out->memory_load =
      mi.total_kb ? static_cast<uint32_t>((mi.total_kb - mi.available_kb) * 100u / mi.total_kb) : 0u;
  read_virtual(out->total_virtual, out->avail_virtual);
  return 1;
}

void sys_set_memory_status_override(const SysMemoryStatus* fixed) {
  if (fixed) {
    g_override.fixed = *fixed;
    g_override.active = true;
  } else {
    g_override = MemoryStatusOverride{};
  }
}

}  // extern "C"
