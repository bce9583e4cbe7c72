// The restore default user settings dialog: chooses a market area's default
// files (welcome graphic, CLI logos, product profile, user settings,
// operator logo) from the product's directory of the station and hands
// their names to the default-user object, which sends them to the phone.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/product.h>

#include <string>

class C_RestoreDefaultsDialog : public C_CorePciBaseDialog {
 public:
  C_RestoreDefaultsDialog(C_31XPCIDEFAULTUSER& defaults, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL CheckPciError(UINT prompt_id) override;

  // The five parts, as the flash dialog and the factory values preset them.
  int m_bWelcomeMessage = 0, m_bUserSettings = 0, m_bProductProfiles = 0, m_bOperatorLogo = 0, m_bCliLogos = 0;

 private:
  // The name of one part's file, or empty when it is not restored.
  std::string PartFile(int checked, const std::string& base, const char* extension) const;

  C_31XPCIDEFAULTUSER& m_defaults;
  // Empty while the phone's designator is unknown: then no file is named.
  std::string m_strDirectory;
  std::string m_strSection;
  std::string m_strFileStart;
  std::string m_strProductNumber;
  int m_nMarket = -1;
};
