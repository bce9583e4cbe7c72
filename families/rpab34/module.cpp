// RPAB34.so: the module description. The frame's entry points by ordinal
// and by name, and the transfer layer's functions by name.
#include "frame/frame.h"
#include "ktx/rq_ktx.h"
#include "pci/family.h"

#include <plat/module.h>

namespace {

BOOL init(HINSTANCE self) {
  rqfam::select(rqfam::kRpab34);
  return rpab34::module_init(self);
}

const plat::mod::Export kExports[] = {FNCORE_FRAME_EXPORTS, RQ_KTX_EXPORTS};

}  // namespace

VARDO_MODULE(kExports, init, rpab34::module_exit)
