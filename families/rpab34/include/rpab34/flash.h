// RPAB34's flash programming: the holder of a dynamically loaded library,
// the binding of the flash programmer library QLS8, and the control class
// that closes the phone connection, drives the programmer and reconnects.
//
// The user-interface library loads QLS8 into a C_COREQLS8DLL and hands it to
// C_RQPCIFLASH; both classes are exported from here so that the two
// libraries share one definition of the binding.
#pragma once

#include <fncore/core.h>

inline namespace fncore_cb2 {

// A library loaded by name from the program directory (nowhere else), freed
// with the holder.
class FNCORE_API C_CoreDllLoader {
 public:
  explicit C_CoreDllLoader(LPCSTR file_name);
  virtual ~C_CoreDllLoader();
  C_CoreDllLoader(const C_CoreDllLoader&) = delete;
  C_CoreDllLoader& operator=(const C_CoreDllLoader&) = delete;
  // The entry, or null (which also marks the holder invalid).
  void* GetProc(LPCSTR name);
  // Loaded and every entry asked for was found.
  virtual BOOL IsValid() const;

 protected:
  LPCSTR m_pszFileName;
  HINSTANCE m_hModule;
  WORD m_bValid;
};

// The programmer's 19 entries, looked up in this order.
class FNCORE_API C_COREQLS8DLL : public C_CoreDllLoader {
 public:
  explicit C_COREQLS8DLL(LPCSTR file_name = "QLS8.DLL");

  using Pointer = BYTE* (*)();
  using Void = void (*)();
  using Init = BYTE (*)(WORD);
  using Version = void (*)(WORD, LPSTR);
  using Load = WORD (*)(LPCSTR, WORD);
  using Program = WORD (*)(WORD, WORD);
  using Other = WORD (*)();

  Pointer qlx_get_setup_struct = nullptr;
  Load qlx_load_mcusw_conditional = nullptr;
  Other qlx_remove_mcusw = nullptr;
  Other qlx_free_mcusw_list_at_pc = nullptr;
  Other qlx_get_code_list = nullptr;
  Other qlx_get_mcusw_id_nbr = nullptr;
  Other qlx_load_mcusw = nullptr;
  Other qlx_move_mcusw_sram_to_flash = nullptr;
  Init qlx_prommer_init = nullptr;
  Void qlx_prommer_idle = nullptr;
  Other qlx_prommer_reset = nullptr;
  Void qlx_kwx2_enable = nullptr;
  Other qlx_kwx2_disable = nullptr;
  Version qlx_get_appl_ver = nullptr;
  Other qlx_get_kcp2_mcu_config = nullptr;
  Other qlx_modify_target_flash_id = nullptr;
  Other qlx_prog_target_bytes = nullptr;
  Program qlx_prog_target_mcu = nullptr;
  Void qlx_create_log_file_header = nullptr;
};

// Result codes of a flash run.
enum : WORD {
  RQ_FLASH_READY = 0,
  RQ_FLASH_PROGRAMMED = 1,
  RQ_FLASH_INIT_FAILED = 2,
  RQ_FLASH_VERSION_TOO_OLD = 3,
  RQ_FLASH_PROGRAMMING_FAILED = 4,  // also: the phone did not come back
  RQ_FLASH_LOAD_FAILED = 5,
};

class FNCORE_API C_RQPCIFLASH : public C_COREPCIBASE {
 public:
  explicit C_RQPCIFLASH(C_COREQLS8DLL* programmer);
  ~C_RQPCIFLASH() override;
  // Programs the flash file; status 0 when it was programmed, else 53 with
  // the result code telling why.
  BOOL SETDATATOPHONE() override;
  // Closes the phone connection and readies the programmer.
  BOOL SETTESTON() override;
  // Idles the programmer and reopens the phone connection.
  BOOL SETTESTOFF() override;
  virtual BOOL ISFILEOK(LPCSTR file_name);

  void SETFILENAME(LPCSTR file_name);  // at most 80 characters
  void SETLOGFILE(LPCSTR file_name);   // at most 80, into the setup structure
  // "<current directory>\<serial number in hexadecimal>.suc", when it fits
  // in `size` (with its terminator) and the phone gave its serial number.
  BOOL CRETATESETTINGFILENAME(LPSTR buffer, WORD size);

  WORD GETRESULTCODE() const { return m_nResult; }
  BYTE* GETSETUPSTRUCT() const { return m_pSetup; }
  BYTE* GETERRORLEVEL() const { return m_pErrorLevel; }  // setup byte 161
  BYTE* GETPORT() const { return m_pPort; }              // setup byte 163
  LPCSTR GETFILENAME() const { return m_szFileName; }

 protected:
  C_COREQLS8DLL* m_pProgrammer;  // not owned
  WORD m_nResult = RQ_FLASH_READY;
  BYTE* m_pSetup = nullptr;
  BYTE* m_pErrorLevel = nullptr;
  BYTE* m_pPort = nullptr;
  BYTE* m_pByte164 = nullptr;
  char* m_pszLogFile = nullptr;
  char m_szFileName[81] = {};
};

}  // inline namespace fncore_cb2
