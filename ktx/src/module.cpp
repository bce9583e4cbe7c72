// KTX.so: the module description.
#include "exports.h"
#include "internal.h"

namespace {
void on_exit() { ktx::shutdown(); }
}  // namespace

VARDO_MODULE(ktx::kExports, nullptr, on_exit)
