#include "lines.h"

#include <cstdio>

namespace rp258en {

std::string tx_power_line(WORD level, WORD base, WORD test, float coefficient, bool adjustable) {
  char head[16];
  if (level == base) {
    std::snprintf(head, sizeof head, "BASE");
  } else if (level == test) {
    std::snprintf(head, sizeof head, "TEST");
  } else {
    std::snprintf(head, sizeof head, "%2d  ", level);
  }
  char tail[48];
  std::snprintf(tail, sizeof tail, adjustable ? "       %.3f" : "           %.3f", static_cast<double>(coefficient));
  return std::string(head) + tail;
}

}  // namespace rp258en
