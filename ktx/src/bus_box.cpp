// The bus-box adapter (bus type 6): TV_MMT.
#include "internal.h"

#include <ktx/driver_if.h>

#include <plat/clock.h>

namespace ktx {

namespace {

using drv::TvEntries;
using drv::TvInit;

// Runs connections over the TV_MMT driver, which is loaded at the first open and kept until
// unload(). The connections share one driver and one init block, so owner_ notes whose settings
// the driver holds, and a send from another connection re-initialises it first. Opening in mode 0
// initialises the driver, sends a connect frame and polls for the reply; mode 2 only initialises.
// Messages are built and received in place, from frame_hdr onwards.
constexpr BYTE kNoOwner = 255;

// Bit-rate index 2..6 of connection word 11 to the driver's code; 0: refused.
BYTE bit_rate_code(WORD index) {
  static constexpr BYTE kCodes[] = {0, 0, 22, 24, 27, 31, 35};
  return index < sizeof kCodes ? kCodes[index] : 0;
}

// A connection word as the connect frame carries it.
BYTE frame_value(WORD v) { return v == 0 ? 0 : BYTE(v - 1); }

WORD map_init(WORD r) {
  if (r == 0) return KTX_OK;
  if (r >= 1 && r <= 6) return KTX_INVALID_PARAMETER;
  if (r == 7) return KTX_SOFTWARE_SUPPORT_PROBLEM;
  return KTX_UNKNOWN;
}

WORD map_send(WORD r) {
  switch (r) {
    case 0: return KTX_OK;
    case 9: return KTX_TRANSMIT_QUEUE_FULL;
    case 10: return KTX_NOT_INITIALIZED;
    case 11: return KTX_TOO_LONG_MESSAGE;
    case 13: return KTX_ILLEGAL_BUFFER_ADDRESS;
    default: return KTX_UNKNOWN;
  }
}

class BusBox final : public Adapter {
 public:
  BusBox() { reset_init(); }

  WORD open(KTX_CONNECTION& c) override {
    if (!module_ && !load_and_bind("TV_MMT.DLL", drv::kTvEntryNames, tv_, &module_))
      return KTX_DRIVER_NOT_SUPPORTED;
    c.msg_format = KTX_MSG_FORMAT_EXTENDED;
    switch (c.mode) {
      case 0: return connect(c);
      case 2: return tv_.init(&init_);
      default: return KTX_INVALID_PARAMETER;
    }
  }

  WORD close(KTX_CONNECTION& c) override {
    tv_.exit(0);
    if (BYTE* flag = in_use(c)) *flag = 0;
    // The exit took the driver down for every connection. No index equals kNoOwner, so the next
    // send of one still open re-initialises it.
    owner_ = kNoOwner;
    return KTX_OK;
  }

  WORD registration(KTX_CONNECTION&, WORD timeout_ms) override {
    // The time goes in high byte first: 9000 ms is sent as 0x23, 0x28. The wait for the reply
    // lasts 100 ms longer than that.
    BYTE frame[49] = {0x04, 0x18, 0x10, 0x45, 0x05, 0x00, 0x01, 0x01, 0x05,
                      HIBYTE(timeout_ms), LOBYTE(timeout_ms)};
    if (WORD r = map_send(tv_.msg_send(frame, 1)); r != KTX_OK) return r;
    if (!await_reply(0x85, DWORD(timeout_ms) + 100)) return KTX_TIMEOUT;
    // await_reply left the matching frame in rx_; its byte 9 holds the outcome.
    switch (rx_[9]) {
      case 1:
      case 2: return KTX_OK;
      case 3: return KTX_REGISTRATION_FAILED;
      default: return KTX_UNKNOWN;
    }
  }

  WORD send(KTX_CONNECTION& c, KTX_MESSAGE& m) override {
    if (m.data_len > KTX_MAX_DATA) return KTX_TOO_LONG_MESSAGE;
    if (m.frame_id == 0) m.frame_id = c.word(KTX_W_TV_FRAME_ID);
    // The frame counts two bytes more than the data. They are added after the limit check, so a
    // full 1024 bytes pass and become 1026, and before put_ext_header gets the record.
    m.data_len = WORD(m.data_len + 2);
    if (owner_ != c.connection) {
      if (WORD r = reinit_for(c); r != KTX_OK) return r;
    }
    put_ext_header(m, false);
    return map_send(tv_.msg_send(m.frame_hdr, 1));
  }

  WORD receive(KTX_CONNECTION&, KTX_MESSAGE& m, WORD size) override {
    m.msg_format = KTX_MSG_FORMAT_EXTENDED;
    // Tested before the driver is asked, so a refused call takes no message from it.
    if (size < 1024) return KTX_TOO_SHORT_BUFFER;
    if (tv_.msg_receive(m.frame_hdr) == 0) return KTX_NO_MESSAGE;
    get_ext_header(m, false);
    return KTX_OK;
  }

  void unload() override {
    free_module(&module_);
    // The entries point into the module just freed. Clearing the owner and port flags as well lets
    // the next open start afresh.
    tv_ = {};
    owner_ = kNoOwner;
    for (BYTE& f : port_in_use_) f = 0;
    reset_init();
  }

 private:
  void reset_init() {
    init_ = {};
    std::memcpy(init_.tag, drv::kTvTag, sizeof init_.tag);
    std::memcpy(init_.reserved, drv::kTvReserved, sizeof init_.reserved);
  }

  // Null for a port outside 1..4; such ports are not tracked as in use.
  BYTE* in_use(const KTX_CONNECTION& c) {
    const WORD port = c.word(KTX_W_TV_COM_PORT);
    return port >= 1 && port <= 4 ? &port_in_use_[port - 1] : nullptr;
  }

  void fill_init(const KTX_CONNECTION& c) {
    init_.com_port = LOBYTE(c.word(KTX_W_TV_COM_PORT));
    init_.irq = LOBYTE(c.word(KTX_W_TV_IRQ));
    init_.base = c.word(KTX_W_TV_BASE);
  }

  WORD connect(KTX_CONNECTION& c) {
    // A busy port or a refused bit rate returns before the driver is touched, so a connection
    // already running on it is not disturbed.
    if (BYTE* flag = in_use(c); flag && *flag) return KTX_MAX_CONNECTION_NUMBER;
    fill_init(c);
    const BYTE code = bit_rate_code(c.word(KTX_W_TV_BIT_RATE));
    if (code == 0) return KTX_INVALID_PARAMETER;
    WORD r = connect_steps(c, code);
    if (r != KTX_OK) {
      tv_.exit(0);
      // The driver is down now, whoever used it: the next send re-initialises.
      owner_ = kNoOwner;
      return r;
    }
    owner_ = BYTE(c.connection);
    if (BYTE* flag = in_use(c)) *flag = 1;
    wait_ms(200);
    return KTX_OK;
  }

  WORD connect_steps(const KTX_CONNECTION& c, BYTE code) {
    // Connecting starts at the code of index 2, and the frame names the wanted rate. For index 4,
    // byte 15 carries 3, and after the reply the driver is initialised again with code 27.
    init_.bit_rate = 22;
    if (WORD r = map_init(tv_.init(&init_)); r != KTX_OK) return r;
    wait_ms(200);
    BYTE frame[49] = {0x04, 0x18, 0x10, 0x45, 0x12, 0x00, 0x01, 0x01, 0x01, 0x00,
                      BYTE(frame_value(c.word(KTX_W_TV_CONNECT_10)) + 1), 0x10, 0x00,
                      frame_value(c.word(KTX_W_TV_CONNECT_13)), 0x00,
                      frame_value(c.word(KTX_W_TV_BIT_RATE))};
    if (WORD r = map_send(tv_.msg_send(frame, 1)); r != KTX_OK) return r;
    if (!await_reply(0x81, DWORD(c.word(KTX_W_TV_CONNECT_TIMEOUT)) * 1000)) return KTX_TIMEOUT;
    // Index 2 is the starting rate, so no second init is needed.
    if (c.word(KTX_W_TV_BIT_RATE) != 2) {
      wait_ms(50);
      init_.bit_rate = code;
      if (WORD r = map_init(tv_.init(&init_)); r != KTX_OK) return r;
    }
    return KTX_OK;
  }

  // Polls the driver until a frame whose byte 8 is `kind` arrives (others are
  // dropped); false when none came within `ms`.
  bool await_reply(BYTE kind, DWORD ms) {
    // The loop body runs before the time is tested, so even 0 ms gives one poll. The unsigned
    // difference stays right when the tick count wraps.
    const DWORD start = GetTickCount();
    const plat::clk::Micros deadline = plat::clk::peek_us() + plat::clk::Micros(ms) * 1000;
    do {
      if (tv_.msg_receive(rx_) != 0) {
        if (rx_[8] == kind) return true;
      } else {
        // Nothing new is stored before the driver's next event.
        plat::clk::wait_for_event_until_us(deadline);
      }
    } while (GetTickCount() - start < ms);
    return false;
  }

  // Goes straight to the connection's own bit rate, without a connect frame. The driver is shut
  // down first, as it still holds another connection's settings or none.
  WORD reinit_for(const KTX_CONNECTION& c) {
    tv_.exit(1);
    fill_init(c);
    owner_ = BYTE(c.connection);
    const BYTE code = bit_rate_code(c.word(KTX_W_TV_BIT_RATE));
    if (code == 0) return KTX_INVALID_PARAMETER;
    init_.bit_rate = code;
    return map_init(tv_.init(&init_));
  }

  HINSTANCE module_ = nullptr;
  TvEntries tv_{};
  TvInit init_{};
  BYTE port_in_use_[4] = {};
  BYTE owner_ = kNoOwner;
  // Room for the longest frame the driver hands back, with its trailer.
  BYTE rx_[1100] = {};
};

}  // namespace

Adapter& bus_box_adapter() {
  static BusBox a;
  return a;
}

}  // namespace ktx
