#include "files/user_file.h"

#include "files/file_io.h"

#include <plat/profile.h>
#include <uicore/ini_file.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace rq::files {
namespace {

constexpr std::size_t kSecurityIdLength = 5;
constexpr std::size_t kWakeUpLength = 52;
constexpr long kMissing = 255;
// No stored value reads back as this (a control character is no text of ours).
constexpr char kMissingKey[] = "\x01";

std::string menu_key(unsigned i) {
  char key[16];
  std::snprintf(key, sizeof key, "Menu%u", i);
  return key;
}

void copy_cut(char* field, const std::string& text, std::size_t limit) {
  const std::size_t n = std::min(text.size(), limit);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

void compose_user_settings(plat::ProfileDocument& doc, const UserSettings& fields) {
  // What the phone did not give is left out, not saved as a value.
  const auto known = [](const bool* flag) { return !flag || *flag; };
  if (known(fields.security_id_known)) doc.set(kUserSection, "SecurityId", fields.security_id);
  if (known(fields.wake_up_known)) doc.set(kUserSection, "WakeupMessage", profile_value(fields.wake_up).c_str());
  for (unsigned i = 0; i <= fields.menu_last; ++i)
    if (known(fields.menu_known ? &fields.menu_known[i] : nullptr))
      doc.set(kUserSection, menu_key(i).c_str(), long(fields.menu[i]));
}

bool save_user_settings(const std::string& path, const UserSettings& fields) {
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  compose_user_settings(doc, fields);
  return doc.commit(/*owner_only=*/true);
}

bool load_user_settings(const std::string& path, UserSettings& fields, MenuRule rule) {
  C_COREINIFILE file(path.c_str());
  const std::string id = file.GETPROFILESTRING(kUserSection, "SecurityId", "");
  bool ok = !id.empty();
  if (ok) copy_cut(fields.security_id, id, kSecurityIdLength);
  if (ok && fields.security_id_known) *fields.security_id_known = true;
  // An empty message is the file's too: only a file without the key leaves
  // the message as it was.
  const std::string message = file.GETPROFILESTRING(kUserSection, "WakeupMessage", kMissingKey);
  const bool has_message = message != kMissingKey;
  if (has_message) copy_cut(fields.wake_up, message, kWakeUpLength);
  if (has_message && fields.wake_up_known) *fields.wake_up_known = true;
  for (unsigned i = 0; i <= fields.menu_last; ++i) {
    const std::string text = file.GETPROFILESTRING(kUserSection, menu_key(i).c_str(), kMissingKey);
    const long value = text == kMissingKey ? kMissing : std::strtol(text.c_str(), nullptr, 10);
    if (value < 0 || value > kMissing) {
      // Not a byte: the file is malformed, and the menu setting keeps its value.
      ok = false;
    } else if (value != kMissing) {
      fields.menu[i] = BYTE(value);
      if (fields.menu_known) fields.menu_known[i] = true;
    } else if (rule == MenuRule::kMissingFails) {
      // The 0 is no value the file gave: an object read from the phone
      // does not send it back over the phone's own setting.
      fields.menu[i] = 0;
      if (fields.menu_known) fields.menu_known[i] = false;
      ok = false;
    } else {
      // The 255 is no value the file gave either: it is not sent over the
      // phone's own setting.
      fields.menu[i] = BYTE(kMissing);
      if (fields.menu_known) fields.menu_known[i] = false;
    }
  }
  return ok;
}

}  // namespace rq::files
