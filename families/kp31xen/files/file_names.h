// Names of the files a customer's settings are kept in.
#pragma once

#include <string>

namespace kp31xen {

// The file beside `path` with the extension `extension` (".BMP", ".BIN"):
// the extension is replaced only when a '.' follows the last separator, so a
// '.' in a directory name never cuts the path; otherwise it is appended.
std::string companion_name(const std::string& path, const char* extension);

}  // namespace kp31xen
