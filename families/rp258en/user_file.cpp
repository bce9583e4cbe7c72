#include "user_file.h"

#include "files/file_io.h"

#include <uicore/ini_file.h>

#include <plat/text.h>

#include <cstring>

namespace rp258en {
namespace {

constexpr std::size_t kWakeUpLength = 30;

// No stored value can be this: the profile functions trim blanks and quotes
// and a control character is no letter of a wake-up message, so a key that
// is there never reads back as the sentinel.
constexpr char kMissingKey[] = "\x01";

}  // namespace

UsrSaved save_usr(const std::string& path, C_WPCIUSER& user, const std::string& wake_up_ansi) {
  UsrSaved saved;
  saved.security_id = user.CHECKSECURITYID(user.m_szSecurityId, nullptr) != 0;
  saved.wake_up = user.CHECKWAKEUPMESSAGECHARS(wake_up_ansi.c_str(), nullptr) != 0;
  if (!rq::files::make_owner_only(path)) return saved;
  C_COREINIFILE file(path.c_str());
  bool ok = true;
  if (saved.security_id) ok = file.SETPROFILESTRING(kUserSection, "SecurityId", user.m_szSecurityId) != 0;
  if (ok && saved.wake_up) ok = file.SETPROFILESTRING(kUserSection, "WakeupMessage", wake_up_ansi.c_str()) != 0;
  saved.file = ok;
  return saved;
}

UsrLoaded load_usr(const std::string& path, C_WPCIUSER& user) {
  UsrLoaded loaded;
  C_COREINIFILE file(path.c_str());
  const std::string id = file.GETPROFILESTRING(kUserSection, "SecurityId", "");
  if (!id.empty() && user.CHECKSECURITYID(id.c_str(), nullptr)) {
    std::memcpy(user.m_szSecurityId, id.c_str(), 6);
    loaded.security_id = true;
  }
  const std::string message = file.GETPROFILESTRING(kUserSection, "WakeupMessage", kMissingKey);
  if (message != kMissingKey && user.CHECKWAKEUPMESSAGECHARS(message.c_str(), nullptr)) {
    char oem[kWakeUpLength + 1] = {};
    AnsiToOemBuff(message.c_str(), oem, static_cast<UINT>(message.size()));
    std::memcpy(user.m_szWakeUpMessage, oem, sizeof oem);
    loaded.wake_up = true;
  }
  return loaded;
}

}  // namespace rp258en
