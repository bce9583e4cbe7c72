// The phone-bus adapter (bus types 1 and 5): HLB_MMT, MHLB_MMT or KWX6.
#include "internal.h"

#include <ktx/driver_if.h>

#include <plat/clock.h>

namespace ktx {

namespace {

using drv::HbEntries;
using drv::LtmsInit;

// How long a close waits for the bus to finish what it is doing.
constexpr DWORD kCloseWaitMs = 1000;

// Serves the phone bus through one of three driver libraries that share a set of entry points,
// chosen by bus type and mode. An open loads the library, sets the unit number and then either
// connects, which registers and may change the bit rate, or only listens. The message format found
// at registration, or taken from the option when listening, decides whether send and receive use
// the short or the extended layout. The library and the init_ record belong to the one static
// adapter, and close stops the driver but leaves the library loaded for the next open.
class PhoneBus final : public Adapter {
 public:
  PhoneBus() { reset_init(); }

  WORD open(KTX_CONNECTION& c) override {
    if (WORD r = load_for(c); r != KTX_OK) return r;
    if (hb_.default_unit_number_set(c.word(KTX_W_ZBUS_UNIT)) != 0) return KTX_INVALID_PARAMETER;
    switch (c.mode) {
      case 0:
      case 2: return connect(c);
      case 1: return spy_open(c);
      default: return KTX_INVALID_PARAMETER;
    }
  }

  WORD close(KTX_CONNECTION&) override {
    const DWORD start = GetTickCount();
    const plat::clk::Micros deadline = plat::clk::peek_us() + plat::clk::Micros(kCloseWaitMs) * 1000;
    bool busy = hb_.bus_activity_check() == 1;
    // The unsigned difference stays right when the tick count wraps past zero.
    while (busy && GetTickCount() - start < kCloseWaitMs) {
      // The queues empty only as the line's events run.
      plat::clk::wait_for_event_until_us(deadline);
      busy = hb_.bus_activity_check() == 1;
    }
    // The driver is stopped even if it is still busy after the wait; the result then tells the
    // caller that messages were left in the queues.
    hb_.exit();
    return busy ? KTX_QUEUES_NOT_EMPTY : KTX_OK;
  }

  WORD registration(KTX_CONNECTION& c, WORD timeout_ms) override {
    // This bus type has one format, so the driver is not asked and the timeout plays no part.
    if (c.bus_type == KTX_BUS_KWX6) {
      c.msg_format = KTX_MSG_FORMAT_KCP2;
      return KTX_OK;
    }
    switch (hb_.registration(timeout_ms)) {
      case 0: c.msg_format = KTX_MSG_FORMAT_KCP2; return KTX_OK;
      case 1: c.msg_format = KTX_MSG_FORMAT_EXTENDED; return KTX_OK;
      default: return KTX_REGISTRATION_FAILED;
    }
  }

  WORD send(KTX_CONNECTION& c, KTX_MESSAGE& m) override {
    // A message must be in the format that registration settled for the connection, because the
    // two layouts put their headers at different bytes.
    if (m.msg_format != c.msg_format) return KTX_UNKNOWN_MSG_FORMAT;
    if (m.msg_format == KTX_MSG_FORMAT_KCP2) return send_short(c, m);
    if (m.msg_format == KTX_MSG_FORMAT_EXTENDED) return send_extended(m);
    return KTX_UNKNOWN_MSG_FORMAT;
  }

  WORD receive(KTX_CONNECTION& c, KTX_MESSAGE& m, WORD size) override {
    if (c.msg_format == KTX_MSG_FORMAT_KCP2) return receive_short(m, size);
    if (c.msg_format == KTX_MSG_FORMAT_EXTENDED) return receive_extended(m, size);
    return KTX_UNKNOWN_MSG_FORMAT;
  }

  void unload() override {
    free_module(&module_);
    hb_ = {};
    loaded_for_ = 0;
    reset_init();
  }

 private:
  WORD load_for(const KTX_CONNECTION& c) {
    if (module_ && loaded_for_ == c.bus_type) return KTX_OK;
    // The old library has to go first: load_and_bind sets module_ to null at its start, and the
    // old handle would be lost. unload also puts init_ back to its defaults.
    unload();
    const char* file = c.bus_type == KTX_BUS_KWX6 ? "KWX6.DLL"
                       : c.mode == 2              ? "MHLB_MMT.DLL"
                                                  : "HLB_MMT.DLL";
    if (!load_and_bind(file, drv::kHbEntryNames, hb_, &module_)) return KTX_DRIVER_NOT_SUPPORTED;
    loaded_for_ = c.bus_type;
    return KTX_OK;
  }

  void reset_init() {
    init_ = {};
    std::memcpy(init_.tag, drv::kLtmsTag, sizeof drv::kLtmsTag);
    std::memcpy(init_.reserved, drv::kLtmsReserved, sizeof init_.reserved);
    // These are the customary settings of COM1; fill_init replaces both from the connection record
    // before the driver sees them.
    init_.irq = 4;
    init_.base = 0x3F8;
  }

  void fill_init(const KTX_CONNECTION& c) {
    init_.com_port = LOBYTE(c.word(KTX_W_ZBUS_COM_PORT));
    init_.irq = LOBYTE(c.word(KTX_W_ZBUS_IRQ));
    init_.base = c.word(KTX_W_ZBUS_BASE);
    init_.mode = LOBYTE(c.mode);
    init_.option = LOBYTE(c.option);
  }

  WORD connect(KTX_CONNECTION& c) {
    fill_init(c);
    // A connection starts at rate code 2, whatever the record asks for. connect_steps changes to
    // the wanted rate after registration.
    hb_.bit_rate_set(2);
    hb_.init(&init_);
    WORD r = connect_steps(c);
    // One exit covers the failures of all the steps, so connect_steps can simply return its code.
    if (r != KTX_OK) hb_.exit();
    return r;
  }

  // Registers at the starting rate, then, if the record names another one, asks for the change,
  // waits for the command, switches the driver, starts it again and waits for the new registration
  // to be acknowledged. The order matters: the driver keeps the old rate until
  // bit_rate_command_wait has answered 0.
  WORD connect_steps(KTX_CONNECTION& c) {
    if (WORD r = KTX_REGISTRATION(c.connection, c.word(KTX_W_ZBUS_REG_TIMEOUT)); r != KTX_OK)
      return r;
    const WORD code = c.word(KTX_W_ZBUS_BIT_RATE);
    // The bus already runs at code 2, so there is nothing to change.
    if (code == 2) return KTX_OK;
    switch (hb_.bit_rate_change_request(code)) {
      case 0: break;
      // The driver's own refusals: no FIFO, bad code, extended format or queue full.
      case 1: case 19: return KTX_HARDWARE_SUPPORT_PROBLEM;
      case 2: case 20: return KTX_INVALID_PARAMETER;
      case 3: case 21: return KTX_TRANSMIT_QUEUE_FULL;
      default: return KTX_UNKNOWN;
    }
    if (hb_.bit_rate_command_wait(code, c.word(KTX_W_ZBUS_RATE_WAIT)) != 0)
      return KTX_WRONG_RESPONSE;
    if (hb_.bit_rate_set(code) != 0) return KTX_INVALID_PARAMETER;
    hb_.init(&init_);
    if (hb_.registration_ack_wait(LOBYTE(c.word(KTX_W_ZBUS_REG_TIMEOUT))) != 0)
      return KTX_REGISTRATION_FAILED;
    return KTX_OK;
  }

  WORD spy_open(KTX_CONNECTION& c) {
    fill_init(c);
    // A listener does not register, so the format comes from the low byte of the option instead.
    c.msg_format = LOBYTE(c.option);
    if (hb_.bit_rate_set(c.word(KTX_W_ZBUS_BIT_RATE)) != 0) return KTX_INVALID_PARAMETER;
    hb_.spy_init(&init_);
    return KTX_OK;
  }

  // Builds the short frame from byte 23: sender, length and type, which end right before the data
  // at byte 26. The codes are translated first, and a code with no row is refused before the
  // driver is called.
  WORD send_short(const KTX_CONNECTION& c, KTX_MESSAGE& m) {
    BYTE* b = ktx_bytes(&m);
    const WORD mode = m.send_mode;
    int target = 0;
    if (mode >= KTX_SEND_TO_TARGET && mode <= KTX_SEND_TO_TARGET_AS_UNIT) {
      // The lookup answers an int so that a missing row, -1, differs from a valid byte 0. Code 4
      // gives 0xE8, the first of its two rows.
      target = target_byte_of(m.extra_1);
      if (target < 0) return KTX_INVALID_PARAMETER;
    }
    const int type = type_byte_of(m.msg_type);
    if (type < 0) return KTX_INVALID_PARAMETER;
    b[25] = BYTE(type);
    // The longest short message has 125 data bytes.
    if (m.data_len >= 126) return KTX_TOO_LONG_MESSAGE;
    b[24] = BYTE(m.data_len);
    // The two plain modes send under the connection's own address; the others take the sender from
    // the message.
    b[23] = (mode == KTX_SEND_DEFAULT || mode == KTX_SEND_TO_TARGET)
                ? LOBYTE(c.word(KTX_W_ZBUS_ADDRESS))
                : LOBYTE(m.src_dev);
    WORD r;
    switch (mode) {
      case KTX_SEND_DEFAULT:
      case KTX_SEND_ADDRESSED: r = hb_.msg_send(b + 23); break;
      case KTX_SEND_TO_TARGET:
      case KTX_SEND_TO_TARGET_ADDRESSED: r = hb_.msg_to_target_send(b + 23, WORD(target)); break;
      case KTX_SEND_TO_TARGET_AS_UNIT:
        r = hb_.msg_to_target_as_unit_send(b + 23, WORD(target), LOBYTE(m.dest_dev));
        break;
      default: return KTX_INVALID_PARAMETER;
    }
    return r == 0 ? KTX_OK : KTX_TRANSMIT_QUEUE_FULL;
  }

  WORD send_extended(KTX_MESSAGE& m) {
    if (m.data_len >= 1020) return KTX_TOO_LONG_MESSAGE;
    m.frame_id = 0x1F;
    // The two body bytes are counted in the length, so the longest message, 1019 bytes, goes out
    // as 1021 (0x3FD): low byte 0xFD first, then 0x03.
    m.data_len = WORD(m.data_len + 2);
    put_ext_header(m, false);
    return hb_.msg_send(m.frame_hdr) == 0 ? KTX_OK : KTX_TRANSMIT_QUEUE_FULL;
  }

  WORD receive_short(KTX_MESSAGE& m, WORD size) {
    if (size < 130) return KTX_TOO_SHORT_BUFFER;
    m.msg_format = KTX_MSG_FORMAT_KCP2;
    BYTE* b = ktx_bytes(&m);
    // The frame is received one byte earlier than it is sent, at byte 22, so that its leading byte
    // can be tested. 0x1F there is the frame id of the extended format, which does not belong on a
    // short-format connection.
    if (hb_.msg_receive(b + 22) == 0) return KTX_NO_MESSAGE;
    if (b[22] == 0x1F) return KTX_WRONG_RESPONSE;
    // A byte with no row does not fail the receive: the target becomes 8 and the type 7.
    m.extra_1 = target_code_of(b[23]);
    m.data_len = b[24];
    m.msg_type = type_code_of(b[25]);
    return KTX_OK;
  }

  WORD receive_extended(KTX_MESSAGE& m, WORD size) {
    m.msg_format = KTX_MSG_FORMAT_EXTENDED;
    if (size < 1024) return KTX_TOO_SHORT_BUFFER;
    if (hb_.msg_receive(m.frame_hdr) == 0) return KTX_NO_MESSAGE;
    if (m.frame_hdr[0] != 0x1F) return KTX_WRONG_RESPONSE;
    get_ext_header(m, false);
    return KTX_OK;
  }

  HINSTANCE module_ = nullptr;
  WORD loaded_for_ = 0;
  HbEntries hb_{};
  LtmsInit init_{};
};

}  // namespace

Adapter& phone_bus_adapter() {
  static PhoneBus a;
  return a;
}

}  // namespace ktx
