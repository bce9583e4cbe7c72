// TAGPRINT: a stand-in of the label-printing module. The station only looks
// for its file (its presence enables the label commands) and lists its
// version in the about box; it calls nothing in it.
#include <plat/module.h>

VARDO_MODULE_NO_EXPORTS(nullptr, nullptr)
