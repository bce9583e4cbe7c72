// A module with nothing but its version information.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
