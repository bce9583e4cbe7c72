// The third family's test classes: call simulation, audio, A/D readings,
// noise sensitivity, power-up and MCU self tests and the display test.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

class FNCORE_API C_WPCICALLSIM : public C_COREPCIBASE {
 public:
  C_WPCICALLSIM();
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  BOOL INITCALLSIM();
  BOOL ENDCALLSIM();
  WORD GETMONITORINGCHANNEL(WORD n);
  BOOL SETMONITORINGCHANNEL(WORD n, WORD channel);
  WORD m_nMonitoring[6];  // stored form

 protected:
  // The signal-processor parameter block of the call set-up, which the
  // hardware projects keep in different places.
  virtual WORD SENDPARAMETERBLOCK();
};

class FNCORE_API C_WPCIAUDIO : public C_COREPCIBASE {
 public:
  C_WPCIAUDIO();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  BOOL MEASURE(WORD* l1, WORD* l2, WORD* l3);
  BOOL INRANGE();
  BOOL SETBUZZEROFF();
  BOOL SETBUZZERVOL(BYTE volume);
  BOOL ENDLOOP();
  WORD m_nFirst = 0, m_nSecond = 0, m_nLoop = 0;
  BOOL m_bValid = FALSE;
  WORD m_nInterface = 2;
  WORD m_nLevel[3] = {};
};

class FNCORE_API C_WPCIADCREAD : public C_COREPCIBASE {
 public:
  BOOL GETDATAFROMPHONE() override;
  // The A/D words of battery, charger, items 263, 268, 261/271 and 264
  // (null without a connection), and the last reading of item 262.
  WORD* ADWORD(WORD n);
  WORD m_n262 = 0;
};

class FNCORE_API C_WPCINOISESENS : public C_COREPCIBASE {
 public:
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  float* NOISEVALUE(WORD n);  // n = 1..5
  WORD m_nMode = 1;           // 1 averaged
};

class FNCORE_API C_WPCIPOWERUPST : public C_COREPCIBASE {
 public:
  C_WPCIPOWERUPST();
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  virtual WORD NUMBEROFTESTS();
  BOOL SELFTESTRESULTGET(WORD n, WORD* result);
  BOOL GETSTRESULTSTRING(WORD result, LPSTR text);
  BOOL GETDSPRESULTSTRING(LPSTR text);
  BOOL STFAILED(WORD test);
  BOOL ISBUSERROR();
  BOOL GETBUSERRORSFROMPHONE();
  BOOL GETBUSERROR(WORD n, WORD* test, WORD* address, WORD* written, WORD* read);
  BOOL SELFTESTSET(WORD test, BYTE* bits);
  void SELFTESTCLEAR(BYTE* bits);

 protected:
  WORD m_nTests[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 17, 18, 19};
  WORD m_nTestCount = 12;
  WORD m_nBusTests[4] = {1, 3, 5, 16};
  WORD m_nBusTestCount = 4;
  WORD m_nBusEntries = 0;
  BOOL m_bBusFound = FALSE;
  WORD m_nBusTest = 0;
  BYTE m_busDetail[96] = {};
  BYTE m_bits[3] = {};
};

class FNCORE_API C_WPCIST : public C_WPCIPOWERUPST {
 public:
  C_WPCIST();
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTOFF() override;
  BOOL RUN(WORD n);
  BOOL GETRESULTSTRING(LPSTR text);
  BOOL GETRESULTSTRING(LPSTR text, WORD n);
  static void GETSTSTATUSSTRING(WORD code, LPSTR text);
  WORD LASTRESULT() const { return m_nLastResult; }

 protected:
  // Per test: bit 1 the test may run alone, bit 0 one of the first eight.
  BYTE m_flags[16] = {};

 private:
  WORD m_nLastResult = 255;
};

class FNCORE_API C_WPCIDISPLAY : public C_COREPCIBASE {
 public:
  C_WPCIDISPLAY();
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  WORD m_nPattern = 0;
};

}  // inline namespace fncore_cb2
