/*
 * Prepares the phone and the technician for a measurement that needs an external signal. The
 * prompt's frequency is worked out from the RF object's continuous-mode channel, the same one
 * set_continuous_channel sends, so that channel must not change between the two calls.
 */
#include "generator.h"

#include "app.h"
#include "resource.h"

#include <uicore/ini_file.h>

#include <cstdio>
#include <string>

namespace rp258en {

bool ask_generator(C_CoreDialog& dialog, C_WPCIRF& rf, UINT text_id, const char* key, kp270::Generator use) {
  C_CoreUiDllApp* ui = GetUiApp();
  C_270PCIMAIN& main = app().Main();
  const std::string section = std::string(main.GETPHONETYPESTRING()) + "LEVELS";
  const auto def = static_cast<float>(kp270::default_generator_level(use, main.GETCELLULARTYPE() == 1));
  const double level = C_COREINIFILE(ui->ProfileName().c_str()).GETPROFILEFLOAT(section.c_str(), key, def);
  const double frequency = kp270::generator_frequency(rf.GETRXFREQUENCY(rf.GETCONTMODECHANNEL()));
  return show_generator_prompt(dialog, text_id, text_id, frequency, level);
}

bool show_generator_prompt(C_CoreDialog& dialog, UINT text_id, UINT help_id, double frequency, double level) {
  C_CoreUiDllApp* ui = GetUiApp();
  char text[256];
  // The loaded string is the format itself: it must take two doubles, frequency first, and
  // anything past 255 characters is cut off.
  std::snprintf(text, sizeof text, ui->LoadText(text_id).c_str(), frequency, level);
  return ui->ShowMessageBox(text, dialog.GetTitle().c_str(), MB_OKCANCEL, help_id) == IDOK;
}

BOOL set_continuous_channel(C_CoreDialog& dialog, C_WPCIRF& rf) {
  C_CoreUiDllApp* ui = GetUiApp();
  ui->SetStatusMessage(dialog.GetTitle(), "Setting continuous mode channel...");
  const BOOL ok = rf.SETCONTMODECHANNELTOPHONE();
  // The status text is cleared on success and failure alike, before the error box opens.
  ui->SetStatusMessage("", "");
  if (!ok) ui->PromptError(IDS_SET_MODE_FAILED, dialog.GetTitle(), rf.GETSTATUSINDEX());
  return ok;
}

}  // namespace rp258en
