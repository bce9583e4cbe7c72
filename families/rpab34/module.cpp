// RPAB34.so: the module description. The frame's entry points by ordinal
// and by name, and the transfer layer's functions by name.
#include "frame/frame.h"
#include "ktx/rq_ktx.h"

#include <plat/module.h>

namespace {

const plat::mod::Export kExports[] = {FNCORE_FRAME_EXPORTS, RQ_KTX_EXPORTS};

}  // namespace

VARDO_MODULE(kExports, rpab34::module_init, rpab34::module_exit)
