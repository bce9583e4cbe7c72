// Arbitrary bytes as a fault-log file: the reader never crashes, hangs or
// reads out of bounds, and every record it returns is an intact line.
#include <faultlog/log_format.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  faultlog::MemorySource src(bytes);
  faultlog::LogReader reader(src);
  const int version = reader.ReadHeader({"PART ", "FULL "});
  CFaultLogEntry r;
  long last = reader.Position();
  while (reader.Next(r)) {
    if (reader.Position() <= last || reader.Position() > static_cast<long>(size)) std::abort();
    const long len = faultlog::RecordLength(version);
    if (!faultlog::IsRecordLine(bytes.data() + reader.Position() - len, version)) std::abort();
    last = reader.Position();
  }
  return 0;
}
