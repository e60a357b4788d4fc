// Start and stop of the imaging libraries and the MagickWand environment.
#include "libraries/isl/isl.h"
#include "morlith.h"
#include "morlith/core/page/common.h"
#include "morlith/outside/magick.h"

extern "C" {

void MRL_IPLInit(const char* /*program_folder*/) {
  mrl::guarded_void("IPLInit Excpt", [] {
    // The initialisers' results are not used: every library works without a key.
    is6_Initialize("");
    is5_Initialize("");
    IS40_Initialize("");
    ISE40_Initialize("");
    IS3Initialize("");
    ISE3Initialize("");
    SARAW_Initialize("");
    mrl::magick_start();
  });
}

void MRL_IPLExit(void) {
  mrl::magick_stop();
  is6_Exit();
  SARAW_Exit();
  is5_Exit();
  IS40_Exit();
  IS3Exit();
}

}  // extern "C"
