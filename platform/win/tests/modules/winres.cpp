// A test module of resources only, for the window layer's tests.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
