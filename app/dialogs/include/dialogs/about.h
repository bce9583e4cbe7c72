// The version information of the station's files and the about box that
// lists them.
#pragma once

#include <dialogs/host.h>
#include <dialogs/vtdialog.h>

#include <memory>
#include <string>
#include <vector>

// The build date of the program, "Feb  9 1998" in form.
const char* GetBuildDate();

class C_VersionInfo {
 public:
  // From a module: its file (nullptr: the program).
  explicit C_VersionInfo(HINSTANCE module);
  // From a file name ("KTX.DLL", or a path into the program directory).
  explicit C_VersionInfo(const char* file_name);

  bool HasInfo() const { return !block_.empty(); }
  // language id * 65536 + code page of the first translation.
  DWORD GetTranslation() const { return translation_; }
  bool GetProductName(std::string& out) const { return Get("ProductName", out); }
  bool GetProductVersion(std::string& out) const { return Get("ProductVersion", out); }
  bool GetInternalName(std::string& out) const { return Get("InternalName", out); }
  bool GetFileVersion(std::string& out) const { return Get("FileVersion", out); }
  bool GetFileDescription(std::string& out) const { return Get("FileDescription", out); }

 private:
  void Read(const char* file_name);
  bool Get(const char* key, std::string& out) const;
  std::vector<char> block_;
  DWORD translation_ = 0;
};

class vardoAboutDlg : public VTDialog {
 public:
  vardoAboutDlg(HWND parent, WORD template_id, const char* ui_description, const char* fn_description,
                HINSTANCE module, DialogHost& host);
  void SetupWindow() override;
  // The line of one file, or "" when its version information lacks a value.
  static std::string ModuleLine(const char* file_name);
  // The files of the table with the language code filled in.
  static std::vector<std::string> TableFiles(const char* language_code);

 private:
  void AddLine(const char* file_name);
  DialogHost& host_;
  plat::fw::Static title_;
  plat::fw::ListBox modules_;
};
