// Internal audio loops: the buzzer (volume on or off, level 0 to 127) and the
// audio loop (input, output, on or off). Every change goes to the phone at
// once; the last settings are kept per phone in VARDO.INI.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tests.h>

class C_AudioLoopsDialog : public C_CoreAudioTestsDialog {
 public:
  C_AudioLoopsDialog(C_31XPCIAUDIO& audio, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;
  void OnDestroy() override;
  void LoadDefaults();
  void SaveDefaults();

 private:
  // Checks `id` of the group `ids` and clears the others, then writes.
  void Choose(int id, std::initializer_list<int> ids);

  C_31XPCIAUDIO& m_audio;
};
