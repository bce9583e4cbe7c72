/*
 * Programs the phone's flash through a separately loaded library and handles the connection around
 * it. C_COREFLASH wraps the library's entries, while C_31XPCIFLASH prepares the work. SETTESTON
 * creates the programmer and closes the KTX connection, SETDATATOPHONE checks the files and
 * programs them, and SETTESTOFF opens and registers the connection again. Other methods compare
 * the attached phone with the identified one and read the bus box's version, which then decides
 * the form of its self test.
 */
#include <kp31x/flash.h>

#include "classes/band_bus.h"
#include <kp31x/main.h>
#include "core/state.h"
#include "frame/frame.h"
#include "msg/msg.h"
#include "pci/pci_wrappers.h"
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"

#include <plat/module.h>
#include <plat/path.h>
#include <plat/window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

using kp31x::core::state;

namespace {

// A result with bit 15 set is a failure.
bool failed(WORD result) { return (result & 0x8000) != 0; }

}  // namespace

inline namespace kp31x_cb1 {

// The flash programmer library, its entries bound by name.
struct FlashLibrary {
  using Define = WORD (*)(WORD, BYTE*, BYTE*, BYTE*, DWORD, DWORD);
  using Void = WORD (*)();
  using Program = WORD (*)(LPCSTR, WORD);
  using Init = WORD (*)(LPCSTR, WORD);
  using Text = WORD (*)(LPSTR, WORD);
  using StatusWnd = WORD (*)(HWND, WORD);

  std::string file = "qlx.dll";
  HINSTANCE module = nullptr;
  bool valid = false;
  Define define_phone_hw = nullptr;
  Void com_enable = nullptr, com_disable = nullptr;
  Program program = nullptr;
  Init init = nullptr;
  Void idle = nullptr;
  Text error_msg_get = nullptr;
  StatusWnd set_status_wnd = nullptr;
  Text get_status_txt = nullptr;

  FlashLibrary() {
    // The program directory only; a name with a path is refused.
    module = LoadLibrary(file.c_str());
    if (IsLoadError(module)) {
      MessageBox(nullptr, "Open fails", "error", MB_OK);
      return;
    }
    // Set before the entries are bound because bind can only take it back: one missing entry makes
    // the whole library unusable.
    valid = true;
    bind(define_phone_hw, "qlx_define_phone_hw");
    bind(com_enable, "qlx_phone_com_enable");
    bind(com_disable, "qlx_phone_com_disable");
    bind(program, "qlx_program");
    bind(init, "qlx_init");
    bind(idle, "qlx_idle");
    bind(error_msg_get, "qlx_error_msg_get");
    bind(set_status_wnd, "SetStatusWnd");
    bind(get_status_txt, "GetStatusTxt");
  }
  ~FlashLibrary() {
    // Frees the module even when an entry was missing, since the load itself had succeeded.
    if (!IsLoadError(module)) FreeLibrary(module);
  }
  template <class F>
  void bind(F& entry, LPCSTR name) {
    entry = reinterpret_cast<F>(GetProcAddress(module, name));
    if (!entry) {
      // Each missing entry shows its own box with the entry's name, and binding goes on with the
      // next.
      MessageBox(nullptr, name, "error", MB_OK);
      valid = false;
    }
  }
};

C_COREFLASH::C_COREFLASH(WORD com_port, WORD lpt_port, WORD trace)
    : m_nComPort(com_port), m_nLptPort(lpt_port), m_bUsable(1), m_pLibrary(nullptr),
      m_szError{}, m_hStatusWnd(nullptr), m_bTrace(trace) {
  m_pLibrary = new (std::nothrow) FlashLibrary;
  // An incomplete library object is kept until the destructor, but m_bUsable at 0 keeps the
  // methods from calling entries that may be null.
  if (!m_pLibrary || !m_pLibrary->valid) {
    std::snprintf(m_szError, sizeof m_szError, "Couldn't load QLX.DLL");
    m_bUsable = 0;
  }
}

C_COREFLASH::~C_COREFLASH() { delete m_pLibrary; }

// The buffer's size is not passed, so the caller must provide room: 30 bytes with the closing
// zero, or 39 when the trace option is added.
void C_COREFLASH::CREATEINITSTRING(LPSTR buffer) {
  std::string s = "QLS8,COM1,LPT1,TRAVIX,VCC_INT";
  const std::string com = std::to_string(m_nComPort), lpt = std::to_string(m_nLptPort);
  // The port digit is overwritten in place, three characters after the start of its name.
  s[s.find("COM") + 3] = com[0];
  s[s.find("LPT") + 3] = lpt[0];
  if (m_bTrace) s += ",TRACE_ON";
  std::memcpy(buffer, s.c_str(), s.size() + 1);
}

BOOL C_COREFLASH::FLASHKCP3(LPCSTR flash_file, LPCSTR ppm_file) {
  char init[512] = {};
  CREATEINITSTRING(init);
  if (!m_bUsable) return FALSE;
  FlashLibrary& q = *m_pLibrary;
  BYTE a[4], b[4], c[6];
  std::memset(a, 0xFF, sizeof a);
  std::memset(b, 0xFF, sizeof b);
  std::memset(c, 0xFF, sizeof c);
  // The order is fixed: init, phone hardware, flash file, then the optional second file. The &&
  // chain stops at the first failure, so nothing is programmed after a failed setup.
  bool ok = !failed(q.init(init, 512)) && !failed(q.define_phone_hw(3, a, b, c, 0x200000, 0x5FFFFF)) &&
            !failed(q.program(flash_file, 2)) && (!ppm_file || !failed(q.program(ppm_file, 2)));
  if (!ok) {
    char text[100] = {};
    // The library's own text is fetched before idle is called, while it still concerns the failed
    // step.
    q.error_msg_get(text, 99);
    std::memcpy(m_szError, text, sizeof m_szError);
    m_szError[sizeof m_szError - 1] = 0;
  }
  // Runs after success and failure alike.
  q.idle();
  return ok;
}

LPCSTR C_COREFLASH::GETERRORMSG() { return m_szError; }

void C_COREFLASH::GETSTATUSMSG(LPSTR buffer, WORD length) {
  if (m_bUsable) m_pLibrary->get_status_txt(buffer, length);
  else if (buffer && length) buffer[0] = 0;
}

void C_COREFLASH::SETSTATUSWND(HWND window, WORD value) {
  m_hStatusWnd = window;
  if (window && m_bUsable) m_pLibrary->set_status_wnd(window, value);
}

// ---------------------------------------------------------------------------
// C_31XPCIFLASH

C_31XPCIFLASH::C_31XPCIFLASH()
    : m_pInfo(new BYTE[kInfoSize]()), m_pReply(new KTX_MESSAGE()) {}

// The programmer object goes too, and with it the loaded library.
C_31XPCIFLASH::~C_31XPCIFLASH() {
  delete m_pFlash;
  delete[] m_pInfo;
  delete m_pReply;
}

void C_31XPCIFLASH::SETFLASHFILENAME(LPCSTR name) {
  std::snprintf(m_szFlashFile, sizeof m_szFlashFile, "%s", name ? name : "");
}
void C_31XPCIFLASH::SETPPMFILENAME(LPCSTR name) {
  std::snprintf(m_szPpmFile, sizeof m_szPpmFile, "%s", name ? name : "");
}

// Tests the file by really opening it for reading; a null or empty name counts as not there.
BOOL C_31XPCIFLASH::ISFILEOK(LPCSTR file_name) {
  std::FILE* f = file_name && *file_name ? plat::path::fopen(file_name, "rb") : nullptr;
  if (!f) return FALSE;
  std::fclose(f);
  return TRUE;
}

BOOL C_31XPCIFLASH::SETTESTON() {
  const KTX_CONNECTION& rec = msg_buffer.connection;
  // The COM port comes from the connection record, in word 5 or word 8 depending on the bus; other
  // buses use port 1.
  switch (rec.bus_type) {
    case KTX_BUS_ZBUS:
    case KTX_BUS_TRAVIX: m_nComPort = BYTE(rec.word(5)); break;
    case KTX_BUS_YBUS_UU: m_nComPort = BYTE(rec.word(8)); break;
    default: m_nComPort = 1; break;
  }
  delete m_pFlash;  // a second preparation frees the first programmer object
  m_pFlash = new (std::nothrow) C_COREFLASH(m_nComPort, m_nLptPort, m_bTrace);
  SETTESTFLAG(1);
  // The flag keeps a second preparation from closing a connection that is already closed.
  if (!m_bKtxExitDone) {
    kp31x::frame::ktx_close_own(rec);
    m_bKtxExitDone = 1;
  }
  return ISTESTON();
}

BOOL C_31XPCIFLASH::SETDATATOPHONE() {
  // Cleared first so that a failed run cannot leave the mark of an earlier success.
  m_bFlashed = 0;
  SETSTATUS(0);
  const bool ppm = m_szPpmFile[0] != 0;
  // Both files are checked before programming starts, so a missing second file is noticed while
  // the phone is still untouched. An empty second name means that there is none.
  if (ISFILEOK(m_szFlashFile) && (!ppm || ISFILEOK(m_szPpmFile))) {
    if (m_pFlash && m_pFlash->FLASHKCP3(m_szFlashFile, ppm ? m_szPpmFile : nullptr))
      m_bFlashed = 1;
    else
      SETSTATUS(PCI_GENERAL_ERROR);
  } else {
    SETSTATUS(PCI_FILE_ERROR);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCIFLASH::SETTESTOFF() {
  if (!ISTESTON()) return SETSTATUS(0);
  KTX_CONNECTION& rec = msg_buffer.connection;
  // The old handle is dropped before the connection is opened anew.
  rec.connection = 0;
  WORD raw = kp31x::frame::ktx_open_own(rec) & 0xFF;
  // The shared copy is taken after opening, so that it holds what the open wrote into the record.
  state().box_record = rec;
  if (raw == 0) {
    fn_wait_ms(200);
    raw = KTX_REGISTRATION(rec.connection, 1000);
  }
  SETSTATUS(ktx_status_to_pci(raw));
  if (ISSTATUSOK()) {
    SETSTATUS(kp310_init());
    // The connection is open at this point, whatever status kp310_init gave, so the next SETTESTON
    // has to close it again.
    m_bKtxExitDone = 0;
  } else {
    // Covers a failed registration as well, where the open had succeeded.
    kp31x::frame::ktx_close_own(rec);
    m_bKtxExitDone = 1;
  }
  SETTESTFLAG(ISSTATUSOK() ? 1 : 0);
  return ISSTATUSOK();
}

// Makes sure the phone on the cable is still the identified one. The software version must contain
// the known designator and the serial number must be equal; otherwise the phone is identified
// again and put into local mode. If that fails too, the library switches to flash-only, after
// which this check answers TRUE without reading anything.
BOOL C_31XPCIFLASH::CHECKCONNECTEDPHONE() {
  if (C_31XPCIMAIN::ISFLASHONLY()) return TRUE;
  C_CoreFnDllApp* app = GetFnApp();
  C_COREPCIFNMAIN* fn = app ? app->connection() : nullptr;
  if (!fn) return SETSTATUS(PCI_GENERAL_ERROR);
  // One byte longer than the 200 and 20 characters read, so the last zero survives.
  char version[201] = {}, psn[21] = {};
  const bool read = GETSWVERSION(version) && GETPSN(psn);
  const bool model = read && std::strstr(version, fn->GETPHONEDESIGNATOR()) != nullptr;
  if (!read || !model || std::strcmp(psn, fn->GETPSN()) != 0) {
    // A different serial number on the same model skips this step and goes straight to the new
    // identification.
    if (!read || !model) pci_destructor();
    if (fn->IDENTIFYPHONE()) return SETLOCALMODETOPHONE();
    C_31XPCIMAIN::SETFLASHONLY(TRUE);
    return FALSE;
  }
  return ISLOCALMODE() ? SETLOCALMODETOPHONE() : TRUE;
}

BOOL C_31XPCIFLASH::GETSWVERSION(LPSTR buffer) {
  // A failed read leaves an empty string instead of partial text.
  if (!SETSTATUS(pci_info_read(2100, buffer, 200))) buffer[0] = 0;
  return ISSTATUSOK();
}

BOOL C_31XPCIFLASH::GETPSN(LPSTR buffer) {
  if (!SETSTATUS(kp310_pci_prod_info_read(PCI_PROD_NUMBER, buffer, 20))) buffer[0] = 0;
  return ISSTATUSOK();
}

LPCSTR C_31XPCIFLASH::GETHWVERSION() {
  if (!SETSTATUS(kp310_pci_prod_info_read(PCI_PROD_HW_VERSION, m_szHwVersion, 34))) m_szHwVersion[0] = 0;
  return m_szHwVersion;
}

BOOL C_31XPCIFLASH::SETLOCALMODETOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  SETSTATUS(pci_ms_mode_set(0x1));
  // The three seconds pass even if the mode request failed.
  fn_wait_ms(3000);
  return ISSTATUSOK();
}

BOOL C_31XPCIFLASH::ISLOCALMODE() { return phone_data && phone_data->phone_mode == LOC_MS_MODE_LOCAL; }

BOOL C_31XPCIFLASH::SETTIME(WORD year, BYTE month, BYTE day, BYTE hour, BYTE minute, BYTE second) {
  return SETSTATUS(pci_ddi_time_set(year, month, day, hour, minute, second));
}

// Null means that the box did not answer; a reply without text gives an empty string.
LPCSTR C_31XPCIFLASH::TVSWVERSIONGET() {
  if (kp31x::classes::box_version_request(1, 3) != KTX_OK) {
    m_szTvSwVersion[0] = 0;
    return nullptr;
  }
  *m_pReply = msg_buffer.resp_ktx_msg;
  const int received = m_pReply->data_len >= 2 ? m_pReply->data_len - 2 : 0;
  // Data length 40 gives 38 received and 36 characters of text. The lower bound of 0 matters
  // because memcpy would take a negative count as a huge size.
  const int n = std::min(200, std::max(0, received - kp31x::classes::kBoxVersionAt));
  std::memset(m_szTvSwVersion, 0, sizeof m_szTvSwVersion);
  std::memcpy(m_szTvSwVersion, m_pReply->data + kp31x::classes::kBoxVersionAt, n);
  return m_szTvSwVersion;
}

// Splits the box's version text into number and adapter name and stores them in m_pInfo for
// SELFTESTCHK. The argument is only tested for null; the characters come from m_szTvSwVersion, so
// TVSWVERSIONGET has to run first. With null the parts are blank and the number is 0.
double C_31XPCIFLASH::UPDATETVSWVERSTRING(LPCSTR version) {
  char* text = reinterpret_cast<char*>(m_pInfo + kInfoVersionText);
  char* number = reinterpret_cast<char*>(m_pInfo + kInfoNumberText);
  char* adapter = reinterpret_cast<char*>(m_pInfo + kInfoAdapter);
  std::memset(text, 0, 38);
  std::memset(number, 0, 5);
  std::memset(adapter, 0, 6);
  double value = 0.0;
  if (version) {
    // From the reply's data byte 2, character positions counted from 0.
    std::memcpy(text, m_szTvSwVersion, 37);  // the block's byte after it stays 0
    const std::size_t len = std::strlen(text);
    // Characters 3 to 6 hold the number, so "3.01" there becomes 3.01. The length tests keep short
    // texts from being read past their end.
    if (len > 3) std::strncpy(number, text + 3, 4);
    if (len > 17) std::strncpy(adapter, text + 17, 5);
    value = std::atof(number);
  }
  // Copied as bytes because the position in the byte block need not be aligned for a double.
  std::memcpy(m_pInfo + kInfoNumber, &value, sizeof value);
  return value;
}

// Answers 0 when every checked part passed, 1 when one failed and 2 when the box gave no proper
// reply. The per-part results stay in m_pInfo.
WORD C_31XPCIFLASH::SELFTESTCHK(BYTE flag) {
  double version = 0.0;
  std::memcpy(&version, m_pInfo + kInfoNumber, sizeof version);
  // The small margin lets a version read as 3.01 pass despite binary rounding.
  const bool newer = version >= 3.01 - 1e-9;
  const WORD rc = newer ? kp31x::classes::box_request(69, 1, {11, 0, 0}, 69, 136, 3)
                        : kp31x::classes::box_request(69, 1, {11}, 69, 136, 3);
  if (rc != KTX_OK) return 2;
  const KTX_MESSAGE& r = msg_buffer.resp_ktx_msg;
  BYTE* flags = m_pInfo + kInfoSelfTest;
  // The fifth part is left out for this adapter or when the caller passes a flag other than 0; it
  // then counts as passed.
  const bool check4 = std::strcmp(reinterpret_cast<char*>(m_pInfo + kInfoAdapter), "JKY-8") != 0 && flag == 0;
  for (int i = 0; i < 5; ++i) {
    if (i == 4 && !check4) {
      flags[i] = 0;
      continue;
    }
    // Newer boxes pack the results into one byte, highest bit first, where a clear bit is a
    // failure: 0xF8 passes all five, 0xD8 fails the third. Older ones use one byte per part, where
    // 1 is a pass.
    flags[i] = newer ? ((r.data[1] & (0x80 >> i)) == 0) : (r.data[i + 1] != 1);
  }
  for (int i = 0; i < 5; ++i)
    if (flags[i]) return 1;
  return 0;
}

WORD C_31XPCIFLASH::ISKTXEXITDONE() const { return m_bKtxExitDone; }
WORD C_31XPCIFLASH::SETKTXEXITDONE(WORD flag) { return m_bKtxExitDone = flag; }

}  // inline namespace kp31x_cb1
