// The short code memory dialog: the phone book of the SIM or of the phone's
// own memory, read whole into a list, edited one entry at a time, written
// back whole, and kept in .scm files.
#pragma once

#include "files/scm_entry.h"

#include <uicore/common_dialogs.h>
#include <uicore/ini_file.h>

#include <kp31x/scm.h>

#include <functional>
#include <string>

namespace plat {
class ProfileDocument;
}

class C_CoreMessageDialog;

class C_ScmDialog : public C_CoreScmDialog {
 public:
  C_ScmDialog(C_31XPCISCM& scm, HWND parent);
  ~C_ScmDialog() override;

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL OnInitDialog() override;
  // Read all and write all entries of the chosen memory.
  void ReadFromPhone() override;
  void WriteToPhone() override;
  BOOL LoadFile(const std::string& path) override;
  BOOL SaveFile(const std::string& path) override;

  // One entry of an .scm (or .suc) file; FALSE, and error flag 0 set, for an
  // entry the file cannot hold. Needs no window.
  virtual BOOL ReadFileEntry(C_COREINIFILE& file, int index, kp31xen::ScmEntry* entry);
  // Into a document that the save commits once all entries are in.
  virtual BOOL WriteFileEntry(plat::ProfileDocument& doc, int index, const kp31xen::ScmEntry& entry);
  virtual std::string FormatLine(int index, const kp31xen::ScmEntry& entry);
  virtual kp31xen::ScmEntry ParseLine(const std::string& line);

  enum Error { kErrorFileFormat = 0, kErrorNumberChar = 3, kErrorNameChar = 4 };
  void SetError(int flag) { m_aErrors[flag] = 1; }
  WORD GetError(int flag) const { return m_aErrors[flag]; }
  void ClearErrors();

 private:
  void SetFields(const kp31xen::ScmEntry& entry);
  // A loading exchange that shows the dialog's own fields.
  void ShowFields();
  void ReplaceLine(int index, const std::string& text);
  void FitList();
  void OnMemory(WORD memory);
  void OnSelect();
  void OnFieldChanged();
  void CountEntries();
  // Runs `step` for every entry under a progress window (`title` first, then
  // `each` with the entry's number and the count); a false step or Cancel
  // stops the loop and leaves the data modified. True when every step ran.
  bool ForEachEntry(const char* title, const char* each, const std::function<bool(int)>& step);
  void Validate(plat::fw::DataExchange& dx);

  C_31XPCISCM& m_scm;
  std::string m_strName, m_strNumber, m_strLocation;
  unsigned m_nGroup = kp31xen::kNoGroup;
  WORD m_bShowOnly = 1;
  bool m_bLoading = false;
  WORD m_aErrors[5] = {};
  C_CoreMessageDialog* m_pProgress = nullptr;
};
