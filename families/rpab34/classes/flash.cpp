// The flash programmer binding and the flash control class.
#include <rpab34/flash.h>

#include "frame/frame.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/pci.h"
#include "pci/phone_data.h"

#include <fncore/state.h>

#include <plat/clock.h>
#include <plat/module.h>
#include <plat/path.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

using namespace fncore::pci;

namespace {

// Offsets in the programmer's setup structure.
constexpr std::size_t kSetupDirectory = 0, kSetupLogFile = 80, kSetupBytes = 160;
constexpr std::size_t kTextField = 80;
constexpr BYTE kSetupDefaults[8] = {0, 0, 1, 1, 1, 1, 0, 0};

// The oldest programmer software that knows these phones: 1.50.
constexpr int kMinimumVersion = 150;

void copy_field(char* field, LPCSTR text) {
  std::strncpy(field, text ? text : "", kTextField - 1);
  field[kTextField - 1] = '\0';
}

// The programmer's version without its point, from characters 1, 3 and 4 of
// its text ("V1.50" is 150); -1 when the text tells none.
int version_number(const char* text) {
  if (!text[0] || text[0] == '?') return -1;
  const std::size_t n = strnlen(text, 256);
  if (n < 5) return -1;
  const char digits[3] = {text[1], text[3], text[4]};
  int v = 0;
  for (char d : digits) {
    if (!std::isdigit(static_cast<unsigned char>(d))) return -1;
    v = v * 10 + (d - '0');
  }
  return v;
}

}  // namespace

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_CoreDllLoader

C_CoreDllLoader::C_CoreDllLoader(LPCSTR file_name)
    : m_pszFileName(file_name), m_hModule(LoadLibrary(file_name)), m_bValid(1) {}

C_CoreDllLoader::~C_CoreDllLoader() {
  if (!IsLoadError(m_hModule)) FreeLibrary(m_hModule);
}

void* C_CoreDllLoader::GetProc(LPCSTR name) {
  if (!m_bValid || IsLoadError(m_hModule)) return nullptr;
  void* entry = GetProcAddress(m_hModule, name);
  if (!entry) m_bValid = 0;
  return entry;
}

BOOL C_CoreDllLoader::IsValid() const { return !IsLoadError(m_hModule) && m_bValid; }

// ---------------------------------------------------------------------------
// C_COREQLS8DLL

C_COREQLS8DLL::C_COREQLS8DLL(LPCSTR file_name) : C_CoreDllLoader(file_name) {
  auto bind = [this](auto& entry, LPCSTR name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(GetProc(name));
  };
  bind(qlx_get_setup_struct, "qlx_get_setup_struct");
  bind(qlx_load_mcusw_conditional, "qlx_load_mcusw_conditional");
  bind(qlx_remove_mcusw, "qlx_remove_mcusw");
  bind(qlx_free_mcusw_list_at_pc, "qlx_free_mcusw_list_at_pc");
  bind(qlx_get_code_list, "qlx_get_code_list");
  bind(qlx_get_mcusw_id_nbr, "qlx_get_mcusw_id_nbr");
  bind(qlx_load_mcusw, "qlx_load_mcusw");
  bind(qlx_move_mcusw_sram_to_flash, "qlx_move_mcusw_sram_to_flash");
  bind(qlx_prommer_init, "qlx_prommer_init");
  bind(qlx_prommer_idle, "qlx_prommer_idle");
  bind(qlx_prommer_reset, "qlx_prommer_reset");
  bind(qlx_kwx2_enable, "qlx_kwx2_enable");
  bind(qlx_kwx2_disable, "qlx_kwx2_disable");
  bind(qlx_get_appl_ver, "qlx_get_appl_ver");
  bind(qlx_get_kcp2_mcu_config, "qlx_get_kcp2_mcu_config");
  bind(qlx_modify_target_flash_id, "qlx_modify_target_flash_id");
  bind(qlx_prog_target_bytes, "qlx_prog_target_bytes");
  bind(qlx_prog_target_mcu, "qlx_prog_target_mcu");
  bind(qlx_create_log_file_header, "qlx_create_log_file_header");
}

// ---------------------------------------------------------------------------
// C_RQPCIFLASH

C_RQPCIFLASH::C_RQPCIFLASH(C_COREQLS8DLL* programmer) : m_pProgrammer(programmer) {
  SETTESTNAME(1);
  if (!m_pProgrammer || !m_pProgrammer->IsValid()) return;
  m_pSetup = m_pProgrammer->qlx_get_setup_struct();
  if (!m_pSetup) return;
  copy_field(reinterpret_cast<char*>(m_pSetup + kSetupDirectory), "c:\\");
  m_pszLogFile = reinterpret_cast<char*>(m_pSetup + kSetupLogFile);
  copy_field(m_pszLogFile, "flash.log");
  std::memcpy(m_pSetup + kSetupBytes, kSetupDefaults, sizeof kSetupDefaults);
  m_pErrorLevel = m_pSetup + 161;
  m_pPort = m_pSetup + 163;
  m_pByte164 = m_pSetup + 164;
}

C_RQPCIFLASH::~C_RQPCIFLASH() = default;

void C_RQPCIFLASH::SETFILENAME(LPCSTR file_name) {
  std::strncpy(m_szFileName, file_name ? file_name : "", sizeof m_szFileName - 1);
  m_szFileName[sizeof m_szFileName - 1] = '\0';
}

void C_RQPCIFLASH::SETLOGFILE(LPCSTR file_name) {
  if (m_pszLogFile) copy_field(m_pszLogFile, file_name);
}

BOOL C_RQPCIFLASH::ISFILEOK(LPCSTR file_name) {
  std::FILE* f = plat::path::fopen(file_name ? file_name : "", "rb");
  if (!f) return FALSE;
  std::fclose(f);
  return TRUE;
}

BOOL C_RQPCIFLASH::SETTESTON() {
  SETTESTFLAG(1);
  // The programmer takes the phone over its own cable: the bus is let go.
  if (m_pCore->connection_open) _KTX_EXIT(rq_msg_buffer.connection.index);
  m_pCore->connection_open = 0;
  C_COREQLS8DLL* q = m_pProgrammer;
  const bool usable = q && q->IsValid();
  if (usable) q->qlx_create_log_file_header();
  m_nResult = (!usable || !m_pSetup || q->qlx_prommer_init(1) != 0) ? RQ_FLASH_INIT_FAILED : RQ_FLASH_READY;
  if (m_nResult == RQ_FLASH_READY) {
    char version[256] = {};
    q->qlx_get_appl_ver(1, version);
    version[sizeof version - 1] = '\0';
    if (version_number(version) < kMinimumVersion) m_nResult = RQ_FLASH_VERSION_TOO_OLD;
  }
  if (ISSTATUSOK() && m_nResult != RQ_FLASH_READY) SETSTATUS(kGeneral);
  return m_nResult == RQ_FLASH_READY;
}

BOOL C_RQPCIFLASH::SETDATATOPHONE() {
  C_COREQLS8DLL* q = m_pProgrammer;
  if (!q || !q->IsValid() || !ISFILEOK(m_szFileName)) return SETSTATUS(kGeneral);
  const WORD loaded = q->qlx_load_mcusw_conditional(m_szFileName, 3);
  if (static_cast<short>(loaded) < 1) {
    m_nResult = RQ_FLASH_LOAD_FAILED;
  } else {
    const WORD programmed = q->qlx_prog_target_mcu(loaded, 25);
    m_nResult = static_cast<short>(programmed) < 1 ? RQ_FLASH_PROGRAMMING_FAILED : RQ_FLASH_PROGRAMMED;
  }
  return SETSTATUS(m_nResult == RQ_FLASH_PROGRAMMED ? kOk : kGeneral);
}

BOOL C_RQPCIFLASH::SETTESTOFF() {
  C_COREQLS8DLL* q = m_pProgrammer;
  if (q && q->IsValid()) {
    q->qlx_prommer_idle();
    q->qlx_kwx2_enable();
  }
  plat::clk::wait_us(plat::clk::Micros(1000) * 1000);
  // The phone restarts with its new software: the stored record opens the
  // bus again and the phone must answer its state.
  WORD status = _KTX_ERROR_TO_PCI(_KTX_INIT(&rq_msg_buffer.connection));
  if (status == kOk) {
    status = rq_pci_phone_data_status();
    if (status == kOk) m_pCore->connection_open = 1;
    else _KTX_EXIT(rq_msg_buffer.connection.index);
  }
  m_pCore->identified = status == kOk ? 1 : 0;
  if (status != kOk) m_nResult = RQ_FLASH_PROGRAMMING_FAILED;
  SETSTATUS(status);
  SETTESTFLAG(status == kOk ? 1 : 0);
  return status == kOk;
}

BOOL C_RQPCIFLASH::CRETATESETTINGFILENAME(LPSTR buffer, WORD size) {
  char serial[64] = {};
  if (rq_pci_prod_info_text_read(306, serial, sizeof serial) != kOk) return FALSE;
  char* end = nullptr;
  const unsigned long value = std::strtoul(serial, &end, 10);
  if (end == serial) return FALSE;
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", unsigned(value >> 24 & 0xFF), unsigned(value >> 16 & 0xFF),
                unsigned(value >> 8 & 0xFF), unsigned(value & 0xFF));
  char cwd[512];
  if (!::getcwd(cwd, sizeof cwd)) return FALSE;
  std::string name = cwd;
  if (name.empty() || (name.back() != '\\' && name.back() != '/')) name += '\\';
  name += hex;
  name += ".suc";
  if (!buffer || name.size() + 1 > size) return FALSE;
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return TRUE;
}

}  // inline namespace fncore_cb2
