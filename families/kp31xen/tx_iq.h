// TX I/Q tuning: the transmitter's I and Q DC offsets and the amplitude and
// phase difference between I and Q, stepped with scroll bars while the
// phone transmits. Save writes the tuning.
#pragma once

#include <uicore/common_dialogs.h>

#include <kp31x/tune.h>

class C_TxIqTuningDialog : public C_CoreTxIqTuningDialog {
 public:
  C_TxIqTuningDialog(C_31XPCITXIQ& iq, HWND parent);

  void DoDataExchange(plat::fw::DataExchange& dx) override;
  BOOL SetTuneOn() override;
  BOOL ChangeTune() override;

  // An offset of -32 to 31 as a percentage of its side's range.
  static short OffsetPercent(signed char raw);

 private:
  signed char Raw(int item) const { return m_iq.m_pIq[item] ? *m_iq.m_pIq[item] : 0; }

  C_31XPCITXIQ& m_iq;
};
