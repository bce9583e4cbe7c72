// KP31X.so: the module description. The library's entry points and control
// classes come with the library frame; for now the module carries the
// message layers.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
