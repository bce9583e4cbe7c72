// The dialogs that set up the station: the operator login, the working
// directories, the general options and the manual choice of a product.
#pragma once

#include <dialogs/host.h>
#include <dialogs/vtdialog.h>

#include <string>

// Checks the operator id typed into the edit (its first three characters)
// against the validator's operator ids and logs the operator in. An empty
// text is accepted and leaves nobody logged in; an unknown id is refused
// with a message (string 52).
bool CheckOperatorId(DialogHost& host, HWND edit, C_ValidatorFile* validator);

// The login title line with the program's version and build date, when the
// three fit in 39 characters; otherwise the title as it is.
std::string LoginTitle(const std::string& title, const std::string& version, const std::string& date);

class C_DlgLogin : public VTDialog {
 public:
  C_DlgLogin(HWND parent, WORD template_id, DialogHost& host, C_ValidatorFile* validator, HINSTANCE module);
  void SetupWindow() override;
  void CmOk() override;

 private:
  DialogHost& host_;
  C_ValidatorFile* validator_;
  plat::fw::Edit operator_;
  plat::fw::Static title_;
};

class C_DlgDirectories : public VTDialog {
 public:
  C_DlgDirectories(HWND parent, HINSTANCE module);
  void SetupWindow() override;
  void CmOk() override;
  // Whether a new file can be made in the directory (DOS form, with its
  // trailing backslash): a file of a fresh name is created exclusively, then
  // removed. An existing file is never opened.
  static bool CanCreateFileIn(const std::string& directory);

 private:
  // In the order they are checked: IDData, Logs, FaultLog, Validation,
  // Images, Failed.
  plat::fw::Edit edits_[6];
};

class C_DlgOptions : public VTDialog {
 public:
  C_DlgOptions(HWND parent, WORD template_id, DialogHost& host, C_ValidatorFile* validator, HINSTANCE module);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void Error(UINT string_id, const std::string& suffix = {});
  DialogHost& host_;
  C_ValidatorFile* validator_;
  plat::fw::ComboBox language_;
  plat::fw::ComboBox port_;
  plat::fw::CheckBox rescan_;
  plat::fw::CheckBox kwx6_;
  plat::fw::CheckBox psn_hex_;
  plat::fw::Static operator_label_;
  plat::fw::Edit operator_;
  plat::fw::Edit period_;
  bool failed_ = false;
};

class C_DlgForceLoad : public VTDialog {
 public:
  C_DlgForceLoad(HWND parent, WORD template_id, DialogHost& host, HINSTANCE module);
  void SetupWindow() override;
  void CmOk() override;

 private:
  DialogHost& host_;
  plat::fw::ListBox products_;
};
