#include <rp258/connection.h>
#include <rp258/main.h>
#include <rp258/tests.h>

#include "bus/transport.h"
#include "classes/common.h"
#include "items/items.h"
#include "msg/requests.h"
#include "tune/tune.h"

#include <fncore/state.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace rp258;
using fncore::pci::kGeneral;
using fncore::pci::kNoResponse;

inline namespace fncore_cb2 {

BOOL C_WPCIFNMAIN::OPENCONNECTION() {
  if (!*m_pnPortReady) return SETSTATUS(kGeneral);
  W_BUS_PARAMETERS bus;
  bus.bit_rate = 2;
  bus.com_port = static_cast<BYTE>(*m_pnPort + 1);
  bus.irq = static_cast<BYTE>(*m_pnIrq);
  bus.base = *m_pnBase;
  bus.unit = 29;
  bus.registration_timeout = 3;
  bus.rate_timeout = 3;
  m_pCore->connection_open = 0;
  if (!SETSTATUS(w_hb_result_to_pci(w_hb_open(bus)))) return FALSE;
  if (!make_phone_data()) {
    // Without memory for the phone data there is no connection to report.
    SETSTATUS(fncore::pci::kMemory);
  } else if (WORD r = w_normal_mode(*phone_data())) {
    SETSTATUS(r);
  } else {
    m_pCore->connection_open = IDENTIFYPHONE() ? 1 : 0;
  }
  if (!m_pCore->connection_open) {
    free_phone_data();
    _HB_EXIT();
  }
  return ISSTATUSOK();
}

BOOL C_WPCIFNMAIN::CLOSECONNECTION() {
  SETSTATUS(0);
  if (m_pCore->connection_open) {
    free_phone_data();
    _HB_EXIT();
  } else {
    SETSTATUS(kGeneral);
  }
  free_phone_data();
  m_pCore->connection_open = 0;
  return ISSTATUSOK();
}

BOOL C_WPCIFNMAIN::IDENTIFYPHONE() {
  SETSTATUS(0);
  char text[201] = {};
  SETPHONEVERSION(w_product_data_read(276, text, sizeof text) == 0 ? text : "");

  char* identity = identity_text();
  const bool identified = w_product_data_read(277, identity, 201) == 0;
  if (identified) {
    for (char* c = identity; *c; ++c)
      if (*c == '\n') *c = ' ';
    if (const char* rp = std::strstr(identity, "RP")) {
      char designator[8] = {};
      std::memcpy(designator, rp, strnlen(rp, 7));
      SETPHONEDESIGNATOR(designator);
    }
  } else {
    fncore::copy_out(identity, 201, "Error");
  }

  char serial[21] = {};
  SETSERIALNUMBER(w_serial_number_read(serial, sizeof serial) == 0 ? serial : "");

  DWORD psn = 0;
  char psn_text[21] = {};
  if (w_psn_read(&psn) == 0) std::snprintf(psn_text, sizeof psn_text, "%lu", static_cast<unsigned long>(psn));
  SETPSN(psn_text);

  // Only a phone whose identity was read binds the library to its type.
  const WORD type = C_WPCIMAIN::GETPHONETYPE();
  if (first_phone_type() == 0 && identified) first_phone_type() = type;
  if (first_phone_type() != 0 && type != first_phone_type()) return SETSTATUS(kGeneral);

  C_WPCIPOWERUPST tests;
  tests.SETTESTON();
  tests.SETTESTOFF();
  SETSTATUS(tests.GETSTATUS());
  if (ISSTATUSOK()) {
    self_tests_ok() = true;
    for (WORD n = 0; n < tests.NUMBEROFTESTS(); ++n) {
      WORD result = 0;
      if (!tests.SELFTESTRESULTGET(n, &result)) {
        SETPHONEIDENTIFIED(0);
      } else if (result != 0 && result != 254 && result != 255) {
        self_tests_ok() = false;
        break;
      }
    }
  } else {
    self_tests_ok() = false;
    SETPHONEIDENTIFIED(0);
  }
  return ISSTATUSOK();
}

LPCSTR C_WPCIFNMAIN::GETPHONETYPETEXT() { return model_text(); }

namespace {

// The reads of the fault-log record: the first failure is the status, and
// no answer at all ends the record at once.
struct Filler {
  WORD first_failure = 0;
  bool stop = false;
  bool take(WORD status) {
    if (status == 0) return true;
    if (!first_failure) first_failure = status;
    if (status == kNoResponse) stop = true;
    return false;
  }
};

// A text into a field of the record: cut to `chars` and NUL-terminated.
void put(char* field, std::size_t chars, const char* text) {
  const std::size_t n = strnlen(text, chars);
  std::memcpy(field, text, n);
  std::memset(field + n, 0, chars + 1 - n);
}

}  // namespace

BOOL C_WPCIFAULTLOG::READFROMPHONE() {
  std::memset(&m_record, 0, sizeof m_record);
  Filler f;
  char text[201] = {};

  if (f.take(w_product_code_read(257, text, sizeof text))) put(m_record.product_code, 7, text);
  if (f.stop) return SETSTATUS(kNoResponse);
  if (f.take(w_product_code_read(256, text, sizeof text))) put(m_record.hardware_version, 4, text);
  if (f.stop) return SETSTATUS(kNoResponse);
  if (f.take(w_serial_number_read(text, sizeof text))) {
    std::string s;
    for (const char* c = text; *c; ++c)
      if (*c != '/') s += *c;
    put(m_record.serial_number, 17, s.c_str());
  }
  if (f.stop) return SETSTATUS(kNoResponse);
  DWORD psn = 0;
  if (f.take(w_psn_read(&psn))) {
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", static_cast<unsigned>(psn >> 24 & 0xFF),
                  static_cast<unsigned>(psn >> 16 & 0xFF), static_cast<unsigned>(psn >> 8 & 0xFF),
                  static_cast<unsigned>(psn & 0xFF));
    put(m_record.psn, 8, text);
  }
  if (f.stop) return SETSTATUS(kNoResponse);
  // The identity's characters 3..6, a blank and the designator; a failed
  // identity read does not count against the record.
  char identity[201] = {};
  const WORD id = w_product_data_read(277, identity, sizeof identity);
  if (id == kNoResponse) return SETSTATUS(kNoResponse);
  if (id == 0 && std::strlen(identity) > 3) {
    const std::string s = std::string(identity + 3, std::min<std::size_t>(4, std::strlen(identity) - 3)) + " " +
                          fncore::core_state().designator;
    put(m_record.software_version, 11, s.c_str());
  }
  if (f.take(w_product_code_read(258, text, sizeof text))) put(m_record.order_number, 7, text);
  if (f.stop) return SETSTATUS(kNoResponse);
  const WORD type = C_WPCIMAIN::GETPHONETYPE();
  const bool project_9_10 = type == 9 || type == 10;
  put(m_record.warranty_1, 4, "0000");
  put(m_record.warranty_3, 4, "0000");
  if (project_9_10) {
    if (f.take(w_factory_digits_read(257, text, 4))) put(m_record.warranty_1, 4, text);
    if (f.stop) return SETSTATUS(kNoResponse);
    BYTE b[5] = {};
    if (f.take(w_eeprom_read(48, 5, b))) {
      char t[6] = {};
      std::memcpy(t, b, 5);
      put(m_record.warranty_3, 5, t[0] ? t : "0000");
    }
    if (f.stop) return SETSTATUS(kNoResponse);
  }
  return SETSTATUS(f.first_failure);
}

}  // inline namespace fncore_cb2
