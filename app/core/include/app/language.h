// The fifteen languages the station knows, the resource module of the
// current language (with English as the fallback), and the help file names.
#pragma once

#include <app/module_loader.h>

#include <plat/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct LanguageRow {
  int country;  // the host's country number (WIN.INI [intl] iCountry)
  const char* code;
  const char* english_name;
  const std::vector<const char*>* offered;  // codes offered for that country
};

// The rows in their fixed order; the row index is the language's index.
const std::vector<LanguageRow>& LanguageRows();

class C_LanguageTable {
 public:
  // Loads the display names (strings 5000 + index) of the module; the
  // current language is "EN".
  explicit C_LanguageTable(HINSTANCE resource_module);

  // Makes the row with the code (upper-cased) current; false when there is
  // none (the current row stays).
  bool SelectByCode(const char* code);
  // Makes the row with that display name current: 1 when this changed the
  // current row, 0 when the name is the current one or not in the table.
  int SelectByName(const char* name);
  const char* GetCode() const;
  const char* GetName() const { return names_[current_]; }
  int GetIndex() const { return current_; }
  // WIN.INI [intl] iCountry; 44 when missing or not in the table.
  static int GetDefaultCountry();
  // The codes offered for a country number (empty when none).
  static std::vector<const char*> GetOfferedCodes(int country);
  // The display name of a code, or nullptr.
  const char* GetNameByCode(const char* code) const;

 private:
  static constexpr int kEnglish = 4;
  char names_[15][40] = {};
  int current_ = kEnglish;
};

// The resource module and the language of the station.
struct CommonModule {
  std::unique_ptr<C_ModuleLoader> module;
  std::unique_ptr<C_LanguageTable> languages;
  char language_code[3] = "EN";
  char language_name[16] = "English";
  // Shows a load error (text, caption) in a message box with an OK button.
  std::function<void(const char* text, const char* caption)> show_error;
  // Runs before a module is replaced (the frame drops a menu of the old one).
  std::function<void()> before_replace;

  HINSTANCE Get() const { return module ? module->GetModule() : nullptr; }
};

// Loads "frmres" + the language code + ".dll", else the English module. The
// language code is kept either way. On failure the previous module (if any)
// stays and the error is shown; false.
bool LoadCommonModule(CommonModule& common);

// Whether the files of a language exist: with check_library 1 the
// user-interface library of the phone type found last (its product section's
// UserInterface prefix + code + ".dll"), and always the resource module.
bool DLLsAvailable(const char* code, int check_library, const char* phone_type);

// The resource module file of a language.
std::string CommonModuleFile(const char* code);

// Help files: the main one, a loaded family's, the number-programming module's.
std::string MainHelpFile(const char* code);
std::string FamilyHelpFile(const char* ui_prefix, const char* code);
std::string SwiftarHelpFile(const char* code);
// With a family loaded, whether help for this context goes to the family's file.
bool IsFamilyHelpContext(long context);
