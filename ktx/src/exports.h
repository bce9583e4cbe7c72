// The module's export table (the module description is in module.cpp).
#pragma once

#include <plat/module.h>

namespace ktx {
inline constexpr int kExportCount = 27;
extern const plat::mod::Export kExports[kExportCount];
}  // namespace ktx
