/*
 * Moves the user settings between caller-owned buffers and one section of a profile file. Saving
 * narrows the file's rights before the first key goes in and stops at the first failed write.
 * Loading carries on past missing keys, so the buffers may be partly filled when it returns false.
 */
#include "files/user_file.h"

#include "files/file_io.h"

#include <uicore/ini_file.h>

#include <cstdio>
#include <cstring>

namespace rq::files {
namespace {

constexpr std::size_t kSecurityIdLength = 5;
constexpr std::size_t kWakeUpLength = 52;
constexpr short kMissing = 255;

std::string menu_key(unsigned i) {
  char key[16];
  std::snprintf(key, sizeof key, "Menu%u", i);
  return key;
}

// The field needs limit + 1 bytes: with a limit of 5, a seven-character id keeps its first five
// and the terminator lands in field[5].
void copy_cut(char* field, const std::string& text, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

bool save_user_settings(const std::string& path, const UserSettings& fields) {
  if (!make_owner_only(path)) return false;
  C_COREINIFILE file(path.c_str());
  bool ok = file.SETPROFILESTRING(kUserSection, "SecurityId", fields.security_id) != 0;
  ok = ok && file.SETPROFILESTRING(kUserSection, "WakeupMessage", fields.wake_up) != 0;
  for (unsigned i = 0; ok && i <= fields.menu_last; ++i)
    ok = file.SETPROFILEINT(kUserSection, menu_key(i).c_str(), fields.menu[i]) != 0;
  return ok;
}

bool load_user_settings(const std::string& path, UserSettings& fields, MenuRule rule) {
  C_COREINIFILE file(path.c_str());
  const std::string id = file.GETPROFILESTRING(kUserSection, "SecurityId", "");
  bool ok = !id.empty();
  if (ok) copy_cut(fields.security_id, id, kSecurityIdLength);
  // Known flags are only ever raised here, so the caller clears them before the load.
  if (ok && fields.security_id_known) *fields.security_id_known = true;
  const std::string message = file.GETPROFILESTRING(kUserSection, "WakeupMessage", "");
  if (!message.empty()) copy_cut(fields.wake_up, message, kWakeUpLength);
  if (!message.empty() && fields.wake_up_known) *fields.wake_up_known = true;
  // menu_last is an index, not a count: with 3 the loop handles Menu0 to Menu3.
  for (unsigned i = 0; i <= fields.menu_last; ++i) {
    const short value = file.GETPROFILEINT(kUserSection, menu_key(i).c_str(), kMissing);
    if (value != kMissing) {
      fields.menu[i] = BYTE(value);
      if (fields.menu_known) fields.menu_known[i] = true;
    } else if (rule == MenuRule::kMissingFails) {
      fields.menu[i] = 0;
      ok = false;
    } else {
      fields.menu[i] = BYTE(kMissing);
    }
  }
  return ok;
}

}  // namespace rq::files
