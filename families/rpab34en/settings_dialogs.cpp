// User settings, product profile and hardware settings, with their files.
#include "settings_dialogs.h"

#include "app.h"
#include "field_text.h"
#include "commands.h"
#include "files/user_file.h"
#include "graphic_user_dialog.h"
#include "resource.h"

#include <plat/text.h>
#include <uicore/ids.h>

#include <plat/window.h>

#include <algorithm>
#include <cstring>

// ---- User settings ----

C_RQUserSettingsDialog::C_RQUserSettingsDialog(C_RQPCIUSER& user, HWND parent, UINT template_id)
    : C_CoreUserSettingsDialog(template_id, uicore::wrap(user), parent), m_user(user) {
  // What could not be read stays shown, to be loaded from a file or typed.
  m_bCloseOnStartFailure = 0;
  // Nothing is known until the phone, a file or the technician gives it: a
  // declined read leaves every field unknown, so neither a save nor OK
  // stores the empty fields as values.
  m_user.m_bSecurityCodeKnown = m_user.m_bWakeUpKnown = false;
  std::fill_n(m_user.m_pMenuKnown, m_user.m_nMenuLast + 1, false);
}

void C_RQUserSettingsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    m_strSecurityId = m_user.m_szSecurityCode;
    m_strMasterCode = m_user.m_szUiText;
    char ansi[sizeof m_user.m_szWakeUp] = {};
    OemToAnsi(m_user.m_szWakeUp, ansi);
    m_strWakeupMessage = ansi;
  }
  C_CoreUserSettingsDialog::DoDataExchange(dx);
  if (dx.Saving()) {
    std::string oem(m_strWakeupMessage.size() + 1, '\0');
    AnsiToOem(m_strWakeupMessage.c_str(), oem.data());
    oem.resize(std::strlen(oem.c_str()));
    // A field the user changed holds a value to write, even where the read
    // got none; one left as it was keeps its flag.
    const std::string id = m_strSecurityId.substr(0, sizeof m_user.m_szSecurityCode - 1);
    const std::string wake = oem.substr(0, sizeof m_user.m_szWakeUp - 1);
    if (id != m_user.m_szSecurityCode) m_user.m_bSecurityCodeKnown = true;
    if (wake != m_user.m_szWakeUp) m_user.m_bWakeUpKnown = true;
    rpab34en::store_text(m_user.m_szSecurityCode, id);
    rpab34en::store_text(m_user.m_szWakeUp, wake);
  }
}

BOOL C_RQUserSettingsDialog::SaveFile(const std::string& path) {
  const auto fields = rpab34en::user_fields(m_user);
  if (!rpab34en::any_known(fields)) {
    MessageBox(GetHandle(), rpab34en::kNothingToSave, GetTitle().c_str(), MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
  }
  // A file that could not be written is told by the Save File button.
  return rq::files::save_user_settings(path, fields) ? TRUE : FALSE;
}

BOOL C_RQUserSettingsDialog::LoadFile(const std::string& path) {
  auto fields = rpab34en::user_fields(m_user);
  return rq::files::load_user_settings(path, fields, rq::files::MenuRule::kMissingFails);
}

// ---- Product profile ----

C_RQProductProfileDialog::C_RQProductProfileDialog(C_RQPCIPPS& pps, HWND parent, rq::files::ProfileTable table)
    : C_CoreProductProfileDialog(129, uicore::wrap(pps), parent), m_pps(pps), m_table(table) {
}

std::string C_RQProductProfileDialog::Label(WORD item) const {
  return GetUiApp()->LoadText(rq::files::first_label_id(m_table) + item);
}

std::string C_RQProductProfileDialog::OptionText(WORD item, WORD value) const {
  const rq::files::PhoneKind phone{rpab34en::project(), WORD(rpab34en::gsm() ? 8 : 9), rpab34en::revision(),
                                   rpab34en::kTraits.display_driver_other};
  return rq::files::option_text(m_table, item, value, phone);
}

std::string C_RQProductProfileDialog::Line(WORD item) { return Label(item) + OptionText(item, m_pps.GETVALUE(item)); }

std::vector<std::string> C_RQProductProfileDialog::Labels() const {
  std::vector<std::string> labels;
  for (WORD i = 0; i < m_pps.m_nOptions; ++i) labels.push_back(Label(i));
  return labels;
}

void C_RQProductProfileDialog::FillList() {
  HWND list = GetDlgItem(1002);
  int selection = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  const int lines = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  if (lines <= 0) {
    for (WORD i = 0; i < m_pps.m_nOptions; ++i)
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Line(i).c_str()));
    selection = 0;
  } else {
    for (int i = 0; i < lines; ++i) {
      SendMessage(list, LB_DELETESTRING, i, 0);
      SendMessage(list, LB_INSERTSTRING, i, reinterpret_cast<LPARAM>(Line(WORD(i)).c_str()));
    }
  }
  if (selection < 0) selection = 0;
  SendMessage(list, LB_SETCURSEL, selection, 0);
  m_nSelection = selection;
}

void C_RQProductProfileDialog::FillOptions() {
  HWND options = GetDlgItem(1003);
  SendMessage(options, CB_RESETCONTENT, 0, 0);
  const WORD item = WORD(m_nSelection);
  for (WORD v = 0; v < m_pps.GETOPTIONCOUNT(item); ++v)
    SendMessage(options, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(OptionText(item, v).c_str()));
  m_nOption = m_pps.GETVALUE(item);
}

void C_RQProductProfileDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  if (!dx.Saving()) {
    FillList();
    FillOptions();
  }
  C_CoreProductProfileDialog::DoDataExchange(dx);
  if (dx.Saving() && m_nOption >= 0) m_pps.SETVALUE(WORD(m_nSelection), WORD(m_nOption));
}

BOOL C_RQProductProfileDialog::SaveFile(const std::string& path) {
  std::vector<WORD> values;
  for (WORD i = 0; i < m_pps.m_nOptions; ++i) values.push_back(m_pps.GETVALUE(i));
  return rq::files::save_profile_file(path, Labels(), values) ? TRUE : FALSE;
}

BOOL C_RQProductProfileDialog::LoadFile(const std::string& path) {
  std::vector<WORD> values, counts;
  for (WORD i = 0; i < m_pps.m_nOptions; ++i) {
    values.push_back(m_pps.GETVALUE(i));
    counts.push_back(m_pps.GETOPTIONCOUNT(i));
  }
  // A value an option does not have would be cut under the option's bits
  // or stored as an option that does not exist: the file is refused.
  const bool ok = rq::files::load_profile_file(path, Labels(), values, counts);
  for (WORD i = 0; i < m_pps.m_nOptions; ++i) m_pps.SETVALUE(i, values[i]);
  return ok;
}

C_QProductProfileDialog::C_QProductProfileDialog(C_QPCIPPS& pps, HWND parent)
    : C_RQProductProfileDialog(pps, parent, rq::files::ProfileTable::kQ) {}

C_RQHwSettingsDialog::C_RQHwSettingsDialog(C_RQPCIHWSETTINGS& hw, HWND parent)
    : C_RQProductProfileDialog(hw, parent, rq::files::ProfileTable::kHw) {}

BOOL C_RQHwSettingsDialog::OnInitDialog() {
  SetCaption("HW Settings");
  return C_RQProductProfileDialog::OnInitDialog();
}

// ---- Commands ----

namespace rpab34en {

void add_settings_commands(C_RQUiDllWin& window) {
  // The phones of the graphic project keep their own classes of both kinds.
  // A project the library does not know gets neither.
  window.OnCommand(ID_USER_SETTINGS, [] {
    const SettingsKind kind = project_policy(project()).user;
    if (kind == SettingsKind::kExtended) run_dialog<C_QPCIUSER, C_QUserSettingsDialog>();
    else if (kind == SettingsKind::kPlain) run_dialog<C_RQPCIUSER, C_RQUserSettingsDialog>();
  });
  window.OnCommand(ID_PRODUCT_PROFILE, [] {
    const SettingsKind kind = project_policy(project()).profile;
    if (kind == SettingsKind::kExtended) run_dialog<C_QPCIPPS, C_QProductProfileDialog>();
    else if (kind == SettingsKind::kPlain) run_dialog<C_RQPCIPPS, C_RQProductProfileDialog>();
  });
  window.OnCommand(ID_HW_SETTINGS, [] { run_dialog<C_RQPCIHWSETTINGS, C_RQHwSettingsDialog>(); });
}

}  // namespace rpab34en
