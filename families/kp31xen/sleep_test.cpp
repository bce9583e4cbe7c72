#include "sleep_test.h"

#include "resource.h"
#include "tuning_common.h"
#include "tuning_ids.h"

#include <uicore/ids.h>

#include <plat/window.h>

#include <cstdlib>

namespace {
// "Check that cable is connected..." under the local-mode failure.
constexpr UINT kCableExplanation = 11108;
}  // namespace

C_SleepModeTestDialog::C_SleepModeTestDialog(C_31XPCISLEEPTEST& sleep, HWND parent)
    : C_CorePciBaseDialog(IDD_SLEEP_TEST, uicore::wrap(sleep), parent), m_sleep(sleep) {
  m_bLocalModeNeeded = 1;
  OnCommand(IDC_SLEEP_WAKEUP, [this] { UpdateData(true); });
  OnMessage(WM_TIMER, [this](WPARAM id, LPARAM) -> LRESULT {
    if (id == kTimer) OnTimerTick();
    return DefaultProcessing();
  });
}

BOOL C_SleepModeTestDialog::OnInitDialog() {
  const BOOL result = C_CorePciBaseDialog::OnInitDialog();
  // Start is always there to press; the base enables OK only for values to write.
  EnableWindow(GetDlgItem(IDOK), TRUE);
  return result;
}

void C_SleepModeTestDialog::DoDataExchange(plat::fw::DataExchange& dx) {
  C_CorePciBaseDialog::DoDataExchange(dx);
  if (!dx.Saving()) {
    // The stored time carries the wake-up flag in its sign.
    const long t = m_sleep.GETSLEEPTIME();
    m_bWakeup = t < 0 ? 1 : 0;
    m_nTime = static_cast<int>(t < 0 ? -t : t);
    CheckDlgButton(hwnd_, IDC_SLEEP_WAKEUP, m_bWakeup ? BST_CHECKED : BST_UNCHECKED);
  }
  dx.Text(IDC_SLEEP_STATUS, m_strStatus);
  dx.Text(IDC_SLEEP_TIME, m_nTime);
  if (m_nTime < 0) {
    kp31xen::app().PromptError(IDS_SLEEP_TIME_INCORRECT, GetTitle(), 0);
    throw plat::fw::ExchangeFailed{};
  }
  if (dx.Saving()) {
    m_bWakeup = IsDlgButtonChecked(hwnd_, IDC_SLEEP_WAKEUP) == BST_CHECKED ? 1 : 0;
    m_sleep.SETSLEEPTIME(m_bWakeup ? -static_cast<long>(m_nTime) : m_nTime);
  }
}

void C_SleepModeTestDialog::OnOK() {
  if (!UpdateData(true)) return;
  kp31xen::status(GetTitle(), "Writing to ME...");
  m_sleep.SETDATATOPHONE();
  kp31xen::status_clear();
  CheckPciError(m_nWritePrompt);
  // Start stays enabled: the test may be started again (SetModified would
  // disable it).
  m_bModified = m_sleep.GETSTATUS() != 0 ? 1 : 0;
  UpdateData(false);
  if (!m_bOk) return;
  const long t = m_sleep.GETSLEEPTIME();
  // The layer's timers take 32-bit intervals: long sleeps keep their length.
  const UINT interval = static_cast<UINT>(t < 0 ? -t : t);
  m_bTimer = SetTimer(hwnd_, kTimer, interval, nullptr) != 0;
  m_strStatus = " Testing...";
  SetDlgItemText(hwnd_, IDC_SLEEP_STATUS, m_strStatus.c_str());
}

void C_SleepModeTestDialog::OnTimerTick() {
  // A tick while a phone step runs waits for the next one.
  if (kp31xen::app().IsBusy()) return;
  UpdateData(false);
  KillTimer(hwnd_, kTimer);
  m_bTimer = false;
  m_strStatus = " Testing ended.";
  SetDlgItemText(hwnd_, IDC_SLEEP_STATUS, m_strStatus.c_str());
}

void C_SleepModeTestDialog::OnDestroy() {
  if (m_bOk && m_bTimer) KillTimer(hwnd_, kTimer);
  m_bTimer = false;
  C_CorePciBaseDialog::OnDestroy();
  C_31XUiDllApp& app = kp31xen::app();
  if (!app.FnMain()) return;
  kp31xen::status(GetTitle(), "Initialising local mode...");
  const BOOL ok = app.Main().SETLOCALMODETOPHONE();
  kp31xen::status_clear();
  if (!ok) app.PromptError(IDS_LOCAL_MODE_FAILED, GetTitle(), kCableExplanation);
}
