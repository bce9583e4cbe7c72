#include "user_texts.h"

#include <plat/profile.h>

#include <algorithm>
#include <string>

namespace kp31xen {

namespace {
constexpr std::size_t kSecurityChars = 5;
constexpr std::size_t kMessageChars = 52;
// No stored value reads back as this (a control character is no text of ours).
constexpr char kMissingKey[] = "\x01";
}  // namespace

bool load_user_texts(C_COREINIFILE& file, C_31XPCIUSER& user) {
  const std::string security = file.GETPROFILESTRING(kUserSection, "SecurityId", "");
  if (!security.empty()) user.SETSECURITYID(security.substr(0, kSecurityChars).c_str());
  // An empty message is the file's too: only a file without the key leaves
  // the message the object had.
  const std::string message = file.GETPROFILESTRING(kUserSection, "WakeupMessage", kMissingKey);
  if (message != kMissingKey) user.SETWAKEUPMESSAGE(message.substr(0, kMessageChars).c_str());
  return !security.empty();
}

bool save_user_texts(plat::ProfileDocument& doc, C_31XPCIUSER& user) {
  const bool id = doc.set(kUserSection, "SecurityId", user.m_szSecurityId);
  const bool message = doc.set(kUserSection, "WakeupMessage", plat::profile_value(user.m_szWakeUpMessage).c_str());
  return id && message;
}

void copy_graphic(const C_BitmapBt& button, C_31XPCIUSER& user) {
  const std::vector<BYTE>& bits = button.Bits();
  std::copy(bits.begin(), bits.begin() + std::min<std::size_t>(bits.size(), user.GETSIZE()), user.m_pPicture);
}

}  // namespace kp31xen
