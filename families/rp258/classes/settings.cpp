#include <rp258/settings.h>

#include "classes/common.h"
#include "items/items.h"
#include "msg/requests.h"
#include "tune/tune.h"

#include <fncore/charset.h>
#include <fncore/state.h>

#include <plat/text.h>

#include <cstring>
#include <string>

using namespace rp258;
using fncore::pci::kInvalidParameter;
using fncore::pci::kWrongResponse;

namespace {

// The characters a number may hold.
constexpr char kNumberChars[] = "0123456789*#pPwW+";

// The ANSI letters a wake-up message may hold besides A-Z, a-z and 0-9.
constexpr char kWakeUpExtra[] =
    " -?!,.:\"'$\xA3()"
    "\xE5\xC5\xE4\xC4\xF6\xD6\xE0\xC0\xE1\xC1\xE3\xC3\xE2\xC2\xE8\xC8\xE9\xC9\xEB\xCB\xEA\xCA\xEC\xCC\xED\xCD\xEE\xCE"
    "\xF1\xD1\xFC\xDC\xF9\xD9\xFA\xDA\xFB\xDB\xF2\xD2\xF3\xD3\xF4\xD4";

void from_phone(const BYTE* table, LPCSTR text, LPSTR out) {
  std::size_t k = 0;
  for (; text[k]; ++k) out[k] = static_cast<char>(table[static_cast<BYTE>(text[k])]);
  out[k] = 0;
}

}  // namespace

inline namespace fncore_cb2 {

// --- user settings ------------------------------------------------------------

C_WPCIUSER::C_WPCIUSER() {
  m_szSecurityId[0] = m_szMasterCode[0] = m_szWakeUpMessage[0] = 0;
}

BOOL C_WPCIUSER::GETDATAFROMPHONE() {
  m_bWakeUpKnown = false;
  BYTE b[11] = {};
  if (!SETSTATUS(w_msg_user_setting_read(2, b, 6))) return FALSE;
  fncore::copy_out(m_szSecurityId, 6, reinterpret_cast<char*>(b));
  std::memset(b, 0, sizeof b);
  if (!SETSTATUS(w_msg_user_setting_read(1, b, 11))) return FALSE;
  char code[12] = {};
  std::memcpy(code, b, 11);
  fncore::copy_out(m_szMasterCode, 11, code);
  return READWAKEUPMESSAGE();
}

BOOL C_WPCIUSER::READWAKEUPMESSAGE() {
  char message[32] = {};
  WORD reply = 0;
  if (!SETSTATUS(w_msg_user_data_read(5, 0, &reply, message, 31, nullptr, 0))) return FALSE;
  if (reply != 0x83) return SETSTATUS(kWrongResponse);
  char converted[32] = {};
  CONVERTSCMCHARSFROMMS(message, converted);
  fncore::copy_out(m_szWakeUpMessage, 31, converted);
  m_bWakeUpKnown = true;
  return TRUE;
}

BOOL C_WPCIUSER::SETDATATOPHONE() {
  SETSTATUS(0);
  // Both are checked before either is written: a refused message leaves the
  // phone's security id as it was.
  if (!CHECKSECURITYID(m_szSecurityId, nullptr)) return SETSTATUS(kInvalidParameter);
  char ansi[32] = {}, oem[32] = {};
  OemToAnsi(m_szWakeUpMessage, ansi);
  if (m_bWakeUpKnown && !CHECKWAKEUPMESSAGECHARS(ansi, nullptr)) return SETSTATUS(kInvalidParameter);
  AnsiToOem(ansi, oem);
  if (!SETSTATUS(w_msg_user_setting_write(2, m_szSecurityId))) return FALSE;
  return m_bWakeUpKnown ? SENDWAKEUPMESSAGE(oem) : TRUE;
}

BOOL C_WPCIUSER::SENDWAKEUPMESSAGE(LPCSTR text) {
  char phone[32] = {};
  CONVERTSCMCHARSTOMS(text, phone);
  WORD reply = 0;
  if (!SETSTATUS(w_msg_user_data_write(5, 0, &reply, phone, phone))) return FALSE;
  return reply == 0x82 ? TRUE : SETSTATUS(kWrongResponse);
}

BOOL C_WPCIUSER::CHECKSECURITYID(LPCSTR text, LPSTR out) {
  if (!text || std::strlen(text) != 5) return FALSE;
  for (int k = 0; k < 5; ++k)
    if (text[k] < '0' || text[k] > '9') return FALSE;
  if (out) std::strcpy(out, text);
  return TRUE;
}

BOOL C_WPCIUSER::CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR out) {
  if (!text || std::strlen(text) > 30) return FALSE;
  for (const char* c = text; *c; ++c) {
    const bool plain = (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
    if (!plain && !std::strchr(kWakeUpExtra, *c)) return FALSE;
  }
  if (out) std::strcpy(out, text);
  return TRUE;
}

BOOL C_WPCIUSER::CONVERTSCMCHARSTOMS(LPCSTR text, LPSTR out) {
  std::size_t k = 0;
  for (; text[k]; ++k) {
    const int code = fncore::phone_code(fncore::kPhoneCharacters, static_cast<BYTE>(text[k]));
    out[k] = code < 0 ? '?' : code < 10 ? ' ' : static_cast<char>(code);
  }
  out[k] = 0;
  return TRUE;
}

BOOL C_WPCIUSER::CONVERTSCMCHARSFROMMS(LPCSTR text, LPSTR out) {
  from_phone(fncore::kPhoneCharacters, text, out);
  return TRUE;
}

// --- product profile ------------------------------------------------------------

C_WPCIPPS::C_WPCIPPS() : m_pnMasks(new WORD[7]{0x0004, 0x0008, 0x0001, 0x0080, 0x0070, 0x0300, 0x1C00}),
                         m_pnSettings(new WORD(0)) {}

C_WPCIPPS::~C_WPCIPPS() {
  delete[] m_pnMasks;
  delete m_pnSettings;
}

BOOL C_WPCIPPS::GETDATAFROMPHONE() {
  BYTE b[2] = {};
  if (!SETSTATUS(w_eeprom_read(32, 2, b))) return FALSE;
  *m_pnSettings = static_cast<WORD>(b[0] | b[1] << 8);
  return TRUE;
}

BOOL C_WPCIPPS::SETDATATOPHONE() {
  const BYTE b[2] = {static_cast<BYTE>(*m_pnSettings & 0xFF), static_cast<BYTE>(*m_pnSettings >> 8)};
  return SETSTATUS(w_eeprom_write(32, 2, b));
}

WORD C_WPCIPPS::SHIFTRIGHT(WORD value, WORD mask) {
  for (; mask && !(mask & 1); mask >>= 1) value >>= 1;
  return value;
}

WORD C_WPCIPPS::SHIFTLEFT(WORD value, WORD mask) {
  for (; mask && !(mask & 1); mask >>= 1) value = static_cast<WORD>(value << 1);
  return value;
}

WORD C_WPCIPPS::GETVALUE(WORD option) {
  if (option >= m_nOptions) return 0;
  return SHIFTRIGHT(*m_pnSettings & m_pnMasks[option], m_pnMasks[option]);
}

BOOL C_WPCIPPS::SETVALUE(WORD option, WORD value) {
  if (option >= m_nOptions) return SETSTATUS(kInvalidParameter);
  const WORD mask = m_pnMasks[option];
  *m_pnSettings = static_cast<WORD>((*m_pnSettings & ~mask) | (SHIFTLEFT(value, mask) & mask));
  return TRUE;
}

WORD C_WPCIPPS::GETOPTIONCOUNT(WORD option) {
  if (option >= m_nOptions) return 0;
  return static_cast<WORD>(SHIFTRIGHT(m_pnMasks[option], m_pnMasks[option]) + 1);
}

// --- default values ---------------------------------------------------------------

BOOL C_WPCIFACTORY::SETDATATOPHONE() {
  U_PHONE_DATA* p = data_or_fail(*this);
  if (!p) return FALSE;
  // The default values reset the factory digits: without them in hand the
  // defaults would lose them, so a failed read stops here.
  char digits[5] = {};
  if (!SETSTATUS(w_factory_digits_read(257, digits, 4))) return FALSE;
  const bool kept = std::strspn(digits, "0123456789") == 4;
  WORD r = 0;
  if (m_nMode == 0) {
    r = w_defaults_set(*p, 256);
  } else {
    r = w_msg_defaults_13();
    if (r == 0) r = w_msg_defaults_14();
  }
  if (r == 0 && kept) r = w_factory_digits_write(257, digits);
  return SETSTATUS(r);
}

// --- start-up self tests ----------------------------------------------------------

BOOL C_WPCISTUPSTS::TESTBITON(WORD bit, const BYTE* set) {
  if (bit < 5 || bit > 8) return FALSE;
  return (set[bit / 8] >> (bit % 8)) & 1;
}

void C_WPCISTUPSTS::SETTESTBIT(WORD bit, BYTE* set, BOOL on) {
  if (bit < 5 || bit > 8) return;
  const BYTE mask = static_cast<BYTE>(1u << (bit % 8));
  set[bit / 8] = static_cast<BYTE>(on ? set[bit / 8] | mask : set[bit / 8] & ~mask);
}

BOOL C_WPCISTUPSTS::GETDATAFROMPHONE() {
  if (!SETSTATUS(w_eeprom_read(40, 3, m_bits))) return FALSE;
  for (WORD k = 0; k < 4; ++k) m_nFlags[k] = TESTBITON(5 + k, m_bits);
  return TRUE;
}

BOOL C_WPCISTUPSTS::SETDATATOPHONE() {
  for (WORD k = 0; k < 4; ++k) SETTESTBIT(5 + k, m_bits, m_nFlags[k]);
  return SETSTATUS(w_eeprom_write(40, 3, m_bits));
}

// --- phone identity ---------------------------------------------------------------

C_WPCIVIEWPHONEID::C_WPCIVIEWPHONEID() {
  for (char* f : {m_szVersion, m_szIdentity, m_szItem278, m_szItem279, m_szItem281, m_szProductCode, m_szSerial,
                  m_szField10, m_szCode258, m_szCode257, m_szField14})
    std::strcpy(f, "Not read");
  std::strcpy(m_szPsn, "Not read");
  std::strcpy(m_szField8, "Not supported");
  std::strcpy(m_szField10, "Not supported");
  // Four characters fit: the digits, or dashes until they are read.
  std::strcpy(m_szFactoryDigits, "----");
}

BOOL C_WPCIVIEWPHONEID::GETDATAFROMPHONE() {
  auto blank_lines = [](char* s) {
    for (; *s; ++s)
      if (*s == '\n') *s = ' ';
  };
  struct Item {
    WORD item;
    char* field;
    bool lines;
  };
  for (const Item& i : {Item{276, m_szVersion, true}, Item{277, m_szIdentity, true}, Item{278, m_szItem278, false},
                        Item{279, m_szItem279, true}, Item{281, m_szItem281, false}}) {
    if (w_product_data_read(i.item, i.field, 201) != 0) std::strcpy(i.field, "Error");
    if (i.lines) blank_lines(i.field);
  }
  if (w_product_code_read(256, m_szProductCode, 201) != 0) std::strcpy(m_szProductCode, "Error");
  if (w_serial_number_read(m_szSerial, 201) != 0) std::strcpy(m_szSerial, "Error");
  if (m_bReadFactoryDigits && w_factory_digits_read(257, m_szFactoryDigits, 4) != 0)
    std::strcpy(m_szFactoryDigits, "----");
  if (w_product_code_read(258, m_szCode258, 201) != 0) std::strcpy(m_szCode258, "Error");
  if (w_product_code_read(257, m_szCode257, 201) != 0) std::strcpy(m_szCode257, "Error");
  DWORD psn = 0;
  if (w_psn_read(&psn) == 0)
    std::snprintf(m_szPsn, sizeof m_szPsn, "%lu", static_cast<unsigned long>(psn));
  else
    std::strcpy(m_szPsn, "Error");
  return TRUE;
}

LPCSTR C_WPCIVIEWPHONEID::FIELD(WORD n) const {
  const char* fields[] = {m_szVersion,  m_szIdentity, m_szItem278,        m_szItem279, m_szItem281,
                          m_szProductCode, m_szSerial, m_szField8,       m_szFactoryDigits, m_szField10,
                          m_szCode258,  m_szCode257,  m_szPsn,           m_szField14};
  return n >= 1 && n <= 14 ? fields[n - 1] : "";
}

// --- short code memory --------------------------------------------------------------

C_WPCISCM::C_WPCISCM() : m_pTable(new BYTE[256]), m_pNumberChars(new BYTE[sizeof kNumberChars]) {
  std::memcpy(m_pTable, fncore::kPhoneCharacters, 256);
  for (std::size_t k = 0; k < sizeof kNumberChars; ++k) {
    const int code = kNumberChars[k] ? fncore::phone_code(m_pTable, static_cast<BYTE>(kNumberChars[k])) : 0;
    m_pNumberChars[k] = static_cast<BYTE>(code < 0 ? 0 : code);
  }
}

C_WPCISCM::~C_WPCISCM() {
  delete[] m_pTable;
  delete[] m_pNumberChars;
}

WORD C_WPCISCM::GETNUMBEROFENTRIES() { return 125; }
WORD C_WPCISCM::GETSCMNUMBERMAXLEN() { return 30; }
WORD C_WPCISCM::GETSCMNAMEMAXLEN() { return 20; }

BOOL C_WPCISCM::GETDATAFROMPHONE() {
  char name[21] = {}, number[31] = {};
  if (!SETSTATUS(w_scm_entry_read(256, m_nIndex + 1, name, GETSCMNAMEMAXLEN() + 1, number, GETSCMNUMBERMAXLEN() + 1))) {
    m_szName[0] = m_szNumber[0] = 0;
    return FALSE;
  }
  CONVERTSCMCHARSFROMMS(name, m_szName);
  CONVERTSCMCHARSFROMMS(number, m_szNumber);
  return TRUE;
}

BOOL C_WPCISCM::SETDATATOPHONE() {
  std::string name(std::strlen(m_szName), '\0'), number(std::strlen(m_szNumber), '\0');
  CONVERTSCMCHARSTOMS(m_szName, name.data());
  CONVERTSCMCHARSTOMS(m_szNumber, number.data());
  return SETSTATUS(w_scm_entry_write(256, m_nIndex + 1, name.c_str(), number.c_str()));
}

BOOL C_WPCISCM::CHECKNUMBERCHARS(LPSTR text) {
  BOOL ok = TRUE;
  std::string codes(std::strlen(text), '\0');
  CONVERTSCMCHARSTOMS(text, codes.data());
  for (char& c : codes)
    if (!std::memchr(m_pNumberChars, static_cast<BYTE>(c), sizeof kNumberChars - 1)) {
      c = static_cast<char>(fncore::phone_code(m_pTable, '?'));
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(codes.c_str(), text);
  return ok;
}

BOOL C_WPCISCM::CHECKNAMECHARS(LPSTR text) {
  BOOL ok = TRUE;
  std::string codes(std::strlen(text), '\0');
  CONVERTSCMCHARSTOMS(text, codes.data());
  for (char& c : codes)
    if (static_cast<BYTE>(c) < 10) {
      c = static_cast<char>(fncore::phone_code(m_pTable, '?'));
      ok = FALSE;
    }
  CONVERTSCMCHARSFROMMS(codes.c_str(), text);
  return ok;
}

BOOL C_WPCISCM::CONVERTSCMCHARSTOMS(LPCSTR text, LPSTR out) {
  BOOL ok = TRUE;
  std::size_t k = 0;
  for (; text[k]; ++k) {
    const int code = fncore::phone_code(m_pTable, static_cast<BYTE>(text[k]));
    if (code < 0) ok = FALSE;
    out[k] = static_cast<char>(code < 0 ? '?' : code);
  }
  out[k] = 0;
  return ok;
}

BOOL C_WPCISCM::CONVERTSCMCHARSFROMMS(LPCSTR text, LPSTR out) {
  from_phone(m_pTable, text, out);
  return TRUE;
}

}  // inline namespace fncore_cb2
