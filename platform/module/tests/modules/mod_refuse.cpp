// A test module whose start-up refuses the load.
#include <plat/module.h>

#include "test_log.h"

namespace {
BOOL init(HINSTANCE) {
  test_log("R:init");
  return FALSE;
}
void exit_fn() { test_log("R:exit"); }
}  // namespace

VARDO_MODULE_NO_EXPORTS(init, exit_fn)
