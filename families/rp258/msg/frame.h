// Writing a request into the shared transmit frame and reading its reply:
// the builders' common steps.
#pragma once

#include "bus/transport.h"

#include <fncore/core.h>

#include <cstddef>
#include <cstring>

namespace rp258::msg {

// A request being written: plain (address, n, type, data) or target (the
// target byte in front).
class Request {
 public:
  Request(bool target, BYTE type) : target_(target), f_(msg_frame().tx) {
    std::size_t k = 0;
    if (target_) f_[k++] = kTarget;
    f_[k++] = kAddress;
    length_at_ = k++;
    f_[k++] = type;
    data_at_ = pos_ = k;
  }
  Request& u8(unsigned v) {
    if (pos_ < 256) f_[pos_] = static_cast<BYTE>(v);
    ++pos_;
    return *this;
  }
  Request& u16(unsigned v) { return u8(v >> 8).u8(v); }
  Request& raw(const BYTE* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) u8(p[i]);
    return *this;
  }
  Request& text0(LPCSTR s) {
    if (s)
      for (; *s; ++s) u8(static_cast<BYTE>(*s));
    return u8(0);
  }
  // Sends, waiting with L and T for the reply of `type` with data 0 `sub`.
  WORD send(BYTE type, BYTE sub, WORD L, WORD T) {
    if (pos_ - data_at_ > 250) return fncore::pci::kInvalidParameter;  // does not fit a frame
    f_[length_at_] = static_cast<BYTE>(pos_ - data_at_);
    BYTE* rx = msg_frame().rx;
    rx[3] = type;
    rx[4] = sub;
    return target_ ? w_msg_send_to_target(f_, rx, L, T) : w_msg_send(f_, rx, L, T);
  }

 private:
  bool target_;
  BYTE* f_;
  std::size_t length_at_ = 0, data_at_ = 0, pos_ = 0;
};

// The received reply: its data length and data bytes.
inline std::size_t reply_length() { return msg_frame().rx[2]; }
inline const BYTE* reply_data() { return msg_frame().rx + 4; }
inline BYTE d(std::size_t k) { return reply_data()[k]; }
inline WORD dw(std::size_t k) { return static_cast<WORD>(d(k) << 8 | d(k + 1)); }
// True when the reply carries data bytes 0..last; a reply may match the
// wait with fewer bytes than a builder reads, and must not hand on what an
// earlier reply left in the buffer.
inline bool has(std::size_t last) { return reply_length() > last; }

inline constexpr WORD kWrong = fncore::pci::kWrongResponse;

}  // namespace rp258::msg
