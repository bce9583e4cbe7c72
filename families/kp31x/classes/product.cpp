/*
 * Carries a phone's hardware version, production texts, warranty state, sleep time and default
 * user files between the members of small classes and the phone. Where a class has both
 * directions, a read fills its members, the caller changes them and a write sends them back.
 * SETSTATUS stores a result code and answers whether it was good; ISSTATUSOK reports the stored
 * code, so writes of several steps stop after a failure. A write that must run again after a
 * failure therefore stores status 0 first.
 */
#include <kp31x/product.h>

#include "core/state.h"
#include "msg/msg.h"
#include "pcic/pcic.h"

#include <plat/path.h>
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Cuts text that is too long and still ends it with a zero, so size must count the terminator's
// place too.
void set_text(char* field, std::size_t size, const char* text) {
  std::snprintf(field, size, "%s", text);
}

}  // namespace

inline namespace kp31x_cb1 {

// ---------------------------------------------------------------------------
// Identity

C_31XPCIPHONEID::C_31XPCIPHONEID() = default;
C_31XPCIPHONEID::~C_31XPCIPHONEID() = default;

// Both reads are tried whatever the first one gives, and the earlier failure wins: a serial number
// error is stored even when the hardware version reads well. The version is marked dirty only when
// its own read failed.
BOOL C_31XPCIPHONEID::GETDATAFROMPHONE() {
  WORD first = pci_serial_number_read(m_szSerialNumber, 200);
  const WORD hw = kp310_pci_prod_info_read(PCI_PROD_HW_VERSION, m_szHwVersion, 10);
  m_szHwVersion[10] = 0;
  if (!first) first = hw;
  m_bHwVersionDirty = hw != 0;
  m_bWriteFailed = false;
  return SETSTATUS(first);
}

// Nothing is written after a failed read; a failed write is retried.
BOOL C_31XPCIPHONEID::SETDATATOPHONE() {
  // Clears only the status left by a failed write. An error from GETDATAFROMPHONE stays, because
  // that method resets m_bWriteFailed, and the next line then skips the write.
  if (m_bWriteFailed) SETSTATUS(0);
  if (ISSTATUSOK()) m_bWriteFailed = !SETSTATUS(kp310_pci_prod_info_write(PCI_PROD_HW_VERSION, m_szHwVersion));
  return ISSTATUSOK();
}

void C_31XPCIPHONEID::SETHWVERSIONDIRTY(WORD flag) { m_bHwVersionDirty = flag; }

// ---------------------------------------------------------------------------
// Production data

C_31XPCIPRODUCTIONDATAEDIT::C_31XPCIPRODUCTIONDATAEDIT() = default;
C_31XPCIPRODUCTIONDATAEDIT::~C_31XPCIPRODUCTIONDATAEDIT() = default;

BOOL C_31XPCIPRODUCTIONDATAEDIT::GETDATAFROMPHONE() {
  for (char* t : {m_szManufactureMonth, m_szOrderNumber, m_szProductCode, m_szPsn})
    set_text(t, 201, "Not read");
  struct Item {
    bool warranty;
    WORD id;
    char* text;
  };
  const Item items[] = {{true, 2701, m_szManufactureMonth},
                        {false, PCI_PROD_ORDER_NUMBER, m_szOrderNumber},
                        {false, PCI_PROD_CODE, m_szProductCode},
                        {false, PCI_PROD_NUMBER, m_szPsn},
                        {false, PCI_PROD_HW_VERSION, m_szHardwareVersion}};
  // A failed item shows "Error" and the loop goes on, so one unreadable item does not cost the
  // others.
  for (const Item& it : items) {
    const WORD rc = it.warranty ? pci_warr_info_read(it.id, it.text, 200)
                                : kp310_pci_prod_info_read(it.id, it.text, 200);
    SETSTATUS(rc);
    if (rc) {
      set_text(it.text, 201, "Error");
      m_bChanged = 1;
    }
  }
  return ISSTATUSOK();
}

BOOL C_31XPCIPRODUCTIONDATAEDIT::SETDATATOPHONE() {
  if (!m_bChanged) return ISSTATUSOK();
  SETSTATUS(0);
  struct Item {
    bool warranty;
    WORD id;
    const char* text;
  };
  const Item month{true, 2701, m_szManufactureMonth}, order{false, PCI_PROD_ORDER_NUMBER, m_szOrderNumber},
      psn{false, PCI_PROD_NUMBER, m_szPsn}, code{false, PCI_PROD_CODE, m_szProductCode},
      hw{false, PCI_PROD_HW_VERSION, m_szHardwareVersion};
  std::vector<Item> items;
  // The save type picks how much goes out: 0 and 1 send all five items, 3 the product code and
  // hardware version, 2 the hardware version alone. List order is writing order.
  switch (m_eSaveType) {
    case 0:
    case 1: items = {month, order, psn, code, hw}; break;
    case 3: items = {code, hw}; break;
    case 2: items = {hw}; break;
    default: break;
  }
  for (const Item& it : items) {
    if (!ISSTATUSOK()) break;
    SETSTATUS(it.warranty ? pci_warr_info_write(it.id, it.text) : kp310_pci_prod_info_write(it.id, it.text));
  }
  // The flag stays set after a failure, so the next call starts again at the first item, including
  // those that already went out.
  if (ISSTATUSOK()) m_bChanged = 0;
  return ISSTATUSOK();
}

WORD C_31XPCIPRODUCTIONDATAEDIT::ISPRODEDITDIRTY() const { return m_bChanged; }
void C_31XPCIPRODUCTIONDATAEDIT::SETPRODEDITDIRTY(WORD flag) { m_bChanged = flag; }
MENU_TYPES C_31XPCIPRODUCTIONDATAEDIT::GETSAVETYPE() const { return m_eSaveType; }

// ---------------------------------------------------------------------------
// Special factory set

C_31XPCISPECIALFACTORYSET::C_31XPCISPECIALFACTORYSET() = default;
C_31XPCISPECIALFACTORYSET::~C_31XPCISPECIALFACTORYSET() = default;

// Toggles bit n rather than setting it: n = 3 flips 0x08, and a second call with 3 takes the
// action out again. Numbers above 6 are ignored.
void C_31XPCISPECIALFACTORYSET::SETACTION(WORD n) {
  if (n <= 6) m_nActions ^= BYTE(1u << n);
}

BOOL C_31XPCISPECIALFACTORYSET::ISACTION(WORD n) const {
  const BYTE bit = n < 8 ? BYTE(1u << n) : 0;
  return (m_nActions & bit) == bit;
}

BOOL C_31XPCISPECIALFACTORYSET::SETDATATOPHONE() {
  BYTE status = 0;
  return SETSTATUS(ktx_status_to_pci(msg_loc_factory_set(m_nActions, 0, &status)));
}

// ---------------------------------------------------------------------------
// Sleep test

C_31XPCISLEEPTEST::C_31XPCISLEEPTEST() { GETSLEEPTIME(); }
C_31XPCISLEEPTEST::~C_31XPCISLEEPTEST() = default;

// Refreshes the cached time when phone data is ready and otherwise answers the cached one. The
// constructor calls it, so creating the object can already talk to the phone.
long C_31XPCISLEEPTEST::GETSLEEPTIME() {
  if (!kp31x::core::phone_data_ready(*this)) return m_nSleepTime;
  DWORD value = 0;
  SETSTATUS(pci_value_read(2368, &value));
  m_nSleepTime = static_cast<std::int32_t>(value);
  return m_nSleepTime;
}

void C_31XPCISLEEPTEST::SETSLEEPTIME(long ms) {
  if (kp31x::core::phone_data_ready(*this)) SETSTATUS(pci_value_write(2368, static_cast<DWORD>(m_nSleepTime)));
  m_nSleepTime = static_cast<std::int32_t>(ms);
}

BOOL C_31XPCISLEEPTEST::SETDATATOPHONE() {
  if (!kp31x::core::phone_data_ready(*this)) return FALSE;
  // Without its sleep time the phone is not put to sleep.
  if (!SETSTATUS(pci_value_write(2368, static_cast<DWORD>(m_nSleepTime)))) return FALSE;
  return SETSTATUS(pci_ms_mode_set(0x1000));
}

// ---------------------------------------------------------------------------
// Field test display

C_31XPCIFIELDTESTDISPLAY::C_31XPCIFIELDTESTDISPLAY() = default;
C_31XPCIFIELDTESTDISPLAY::~C_31XPCIFIELDTESTDISPLAY() = default;

BOOL C_31XPCIFIELDTESTDISPLAY::GETDATAFROMPHONE() {
  // The text area holds more than the size asks for, so it always ends.
  return SETSTATUS(ktx_status_to_pci(
      msg_loc_ft_display_read(m_nDisplay, &m_nDisplayStatus, m_szText, std::min<WORD>(m_nTextSize, 255))));
}

// ---------------------------------------------------------------------------
// Warranty state

C_31XPCIWARRANTYSTATE::C_31XPCIWARRANTYSTATE() = default;
C_31XPCIWARRANTYSTATE::~C_31XPCIWARRANTYSTATE() = default;

// Reads the state, then the warranty date, then the repair date, each only if the read before it
// succeeded. Both dates are emptied first, so none survives from an earlier call when its read is
// skipped.
BOOL C_31XPCIWARRANTYSTATE::GETDATAFROMPHONE() {
  if (!SETSTATUS(pci_warr_info_read(2705, m_szState, 17))) m_szState[0] = 0;
  m_szRepairDate[0] = m_szWarrantyDate[0] = 0;
  if (ISSTATUSOK()) {
    SETSTATUS(pci_warr_info_read(2702, m_szWarrantyDate, 17));
    // A locked warranty date is an answer, not an error: both dates show LOCKED, the repair date
    // is not asked for, and status 0 lets the method succeed.
    if (GETSTATUS() == PCI_WARRANTY_LOCKED) {
      set_text(m_szWarrantyDate, sizeof m_szWarrantyDate, "LOCKED");
      set_text(m_szRepairDate, sizeof m_szRepairDate, "LOCKED");
      SETSTATUS(0);
    } else if (!ISSTATUSOK()) {
      m_szWarrantyDate[0] = 0;
    } else if (!SETSTATUS(pci_warr_info_read(2706, m_szRepairDate, 17))) {
      m_szRepairDate[0] = 0;
    }
  }
  return ISSTATUSOK();
}

// Each date goes to its own item: the repair date of a phone in use, the
// warranty date of a defective phone put back in use. Every write is a new
// attempt: the status a failed one left would otherwise stop its retry.
BOOL C_31XPCIWARRANTYSTATE::SETDATATOPHONE() {
  SETSTATUS(0);
  if (ISUSE()) {
    if (ISSTATUSOK()) SETSTATUS(pci_warr_info_write(2706, m_szRepairDate));
  } else if (ISDEFECTIVE()) {
    // m_szState keeps DEFECTIVE here even after the phone took USE. If the date write then fails,
    // a retry enters this branch again and sends both items.
    if (ISSTATUSOK()) SETSTATUS(pci_warr_info_write(2705, "USE"));
    if (ISSTATUSOK()) SETSTATUS(pci_warr_info_write(2702, m_szWarrantyDate));
  }
  return ISSTATUSOK();
}

BOOL C_31XPCIWARRANTYSTATE::ISUSE() const { return std::strcmp(m_szState, "USE") == 0; }
BOOL C_31XPCIWARRANTYSTATE::ISDEFECTIVE() const { return std::strcmp(m_szState, "DEFECTIVE") == 0; }

// ---------------------------------------------------------------------------
// Default user files

C_31XPCIDEFAULTUSER::C_31XPCIDEFAULTUSER() = default;
C_31XPCIDEFAULTUSER::~C_31XPCIDEFAULTUSER() = default;

// The length doubles as a yes or no: an empty name gives 0, and SETDATATOPHONE then skips that
// file.
WORD C_31XPCIDEFAULTUSER::ISWUGFILENAME() const { return WORD(std::strlen(m_szWugFile)); }
WORD C_31XPCIDEFAULTUSER::ISCLIFILENAME() const { return WORD(std::strlen(m_szCliFile)); }
WORD C_31XPCIDEFAULTUSER::ISPPFILENAME() const { return WORD(std::strlen(m_szPpFile)); }
WORD C_31XPCIDEFAULTUSER::ISUIFILENAME() const { return WORD(std::strlen(m_szUiFile)); }
WORD C_31XPCIDEFAULTUSER::ISOPERATORLOGOFILENAME() const { return WORD(std::strlen(m_szOperatorLogoFile)); }

BOOL C_31XPCIDEFAULTUSER::GETDATAFROMPHONE() {
  if (!SETSTATUS(kp310_pci_prod_info_read(PCI_PROD_HW_VERSION, m_szHwVersion, 10))) m_szHwVersion[0] = 0;
  m_szHwVersion[10] = 0;
  return ISSTATUSOK();
}

// Answers 0 for a file that can't be opened or measured as well as for an empty one, so a caller
// can't tell these apart.
DWORD C_31XPCIDEFAULTUSER::FILESIZE(LPCSTR file_name) {
  std::FILE* f = plat::path::fopen(file_name, "rb");
  if (!f) return 0;
  long size = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  std::fclose(f);
  return size > 0 ? DWORD(size) : 0;
}

namespace {

// The product profile file's first line: the profile as exactly eight
// hexadecimal digits. Any other line (empty, a sign, a prefix, more or fewer
// digits) is no profile the phone can take: false.
bool read_pp_file(const char* name, BYTE bytes[4]) {
  std::FILE* f = plat::path::fopen(name, "rb");
  if (!f) return false;
  char line[20] = {};
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  std::size_t digits = 0;
  while (digits < sizeof line && std::isxdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  const char end = digits < sizeof line ? line[digits] : 'x';
  if (!read || digits != 8 || (end != '\0' && end != '\r' && end != '\n')) return false;
  const DWORD value = DWORD(std::strtoul(line, nullptr, 16));
  // The first two digits become byte 0: 0123ABCD gives 01, 23, AB, CD. C_31XPCIPPS takes byte 0 as
  // the least significant, so it sees this profile as 0xCDAB2301.
  for (int i = 0; i < 4; ++i) bytes[i] = BYTE(value >> (24 - 8 * i));
  return true;
}

}  // namespace

// Reads the file afresh instead of using the bytes from the check in SETDATATOPHONE, so it also
// works when called alone. A bad file sends nothing.
BOOL C_31XPCIDEFAULTUSER::WRITEPPFROMFILE() {
  BYTE bytes[4];
  if (!read_pp_file(m_szPpFile, bytes)) return SETSTATUS(PCI_FILE_ERROR);
  SETSTATUS(pci_product_profile_write(bytes));
  return ISSTATUSOK();
}

// Every file named is read whole and checked before anything goes to the
// phone: a set with one bad file changes nothing in it. Then each file goes
// out; the first failure is the answer, and a phone that stops answering
// ends the loading.
BOOL C_31XPCIDEFAULTUSER::SETDATATOPHONE() {
  BYTE pp[4];
  WORD unfit = 0;
  auto check = [&unfit](WORD rc) {
    if (!unfit) unfit = rc;
  };
  if (ISWUGFILENAME())
    check(pci_disp_picture_load(PCI_PICTURE_GRAPH_MSG, m_szWugFile, FILESIZE(m_szWugFile), /*send=*/false));
  if (ISCLIFILENAME())
    check(pci_disp_picture_load(PCI_PICTURE_CLI_LOGO, m_szCliFile, FILESIZE(m_szCliFile), /*send=*/false));
  if (ISPPFILENAME()) check(read_pp_file(m_szPpFile, pp) ? 0 : PCI_FILE_ERROR);
  if (ISUIFILENAME()) check(pcic_ui_settings_write(m_szUiFile, nullptr, /*send=*/false));
  if (unfit) return SETSTATUS(unfit);
  WORD first = 0;
  // Notes the first error but answers true only for PCI_NO_RESPONSE. True ends the || chain below,
  // while another error lets the next file go out: if the picture fails and the logo loads, the
  // picture's code is still the final status.
  auto failed_for_good = [&first](WORD rc) {
    if (rc && !first) first = rc;
    return rc == PCI_NO_RESPONSE;
  };
  const bool stopped =
      (ISWUGFILENAME() &&
       failed_for_good(pci_disp_picture_load(PCI_PICTURE_GRAPH_MSG, m_szWugFile, FILESIZE(m_szWugFile)))) ||
      (ISCLIFILENAME() &&
       failed_for_good(pci_disp_picture_load(PCI_PICTURE_CLI_LOGO, m_szCliFile, FILESIZE(m_szCliFile)))) ||
      (ISPPFILENAME() && failed_for_good(WRITEPPFROMFILE() ? 0 : GETSTATUS())) ||
      (ISUIFILENAME() && failed_for_good(pci_settings_write(2503, m_szUiFile)));
  SETSTATUS(first);
  return !stopped && ISSTATUSOK();
}

}  // inline namespace kp31x_cb1
