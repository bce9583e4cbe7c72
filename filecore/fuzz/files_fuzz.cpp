// Fuzz target: the readers of the files a technician brings: user settings
// (.usr, and a settings copy's section), product profile (.pps), the wake-up
// graphic (.BMP), Brisk Messages (.bkm) and both short code memory forms.
// The first input byte chooses the reader; the rest is the file.
#include "files/bkm_file.h"
#include "files/profile_file.h"
#include "files/scm_file.h"
#include "files/user_file.h"
#include "files/wakeup_graphic.h"

#include <uicore/ini_file.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string path = "/tmp/filecore_fuzz_" + std::to_string(getpid());
  const std::vector<BYTE> file(data + 1, data + size);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  switch (data[0] % 6) {
    case 0: {
      char id[6] = {}, message[53] = {};
      BYTE menu[39] = {};
      rq::files::UserSettings fields{id, message, menu, 38};
      rq::files::load_user_settings(path, fields, (data[0] & 0x80) ? rq::files::MenuRule::kMissingIs255
                                                                   : rq::files::MenuRule::kMissingFails);
      if (id[5] != 0 || message[52] != 0) __builtin_trap();
      break;
    }
    case 1: {
      std::vector<WORD> values(9);
      rq::files::load_profile_file(path, {"Russian Language......: ", "Keypad Type...........: "}, values);
      break;
    }
    case 2: {
      const auto phone = rq::graphic::load_bmp(path);
      if (phone && phone->size() != std::size_t(rq::graphic::kPhoneSize)) __builtin_trap();
      break;
    }
    case 3: {
      const auto content = rq::bkm::decode(file);
      // What was read must store again as the same file.
      if (content) {
        const auto again = rq::bkm::encode(*content);
        if (!again || *again != file) __builtin_trap();
      }
      break;
    }
    case 4: {
      // Both phones' rules: names of 16 with numbers ending at CR or line
      // feed, names of 20 with numbers ending at CR.
      const std::pair<rq::scm::Limits, rq::scm::NumberEnd> rules[] = {
          {{}, rq::scm::NumberEnd::kCrOrLf}, {{20, 30}, rq::scm::NumberEnd::kCr}};
      for (const auto& [limits, end] : rules) {
        rq::scm::TextReader reader(limits, end);
        if (!reader.open(path)) break;
        for (int i = 0; i < 300; ++i) {
          rq::scm::Entry entry;
          rq::scm::Errors errors;
          const bool valid = reader.read_entry(entry, errors);
          if (entry.name.size() > limits.name || entry.number.size() > limits.number) __builtin_trap();
          if (!valid) break;
        }
      }
      break;
    }
    case 5: {
      if (!rq::scm::has_scm_section(path)) break;
      C_COREINIFILE profile(path.c_str());
      for (unsigned i = 0; i < 300; ++i) {
        rq::scm::Entry entry;
        rq::scm::Errors errors;
        rq::scm::read_profile_entry(profile, i, entry, errors);
        if (entry.name.size() > rq::scm::kNameMax || entry.number.size() > rq::scm::kNumberMax)
          __builtin_trap();
      }
      break;
    }
  }
  return 0;
}
