// The short code memory editor of the graphic project's phones (template
// 134): all entries read into a list, edited one at a time, written back,
// and saved to or loaded from an SCM file.
#pragma once

#include "files/scm_file.h"

#include <uicore/common_dialogs.h>

#include <rpab34/settings.h>

#include <string>
#include <vector>

class C_RQUiDllWin;

class C_QScmDialog : public C_CoreScmDialog {
 public:
  C_QScmDialog(C_QPCISCM& scm, HWND parent);
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL OnInitDialog() override;
  void ReadFromPhone() override;  // all entries
  void WriteToPhone() override;   // all entries
  BOOL LoadFile(const std::string& path) override;
  BOOL SaveFile(const std::string& path) override;

  std::string FormatLine(WORD index, const std::string& number, const std::string& name) const;
  void ShowErrors();

 protected:
  void OnSelChange();
  // The dialog's own fields shown, the control object's entry untouched.
  void ShowFields();
  // One entry's list line into the dialog's fields, shown and stored.
  void TakeLine(WORD index);
  void ReplaceLine(WORD index, const std::string& line);
  void BeginLoop(const char* text);
  // True when the loop should stop here (Cancel pressed).
  bool Progress(const char* format, WORD index, WORD count);
  void EndLoop();

  C_QPCISCM& m_scm;
  std::string m_strName, m_strNumber, m_strLocation;
  WORD m_bShowOnly = 1;
  rq::scm::Errors m_errors;
  // Entries whose contents are known (read, loaded or edited): writing all
  // would blank the others in the phone.
  std::vector<bool> m_known;
  C_CoreMessageDialog* m_pMessage = nullptr;
  bool m_bExchanging = false;
};

namespace rpab34en {
// The short code memory command.
void add_scm_command(C_RQUiDllWin& window);
}  // namespace rpab34en
