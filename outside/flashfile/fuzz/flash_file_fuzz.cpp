// Arbitrary bytes as a flash file: the version it names is at most a
// version text long, has no '|' and, where one line of the file is
// "VERSION=<text>" with a short text, is that text.
#include <flash_file.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::istringstream in(bytes);
  const std::string version = flashfile::version_of(in);
  if (version.size() > flashfile::kMaxFlashVersion || version.find('|') != std::string::npos) std::abort();
  // The last VERSION= line decides; a file with one gives its text.
  if (bytes.rfind("VERSION=", 0) == 0) {
    const std::size_t lf = bytes.find('\n');
    if (lf == std::string::npos && bytes.find('|') == std::string::npos && bytes.find('\r') == std::string::npos &&
        bytes.size() - 8 <= flashfile::kMaxFlashVersion && version != bytes.substr(8))
      std::abort();
  }
  return 0;
}
