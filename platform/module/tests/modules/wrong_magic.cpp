// A shared object that exports the module symbol with a wrong magic.
#include <plat/module.h>

extern "C" VARDO_EXPORT const plat::mod::ModuleInfo* vardo_module_info() {
  static const plat::mod::ModuleInfo info{0x12345678, nullptr, 0, nullptr, nullptr, nullptr};
  return &info;
}
