// The fast-bus adapter (bus types 2 and 3): YQ_MMT. Extended format only.
#include "internal.h"

#include <ktx/driver_if.h>

#include <algorithm>
#include <iterator>

namespace ktx {

namespace {

using drv::YbusEntries;

// Serves the fast bus by passing opens, sends and receives on to the YQ_MMT driver, whose entry
// points are bound at the first open. One static adapter serves the connections, so they share the
// library and a count of users, while the driver's handle lives in the connection's own record. An
// open stores that handle and then registers; registration sets the extended format that send and
// receive insist on.
constexpr BYTE kFrameId = 0x1E;
constexpr BYTE kUU[2] = {'U', 'U'};

class FastBus final : public Adapter {
 public:
  WORD open(KTX_CONNECTION& c) override {
    // Every entry is bound before anything is called. Two fast-bus
    // connections share the one library; the last close frees it.
    if (!module_ && !load_and_bind("YQ_MMT.DLL", drv::kYbusEntryNames, yq_, &module_))
      return KTX_DRIVER_NOT_SUPPORTED;
    WORD r = open_steps(c);
    // Only a completed open counts as a user. A failed second open leaves the library in place,
    // since the first connection still calls through it.
    if (r == KTX_OK)
      ++users_;
    else if (users_ == 0)
      unload();
    return r;
  }

  WORD close(KTX_CONNECTION& c) override {
    const WORD r = yq_.close(c.word(KTX_W_YBUS_HANDLE));
    if (users_ > 0) --users_;
    if (users_ == 0) unload();
    return r == 0xFF01 || r == 0xFF03 ? KTX_UNKNOWN : KTX_OK;
  }

  WORD registration(KTX_CONNECTION& c, WORD timeout_ms) override {
    // Only the low byte of the driver's answer is the status; the high byte is ignored.
    if (LOBYTE(yq_.registration(c.word(KTX_W_YBUS_HANDLE), timeout_ms)) != 0)
      return KTX_REGISTRATION_FAILED;
    c.msg_format = KTX_MSG_FORMAT_EXTENDED;
    return KTX_OK;
  }

  WORD send(KTX_CONNECTION& c, KTX_MESSAGE& m) override {
    if (m.msg_format != c.msg_format || m.msg_format != KTX_MSG_FORMAT_EXTENDED)
      return KTX_UNKNOWN_MSG_FORMAT;
    if (m.data_len > 4096) return KTX_TOO_LONG_MESSAGE;
    m.frame_id = kFrameId;
    // The length on the wire counts the two body bytes extra_1 and extra_2, so 3 data bytes go out
    // as 0x00 0x05, high byte first. The raised value stays in the caller's message.
    m.data_len = WORD(m.data_len + 2);
    put_ext_header(m, true);
    return yq_.msg_send(c.word(KTX_W_YBUS_HANDLE), m.frame_hdr) == 0 ? KTX_OK
                                                                      : KTX_MESSAGE_NOT_SENT;
  }

  WORD receive(KTX_CONNECTION& c, KTX_MESSAGE& m, WORD size) override {
    if (c.msg_format != KTX_MSG_FORMAT_EXTENDED) return KTX_UNKNOWN_MSG_FORMAT;
    m.msg_format = KTX_MSG_FORMAT_EXTENDED;
    if (size < 1024) return KTX_TOO_SHORT_BUFFER;
    // The record holds the 8 header bytes and `size` data bytes from byte 18.
    const WORD room = WORD(std::min<DWORD>(DWORD(size) + 8, 0xFFFF));
    switch (yq_.msg_get(c.word(KTX_W_YBUS_HANDLE), m.frame_hdr, room)) {
      case drv::kYbusGot: break;
      case drv::kYbusTooLong: return KTX_TOO_SHORT_BUFFER;
      default: return KTX_NO_MESSAGE;
    }
    if (m.frame_hdr[0] != kFrameId) return KTX_WRONG_RESPONSE;
    get_ext_header(m, true);
    return KTX_OK;
  }

  WORD command(KTX_CONNECTION& c, WORD command) override {
    if (command != 0) return KTX_INVALID_PARAMETER;
    yq_.serial_write(c.word(KTX_W_YBUS_HANDLE), kUU, 2);
    return KTX_OK;
  }

  void unload() override {
    free_module(&module_);
    // The pointers are cleared together with the library they point into.
    yq_ = {};
    users_ = 0;
  }

 private:
  WORD open_steps(KTX_CONNECTION& c) {
    const WORD index = c.word(KTX_W_YBUS_BIT_RATE);
    if (index >= std::size(drv::kSerialBitRates)) return KTX_INVALID_PARAMETER;
    drv::YbusOpen rec{};
    rec.com_port = c.word(KTX_W_YBUS_COM_PORT);
    rec.base = c.word(KTX_W_YBUS_BASE);
    rec.irq = LOBYTE(c.word(KTX_W_YBUS_IRQ));
    rec.data_bits = 8;
    put_le32(rec.bit_rate, drv::kSerialBitRates[index]);
    rec.one = 1;
    rec.byte_15 = LOBYTE(c.word(KTX_W_YBUS_BYTE));
    rec.mode = c.mode == 0 ? 1 : c.mode == 1 ? 2 : 0;
    rec.option = c.option == 1 ? 0 : 4;
    put_le32(rec.time, conn_dword(c, KTX_W_YBUS_TIME));
    const DWORD size = conn_dword(c, KTX_W_YBUS_BUFFER_SIZE);
    put_le32(rec.buffer_size, size);
    // With a buffer of 4096 bytes the thresholds are 4080 and 3824.
    put_le32(rec.rx_threshold, size - 16);
    put_le32(rec.tx_threshold, size - 272);
    const std::int16_t handle = yq_.open(&rec);
    if (handle < 0) return KTX_UNKNOWN;
    // The handle must be in the record before KTX_REGISTRATION, because registration() reads it
    // from there.
    c.word(KTX_W_YBUS_HANDLE) = WORD(handle);
    if (WORD r = KTX_REGISTRATION(c.connection, 3); r != KTX_OK) {
      // The driver's handle is closed here, as open() counts no user for a failed open and close()
      // is left to completed ones.
      yq_.close(WORD(handle));
      return r;
    }
    if (c.bus_type == KTX_BUS_YBUS_UU) {
      yq_.serial_write(WORD(handle), kUU, 2);
      wait_ms(20);
    }
    return KTX_OK;
  }

  HINSTANCE module_ = nullptr;
  YbusEntries yq_{};
  int users_ = 0;
};

}  // namespace

Adapter& fast_bus_adapter() {
  static FastBus a;
  return a;
}

}  // namespace ktx
