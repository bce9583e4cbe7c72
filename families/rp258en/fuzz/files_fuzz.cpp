// Fuzz target: the third family's files a technician brings, as the user
// settings file (.usr) and the product profile (.pps). What is taken stays
// within the control objects' fields (terminated, a five-digit security id),
// a profile file that gives nothing leaves the settings word as it was, and
// a profile written from it loads as the same word. The first input byte chooses
// the reader and, for the profile, the options shown; the rest is the file.
#include "product_profile_file.h"
#include "user_file.h"

#include <vtest/env.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kLabels = {"Italian Language..: ", "Greek Language....: ", "Hungarian Language: ",
                                          "Turkish Language..: ", "Brand.............: ", "Keypad Layout.....: ",
                                          "Ringing tone set..: "};

bool terminated(const char* s, std::size_t size) { return std::memchr(s, 0, size) != nullptr; }

void check_usr(const std::string& path) {
  C_WPCIUSER user;
  std::strcpy(user.m_szSecurityId, "00000");
  std::strcpy(user.m_szWakeUpMessage, "old");
  const rp258en::UsrLoaded loaded = rp258en::load_usr(path, user);
  if (!terminated(user.m_szSecurityId, sizeof user.m_szSecurityId) ||
      !terminated(user.m_szWakeUpMessage, sizeof user.m_szWakeUpMessage))
    std::abort();
  if (loaded.security_id && std::strlen(user.m_szSecurityId) != 5) std::abort();
}

void check_pps(const std::string& path, BYTE choice) {
  std::vector<WORD> options;
  for (WORD i = 0; i < rp258en::kProfileOptions; ++i)
    if (choice >> i & 1) options.push_back(i);
  C_WPCIPPS pps;
  *pps.m_pnSettings = 0xA5A5;
  const rp258en::PpsLoaded loaded = rp258en::load_pps(path, pps, options, kLabels);
  const WORD taken = *pps.m_pnSettings;
  if (!loaded.any && taken != 0xA5A5) std::abort();
  if (!rp258en::save_pps(path, pps, options, kLabels)) return;
  // What was written reads back as the same settings word.
  C_WPCIPPS again;
  *again.m_pnSettings = taken;
  rp258en::load_pps(path, again, options, kLabels);
  if (*again.m_pnSettings != taken) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const vtest::TempDir dir;
  const std::string path = dir.write("f.ini", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (data[0] & 0x80) check_pps(path, data[0]);
  else check_usr(path);
  return 0;
}
