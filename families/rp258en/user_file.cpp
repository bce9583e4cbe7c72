#include "user_file.h"

#include "files/file_io.h"

#include <uicore/ini_file.h>

#include <plat/profile.h>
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

UsrSaved save_usr(const std::string& path, C_WPCIUSER& user, const std::optional<std::string>& wake_up_ansi) {
  UsrSaved saved;
  saved.security_id = user.CHECKSECURITYID(user.m_szSecurityId, nullptr) != 0;
  saved.wake_up = !wake_up_ansi || user.CHECKWAKEUPMESSAGECHARS(wake_up_ansi->c_str(), nullptr) != 0;
  // The file is replaced whole, readable by its owner only (it holds the
  // security code): nothing of an earlier file stays beside the new keys.
  plat::ProfileDocument doc(path.c_str(), /*fresh=*/true);
  if (saved.security_id) doc.set(kUserSection, "SecurityId", user.m_szSecurityId);
  if (saved.wake_up && wake_up_ansi)
    doc.set(kUserSection, "WakeupMessage", rq::files::profile_value(*wake_up_ansi).c_str());
  saved.file = doc.commit(/*owner_only=*/true);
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
