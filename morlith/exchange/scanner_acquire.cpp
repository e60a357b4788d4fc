// Scanner acquisition: one image from the chosen source into the import
// buffer. There is no source-selection dialog: selecting takes the configured
// or the first device (platform/scanner).
#include <memory>

#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/core/page/engine_state.h"
#include "morlith/exchange/import_buffer.h"
#include "platform/scanner/scanner.h"

namespace mrl {
namespace {

struct ImageDeleter {
  void operator()(ScannerImage* p) const { scanner_free_image(p); }
};
using Scan = std::unique_ptr<ScannerImage, ImageDeleter>;

// The chosen source and the scanner's test seam (the scanner layer's own state).
const bool g_scanner_registered = own_state("scanner", StateLayer::exchange, 40, scanner_reset, {});

// The scan is read whole and checked before the import buffer is touched: no
// device, a failed or short scan, or a size the buffer cannot hold give false
// with the import buffer as it was; a failed allocation leaves it empty.
bool acquire_scan() {
  Scan scan(scanner_acquire());
  if (!scan) return false;
  const int32_t w = scanner_image_width(scan.get()), h = scanner_image_height(scan.get());
  if (!import_size_ok(w, h)) return false;
  uint8_t* dst = CreateNewRGBA(w, h);
  if (!dst) return false;
  if (!scanner_image_to_rgba(scan.get(), dst)) {
    free_new_rgba();
    return false;
  }
  return true;
}

}  // namespace
}  // namespace mrl

using namespace mrl;

extern "C" {

int32_t MRL_IsTwain(void) { return guarded("IsTwain Excpt", 0, [] { return scanner_available(); }); }

int32_t MRL_TwainSelectSource(void) {
  return guarded("TwainSelectSource Excpt", 0, [] { return scanner_select_source(); });
}

int32_t MRL_TwainAcquire(void) {
  return guarded("TwainAcquire Excpt", 0, [] { return acquire_scan() ? 1 : 0; });
}

}  // extern "C"
