// The settings dialogs that carry their values to and from files: user
// settings (.usr) and the product profile and hardware settings (.pps).
#pragma once

#include "files/profile_file.h"
#include "files/user_file.h"

#include <uicore/common_dialogs.h>

#include <rpab34/settings.h>

#include <string>
#include <vector>

class C_RQUiDllWin;

// ---- User settings (template 105) ----

class C_RQUserSettingsDialog : public C_CoreUserSettingsDialog {
 public:
  C_RQUserSettingsDialog(C_RQPCIUSER& user, HWND parent, UINT template_id = 105);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

 protected:
  C_RQPCIUSER& m_user;
};

// ---- Product profile and hardware settings (template 129) ----

class C_RQProductProfileDialog : public C_CoreProductProfileDialog {
 public:
  C_RQProductProfileDialog(C_RQPCIPPS& pps, HWND parent,
                           rq::files::ProfileTable table = rq::files::ProfileTable::kRq);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

  // Item i's label and the line the list shows for it.
  std::string Label(WORD item) const;
  std::string Line(WORD item);

 protected:
  std::string OptionText(WORD item, WORD value) const;
  std::vector<std::string> Labels() const;
  void FillList();
  void FillOptions();

  C_RQPCIPPS& m_pps;
  rq::files::ProfileTable m_table;
  int m_nSelection = 0;
};

class C_QProductProfileDialog : public C_RQProductProfileDialog {
 public:
  C_QProductProfileDialog(C_QPCIPPS& pps, HWND parent);
};

class C_RQHwSettingsDialog : public C_RQProductProfileDialog {
 public:
  C_RQHwSettingsDialog(C_RQPCIHWSETTINGS& hw, HWND parent);
  BOOL OnInitDialog() override;
};

namespace rpab34en {
// The fields of the user settings object that its files carry; a load
// marks what it gave a value as known to the object.
inline rq::files::UserSettings user_fields(C_RQPCIUSER& user) {
  return {user.m_szSecurityCode,  user.m_szWakeUp,       user.m_pMenu,      user.m_nMenuLast,
          &user.m_bSecurityCodeKnown, &user.m_bWakeUpKnown, user.m_pMenuKnown};
}
// True when the phone, a file or the technician gave any of the fields.
inline bool any_known(const rq::files::UserSettings& fields) {
  if (*fields.security_id_known || *fields.wake_up_known) return true;
  for (unsigned i = 0; i <= fields.menu_last; ++i)
    if (fields.menu_known[i]) return true;
  return false;
}
inline constexpr char kNothingToSave[] =
    "Nothing was read from the phone, loaded from a file or typed. Nothing was saved.";
// The user settings, product profile and hardware settings commands.
void add_settings_commands(C_RQUiDllWin& window);
}  // namespace rpab34en
