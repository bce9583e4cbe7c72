// The test classes behind the first family's test dialogs: versions, A/D
// readings, audio loops and buzzer, infrared, receiver noise sensitivity,
// RSSI, display and keyboard; the self tests and the start-up self-test
// selection; the phone identity view.
#pragma once

#include <kp31x/core.h>

#include <cstdint>

// Each test is a control object whose settings and results are public members. Where a class
// overrides them, SETTESTON and SETTESTOFF bracket the test and GETDATAFROMPHONE fetches its
// readings. Most results are copies inside the object, but the noise sensitivity class points into
// the shared phone data instead. The self-test class works on tables reached through pointers,
// which CREATESTTABLE is there to set up for a given phone.
inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIABOUT : public C_COREPCIBASE {
 public:
  C_31XPCIABOUT();
  ~C_31XPCIABOUT() override;
  char m_szVersion[8] = {};
  char m_szDate[9] = {};
  char m_szKtxVersion[9] = {};
};

class KP31X_API C_31XPCIADCREAD : public C_COREPCIBASE {
 public:
  C_31XPCIADCREAD();
  ~C_31XPCIADCREAD() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  long GETBATVREF();
  long GETCHAVREF();
  long GETBATSIZE();
  long GETBATTEMP();
  long GETACESSORYDETECT();
  long GETCHAIREF();
  long GETRSSI();
  long GETHOOK();
  WORD GETVCXOTEMP();
  // The four scaled getters are const and cannot store a new reading in the object, unlike the
  // getters above, which can.
  long GETSCALEDCHARGEVOLTAGE() const;
  long GETSCALEDCHARGECURRENT() const;
  long GETSCALEDBSI() const;
  long GETSCALEDBTEMP() const;

  std::int32_t m_nBatVRef = 0, m_nChaVRef = 0, m_nBatSize = 0, m_nBatTemp = 0, m_nAccessory = 0,
               m_nChaIRef = 0, m_nRssi = 0, m_nBatVoltage = 0, m_nHook = 0, m_nScaledChargeVoltage = 0,
               m_nScaledChargeCurrent = 0, m_nScaledBsi = 0, m_nScaledBatTemp = 0;

 private:
  // The reference lets one helper serve many readings: it can fill the caller's member and return
  // the value too. With the default flag, a 0 in the member may also mean a failed read, so check
  // the status before using it.
  long read(WORD id, std::int32_t& member, bool zero_on_failure = true);
};

class KP31X_API C_31XPCIAUDIOEXTERNAL : public C_COREPCIBASE {
 public:
  C_31XPCIAUDIOEXTERNAL();
  ~C_31XPCIAUDIOEXTERNAL() override;
  BOOL SETDATATOPHONE() override;
  WORD m_nResult[3] = {};
};

class KP31X_API C_31XPCIAUDIO : public C_COREPCIBASE {
 public:
  C_31XPCIAUDIO();
  ~C_31XPCIAUDIO() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  void SETLEVEL(WORD level);
  BOOL ISBUZZER() const;

  WORD m_nInput = 0, m_nOutput = 0, m_bLoopOn = 0, m_bBuzzer = 0, m_nLevel = 0;

 private:
  bool m_bWriteFailed = false;  // the status is a failed write's: the next write starts anew
};

class KP31X_API C_31XPCIIRTEST : public C_COREPCIBASE {
 public:
  C_31XPCIIRTEST();
  ~C_31XPCIIRTEST() override;
  WORD GETSTATUSINDEX() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  // Starts at 19, the value of PCI_GENERAL_ERROR, so an object without a result does not look like
  // PCI_OK, which is 0.
  WORD m_nIrResult = 19;
};

class KP31X_API C_31XPCINOISESENS : public C_COREPCIBASE {
 public:
  C_31XPCINOISESENS();
  ~C_31XPCINOISESENS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  // Into the phone data; null while no phone data exists.
  float* m_pSignal = nullptr;
  // Borrowed like m_pSignal: never delete these pointers, and test them for null before each use.
  // Writing through them changes the phone data that other objects see.
  float* m_pSnr = nullptr;
  float* m_pSensitivity = nullptr;
  float* m_pIqBalance = nullptr;
  WORD m_nSelector = 0;
};

class KP31X_API C_31XPCIRSSIREAD : public C_COREPCIBASE {
 public:
  C_31XPCIRSSIREAD();
  ~C_31XPCIRSSIREAD() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETTESTON() override;
  // A copy in the object, so it stays readable when the phone data is gone, unlike the pointers of
  // C_31XPCINOISESENS.
  float m_fRssi = 0.0f;
};

class KP31X_API C_31XPCIUI : public C_COREPCIBASE {
 public:
  C_31XPCIUI();
  ~C_31XPCIUI() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL SETTESTON() override;
  BOOL SETTESTOFF() override;
  BOOL ISKEYPRESSED(BYTE key);
  WORD m_nPattern = 0;
  BYTE m_aKeys[2][4] = {};
};

// Copying is deleted because a memberwise copy would leave two objects working on the same tables.
class KP31X_API C_31XPCIST : public C_COREPCIBASE {
 public:
  C_31XPCIST();
  ~C_31XPCIST() override;
  C_31XPCIST(const C_31XPCIST&) = delete;
  C_31XPCIST& operator=(const C_31XPCIST&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL RUN(WORD index);
  BOOL RUNALL();
  // No buffer size is passed, so the method cannot check the room; the caller must provide enough
  // for the whole text.
  BOOL GETRESULTSTRING(LPSTR buffer, WORD index);
  BOOL ISRESULTPASSED(WORD number);
  BOOL ISINITSELFTESTFAILED();
  BOOL ISRUNST(WORD index);
  BOOL ISRUNALLST(WORD index);
  // Hands out the internal array, not a copy: it is null before the array exists, and the pointer
  // must not be kept beyond the object's life.
  const BYTE* results() const { return m_pResults; }
  const BYTE* run_map() const { return m_pRunMap; }

 protected:
  // Virtual, but a call from this class's constructor would still run this version; a derived
  // class has to build its own table from its own constructor.
  virtual BOOL CREATESTTABLE();
  LPCSTR GETSTSTATUSSTRING(WORD result, WORD number);
  BOOL GETADDITIONALINFOFROMPHONE(BYTE number);

  WORD m_nCount = 0;
  // Points to rows of three WORDs: m_pTable[2][1] is element 2 * 3 + 1 = 7 counted from the start.
  WORD (*m_pTable)[3] = nullptr;
  BYTE* m_pResults = nullptr;
  BYTE* m_pRunMap = nullptr;
  char m_szInfo[99] = {};

 private:
  char m_szText[32] = {};
};

class KP31X_API C_31XPCISTUPSTS : public C_COREPCIBASE {
 public:
  C_31XPCISTUPSTS();
  ~C_31XPCISTUPSTS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL ISPPMVALIDITY() const { return m_bPpmValidity; }
  // Any nonzero flag is stored as 1. A plain cast to WORD would turn 0x10000 into 0. Only the
  // member changes here, not the phone.
  void SETPPMVALIDITY(BOOL flag) { m_bPpmValidity = flag ? 1 : 0; }
  BOOL ISADCONVERTER() const { return m_bAdConverter; }
  void SETADCONVERTER(BOOL flag) { m_bAdConverter = flag ? 1 : 0; }
  WORD m_bPpmValidity = 0, m_bAdConverter = 0;

 private:
  bool m_bWriteFailed = false;  // the status is a failed write's, not a failed read's
};

class KP31X_API C_31XPCIVIEWPHONEID : public C_COREPCIBASE {
 public:
  C_31XPCIVIEWPHONEID();
  BOOL GETDATAFROMPHONE() override;
  char m_szText[20][201] = {};
  // Same count as the rows of m_szText, indexes 0 to 19. The initial 0 equals PCI_OK, so it does
  // not prove that a read took place.
  WORD m_nStatus[20] = {};
};

}  // inline namespace kp31x_cb1
