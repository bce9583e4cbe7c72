// The "SCM & User Settings" dialog: a customer's settings (security code,
// wake-up message and graphic, alarm, menu settings, voice mailbox, the
// whole short code memory and the caller-group lists) from the phone to a
// .suc file with its .BMP and .BIN companions, and back to a phone. The
// flash dialog uses the same two file operations around a flash.
#pragma once

#include "bitmap_button.h"

#include <uicore/dialog.h>

#include <kp31x/scm.h>
#include <kp31x/user.h>

#include <string>

class C_ScmUserSettingsDialog : public C_CorePciBaseDialog {
 public:
  C_ScmUserSettingsDialog(C_31XPCIUSER& user, C_31XPCISCM& scm, HWND parent);
  ~C_ScmUserSettingsDialog() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  // Read Phone (phone to files) and Write Phone (files to phone).
  void ReadFromPhone() override;
  void WriteToPhone() override;

  // Files to the control objects and the phone; the control objects and
  // the phone to files. TRUE when all went well.
  virtual BOOL ReadFile(const std::string& path);
  virtual BOOL WriteFile(const std::string& path);

  // The .suc name and its companions' names.
  void SetFileNames(const std::string& path);
  // Opens the file (or creates it empty) and replaces the name by its full
  // path; the chosen name is used as it is.
  static BOOL CheckFileName(std::string* name, bool create);

  const std::string& FileName() const { return m_strFile; }
  const std::string& GraphicFileName() const { return m_strGraphicFile; }
  const std::string& ListFileName() const { return m_strListFile; }

 private:
  // The progress window's text for the next step; false when Cancel was pressed.
  bool Progress(const char* text);
  void OpenProgress(const char* text);
  void CloseProgress();
  std::string Section() const;
  bool PrepareFiles(bool create);

  C_31XPCIUSER& m_user;
  C_31XPCISCM& m_scm;
  std::string m_strFile, m_strGraphicFile, m_strListFile;
  C_CoreMessageDialog* m_pProgress = nullptr;
  C_BitmapBt m_graphic;
};
