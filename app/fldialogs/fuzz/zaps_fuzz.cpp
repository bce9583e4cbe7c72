// Arbitrary bytes as a repair-centre exchange log, read the way a new record
// is appended to it: the reader either gives the records or throws one of
// its own errors, and what it gives writes back and reads again the same.
#include <fldialogs/zaps_file.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool same(const fl::ZAPSFileDataRecord& a, const fl::ZAPSFileDataRecord& b) {
  return a.first_serial == b.first_serial && a.second_serial == b.second_serial && a.text == b.text &&
         fl::FormatSwapDate(a.date) == fl::FormatSwapDate(b.date);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<fl::ZAPSFileDataRecord> records;
  fl::ZAPSWriter out;
  try {
    fl::ZAPSReader in(std::string(reinterpret_cast<const char*>(data), size));
    const long n = in.ReadSwapCount();
    in.Rewind();
    out.WriteSwapHeader(in.ReadSwapHeader());
    // A count beyond what the bytes can hold ends at the first missing record.
    for (long i = 0; i < n; ++i) records.push_back(in.ReadSwapRecord());
    for (const auto& r : records) out.WriteSwapRecord(r);
    out.WriteSwapCount(n);
  } catch (const fl::ZAPSFileExcept&) {
    return 0;
  }
  fl::ZAPSReader again(out.Bytes());
  if (again.ReadSwapCount() != static_cast<long>(records.size())) std::abort();
  again.Rewind();
  again.ReadSwapHeader();
  for (const auto& r : records)
    if (!same(again.ReadSwapRecord(), r)) std::abort();
  return 0;
}
