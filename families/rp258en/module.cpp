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

// The library's own ordinals; there is no interface-version entry.
const plat::mod::Export kExports[] = {UICORE_UI_EXPORTS(59, 11, 25, 66, 49, 32, 30, 51)};

}  // namespace

VARDO_MODULE(kExports, start, uicore::stop)
