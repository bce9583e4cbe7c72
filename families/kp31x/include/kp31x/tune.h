// The tuning classes: the common life of a phone tuning procedure (start,
// save, end) and, per tuning dialog, its procedure, start mode, the value it
// reads back and the range checks of the result.
#pragma once

#include <kp31x/product.h>
#include <kp31x/core.h>

// Tuning objects built on one base whose SETTUNEON, SETDATATOPHONE and SETTUNEOFF form the
// sequence of a procedure; a derived class overrides only the steps that differ and inherits the
// rest. Results are read back with GETDATAFROMPHONE, either into a double in the object or through
// pointers into the phone data. Larger procedures contain smaller ones as members: the RSSI class
// holds an AFC object, and the last class gathers the battery and charger calibrations.
inline namespace kp31x_cb1 {

class KP31X_API C_31XPCITUNE : public C_COREPCIBASE {
 public:
  C_31XPCITUNE();
  ~C_31XPCITUNE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
};

// The battery window the A/D calibrations need: 1000 outside it.
inline constexpr WORD PCI_WRONG_BATTERY = 1000;

class KP31X_API C_31XPCIADBAT : public C_31XPCITUNE {
 public:
  C_31XPCIADBAT();
  // Explicit, so that a bare WORD is not silently converted into a tuning object.
  explicit C_31XPCIADBAT(WORD ignored);
  ~C_31XPCIADBAT() override;
  WORD GETSTATUSINDEX() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  void TUNESTART();
  double GETVREF() const;
  BOOL ISINALLOWEDRANGE();
  double m_dVRef = 0.0;

 protected:
  // Reads the battery size; false (status 1000 or the read's) outside 318..369.
  bool battery_ok();
  // Takes the id as a parameter, so a derived SETTUNEON can start the same way with another value.
  BOOL start_with(WORD value_id);
  // Kept per object and open to derived classes, so C_31XPCIADCHA can set other limits and still
  // use the inherited ISINALLOWEDRANGE. The initial m_dVRef of 0.0 lies below 530.
  double m_dLow = 530.0, m_dHigh = 650.0;
};

class KP31X_API C_31XPCIADCHA : public C_31XPCIADBAT {
 public:
  C_31XPCIADCHA();
  ~C_31XPCIADCHA() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  // Hides the base's TUNESTART instead of overriding it: a call through a C_31XPCIADBAT pointer
  // runs the battery version, while SETTUNEON would run this class's.
  void TUNESTART();
};

class KP31X_API C_31XPCIADBSI : public C_31XPCITUNE {
 public:
  C_31XPCIADBSI();
  ~C_31XPCIADBSI() override;
  WORD GETSTATUSINDEX() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  void TUNESTART();
  // Not shared with C_31XPCIADBAT, which is no base of this class; a reference read there does not
  // show up here.
  double m_dVRef = 0.0;
};

class KP31X_API C_31XPCIADBTEMP : public C_31XPCITUNE {
 public:
  C_31XPCIADBTEMP();
  ~C_31XPCIADBTEMP() override;
  WORD GETSTATUSINDEX() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  void TUNESTART();
  double m_dVRef = 0.0;
};

// Overrides the start and the end but not SETDATATOPHONE, so saving is the common step of
// C_31XPCITUNE.
class KP31X_API C_31XPCICHACURRCALIBRATION : public C_31XPCITUNE {
 public:
  C_31XPCICHACURRCALIBRATION();
  ~C_31XPCICHACURRCALIBRATION() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  void TUNESTART();
  double GETRESULT() const;
  BOOL ISINALLOWEDRANGE();
  double m_dResult = 0.0;
};

class KP31X_API C_31XPCIAFC : public C_31XPCITUNE {
 public:
  C_31XPCIAFC();
  ~C_31XPCIAFC() override;
  BOOL GETDATAFROMPHONE() override;
  float GETPSWSLOPE();
  float GETAFCINITVALUE();
  float GETAFCSLOPE();
  BOOL ISPSWSLOPEFAILED();
  BOOL ISAFCSLOPEFAILED();
  BOOL ISAFCINITVALUEFAILED();

  // Into the phone data's AFC values; null while no phone data exists.
  short* m_pnPoints = nullptr;
  // Like m_pnPoints, borrowed from the phone data: not to be deleted here, and to be checked for
  // null first.
  float* m_pfErrors = nullptr;
  float* m_pfSlope = nullptr;
  float* m_pfPswSlope = nullptr;
  float* m_pfInitValue = nullptr;
};

class KP31X_API C_31XPCIRSSI : public C_31XPCITUNE {
 public:
  C_31XPCIRSSI();
  ~C_31XPCIRSSI() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTUNEON() override;
  BOOL SETLOWREFTOPHONE(float level);
  BOOL SETHIGHREFTOPHONE(float level);
  // A full tuning object with a status of its own, so a failure in it is not by itself the status
  // of this object.
  C_31XPCIAFC m_Afc;
  short* m_pnGainCodes = nullptr;
  float* m_pfRssi = nullptr;
};

class KP31X_API C_31XPCITXIQ : public C_31XPCITUNE {
 public:
  C_31XPCITXIQ();
  ~C_31XPCITXIQ() override;
  BOOL CHANGETUNE() override;
  // Explicitly signed, because plain char is unsigned on some platforms, where -1 would read as
  // 255.
  signed char* m_pIq[4] = {};
  WORD m_nSelected = 0;
  WORD m_nChange = 0;
  WORD m_nSavedPowerLevel = 0;
};

// Not copyable, since a copy would share the level tables and coefficients through the raw
// pointers.
class KP31X_API C_31XPCITXPOW : public C_31XPCITUNE {
 public:
  C_31XPCITXPOW();
  ~C_31XPCITXPOW() override;
  C_31XPCITXPOW(const C_31XPCITXPOW&) = delete;
  C_31XPCITXPOW& operator=(const C_31XPCITXPOW&) = delete;
  BOOL SETTUNEON() override;
  BOOL SETTUNEOFF() override;
  BOOL CHANGETUNE() override;
  virtual BOOL CREATETXPOWERLEVELTABLE();
  virtual BOOL DCSCHANGETUNE();
  BOOL CALCULATE();
  BOOL ISLEVELSINORDER();
  BOOL ISLEVELADJUSTABLE(WORD level);
  void SETBASELEVELCALCULATION(WORD flag);
  void SETBASEOFFSET(float offset);
  float GETBASEOFFSET();

  WORD* m_pnLevelIds = nullptr;
  // Starts at 0 together with the null table pointers, so a loop bounded by it touches nothing
  // before a table exists.
  WORD m_nLevelCount = 0;
  float* m_pfLevelValues = nullptr;
  WORD m_nLevelIndex = 0;
  WORD m_nChange = 0;
  WORD m_nWord1 = 0, m_nWord2 = 0;
  double* m_pdCoefficients = nullptr;
};

class KP31X_API C_31XPCIEMCALIBRATION : public C_31XPCITUNE {
 public:
  C_31XPCIEMCALIBRATION();
  ~C_31XPCIEMCALIBRATION() override;
  // Held by value, which is why product.h must be included. The parts are constructed in this
  // order and destroyed in reverse.
  C_31XPCISPECIALFACTORYSET m_FactorySet;
  C_31XPCIADBAT m_AdBat;
  C_31XPCIADCHA m_AdCha;
  C_31XPCIADBSI m_AdBsi;
  C_31XPCIADBTEMP m_AdBTemp;
  C_31XPCICHACURRCALIBRATION m_ChaCurr;
  BYTE m_nWork = 255;
  WORD m_nWorkWords[6] = {};
  // All six are written out because {255} alone would give 255, 0, 0, 0, 0, 0.
  BYTE m_nWorkBytes[6] = {255, 255, 255, 255, 255, 255};
};

}  // inline namespace kp31x_cb1
