// The "SCM & User Settings" dialog (template 316): a customer's settings
// from the phone to a .suc file and back, for moving them to another phone.
// The graphic project's phones add their wake-up graphic (a .BMP beside the
// file) and their short code memory (section "SCM" of the file).
#pragma once

#include "graphic_button.h"

#include <uicore/dialog.h>

#include <rpab34/settings.h>

#include <optional>
#include <string>
#include <vector>

class C_RQUiDllWin;
namespace plat {
class ProfileDocument;
}

class C_RQScmUserSettingsDialog : public C_CorePciBaseDialog {
 public:
  C_RQScmUserSettingsDialog(C_RQPCIUSER& user, HWND parent);
  ~C_RQScmUserSettingsDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;  // phone to file
  void WriteToPhone() override;   // file to phone

  // File to the control objects; the control objects (and, for the short
  // code memory, the phone) to the file. TRUE when all went well.
  virtual BOOL ReadFile(const std::string& path);
  virtual BOOL WriteFile(const std::string& path);

  // Makes sure the file can be used (created for `create`) and replaces the
  // name by its full path.
  static BOOL CheckFileName(std::string* name, bool create);

 protected:
  // The graphic file beside the .suc file; none for the plain dialog.
  virtual bool CheckCompanion(bool create) { return (void)create, true; }
  // WriteFile in two steps: everything read from the phone composed into the
  // file's document (and the graphic's bytes), then the files replaced once
  // all of it came. A failure says itself and answers FALSE.
  virtual BOOL ComposeFile(plat::ProfileDocument& doc);
  virtual BOOL CommitFiles(plat::ProfileDocument& doc);
  void Progress(const char* text);
  // A phone that failed inside ReadFile or WriteFile is said at once, with
  // its status; the run then adds no file prompt of its own.
  void PhoneFailed(UINT prompt_id, UINT status_index);

  C_RQPCIUSER& m_user;
  std::string m_strFile;

 private:
  std::string Section() const;
  bool PrepareFiles(bool create);

  C_CoreMessageDialog* m_pProgress = nullptr;
  bool m_bPhoneFailureShown = false;
};

class C_QScmUserSettingsDialog : public C_RQScmUserSettingsDialog {
 public:
  C_QScmUserSettingsDialog(C_QPCIUSER& user, C_QPCISCM& scm, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL ReadFile(const std::string& path) override;

 protected:
  bool CheckCompanion(bool create) override;
  BOOL ComposeFile(plat::ProfileDocument& doc) override;
  BOOL CommitFiles(plat::ProfileDocument& doc) override;

 private:
  C_QPCIUSER& m_graphicUser;
  std::vector<BYTE> m_graphicFile;  // the .BMP composed by ComposeFile
  C_QPCISCM& m_scm;
  std::string m_strGraphicFile;
  C_BitmapBt m_graphic;
};

namespace rpab34en {
void add_suc_command(C_RQUiDllWin& window);
}
