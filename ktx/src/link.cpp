// The link adapter (bus type 4): TLINK. A message on the link is its four
// header words (frame id, dest, src, type) and its data bytes.
#include "internal.h"

#include <ktx/driver_if.h>

#include <algorithm>
#include <iterator>

namespace ktx {

namespace {

using drv::TlinkEntries;

// Carries messages over the TLINK driver, with the library loaded by open and dropped by close.
// The driver wants header and data in one run of bytes, so send copies the four header words next
// to the data, and receive copies them back after a read. There is no registration on this bus,
// and the message format is not tested.
constexpr LONG kHeader = 8;

class Link final : public Adapter {
 public:
  WORD open(KTX_CONNECTION& c) override {
    if (!load_and_bind("TLINK.DLL", drv::kTlinkEntryNames, tl_, &module_))
      return KTX_DRIVER_NOT_SUPPORTED;
    // The rate is checked after the load, so this refusal has to unload, as a failed driver open
    // does.
    const WORD index = c.word(KTX_W_TLINK_BIT_RATE);
    if (index >= std::size(drv::kSerialBitRates)) {
      unload();
      return KTX_INVALID_PARAMETER;
    }
    drv::TlinkOpen rec{};
    rec.word_6 = c.word(KTX_W_TLINK_WORD_6);
    rec.word_10 = c.word(KTX_W_TLINK_WORD_10);
    rec.byte_9 = LOBYTE(c.word(KTX_W_TLINK_BYTE));
    put_le32(rec.bit_rate, drv::kSerialBitRates[index]);
    put_le32(rec.value, conn_dword(c, KTX_W_TLINK_VALUE));
    const LONG h = tl_.open(&rec);
    if (h == drv::kTlinkOpenFailure || h == drv::kTlinkNoMemory || h == drv::kTlinkNoPort) {
      unload();
      return KTX_UNKNOWN;
    }
    c.word(KTX_W_TLINK_HANDLE) = WORD(h);
    return KTX_OK;
  }

  WORD close(KTX_CONNECTION& c) override {
    const LONG r = tl_.close(handle(c));
    // The driver's close must come first, because unload clears the pointer it is called through.
    unload();
    return r == drv::kTlinkBadHandle || r == drv::kTlinkFailure ? KTX_UNKNOWN : KTX_OK;
  }

  WORD registration(KTX_CONNECTION&, WORD) override { return KTX_REGISTRATION_FAILED; }

  WORD send(KTX_CONNECTION& c, KTX_MESSAGE& m) override {
    // Bytes 4 to 11 are copied to bytes 18 to 25, directly before the data. With 10 data bytes the
    // count is 18, and a shorter write is reported as KTX_UNKNOWN.
    std::memcpy(m.frame_hdr, ktx_bytes(&m) + 4, kHeader);
    const LONG count = kHeader + m.data_len;
    const LONG r = tl_.write(handle(c), m.frame_hdr, count);
    if (r == drv::kTlinkBadHandle) return KTX_NOT_INITIALIZED;
    if (r == drv::kTlinkFailure) return KTX_UNKNOWN;
    if (r == 0) return KTX_MESSAGE_NOT_SENT;
    return r == count ? KTX_OK : KTX_UNKNOWN;
  }

  WORD receive(KTX_CONNECTION& c, KTX_MESSAGE& m, WORD size) override {
    // The record holds the header and `size` data bytes from byte 18.
    const LONG room = kHeader + size;
    const BYTE* data = nullptr;
    const LONG n = tl_.read(handle(c), &data, 0, room);
    // This is tested before the copy, so an oversized message never reaches the record: with size
    // 100 the room is 108, and 120 bytes are refused.
    if (n > room) return KTX_TOO_SHORT_BUFFER;
    if (n == drv::kTlinkBadHandle) return KTX_NOT_INITIALIZED;
    if (n == drv::kTlinkFailure) return KTX_UNKNOWN;
    if (n == 0) return KTX_NO_MESSAGE;
    if (n < 0 || !data) return KTX_UNKNOWN;
    if (n < kHeader) return KTX_NO_MESSAGE;
    std::memcpy(m.frame_hdr, data, size_t(n));
    std::memcpy(ktx_bytes(&m) + 4, m.frame_hdr, kHeader);
    // A read of 18 bytes leaves a data_len of 10; fewer than 8 were turned away above as no
    // message.
    m.data_len = WORD(n - kHeader);
    return KTX_OK;
  }

  void unload() override {
    free_module(&module_);
    tl_ = {};
  }

 private:
  static LONG handle(const KTX_CONNECTION& c) { return c.word(KTX_W_TLINK_HANDLE); }

  HINSTANCE module_ = nullptr;
  TlinkEntries tl_{};
};

}  // namespace

Adapter& link_adapter() {
  static Link a;
  return a;
}

}  // namespace ktx
