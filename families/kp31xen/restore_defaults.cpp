/*
 * Turns a market choice and five check boxes into the names of the default files that the control
 * object is to restore. At start-up the phone's designator gives both the directory beside the
 * profile file and the section that lists the markets. Each saving exchange then forms the five
 * names again, leaving a name empty when its part is not chosen. If the designator is not usable,
 * the directory stays empty, no file is named and the dialog does not become modified.
 */
#include "restore_defaults.h"

#include "app.h"
#include "info_ids.h"
#include "info_rules.h"

#include <uicore/ini_file.h>

#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <cstring>

namespace {

// The number of characters of a market's list text that enter the file names: "ABCDEFGHI" counts
// as "ABCDEFG".
constexpr std::size_t kMarketChars = 7;

void copy_name(char (&field)[256], const std::string& name) { std::snprintf(field, sizeof field, "%s", name.c_str()); }

// The designator as a directory and section name, or empty when the phone
// gave one that could steer a path elsewhere.
std::string safe_designator() {
  C_31XPCIMAIN& main = kp31xen::app().Main();
  const std::string name = main.GETPHONEDESIGNATORNAME();
  // The name must equal the designator as well as pass the character check; a mismatch is treated
  // as an unknown phone.
  if (name != main.GETPHONEDESIGNATOR() || !kp31xen::safe_name(name)) return "";
  return name;
}

}  // namespace

C_RestoreDefaultsDialog::C_RestoreDefaultsDialog(C_31XPCIDEFAULTUSER& defaults, HWND parent)
    : C_CorePciBaseDialog(IDD_RESTORE_DEFAULTS, uicore::wrap(defaults), parent), m_defaults(defaults) {
  m_bCloseOnStartFailure = 0;
  m_bLocalModeNeeded = 1;
  m_bReadAtStart = 1;
  for (int id : {IDC_RESTORE_WUG, IDC_RESTORE_CLI, IDC_RESTORE_PP, IDC_RESTORE_UI, IDC_RESTORE_OPERATOR_LOGO}) {
    // A click on a box runs a saving exchange at once, so the file names and the modified state
    // follow the boxes.
    OnCommand(id, [this] { UpdateData(true); });
  }
}

BOOL C_RestoreDefaultsDialog::OnInitDialog() {
  C_CorePciBaseDialog::OnInitDialog();
  C_CoreUiDllApp* app = GetUiApp();
  const std::string profile = app->ProfileName();
  const std::string designator = safe_designator();
  HWND markets = GetDlgItem(IDC_RESTORE_MARKETS);
  SendMessage(markets, LB_RESETCONTENT, 0, 0);
  if (!designator.empty()) {
    // The directory lies beside the profile file: "C:\data\main.ini" with designator "AB-1" gives
    // "C:\data\AB-1\". If the path has no separator, find_last_of gives npos, npos + 1 wraps to 0,
    // and the directory is relative.
    m_strDirectory = profile.substr(0, profile.find_last_of("\\/") + 1) + designator + "\\";
    m_strSection = designator + "_RESTOREFILES";
    C_COREINIFILE vardo(profile.c_str());
    m_strFileStart = vardo.GETPROFILESTRING(m_strSection.c_str(), "FileStart", "");
    for (int i = 1;; ++i) {
      const std::string key = "Market" + std::to_string(i);
      const std::string market = vardo.GETPROFILESTRING(m_strSection.c_str(), key.c_str(), "");
      // The keys run Market1, Market2 and so on, and the first empty one ends the list; entries
      // after a gap are not shown.
      if (market.empty()) break;
      SendMessage(markets, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(market.c_str()));
    }
    // The stored choice is a position in the list, so reordering the markets in the file changes
    // what it points to. Without a stored one the first market is taken.
    m_nMarket = vardo.GETPROFILEINT(m_strSection.c_str(), "LastSelection", 0);
  }
  UpdateData(false);
  return TRUE;
}

std::string C_RestoreDefaultsDialog::PartFile(int checked, const std::string& base, const char* extension) const {
  return checked ? base + extension : "";
}

void C_RestoreDefaultsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  // At most ten characters of this field serve as the product number when a product profile is
  // looked for.
  if (!dx.Saving()) m_strProductNumber.assign(m_defaults.m_szHwVersion, strnlen(m_defaults.m_szHwVersion, 10));
  C_CorePciBaseDialog::DoDataExchange(dx);
  dx.ListIndex(IDC_RESTORE_MARKETS, m_nMarket);
  dx.Check(IDC_RESTORE_WUG, m_bWelcomeMessage);
  dx.Check(IDC_RESTORE_UI, m_bUserSettings);
  dx.Check(IDC_RESTORE_PP, m_bProductProfiles);
  dx.Check(IDC_RESTORE_OPERATOR_LOGO, m_bOperatorLogo);
  dx.Check(IDC_RESTORE_CLI, m_bCliLogos);
  if (!dx.Saving()) return;

  std::string market;
  if (m_nMarket >= 0) {
    char text[256] = {};
    SendDlgItemMessage(IDC_RESTORE_MARKETS, LB_GETTEXT, m_nMarket, reinterpret_cast<LPARAM>(text));
    market.assign(text, strnlen(text, kMarketChars));
  }
  if (!m_strSection.empty()) {
    // The choice is remembered at every saving exchange that has a section, not just when the
    // restore is carried out; -1 is written when no market is selected.
    C_COREINIFILE(GetUiApp()->ProfileName().c_str())
        .SETPROFILEINT(m_strSection.c_str(), "LastSelection", static_cast<short>(m_nMarket));
  }
  // Without a designator to trust there is no directory: nothing is named.
  const bool known = !m_strDirectory.empty();
  // With FileStart "D" and market "EU" the base ends in "DEU", and PartFile adds the extension, as
  // in "DEU.wug".
  const std::string base = m_strDirectory + m_strFileStart + market;
  copy_name(m_defaults.m_szWugFile, known ? PartFile(m_bWelcomeMessage, base, ".wug") : "");
  copy_name(m_defaults.m_szCliFile, known ? PartFile(m_bCliLogos, base, ".cli") : "");
  copy_name(m_defaults.m_szUiFile, known ? PartFile(m_bUserSettings, base, ".ui") : "");
  copy_name(m_defaults.m_szOperatorLogoFile, known ? PartFile(m_bOperatorLogo, base, ".ope") : "");
  std::string profile;
  if (known && m_bProductProfiles) {
    // The four question marks stand for the number in front of the market. Unlike the other four
    // names, this one does not contain FileStart.
    profile = kp31xen::find_product_profile(m_strDirectory, market, m_strProductNumber,
                                            plat::path::list(m_strDirectory + "????" + market + ".pp"));
  }
  // Copying an empty name also clears the one left by an earlier exchange, so a part that is no
  // longer ticked is not restored.
  copy_name(m_defaults.m_szPpFile, profile);
  const bool any = m_bWelcomeMessage || m_bUserSettings || m_bProductProfiles || m_bOperatorLogo || m_bCliLogos;
  SetModified(known && any ? 1 : 0);
}

// These two statuses get a prompt of their own and count as handled; any other status is left to
// the base class.
BOOL C_RestoreDefaultsDialog::CheckPciError(UINT prompt_id) {
  const WORD status = m_defaults.GETSTATUS();
  // A default file missing or unreadable: say what to check.
  if (status != PCI_GENERAL_ERROR && status != PCI_FILE_ERROR) return C_CorePciBaseDialog::CheckPciError(prompt_id);
  GetUiApp()->PromptError(IDS_RESTORE_FAILED, GetTitle(), IDS_RESTORE_FAILED_WHY);
  return TRUE;
}
