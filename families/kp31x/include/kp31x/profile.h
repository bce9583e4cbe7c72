// The product profile (eleven options packed into four bytes) and the
// factory presets.
#pragma once

#include <kp31x/core.h>

inline namespace kp31x_cb1 {

class KP31X_API C_31XPCIPPS : public C_COREPCIBASE {
 public:
  C_31XPCIPPS();
  ~C_31XPCIPPS() override;
  C_31XPCIPPS(const C_31XPCIPPS&) = delete;
  C_31XPCIPPS& operator=(const C_31XPCIPPS&) = delete;
  BOOL GETDATAFROMPHONE() override;
  BOOL SETDATATOPHONE() override;
  virtual WORD GETOPTIONCOUNT(WORD option);
  DWORD GETVALUE(WORD option);
  BOOL SETVALUE(WORD option, DWORD value);

  BYTE* m_pProfile = nullptr;  // four bytes, byte 0 least significant
  WORD m_nOptions = 0;

 protected:
  virtual BOOL CREATETABLES();
  DWORD SHIFTRIGHT(DWORD mask, DWORD value);
  DWORD SHIFTLEFT(DWORD mask, DWORD value);

  DWORD* m_pMasks = nullptr;
  WORD* m_pCounts = nullptr;

 private:
  DWORD profile() const;
};

class KP31X_API C_31XPCIFACTORY : public C_COREPCIBASE {
 public:
  C_31XPCIFACTORY();
  ~C_31XPCIFACTORY() override;
  void SETACTION(int action);
  int GETACTION() const;
  BOOL WRITEDATATOPHONE();
  BOOL ISSTEEPROMTUNECHECKSUMOK();
  WORD m_nAction = 2601;
};

}  // inline namespace kp31x_cb1
