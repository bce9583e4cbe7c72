// A test module that links TestModA.
#include <plat/module.h>

#include "test_log.h"

// Defines a module whose one export calls TestModA's counter through the dynamic link, so a test
// can see whether they share an instance.
extern "C" int testmoda_next();

namespace {
int count_via_a() { return testmoda_next(); }

const plat::mod::Export kExports[] = {
    {1, "COUNTVIAA", reinterpret_cast<void*>(&count_via_a)},
};

BOOL init(HINSTANCE) {
  test_log("B:init");
  return TRUE;
}
void exit_fn() { test_log("B:exit"); }
}  // namespace

VARDO_MODULE(kExports, init, exit_fn)
