// The phone's product profile (eleven options packed as bit fields in four
// bytes) and the factory presets, with the EEPROM tuning checksum test.
#pragma once

#include "core/core.h"

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIPPS : public C_COREPCIBASE {
 public:
  static constexpr WORD kOptions = 11;

  C_31XPCIPPS();
  ~C_31XPCIPPS() override;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  // Options 0..10; another stores status 18 and answers 0.
  virtual WORD GETOPTIONCOUNT(WORD option);
  DWORD GETVALUE(WORD option);
  BOOL SETVALUE(WORD option, DWORD value);

  DWORD* m_pdwMasks = nullptr;  // twelve, the last 0
  WORD* m_pnCounts = nullptr;
  WORD m_nOptionCount = 0;
  BYTE* m_pbProfile = nullptr;  // four bytes, byte 0 least significant

 protected:
  virtual BOOL CREATETABLES();
  DWORD SHIFTRIGHT(DWORD mask, DWORD value);
  DWORD SHIFTLEFT(DWORD mask, DWORD value);

 private:
  bool valid(WORD option);
  DWORD profile() const;
};

class KP31X_API C_31XPCIFACTORY : public C_COREPCIBASE {
 public:
  C_31XPCIFACTORY();
  ~C_31XPCIFACTORY() override;
  void SETACTION(int action);
  int GETACTION();
  BOOL WRITEDATATOPHONE();
  BOOL ISSTEEPROMTUNECHECKSUMOK();

  WORD m_nAction = 2601;  // the preset id
};

}  // inline namespace kp31x_cb1
