// Energy management calibration: the A/D converter readings of battery
// voltage, charger voltage, battery size, battery temperature and charge
// current calibrated against a service battery and a laboratory supply,
// after an optional restore of the battery and charger defaults. Run takes
// the chosen steps in order, each tuned, measured, checked, confirmed and
// written; the first failed step ends the run.
#pragma once

#include <uicore/dialog.h>

#include <kp31x/tune.h>

#include <string>

class C_EmCalibrationDialog : public C_CorePciBaseDialog {
 public:
  C_EmCalibrationDialog(C_31XPCIEMCALIBRATION& em, HWND parent);

  BOOL OnInitDialog() override;
  void OnOK() override;  // Run
  void OnDestroy() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;

  static constexpr int kSteps = 6;
  // A step's result byte.
  static constexpr BYTE kFailed = 0, kDone = 1, kNotSaved = 2;

  // The info text of the selected steps' results.
  std::string InfoText();

 private:
  BYTE RunDefaults();
  BYTE RunMeasurement(int step);

  C_31XPCIEMCALIBRATION& m_em;
  WORD m_nLines = 0;
};
