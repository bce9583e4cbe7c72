// Direct reading and writing of the phone's memories (the main processor's
// and four signal-processor memories), with a small table of named symbols.
// An engineering class: addresses, lengths and data cross as hexadecimal or
// binary text.
#pragma once

#include <kp31x/core.h>

#include <string>

// Keeps the working state of one memory access in a single object, together with the symbol table
// it owns by value. READDATA and WRITEDATA take no arguments, so processor, addresses, lengths and
// data have to be in the object before either is called. Address mode, length and start address
// are held per processor, index 0 for the main processor and 1 to 4 for the signal-processor
// memories.
inline namespace kp31x_cb1 {

class KP31X_API C_31XMEMORYSYMBOLS {
 public:
  C_31XMEMORYSYMBOLS();
  virtual ~C_31XMEMORYSYMBOLS();
  void ADD(WORD id, WORD length, LPCSTR name);
  void INSERT(WORD position, WORD id, WORD length, LPCSTR name);
  WORD GETID(WORD position) const;
  void SETID(WORD position, WORD id);
  WORD GETLENGTH(WORD position) const;
  void SETLENGTH(WORD position, WORD length);
  LPCSTR GETNAME(WORD position) const;
  void SETNAME(WORD position, LPCSTR name);
  WORD GETCOUNT() const;
  void SETCOUNT(WORD count);

 private:
  // Parallel arrays: one position selects id, length and name together, so moving an entry means
  // moving all three. Valid positions are 0 to 19.
  WORD m_nIds[20] = {};
  WORD m_nLengths[20] = {};
  std::string m_sNames[20];
  WORD m_nCount = 0;
};

class KP31X_API C_31XPCIMEMORYREADWRITE : public C_COREPCIBASE {
 public:
  static constexpr int kDataBytes = 200;

  C_31XPCIMEMORYREADWRITE();
  ~C_31XPCIMEMORYREADWRITE() override;
  BOOL READDATA();
  BOOL WRITEDATA();
  void SETSTARTADDRESS(LPCSTR hex);
  void SETTMPADDRESS(LPCSTR hex);
  DWORD GETSTARTADDRESS(BYTE processor);
  DWORD GETTMPADDRESS() const { return m_nTmpAddress; }
  DWORD GETWRITESTARTADDRESS() const { return m_nWriteStart; }
  DWORD GETWRITEENDADDRESS() const { return m_nWriteEnd; }
  DWORD GETBITMASKRESET() const { return m_nResetMask; }
  DWORD GETBITMASKSET() const { return m_nSetMask; }
  DWORD GETSYMBOLID() const { return m_nSymbolId; }
  WORD GETACTION() const { return m_nAction; }
  BYTE GETPROCESSOR() const { return m_nProcessor; }
  BYTE GETADDRESSMODE(BYTE processor);
  WORD GETLENGTH(BYTE processor);
  BYTE GETADDRESSMODELOC(BYTE processor);
  BYTE GETREADMODELOC() const;
  void SETREADMODECONT(WORD flag);
  void SETDATA(LPCSTR hex_pairs);
  void SETDATA(LPCSTR hex_pairs, WORD position);
  DWORD CONVERTSTRINGHEXATODWORD(LPCSTR text, WORD length);
  DWORD STRINGBITSTODEC(LPCSTR bits);
  // Address and masks are 16 bits wide here, while the object's own are DWORDs: passing 0x00A00000
  // would leave 0x0000.
  BYTE DSPBITMASKWRITE(BYTE memory, WORD address, WORD reset_mask, WORD set_mask);
  BOOL CONTREADSTART();
  BOOL CONTREAD();
  BOOL CONTREADEND();

  C_31XMEMORYSYMBOLS m_Symbols;
  WORD m_nAction = 0;
  BYTE m_nProcessor = 0;
  BYTE m_nAddressMode[5] = {};
  // Raw bytes, two hexadecimal digits each, so a full buffer corresponds to 400 digits of text.
  BYTE m_aData[kDataBytes];
  WORD m_nLength[5] = {1, 1, 1, 1, 1};
  WORD m_bContinuous = 0;
  DWORD m_nStartAddress[5] = {0x00A00000, 0, 0, 0, 0};
  // Lies outside the 16-bit ids of the symbol table, so it can't match an entry.
  DWORD m_nSymbolId = 0xFFFFFFFF;
  DWORD m_nTmpAddress = 0;
  // Starts above m_nWriteEnd, so the initial pair spans no addresses.
  DWORD m_nWriteStart = 0x0000FFFF;
  DWORD m_nWriteEnd = 0;
  DWORD m_nResetMask = 0;
  DWORD m_nSetMask = 0;

 private:
  // The signal-processor memory code of processor 1..4, 0xFF for another.
  static BYTE memory_code(BYTE processor);
};

}  // inline namespace kp31x_cb1
