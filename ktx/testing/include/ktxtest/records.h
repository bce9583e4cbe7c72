// The connection records the station fills for its scan, for the tests of KTX
// and of its callers: the bus box and the phone bus, every other word 0.
#pragma once

#include <ktx/ktx.h>

namespace ktxtest {

struct BusBoxRecord {
  WORD port = 1;
  WORD connect_timeout_s = 1;
  WORD mode = 0;
};

// The bus box at its port's own address and line, frame id 31.
inline KTX_CONNECTION bus_box_record(const BusBoxRecord& r = {}) {
  KTX_CONNECTION c{};
  c.bus_type = KTX_BUS_TRAVIX;
  c.mode = r.mode;
  c.word(KTX_W_TV_CONNECT_10) = 2;
  c.word(KTX_W_TV_COM_PORT) = r.port;
  c.word(KTX_W_TV_CONNECT_TIMEOUT) = r.connect_timeout_s;
  c.word(7) = 3;
  c.word(KTX_W_TV_FRAME_ID) = 31;
  c.word(KTX_W_TV_BIT_RATE) = 2;
  c.word(KTX_W_TV_CONNECT_13) = 6;
  return c;
}

struct PhoneBusRecord {
  WORD bus_type = KTX_BUS_ZBUS;
  WORD mode = 0;
  WORD port = 1;
  WORD irq = 4;
  WORD base = 0x3F8;
  WORD registration_timeout = 1;
};

// The phone bus as unit 29, short frames to address 1.
inline KTX_CONNECTION phone_bus_record(const PhoneBusRecord& r = {}) {
  KTX_CONNECTION c{};
  c.bus_type = r.bus_type;
  c.mode = r.mode;
  c.word(KTX_W_ZBUS_BIT_RATE) = 2;
  c.word(KTX_W_ZBUS_COM_PORT) = r.port;
  c.word(KTX_W_ZBUS_UNIT) = 29;
  c.word(KTX_W_ZBUS_ADDRESS) = 1;
  c.word(KTX_W_ZBUS_REG_TIMEOUT) = r.registration_timeout;
  c.word(KTX_W_ZBUS_RATE_WAIT) = 3;
  c.word(KTX_W_ZBUS_IRQ) = r.irq;
  c.word(KTX_W_ZBUS_BASE) = r.base;
  return c;
}

}  // namespace ktxtest
