// The resource module: strings, menus and dialog templates of the main
// program in one language. It has no code of its own.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
