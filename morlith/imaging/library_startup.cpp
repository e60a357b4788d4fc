// Start and stop of the imaging libraries and the MagickWand environment.
#include <wand/MagickWand.h>

#include "imaging/imaging.h"
#include "morlith.h"
#include "morlith/core/common.h"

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
    MagickWandGenesis();
  });
}

void MRL_IPLExit(void) {
  MagickWandTerminus();
  is6_Exit();
  SARAW_Exit();
  is5_Exit();
  IS40_Exit();
  IS3Exit();
}

}  // extern "C"
