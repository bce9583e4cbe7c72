// RX calibration: the receiver's signal-strength measurement calibrated
// against two levels of an RF signal generator that the technician sets as
// the dialog tells; shows the AGC/DAC table and the AFC values. Save writes
// the calibration; Repeat runs it again.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tune.h>

#include <string>

class C_RxCalibrationDialog : public C_CoreRssiCalibrationDialog {
 public:
  C_RxCalibrationDialog(C_31XPCIRSSI& rssi, HWND parent);

  BOOL OnInitDialog() override;
  void DoDataExchange(plat::fw::DataExchange& dx) override;
  void ReadFromPhone() override;  // the calibration

  // A line of the AGC/DAC table: gain 3 * index dB and its DAC word.
  static std::string TableLine(int index, short dac_word);
  // The three AFC lines.
  std::string AfcText();

  static constexpr int kCancelled = 3;

 private:
  bool Calibrate();

  C_31XPCIRSSI& m_rssi;
};
