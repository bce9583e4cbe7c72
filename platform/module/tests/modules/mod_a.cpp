// A test module with a counter, exported by name and by ordinal.
#include <plat/module.h>

#include "test_log.h"

namespace {
int counter = 0;

int add_two(int v) { return v + 2; }
int name_only() { return 11; }
int ordinal_only() { return 7; }
int count_next();

const plat::mod::Export kExports[] = {
    {1, "GETCOUNT", reinterpret_cast<void*>(&count_next)},
    {2, "AddTwo", reinterpret_cast<void*>(&add_two)},
    {0, "NAMEONLY", reinterpret_cast<void*>(&name_only)},
    {9, nullptr, reinterpret_cast<void*>(&ordinal_only)},
};

BOOL init(HINSTANCE) {
  test_log("A:init");
  return TRUE;
}
void exit_fn() { test_log("A:exit"); }
}  // namespace

// Linked by TestModB by name.
extern "C" VARDO_EXPORT int testmoda_next() { return ++counter; }

namespace {
int count_next() { return testmoda_next(); }
}  // namespace

VARDO_MODULE(kExports, init, exit_fn)
