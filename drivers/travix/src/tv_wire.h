// The bus-box wire format: staging a frame for sending, the receive ring.
#pragma once

#include <plat/types.h>

#include <array>
#include <cstddef>
#include <vector>

namespace travix {

inline constexpr BYTE kSyncAck = 0x55;    // the frame wants an acknowledgement
inline constexpr BYTE kSyncNoAck = 0x99;  // it does not
inline constexpr BYTE kAckByte = 0x66;
inline constexpr BYTE kNakByte = 0xAA;
inline constexpr BYTE kTrailerMark = 0x01;
inline constexpr int kSyncCount = 2;

// Stages a caller's frame (id, destination, source, type, length low/high,
// body) for the wire: two sync bytes, the header with the length high byte
// first, and the body. Empty when the body is longer than kTvMaxBody.
std::vector<BYTE> stage_frame(const BYTE* frame, bool ack);

// The bytes that follow a staged frame on the wire: the mark, the message id,
// the checksum (XOR from the frame id to the message id) and two syncs.
std::array<BYTE, 5> frame_trailer(const std::vector<BYTE>& staged, BYTE msg_id);

// An acknowledgement or a refusal as sent: one sync fewer than the frame
// syncs before the byte, two after it.
std::array<BYTE, 4> one_byte_frame(BYTE what);

// Message ids: 0..127 for frames with acknowledgement, 128..255 without.
class MessageIds {
 public:
  BYTE next(bool ack);
  void reset() { ack_ = 0; no_ack_ = 128; }

 private:
  BYTE ack_ = 0, no_ack_ = 128;
};

// The receive ring: 4096 entries, each a byte in the low 8 bits and its line
// status errors in the high 8. A byte that finds the ring full is dropped and
// the newest entry is marked with an overrun, which the reader takes as a line
// error.
class RxRing {
 public:
  static constexpr std::size_t kSize = 4096;
  static constexpr WORD kOverrun = 0x0200;

  void clear() { w_ = r_ = 0; wwrap_ = rwrap_ = 0; }
  bool empty() const { return w_ == r_ && wwrap_ == rwrap_; }
  bool full() const { return w_ == r_ && wwrap_ != rwrap_; }
  // False when the byte was dropped.
  bool push(WORD entry);
  WORD pop();
  // Drops every entry.
  void flush() { r_ = w_; rwrap_ = wwrap_; }

 private:
  std::array<WORD, kSize> e_{};
  std::size_t w_ = 0, r_ = 0;
  unsigned wwrap_ = 0, rwrap_ = 0;
};

}  // namespace travix
