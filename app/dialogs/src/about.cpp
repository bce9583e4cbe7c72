/*
 * Reads version resources and turns them into the lines of the about box. A version object loads
 * the whole resource block once, when it is constructed, and takes its first translation; later
 * queries use that translation to find their strings in the block. The dialog fills its list at
 * setup from three sources in turn: a fixed table of library names, the loaded phone library pair
 * and the modules named in the settings. All of them go through the same formatting step, and a
 * file without complete version information is left out silently.
 */
#include <dialogs/about.h>

#include <app/trace.h>

#include <plat/module.h>
#include <plat/resource.h>
#include <plat/text.h>

#include <cstdio>
#include <cstring>

const char* GetBuildDate() { return "Feb  9 1998"; }

// ---- Version information ----

C_VersionInfo::C_VersionInfo(HINSTANCE module) {
  // Starts empty, so that a failed name lookup ends in an object without information.
  char name[260] = "";
  GetModuleFileName(module, name, sizeof name);
  Read(name);
}

C_VersionInfo::C_VersionInfo(const char* file_name) { Read(file_name); }

void C_VersionInfo::Read(const char* file_name) {
  if (!file_name || !*file_name) return;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(file_name, &handle);
  if (size == 0) return;
  block_.resize(size);
  if (!GetFileVersionInfo(file_name, handle, size, block_.data())) {
    block_.clear();
    return;
  }
  void* value = nullptr;
  UINT length = 0;
  // The value must hold at least one pair of 16-bit words. Without a translation no string could
  // be looked up, so the block is dropped and the object counts as having no information.
  if (!VerQueryValue(block_.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    block_.clear();
    return;
  }
  WORD words[2];
  std::memcpy(words, value, sizeof words);
  // Stored as language, code page; read as one value the language comes first.
  translation_ = (static_cast<DWORD>(words[0]) << 16) | words[1];
}

bool C_VersionInfo::Get(const char* key, std::string& out) const {
  if (block_.empty()) return false;
  char path[64];
  // The strings lie under the translation as eight hex digits: language 0x0409 with code page
  // 0x04E4 gives \StringFileInfo\040904e4\ProductName. The longest key used, of 15 letters, needs
  // 41 of the 64 bytes.
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%08lx\\%s", static_cast<unsigned long>(translation_), key);
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block_.data(), path, &value, &length) || !value) return false;
  // The reported length may include the terminator; the text ends at the first zero or at that
  // length, whichever comes first.
  out.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
  return true;
}

// ---- About box ----

namespace {

const char* const kTable[] = {
    "FRMRES%s.DLL", "KTX.DLL",      "HLB_MMT.DLL", "KWX6.DLL", "TV_MMT.DLL", "SWIFTAR.DLL", "SWFT%s.DLL",
    "TAGPRINT.DLL", "GPIB%s.DLL",   "QLS8.DLL",    "UIQLS8%s.DLL", "QLS5.DLL", "QLX.DLL",
};

}  // namespace

vardoAboutDlg::vardoAboutDlg(HWND parent, WORD template_id, const char* ui_description, const char* fn_description,
                             HINSTANCE module, DialogHost& host)
    : VTDialog(parent, template_id, module),
      host_(host),
      title_(this, IDC_ABOUT_TITLE, 255),
      modules_(this, IDC_ABOUT_MODULES) {
  DebugTrace("vardoAboutDlg\n");
  DebugTrace("UI Message:");
  // Passed as an argument and not as the format, so a percent sign in a description is printed as
  // it is.
  DebugTrace("%s", ui_description ? ui_description : "");
  DebugTrace("\nFN Message:");
  DebugTrace("%s", fn_description ? fn_description : "");
}

std::vector<std::string> vardoAboutDlg::TableFiles(const char* language_code) {
  std::vector<std::string> files;
  for (const char* pattern : kTable) {
    std::string name = pattern;
    // With "EN", GPIB%s.DLL becomes GPIBEN.DLL; names without the mark stay as they are, and a
    // null code just removes the mark.
    if (auto at = name.find("%s"); at != std::string::npos) name.replace(at, 2, language_code ? language_code : "");
    files.push_back(name);
  }
  return files;
}

std::string vardoAboutDlg::ModuleLine(const char* file_name) {
  C_VersionInfo info(file_name);
  std::string internal, version, description;
  if (!info.GetInternalName(internal) || !info.GetFileVersion(version) || !info.GetFileDescription(description))
    return {};
  char line[300];
  // The internal name is padded or cut to exactly 16 characters; the tabs match the two stops set
  // in the list box.
  std::snprintf(line, sizeof line, "%-16.16s\t%s\t%s", internal.c_str(), version.c_str(), description.c_str());
  return line;
}

void vardoAboutDlg::AddLine(const char* file_name) {
  const std::string line = ModuleLine(file_name);
  if (!line.empty()) modules_.AddString(line);
}

void vardoAboutDlg::SetupWindow() {
  VTDialog::SetupWindow();
  const int stops[2] = {100, 136};
  SendMessage(modules_.GetHandle(), LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  // The cast selects the constructor that takes a module; null there means the program itself.
  C_VersionInfo program(static_cast<HINSTANCE>(nullptr));
  std::string name, version;
  if (program.GetProductName(name) && program.GetProductVersion(version)) {
    char text[128] = "";
    GetWindowText(title_.GetHandle(), text, sizeof text);
    title_.SetText(std::string(text) + " " + version + " (" + GetBuildDate() + ")");
  }
  // Room for two letters and the terminator, so a longer code is cut. EN stays when there is no
  // language table.
  char code[3] = "EN";
  if (C_LanguageTable* languages = host_.GetLanguageTable()) std::snprintf(code, sizeof code, "%s", languages->GetCode());
  for (const std::string& file : TableFiles(code)) AddLine(file.c_str());
  if (host_.IsPhoneLoaded()) {
    for (HINSTANCE m : {host_.GetUiModule(), host_.GetFnModule()}) {
      char file[260] = "";
      // A null handle must be skipped, because GetModuleFileName would then name the program
      // instead of a library.
      if (m && GetModuleFileName(m, file, sizeof file)) AddLine(file);
    }
  }
  if (C_StationSettings* settings = host_.GetSettings()) {
    for (int n = 1;; ++n) {
      char file[128];
      // Entries are numbered from 1 and the first one not found ends the loop, so those after a
      // gap are not listed.
      if (settings->ReadModuleInfo(n, file, sizeof file) != kFound) break;
      AddLine(file);
    }
  }
}
