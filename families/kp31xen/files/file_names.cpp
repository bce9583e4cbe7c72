/*
 * Swaps or adds an extension: with ".BMP", "logo.suc" becomes "logo.BMP" and "a.b\logo" becomes
 * "a.b\logo.BMP".
 */
#include "files/file_names.h"

namespace kp31xen {

std::string companion_name(const std::string& path, const char* extension) {
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
    return path.substr(0, dot) + extension;
  }
  return path + extension;
}

}  // namespace kp31xen
