// The third family's tuning classes: TX power, TX I/Q, RSSI, AFC and the
// battery and charger A/D. The values a dialog shows are fields of the
// phone data, reached through the current connection at each call (null
// while no connection is open).
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCITUNE : public C_COREPCIBASE {
 public:
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
};

class FNCORE_API C_WPCITXPOW : public C_WPCITUNE {
 public:
  C_WPCITXPOW();
  ~C_WPCITXPOW() override;
  BOOL SETDATATOPHONE() override;
  BOOL CHANGETUNE() override;
  virtual BOOL CREATETXPOWERLEVELTABLE();
  BOOL CALCULATE();
  BOOL ISLEVELSINORDER();
  BOOL ISLEVELADJUSTABLE(WORD level);
  float* TXPOWERTABLE();  // 18 entries: levels 0..15, the base, the test level
  const WORD* LEVELTABLE() const { return m_pnLevelTable; }
  WORD m_nSelectedIndex = 0;
  int m_nSteps = 0;

 private:
  WORD* m_pnLevelTable = nullptr;
  WORD m_nLevelCount = 0;
};

class FNCORE_API C_WPCITXIQ : public C_WPCITUNE {
 public:
  C_WPCITXIQ();
  BOOL SETTUNEON() override;
  BOOL CHANGETUNE() override;
  signed char* OFFSETI();
  signed char* OFFSETQ();
  signed char* GAIN();
  signed char* PHASE();
  WORD m_nSelectedIndex = 0;  // 0 offset I, 1 offset Q, 2 phase, 3 gain
  int m_nSteps = 0;
};

class FNCORE_API C_WPCIRSSI : public C_WPCITUNE {
 public:
  C_WPCIRSSI();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETLOWREFTOPHONE(float level);
  BOOL SETHIGHREFTOPHONE(float level);
  WORD GETRSSILOWCHANNEL();
  WORD GETRSSIHIGHCHANNEL();
  BOOL USENEWLEVELS();
  WORD* RSSIWORDS();
  float* RSSICOEFFICIENTS();
};

class FNCORE_API C_WPCIAFC : public C_WPCITUNE {
 public:
  C_WPCIAFC();
  BOOL GETDATAFROMPHONE() override;
  float* WORKINGVALUES();
  WORD* AFCVALUE();
  signed char* TEMPERATURE();
  float* COEFFICIENTS();
};

class FNCORE_API C_WPCIADBAT : public C_WPCITUNE {
 public:
  C_WPCIADBAT();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  WORD* ADWORD();
};

class FNCORE_API C_WPCIADCHA : public C_WPCIADBAT {
 public:
  C_WPCIADCHA();
  BOOL GETDATAFROMPHONE() override;
};

}  // inline namespace fncore_cb2
