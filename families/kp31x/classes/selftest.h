// The phone's built-in self tests: run one or all, read their results and
// name each result; and which two tests the phone runs by itself at start-up.
#pragma once

#include "core/core.h"

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIST : public C_COREPCIBASE {
 public:
  static constexpr WORD kTests = 19;
  static constexpr WORD kResults = 40;
  static constexpr WORD kRunMapBytes = 5;

  struct Entry {
    WORD id, number, flags;  // flags: 2 may run alone, 4 run by run-all
  };

  C_31XPCIST();
  ~C_31XPCIST() override;
  BOOL GETDATAFROMPHONE() override;

  BOOL RUN(WORD index);
  BOOL RUNALL();
  BOOL GETRESULTSTRING(LPSTR buffer, WORD index);  // at most 25 characters and a zero byte
  BOOL ISRESULTPASSED(WORD number);
  BOOL ISINITSELFTESTFAILED();
  BOOL ISRUNST(WORD index);
  BOOL ISRUNALLST(WORD index);

  WORD m_nTestCount = 0;
  Entry* m_pTable = nullptr;
  BYTE* m_pbResults = nullptr;  // by test number
  BYTE* m_pbRunMap = nullptr;   // test n is bit n % 8 of byte n / 8
  BYTE m_abAdditionalInfo[99];

 protected:
  virtual BOOL CREATESTTABLE();
  LPCSTR GETSTSTATUSSTRING(WORD result, WORD number);
  BOOL GETADDITIONALINFOFROMPHONE(BYTE number);

 private:
  bool valid_index(WORD index);
  char m_szText[26];
};

class KP31X_API C_31XPCISTUPSTS : public C_COREPCIBASE {
 public:
  C_31XPCISTUPSTS();
  ~C_31XPCISTUPSTS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  BOOL ISPPMVALIDITY() { return m_bPpmValidity; }
  void SETPPMVALIDITY(BOOL flag) { m_bPpmValidity = WORD(flag); }
  BOOL ISADCONVERTER() { return m_bAdConverter; }
  void SETADCONVERTER(BOOL flag) { m_bAdConverter = WORD(flag); }

  WORD m_bPpmValidity = 0;  // self test 0xF065 at start-up
  WORD m_bAdConverter = 0;  // self test 0xF05C at start-up
};

}  // inline namespace kp31x_cb1
