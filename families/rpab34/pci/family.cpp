// The library's family context.
#include "pci/family.h"

#include <cstring>

namespace rqfam {

Context& context() {
  static Context c;
  return c;
}

bool extended_variant(char variant) {
  return variant != 0 && std::strchr(traits().extended_variants, variant) != nullptr;
}

}  // namespace rqfam
