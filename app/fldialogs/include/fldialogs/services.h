// What the fault-log dialogs use of the running station: the resource
// module, vardo.ini, the validation lists, the language, the status bar, the
// message dialogs, the fault log's settings and the loaded phone library pair.
// The main frame fills one; tests fill their own.
#pragma once

#include <fldialogs/prompts.h>

#include <app/settings.h>
#include <app/validator.h>
#include <faultlog/env.h>

#include <plat/types.h>

#include <functional>
#include <string>

namespace fl {

struct Services {
  HWND main_window = nullptr;
  HINSTANCE module = nullptr;            // the resource module
  C_StationSettings* settings = nullptr;  // the application's vardo.ini object
  C_ValidatorFile* validator = nullptr;
  std::string language = "EN";
  FaultLogEnv env;  // for the dialogs' own fault-log objects
  Prompts prompts;
  // Shows a status text; nullptr restores the default one.
  std::function<void(const char*)> status;
  // The loaded library pair: its phone type, and READFAULTLOGDATA into a
  // zeroed 94-byte record (true when it was filled). Empty when none is loaded.
  std::string phone_type;
  std::function<bool(char* record)> read_phone_record;

  bool IsPairLoaded() const { return static_cast<bool>(read_phone_record); }
  std::string String(UINT id) const { return prompts.String(id); }
  void Status(const char* text) const {
    if (status) status(text);
  }
  void StatusString(UINT id) const { Status(String(id).c_str()); }
};

// Status text and wait cursor for the life of the object.
class BusyScope {
 public:
  BusyScope(const Services& services, UINT status_id);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  const Services& services_;
  HCURSOR old_;
};

// The trimmed text of a dialog control, at most `max` characters.
std::string ItemText(HWND dialog, int id, std::size_t max = 300);
void SetItemText(HWND dialog, int id, const std::string& text);
std::string TrimRight(std::string text);
// A combo box's list from a validation list: code + " " + description for
// each node, after an optional first item.
void FillCodeList(HWND combo, const ValidationCode* head, const std::string& first);
// Shows a code in a combo box: selects the item that is the code or begins
// with the code and a blank, else sets the text.
void ShowComboText(HWND combo, const std::string& text);
// The text up to its first blank; a single blank when nothing is left.
std::string CodeOf(const std::string& item);

}  // namespace fl
