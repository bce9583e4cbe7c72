// Arbitrary bytes as the files a customer brings: as a wake-up graphic .BMP
// (the reader refuses or gives exactly the phone's bytes, which convert
// back to the same picture) and as the text of .scm and .suc entries and
// list lines (never more than the phone's lengths, never a group above 255).
#include "files/phone_graphic.h"
#include "files/scm_entry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 84, kHeight = 48;
constexpr std::size_t kName = 20, kNumber = 30;

void check_bmp(const std::vector<BYTE>& file) {
  const std::size_t size = kp31xen::phone_graphic_size(kWidth, kHeight);
  const std::vector<BYTE> phone = kp31xen::phone_from_bmp(file, kWidth, kHeight, size);
  if (phone.empty()) return;
  if (phone.size() != size) std::abort();
  const std::vector<BYTE> again = kp31xen::bmp_from_phone(phone.data(), kWidth, kHeight);
  if (kp31xen::phone_from_bmp(again, kWidth, kHeight, size) != phone) std::abort();
}

void check_text(const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::size_t eq = line.find('=');
    kp31xen::ScmEntry entry;
    if (kp31xen::parse_scm_value(eq == std::string::npos ? line : line.substr(eq + 1), kName, kNumber, &entry)) {
      if (entry.name.size() > kName || entry.number.size() > kNumber || entry.group > 255) std::abort();
    }
    const kp31xen::ScmEntry shown = kp31xen::parse_scm_line(line, kName, kNumber);
    if (shown.name.size() > kName || shown.number.size() > kNumber) std::abort();
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_bmp(std::vector<BYTE>(data, data + size));
  check_text(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
