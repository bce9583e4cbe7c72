// The RF test dialogs: call simulation (a simulated call with a power level,
// a traffic channel and six monitoring channels, kept per phone in
// VARDO.INI) and noise sensitivity (signal and noise measurements of the
// receiver, judged against fixed limits).
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/callsim.h>
#include <kp31x/tests.h>

#include <string>

class C_CallSimDialog : public C_CoreCallSimDialog {
 public:
  C_CallSimDialog(C_31XPCICALLSIM& call, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;
  void SaveDefaults() override;
  void LoadDefaults() override;

 private:
  // The FN values in the order of the stored keys.
  WORD* Value(int key);

  C_31XPCICALLSIM& m_call;
};

class C_NoiseSensDialog : public C_CoreNoiseSensDialog {
 public:
  C_NoiseSensDialog(C_31XPCINOISESENS& noise, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTestOn() override;

  // The measurements text and the ranges text.
  std::string MeasurementsText();
  static std::string RangesText();

 private:
  C_31XPCINOISESENS& m_noise;
};
