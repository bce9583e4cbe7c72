/*
 * Ties each language's row to its display name and its resource module. LoadCommonModule loads the
 * module for the wanted code, or the English one, then builds a new C_LanguageTable from its
 * strings and selects the code in it. The row index links everything: it picks the code in
 * LanguageRows, the string number in the module and the entry in names_. DLLsAvailable answers
 * beforehand whether a language's files exist, without loading them.
 */
#include <app/language.h>

#include <app/file_names.h>
#include <app/settings.h>
#include <app/trace.h>

#include <plat/profile.h>
#include <plat/resource.h>
#include <plat/text.h>

#include <cctype>
#include <cstring>

namespace {

// The rows point at these lists instead of copying them, so they must live as long as the program.
const std::vector<const char*> kListA = {"NL", "FR", "SP", "IT", "EN", "GR", "PO", "SU"};
const std::vector<const char*> kListB = {"EN", "DK", "SV", "NO", "SU"};
const std::vector<const char*> kListC = {"EN", "JP"};
const std::vector<const char*> kListD = {"EN", "KO"};

constexpr UINT kLanguageNames = 5000;
constexpr UINT kLoadErrorCaption = 1100;
// The loader's error class is added to this: class 2 shows string 1103.
constexpr UINT kLoadErrorTexts = 1101;

}  // namespace

const std::vector<LanguageRow>& LanguageRows() {
  // The order is fixed by the modules' strings and by kEnglish: row 4 is English and its name is
  // string 5004. A row moved or inserted here would shift the names against the codes.
  static const std::vector<LanguageRow> rows = {
      {31, "NL", "Dutch", &kListA},      {33, "FR", "French", &kListA},    {34, "SP", "Spanish", &kListA},
      {39, "IT", "Italian", &kListA},    {44, "EN", "English", &kListA},   {45, "DK", "Danish", &kListB},
      {46, "SV", "Swedish", &kListB},    {47, "NO", "Norwegian", &kListB}, {49, "GR", "German", &kListA},
      {81, "JP", "Japanese", &kListC},   {82, "KO", "Korean", &kListD},    {86, "CH", "Chinese", &kListA},
      {88, "TN", "Taiwanese", &kListA},  {351, "PO", "Portuguese", &kListA}, {358, "SU", "Finnish", &kListB},
  };
  return rows;
}

C_LanguageTable::C_LanguageTable(HINSTANCE resource_module) {
  for (int i = 0; i < 15; ++i) LoadString(resource_module, kLanguageNames + i, names_[i], sizeof names_[i]);
}

bool C_LanguageTable::SelectByCode(const char* code) {
  if (!code) return false;
  char upper[3] = {};
  for (int i = 0; i < 2 && code[i]; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
  // At most two characters were copied above, so without this check "ENG" would select English.
  if (std::strlen(code) != 2) return false;
  const auto& rows = LanguageRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (std::strcmp(rows[i].code, upper) == 0) {
      current_ = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

// The comparison is exact, case included. A result of 0 does not tell an unknown name from the one
// already current.
int C_LanguageTable::SelectByName(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < 15; ++i) {
    if (std::strcmp(names_[i], name) == 0) {
      if (i == current_) return 0;
      current_ = i;
      return 1;
    }
  }
  return 0;
}

const char* C_LanguageTable::GetCode() const { return LanguageRows()[current_].code; }

// The result is a country of the table in each case, so GetOfferedCodes finds a list for it.
int C_LanguageTable::GetDefaultCountry() {
  const int country = static_cast<int>(GetProfileInt("intl", "iCountry", 44));
  for (const LanguageRow& row : LanguageRows()) {
    if (row.country == country) return country;
  }
  return 44;
}

std::vector<const char*> C_LanguageTable::GetOfferedCodes(int country) {
  for (const LanguageRow& row : LanguageRows()) {
    if (row.country == country) return *row.offered;
  }
  return {};
}

// Unlike SelectByCode this leaves the current row alone. The pointer leads into this table and
// ends with it, so it must not be kept across a LoadCommonModule call that succeeds.
const char* C_LanguageTable::GetNameByCode(const char* code) const {
  if (!code) return nullptr;
  const auto& rows = LanguageRows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (lstrcmpi(rows[i].code, code) == 0) return names_[i];
  }
  return nullptr;
}

std::string CommonModuleFile(const char* code) { return std::string("frmres") + code + ".dll"; }

bool LoadCommonModule(CommonModule& common) {
  DebugTrace("LoadCommonModule\n");
  // Runs while common.module still holds the old module, and before it is known whether the new
  // one loads, so the hook also runs when the old module ends up staying.
  if (common.before_replace) common.before_replace();
  // The present module stays in use until the new one is loaded.
  std::unique_ptr<C_ModuleLoader> previous = std::move(common.module);
  std::string file = CommonModuleFile(common.language_code);
  auto loader = std::make_unique<C_ModuleLoader>(file.c_str(), nullptr);
  if (!loader->IsLoaded()) {
    DebugTrace("can't load '%s', try EN", common.language_code);
    // The failed loader is dropped before English is tried; from here on, file and the error code
    // describe the English attempt.
    loader.reset();
    file = CommonModuleFile("EN");
    loader = std::make_unique<C_ModuleLoader>(file.c_str(), nullptr);
  }
  if (loader->IsLoaded()) {
    DebugTrace(" Loaded");
    common.module = std::move(loader);
    // This replaces the old table and its names. The previous module is freed on return, after the
    // new names have been read.
    common.languages = std::make_unique<C_LanguageTable>(common.module->GetModule());
    // After a fallback the wanted language is still selected: with "FR" and the English module,
    // French is current but its name comes from the English strings. An unknown code leaves
    // English current.
    common.languages->SelectByCode(common.language_code);
    lstrcpy(common.language_name, common.languages->GetName());
    return true;
  }
  char description[256];
  char caption[256];
  // The error text comes from the module that was in use, and from built-in text when this is the
  // first load.
  if (previous) {
    LoadString(previous->GetModule(), kLoadErrorTexts + loader->GetErrorCode(), description, sizeof description);
    LoadString(previous->GetModule(), kLoadErrorCaption, caption, sizeof caption);
  } else {
    lstrcpy(description, loader->GetErrorText());
    lstrcpy(caption, "DLL Load Error");
  }
  char text[512];
  wsprintf(text, "%s\n%s", file.c_str(), description);
  if (common.show_error) common.show_error(text, caption);
  // Until this line common.Get() gives nullptr, so show_error has to manage without the resource
  // module.
  common.module = std::move(previous);
  return false;
}

bool DLLsAvailable(const char* code, int check_library, const char* phone_type) {
  DebugTrace("DLLsAvailable\n");
  bool result = true;
  // A null code is tested as "" and fails, so the code below can use it as two letters.
  if (!app::IsLanguageCode(code ? code : "")) result = false;
  if (result && check_library == 1) {
    DebugTrace(" Check ui");
    DebugTrace(" NewPhoneType '%s'", phone_type ? phone_type : "");
    C_IniReader reader;
    char prefix[80];
    // phone_type names the product section. A missing prefix, or one stored as "None", means the
    // library cannot be there.
    if (!phone_type || reader.ReadUserInterface(phone_type, prefix, sizeof prefix) != kFound) {
      result = false;
    } else {
      // A prefix "KP31" with "EN" gives "KP31EN.dll".
      const std::string ui_file = std::string(prefix) + code + ".dll";
      DebugTrace("PhoneUIFile : %s\n", ui_file.c_str());
      result = app::ModuleFileExists(ui_file);
      DebugTrace("\nOpenFile returns %x\n", result ? 0u : 2u);
    }
  }
  if (result) {
    const std::string common_file = CommonModuleFile(code);
    DebugTrace("CommonFile : %s   -   ", common_file.c_str());
    result = app::ModuleFileExists(common_file);
    DebugTrace("OpenFile returns %x\n", result ? 0u : 2u);
  }
  DebugTrace(result ? " TRUE" : " FALSE");
  return result;
}

std::string MainHelpFile(const char* code) { return std::string(".\\WVHLP") + code + ".HLP"; }

std::string FamilyHelpFile(const char* ui_prefix, const char* code) {
  // The prefix is used as it stands, without the ".\" the other two help names begin with.
  return std::string(ui_prefix) + code + ".HLP";
}

std::string SwiftarHelpFile(const char* code) { return std::string(".\\SWFT") + code + ".HLP"; }

bool IsFamilyHelpContext(long context) {
  if (context < 0x8000) return true;  // 0, 4, every low id and negative contexts
  // 0x8000 to 0xAFFF falls between the ranges and gives false, as does 0xE000 and above apart from
  // the two values below.
  if (context >= 0xB000 && context <= 0xDFFF) return true;
  return context == 0xE020 || context == 0xE021;
}
