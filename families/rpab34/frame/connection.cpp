// The phone main object, the connection object (open, close, identify)
// and the fault-log reader.
#include "frame/frame.h"

#include "ktx/rq_ktx.h"
#include "msg/rq_msg.h"
#include "pci/family.h"
#include "pci/pci.h"
#include "pci/phone_data.h"

#include <rpab34/main.h>

#include <fncore/state.h>

#include <plat/clock.h>

#include <cstdio>
#include <cstring>

using namespace fncore::pci;

namespace rpab34 {

ConnectionValues& connection_values() {
  static ConnectionValues v;
  return v;
}

std::string designator_of(const char* version) {
  const std::string v = version ? version : "";
  const std::size_t at = v.find("RP");
  if (at == std::string::npos) return v;
  std::string d = v.substr(at, 6);
  if (d != "RPA-3S") d = d.substr(0, 5);
  return d;
}

std::string software_version_field(const char* version, const char* designator) {
  const std::string v = version ? version : "";
  std::string field;
  if (v.size() > 2 && v[2] == '0') {
    field = v.substr(std::min<std::size_t>(3, v.size()), 4);
  } else {
    field = v.substr(std::min<std::size_t>(2, v.size()), 5);
  }
  // The version ends at the first line break.
  field = field.substr(0, field.find('\n'));
  field += ' ';
  field += designator ? designator : "";
  if (!(v.size() > 2 && v[2] == '0')) {
    const std::size_t dash = field.find('-');
    if (dash != std::string::npos) field.erase(dash, 1);
  }
  return field;
}

}  // namespace rpab34

namespace {

WORD pci(WORD transfer) { return _KTX_ERROR_TO_PCI(transfer); }

void wait_ms(unsigned ms) { plat::clk::wait_us(plat::clk::Micros(ms) * 1000); }

}  // namespace

inline namespace fncore_cb2 {

// ---------------------------------------------------------------------------
// C_RQPCIMAIN

C_RQPCIMAIN::C_RQPCIMAIN() {
  rq_pci_phone_data_free();
  rq_pci_self_test_table_init();
}
C_RQPCIMAIN::~C_RQPCIMAIN() = default;

BOOL C_RQPCIMAIN::SETLOCALMODETOPHONE() {
  const WORD status = rq_pci_mode_set(256);
  wait_ms(3000);
  return SETSTATUS(status);
}

BOOL C_RQPCIMAIN::SETNORMALMODETOPHONE() {
  WORD status = rq_pci_mode_set(261);
  if (status == kOk && rq_phone_data) {
    rq_pci_rf_defaults();
    rpab34::connection_values().continuous_channel = rq_phone_data->band == RQ_BAND_PCN ? 700 : 60;
  }
  if (status == kOk && rqfam::traits().phone_settings_block) {
    BYTE block[16];
    const bool read = rq_msg_loc_settings_block_read(block) == 0;
    rpab34::connection_values().imei_handling = read ? 1 : 0;
  }
  m_bBound = true;
  // Identified again through the frame, without a notice to the window.
  if (status == kOk) status = ::GETPHONEVERSION(nullptr, 0);
  return SETSTATUS(status);
}

namespace {
// The phone data the main object answers from, once it is bound.
const RQ_PHONE_DATA* bound_data(bool bound) { return bound ? rq_phone_data : nullptr; }
}  // namespace

BOOL C_RQPCIMAIN::ISLOCALMODE() {
  const RQ_PHONE_DATA* d = bound_data(m_bBound);
  return d && d->phone_mode == m_nLocalMode;
}
WORD C_RQPCIMAIN::GETCELLULARTYPE() {
  const RQ_PHONE_DATA* d = bound_data(m_bBound);
  return d ? d->band : 0;
}
WORD C_RQPCIMAIN::GETPROJECT() {
  const RQ_PHONE_DATA* d = bound_data(m_bBound);
  return d ? static_cast<BYTE>(d->variant) : 0;
}
WORD C_RQPCIMAIN::ISSIMLOCKON() { return rpab34::connection_values().sim_lock; }
WORD C_RQPCIMAIN::GETREVISIONLEV() {
  const RQ_PHONE_DATA* d = bound_data(m_bBound);
  return d ? d->extended_range : 0;
}
BYTE C_RQPCIMAIN::GETIMEIHANDLINGTYPE() { return rpab34::connection_values().imei_handling; }

// ---------------------------------------------------------------------------
// C_RQPCIFNMAIN

BOOL C_RQPCIFNMAIN::OPENCONNECTION() {
  if (*m_pnPortReady == 0) return SETSTATUS(kGeneral);
  RQ_KTX_CONNECTION& c = rq_msg_buffer.connection;
  c = RQ_KTX_CONNECTION{};
  c.type = 1;
  c.mode = 0;
  c.bit_rate = 2;
  c.com_port = static_cast<BYTE>(*m_pnPort + 1);
  c.unit = 29;
  c.address = 1;
  c.reg_timeout = 3;
  c.rate_timeout = 3;
  c.irq = static_cast<BYTE>(*m_pnIrq);
  c.base = *m_pnBase;
  m_pCore->connection_open = 0;
  WORD status = pci(_KTX_INIT(&c));
  if (status == kOk) {
    status = rq_pci_phone_data_status();
    if (status == kOk) m_pCore->connection_open = 1;
    else _KTX_EXIT(c.index);
  }
  SETSTATUS(status);
  SETPHONEIDENTIFIED(status == kOk);
  // A phone that does not answer still lets the library load.
  return TRUE;
}

BOOL C_RQPCIFNMAIN::CLOSECONNECTION() {
  WORD status = kGeneral;
  if (m_pCore->connection_open) {
    if (ISPHONEIDENTIFIED()) rq_pci_phone_data_close();
    else rq_pci_phone_data_free();
    status = pci(_KTX_EXIT(rq_msg_buffer.connection.index));
  }
  rq_pci_phone_data_free();
  m_pCore->connection_open = 0;
  return SETSTATUS(status);
}

BOOL C_RQPCIFNMAIN::IDENTIFYPHONE() {
  WORD status = rq_pci_phone_data_status();
  if (status != kOk) return SETSTATUS(status);
  char text[200];
  if (rq_pci_prod_info_read(277, text, sizeof text) != kOk) text[0] = 0;
  SETPHONEVERSION(text);
  SETPHONEDESIGNATOR(rpab34::designator_of(text).c_str());
  if (rq_pci_serial_number_read(text, sizeof text) != kOk) text[0] = 0;
  SETSERIALNUMBER(text);
  if (rq_pci_prod_info_text_read(306, text, sizeof text) != kOk) text[0] = 0;
  SETPSN(text);
  BYTE lock[20];
  rpab34::connection_values().sim_lock = rq_msg_loc_sim_lock_read(lock) == 0 && lock[0] != 0 ? 1 : 0;
  // The identification succeeds once the phone answered its state; a text
  // it could not give stays empty.
  return SETSTATUS(kOk);
}

// ---------------------------------------------------------------------------
// C_RQPCIFAULTLOG

BOOL C_RQPCIFAULTLOG::READFROMPHONE() {
  std::memset(&m_record, 0, sizeof m_record);
  char text[200];
  // Each field is read in turn; a field the phone cannot give stays empty,
  // and a phone that stops answering ends the record.
  auto read = [&](WORD status, char* field, std::size_t limit, auto&& store) {
    if (status == kOk) store(field, limit);
    return status != kNoResponse;
  };
  auto plain = [&](char* field, std::size_t limit) { fncore::copy_text(field, limit, text); };
  if (!read(rq_pci_prod_info_text_read(257, text, sizeof text), m_record.product_code, 7, plain) ||
      !read(rq_pci_prod_info_read(256, text, sizeof text), m_record.hardware_version, 5, plain) ||
      !read(rq_pci_serial_number_read(text, sizeof text), m_record.serial_number, 17,
            [&](char* field, std::size_t limit) {
              std::string digits;
              for (const char* p = text; *p; ++p)
                if (*p != '/') digits += *p;
              fncore::copy_text(field, limit, digits.c_str());
            }) ||
      !read(rq_pci_prod_info_text_read(306, text, sizeof text), m_record.psn, 9,
            [&](char* field, std::size_t limit) { fncore::copy_text(field, limit, fncore::psn_hex(text).c_str()); }) ||
      !read(rq_pci_prod_info_read(277, text, sizeof text), m_record.software_version, 11,
            [&](char* field, std::size_t limit) {
              const char* designator = GetFnApp() && GetFnApp()->connection()
                                           ? GetFnApp()->connection()->GETPHONEDESIGNATOR()
                                           : "";
              fncore::copy_text(field, limit, rpab34::software_version_field(text, designator).c_str());
            }) ||
      !read(rq_pci_prod_info_text_read(258, text, sizeof text), m_record.order_number, 7, plain) ||
      !read(rq_pci_warranty_read(257, text, sizeof text), m_record.warranty_1, 5, plain) ||
      !read(rq_pci_warranty_read(259, text, sizeof text), m_record.warranty_3, 5, plain))
    return SETSTATUS(kNoResponse);
  return SETSTATUS(kOk);
}

}  // inline namespace fncore_cb2
