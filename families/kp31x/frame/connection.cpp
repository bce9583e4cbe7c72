// The library's connection object (opening the phone connection on the first
// answering bus of the priority list, identifying the phone, closing it) and
// the fault-log object that gathers a repair record from the phone.
#include "frame/frame.h"

#include <kp31x/main.h>
#include "proc/pci_identity.h"
#include "proc/pci_proc.h"
#include "core/state.h"
#include "msg/msg.h"
#include "proc/phone_data.h"

#include <plat/clock.h>
#include <plat/window.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using kp31x::core::state;

// The conversion comes before the multiplication, which in DWORD would wrap above 4294967 ms.
void fn_wait_ms(DWORD ms) { plat::clk::wait_us(plat::clk::Micros(ms) * 1000); }

namespace kp31x::frame {

std::string software_version_field(const char* version, const char* model) {
  const std::string v = version ? version : "";
  const std::string m = model ? model : "";
  std::string field;
  // The fixed positions used below need seven characters.
  if (v.size() < 7) {
    field = " " + m;  // a text too short for a version part
  } else if (v[2] == '0') {
    // A leading zero is dropped: "V 05.22" with the model "RP-5" gives "5.22 RP-5".
    field = v.substr(3, 4) + " " + m;
  } else {
    // Without a leading zero five characters are taken, so "V 12.34" gives "12.34". A one-digit
    // version such as "V 5.22-" brings its dash along, which is removed below.
    field = v.substr(2, 5) + " " + m;
    const std::size_t dash = field.find('-');
    if (dash != std::string::npos) field.erase(dash, 1);
  }
  return field.substr(0, 11);
}

std::string psn_hex(const char* decimal) {
  DWORD value = 0;
  // Reading stops at the first character that is no digit, and null or an empty text gives
  // "00000000". Values beyond 32 bits wrap, so the result has eight digits in any case.
  for (const char* p = decimal; p && *p >= '0' && *p <= '9'; ++p) value = value * 10 + DWORD(*p - '0');
  char out[9];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X", unsigned(value >> 24 & 0xFF),
                unsigned(value >> 16 & 0xFF), unsigned(value >> 8 & 0xFF), unsigned(value & 0xFF));
  return out;
}

std::string model_code(const char* version) {
  const std::string v = version ? version : "";
  // "RP" is searched through the whole text before "RT" is tried, so it wins even when it stands
  // later. If neither is found, the whole version text is returned.
  for (const char* key : {"RP", "RT"}) {
    const std::size_t at = v.find(key);
    if (at != std::string::npos) return v.substr(at, 5);
  }
  return v;
}

WORD ktx_open_own(KTX_CONNECTION& record) {
  const WORD rc = KTX_INIT(&record);
  // The low byte alone decides whether the record is open, and callers mask the full answer they
  // get back in the same way.
  state().ktx_open = (rc & 0xFF) == 0;
  return rc;
}

WORD ktx_close_own(const KTX_CONNECTION& record) {
  // Lets callers close without knowing whether the opening worked. The flag is cleared before
  // KTX_EXIT, so one opening leads to at most one exit, even if that exit fails.
  if (!state().ktx_open) return KTX_NOT_INITIALIZED;
  state().ktx_open = false;
  return KTX_EXIT(record.connection);
}

}  // namespace kp31x::frame

namespace {

constexpr LPCSTR kKtxVersion = "06.03.00";

// The connection record for one priority slot's bus type.
void fill_record(KTX_CONNECTION& c, WORD bus_type, WORD port, WORD irq, WORD base, WORD box_bus) {
  c.bus_type = bus_type;
  c.mode = 0;
  c.option = 0;
  // Port and interrupt go into the record as their low bytes, while the base address and the box
  // bus go in whole.
  const WORD p = port & 0xFF, i = irq & 0xFF;
  switch (bus_type) {
    case KTX_BUS_ZBUS:
      c.word(4) = 2;
      c.word(5) = p;
      c.word(6) = 29;
      c.word(7) = 1;
      c.word(9) = 3;
      c.word(10) = 3;
      c.word(11) = i;
      c.word(12) = base;
      break;
    case KTX_BUS_YBUS_UU:
      c.word(4) = 25000;
      c.word(5) = 0;
      c.word(6) = 2000;
      c.word(7) = 0;
      c.word(8) = p;
      c.word(9) = 6;
      c.word(12) = 1;
      c.word(13) = i;
      c.word(14) = base;
      break;
    case KTX_BUS_TRAVIX:
      c.word(4) = 2;
      c.word(5) = p;
      c.word(6) = 3;
      c.word(8) = i;
      c.word(9) = base;
      c.word(10) = box_bus;
      c.word(11) = 2;
      c.word(12) = 6;
      break;
    default: break;
  }
}

}  // namespace

inline namespace kp31x_cb1 {

BOOL C_31XPCIFNMAIN::OPENCONNECTION() {
  auto& s = state();
  KTX_CONNECTION& rec = msg_buffer.connection;
  // The old connection is forgotten before anything can fail, so an early return leaves no sign of
  // an open one.
  s.connection = 0;
  rec.bus_type = 0;
  s.box_record.bus_type = 0;
  WORD rc = ktx_status_to_pci(KTX_VERSION_CHECK(kKtxVersion));
  C_31XPCIMAIN::SETFLASHONLY(FALSE);
  if (rc != 0) {
    SETSTATUS(rc);
    char text[64];
    std::snprintf(text, sizeof text, "KTX.DLL v %s not found", kKtxVersion);
    MessageBox(nullptr, text, "RTAB25.DLL", MB_OK);
    return FALSE;
  }
  // ProductFound first, then every other slot from 0, each once.
  std::vector<WORD> order;
  // With product_found = 2 the order is 2, 0, 1, 3 and so on up to 9. A value outside the slots
  // adds nothing here, and the loop below then lists all ten in order.
  if (s.product_found < kp31x::core::kSlots) order.push_back(s.product_found);
  for (WORD slot = 0; slot < kp31x::core::kSlots; ++slot)
    if (slot != s.product_found) order.push_back(slot);
  for (WORD slot : order) {
    const WORD bus_type = GETCONNECTION(slot);
    // A slot of bus type 0 ends the search and is not skipped, so the slots in use must come
    // before the first empty one. The second condition stops the search once a slot has given a
    // connection.
    if (bus_type == 0 || s.connection) break;
    fill_record(rec, bus_type, GETPORT(slot), GETIRQ(slot), GETBASE(slot), GETTRAVIXBUS(slot));
    bool box_opened = false;
    WORD result;
    switch (bus_type) {
      case KTX_BUS_ZBUS:
        result = ktx_status_to_pci(kp31x::frame::ktx_open_own(rec) & 0xFF);
        fn_wait_ms(200);
        break;
      case KTX_BUS_YBUS_UU:
        result = ktx_status_to_pci(kp31x::frame::ktx_open_own(rec) & 0xFF);
        break;
      case KTX_BUS_TRAVIX: {
        WORD raw = kp31x::frame::ktx_open_own(rec) & 0xFF;
        // Copied after KTX_INIT and before the registration, so the copy is there for the flash
        // class even if the phone does not register.
        s.box_record = rec;
        if (raw == 0) {
          box_opened = true;
          fn_wait_ms(200);
          raw = KTX_REGISTRATION(rec.connection, 1000);
        }
        // Reached after a failed opening as well as a failed registration. In the first case
        // ktx_close_own finds nothing open and does not call KTX_EXIT.
        if (raw != 0) kp31x::frame::ktx_close_own(rec);
        result = ktx_status_to_pci(raw);
        break;
      }
      default:
        result = PCI_GENERAL_ERROR;
        break;
    }
    if (result == 0) {
      SETSTATUS(0);
      // An open bus is not enough: the phone must also answer the initialization. If it does not,
      // the record is closed again and the next slot gets its turn.
      SETSTATUS(kp310_init());
      if (ISSTATUSOK()) {
        s.connection = 1;
      } else {
        kp31x::frame::ktx_close_own(rec);
        s.connection = 0;
      }
    } else if (box_opened) {
      // The bus box answers but the phone did not register: it can only be flashed.
      s.connection = 1;
      SETSTATUS(0);
      // The status is set to 0 and the connection counts as open, which ends the search. The KTX
      // record is already closed at this point.
      C_31XPCIMAIN::SETFLASHONLY(TRUE);
    } else {
      // The status is that of the slot tried last, so an error from an earlier slot is
      // overwritten.
      SETSTATUS(result);
    }
    SETPHONEIDENTIFIED(ISSTATUSOK() ? 1 : 0);
  }
  return ISSTATUSOK();
}

BOOL C_31XPCIFNMAIN::CLOSECONNECTION() {
  auto& s = state();
  if (!s.connection) {
    SETSTATUS(PCI_GENERAL_ERROR);
  } else {
    if (ISPHONEIDENTIFIED()) {
      pci_destructor();
    } else {
      // An unidentified phone has its two objects deleted here, and the pointers are set to null
      // so that the delete further down does nothing.
      delete phone_data;
      phone_data = nullptr;
      delete pciSystem;
      pciSystem = nullptr;
    }
    SETSTATUS(ktx_status_to_pci(kp31x::frame::ktx_close_own(msg_buffer.connection) & 0xFF));
  }
  // Runs on every path, so phone data left without an open connection is released too.
  delete phone_data;
  phone_data = nullptr;
  s.connection = 0;
  return ISSTATUSOK();
}

BOOL C_31XPCIFNMAIN::IDENTIFYPHONE() {
  if (!SETSTATUS(kp310_init())) return FALSE;
  // The buffers are one byte longer than the limit handed to the procedures, so a text of 200
  // characters still has its zero byte.
  char buffer[201] = {};
  const bool version_read = pci_info_read(2100, buffer, 200) == 0;
  // A version or serial number that cannot be read becomes an empty text and does not fail the
  // identification. A failed product serial number does: its code stays in rc, keeps the loop
  // below from running and ends up as the status.
  if (!version_read) buffer[0] = 0;
  SETPHONEVERSION(buffer);
  SETPHONEDESIGNATOR(version_read ? kp31x::frame::model_code(buffer).c_str() : "");

  char serial[201] = {};
  if (pci_serial_number_read(serial, 200) != 0) serial[0] = 0;
  SETSERIALNUMBER(serial);

  char psn[201] = {};
  WORD rc = kp310_pci_prod_info_read(PCI_PROD_NUMBER, psn, 200);
  if (rc != 0) psn[0] = 0;
  SETPSN(psn);

  // The SIM-lock state: lock type 1 (the phone reports no count of lock
  // types, so the count stays 1).
  WORD index = 1;
  const WORD count = 1;
  BYTE locked = 0;
  while (!locked && rc == 0 && index <= count) {
    BYTE flags[5] = {}, last = 0;
    char digits[17] = {};
    WORD sum = 0, w1 = 0, w2 = 0;
    rc = pci_sim_lock_get(index, flags, digits, sizeof digits, &w1, &w2, &last, &sum, &locked);
    // A text too long for the 17 bytes is no error here, since the digits are not used afterwards.
    if (rc == PCI_BUFFER_TOO_SMALL) rc = 0;
    ++index;
  }
  SETSTATUS(rc);
  state().sim_lock = (locked && (rc == 0 || rc == PCI_INVALID_DATA)) ? 1 : 0;
  return ISSTATUSOK();
}

// ---------------------------------------------------------------------------
// The fault-log object

C_31XPCIFAULTLOG::C_31XPCIFAULTLOG() { std::memset(&m_record, 0, sizeof m_record); }

BOOL C_31XPCIFAULTLOG::READFROMPHONE() {
  FAULT_LOG_PHONE_DATA& r = m_record;
  struct Item {
    int kind;  // 0 product information, 1 serial number, 2 information, 3 warranty
    WORD id;
    char* field;
    std::size_t size;
  };
  // Each row names the procedure, its id and the field to fill, so another item is another row.
  // The order is that of the requests to the phone.
  const Item items[] = {
      {0, PCI_PROD_CODE, r.product_code, sizeof r.product_code},
      {0, PCI_PROD_HW_VERSION, r.hardware_version, sizeof r.hardware_version},
      {1, 0, r.serial_number, sizeof r.serial_number},
      {0, PCI_PROD_NUMBER, r.psn, sizeof r.psn},
      {2, 2100, r.software_version, sizeof r.software_version},
      {0, PCI_PROD_ORDER_NUMBER, r.order_number, sizeof r.order_number},
      {3, 2701, r.warranty_1, sizeof r.warranty_1},
      {3, 2703, r.warranty_3, sizeof r.warranty_3},
      {3, 2702, r.warranty_2, sizeof r.warranty_2},
  };
  for (const Item& it : items) {
    char buffer[201] = {};
    WORD rc;
    switch (it.kind) {
      case 0: rc = kp310_pci_prod_info_read(it.id, buffer, 200); break;
      case 1: rc = pci_serial_number_read(buffer, 200); break;
      case 2: rc = pci_info_read(it.id, buffer, 200); break;
      default: rc = pci_warr_info_read(it.id, buffer, 200); break;
    }
    SETSTATUS(rc);
    std::string text = rc == 0 ? std::string(buffer) : std::string();
    if (rc == 0) {
      // Without the slashes the digits stand side by side, as the check for 15 digits in
      // ValidateFaultLogData needs them.
      if (it.kind == 1) std::erase(text, '/');
      // The same form that PhoneChanged compares with.
      if (it.kind == 0 && it.id == PCI_PROD_NUMBER) text = kp31x::frame::psn_hex(buffer);
      if (it.kind == 2) {
        C_CoreFnDllApp* app = GetFnApp();
        // The model comes from the last identification, so the phone must be identified before
        // this reading. Without a connection object the model part is empty.
        text = kp31x::frame::software_version_field(
            buffer, app && app->connection() ? app->connection()->GETPHONEDESIGNATOR() : "");
      }
    }
    // The field is cleared even when the item failed, so nothing from a phone read earlier
    // remains. The copy leaves the last byte zero.
    std::memset(it.field, 0, it.size);
    std::memcpy(it.field, text.data(), std::min(text.size(), it.size - 1));
    // Only a silent phone ends the reading, and the items not yet reached keep their earlier
    // contents. Any other error leaves its field empty and goes on, so TRUE does not mean that
    // every field is filled, and the status is that of the last item.
    if (rc == PCI_NO_RESPONSE) return FALSE;
  }
  return TRUE;
}

}  // inline namespace kp31x_cb1
