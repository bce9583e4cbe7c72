// The Quick Info window (modeless, template 132) and Quick Testing
// (template 110): the RF object's state shown and set.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/rf.h>

#include <string>

namespace rp258en {

// What the RF windows offer on a hardware project's phones: the KP381
// phones tune their AFC in Quick Testing and have a TX power base level of
// their own; the KP270 phones have neither (their base level is their test
// level).
struct RfProject {
  bool afc;
  bool base_level;
};
inline constexpr RfProject kKp381Rf{true, true};
inline constexpr RfProject kKp270Rf{false, false};

}  // namespace rp258en

class C_WQuickInfoDialog : public C_CoreQuickInfoDialog {
 public:
  C_WQuickInfoDialog(C_WPCIRF& rf, HWND parent, rp258en::RfProject project = rp258en::kKp381Rf);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // The window's place is kept under one key whatever view it shows.
  std::string GetTitle() override;

 private:
  C_WPCIRF& m_rf;
  rp258en::RfProject m_project;
};

class C_WQuickTestingDialog : public C_CoreQuickTestingDialog {
 public:
  C_WQuickTestingDialog(C_WPCIRF& rf, HWND parent, rp258en::RfProject project = rp258en::kKp381Rf);
  BOOL OnInitDialog() override;
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void SaveDefaults() override;
  void LoadDefaults() override;
  virtual std::string GetLevelText(WORD index);

 private:
  void LoadFromRf();
  void PassToRf();
  C_WPCIRF& m_rf;
  rp258en::RfProject m_project;
  // Without an AFC to tune it is never loaded: every write sets the AFC 0.
  int m_nAfc = 0, m_nAgc = 0;
  unsigned m_nChannel = 0, m_nContChannel = 0, m_nMonChannel = 0;
};

