// RP258EN.so: the module description. The library's one application object
// is made at start-up (after RP258's, which this module links) and deleted
// at its exit. The library has no interface-version entry: the main program
// takes it as version 30.
#include "app.h"

#include <uicore/entries.h>

namespace {

BOOL start(HINSTANCE instance) {
  return uicore::start(instance, [] { return static_cast<C_CoreUiDllApp*>(new C_WUiDllApp); });
}

}  // namespace

VARDO_MODULE(uicore::kUiExportsWithoutVersion, start, uicore::stop)
