// The audio tests panel (32818, template 301): buzzer volume, the internal
// audio loop and the external loop's measurement through the handset or
// the hands-free interface. Every click goes to the phone at once.
#pragma once

#include "kp270_classes.h"

#include <uicore/dialog.h>

#include <rp258/kp270.h>
#include <rp258/tests.h>

#include <string>

class C_WAudioTestsDialog : public C_CorePciBaseDialog {
 public:
  C_WAudioTestsDialog(C_WPCIAUDIO& audio, HWND parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

 private:
  // The clicked radio checked in its group, then the panel written.
  void Choose(int first, int last, int id);
  void LoopOff();
  // Hs or Hf: one complete measurement that ends with the interface off.
  void Measure(int id);
  C_WPCIAUDIO& m_audio;
  std::string m_strMeasurement, m_strRange;
};

// The KP270 phones' audio panel: its KP381 twin over the KP270 class.
class C_270AudioTestsDialog : public rp258en::Kp270Twin<C_WAudioTestsDialog, C_WPCIAUDIO, C_270PCIAUDIO> {
  using Kp270Twin::Kp270Twin;
};

namespace rp258en {
// Audio (32818).
void add_audio_command(C_WUiDllWin& window);
}  // namespace rp258en
