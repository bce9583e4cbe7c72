// The product profile (template 303): the options of the phone's settings
// word in a list, the values of the selected one in a drop list, and the
// product profile file (.pps). The KP270 phones show only the options of
// their visibility table.
#pragma once

#include <uicore/common_dialogs.h>

#include <rp258/kp270.h>
#include <rp258/settings.h>

#include <string>
#include <vector>

class C_WUiDllWin;

class C_WProductProfileDialog : public C_CoreProductProfileDialog {
 public:
  C_WProductProfileDialog(C_WPCIPPS& pps, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SaveFile(const std::string& path) override;
  BOOL LoadFile(const std::string& path) override;

  // The option's label followed by the text of its value.
  std::string GetItemLine(WORD option);
  std::string GetValueText(WORD option, WORD value) const;

 protected:
  // `options`: the options the list shows, one line each in this order.
  C_WProductProfileDialog(C_WPCIPPS& pps, HWND parent, std::vector<WORD> options);
  // The option the list line stands for; -1 for none.
  virtual int OptionOfLine(int line) const;
  // The line to select when the list is filled (-1: none).
  virtual int FirstSelection() const { return -1; }

  C_WPCIPPS& m_pps;
  std::vector<WORD> m_options;
  std::vector<std::string> m_labels;  // by option
};

class C_270ProductProfileDialog : public C_WProductProfileDialog {
 public:
  C_270ProductProfileDialog(C_270PCIPPS& pps, HWND parent);

 protected:
  // With no line selected the first visible option is the one shown.
  int OptionOfLine(int line) const override;
  int FirstSelection() const override { return 0; }
};

namespace rp258en {
// Product Profile (32844), with the dialog of the class set the phone takes.
void add_product_profile_command(C_WUiDllWin& window);
}  // namespace rp258en
