// The far end of a line that speaks the outside fast-bus and link drivers'
// framing:
//   0x7E, kind, length high, length low, payload[length],
//   XOR of kind, both length bytes and the payload;
// bytes between frames are raw line bytes ("UU" and the like).
//
// The peer reads and writes frames with code of its own, not the drivers':
// when both ends shared one codec, a fault in it (a length in the wrong byte
// order, a checksum over the wrong bytes) was agreed on by both and no test
// between them could see it.
#pragma once

#include <plat/clock.h>
#include <plat/line.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace sim {

namespace frame {

inline constexpr BYTE kStart = 0x7E;
inline constexpr std::size_t kLongest = 8192;  // payload bytes

// Frame kinds.
inline constexpr BYTE kRegister = 'R';    // PC: register with the peer
inline constexpr BYTE kRegistered = 'r';  // peer: payload[0] 0 = accepted
inline constexpr BYTE kData = 'D';        // either way: a message

// The line bytes of one frame.
std::vector<BYTE> build(BYTE kind, const std::vector<BYTE>& payload);

// Splits the bytes of a line into frames and raw bytes. A frame with a wrong
// check byte, or one that announces more than kLongest bytes, is dropped with
// the bytes read of it.
class Reader {
 public:
  using OnFrame = std::function<void(BYTE kind, const std::vector<BYTE>& payload)>;
  using OnRaw = std::function<void(BYTE)>;
  Reader(OnFrame on_frame, OnRaw on_raw) : on_frame_(std::move(on_frame)), on_raw_(std::move(on_raw)) {}
  void add(BYTE b);

 private:
  static constexpr std::size_t kHead = 4;  // start, kind, length high, length low
  std::vector<BYTE> bytes_;                // of the frame being read, from its start byte
  OnFrame on_frame_;
  OnRaw on_raw_;
};

}  // namespace frame

class FramedPeer : public plat::line::Device {
 public:
  FramedPeer();
  ~FramedPeer() override;
  void on_char(BYTE value, const plat::line::Format& fmt) override;
  void detach() override;

  // Counts, for tests.
  int frames_in = 0;
  std::vector<BYTE> raw_in;

 protected:
  virtual void on_frame(BYTE kind, const std::vector<BYTE>& payload) = 0;
  // Sends a frame to the PC after `delay_us`, in the PC's format.
  void reply(BYTE kind, const std::vector<BYTE>& payload, plat::clk::Micros delay_us = 2000);

 private:
  frame::Reader reader_;
  std::vector<plat::clk::EventId> pending_;
};

// An 8-byte message header followed by the data.
std::vector<BYTE> joined(const BYTE (&head)[8], const std::vector<BYTE>& data);

// The data of the peer's answer to a request of `type` with `data`: the
// software-version request (0xD1) is answered with a version text naming
// `name`; anything else is echoed.
std::vector<BYTE> answer_data(WORD type, const std::vector<BYTE>& data, const std::string& name);

}  // namespace sim
