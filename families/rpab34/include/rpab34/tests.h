// RPAB34's test classes: call simulation, internal audio loops, A/D
// readings, noise sensitivity, the self tests, the display test and the
// RSSI reading. A test class sets its test flag when SETTESTON succeeds and
// switches the test off in SETTESTOFF only while the flag is set.
//
// Pointer members point into the library's phone data and are bound again
// by every operation.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

// The status of a call-simulation step that needs a simulation running,
// or of a start while one runs.
inline constexpr WORD RQ_PCI_CALL_SIM_WRONG_STATE = 512;

class FNCORE_API C_RQPCICALLSIM : public C_COREPCIBASE {
 public:
  C_RQPCICALLSIM();
  ~C_RQPCICALLSIM() override;
  // Power level, traffic channel and monitoring channels of a running
  // simulation.
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;

  WORD* m_pnPowerLevel = nullptr;
  WORD* m_pnChannel = nullptr;
  WORD m_anMonitoring[6] = {60, 61, 62, 63, 64, 65};
  WORD m_bGsm = 1;  // the phone's band is GSM

 protected:
  bool bind();
};

class FNCORE_API C_RQPCIAUDIO : public C_COREPCIBASE {
 public:
  C_RQPCIAUDIO();
  ~C_RQPCIAUDIO() override;
  // The audio switch, then the loop the selectors choose.
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;

  WORD m_nLoopA = 0;
  WORD m_nLoopB = 0;
  WORD m_nLoopEnable = 0;
  WORD m_nAudioSwitch = 0;
};

class FNCORE_API C_RQPCIADCREAD : public C_COREPCIBASE {
 public:
  C_RQPCIADCREAD();
  ~C_RQPCIADCREAD() override;
  // All A/D values and the phone's option bit.
  BOOL GETDATAFROMPHONE() override;
  // Stops the phone's frame.
  BOOL SETTESTON() override;

  // A/D values 0, 1, 2, 3, 5, 6, 5 and 7, in this order.
  WORD* m_apnAd[8] = {};
  DWORD m_nBit = 0;

 protected:
  void bind();
};

class FNCORE_API C_RQPCINOISESENS : public C_COREPCIBASE {
 public:
  C_RQPCINOISESENS();
  ~C_RQPCINOISESENS() override;
  // The noise (burst selector 1) or the signal measurement.
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;

  float* m_pfClippingDistance = nullptr;
  float* m_pfSnr = nullptr;
  float* m_pfSensitivity = nullptr;
  float* m_pfSiSq = nullptr;
  WORD m_nBurst = 0;

 protected:
  void bind();
};

struct RQ_SELF_TEST_ENTRY {
  WORD id;
  WORD number;  // the phone's test number
  WORD flags;   // 2 may run alone, 4 part of a run of all
};

class FNCORE_API C_RQPCIST : public C_COREPCIBASE {
 public:
  C_RQPCIST();
  ~C_RQPCIST() override;
  // The results of all tests.
  BOOL GETDATAFROMPHONE() override;
  virtual void CREATESTTABLE();

  // Runs entry n of the table alone.
  BOOL RUN(WORD n);
  // Runs every entry that belongs to a run of all, then reads the results.
  BOOL RUNALL();
  // The text of entry n's result (at most 16 characters); empty for an
  // entry beyond the table.
  void GETRESULTSTRING(LPSTR buffer, WORD n);

  WORD m_nTests = 18;
  RQ_SELF_TEST_ENTRY* m_pTests = nullptr;
  BYTE m_abResults[40] = {};  // by test number
  BYTE m_abRunMap[5] = {};    // bit n: test number n runs
  BYTE m_abAllMap[5] = {};

 protected:
  BOOL run(const BYTE* map);
};

class FNCORE_API C_RQPCIDISPLAY : public C_COREPCIBASE {
 public:
  C_RQPCIDISPLAY();
  ~C_RQPCIDISPLAY() override;
  // Pattern 1 (selector 0) or 2 (selector 1).
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;

  WORD m_nPattern = 0;
};

class FNCORE_API C_RQPCIRSSIREAD : public C_COREPCIBASE {
 public:
  C_RQPCIRSSIREAD();
  ~C_RQPCIRSSIREAD() override;
  // The mean of five readings, in dB.
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;

  float m_fRssi = 0;
};

}  // inline namespace fncore_cb2
