#include "user_settings.h"

#include "user_file.h"

#include <uicore/app.h>
#include <uicore/ids.h>

#include <plat/text.h>
#include <plat/window.h>

#include <cstring>

namespace {

constexpr UINT kTemplate = 300;
constexpr UINT kStrInvalidSecurityId = 13020;
constexpr UINT kStrInvalidWakeUp = 13021;
constexpr int kSecurityEdit = 1025;
constexpr int kWakeUpEdit = 1023;
constexpr std::size_t kSecurityChars = 5;
constexpr std::size_t kWakeUpChars = 30;

// Saving over a file asks first; like every chooser of the station it
// keeps the current directory, which the station's own files are found by.
constexpr uicore::Chooser kUsrSave{true, "usr", "default.usr", 0x000E, uicore::kFilterUser};

}  // namespace

C_WUserSettingsDialog::C_WUserSettingsDialog(C_WPCIUSER& user, HWND parent)
    : C_CoreUserSettingsDialog(kTemplate, uicore::wrap(user), parent, kUsrSave), m_user(user) {
  // Until it is read, loaded or typed the wake-up message is none: a read
  // declined leaves it empty, which is no message to save or write.
  m_user.m_bWakeUpKnown = false;
  // An edit clears the last write's status as well: OK then writes afresh.
  OnNotify(kSecurityEdit, EN_CHANGE, [this] { OnEdit(nullptr); });
  OnNotify(kWakeUpEdit, EN_CHANGE, [this] { OnEdit(&m_user.m_bWakeUpKnown); });
}

void C_WUserSettingsDialog::OnEdit(bool* known) {
  // Were the dialog's own filling taken for an edit, every read or write
  // would leave it modified again, and OK would write anew instead of
  // closing.
  if (m_bFilling) return;
  if (known) *known = true;
  m_user.SETSTATUS(0);
  SetModified(1);
}

void C_WUserSettingsDialog::Refuse(UINT prompt_id, int field) {
  GetUiApp()->PromptError(prompt_id, GetTitle(), 0);
  HWND edit = GetDlgItem(field);
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 0, MAKELONG(0, 0xFFFF));
  throw plat::fw::ExchangeFailed();
}

void C_WUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_strSecurityId = m_user.m_szSecurityId;
    m_strMasterCode = m_user.m_szMasterCode;
    char ansi[sizeof m_user.m_szWakeUpMessage] = {};
    OemToAnsi(m_user.m_szWakeUpMessage, ansi);
    m_strWakeupMessage = ansi;
  }
  C_CoreUserSettingsDialog::DoDataExchange(dx);
  // Filled again here with their limits: the dialog's own filling, as in the base.
  m_bFilling = !dx.Saving();
  dx.Text(kSecurityEdit, m_strSecurityId);
  dx.MaxChars(m_strSecurityId, kSecurityChars);
  dx.Text(kWakeUpEdit, m_strWakeupMessage);
  dx.MaxChars(m_strWakeupMessage, kWakeUpChars);
  m_bFilling = false;
  if (!dx.Saving()) return;
  if (!m_user.CHECKSECURITYID(m_strSecurityId.c_str(), nullptr)) Refuse(kStrInvalidSecurityId, kSecurityEdit);
  std::memcpy(m_user.m_szSecurityId, m_strSecurityId.c_str(), kSecurityChars + 1);
  if (!m_user.CHECKWAKEUPMESSAGECHARS(m_strWakeupMessage.c_str(), nullptr)) Refuse(kStrInvalidWakeUp, kWakeUpEdit);
  char oem[kWakeUpChars + 1] = {};
  AnsiToOemBuff(m_strWakeupMessage.c_str(), oem, static_cast<UINT>(m_strWakeupMessage.size()));
  std::memcpy(m_user.m_szWakeUpMessage, oem, sizeof oem);
}

BOOL C_WUserSettingsDialog::SaveFile(const std::string& path) {
  const rp258en::UsrSaved saved =
      rp258en::save_usr(path, m_user, m_user.m_bWakeUpKnown ? std::optional(m_strWakeupMessage) : std::nullopt);
  if (!saved.security_id) GetUiApp()->PromptError(kStrInvalidSecurityId, GetTitle(), 0);
  if (!saved.wake_up) GetUiApp()->PromptError(kStrInvalidWakeUp, GetTitle(), 0);
  // A file that could not be written is told by the Save File button.
  return saved.file ? TRUE : FALSE;
}

BOOL C_WUserSettingsDialog::LoadFile(const std::string& path) {
  const rp258en::UsrLoaded loaded = rp258en::load_usr(path, m_user);
  if (loaded.wake_up) m_user.m_bWakeUpKnown = true;
  // What was valid is taken even when the rest is not.
  if (loaded.any()) SetModified(1);
  return loaded.all();
}
