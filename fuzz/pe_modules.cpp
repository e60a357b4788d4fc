// Plug-in modules: the scan of a PE32 or PE32+ file's resource directory for
// the filter property lists, over bytes in memory.
#include <vector>

#include "fuzz_target.h"
#include "platform/pluginhost/pluginhost.h"
#include "support/pe_fixtures.h"

namespace fuzz {

std::vector<Bytes> seeds() {
  using fixtures::plugin_module;
  return {plugin_module({{"Blur", "Soft"}}), plugin_module({{"Blur", "Soft"}, {"Sharpen", "Edge"}}, true),
          plugin_module({{"Noise", "Grain"}}, false, "PiMI")};
}

void run_one(const uint8_t* data, size_t size) {
  ScanPSPluginBytes(data, size, "fuzz.8bf", [](const char*, const char*, const char*) { return 0; });
}

}  // namespace fuzz
