// A test module of resources only.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
