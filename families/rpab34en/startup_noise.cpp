#include "startup_noise.h"

#include "app.h"
#include "commands.h"
#include "dialogs.h"
#include "resource.h"

#include <plat/window.h>

namespace {
constexpr UINT kStartUpList = 1007;
constexpr UINT kStartUpOn = 1014;
constexpr UINT kStartUpOff = 1015;
constexpr UINT kNoiseRadio = 1011;
constexpr UINT kNoisePrompt = 13278;
}  // namespace

// ---- Start-up self tests ----

C_RQStartUpSelfTestsDialog::C_RQStartUpSelfTestsDialog(C_RQPCISTUPSTS& tests, HWND parent)
    : C_CoreStartUpSelfTestsDialog(uicore::wrap(tests), parent), m_tests(tests) {}

std::string C_RQStartUpSelfTestsDialog::GetItemText(int item) {
  if (item < 0 || item >= rpab34en::kStartUpTests) return "";
  return rpab34en::start_up_line(item, Flag(item));
}

void C_RQStartUpSelfTestsDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  HWND list = GetDlgItem(kStartUpList);
  const int selected = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (selected >= 0) m_nItem = selected;
  if (!dx.Saving()) {
    // The lines are made anew so that a switched test shows its new state.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < rpab34en::kStartUpTests; ++i) {
      const std::string line = GetItemText(i);
      SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SendMessage(list, LB_SETCURSEL, m_nItem, 0);
    const bool on = Flag(m_nItem) != 0;
    CheckDlgButton(hwnd_, kStartUpOn, on ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(hwnd_, kStartUpOff, on ? BST_UNCHECKED : BST_CHECKED);
  }
  C_CoreStartUpSelfTestsDialog::DoDataExchange(dx);
  if (dx.Saving()) Flag(m_nItem) = IsDlgButtonChecked(hwnd_, kStartUpOn) == BST_CHECKED ? 1 : 0;
}

// ---- Noise sensitivity ----

C_RQNoiseSensDialog::C_RQNoiseSensDialog(C_RQPCINOISESENS& noise, HWND parent)
    : C_CoreNoiseSensDialog(115, uicore::wrap(noise), parent), m_noise(noise) {
  m_bLocalModeNeeded = 1;
  m_bRefreshQuickInfo = 1;
}

void C_RQNoiseSensDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CoreNoiseSensDialog::DoDataExchange(dx);
  // The phone measures the noise burst or the signal, as the radio chose.
  if (dx.Saving()) m_noise.m_nBurst = IsDlgButtonChecked(hwnd_, kNoiseRadio) == BST_CHECKED ? 1 : 0;
}

BOOL C_RQNoiseSensDialog::SetTestOn() {
  const float level = rpab34en::level_setting("NoiseSensitivity", -92.0f);
  // Cancel ends the dialog before the test is switched on.
  if (!rpab34en::generator_prompt(*this, kNoisePrompt, level)) return FALSE;
  return C_CorePciBaseDialog::SetTestOn();
}

namespace rpab34en {

void add_startup_noise_commands(C_RQUiDllWin& window) {
  window.OnCommand(ID_STARTUP_SELF_TESTS, [] { run_dialog<C_RQPCISTUPSTS, C_RQStartUpSelfTestsDialog>(); });
  window.OnCommand(ID_NOISE_SENSITIVITY, [] { run_dialog<C_RQPCINOISESENS, C_RQNoiseSensDialog>(); });
}

}  // namespace rpab34en
