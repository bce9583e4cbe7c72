/*
 * Builds outgoing frames and tells when received bytes form a whole one. It keeps no state, so the
 * caller gathers the bytes and passes the running count. Both halves assume the same layout and
 * must change together.
 */
#include "hb_wire.h"

namespace zbus {

BYTE xor_of(const BYTE* p, int n) {
  BYTE x = 0;
  for (int i = 0; i < n; ++i) x ^= p[i];
  return x;
}

Frame ack_for(const BYTE* f, int count, bool extended) {
  // The count includes the trailing checksum, so the sequence number is second to last.
  const BYTE seq = f[count - 2];
  if (extended) return {kExtendedMark, f[2], f[1], kAckLength, seq};
  const BYTE first = (f[2] & 0x80) ? 0 : f[1];
  return {first, f[0], kAckLength, seq};
}

Frame short_registration_request(BYTE ru, BYTE seq) {
  return {0x00, 0xF8, 0x05, 0xE9, 0x00, 0x02, ru, 0x00, ru, seq};
}

Frame extended_registration_answer(BYTE own, BYTE seq) {
  return {kExtendedMark, 0x00, own, 0xD0, 0x00, 0x01, 0x04, seq};
}

Frame stage_short(const BYTE* frame, BYTE destination, BYTE unit) {
  const int len = frame[1];
  Frame out;
  out.reserve(len + 4);
  out.push_back(destination);
  out.push_back(static_cast<BYTE>(frame[0] | unit << 3));
  out.insert(out.end(), frame + 1, frame + 3 + len);
  return out;
}

Frame stage_extended(const BYTE* frame, BYTE unit) {
  const int len = frame[4] | frame[5] << 8;
  if (len > kMaxExtendedBody) return {};
  Frame out(frame, frame + 6 + len);
  out[2] = unit;
  // The wire carries the high byte first: a body of 258 comes in as 02 01 and leaves as 01 02.
  std::swap(out[4], out[5]);
  return out;
}

bool frame_complete(const BYTE* f, int count, bool extended) {
  // An unfinished frame can also XOR to zero, so the lengths below must agree too.
  if (xor_of(f, count) != 0) return false;
  if (count == 6 && f[extended ? 1 : 0] == kBroadcast) return true;
  if (extended) {
    if (count >= 4 && f[3] == kAckLength) return count == 6;
    return count >= 6 && count == ((f[4] << 8) | f[5]) + 8;
  }
  if (count < 3) return false;
  // Markers go before the general rule, which would take 0x7F as 127 data bytes and expect 133.
  if (f[2] == kAckLength) return count == 5;
  if (f[2] == kRegAnswerLength) return count == 8;
  return count == short_length(f[2]) + 6;
}

}  // namespace zbus
