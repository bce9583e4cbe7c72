// KP31XEN.so: the module description. The library's one application object
// is made at start-up (after KP31X's, which this module links) and deleted
// at its exit.
#include "app.h"

#include <uicore/entries.h>

namespace {

BOOL start(HINSTANCE instance) {
  return uicore::start(instance, [] { return static_cast<C_CoreUiDllApp*>(new C_31XUiDllApp); });
}

}  // namespace

VARDO_MODULE(uicore::kUiExports, start, uicore::stop)
