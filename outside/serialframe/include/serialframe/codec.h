// The framing the outside fast-bus and link drivers speak with their peers:
//   0x7E, kind, length high, length low, payload[length], XOR of kind..payload.
// Bytes outside a frame are raw line bytes ("UU" and the like).
#pragma once

#include <plat/types.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace serialframe {

inline constexpr BYTE kStart = 0x7E;
inline constexpr size_t kMaxPayload = 8192;

// Frame kinds.
inline constexpr BYTE kRegister = 'R';    // PC: register with the peer
inline constexpr BYTE kRegistered = 'r';  // peer: payload[0] 0 = accepted
inline constexpr BYTE kData = 'D';        // either way: a message

std::vector<BYTE> encode(BYTE kind, const BYTE* payload, size_t length);

// Collects frames from the line byte by byte.
class Parser {
 public:
  using OnFrame = std::function<void(BYTE kind, std::vector<BYTE> payload)>;
  using OnRaw = std::function<void(BYTE)>;
  Parser(OnFrame on_frame, OnRaw on_raw = nullptr)
      : on_frame_(std::move(on_frame)), on_raw_(std::move(on_raw)) {}
  void feed(BYTE b);
  // A line error: the frame being collected is lost.
  void reset() { state_ = State::Idle; }

 private:
  enum class State { Idle, Kind, LenHi, LenLo, Payload, Check };
  State state_ = State::Idle;
  BYTE kind_ = 0, sum_ = 0;
  size_t length_ = 0;
  std::vector<BYTE> payload_;
  OnFrame on_frame_;
  OnRaw on_raw_;
};

}  // namespace serialframe
