// RPAB34's tuning classes: a tuning dialog builds one, starts it with
// SETTUNEON, changes values (CHANGETUNE and the class's setters), then
// stores the result with SETDATATOPHONE or cancels with SETTUNEOFF.
//
// The tune name is the library's tuning item; the tune start says how the
// item starts (0 or 1: from the values the library holds, 2: read from the
// phone's bank 1, 3: from bank 3). Pointer members point into the library's
// phone data; they are bound again by every operation, and are null while
// the library holds no phone data (the operations then answer 53).
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_RQPCITUNE : public C_COREPCIBASE {
 public:
  C_RQPCITUNE();
  ~C_RQPCITUNE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
};

class FNCORE_API C_RQPCITXPOW : public C_RQPCITUNE {
 public:
  C_RQPCITXPOW();
  ~C_RQPCITXPOW() override;
  BOOL SETTUNEON() override;
  // Changes the value of the level at the selected index by the step count.
  BOOL CHANGETUNE() override;
  virtual void CREATETXPOWERLEVELTABLE();
  // Computes the levels between the three anchor levels.
  BOOL CALCULATE();
  // The values fall strictly from the first tunable level to the top.
  BOOL ISLEVELSINORDER();
  // The levels the technician tunes: the first tunable, the top, two below
  // the top and the base level 20.
  BOOL ISLEVELADJUSTABLE(WORD level);

  WORD* m_pnParameters = nullptr;  // parameter of each level 0..21, then 0
  WORD m_nParameters = 23;
  float* m_pfTxPower = nullptr;  // the values of levels 0..19, the base (20) and the test level (21)
  WORD m_nIndex = 20;
  int m_nSteps = 0;
};

class FNCORE_API C_RQPCITXIQ : public C_RQPCITUNE {
 public:
  C_RQPCITXIQ();
  ~C_RQPCITXIQ() override;
  // By selector: 0 offset A, 1 offset B, 2 phase, 3 amplitude.
  BOOL CHANGETUNE() override;
  virtual WORD GETPHASEDIFFLOW();
  virtual WORD GETPHASEDIFFHIGH();

  signed char* m_pOffsetA = nullptr;
  signed char* m_pOffsetB = nullptr;
  signed char* m_pAmplitude = nullptr;
  signed char* m_pPhase = nullptr;
  char* m_pVariant = nullptr;
  WORD m_nSelector = 0;
  int m_nSteps = 0;

 protected:
  void bind();
};

class FNCORE_API C_RQPCIRSSI : public C_RQPCITUNE {
 public:
  C_RQPCIRSSI();
  ~C_RQPCIRSSI() override;
  // The gain steps computed from the readings.
  BOOL GETDATAFROMPHONE() override;
  // Starts on the continuous-mode channel.
  BOOL SETTUNEON() override;
  BOOL SETLOWREFTOPHONE(float value);
  BOOL SETHIGHREFTOPHONE(float value);

  WORD* m_pnRssi = nullptr;        // 20 readings
  float* m_pfGainSteps = nullptr;  // 20 steps

 protected:
  void bind();
  BOOL reference(WORD parameter, float value);
};

class FNCORE_API C_RQPCIAFC : public C_RQPCITUNE {
 public:
  C_RQPCIAFC();
  ~C_RQPCIAFC() override;
  // Measures at three AFC points on the continuous-mode channel.
  BOOL GETDATAFROMPHONE() override;

  WORD* m_pnPoints = nullptr;  // three
  float* m_pfLowError = nullptr;
  float* m_pfCentreError = nullptr;
  float* m_pfHighError = nullptr;

 protected:
  void bind();
};

// The status of an A/D calibration started with a battery whose reading
// lies outside the calibration's window.
inline constexpr WORD RQ_PCI_WRONG_BATTERY = 1000;

class FNCORE_API C_RQPCIADBAT : public C_RQPCITUNE {
 public:
  C_RQPCIADBAT();
  ~C_RQPCIADBAT() override;
  WORD GETSTATUSINDEX() override;
  // Measures the selected point and reads the A/D values again.
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;

  WORD m_nPoint = 1;  // 1 the first point, else the second
  WORD* m_pnFirstPoint = nullptr;
  WORD* m_pnSecondPoint = nullptr;

 protected:
  virtual void bind();
  // The battery check on an A/D reading item: false (status 1000 or the
  // read's) when A/D value 2 lies outside 6..50.
  bool battery_ok(WORD read_item);
};

class FNCORE_API C_RQPCIADCHA : public C_RQPCIADBAT {
 public:
  C_RQPCIADCHA();
  ~C_RQPCIADCHA() override;
  BOOL GETDATAFROMPHONE() override;
  // Checks the battery; the charger item starts with the dialog's save.
  BOOL SETTUNEON() override;

 protected:
  void bind() override;
};

class FNCORE_API C_QPCILCDTUNE : public C_RQPCITUNE {
 public:
  C_QPCILCDTUNE();
  ~C_QPCILCDTUNE() override;
  // Contrast + step; 0 and 32 or more change nothing.
  BOOL CHANGETUNE() override;
  WORD GETLCDCONTROLMIN() const { return 0; }
  WORD GETLCDCONTROLMAX() const { return 31; }

  BYTE* m_pContrast = nullptr;
  int m_nStep = 0;
};

class FNCORE_API C_QPCIADLCD : public C_RQPCITUNE {
 public:
  C_QPCIADLCD();
  ~C_QPCIADLCD() override;
  // Sets the LCD A/D value, then writes.
  BOOL SETDATATOPHONE() override;
  // Stops the phone's frame first.
  BOOL SETTUNEON() override;

  WORD m_nAdValue = 25;
};

}  // inline namespace fncore_cb2
