// How the fault-log dialogs and their file objects talk to the technician:
// the message dialogs of the resource module (templates 10500 to 10800) and
// its strings. The dialogs use the station's message dialogs; the file
// objects' tests put recorders in their place.
#pragma once

#include <plat/types.h>

#include <functional>
#include <string>

namespace fl {

inline constexpr WORD kTemplateInput = 10500;     // a line of input, OK and Cancel
inline constexpr WORD kTemplateQuestion = 10600;  // OK and Cancel
inline constexpr WORD kTemplateError = 10700;     // OK
inline constexpr WORD kTemplateNotice = 10800;    // OK

struct Prompts {
  // A message dialog; 1 when the technician pressed OK.
  std::function<int(WORD template_id, const std::string& title, const std::string& text, long help)> message;
  // The input form: true and the typed text (at most 50 characters) on OK.
  std::function<bool(const std::string& title, const std::string& prompt, long help, std::string& typed)> input;
  // A string of the resource module ("" when it has none).
  std::function<std::string(UINT id)> string;

  int Message(WORD template_id, const std::string& title, const std::string& text, long help = 0) const {
    return message ? message(template_id, title, text, help) : 0;
  }
  bool Input(const std::string& title, const std::string& prompt, long help, std::string& typed) const {
    return input ? input(title, prompt, help, typed) : false;
  }
  std::string String(UINT id) const { return string ? string(id) : std::string(); }
};

// The station's message dialogs and the module's strings, over a parent window.
Prompts StationPrompts(HWND parent, HINSTANCE module);

}  // namespace fl
