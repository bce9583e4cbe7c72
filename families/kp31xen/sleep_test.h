// Sleep mode test: sends the phone to sleep for a chosen time, optionally
// waking it at the end, shows "Testing..." while the time runs, and puts the
// phone back into local mode when the dialog closes.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/product.h>

#include <cstdint>
#include <string>

class C_SleepModeTestDialog : public C_CorePciBaseDialog {
 public:
  C_SleepModeTestDialog(C_31XPCISLEEPTEST& sleep, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void OnOK() override;
  void OnDestroy() override;
  void OnTimerTick();

  static constexpr UINT kTimer = 1;

 private:
  C_31XPCISLEEPTEST& m_sleep;
  std::string m_strStatus;
  int m_nTime = 0;  // milliseconds, shown without the wake-up sign
  int m_bWakeup = 1;
  bool m_bTimer = false;
};
