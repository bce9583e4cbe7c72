// Arbitrary bytes as a fault-macro file of any version: the header and every
// section are read without crashing or reading past the bytes, and the
// position only moves forward within them.
#include <fldialogs/fault_macro.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t pos = 0;
  const int version = fl::MacroFileFormat::ReadHeader(bytes, pos);
  if (version <= 0) return 0;
  if (pos > bytes.size()) std::abort();
  fl::MacroSection section;
  for (;;) {
    const std::size_t before = pos;
    if (!fl::MacroFileFormat::ReadSection(bytes, pos, version, section, "Free")) break;
    if (pos <= before || pos > bytes.size()) std::abort();
    for (const fl::FaultMacro& slot : section.slots)
      if (slot.name.size() > fl::kMacroNameLength && slot.name != "Free") std::abort();
  }
  return 0;
}
