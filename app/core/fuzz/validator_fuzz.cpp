// Arbitrary bytes as a validation list (operators, fault and symptom codes,
// module codes; the first byte chooses which header it must carry): the file
// is read without crashing or reading out of bounds, and every list it fills
// ends.
#include <app/validator.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kFormats[] = {"Operator_ID_File_Format_", "Fault_Symptom_File_Format_",
                                         "Module_Code_File_Format_"};
  if (size < 1) return 0;
  static const std::string path = "/tmp/validator_fuzz_" + std::to_string(::getpid()) + ".val";
  static const bool cleaned_at_exit = [] {
    std::atexit([] { std::remove(path.c_str()); });
    return true;
  }();
  (void)cleaned_at_exit;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  C_ValidatorFile lists;
  lists.ReadValidationFile(path, kFormats[data[0] % 3]);
  std::size_t total = 0;
  for (int l = 0; l < C_ValidatorFile::kLists; ++l)
    for (const ValidationCode* c = lists.Head(static_cast<C_ValidatorFile::List>(l)); c; c = c->next.get())
      if (++total > size) std::abort();  // more codes than lines
  return 0;
}
