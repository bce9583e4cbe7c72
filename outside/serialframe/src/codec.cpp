/*
 * Both directions of the framing. encode builds a whole frame in one go, while Parser::feed takes
 * the line apart one byte per call and keeps its place in state_ between calls. Bytes met while
 * idle go to on_raw_, if set, and a frame reaches on_frame_ only when its check byte matches.
 */
#include <serialframe/codec.h>

namespace serialframe {

std::vector<BYTE> encode(BYTE kind, const BYTE* payload, size_t length) {
  std::vector<BYTE> f{kStart, kind, BYTE(length >> 8), BYTE(length)};
  BYTE sum = BYTE(kind ^ f[2] ^ f[3]);
  for (size_t i = 0; i < length; ++i) {
    f.push_back(payload[i]);
    sum ^= payload[i];
  }
  f.push_back(sum);
  return f;
}

void Parser::feed(BYTE b) {
  switch (state_) {
    case State::Idle:
      if (b == kStart)
        state_ = State::Kind;
      else if (on_raw_)
        on_raw_(b);
      return;
    case State::Kind:
      kind_ = sum_ = b;
      state_ = State::LenHi;
      return;
    case State::LenHi:
      length_ = size_t(b) << 8;
      sum_ ^= b;
      state_ = State::LenLo;
      return;
    case State::LenLo:
      length_ |= b;
      sum_ ^= b;
      payload_.clear();
      // Length bytes 0x20 0x01 announce 8193, one too many: the parser goes idle without skipping
      // the announced bytes.
      if (length_ > kMaxPayload)
        state_ = State::Idle;
      else
        state_ = length_ ? State::Payload : State::Check;
      return;
    case State::Payload:
      payload_.push_back(b);
      sum_ ^= b;
      if (payload_.size() == length_) state_ = State::Check;
      return;
    case State::Check:
      state_ = State::Idle;
      if (b == sum_) on_frame_(kind_, std::move(payload_));
      payload_ = {};
      return;
  }
}

}  // namespace serialframe
