// The phone's character table, and the user settings classes: security
// code, user-interface text, wake-up message, menu settings and the
// wake-up graphic.
#include <rpab34/settings.h>

#include "classes/classes.h"
#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/items.h"

#include <fncore/charset.h>
#include <fncore/state.h>
#include <plat/text.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace fncore::pci;
using rqcls::data;

namespace {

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

BYTE rq_phone_char(BYTE code) { return fncore::kPhoneCharacters[code]; }

BYTE rq_phone_code(BYTE character) {
  const int code = fncore::phone_code(fncore::kPhoneCharacters, character);
  return code < 0 ? BYTE('?') : BYTE(code);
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

BOOL C_RQPCIUSER::CHECKDATA() {
  // A dialog may have filled a field to its end.
  m_szSecurityCode[sizeof m_szSecurityCode - 1] = 0;
  m_szWakeUp[sizeof m_szWakeUp - 1] = 0;
  if (m_bSecurityCodeKnown && !all_digits(m_szSecurityCode)) return SETSTATUS(kInvalidParameter);
  // The message is held as the phone's characters show on the PC (OEM);
  // the characters allowed are listed as ANSI.
  char wake_ansi[sizeof m_szWakeUp] = {};
  OemToAnsi(m_szWakeUp, wake_ansi);
  if (m_bWakeUpKnown && !CHECKWAKEUPMESSAGECHARS(wake_ansi)) return SETSTATUS(kInvalidParameter);
  return SETSTATUS(kOk);
}

BOOL C_RQPCIUSER::SETDATATOPHONE() {
  if (!data()) return SETSTATUS(kGeneral);
  // Both texts are checked before anything is written.
  if (!CHECKDATA()) return FALSE;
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
