// RPAB67.so: the second family's library sources serving the fourth
// family. The module selects its traits before the frame starts.
#include "frame/frame.h"
#include "ktx/rq_ktx.h"
#include "pci/family.h"

#include <plat/module.h>

namespace {

BOOL init(HINSTANCE self) {
  rqfam::select(rqfam::kRpab67);
  return rpab34::module_init(self);
}

const plat::mod::Export kExports[] = {FNCORE_FRAME_EXPORTS, RQ_KTX_EXPORTS};

}  // namespace

VARDO_MODULE(kExports, init, rpab34::module_exit)
