// The phone's character table, and the user settings classes: security
// code, user-interface text, wake-up message, menu settings and the
// wake-up graphic.
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"

#include <fncore/state.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

// Phone code n shows as PC character kPhoneChars[n].
constexpr BYTE kPhoneChars[256] = {
    0,   1,   2,   3,   4,   5,   7,   8,   10,  13,  169, 11,  12,  184, 14,  15,  127, 173, 18,  19,  20,  21,
    22,  23,  24,  25,  159, 245, 156, 168, 189, 207, 32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  254, 190, 223, 30,  95,  176, 97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
    110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 220, 124, 177, 31,  178, 219, 248, 218, 217,
    247, 250, 126, 16,  17,  158, 26,  166, 167, 6,   170, 171, 172, 27,  28,  29,  91,  92,  179, 180, 9,   185,
    186, 187, 188, 93,  191, 192, 193, 194, 195, 196, 197, 200, 201, 202, 203, 204, 205, 206, 208, 209, 213, 94,
    96,  123, 125, 246, 243, 249, 230, 251, 253, 236, 255, 238, 239, 240, 241, 242, 183, 181, 182, 199, 142, 143,
    146, 128, 212, 144, 210, 211, 222, 214, 215, 216, 244, 165, 227, 224, 226, 229, 153, 231, 157, 235, 233, 234,
    154, 221, 174, 225, 133, 160, 131, 198, 132, 134, 145, 135, 138, 130, 136, 137, 141, 161, 140, 139, 252, 164,
    149, 162, 147, 228, 148, 232, 155, 151, 163, 150, 129, 237, 175, 152};

// The characters besides ASCII letters and digits a wake-up message may hold.
constexpr BYTE kWakeUpExtra[] = {32,  45,  63,  33,  44,  46,  58,  34,  39,  36,  163, 40,  41,  229, 197,
                                 228, 196, 246, 214, 224, 192, 225, 193, 227, 195, 226, 194, 232, 200, 233,
                                 201, 235, 203, 234, 202, 236, 204, 237, 205, 238, 206, 241, 209, 252, 220,
                                 249, 217, 250, 218, 251, 219, 242, 210, 243, 211, 244, 212, 245, 213};

bool wake_up_char(BYTE c) {
  if (c < 128 && std::isalnum(c)) return true;
  return std::memchr(kWakeUpExtra, c, sizeof kWakeUpExtra) != nullptr;
}

// The menu settings are graphics items of selector 1, one byte each.
constexpr BYTE kMenuSelector = 1;
// The wake-up message is the only entry of its memory item.
constexpr WORD kWakeUpItem = 259;
constexpr BYTE kWakeUpEntry = 0;

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }

WORD menu_read(BYTE index, BYTE* value) {
  BYTE head[3] = {}, count = 0;
  const WORD s = pci(rq_msg_loc_graphics_read(kMenuSelector, index, 1, head, value, &count));
  if (s) return s;
  return head[1] == 1 && count >= 1 ? WORD(kOk) : WORD(kInvalidData);
}

WORD menu_write(BYTE index, BYTE value) {
  BYTE head[2] = {};
  const WORD s = pci(rq_msg_loc_graphics_write(kMenuSelector, index, 1, &value, head));
  if (s) return s;
  return head[1] == 1 ? WORD(kOk) : WORD(kInvalidData);
}

bool all_digits(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

}  // namespace

BYTE rq_phone_char(BYTE code) { return kPhoneChars[code]; }

BYTE rq_phone_code(BYTE character) {
  for (int n = 0; n < 256; ++n)
    if (kPhoneChars[n] == character) return BYTE(n);
  return '?';
}

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCIUSER

C_RQPCIUSER::C_RQPCIUSER() : m_nMenuLast(rqcls::policy().menu_last_index) {
  m_pMenu = new BYTE[m_nMenuLast + 1]();
  m_pMenuKnown = new bool[m_nMenuLast + 1];
  std::fill_n(m_pMenuKnown, m_nMenuLast + 1, true);
}
C_RQPCIUSER::~C_RQPCIUSER() {
  delete[] m_pMenu;
  delete[] m_pMenuKnown;
}

BOOL C_RQPCIUSER::CHECKWAKEUPMESSAGECHARS(LPCSTR text, LPSTR out) {
  if (!text) return FALSE;
  BOOL ok = TRUE;
  std::size_t n = 0;
  for (const char* p = text; *p; ++p) {
    const BYTE c = BYTE(*p);
    if (!wake_up_char(c)) {
      ok = FALSE;
      continue;
    }
    if (out) out[n++] = char(c);
  }
  if (out) out[n] = 0;
  return ok;
}

void C_RQPCIUSER::CONVERTSCMCHARSTOMS(LPSTR text) {
  for (char* p = text; p && *p; ++p) {
    const BYTE code = BYTE(*p);
    *p = code < 10 ? ' ' : char(rq_phone_char(code));
  }
}

void C_RQPCIUSER::CONVERTSCMCHARSFROMMS(LPSTR text) {
  for (char* p = text; p && *p; ++p) *p = char(rq_phone_code(BYTE(*p)));
}

BOOL C_RQPCIUSER::GETDATAFROMPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  // Nothing counts as read until its reply came: a read the phone ends
  // early leaves the items after it unknown.
  m_bSecurityCodeKnown = m_bUiTextKnown = m_bWakeUpKnown = false;
  std::fill_n(m_pMenuKnown, m_nMenuLast + 1, false);
  rqcls::ReadSteps steps;
  char buffer[64];
  auto field = [&](WORD status, char* out, std::size_t size, bool& known) {
    if (status == kOk) fncore::copy_out(out, size, buffer);
    else out[0] = 0;
    known = status == kOk;
    return steps.next(status);
  };
  buffer[0] = 0;
  if (!field(rq_pci_ui_data_read(256, buffer, sizeof buffer), m_szSecurityCode, sizeof m_szSecurityCode,
             m_bSecurityCodeKnown))
    return SETSTATUS(steps.result());
  buffer[0] = 0;
  if (!field(rq_pci_ui_data_read(258, buffer, sizeof buffer), m_szUiText, sizeof m_szUiText, m_bUiTextKnown))
    return SETSTATUS(steps.result());
  buffer[0] = 0;
  const WORD wake = rq_pci_memory_item_read(kWakeUpItem, kWakeUpEntry, buffer, 53, nullptr, 0);
  if (wake == kOk) CONVERTSCMCHARSTOMS(buffer);
  if (!field(wake, m_szWakeUp, sizeof m_szWakeUp, m_bWakeUpKnown)) return SETSTATUS(steps.result());
  for (WORD i = 0; i <= m_nMenuLast; ++i) {
    BYTE value = 0;
    const WORD s = menu_read(BYTE(i), &value);
    m_pMenu[i] = s == kOk ? value : 0;
    m_pMenuKnown[i] = s == kOk;
    if (!steps.next(s)) break;
  }
  return SETSTATUS(steps.result());
}

BOOL C_RQPCIUSER::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  // Both texts are checked before anything is written; a dialog may have
  // filled a field to its end.
  m_szSecurityCode[sizeof m_szSecurityCode - 1] = 0;
  m_szWakeUp[sizeof m_szWakeUp - 1] = 0;
  if (m_bSecurityCodeKnown && !all_digits(m_szSecurityCode)) return SETSTATUS(kInvalidParameter);
  if (m_bWakeUpKnown && !CHECKWAKEUPMESSAGECHARS(m_szWakeUp)) return SETSTATUS(kInvalidParameter);
  SETSTATUS(kOk);
  if (m_bSecurityCodeKnown && !SETSTATUS(rq_pci_ui_data_write(256, m_szSecurityCode))) return FALSE;
  if (m_bWakeUpKnown) {
    char wake[sizeof m_szWakeUp];
    fncore::copy_out(wake, sizeof wake, m_szWakeUp);
    CONVERTSCMCHARSFROMMS(wake);
    if (!SETSTATUS(rq_pci_memory_item_write(kWakeUpItem, kWakeUpEntry, wake, ""))) return FALSE;
  }
  rqcls::ReadSteps steps;
  for (WORD i = 0; i <= m_nMenuLast; ++i) {
    if (!m_pMenuKnown[i]) continue;
    const WORD s = menu_write(BYTE(i), m_pMenu[i]);
    if (s != kOk) m_pMenu[i] = 0;
    if (!steps.next(s)) break;
  }
  return SETSTATUS(steps.result());
}

// ---------------------------------------------------------------------------
// C_QPCIUSER

C_QPCIUSER::C_QPCIUSER() = default;
C_QPCIUSER::~C_QPCIUSER() = default;

BOOL C_QPCIUSER::GETDATAFROMPHONE() {
  m_bGraphicKnown = false;
  const BOOL ok = C_RQPCIUSER::GETDATAFROMPHONE();
  if (m_nStatus == kNoResponse) return FALSE;
  const WORD s = rq_pci_wakeup_read(m_abBlocks, sizeof m_abBlocks);
  m_bGraphicKnown = s == kOk;
  return ok ? SETSTATUS(s) : FALSE;
}

BOOL C_QPCIUSER::SETDATATOPHONE() {
  if (!C_RQPCIUSER::SETDATATOPHONE()) return FALSE;
  if (!m_bGraphicKnown) return TRUE;
  return SETSTATUS(rq_pci_wakeup_write(m_abBlocks));
}

}  // inline namespace fncore_cb2
